/*
 * Implements the behaviour behind the render components: type and loader registration, world and
 * camera transforms, tinting, and the per-frame state of trails and particles. Trails and
 * particles keep their own point or particle lists, which advance only when `sample` or `simulate`
 * is called. A particle system moves from `playSelf` through repeated `simulate` calls, which age
 * the particles, emit new ones and finally end a non-looping run. Stopping ends emission but
 * leaves living particles to finish, while disabling drops them at once.
 */
#include "platform/render/RenderComponents.h"

#include <algorithm>
#include <cmath>

#include "platform/content/AssetStore.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace barn {

// Ends by adding the content readers, so a caller need not call `registerRenderLoaders` as well.
void registerRenderTypes(TypeRegistry& registry) {
  registry.addAsset<Material>("Material");
  registry.addComponent<MeshFilter>("MeshFilter");
  registry.addComponent<MeshRenderer>("MeshRenderer");
  registry.addComponent<Light>("Light");
  registry.addComponent<Camera>("Camera");
  registry.addComponent<TrailRenderer>("TrailRenderer");
  registry.addComponent<ParticleSystem>("ParticleSystem");
  registry.addComponent<LineRenderer>("LineRenderer");
  registerRenderLoaders();
}

void registerRenderLoaders() {
  // Images: textures. Images made of cells (level images, pixel art) must not be blurred when drawn.
  AssetLoaders::global().addFileLoader(".png",
                                       [](const std::vector<uint8_t>& bytes, AssetLoadContext& context) {
                                         auto texture = std::make_unique<Texture>();
                                         std::string error;
                                         if (!texture->decodePng(bytes, &error))
                                           context.fail("not a readable PNG image: " + error);
                                         // Set for every PNG loaded through this reader, not just
                                         // for images made of cells.
                                         texture->filterNearest = true;
                                         return std::unique_ptr<Asset>(std::move(texture));
                                       });
  // Mesh files: {"type": "Mesh", ...} (the format is described in Mesh.h).
  AssetLoaders::global().addJsonLoader("Mesh", [](const JsonNode& json, AssetLoadContext& context) {
    // Meshes named by parts come from the same store; `Mesh::fromJson` copies their geometry, so
    // the reference is needed only during the call.
    return std::unique_ptr<Asset>(Mesh::fromJson(
        json, [&](const std::string& path) -> const Mesh& { return context.store().get<Mesh>(path); }));
  });
}

Matrix4 worldMatrix(const SceneObject& object) {
  const Transform& t = object.transform();
  Matrix4 local = Matrix4::trs(t.localPosition(), t.localRotation(), t.localScale());
  // The child's placement applies first, then each parent's up to the root. A child at x 1 under a
  // parent at x 10 with scale 2 lands at x 12. Nothing is cached, so the cost grows with the
  // depth.
  return object.parent() ? worldMatrix(*object.parent()) * local : local;
}

Color MeshRenderer::finalColor() const {
  Color base = material ? material->color : Color::white();
  return {base.r * color.r, base.g * color.g, base.b * color.b, base.a * color.a};
}

bool MeshRenderer::setAnimatedProperty(std::string_view property, const float* values, int count) {
  // Returning false leaves the colour as it was. With three values the current alpha is kept.
  if (property != "color" || count < 3) return false;
  color = {values[0], values[1], values[2], count >= 4 ? values[3] : color.a};
  return true;
}

Vector3 Light::direction() const {
  return transform().forward().normalized();
}

Matrix4 Camera::viewMatrix() const {
  // Built from position and rotation alone, so the object's scale does not affect the view.
  return Matrix4::inverseRigid(transform().position(), transform().rotation());
}

CameraProjection Camera::projection() const {
  return {orthographic, orthographicSize, fieldOfView, nearClip, farClip};
}

Matrix4 Camera::projectionMatrix(float aspect) const {
  return projection().matrix(aspect);
}

Vector3 Camera::worldToScreenPoint(Vector3 world, int width, int height) const {
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  Vector3 view = viewMatrix().transformPoint(world);
  Vector3 ndc = projectionMatrix(aspect).projectPoint(view);
  // Maps -1..1 to 0..size, so 0 in an 800 pixel wide view becomes 400. The z is the view-space
  // depth, which `screenToWorldPoint` takes back as its distance.
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(height), view.z};
}

