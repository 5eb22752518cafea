#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/animation/Animatable.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/FrameScene.h"
#include "platform/render/Material.h"
#include "platform/render/Matrix4.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace barn {

class TypeRegistry;

// Registers the renderer's components (MeshFilter, MeshRenderer, Light, Camera,
// TrailRenderer, ParticleSystem, LineRenderer), its Material asset and its content readers.
void registerRenderTypes(TypeRegistry& registry);
// Only the content readers: PNG images become textures, "Mesh" files meshes.
void registerRenderLoaders();

// The mesh an object shows; its MeshRenderer says how.
class MeshFilter : public Component {
 public:
  Mesh* mesh = nullptr;
  static void reflect(TypeBuilder<MeshFilter>& t) { t.field("mesh", &MeshFilter::mesh); }
};

// Draws the object's MeshFilter mesh with a material, tinted by `color`. Without a material
// the colour alone is the surface. Hidden when disabled or when the object is inactive.
// Animation tracks may drive "color" (3 or 4 values).
class MeshRenderer : public Component, public Animatable {
 public:
  Material* material = nullptr;
  Color color = Color::white();
  bool castShadows = true;
  bool receiveShadows = true;

  // The surface colour the renderer uses: the material's colour times the tint.
  Color finalColor() const;
  void setColor(Color c) { color = c; }
  void setMaterial(Material* m) { material = m; }
  bool setAnimatedProperty(std::string_view property, const float* values, int count) override;

  static void reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
  }
};

// ShadowMode is declared with the frame values the renderer reads (FrameScene.h).
template <>
struct EnumNames<ShadowMode> {
  static constexpr std::array<std::pair<const char*, int>, 3> names{{{"none", 0}, {"hard", 1}, {"soft", 2}}};
};

// A directional light: it shines along its object's forward (+z) axis. The brightest
// enabled light in the loaded scenes lights the view and casts the shadows; the sky and
// ground colours fill what it does not reach.
class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  ShadowMode shadows = ShadowMode::Soft;
  // 0: shadows do not darken at all; 1: shadowed surfaces get only the fill light.
  float shadowStrength = 0.6f;
  Color ambientSky{0.78f, 0.82f, 0.92f};
  Color ambientGround{0.62f, 0.55f, 0.48f};

  Vector3 direction() const;  // where the light travels, in world space

  static void reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("ambientSky", &Light::ambientSky)
        .field("ambientGround", &Light::ambientGround);
  }
};

enum class CameraClear { SolidColor, DepthOnly };
template <>
struct EnumNames<CameraClear> {
  static constexpr std::array<std::pair<const char*, int>, 2> names{{{"solidColor", 0}, {"depthOnly", 1}}};
};

// A view of the scene from its object's position, looking along its forward (+z) axis.
// Orthographic by default: `orthographicSize` is half the view's height in world units, the
// width follows the screen's aspect. Enabled cameras draw in order of `depth`.
class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5.0f;
  float fieldOfView = 60.0f;  // degrees, vertical, when not orthographic
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color backgroundColor{0.56f, 0.80f, 0.62f};
  CameraClear clearFlags = CameraClear::SolidColor;
  float depth = 0;

  Matrix4 viewMatrix() const;
  CameraProjection projection() const;
  Matrix4 projectionMatrix(float aspect) const;
  // World position -> screen pixels (y up) of a view of `width` x `height`; z is the
  // distance in front of the camera.
  Vector3 worldToScreenPoint(Vector3 world, int width, int height) const;
  // Screen pixels (y up) and a distance in front of the camera -> world position.
  Vector3 screenToWorldPoint(Vector3 screen, int width, int height) const;

  static void reflect(TypeBuilder<Camera>& t) {
    t.field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearFlags", &Camera::clearFlags)
        .field("depth", &Camera::depth);
  }
};

