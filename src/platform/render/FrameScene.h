#pragma once

// What the renderer draws in one frame, as plain values. RenderSystem::collect copies them out
// of the loaded scenes: every visible mesh with its world matrix, look and world bounds; the
// brightest light; the enabled cameras in drawing order with their placement and projection;
// trail points, live particles and line points in world space with the looks of their
// effects; and the game clock. The batching code and the GL backend read only this (meshes
// and textures are assets, referred to by pointer), never a component or a scene object.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Matrix4.h"

namespace barn {

class Mesh;
class Texture;

enum class ShadowMode { None, Hard, Soft };

// One mesh to draw this frame.
struct DrawItem {
  const Mesh* mesh = nullptr;  // never null, never empty
  Matrix4 world;
  Color color;
  Color emission;
  const Texture* texture = nullptr;
  bool transparent = false;
  bool unlit = false;
  bool castShadows = true;
  bool receiveShadows = true;
  bool isStatic = false;  // the object is marked static: its shadow is kept between frames
  float smoothness = 0;
  Vector3 boundsMin, boundsMax;  // world-space box
};

// The directional light that lights the view and casts the shadows.
struct FrameLight {
  Vector3 direction{0, 0, 1};  // where the light travels, unit length
  Quaternion rotation;         // world rotation; its forward is `direction`
  Color color;
  float intensity = 1;
  ShadowMode shadows = ShadowMode::Soft;
  float shadowStrength = 0;
  Color ambientSky, ambientGround;
};

// How a camera maps its view onto the screen.
struct CameraProjection {
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height in world units
  float fieldOfView = 60;      // degrees, vertical, when not orthographic
  float nearClip = 0.3f;
  float farClip = 1000;

  Matrix4 matrix(float aspect) const;
};

struct FrameCamera {
  Vector3 position;
  Vector3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};  // world axes
  Matrix4 view;
  CameraProjection projection;
  Color background;
  // Clears colour and depth before drawing; otherwise depth only. The first camera always
  // starts from its background.
  bool clearsColor = true;
  float depth = 0;  // cameras draw in order of depth
};

struct FrameTrailPoint {
  Vector3 position;
  double time;  // game time when it was left behind
};

// A trail's ribbon: its points (oldest first) are trailPoints[firstPoint, firstPoint + pointCount).
struct FrameTrail {
  size_t firstPoint = 0, pointCount = 0;
  Vector3 head;  // where the object is now
  bool emitting = true;
  float time = 0.5f;  // how long a point lives
  float startWidth = 0, endWidth = 0;
  Color startColor, endColor;
  const Texture* texture = nullptr;
};

struct FrameParticle {
  Vector3 position;
  float age = 0, lifetime = 1, sizeScale = 1;
};

// One particle system's live particles: particles[first, first + count).
struct FrameParticles {
  size_t first = 0, count = 0;
  float startSize = 0, endSize = 0;
  Color startColor, endColor;
  const Texture* texture = nullptr;
};

// A line's points, already in world space: linePoints[firstPoint, firstPoint + pointCount).
struct FrameLine {
  size_t firstPoint = 0, pointCount = 0;
  float width = 0.1f;
  Color color;
  bool loop = false;
};

struct FrameScene {
  std::vector<DrawItem> items;
  std::optional<FrameLight> light;
  std::vector<FrameCamera> cameras;  // enabled, in drawing order
  std::vector<FrameTrail> trails;
  std::vector<FrameTrailPoint> trailPoints;
  std::vector<FrameParticles> particleSystems;  // those with live particles
  std::vector<FrameParticle> particles;
  std::vector<FrameLine> lines;
  std::vector<Vector3> linePoints;
  double time = 0;  // the game clock
  bool hasBounds = false;
  Vector3 boundsMin, boundsMax;  // of every item

  // Empties every list, keeping their storage for the next frame.
  void clear();
};

}  // namespace barn
