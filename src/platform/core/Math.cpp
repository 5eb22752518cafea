/*
 * Implements the vector, angle and quaternion arithmetic too long for the header. Quaternion
 * builders work in half angles and expect degrees, and the interpolating functions build on each
 * other: rotateTowards() measures with angle() and then calls slerp(). Small-length checks keep
 * near-zero input from being divided by.
 */
#include "platform/core/Math.h"

namespace barn {

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 delta = target - current;
  float distance = delta.length();
  if (distance <= maxDelta || distance < 1e-9f) return target;
  return current + delta / distance * maxDelta;
}

float roundHalfToEven(float value) {
  float floored = std::floor(value);
  float fraction = value - floored;
  if (fraction > 0.5f) return floored + 1.0f;
  if (fraction < 0.5f) return floored;
  // Exactly half way, the even neighbour wins. For -0.5, floored is -1 and fmod gives -1, not 0,
  // so the result is -1 + 1 = 0.
  return std::fmod(floored, 2.0f) == 0.0f ? floored : floored + 1.0f;
}

float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -90 stays -90 here and becomes 270.
  if (wrapped < 0) wrapped += 360.0f;
  // A tiny negative such as -0.000001 plus 360 rounds to exactly 360 in a float, which must read
  // as 0.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

Quaternion Quaternion::euler(float pitchX, float yawY, float rollZ) {
  Quaternion qx = angleAxis(pitchX, {1, 0, 0});
  Quaternion qy = angleAxis(yawY, {0, 1, 0});
  Quaternion qz = angleAxis(rollZ, {0, 0, 1});
  // The rightmost factor acts first. eulerAngles() relies on this order, so the two must change
  // together.
  return qy * qx * qz;
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-9f) return identity();
  return {x / len, y / len, z / len, w / len};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  // For a unit quaternion this equals q * v * inverse(q), with two cross products in place of two
  // quaternion products.
  Vector3 t = Vector3::cross(u, v) * 2.0f;
  return v + t * w + Vector3::cross(u, t);
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrLength() < 1e-12f) return identity();
  Vector3 r = Vector3::cross(up, f);
  if (r.sqrLength() < 1e-12f) {
    // Forward is parallel to up: pick any perpendicular right vector.
    r = Vector3::cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f);
  }
  r = r.normalized();
  Vector3 u = Vector3::cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by a component that is well away from zero. Facing (0, 0, -1) gives a
  // diagonal of -1, 1, -1 and a trace of -1, so the m11 branch runs with s = 4 and yields (0, 1,
  // 0, 0), a half turn about y.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence fabs; the cap stops rounding above 1 from making acos
  // return NaN.
  float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  if (d < 0) {
    // Negating b keeps its rotation but takes the shorter way round.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    // Nearly equal rotations would make sinTheta almost zero below, so blend linearly and restore
    // unit length.
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float sinTheta = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float total = angle(from, to);
  if (total < 1e-4f) return to;
  // Turning at most 30 degrees across a gap of 90 gives t = 1/3.
  return slerp(from, to, std::min(1.0f, maxDegrees / total));
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of euler(): q = qy * qx * qz, i.e. the matrix R = Ry * Rx * Rz.
  Quaternion q = normalized();
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // -sin(pitch)
  float sinPitch = std::clamp(-m12, -1.0f, 1.0f);
  float pitch, yaw, roll;
  // Near a pitch of 90 degrees up or down, the four terms used in the other branch all shrink
  // towards zero and atan2 would return noise.
  if (std::fabs(sinPitch) > 0.99999f) {
    pitch = std::asin(sinPitch);
    // Gimbal lock: roll and yaw turn about the same axis; fold it all into yaw.
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    // With roll taken as 0, m00 is cos(yaw) and m20 is -sin(yaw).
    yaw = std::atan2(-m20, m00);
    roll = 0;
  } else {
    pitch = std::asin(sinPitch);
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  }
  // asin gives a pitch from -90 to 90, so -30 is returned as 330.
  return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg), wrapDegrees(roll * kRadToDeg)};
}

}  // namespace barn