// A ribbon left behind a moving object: each point lives `time` seconds, the ribbon narrows
// from `startWidth` to `endWidth` and fades from `startColor` to `endColor` along its age.
class TrailRenderer : public Component {
 public:
  struct Point {
    Vector3 position;
    double time;
  };

  float time = 0.5f;
  float startWidth = 0.35f;
  float endWidth = 0.0f;
  Color startColor{1, 1, 1, 0.8f};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;
  bool emitting = true;
  Material* material = nullptr;

  // Removes every point: the next frame starts a fresh ribbon at the current position.
  void clear() { points_.clear(); }
  void Clear() { clear(); }
  void setEmitting(bool on) { emitting = on; }
  const std::deque<Point>& points() const { return points_; }
  // Called by the render system every frame with the game clock.
  void sample(double now);

  void onDisable() override { points_.clear(); }

  static void reflect(TypeBuilder<TrailRenderer>& t) {
    t.field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("startColor", &TrailRenderer::startColor)
        .field("endColor", &TrailRenderer::endColor)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("emitting", &TrailRenderer::emitting)
        .field("material", &TrailRenderer::material)
        .operation("Clear", &TrailRenderer::Clear)
        .operation("SetEmitting", &TrailRenderer::setEmitting);
  }

 private:
  std::deque<Point> points_;
};

// Soft round puffs (or a material's texture) emitted from the object's position: `rate` per
// second plus `burst` at once when playing starts, each flying at `speed` for `lifetime`
// seconds, growing from `startSize` to `endSize` and changing from `startColor` to
// `endColor`. `spread` 0 sends them along the object's up axis, 1 in every direction.
// Playing, stopping and clearing also act on particle systems among the children.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float sizeScale = 1;
  };

  bool looping = true;
  float duration = 1.0f;
  bool playOnAwake = true;
  float rate = 10.0f;
  int burst = 0;
  float lifetime = 1.0f;
  float speed = 1.0f;
  float startSize = 0.25f;
  float endSize = 0.05f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float gravity = 0;  // world units per second squared, downwards
  float spread = 1.0f;
  int maxParticles = 500;
  Material* material = nullptr;
  uint32_t randomStart = 1;

  void play();
  void stop();
  void clear();
  bool isPlaying() const { return playing_; }
  // Whether new particles are still being emitted.
  bool isEmitting() const { return playing_ && (looping || playTime_ < duration); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation; called by the render system on game time.
  void simulate(float deltaTime);

  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("rate", &ParticleSystem::rate)
        .field("burst", &ParticleSystem::burst)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("spread", &ParticleSystem::spread)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("material", &ParticleSystem::material)
        .field("randomStart", &ParticleSystem::randomStart)
        .operation("Play", &ParticleSystem::play)
        .operation("Stop", &ParticleSystem::stop)
        .operation("Clear", &ParticleSystem::clear);
  }

 private:
  void playSelf();
  void stopSelf() { playing_ = false; }
  void clearSelf() {
    particles_.clear();
    emitCarry_ = 0;
  }
  template <class F>
  void forEachInTree(F&& call);
  void emit(int count);
  float random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool startedOnce_ = false;
  float playTime_ = 0;
  float emitCarry_ = 0;
  uint32_t rng_ = 1;
};

// A flat band through `points` (world space, or the object's space when `worldSpace` is
// false), `width` wide, facing the camera.
class LineRenderer : public Component {
 public:
  std::vector<Vector3> points;
  float width = 0.1f;
  Color color = Color::white();
  bool worldSpace = true;
  bool loop = false;

  void setPositions(std::vector<Vector3> p) { points = std::move(p); }

  static void reflect(TypeBuilder<LineRenderer>& t) {
    t.field("points", &LineRenderer::points)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("worldSpace", &LineRenderer::worldSpace)
        .field("loop", &LineRenderer::loop);
  }
};

// The world placement of an object (parents included) as a matrix.
Matrix4 worldMatrix(const SceneObject& object);

}  // namespace barn
