#include "platform/render/gl/GpuRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/render/batching/FrameSignatures.h"
#include "platform/render/batching/InstanceBatches.h"
#include "platform/render/batching/OverlayBatches.h"
#include "platform/render/batching/ShadowFit.h"
#include "platform/render/batching/ShadowPatches.h"
#include "platform/render/batching/SpriteBatches.h"
#include "platform/render/batching/ViewLighting.h"
#include "platform/render/batching/WarmUpGate.h"
#include "platform/render/gl/Framebuffer.h"
#include "platform/render/gl/GpuAssetCache.h"
#include "platform/render/gl/ShaderPrograms.h"
#include "platform/render/gl/ShadowMap.h"
#include "platform/render/gl/StreamBuffer.h"
#include "platform/render/gl/VertexAttributes.h"

namespace barn {

namespace {

// Drawn where no camera says otherwise.
constexpr Color kDefaultBackground{0.56f, 0.80f, 0.62f};

// This frame's shadow map, when shadows are drawn.
struct FrameShadow {
  // Points at State's staticShadow when nothing moving casts and at its shadowMap otherwise;
  // shadowPatchPass compares the pointer to tell the two cases apart.
  const ShadowMap* sampled = nullptr;  // null: no shadows
  Matrix4 lightViewProjection;
  float span = 1;  // world units across the map
  int size = 0;    // texels across the map
};

// Where this frame's view is drawn and how.
struct ViewTarget {
  bool multisampled = false;
  // The static objects come from the kept view (one camera, on a software rasteriser).
  bool keepStatic = false;
  // Drawn into the renderer's own framebuffer, whose colour is copied into the target at the
  // end (a target whose depth buffer cannot take a copy of the kept view's).
  bool throughOwn = false;
  GLuint framebuffer = 0;  // where the view is drawn
  Color background;        // the first camera's
};

// What a draw goes into, as the warm-up gate tells draw states apart: the software rasteriser
// builds a shader's code again for each framebuffer format and for each blend and depth test.
enum class DrawInto : uint32_t { Target, OwnFormat, ShadowMap };
enum class DrawPass : uint32_t { Opaque, Patch, Blended };
enum DrawProgram : uint32_t {
  kLitPrograms = 2 * kLitShadowVariants,
  kDepthProgram = kLitPrograms,
  kSpriteProgram,
  kFinishCopy
};

uint32_t drawState(uint32_t program, DrawInto into, DrawPass pass) {
  return program << 8 | static_cast<uint32_t>(into) << 4 | static_cast<uint32_t>(pass);
}

// One camera's matrices and lighting.
struct CameraView {
  const FrameCamera* camera;
  Matrix4 viewProjection;
  ViewLighting lighting;
};

}  // namespace

struct GpuRenderer::State {
  ShaderPrograms programs;
  GpuAssetCache assets;
  StreamBuffer instanceBuffer, patchBuffer, spriteBuffer, overlayBuffer;
  // These vertex arrays are pointed at their stream buffers once, in create(), so the buffers must
  // keep their GL names across uploads.
  GLuint spriteVao = 0, overlayVao = 0;

  // The shadow map the view samples, and the static casters' map it starts from each frame.
  // The static map is drawn again only when the light's view, the map's size or a static
  // caster changes; moving casters are drawn over a copy of it.
  ShadowMap shadowMap, staticShadow;
  // Side of both maps in texels; 0 until they exist and again after a failed attempt to make them.
  int shadowSize = 0;
  // The light matrix and signature below describe the static map's contents and mean something
  // only while this is true.
  bool staticValid = false;
  Matrix4 staticLight;
  uint64_t staticSignature = 0;

