#pragma once

#include <cmath>

#include "platform/core/Math.h"

namespace barn {

// A 4x4 matrix in column-major order (m[column * 4 + row]), as the GPU reads it. Points are
// column vectors: world = M * local.
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4 identity() { return {}; }

  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  Matrix4 operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }

  Vector3 transformPoint(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // Full projective transform (divides by w).
  Vector3 projectPoint(Vector3 p) const {
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    Vector3 r = transformPoint(p);
    return std::fabs(w) > 1e-12f ? r / w : r;
  }
  Vector3 transformDirection(Vector3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }
  Vector3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }

  // Translation * rotation * scale.
  static Matrix4 trs(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r.at(1, 0) = (2 * (xy + wz)) * s.x;
    r.at(2, 0) = (2 * (xz - wy)) * s.x;
    r.at(0, 1) = (2 * (xy - wz)) * s.y;
    r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r.at(2, 1) = (2 * (yz + wx)) * s.y;
    r.at(0, 2) = (2 * (xz + wy)) * s.z;
    r.at(1, 2) = (2 * (yz - wx)) * s.z;
    r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  // The inverse of a translation * rotation (no scale): the view matrix of a camera or light.
  static Matrix4 inverseRigid(Vector3 t, Quaternion q) {
    Quaternion inv = q.normalized().inverse();
    Matrix4 r = trs({0, 0, 0}, inv, {1, 1, 1});
    Vector3 it = inv * (-t);
    r.at(0, 3) = it.x;
    r.at(1, 3) = it.y;
    r.at(2, 3) = it.z;
    return r;
  }
  // Maps a box of view space (x right, y up, z forward from the eye) onto clip space.
  static Matrix4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = 2 / (farZ - nearZ);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
  }
  // A perspective projection of view space looking along +z; fovY in degrees.
  static Matrix4 perspective(float fovY, float aspect, float nearZ, float farZ) {
    Matrix4 r;
    float f = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    r.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
    r.at(3, 2) = 1;
    r.at(3, 3) = 0;
    return r;
  }
};

}  // namespace barn
