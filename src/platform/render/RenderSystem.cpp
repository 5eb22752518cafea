/*
 * Turns the loaded scenes into drawn frames in two stages: a walk over the object trees copies
 * what is to be shown into a flat FrameScene, and that copy is handed to GpuRenderer. animate
 * advances particles and trails with or without an output, render draws the scenes followed by the
 * overlay, and frameEnded adds quads that arrived after that. All drawing goes through draw, which
 * creates the GPU renderer on the first frame the output accepts. setOutput ends that renderer, so
 * its GL objects are released through the output they were made with.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/render/BoxBounds.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/Texture.h"
#include "platform/render/batching/WarmUpGate.h"
#include "platform/render/gl/GpuRenderer.h"

namespace barn {

namespace {

// Visits a parent before its children and builds the world matrix on the way down, so no object
// has to climb its parents again. Under a parent at x = 2, a child at local x = 3 lands at x = 5
// when the parent neither turns nor scales.
template <class F>
void forEachActive(SceneObject& object, const Matrix4& parentWorld, F& visit) {
  // An inactive object cuts off its whole branch, including children that are themselves marked
  // active.
  if (!object.activeSelf()) return;
  const Transform& t = object.transform();
  Matrix4 world = parentWorld * Matrix4::trs(t.localPosition(), t.localRotation(), t.localScale());
  visit(object, world);
  for (auto& child : object.children()) forEachActive(*child, world, visit);
}

// The active scene goes first. That order carries into the lists collect fills, and it settles
// ties between equally bright lights and between cameras of equal depth.
template <class F>
void forEachActiveInScenes(Engine& engine, F&& visit) {
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (auto& root : scene->roots())
      if (root->alive()) forEachActive(*root, Matrix4::identity(), visit);
}

FrameCamera frameCamera(const Camera& camera) {
  const Transform& t = camera.transform();
  FrameCamera out;
  out.position = t.position();
  out.forward = t.forward();
  out.right = t.right();
  out.up = t.up();
  out.view = camera.viewMatrix();
  out.projection = camera.projection();
  out.background = camera.backgroundColor;
  out.clearsColor = camera.clearFlags == CameraClear::SolidColor;
  out.depth = camera.depth;
  return out;
}

FrameLight frameLight(const Light& light) {
  FrameLight out;
  out.direction = light.direction();
  out.rotation = light.transform().rotation();
  out.color = light.color;
  out.intensity = light.intensity;
  out.shadows = light.shadows;
  out.shadowStrength = light.shadowStrength;
  out.ambientSky = light.ambientSky;
  out.ambientGround = light.ambientGround;
  return out;
}

const Texture* textureOf(const Material* material) {
  return material ? material->texture : nullptr;
}

void addTrail(const TrailRenderer& trail, FrameScene& out) {
  FrameTrail t;
  // All trails share one point array and each keeps a start index and a count, so the index must
  // be read before the points are pushed. With 5 points already there, a trail of 3 gets
  // firstPoint 5 and covers 5 to 7.
  t.firstPoint = out.trailPoints.size();
  t.pointCount = trail.points().size();
  for (const TrailRenderer::Point& p : trail.points()) out.trailPoints.push_back({p.position, p.time});
  t.head = trail.transform().position();
  t.emitting = trail.emitting;
  t.time = trail.time;
  t.startWidth = trail.startWidth;
  t.endWidth = trail.endWidth;
  t.startColor = trail.startColor;
  t.endColor = trail.endColor;
  t.texture = textureOf(trail.material);
  out.trails.push_back(t);
}

void addParticles(const ParticleSystem& system, FrameScene& out) {
  FrameParticles ps;
  ps.first = out.particles.size();
  ps.count = system.particles().size();
  for (const ParticleSystem::Particle& p : system.particles())
    out.particles.push_back({p.position, p.age, p.lifetime, p.sizeScale});
  ps.startSize = system.startSize;
  ps.endSize = system.endSize;
  ps.startColor = system.startColor;
  ps.endColor = system.endColor;
  ps.texture = textureOf(system.material);
  out.particleSystems.push_back(ps);
}

void addLine(const LineRenderer& line, const Matrix4& world, FrameScene& out) {
  FrameLine l;
  l.firstPoint = out.linePoints.size();
  l.pointCount = line.points.size();
  // Points leave here in world space either way; the matrix from the walk places those given in
  // the object's space.
  for (Vector3 p : line.points) out.linePoints.push_back(line.worldSpace ? p : world.transformPoint(p));
  l.width = line.width;
  l.color = line.color;
  l.loop = line.loop;
  out.lines.push_back(l);
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, RenderSettings settings) : engine_(engine), settings_(settings) {}

RenderSystem::~RenderSystem() {
  setOutput(nullptr);
}

void RenderSystem::setOutput(RenderOutput* output) {
  // This has to come before output_ is replaced and before an owned output is destroyed below,
  // because deleting GL objects needs their own context to be current.
  if (gpu_ && output_) {
    output_->makeCurrent();
    gpu_.reset();
  }
  gpu_.reset();
  // A new output gets a fresh attempt at starting GL.
  gpuFailed_ = false;
  lastTarget_ = {};
  output_ = output;
  // Passing the output already owned keeps it alive; any other value, nullptr included, destroys
  // it.
  if (ownedOutput_ && ownedOutput_.get() != output) ownedOutput_.reset();
}

void RenderSystem::adoptOutput(std::unique_ptr<RenderOutput> output) {
  // setOutput must release the old renderer and the old owned output before ownedOutput_ is
  // overwritten. Moving the new one in first would destroy the old context while GL objects still
  // depend on it.
  RenderOutput* raw = output.get();
  setOutput(raw);
  ownedOutput_ = std::move(output);
}

bool RenderSystem::inLoadedScene(const Component& component) const {
  if (!component.alive() || !component.enabled() || !component.object().activeInHierarchy()) return false;
  const Scene* scene = component.object().scene();
  return scene == &engine_.activeScene() || scene == &engine_.persistentScene();
}

void RenderSystem::animate(float deltaTime) {
  // Only the particle systems and trails: a level's thousands of other objects cost nothing here.
  const std::vector<Ref<Component>>& systems = engine_.componentsOfKind<ParticleSystem>();
  // An entry can be an empty reference, or belong to an object that is inactive or in another
  // scene; these are skipped. The cast relies on componentsOfKind listing only that kind.
  for (size_t i = 0; i < systems.size(); ++i)
    if (Component* ps = systems[i].get(); ps && inLoadedScene(*ps))
      static_cast<ParticleSystem*>(ps)->simulate(deltaTime);
  // The same clock goes into FrameScene::time in collect, so a point's age is the difference
  // between the two.
  double now = engine_.time().time;
  const std::vector<Ref<Component>>& trails = engine_.componentsOfKind<TrailRenderer>();
  for (size_t i = 0; i < trails.size(); ++i)
    if (Component* trail = trails[i].get(); trail && inLoadedScene(*trail))
      static_cast<TrailRenderer*>(trail)->sample(now);
}

void RenderSystem::collect(FrameScene& out) const {
  out.clear();
  out.time = engine_.time().time;
  const Light* brightest = nullptr;
  auto visit = [&](SceneObject& object, const Matrix4& world) {
    // Mesh and renderer are paired only after the loop, since either may come first among the
    // components. With several enabled ones of a kind, the last is used.
    const MeshFilter* filter = nullptr;
    const MeshRenderer* renderer = nullptr;
    for (auto& c : object.components()) {
      Component* comp = c.get();
      if (!comp->alive() || !comp->enabled()) continue;
      if (auto* f = comp->as<const MeshFilter>())
        filter = f;
      else if (auto* r = comp->as<const MeshRenderer>())
        renderer = r;
      else if (auto* light = comp->as<const Light>()) {
        // The strict comparison keeps the first of equals: intensities 1.0, 1.5, 1.5 select the
        // second light.
        if (!brightest || light->intensity > brightest->intensity) brightest = light;
      } else if (auto* camera = comp->as<const Camera>())
        out.cameras.push_back(frameCamera(*camera));
      else if (auto* trail = comp->as<const TrailRenderer>())
        addTrail(*trail, out);
      else if (auto* ps = comp->as<const ParticleSystem>()) {
        if (!ps->particles().empty()) addParticles(*ps, out);
      } else if (auto* line = comp->as<const LineRenderer>())
        addLine(*line, world, out);
    }
    // Ends only this object's visit: its lights, cameras and effects are already recorded, and its
    // children are still walked.
    if (!filter || !renderer || !filter->mesh || filter->mesh->vertices().empty()) return;
    DrawItem item;
    item.mesh = filter->mesh;
    item.world = world;
    item.color = renderer->finalColor();
    const Material* m = renderer->material;
    item.emission = m ? m->emission : Color::black();
    item.texture = m ? m->texture : nullptr;
    // With a material, its flag alone decides, so a tint alpha of 0.5 does not set this. Without
    // one, the tint's alpha decides.
    item.transparent = m ? m->transparent : renderer->color.a < 1.0f;
    item.unlit = m && m->unlit;
    item.smoothness = m ? m->smoothness : 0.2f;
    item.castShadows = renderer->castShadows;
    item.receiveShadows = renderer->receiveShadows;
    item.isStatic = object.isStatic();
    placeBox(world, item.mesh->boundsMin(), item.mesh->boundsMax(), item.boundsMin, item.boundsMax);
    // The first item sets the scene box, so the box is not stretched towards an arbitrary starting
    // point. After that, adding an item's two opposite corners covers its whole box. Trails,
    // particles and lines do not count towards it.
    if (!out.hasBounds) {
      out.boundsMin = item.boundsMin;
      out.boundsMax = item.boundsMax;
      out.hasBounds = true;
    } else {
      growBox(out.boundsMin, out.boundsMax, item.boundsMin);
      growBox(out.boundsMin, out.boundsMax, item.boundsMax);
    }
    out.items.push_back(item);
  };
  forEachActiveInScenes(engine_, visit);
  if (brightest) out.light = frameLight(*brightest);
  // Stable, so cameras of equal depth keep the order in which the walk met them.
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const FrameCamera& a, const FrameCamera& b) { return a.depth < b.depth; });
}

bool RenderSystem::draw(bool overlayOnly, std::string* error) {
  if (!output_) {
    if (error) *error = "nothing to draw into (no window or offscreen image)";
    return false;
  }
  // A failed start is remembered, so it is logged once and not retried each frame; setOutput
  // resets it.
  if (gpuFailed_) {
    if (error) *error = "the GL renderer could not start";
    return false;
  }
  RenderTarget target;
  // beginFrame also makes the context current, which creating the renderer and the drawing below
  // depend on.
  if (!output_->beginFrame(target)) {
    if (error) *error = "the output cannot be drawn into now";
    return false;
  }
  if (!gpu_) {
    std::string why;
    gpu_ = GpuRenderer::create(&why);
    if (!gpu_) {
      gpuFailed_ = true;
      engine_.log().error("Renderer: " + why);
      if (error) *error = why;
      return false;
    }
  }
  Overlay2D* overlay = engine_.system<Overlay2D>();
  if (!overlayOnly) {
    collect(scratch_);
    const bool hidden = overlay && overlayHidesScreen(overlay->quads(), target.width, target.height);
    gpu_->drawScene(scratch_, target, settings_, stats_, hidden);
    ++stats_.framesDrawn;
    std::string notice = gpu_->takeNotice();
    if (!notice.empty()) engine_.log().info("Renderer: " + notice);
  }
  if (overlay) {
    gpu_->drawOverlay(overlay->quads(), target, stats_);
    // Emptied once drawn, so no quad is drawn twice and whatever frameEnded finds was added later.
    overlay->clear();
  }
  std::string failure = gpu_->takeFailure();
  // Logged only: the result stays true, as false is kept for a draw that could not begin.
  if (!failure.empty()) engine_.log().error("Renderer: " + failure);
  lastTarget_ = target;
  return true;
}

void RenderSystem::render() {
  if (output_) draw(false, nullptr);
}

void RenderSystem::frameEnded() {
  Overlay2D* overlay = engine_.system<Overlay2D>();
  // The overlay-only pass draws onto the frame already there; it neither collects the scenes again
  // nor counts another frame.
  if (overlay && !overlay->quads().empty() && gpu_ && output_) draw(true, nullptr);
  if (gpu_) gpu_->collectGarbage();
}

bool RenderSystem::drawNow(std::string* error) {
  return draw(false, error);
}

void RenderSystem::finish() {
  if (!gpu_ || !output_) return;
  output_->makeCurrent();
  gpu_->finish();
}

std::unique_ptr<Texture> RenderSystem::readPixels(std::string* error) {
  // The target is remembered only after a completed draw and is cleared with the output, so a zero
  // width means there is no image to read.
  if (!gpu_ || !output_ || lastTarget_.width <= 0) {
    if (error) *error = "no frame has been drawn";
    return nullptr;
  }
  output_->makeCurrent();
  return gpu_->readPixels(lastTarget_, error);
}

}  // namespace barn