  // The kept view (on software rasterisers, where every shaded pixel counts): the static
  // objects as the camera sees them, drawn again only when the camera, the light or a static
  // object changes. Each frame starts from a copy of it; where a moving caster's shadow falls,
  // the static objects under it are drawn again inside that rectangle, then the moving objects
  // go on top.
  Framebuffer kept;
  bool keptValid = false, keptBroken = false;
  uint64_t keptSignature = 0;
  // A window's depth buffer may have a format of its own (32 bits where 24 were asked for), and
  // depth is copied only between equal formats: such a target gets the frame drawn into `own`,
  // which has the kept view's formats, and then only its colour.
  Framebuffer own{Framebuffer::Colour::Texture};
  std::vector<OverlayVertex> ownQuad;
  bool targetRefusesCopy = false;
  std::string notice;  // for the log, once

  Framebuffer msaa;
  bool msaaBroken = false;  // the output refused the multisampled picture: drawn directly since
  GLint maxSamples = 1;
  bool software = false;

  InstanceBatches batches;
  ShadowPatches patches;
  SpriteBatches sprites;
  OverlayBatches overlay;

  // While a camera's view is drawn: the lit variant its groups use and the program in use.
  LitShadow litShadow = LitShadow::None;
  const LitProgram* currentProgram = nullptr;
  // Where the groups drawn now go, and with which depth test or blending.
  DrawInto drawingInto = DrawInto::Target;
  DrawPass drawPass = DrawPass::Opaque;
  WarmUpGate gate;

  // Runs before the members free their own GL objects, so the context must be current. GL ignores
  // the name 0, which covers a create() that failed before the arrays were made.
  ~State() {
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteVertexArrays(1, &overlayVao);
  }

  void prepareInstances(const FrameScene& scene, const FrameCamera* mainCamera);
  FrameShadow shadowPass(const FrameScene& scene, const FrameCamera* mainCamera, float aspect,
                         const RenderSettings& settings, RenderStats& stats);
  ViewTarget beginView(const FrameScene& scene, const RenderTarget& target, const RenderSettings& settings);
  void clearForCamera(const FrameCamera& camera);
  // Sets the lit shaders and the depth state up for one camera's view.
  CameraView beginCamera(const FrameScene& scene, const FrameCamera& camera, float aspect,
                         const FrameShadow& shadow);
  // Brings the kept view of the static objects up to date and copies it into the target; false
  // when there is no copy (the target is then cleared for a full draw).
  bool keptViewPass(const FrameScene& scene, const CameraView& view, const FrameShadow& shadow,
                    const RenderTarget& target, ViewTarget& into, RenderStats& stats);
  // Copies the kept view's colour and depth into the framebuffer bound for drawing.
  static bool copyKeptInto(GLuint framebuffer, const Framebuffer& from);
  void shadowPatchPass(const FrameScene& scene, const CameraView& view, const FrameShadow& shadow,
                       const RenderTarget& target, RenderStats& stats);
  void opaquePass(bool staticFromKeptView, bool keptViewWanted, RenderStats& stats);
  void transparentPass(RenderStats& stats);
  void spritePass(const FrameScene& scene, const CameraView& view, RenderStats& stats);
  // Brings a multisampled or own framebuffer's image into the target.
  void finishView(const ViewTarget& view, const RenderTarget& target);
  void drawOwnInto(const RenderTarget& target);
  // Drawing into the kept view or the own framebuffer leaves their alpha at the cleared 1: their
  // colour is drawn into the window with blending (see drawOwnInto).
  void maskAlphaUnlessTarget() const {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, drawingInto == DrawInto::Target ? GL_TRUE : GL_FALSE);
  }

  bool ensureShadowMaps(int size);
  // Draws the shadow casters seen along the light; returns the map to sample.
  const ShadowMap* drawShadows(const FrameScene& scene, const Matrix4& lightViewProjection,
                               RenderStats& stats);
  // False when the warm-up gate held the casters back.
  bool drawCasters(bool staticOnes, RenderStats& stats);
  void setLitUniforms(const CameraView& view, const FrameShadow& shadow);
  void bindShadowMap(const ShadowMap* map);
  // False when the warm-up gate held the draw back.
  bool drawGroup(const DrawGroup& group, const StreamBuffer& instances, RenderStats& stats);
  void pointInstances(const StreamBuffer& instances, int first);
  static void clearView(Color background);
};

GpuRenderer::GpuRenderer() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
GpuRenderer::~GpuRenderer() = default;