Vector3 Camera::screenToWorldPoint(Vector3 screen, int width, int height) const {
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  float nx = screen.x / static_cast<float>(std::max(width, 1)) * 2 - 1;
  float ny = screen.y / static_cast<float>(std::max(height, 1)) * 2 - 1;
  Vector3 view;
  if (orthographic) {
    // With orthographicSize 5 in an 800 x 600 view, the right edge has nx 1 and lies 5 * 1.333 =
    // 6.67 units from the centre, whatever the distance.
    view = {nx * orthographicSize * aspect, ny * orthographicSize, screen.z};
  } else {
    // Half the view's height at distance 1; it grows with screen.z, so 60 degrees at distance 10
    // gives about 5.77. At distance 0 every pixel yields the camera's own position.
    float t = std::tan(fieldOfView * kDegToRad * 0.5f);
    view = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  return transform().position() + transform().rotation() * view;
}

// Points are stored oldest first, so expiry only has to look at the front. It runs before the
// `emitting` check, which lets a trail that has stopped emitting still fade away.
void TrailRenderer::sample(double now) {
  while (!points_.empty() && now - points_.front().time > static_cast<double>(time)) points_.pop_front();
  if (!emitting) return;
  Vector3 p = transform().position();
  if (points_.empty() || Vector3::distance(points_.back().position, p) >= minVertexDistance)
    points_.push_back({p, now});
  else if (points_.size() >= 2)
    points_.back().position = p;  // the head follows the object between samples
}

// The systems are collected before the first call. `onEnable` bypasses this and starts only its
// own system.
template <class F>
void ParticleSystem::forEachInTree(F&& call) {
  std::vector<ParticleSystem*> all;
  object().getComponentsInChildren<ParticleSystem>(all, true);
  for (ParticleSystem* ps : all) call(*ps);
}

void ParticleSystem::play() {
  forEachInTree([](ParticleSystem& ps) { ps.playSelf(); });
}
void ParticleSystem::stop() {
  forEachInTree([](ParticleSystem& ps) { ps.stopSelf(); });
}
void ParticleSystem::clear() {
  forEachInTree([](ParticleSystem& ps) { ps.clearSelf(); });
}

void ParticleSystem::playSelf() {
  // Seeded on the first play only, so later plays continue the sequence. A start of 0 is replaced
  // by 1 because xorshift never leaves 0.
  if (!startedOnce_) rng_ = randomStart ? randomStart : 1;
  startedOnce_ = true;
  // Playing again while emitting does nothing, so there is no second burst. A non-looping run past
  // its duration does restart, even with old particles still in flight.
  if (playing_ && isEmitting()) return;
  playing_ = true;
  playTime_ = 0;
  emitCarry_ = 0;
  if (burst > 0) emit(burst);
}

void ParticleSystem::onEnable() {
  if (playOnAwake) playSelf();
}

void ParticleSystem::onDisable() {
  playing_ = false;
  particles_.clear();
}

float ParticleSystem::random01() {
  // xorshift32: cheap, and the same start gives the same effect every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The shift keeps 24 bits, which a float holds exactly, so the result is at least 0 and always
  // below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit(int count) {
  Vector3 origin = transform().position();
  Vector3 up = transform().up();
  // Particles beyond `maxParticles` are dropped, not postponed. Each one draws five random numbers
  // in a fixed order; changing that order changes every effect for a given `randomStart`.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // A random direction, then bent towards the object's up axis as spread shrinks.
    float z = random01() * 2 - 1, a = random01() * 6.2831853f;
    // An even z with an even angle spreads directions evenly over the sphere. The max guards the
    // root against rounding below 0.
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vector3 any{r * std::cos(a), z, r * std::sin(a)};
    Vector3 dir =
        (up * (1 - std::clamp(spread, 0.0f, 1.0f)) + any * std::clamp(spread, 0.0f, 1.0f)).normalized();
    // At spread 0.5 a direction exactly opposite to `up` cancels it out.
    if (dir.sqrLength() == 0) dir = up;
    Particle p;
    p.position = origin;
    p.velocity = dir * (speed * (0.75f + 0.5f * random01()));
    p.lifetime = std::max(0.01f, lifetime * (0.8f + 0.4f * random01()));
    p.sizeScale = 0.8f + 0.4f * random01();
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float deltaTime) {
  if (deltaTime <= 0) return;
  // Existing particles move before new ones are emitted, so a new particle keeps age 0 and its
  // starting position until the next step.
  for (Particle& p : particles_) {
    p.age += deltaTime;
    p.velocity.y -= gravity * deltaTime;
    p.position += p.velocity * deltaTime;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!playing_) return;
  if (isEmitting()) {
    // A non-looping run emits only for the time it has left: at 0.95 of 1 second, a step of 0.1
    // counts as 0.05.
    float span = looping ? deltaTime : std::min(deltaTime, duration - playTime_);
    emitCarry_ += rate * std::max(span, 0.0f);
    // The fraction is carried over so that the rate holds at any frame length: rate 10 with steps
    // of 0.25 gives 2.5, emits 2 and keeps 0.5, then emits 3.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    if (n > 0) emit(n);
  }
  playTime_ += deltaTime;
  // A non-looping system counts as playing until its last particle has died, not just until
  // emission ends.
  if (!looping && playTime_ >= duration && particles_.empty()) playing_ = false;
}

}  // namespace barn