std::unique_ptr<GpuRenderer> GpuRenderer::create(std::string* error) {
  const GLubyte* version = glGetString(GL_VERSION);
  // Tested before a State exists, since destroying one already calls GL.
  if (!version) {
    if (error) *error = "no GL context is current";
    return nullptr;
  }
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<GpuRenderer> renderer(new GpuRenderer());
  State& s = *renderer->state_;
  if (!s.programs.build(error)) return nullptr;
  s.assets.create();
  for (StreamBuffer* b : {&s.instanceBuffer, &s.patchBuffer, &s.spriteBuffer, &s.overlayBuffer}) b->create();

  glGenVertexArrays(1, &s.spriteVao);
  glBindVertexArray(s.spriteVao);
  // A vertex attribute pointer records the buffer bound at that moment, so the bind has to come
  // before pointAttributes. Later draws then need only the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteBuffer.id());
  enableAttributes(kSpriteAttributes, false);
  pointAttributes(kSpriteAttributes, sizeof(SpriteVertex));
  glGenVertexArrays(1, &s.overlayVao);
  glBindVertexArray(s.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.overlayBuffer.id());
  enableAttributes(kOverlayAttributes, false);
  pointAttributes(kOverlayAttributes, sizeof(OverlayVertex));
  glBindVertexArray(0);

  glGetIntegerv(GL_MAX_SAMPLES, &s.maxSamples);
  const char* rasteriser = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = rasteriser ? rasteriser : "";
  // These names belong to rasterisers that run shaders on the CPU. For them beginView defaults to
  // one sample and may use the kept view.
  s.software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
               name.find("SwiftShader") != std::string::npos;
  // GL keeps an error until it is read, so this one check covers all the setup calls above.
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "the GL context failed while the renderer was being set up";
    return nullptr;
  }
  return renderer;
}

// ---------------------------------------------------------------------------------------
// The frame: shadow map, then for each camera the kept view, the patches where moving
// shadows fall on it, the opaque objects, the transparent ones and the sprites.

void GpuRenderer::drawScene(const FrameScene& scene, const RenderTarget& target,
                            const RenderSettings& settings, RenderStats& stats, bool hidden) {
  State& s = *state_;
  s.gate.beginFrame(hidden);
  stats.drawCalls = 0;
  stats.instances = static_cast<int>(scene.items.size());
  stats.shadowCasters = 0;
  stats.keptView = false;
  stats.keptViewThroughOwnBuffer = false;
  if (target.width <= 0 || target.height <= 0) return;
  float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
  const FrameCamera* mainCamera = scene.cameras.empty() ? nullptr : &scene.cameras.front();

  s.prepareInstances(scene, mainCamera);
  FrameShadow shadow = s.shadowPass(scene, mainCamera, aspect, settings, stats);
  ViewTarget view = s.beginView(scene, target, settings);
  for (size_t i = 0; i < scene.cameras.size(); ++i) {
    const FrameCamera& camera = scene.cameras[i];
    if (i > 0) s.clearForCamera(camera);
    CameraView cameraView = s.beginCamera(scene, camera, aspect, shadow);
    bool staticFromKeptView =
        view.keepStatic && s.keptViewPass(scene, cameraView, shadow, target, view, stats);
    s.drawingInto = view.framebuffer == target.framebuffer ? DrawInto::Target : DrawInto::OwnFormat;
    s.maskAlphaUnlessTarget();
    s.bindShadowMap(shadow.sampled);
    if (staticFromKeptView) s.shadowPatchPass(scene, cameraView, shadow, target, stats);
    s.opaquePass(staticFromKeptView, view.keepStatic, stats);
    s.transparentPass(stats);
    s.spritePass(scene, cameraView, stats);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  s.finishView(view, target);
  stats.keptViewThroughOwnBuffer = view.throughOwn;
}

std::string GpuRenderer::takeNotice() {
  return std::exchange(state_->notice, {});
}

std::string GpuRenderer::takeFailure() {
  return state_->programs.takeFailure();
}

void GpuRenderer::State::prepareInstances(const FrameScene& scene, const FrameCamera* mainCamera) {
  // Asking for each mesh here brings its GL copy up to date before the passes start. Textures wait
  // until a group that uses them is drawn.
  for (const DrawItem& d : scene.items) {
    assert(d.mesh && !d.mesh->vertices().empty());
    assets.mesh(*d.mesh);
  }
  // With no camera the values only give build() something to work with: shadows are skipped and no
  // camera pass runs, so the frame is just cleared.
  Vector3 eye = mainCamera ? mainCamera->position : Vector3{};
  Vector3 forward = mainCamera ? mainCamera->forward : Vector3::forward();
  batches.build(scene.items, eye, forward);
  instanceBuffer.upload(batches.instances());
}

FrameShadow GpuRenderer::State::shadowPass(const FrameScene& scene, const FrameCamera* mainCamera,
                                           float aspect, const RenderSettings& settings, RenderStats& stats) {
  FrameShadow shadow;
  // A setting of 64 becomes 128 and one of 8192 becomes 4096.
  shadow.size = std::clamp(settings.shadowMapSize, 128, 4096);
  const std::optional<FrameLight>& light = scene.light;
  // A map is fitted to the scene's bounds and the first camera's view, so without either there is
  // nothing to fit and the frame goes unshadowed.
  bool wanted = light && light->shadows != ShadowMode::None && light->shadowStrength > 0 && scene.hasBounds &&
                mainCamera;
  // If the maps cannot be made, sampled stays null and the frame is drawn without shadows instead
  // of failing.
  if (wanted && ensureShadowMaps(shadow.size)) {
    shadow.lightViewProjection = fitShadow(scene, mainCamera, aspect, light->rotation, &shadow.span);
    shadow.sampled = drawShadows(scene, shadow.lightViewProjection, stats);
  }
  return shadow;
}

ViewTarget GpuRenderer::State::beginView(const FrameScene& scene, const RenderTarget& target,
                                         const RenderSettings& settings) {
  ViewTarget view;
#ifdef __EMSCRIPTEN__
  // The page's canvas is multisampled by the browser itself (the context asks for antialiasing),
  // and WebGL copies a multisampled picture only into a framebuffer of its very format.
  int wanted = settings.samples > 0 ? settings.samples : 1;
#else
  int wanted = settings.samples > 0 ? settings.samples : (software ? 1 : 4);
#endif
  int samples = msaaBroken ? 1 : std::min(wanted, static_cast<int>(maxSamples));
  view.multisampled = samples > 1 && msaa.ensure(target.width, target.height, samples);
  // Without static objects to keep (a menu, the logo) the kept view's buffers would only cost
  // memory and a copy.
  bool anyStatic = std::any_of(batches.groups().begin(), batches.groups().end(),
                               [](const DrawGroup& g) { return !g.transparent && g.isStatic; });
  view.keepStatic = settings.keepStaticView && software && !view.multisampled && !keptBroken &&
                    scene.cameras.size() == 1 && anyStatic;
  if (view.keepStatic && targetRefusesCopy) {
    view.throughOwn = own.ensure(target.width, target.height);
    view.keepStatic = view.throughOwn;
  }
  if (!view.keepStatic) {
    keptValid = false;
    kept.release();
  }
  if (!view.throughOwn) own.release();
  view.background = scene.cameras.empty() ? kDefaultBackground : scene.cameras.front().background;
  view.framebuffer = view.multisampled ? msaa.id() : view.throughOwn ? own.id() : target.framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The kept view clears (or copies) once it knows whether it has an image.
  if (!view.keepStatic) clearView(view.background);
  return view;
}

// Depth is cleared in both cases, so what earlier cameras drew cannot hide this one's objects.
// This relies on spritePass having turned depth writes back on, as glClear respects the depth
// mask.
void GpuRenderer::State::clearForCamera(const FrameCamera& camera) {
  if (camera.clearsColor) {
    glClearColor(camera.background.r, camera.background.g, camera.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

CameraView GpuRenderer::State::beginCamera(const FrameScene& scene, const FrameCamera& camera, float aspect,
                                           const FrameShadow& shadow) {
  CameraView view{&camera, camera.projection.matrix(aspect) * camera.view,
                  viewLighting(scene.light, shadow.sampled != nullptr, shadow.span, shadow.size, camera)};
  setLitUniforms(view, shadow);
  litShadow = view.lighting.shadow;
  // setLitUniforms has just switched programs behind drawGroup's back; null makes the first group
  // bind its own.
  currentProgram = nullptr;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return view;
}

bool GpuRenderer::State::keptViewPass(const FrameScene& scene, const CameraView& view,
                                      const FrameShadow& shadow, const RenderTarget& target, ViewTarget& into,
                                      RenderStats& stats) {
  const Color background = into.background;
  uint64_t signature = keptViewSignature(scene.items, view.lighting, background, view.viewProjection,
                                         shadow.lightViewProjection, staticSignature);
  if (!keptValid || signature != keptSignature || kept.width() != target.width ||
      kept.height() != target.height) {
    keptValid = false;
    if (gate.allowRedraw() && kept.ensure(target.width, target.height)) {
      glBindFramebuffer(GL_FRAMEBUFFER, kept.id());
      clearView(background);
      // Only the static casters' shadows: the moving ones change every frame.
      bindShadowMap(shadow.sampled ? &staticShadow : nullptr);
      drawingInto = DrawInto::OwnFormat;
      maskAlphaUnlessTarget();
      bool complete = true;
      for (const DrawGroup& g : batches.groups())
        if (!g.transparent && g.isStatic) complete &= drawGroup(g, instanceBuffer, stats);
      // A kept view with draws held back is drawn again next frame.
      keptValid = complete;
      keptSignature = signature;
    }
  }
  bool copied = keptValid && copyKeptInto(into.framebuffer, kept);
  if (keptValid && !copied && !into.throughOwn) {
    // The target's depth format differs from the kept view's: from now on the frame is drawn
    // through the renderer's own framebuffer, starting with this one.
    targetRefusesCopy = true;
    into.throughOwn = own.ensure(target.width, target.height);
    if (into.throughOwn) {
      into.framebuffer = own.id();
      copied = copyKeptInto(into.framebuffer, kept);
    }
    notice = copied ? "the output's depth buffer cannot take a copy of the kept view; frames are drawn "
                      "through the renderer's own framebuffer"
                    : "the kept view cannot be copied; every frame is drawn in full";
  }
  if (keptValid && !copied) {
    keptBroken = true;
    keptValid = false;
    kept.release();
    into.throughOwn = false;
    own.release();
    into.framebuffer = target.framebuffer;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
  if (!copied) {
    clearView(background);
    maskAlphaUnlessTarget();
  }
  stats.keptView = copied;
  return copied;
}

bool GpuRenderer::State::copyKeptInto(GLuint framebuffer, const Framebuffer& from) {
  // Nothing before should have failed; an error left over would be taken for the copy's.
  GLenum pending = glGetError();
  assert(pending == GL_NO_ERROR);
  while (pending != GL_NO_ERROR) pending = glGetError();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, from.width(), from.height(), 0, 0, from.width(), from.height(),
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  return glGetError() == GL_NO_ERROR;
}

// Where moving casters throw shadows onto the kept view, the static objects are shaded again
// with them.
void GpuRenderer::State::shadowPatchPass(const FrameScene& scene, const CameraView& view,
                                         const FrameShadow& shadow, const RenderTarget& target,
                                         RenderStats& stats) {
  if (shadow.sampled != &shadowMap) return;  // no moving casters: the kept view has every shadow
  patches.build(scene.items, scene.boundsMin.y, view.viewProjection, scene.light->direction, target.width,
                target.height, 0.15f + 3 * view.lighting.texelWorld);
  if (patches.patches().empty()) return;
  patchBuffer.upload(patches.instances());
  drawPass = DrawPass::Patch;
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_SCISSOR_TEST);
  for (const ShadowPatches::Patch& patch : patches.patches()) {
    glScissor(patch.x, patch.y, patch.width, patch.height);
    for (size_t i = 0; i < patch.groupCount; ++i)
      drawGroup(patches.groups()[patch.firstGroup + i], patchBuffer, stats);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthFunc(GL_LESS);
  drawPass = DrawPass::Opaque;
}

void GpuRenderer::State::opaquePass(bool staticFromKeptView, bool keptViewWanted, RenderStats& stats) {
  // Static first, as in the kept view, so both settle ties in depth the same way. Drawn here in
  // place of a kept view not drawn yet, they are that view's redraw.
  if (!staticFromKeptView && (!keptViewWanted || gate.allowRedraw()))
    for (const DrawGroup& g : batches.groups())
      if (!g.transparent && g.isStatic) drawGroup(g, instanceBuffer, stats);
  for (const DrawGroup& g : batches.groups())
    if (!g.transparent && !g.isStatic) drawGroup(g, instanceBuffer, stats);
}

void GpuRenderer::State::transparentPass(RenderStats& stats) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawPass = DrawPass::Blended;
  for (const DrawGroup& g : batches.groups())
    if (g.transparent) drawGroup(g, instanceBuffer, stats);
  drawPass = DrawPass::Opaque;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CW);
}

void GpuRenderer::State::spritePass(const FrameScene& scene, const CameraView& view, RenderStats& stats) {
  sprites.build(scene, *view.camera);
  if (!sprites.vertices().empty() && gate.allow(drawState(kSpriteProgram, drawingInto, DrawPass::Blended))) {
    spriteBuffer.upload(sprites.vertices());
    const SpriteProgram& program = programs.sprite();
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, view.viewProjection.m);
    glUniform1i(program.texture, 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(spriteVao);
    for (const SpriteBatch& b : sprites.batches()) {
      glUniform1i(program.shape, static_cast<GLint>(b.shape));
      glBindTexture(GL_TEXTURE_2D, assets.texture(b.texture));
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
      ++stats.drawCalls;
    }
  }
  glDepthMask(GL_TRUE);
}

void GpuRenderer::State::finishView(const ViewTarget& view, const RenderTarget& target) {
  if (view.framebuffer == target.framebuffer) return;
  if (!gate.allow(drawState(kFinishCopy, DrawInto::Target, DrawPass::Opaque))) return;
  if (view.throughOwn) return drawOwnInto(target);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, view.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  while (glGetError() != GL_NO_ERROR) {
  }
  glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    // Rather than a black screen from now on: draw straight into the output.
    msaaBroken = true;
    msaa.release();
    log().errorf(
        "The output cannot take the multisampled picture (GL error 0x{:x}); drawing without "
        "multisampling",
        error);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

// A window's picture is upside down to a framebuffer's, so a blit into it is never a plain copy:
// a software rasteriser builds shaders for it, tens of milliseconds in the first frame that
// does it. The interface draws into the window every frame with its program, blending, and its
// plain white texture, which the own framebuffer's colour texture samples like (see
// Framebuffer): drawn that way, the copy needs no code that is not built already.
void GpuRenderer::State::drawOwnInto(const RenderTarget& target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
  const float u = w / static_cast<float>(own.textureWidth()), v = h / static_cast<float>(own.textureHeight());
  const Color white{1, 1, 1, 1};
  ownQuad = {{0, 0, 0, 0, white}, {w, 0, u, 0, white}, {w, h, u, v, white},
             {0, 0, 0, 0, white}, {w, h, u, v, white}, {0, h, 0, v, white}};
  overlayBuffer.upload(ownQuad);
  const OverlayProgram& program = programs.overlay();
  glUseProgram(program.id);
  glUniform2f(program.screen, w, h);
  glUniform1i(program.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, own.colourTexture());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(overlayVao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ownQuad.size()));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// ---------------------------------------------------------------------------------------
// Pieces of the passes

bool GpuRenderer::State::ensureShadowMaps(int size) {
  if (shadowMap.texture() && shadowSize == size) return true;
  // New maps hold nothing yet, so the static casters must be drawn again whatever their signature
  // says.
  staticValid = false;
  if (shadowMap.make(size) && staticShadow.make(size)) {
    shadowSize = size;
    return true;
  }
  // Not kept: a map that cannot be drawn into must not pass for one next frame.
  shadowMap.release();
  staticShadow.release();
  shadowSize = 0;
  return false;
}

bool GpuRenderer::State::drawCasters(bool staticOnes, RenderStats& stats) {
  if (!gate.allow(drawState(kDepthProgram, DrawInto::ShadowMap, DrawPass::Opaque))) return false;
  for (const DrawGroup& g : batches.groups()) {
    if (!castsIntoShadowMap(g) || g.isStatic != staticOnes) continue;
    GpuMesh& gm = assets.mesh(*g.mesh);
    glBindVertexArray(gm.vao);
    pointInstances(instanceBuffer, g.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
    ++stats.drawCalls;
    stats.shadowCasters += g.count;
  }
  return true;
}

const ShadowMap* GpuRenderer::State::drawShadows(const FrameScene& scene, const Matrix4& lightViewProjection,
                                                 RenderStats& stats) {
  bool anyMoving = false;
  for (const DrawGroup& g : batches.groups()) anyMoving |= castsIntoShadowMap(g) && !g.isStatic;
  uint64_t signature = staticCasterSignature(scene.items);
  bool redrawStatic = !staticValid || signature != staticSignature ||
                      std::memcmp(staticLight.m, lightViewProjection.m, sizeof staticLight.m) != 0;

  // The maps are drawn into, so neither may stay bound for sampling meanwhile.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, shadowSize, shadowSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glPolygonOffset(1.5f, 2.0f);
  const DepthProgram& depthProgram = programs.depth();
  glUseProgram(depthProgram.id);
  glUniformMatrix4fv(depthProgram.viewProjection, 1, GL_FALSE, lightViewProjection.m);

  if (redrawStatic && gate.allowRedraw()) {
    glBindFramebuffer(GL_FRAMEBUFFER, staticShadow.framebuffer());
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    staticValid = drawCasters(true, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    staticSignature = signature;
    staticLight = lightViewProjection;
  } else {
    for (const DrawGroup& g : batches.groups())
      if (castsIntoShadowMap(g) && g.isStatic) stats.shadowCasters += g.count;
  }
  if (!anyMoving) return &staticShadow;

  // Moving casters go over a copy of the static map.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadow.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMap.framebuffer());
  glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.framebuffer());
  glEnable(GL_POLYGON_OFFSET_FILL);
  drawCasters(false, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return &shadowMap;
}

void GpuRenderer::State::setLitUniforms(const CameraView& view, const FrameShadow& shadow) {
  const ViewLighting& l = view.lighting;
  // Only the variants this frame draws with: the others are not even built until needed.
  bool used[2] = {false, false};
  for (const DrawGroup& g : batches.groups()) used[g.texture ? 1 : 0] = true;
  for (bool textured : {false, true}) {
    if (!used[textured ? 1 : 0]) continue;
    const LitProgram& p = programs.lit(textured, l.shadow);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, view.viewProjection.m);
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, shadow.lightViewProjection.m);
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform3f(p.lightDirection, l.towardsLight.x, l.towardsLight.y, l.towardsLight.z);
    glUniform3f(p.lightColor, l.lightColor.x, l.lightColor.y, l.lightColor.z);
    glUniform3f(p.skyColor, l.sky.x, l.sky.y, l.sky.z);
    glUniform3f(p.groundColor, l.ground.x, l.ground.y, l.ground.z);
    glUniform3f(p.viewDirection, l.toEye.x, l.toEye.y, l.toEye.z);
    if (shadow.sampled) {
      glUniform1f(p.shadowStrength, l.shadowStrength);
      glUniform2f(p.shadowStep, l.shadowStep, l.shadowStep);
      glUniform1f(p.shadowBias, 0.0015f);
    }
  }
}

void GpuRenderer::State::bindShadowMap(const ShadowMap* map) {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, map ? map->texture() : 0);
  // Every other texture bind here assumes unit 0 is active.
  glActiveTexture(GL_TEXTURE0);
}

void GpuRenderer::State::pointInstances(const StreamBuffer& instances, int first) {
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  // ES 3.0 has no draw call that takes a first instance, so the pointers are moved instead: first
  // = 3 starts three InstanceData into the buffer. They are stored in the bound vertex array, so
  // the mesh's own must be bound before this.
  pointAttributes(kInstanceAttributes, sizeof(InstanceData),
                  static_cast<size_t>(first) * sizeof(InstanceData));
}

bool GpuRenderer::State::drawGroup(const DrawGroup& g, const StreamBuffer& instances, RenderStats& stats) {
  const bool textured = g.texture != nullptr;
  const auto variant =
      static_cast<uint32_t>((textured ? kLitShadowVariants : 0) + static_cast<int>(litShadow));
  if (!gate.allow(drawState(variant, drawingInto, drawPass))) return false;
  // Meshes wind clockwise as seen from outside; a mirroring scale turns that around.
  glFrontFace(g.mirrored ? GL_CCW : GL_CW);
  const LitProgram* program = &programs.lit(textured, litShadow);
  if (program != currentProgram) {
    glUseProgram(program->id);
    currentProgram = program;
  }
  glUniform1f(program->unlit, g.unlit ? 1.0f : 0.0f);
  glUniform1f(program->smoothness, g.smoothness);
  if (g.texture) glBindTexture(GL_TEXTURE_2D, assets.texture(g.texture));
  GpuMesh& gm = assets.mesh(*g.mesh);
  glBindVertexArray(gm.vao);
  pointInstances(instances, g.first);
  glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
  ++stats.drawCalls;
  return true;
}

void GpuRenderer::State::clearView(Color background) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---------------------------------------------------------------------------------------
// The interface, pixels, housekeeping

void GpuRenderer::drawOverlay(const std::vector<OverlayQuad>& quads, const RenderTarget& target,
                              RenderStats& stats) {
  State& s = *state_;
  stats.overlayQuads = static_cast<int>(quads.size());
  if (quads.empty() || target.width <= 0 || target.height <= 0) return;
  s.overlay.build(quads);
  if (s.overlay.vertices().empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  s.overlayBuffer.upload(s.overlay.vertices());
  const OverlayProgram& program = s.programs.overlay();
  glUseProgram(program.id);
  glUniform2f(program.screen, static_cast<float>(target.width), static_cast<float>(target.height));
  glUniform1i(program.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(s.overlayVao);
  bool coverage = false;
  glUniform1i(program.coverage, 0);
  for (const OverlayRun& r : s.overlay.runs()) {
    assert(r.count > 0);
    if (r.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.scissorX, r.scissorY, r.scissorWidth, r.scissorHeight);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, s.assets.texture(r.texture));
    if (bool runCoverage = r.texture && r.texture->format() == TextureFormat::Alpha8;
        runCoverage != coverage) {
      coverage = runCoverage;
      glUniform1i(program.coverage, coverage ? 1 : 0);
    }
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

std::unique_ptr<Texture> GpuRenderer::readPixels(const RenderTarget& target, std::string* error) {
  if (target.width <= 0 || target.height <= 0) {
    if (error) *error = "the output has no size";
    return nullptr;
  }
  auto image = std::make_unique<Texture>(target.width, target.height);
  Texture& out = *image;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  // Rows must arrive without padding. Under an alignment of 8, a row 3 pixels wide would take 16
  // bytes instead of 12 and overrun the image.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, out.mutablePixels().data());
  // An error left unread by earlier calls also ends up here and counts as a failed read.
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "reading the drawn image failed";
    return nullptr;
  }
  // What was drawn is opaque, whatever alpha blending left behind.
  auto& pixels = out.mutablePixels();
  // Bytes run R, G, B, A, so alpha sits at 3, 7, 11 and so on.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return image;
}

void GpuRenderer::finish() {
  glFinish();
}

void GpuRenderer::collectGarbage() {
  state_->assets.collectGarbage();
}

}  // namespace barn
