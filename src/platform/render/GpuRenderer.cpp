/*
 * Draws a frame with OpenGL ES 3: instanced meshes under one directional light with a shadow map,
 * then trails, lines and particles, then flat quads on top, and reads the picture back on request.
 * drawScene sorts the items into groups that share their drawing state and uploads one instance
 * buffer, which the shadow pass and the view pass both read by group. GPU copies of meshes and
 * textures are cached by the address of their source object and renewed when its version moves on
 * or its watch expires; collectGarbage frees the expired ones. On software rasterisers a picture
 * of the static objects is kept between frames and only patched where moving shadows fall. GL
 * calls run throughout, including in State's destructor, so the context must be current;
 * drawOverlay does not clear, so it comes after drawScene.
 */
#include "platform/render/GpuRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "platform/render/Texture.h"

namespace barn {

namespace {

// ---------------------------------------------------------------------------------------
// Shaders

// Lit surfaces. The game's look is flat-shaded under one directional light and an
// orthographic camera, so the lighting is worked out per vertex (exact on flat faces, where
// every vertex of a face shares its normal) and the fragments only add the shadow: what they
// show is base + direct * shadow. On a software rasteriser that is what keeps a full-screen
// frame cheap. Variants are compiled in: TEXTURED multiplies in a texture per fragment,
// SHADOWS samples the shadow map once (HARD) or with a 4x4-texel filter (SOFT).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;  // rgb glow, a: receives shadows
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uViewDirection;   // towards the eye
uniform float uUnlit;
uniform float uSmoothness;
#ifdef TEXTURED
out vec2 vUv;
out vec4 vColor;
out vec3 vGlow;
out vec3 vHighlight;
#endif
out vec4 vBase;    // lit by the sky alone; a: alpha
out vec3 vDirect;  // what the sun adds where no shadow falls
#ifdef SHADOWS
out vec3 vShadow;
#endif
// The kept view is drawn over again in places with the same depth test passing on equality.
invariant gl_Position;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
  // Rotation * scale: the normal goes through rotation / scale.
  vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
  vec4 tint = aColor * iColor;
  float ndl = dot(n, uLightDirection);
  // Wrapped diffuse: light reaches a little past the terminator, as under a soft sky.
  float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * 0.5;
  vec3 h = normalize(uLightDirection + uViewDirection);
  float highlight = pow(clamp(dot(n, h), 0.0, 1.0), 32.0) * uSmoothness * step(0.0, ndl);
  float rim = pow(clamp(1.0 - dot(n, uViewDirection), 0.0, 1.0), 3.0) * 0.12;
  float lit = 1.0 - uUnlit;
  vec3 sky = mix(vec3(1.0), ambient + rim, lit);
  vec3 sun = uLightColor * (0.62 * diffuse * lit);
  vec3 shine = uLightColor * (highlight * 0.4 * lit);
#ifdef TEXTURED
  vUv = aUv;
  vColor = tint;
  vGlow = iEmission.rgb;
  vHighlight = shine;
  vBase = vec4(sky, tint.a);
  vDirect = sun;
#else
  vBase = vec4(tint.rgb * sky + iEmission.rgb, tint.a);
  vDirect = tint.rgb * sun + shine;
#endif
#ifdef SHADOWS
  // Surfaces that take no shadow (or no light) look up outside the map, which reads as lit.
  vShadow = iEmission.a > 0.5 && uUnlit < 0.5 ? (uLightViewProjection * world).xyz * 0.5 + 0.5 : vec3(2.0);
#endif
}
)";

// With TEXTURED, vBase and vDirect hold light alone and the tint travels in vColor, so the texture
// can multiply the surface colour here; highlight and glow come separately and stay untinted.
// Without it the tint is already multiplied in and one sum is enough. A lookup outside the map
// returns 1, fully lit, which is why the vertex shader sends 2.0 for surfaces that take no shadow.
const char* kLitFragment = R"(
precision highp sampler2DShadow;
#ifdef TEXTURED
in vec2 vUv;
in vec4 vColor;
in vec3 vGlow;
in vec3 vHighlight;
uniform sampler2D uTexture;
#endif
in vec4 vBase;
in vec3 vDirect;
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowStep;  // filter spacing in shadow-map coordinates
uniform float uShadowBias;
#endif
out vec4 fragColor;

#ifdef SHADOWS
float shadowAt(vec3 p) {
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - uShadowBias;
#ifdef SOFT
  // Four filtered taps, each itself a 2x2 comparison: a 4x4-texel soft edge.
  vec2 d = uShadowStep * 0.5;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), z));
  return s * 0.25;
#else
  return texture(uShadowMap, vec3(p.xy, z));
#endif
}
#endif

void main() {
#ifdef SHADOWS
  float shadow = 1.0 - uShadowStrength * (1.0 - shadowAt(vShadow));
#else
  float shadow = 1.0;
#endif
#ifdef TEXTURED
  vec4 albedo = vColor * texture(uTexture, vUv);
  fragColor = vec4(albedo.rgb * (vBase.rgb + vDirect * shadow) + vHighlight * shadow + vGlow, albedo.a);
#else
  fragColor = vec4(vBase.rgb + vDirect * shadow, vBase.a);
#endif
}
)";

// Uses the same attribute locations as the lit shader, 0 for position and 4 to 7 for the model
// matrix, so a mesh's vertex array serves both passes. uViewProjection is given the light's matrix
// here, not the camera's.
const char* kDepthVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// The body is empty because the depth is written by the pipeline itself and the shadow
// framebuffers have no colour to fill.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Trails, lines and particles: unlit, blended, soft-edged.
const char* kSpriteVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shape 2 fades across v: at v = 0.9, e is 0.8, smoothstep gives about 0.58 and the alpha is
// scaled by about 0.42, while the middle of the band up to e = 0.55 keeps its full alpha.
// Fragments at or below 0.003 are dropped, as they would move an 8-bit channel by less than one
// step.
const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uShape;  // 0: as textured, 1: a soft round puff, 2: a band with soft edges
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (uShape == 1) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.45, 1.0, d);
  } else if (uShape == 2) {
    float e = abs(vUv.y * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.55, 1.0, e);
  }
  if (c.a <= 0.003) discard;
  fragColor = c;
}
)";

// Positions are pixels with y pointing up from the bottom-left corner. On a screen 800 wide, x =
// 200 becomes 200 / 800 * 2 - 1 = -0.5.
const char* kOverlayVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

// Returns 0 on failure, with the compiler's log in `error` when the caller gave one. The two
// strings are joined in order, and GLSL wants #version ahead of everything else, so it has to
// stand at the start of the prelude or, when that is empty, at the start of the source.
GLuint compile(GLenum kind, const char* prelude, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* parts[2] = {prelude, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// `prelude` goes before both stages' sources (the lit shaders' #version line and variant
// defines); the other shaders carry their own #version line and take an empty prelude.
GLuint link(const char* vertex, const char* fragment, std::string* error, const char* prelude = "") {
  GLuint vs = compile(GL_VERTEX_SHADER, prelude, vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, prelude, fragment, error);
  if (!fs) {
    // The vertex shader has already been made by now and no program owns it yet, so it has to be
    // deleted by hand.
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program. After this
  // the program is the one thing left to release, on success and on failure alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    if (error) *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The lit shader's variants: textured or not, and how shadows are looked up.
enum LitShadow { kNoShadow = 0, kHardShadow = 1, kSoftShadow = 2 };

// One compiled variant and its uniform locations. GL ignores a write to location -1, so drawScene
// can set the same list of uniforms on variants that do not have all of them, such as uTexture on
// the untextured ones.
struct LitProgram {
  GLuint id = 0;
  GLint viewProjection = -1, lightViewProjection = -1, texture = -1, shadowMap = -1, lightDirection = -1,
        lightColor = -1, skyColor = -1, groundColor = -1, viewDirection = -1, shadowStrength = -1,
        shadowStep = -1, shadowBias = -1, unlit = -1, smoothness = -1;
};

// Compiles one variant by putting its defines behind the #version line. With textured and
// kSoftShadow the prelude defines TEXTURED, SHADOWS and SOFT; SOFT is only looked at inside
// SHADOWS, so the soft variant needs both.
bool buildLit(LitProgram& p, bool textured, int shadow, std::string* error) {
  std::string prelude = "#version 300 es\nprecision highp float;\n";
  if (textured) prelude += "#define TEXTURED 1\n";
  if (shadow != kNoShadow) prelude += "#define SHADOWS 1\n";
  if (shadow == kSoftShadow) prelude += "#define SOFT 1\n";
  p.id = link(kLitVertex, kLitFragment, error, prelude.c_str());
  if (!p.id) return false;
  // Gives -1 for a uniform the variant does not use, which leaves that field as harmless as its
  // default.
  auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProjection = u("uViewProjection");
  p.lightViewProjection = u("uLightViewProjection");
  p.texture = u("uTexture");
  p.shadowMap = u("uShadowMap");
  p.lightDirection = u("uLightDirection");
  p.lightColor = u("uLightColor");
  p.skyColor = u("uSkyColor");
  p.groundColor = u("uGroundColor");
  p.viewDirection = u("uViewDirection");
  p.shadowStrength = u("uShadowStrength");
  p.shadowStep = u("uShadowStep");
  p.shadowBias = u("uShadowBias");
  p.unlit = u("uUnlit");
  p.smoothness = u("uSmoothness");
  return true;
}

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer.
const void* byteOffset(size_t offset) {
  return reinterpret_cast<const void*>(offset);
}

// What one instance sends to attributes 4 to 9. It is 24 floats, 96 bytes: the matrix column by
// column at 0, the colour at 64, the emission at 80. pointInstances and the lit shader's locations
// depend on this layout, so a change here has to be made in all three.
struct InstanceData {
  float model[16];
  float color[4];
  float emission[4];
};

// World-space vertex for trails, lines and particles. GpuRenderer::create describes it to GL as 3,
// 2 and 4 floats, so the colour must remain four floats in r, g, b, a order.
struct SpriteVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

// Vertex of a flat quad, in target pixels. x and y are read as one attribute and u and v as
// another, so each pair has to stay together.
struct OverlayVertex {
  float x, y, u, v;
  Color color;
};

// GPU copy of a Mesh. `version` is the mesh's version at the last upload, and `watch` tells
// whether the mesh that was uploaded still exists, since its address alone may by now belong to
// another one.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
  std::weak_ptr<const void> watch;
};

// GPU copy of a Texture, kept current by the same version and watch pair as GpuMesh.
struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
  std::weak_ptr<const void> watch;
};

// A run of instances drawn with one call.
struct Group {
  // Borrowed, like `texture`: groups are built anew from the scene each frame and own nothing. A
  // null texture selects the untextured shader variant.
  const Mesh* mesh;
  const Texture* texture;
  bool unlit;
  // The model matrix turns the winding around, so front faces have to be taken as the other
  // orientation for the whole run.
  bool mirrored;
  bool castShadows;
  bool transparent;
  bool isStatic;
  float smoothness;
  // Index of the first instance, counted in instances and not in bytes. It points into the buffer
  // the group was built for: `instances` for the frame's groups, `patchInstances` for those of the
  // patches.
  int first;
  int count;
  float nearest;  // depth of the instance nearest the camera
};

// A run of sprite triangles drawn with one call.
struct SpriteBatch {
  // Index of the first vertex in spriteVertices; `count` is in vertices too, as glDrawArrays takes
  // them.
  int first;
  int count;
  // Passed straight to uShape in the sprite fragment shader.
  int shape;
  const Texture* texture;
};

// A depth texture with a framebuffer to draw casters into; sampled with comparison.
struct ShadowMap {
  GLuint fbo = 0, texture = 0;

  // Creates the GL names on the first call and only gives them new storage on later ones, so it
  // also serves to change the size. The old depths are lost by that. Returns whether the
  // framebuffer is complete, and leaves it bound.
  bool make(int size) {
    if (!texture) {
      glGenTextures(1, &texture);
      glGenFramebuffers(1, &fbo);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear filtering on a comparison texture blends the results of neighbouring comparisons
    // rather than the depths, which softens even the single tap of the hard variant.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A sampler2DShadow needs the comparison mode turned on. With LEQUAL a lookup gives 1 where
    // the point is no farther from the light than the stored caster, that is, where it is lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // There is no colour attachment, so drawing and reading colour are switched off. This is state
    // of the framebuffer object itself and lasts between binds.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // GL ignores the name 0 when deleting, so this also works on a map that was never made.
  void release() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    fbo = texture = 0;
  }
};

// Copies an item into the layout the shaders read. The fourth emission float carries the
// receives-shadows flag as 1 or 0, not the emission's own alpha.
void fillInstance(InstanceData& inst, const DrawItem& d) {
  std::memcpy(inst.model, d.world.m, sizeof inst.model);
  inst.color[0] = d.color.r;
  inst.color[1] = d.color.g;
  inst.color[2] = d.color.b;
  inst.color[3] = d.color.a;
  inst.emission[0] = d.emission.r;
  inst.emission[1] = d.emission.g;
  inst.emission[2] = d.emission.b;
  inst.emission[3] = d.receiveShadows ? 1.0f : 0.0f;
}

// Takes the sign of the matrix's 3x3 determinant. A scale of (-1, 1, 1) gives cross(c0, c1) = (0,
// 0, -1), and its dot with c2 = (0, 0, 1) is -1: mirrored. Two mirrored axes cancel out, and a
// flattened object, with a determinant of 0, counts as not mirrored.
bool mirroredOf(const DrawItem& d) {
  return Vector3::dot(Vector3::cross(d.world.column(0), d.world.column(1)), d.world.column(2)) < 0;
}

// Clamps t first, since a trail point may be older than the trail's lifetime and give a t above 1.
Color lerp(Color a, Color b, float t) {
  return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

// Owns the GL objects and the working arrays of a frame. The arrays are members so that they keep
// their memory from one frame to the next.
struct GpuRenderer::State {
  LitProgram lit[2][3];  // [textured][LitShadow]
  GLuint depth = 0, sprite = 0, overlay = 0;
  GLint depthViewProjection = -1;
  GLint spriteViewProjection = -1, spriteTexture = -1, spriteShape = -1;
  GLint overlayScreen = -1, overlayTexture = -1;

  // One white texel, bound where a sprite or quad has no texture; multiplying by it leaves the
  // vertex colour unchanged.
  GLuint white = 0;
  GLuint instanceBuffer = 0;
  // Size of the buffer's storage in bytes, not in instances. `upload` keeps it up to date, and
  // each buffer needs a capacity of its own.
  size_t instanceCapacity = 0;
  GLuint spriteVao = 0, spriteBuffer = 0;
  size_t spriteCapacity = 0;
  GLuint overlayVao = 0, overlayBuffer = 0;
  size_t overlayCapacity = 0;

  // The shadow map the view samples, and the static casters' map it starts from each frame.
  // The static map is drawn again only when the light's view, the map's size or a static
  // caster changes; moving casters are drawn over a copy of it.
  ShadowMap shadowMap, staticShadow;

  // The kept view (on software rasterisers, where every shaded pixel counts): the static
  // objects as the camera sees them, drawn again only when the camera, the light or a static
  // object changes. Each frame starts from a copy of it; where a moving caster's shadow falls,
  // the static objects under it are drawn again inside that rectangle, then the moving objects
  // go on top.
  GLuint keptFbo = 0, keptColor = 0, keptDepth = 0;
  int keptWidth = 0, keptHeight = 0;
  // keptValid says that the kept buffers hold the picture described by keptSignature. keptBroken
  // is set when the target refuses a copy and is not cleared again, so the renderer draws in full
  // from then on.
  bool keptValid = false, keptBroken = false;
  uint64_t keptSignature = 0;
  // A screen rectangle in pixels, measured from the bottom left as glScissor expects, and the
  // range of patchGroups to draw again inside it.
  struct Patch {
    int x, y, width, height;
    size_t firstGroup, groupCount;
  };
  // buildPatches refills this and the next two arrays together: a patch points into patchGroups,
  // whose groups point into patchInstances.
  std::vector<Patch> patches;
  std::vector<Group> patchGroups;
  std::vector<InstanceData> patchInstances;
  GLuint patchBuffer = 0;
  size_t patchCapacity = 0;
  std::vector<std::array<float, 4>> screenRects;  // per item: x0, y0, x1, y1 in pixels
  // Texels along one side, the same for both shadow maps.
  int shadowSize = 0;
  // False until the static map has been drawn, and again after a resize, when its contents are
  // gone.
  bool staticValid = false;
  // The light matrix and the caster signature the static map was drawn with. drawShadows compares
  // them with the current ones to decide whether the map can be used again.
  Matrix4 staticLight;
  uint64_t staticSignature = 0;

  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int msaaWidth = 0, msaaHeight = 0, msaaSamples = 0;
  GLint maxSamples = 1;
  // Set once in GpuRenderer::create. It lowers the default sample count to 1 and allows the kept
  // view.
  bool software = false;

  // Keyed by the address of the source object. An entry stays after its object is gone, until
  // collectGarbage runs or a new object at the same address takes it over.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;

  // In drawing order, not in the order of the scene's items: instances[n] belongs to
  // items[order[n]].
  std::vector<InstanceData> instances;
  std::vector<Group> groups;
  std::vector<uint32_t> order;
  // Indexed by item, unlike `instances`, so the sort can look depths up while it moves `order`
  // around.
  std::vector<float> depths;
  std::vector<SpriteVertex> spriteVertices;
  std::vector<SpriteBatch> spriteBatches;
  std::vector<OverlayVertex> overlayVertices;

  // Runs GL calls, so the context must still be current when the renderer is destroyed. Names that
  // were never generated are 0, which GL ignores; that lets a half-built renderer from a failed
  // `create` be taken down the same way.
  ~State() {
    for (auto& [mesh, gpu] : meshes) release(gpu);
    for (auto& [tex, gpu] : textures) glDeleteTextures(1, &gpu.id);
    for (auto& variants : lit)
      for (LitProgram& p : variants)
        if (p.id) glDeleteProgram(p.id);
    for (GLuint p : {depth, sprite, overlay})
      if (p) glDeleteProgram(p);
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &spriteBuffer);
    glDeleteBuffers(1, &overlayBuffer);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteVertexArrays(1, &overlayVao);
    shadowMap.release();
    staticShadow.release();
    releaseKept();
    glDeleteBuffers(1, &patchBuffer);
    releaseMsaa();
  }

  // Leaves the names in `m` as they were, so the entry has to be dropped right after, or it would
  // refer to deleted objects.
  static void release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  // Also clears keptValid, because the picture goes with its buffers. Calling it twice does no
  // harm, as the names are back to 0.
  void releaseKept() {
    glDeleteFramebuffers(1, &keptFbo);
    glDeleteRenderbuffers(1, &keptColor);
    glDeleteRenderbuffers(1, &keptDepth);
    keptFbo = keptColor = keptDepth = 0;
    keptWidth = keptHeight = 0;
    keptValid = false;
  }
  // Makes the kept buffers fit the given size and returns false if they cannot be used, in which
  // case nothing is left allocated. New buffers hold no picture yet; keptValid is false then, and
  // the caller has to draw one.
  bool ensureKept(int width, int height) {
    if (keptFbo && keptWidth == width && keptHeight == height) return true;
    releaseKept();
    glGenFramebuffers(1, &keptFbo);
    glGenRenderbuffers(1, &keptColor);
    glGenRenderbuffers(1, &keptDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, keptColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, keptDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, keptDepth);
    keptWidth = width;
    keptHeight = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      releaseKept();
      return false;
    }
    return true;
  }
  void releaseMsaa() {
    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    msaaFbo = msaaColor = msaaDepth = 0;
    msaaWidth = msaaHeight = msaaSamples = 0;
  }

  // Returns the GPU copy of a mesh, uploading it first if it is new or has changed. The reference
  // stays good while other meshes are added, since unordered_map does not move its elements, but
  // not after the entry is erased. An upload leaves no vertex array bound, so the caller binds
  // `vao` afterwards.
  GpuMesh& mesh(const Mesh& m) {
    GpuMesh& g = meshes[&m];
    // The version alone would not do: a new mesh can get the address of a destroyed one and have
    // the same version number. The expired watch gives that case away.
    if (g.vao && g.version == m.version() && !g.watch.expired()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.version = m.version();
    g.watch = m.watch();
    // Must come before the index buffer is bound, because that binding is recorded in the vertex
    // array. The vertex buffer is recorded by each glVertexAttribPointer call instead.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(MeshVertex)),
                 m.vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(uint32_t)),
                 m.indices().data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(m.indices().size());
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, color)));
    // The instance attributes, 4 to 9, move on once per instance instead of once per vertex. They
    // get no pointer here, since it depends on the group; pointInstances has to set it before a
    // draw.
    for (GLuint a = 4; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    // Unbinding keeps a later index-buffer bind from changing this mesh's vertex array.
    glBindVertexArray(0);
    return g;
  }

  // Returns the GL name for a texture, with the white texel for a null or empty one. An upload
  // binds on the active unit, so unit 0 has to be active, or the shadow map on unit 1 would be
  // replaced.
  GLuint texture(const Texture* t) {
    if (!t || t->width() <= 0 || t->height() <= 0) return white;
    GpuTexture& g = textures[t];
    // The same test as in `mesh`: a matching version counts only while the uploaded object is
    // still alive.
    if (g.id && g.version == t->version() && !g.watch.expired()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.version = t->version();
    g.watch = t->watch();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    // Without mipmaps the minifying filter has to be one that does not ask for them, or GL treats
    // the texture as incomplete. The filter choice is read only here, so it takes effect with an
    // upload.
    if (t->filterNearest) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return g.id;
  }

  // Points the bound vertex array's instance attributes at a group's first instance, as the
  // instanced draw call of ES 3.0 has no argument for a starting instance. A `buffer` of 0 means
  // the frame's own instance buffer.
  void pointInstances(int first, GLuint buffer = 0) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer ? buffer : instanceBuffer);
    const GLsizei stride = sizeof(InstanceData);
    // For first = 10 the base is 960 bytes; the matrix columns start at 960, 976, 992 and 1008,
    // the colour at 1024 and the emission at 1040.
    size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + i * 16));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(base + offsetof(InstanceData, emission)));
  }

  // Both maps are made at the same size and in the same format, which the depth copy in
  // drawShadows requires. New storage wipes the static map, hence staticValid is reset.
  bool ensureShadowMaps(int size) {
    if (shadowMap.texture && shadowSize == size) return true;
    shadowSize = size;
    staticValid = false;
    return shadowMap.make(size) && staticShadow.make(size);
  }

  // Gives the multisampled buffers the wanted size and sample count, keeping them while nothing
  // changes. On failure they are released and drawScene draws straight into the target without
  // multisampling.
  bool ensureMsaa(int width, int height, int samples) {
    if (msaaFbo && msaaWidth == width && msaaHeight == height && msaaSamples == samples) return true;
    releaseMsaa();
    glGenFramebuffers(1, &msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    msaaWidth = width;
    msaaHeight = height;
    msaaSamples = samples;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      releaseMsaa();
      return false;
    }
    return true;
  }

  // Copies `data` to the start of the buffer and enlarges the storage when it is too small.
  // Growing at least doubles it, so a slowly growing scene does not reallocate each frame: with
  // 960 bytes in place, 1056 needed become 1920. Empty data leaves the buffer as it is.
  template <class V>
  static void upload(GLuint buffer, size_t& capacity, const std::vector<V>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    size_t bytes = data.size() * sizeof(V);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
  }

  void buildGroups(const FrameScene& scene, Vector3 eye, Vector3 forward);
  // The rectangles where moving casters' shadows fall on the static objects, each with the
  // static objects under it.
  void buildPatches(const FrameScene& scene, const Matrix4& viewProjection, Vector3 lightTravel, int width,
                    int height, float padding);
  // Draws the shadow casters seen along the light; returns the map to sample (null when it
  // cannot be drawn).
  const ShadowMap* drawShadows(const FrameScene& scene, const Matrix4& lightViewProjection,
                               RenderStats& stats);
  // Draws either the static or the moving casters into the framebuffer that is bound, with the
  // depth program already in use and the instance buffer uploaded.
  void drawCasters(bool staticOnes, RenderStats& stats);
  // `camera` may be null, which fits the box to the whole scene. `texelWorld` may be null as well.
  Matrix4 fitShadow(const FrameScene& scene, const Camera* camera, float aspect, Quaternion lightRotation,
                    float* texelWorld) const;
  // Depends on the camera, because bands and particles are turned to face it, so it runs once for
  // each camera.
  void buildSprites(const FrameScene& scene, const Camera& camera, double now);
};

GpuRenderer::GpuRenderer() : state_(std::make_unique<State>()) {}

// Defined here and not in the header because destroying state_ needs the complete State type.
GpuRenderer::~GpuRenderer() = default;

// Builds the programs, buffers and vertex arrays, and returns null with a message in `error` if
// something fails; leaving early destroys the renderer and with it whatever had been made so far.
// The context has to be current already.
std::unique_ptr<GpuRenderer> GpuRenderer::create(std::string* error) {
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    if (error) *error = "no GL context is current";
    return nullptr;
  }
  std::unique_ptr<GpuRenderer> renderer(new GpuRenderer());
  State& s = *renderer->state_;
  for (int textured = 0; textured < 2; ++textured)
    for (int shadow = kNoShadow; shadow <= kSoftShadow; ++shadow)
      if (!buildLit(s.lit[textured][shadow], textured != 0, shadow, error)) return nullptr;
  s.depth = link(kDepthVertex, kDepthFragment, error);
  // Each link runs only if the one before succeeded. `error` therefore keeps the first failure,
  // and testing the last program covers all three.
  s.sprite = s.depth ? link(kSpriteVertex, kSpriteFragment, error) : 0;
  s.overlay = s.sprite ? link(kOverlayVertex, kOverlayFragment, error) : 0;
  if (!s.overlay) return nullptr;
  s.depthViewProjection = glGetUniformLocation(s.depth, "uViewProjection");
  s.spriteViewProjection = glGetUniformLocation(s.sprite, "uViewProjection");
  s.spriteTexture = glGetUniformLocation(s.sprite, "uTexture");
  s.spriteShape = glGetUniformLocation(s.sprite, "uShape");
  s.overlayScreen = glGetUniformLocation(s.overlay, "uScreen");
  s.overlayTexture = glGetUniformLocation(s.overlay, "uTexture");

  glGenTextures(1, &s.white);
  glBindTexture(GL_TEXTURE_2D, s.white);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps, which this texture does not have, so it would be
  // incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &s.instanceBuffer);
  glGenBuffers(1, &s.patchBuffer);
  glGenBuffers(1, &s.spriteBuffer);
  glGenBuffers(1, &s.overlayBuffer);

  // The vertex array remembers the buffer's name and the layout, not its storage. `upload` can
  // enlarge the buffer later without this being set up again; the same holds for the overlay's
  // below.
  glGenVertexArrays(1, &s.spriteVao);
  glBindVertexArray(s.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        byteOffset(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        byteOffset(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        byteOffset(offsetof(SpriteVertex, color)));

  glGenVertexArrays(1, &s.overlayVao);
  glBindVertexArray(s.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.overlayBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        byteOffset(offsetof(OverlayVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        byteOffset(offsetof(OverlayVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        byteOffset(offsetof(OverlayVertex, color)));
  glBindVertexArray(0);

  glGetIntegerv(GL_MAX_SAMPLES, &s.maxSamples);
  const char* rasteriser = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = rasteriser ? rasteriser : "";
  // Matched on the name the driver reports. A rasteriser not in this list is treated as hardware:
  // four samples by default and no kept view.
  s.software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
               name.find("SwiftShader") != std::string::npos;
  // GL holds an error until it is read, so this one check covers the whole setup. An error raised
  // before `create` and not yet read would be reported here too.
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "the GL context failed while the renderer was being set up";
    return nullptr;
  }
  return renderer;
}

// Sorts the items, writes their instances in that order and joins neighbours with equal state into
// groups. Opaque groups come first, roughly front to back; transparent ones follow, farthest
// first. `forward` is the viewing direction, and depths are measured along it.
void GpuRenderer::State::buildGroups(const FrameScene& scene, Vector3 eye, Vector3 forward) {
  const auto& items = scene.items;
  order.resize(items.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](const DrawItem& d) {
    // Mesh, texture, unlit, smoothness and mirroring are set per draw call; castShadows and
    // isStatic are here because the passes take or skip whole groups. Pointers are compared only
    // to bring equal ones together, so their order has no meaning of its own.
    return std::make_tuple(d.mesh, d.texture, d.unlit, d.smoothness, d.castShadows, d.isStatic,
                           mirroredOf(d));
  };
  auto depthOf = [&](const DrawItem& d) {
    // One depth stands for the whole object, taken at the middle of its bounds.
    Vector3 centre = (d.boundsMin + d.boundsMax) * 0.5f;
    return Vector3::dot(centre - eye, forward);
  };
  depths.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) depths[i] = depthOf(items[i]);
  auto opaqueEnd =
      std::stable_partition(order.begin(), order.end(), [&](uint32_t i) { return !items[i].transparent; });
  // Opaque surfaces: nearest first within each batch, so what lies behind fails the depth test
  // before it is shaded.
  std::sort(order.begin(), opaqueEnd, [&](uint32_t a, uint32_t b) {
    // The key decides first, so members of one batch end up side by side; depth only orders them
    // within the batch.
    auto ka = key(items[a]), kb = key(items[b]);
    if (ka != kb) return ka < kb;
    return depths[a] < depths[b];
  });
  // Transparent surfaces: farthest first.
  std::stable_sort(opaqueEnd, order.end(), [&](uint32_t a, uint32_t b) { return depths[a] > depths[b]; });

  instances.resize(items.size());
  groups.clear();
  // Only direct neighbours are joined, which keeps the far-to-near order of transparent items: A,
  // A, B makes two groups, but A, B, A makes three.
  for (size_t n = 0; n < order.size(); ++n) {
    const DrawItem& d = items[order[n]];
    fillInstance(instances[n], d);
    bool mirrored = mirroredOf(d);
    if (!groups.empty()) {
      Group& g = groups.back();
      if (g.mesh == d.mesh && g.texture == d.texture && g.unlit == d.unlit && g.smoothness == d.smoothness &&
          g.castShadows == d.castShadows && g.mirrored == mirrored && g.transparent == d.transparent &&
          g.isStatic == d.isStatic) {
        ++g.count;
        // Lets the opaque groups be sorted by their closest member further down.
        g.nearest = std::min(g.nearest, depths[order[n]]);
        continue;
      }
    }
    // n is the place in `instances`, which becomes the group's `first`, with a count of 1 to begin
    // with.
    groups.push_back({d.mesh, d.texture, d.unlit, mirrored, d.castShadows, d.transparent, d.isStatic,
                      d.smoothness, static_cast<int>(n), 1, depths[order[n]]});
  }
  // Opaque batches in the order of their nearest instance: walls and props standing up towards
  // the camera go before the floor they hide.
  auto firstTransparent =
      std::find_if(groups.begin(), groups.end(), [](const Group& g) { return g.transparent; });
  // Only the group records move. Each still points at its own range of `instances`, so the
  // instance data need not be touched. The range stops before the transparent groups, whose order
  // must not change.
  std::stable_sort(groups.begin(), firstTransparent,
                   [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
}

namespace {

// Folds a value into a running signature. The order of the values counts, so swapping two static
// items changes the result as well. Callers take equal signatures to mean that nothing has
// changed.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// What the static casters' shadow map depends on: which static objects throw shadows, with
// what geometry, where.
uint64_t staticCasterSignature(const FrameScene& scene) {
  uint64_t h = 0x84222325cbf29ce4ull;
  for (const DrawItem& d : scene.items) {
    // Has to pick the same items as drawCasters does for static ones; an item drawn there but
    // skipped here could change without the map being redrawn.
    if (!d.isStatic || !d.castShadows || d.transparent) continue;
    h = mix(h, reinterpret_cast<uintptr_t>(d.mesh));
    // The address does not show a mesh that was edited in place; its version does.
    h = mix(h, d.mesh->version());
    const float* m = d.world.m;
    // Packs two floats into each 64-bit value, so 16 floats take 8 rounds: m[0] goes into the
    // upper half and m[1] into the lower. It is the bits that count, so 0 and -0 are different
    // here.
    for (int i = 0; i < 16; i += 2) {
      uint32_t a, b;
      std::memcpy(&a, m + i, 4);
      std::memcpy(&b, m + i + 1, 4);
      h = mix(h, (uint64_t{a} << 32) | b);
    }
  }
  return h;
}

}  // namespace

void GpuRenderer::State::drawCasters(bool staticOnes, RenderStats& stats) {
  for (const Group& g : groups) {
    // Transparent objects throw no shadow, even when castShadows is set.
    if (!g.castShadows || g.transparent || g.isStatic != staticOnes) continue;
    GpuMesh& gm = mesh(*g.mesh);
    glBindVertexArray(gm.vao);
    pointInstances(g.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
    // Draw calls are counted per group, shadow casters per instance.
    ++stats.drawCalls;
    stats.shadowCasters += g.count;
  }
}

// Brings the static map up to date and, if something moves, draws the moving casters over a copy
// of it. Needs buildGroups and the instance upload to have run, and ensureShadowMaps to have
// succeeded. It leaves its own framebuffer, viewport and culling state behind, which drawScene
// then sets anew.
const ShadowMap* GpuRenderer::State::drawShadows(const FrameScene& scene, const Matrix4& lightViewProjection,
                                                 RenderStats& stats) {
  bool anyMoving = false;
  for (const Group& g : groups) anyMoving |= g.castShadows && !g.transparent && !g.isStatic;
  uint64_t signature = staticCasterSignature(scene);
  // fitShadow follows an orthographic camera, so a camera that moves can change the light's matrix
  // and cause a redraw although neither the light nor a caster has moved.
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
  // With both sides drawn, mirrored groups need no change of front face in this pass.
  glDisable(GL_CULL_FACE);
  // Pushes the stored depth away from the light, more on faces steep to it, so that a lit surface
  // does not shadow itself. It works together with uShadowBias in the lit shader and applies only
  // while GL_POLYGON_OFFSET_FILL is enabled.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth);
  glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE, lightViewProjection.m);

  if (redrawStatic) {
    glBindFramebuffer(GL_FRAMEBUFFER, staticShadow.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    drawCasters(true, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Records what the map now holds, for the comparison in the next frame.
    staticValid = true;
    staticSignature = signature;
    staticLight = lightViewProjection;
  } else {
    // The static casters are still in the map, so they are counted even though none is drawn this
    // time.
    for (const Group& g : groups)
      if (g.castShadows && !g.transparent && g.isStatic) stats.shadowCasters += g.count;
  }
  // Without moving casters the static map is complete as it stands and the copy is saved.
  // drawScene recognises this case by the pointer that comes back.
  if (!anyMoving) return &staticShadow;

  // Moving casters go over a copy of the static map.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadow.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMap.fbo);
  // Copies the whole map, so shadowMap needs no clear. A depth copy must use GL_NEAREST and
  // matching formats, and both maps come from the same `make`.
  glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
  glEnable(GL_POLYGON_OFFSET_FILL);
  drawCasters(false, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return &shadowMap;
}

namespace {

// Works on the bits of the floats, so a NaN matches itself and a value that has not changed gives
// the same signature again.
uint64_t mixFloats(uint64_t h, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, values + i, 4);
    h = mix(h, bits);
  }
  return h;
}

// What the kept view depends on besides the camera and the light: every static opaque object
// and how it looks.
uint64_t staticViewSignature(const FrameScene& scene) {
  uint64_t h = 0x6c62272e07bb0142ull;
  for (const DrawItem& d : scene.items) {
    // The same selection that drawScene draws into the kept view: static and opaque.
    if (!d.isStatic || d.transparent) continue;
    h = mix(h, reinterpret_cast<uintptr_t>(d.mesh));
    h = mix(h, d.mesh->version());
    h = mix(h, reinterpret_cast<uintptr_t>(d.texture));
    // A missing texture counts as version 0 beside its null address.
    h = mix(h, d.texture ? d.texture->version() : 0);
    // Each flag has a bit of its own, so combinations stay apart: unlit and receiving shadows
    // gives 1 + 4 = 5.
    h = mix(h, (d.unlit ? 1u : 0u) | (d.castShadows ? 2u : 0u) | (d.receiveShadows ? 4u : 0u));
    h = mixFloats(h, d.world.m, 16);
    const float looks[9] = {d.color.r,    d.color.g,    d.color.b,    d.color.a,   d.emission.r,
                            d.emission.g, d.emission.b, d.smoothness, d.emission.a};
    h = mixFloats(h, looks, 9);
  }
  return h;
}

// Started from the inverted `empty` rectangle, the first point makes a rectangle of zero size:
// adding (5, 7) gives 5, 7, 5, 7.
void growRect(std::array<float, 4>& r, float x, float y) {
  r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x), std::max(r[3], y)};
}

}  // namespace

// Projects each moving caster and the reach of its shadow to a screen rectangle, merges those that
// overlap and lists the static objects under each. drawScene shades these again over the copied
// kept view. `lightTravel` points away from the light; `padding` is in world units and widens the
// casters to take in the soft shadow edge.
void GpuRenderer::State::buildPatches(const FrameScene& scene, const Matrix4& viewProjection,
                                      Vector3 lightTravel, int width, int height, float padding) {
  patches.clear();
  patchGroups.clear();
  patchInstances.clear();
  const auto& items = scene.items;
  // Light from below the horizon throws shadows upwards, past any floor, and a point behind a
  // perspective camera has no place on screen: then the whole view is shaded again.
  bool everywhere = lightTravel.y > -1e-3f;
  bool anyCaster = false;
  // False when the point is behind the camera.
  auto toPixels = [&](Vector3 p, std::array<float, 4>& r) {
    // The point's clip-space w. Under a perspective camera it falls to zero and below behind the
    // eye, where dividing by it gives no usable position.
    float w = viewProjection.at(3, 0) * p.x + viewProjection.at(3, 1) * p.y + viewProjection.at(3, 2) * p.z +
              viewProjection.at(3, 3);
    if (w <= 1e-6f) return false;
    Vector3 ndc = viewProjection.projectPoint(p);
    // Maps -1..1 to pixels: 0.5 on a target 800 wide becomes 0.75 * 800 = 600.
    growRect(r, (ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
             (ndc.y * 0.5f + 0.5f) * static_cast<float>(height));
    return true;
  };
  // Grows `r` around the eight corners of a box and, on request, around where each corner's shadow
  // lands. The swept volume is convex, so a rectangle around these points also holds everything
  // between them. Returns false if a point lay behind the camera, and then `r` is not to be relied
  // on.
  auto boxToPixels = [&](Vector3 lo, Vector3 hi, std::array<float, 4>& r, bool withShadow) {
    bool seen = true;
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i choose the side on each axis: i = 5 takes hi.x, lo.y and hi.z.
      Vector3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
      seen &= toPixels(c, r);
      if (withShadow && !everywhere) {
        // How far the corner travels to the scene's lowest level. From y = 2 down to 0 with
        // lightTravel.y = -0.8 it is 2.5. The divisor cannot be zero, as light that flat has
        // already set `everywhere`. A corner at or below that level has no farther to go.
        float t = (scene.boundsMin.y - c.y) / lightTravel.y;
        if (t > 0) seen &= toPixels(c + lightTravel * t, r);
      }
    }
    return seen;
  };
  const std::array<float, 4> empty{1e30f, 1e30f, -1e30f, -1e30f};
  std::vector<std::array<float, 4>> rects;
  Vector3 pad{padding, padding, padding};
  for (const DrawItem& d : items) {
    // The same selection that drawCasters makes for moving casters.
    if (d.isStatic || !d.castShadows || d.transparent) continue;
    anyCaster = true;
    // The caster and where its shadow can reach, down to the lowest point of the scene.
    std::array<float, 4> r = empty;
    if (!boxToPixels(d.boundsMin - pad, d.boundsMax + pad, r, true)) everywhere = true;
    // Rounds outwards to whole pixels, adds two more and clips to the target: 10.4 to 20.2 becomes
    // 8 to 23. Whole numbers also make the later conversion to int exact.
    r = {std::max(std::floor(r[0]) - 2, 0.0f), std::max(std::floor(r[1]) - 2, 0.0f),
         std::min(std::ceil(r[2]) + 2, static_cast<float>(width)),
         std::min(std::ceil(r[3]) + 2, static_cast<float>(height))};
    // A shadow wholly off screen ends up empty or inside out after clipping and is left out.
    if (r[0] < r[2] && r[1] < r[3]) rects.push_back(r);
  }
  // A single caster whose place cannot be worked out makes the whole screen one patch.
  if (everywhere && anyCaster) {
    rects.assign(1, {0, 0, static_cast<float>(width), static_cast<float>(height)});
  }
  // Strict comparisons: rectangles that only share an edge have no pixel in common and stay apart.
  auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  };
  // Starts over after each merge, because the grown rectangle may now reach one that was passed
  // before. Each round removes a rectangle, so the loop ends. Keeping them apart saves shading the
  // same pixels twice.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (overlap(rects[i], rects[j])) {
          // Adding two opposite corners of the second rectangle makes the first one enclose both.
          growRect(rects[i], rects[j][0], rects[j][1]);
          growRect(rects[i], rects[j][2], rects[j][3]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
  }
  if (rects.empty()) return;

  // Moving and transparent items keep the empty rectangle, which overlaps nothing.
  screenRects.assign(items.size(), empty);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isStatic && !items[i].transparent &&
        !boxToPixels(items[i].boundsMin, items[i].boundsMax, screenRects[i], false))
      screenRects[i] = {-1e30f, -1e30f, 1e30f, 1e30f};  // reaches behind the camera: anywhere
  std::vector<uint32_t> under;
  for (const auto& r : rects) {
    under.clear();
    for (uint32_t i = 0; i < items.size(); ++i)
      if (items[i].isStatic && !items[i].transparent && overlap(screenRects[i], r)) under.push_back(i);
    // Nothing static lies here to receive a shadow, so there is nothing to shade again.
    if (under.empty()) continue;
    // Leaves out castShadows and isStatic, which only matter for choosing passes. There is no
    // sorting by depth either, since the copied depth buffer already lets only the foremost
    // surfaces through.
    auto key = [&](uint32_t i) {
      const DrawItem& d = items[i];
      return std::make_tuple(d.mesh, d.texture, d.unlit, d.smoothness, mirroredOf(d));
    };
    std::sort(under.begin(), under.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    Patch patch{static_cast<int>(r[0]),        static_cast<int>(r[1]), static_cast<int>(r[2] - r[0]),
                static_cast<int>(r[3] - r[1]), patchGroups.size(),     0};
    // An object under several patches gets an instance in each of them.
    for (size_t n = 0; n < under.size(); ++n) {
      const DrawItem& d = items[under[n]];
      int index = static_cast<int>(patchInstances.size());
      patchInstances.emplace_back();
      fillInstance(patchInstances.back(), d);
      // The test for n > 0 keeps the first object of a patch from joining the last group of the
      // patch before it.
      if (n > 0 && key(under[n]) == key(under[n - 1])) {
        ++patchGroups.back().count;
        continue;
      }
      patchGroups.push_back(
          {d.mesh, d.texture, d.unlit, mirroredOf(d), d.castShadows, false, true, d.smoothness, index, 1, 0});
    }
    patch.groupCount = patchGroups.size() - patch.firstGroup;
    patches.push_back(patch);
  }
}

// The light's view box: across, what the camera sees of the scene; along the light, every
// caster that can throw a shadow into it.
Matrix4 GpuRenderer::State::fitShadow(const FrameScene& scene, const Camera* camera, float aspect,
                                      Quaternion lightRotation, float* texelWorld) const {
  // The light is directional, so its position plays no part: the view is its rotation alone, about
  // the world's origin.
  Matrix4 lightView = Matrix4::inverseRigid({0, 0, 0}, lightRotation);
  Vector3 lo = scene.boundsMin, hi = scene.boundsMax;
  Vector3 sceneMin{1e30f, 1e30f, 1e30f}, sceneMax{-1e30f, -1e30f, -1e30f};
  auto growBox = [](Vector3& a, Vector3& b, Vector3 p) {
    a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
    b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
  };
  // Encloses the scene's box in light space by its eight corners, chosen by the bits of i.
  for (int i = 0; i < 8; ++i)
    growBox(sceneMin, sceneMax,
            lightView.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
  Vector3 boxMin = sceneMin, boxMax = sceneMax;
  // Other cameras skip the narrowing, and the box stays around the whole scene.
  if (camera && camera->orthographic) {
    Vector3 f = camera->transform().forward(), r = camera->transform().right(), up = camera->transform().up();
    Vector3 eye = camera->transform().position();
    // Half height and half width: a size of 5 with an aspect of 1.6 gives 5 and 8, a view 10 high
    // and 16 wide.
    float h = camera->orthographicSize, w = h * aspect;
    // For a camera looking nearly level, the rays below would meet the horizontal planes very far
    // away or not at all.
    if (std::fabs(f.y) > 0.05f) {
      Vector3 viewMin{1e30f, 1e30f, 1e30f}, viewMax{-1e30f, -1e30f, -1e30f};
      // Follows the view's four corner rays to the lowest and the highest level of the scene.
      // Whatever the camera sees between the two levels lies within these eight points.
      for (float planeY : {lo.y, hi.y})
        for (int c = 0; c < 4; ++c) {
          Vector3 origin = eye + r * (c & 1 ? w : -w) + up * (c & 2 ? h : -h);
          // From a height of 10 with f.y = -0.5, the ray meets the level 0 at t = 20. A negative t
          // is fine, as the rays of an orthographic view are whole lines here.
          float t = (planeY - origin.y) / f.y;
          growBox(viewMin, viewMax, lightView.transformPoint(origin + f * t));
        }
      boxMin.x = std::max(boxMin.x, viewMin.x);
      boxMin.y = std::max(boxMin.y, viewMin.y);
      boxMax.x = std::min(boxMax.x, viewMax.x);
      boxMax.y = std::min(boxMax.y, viewMax.y);
      // The view and the scene do not meet in light space. The whole scene is taken, since an
      // empty box would give no valid projection.
      if (boxMin.x >= boxMax.x || boxMin.y >= boxMax.y) {
        boxMin = sceneMin;
        boxMax = sceneMax;
      }
    }
  }
  // Keeps the box from having zero thickness when the scene is flat, and keeps surfaces at its
  // border inside the map.
  float margin = 0.5f;
  boxMin = boxMin - Vector3{margin, margin, margin};
  boxMax = boxMax + Vector3{margin, margin, margin};
  // In spite of the name this is the longer side of the box in world units. drawScene divides it
  // by the map size to get a texel: 20 units over 2048 texels is about 0.0098.
  if (texelWorld) *texelWorld = std::max(boxMax.x - boxMin.x, boxMax.y - boxMin.y);
  return Matrix4::orthographic(boxMin.x, boxMax.x, boxMin.y, boxMax.y, boxMin.z, boxMax.z) * lightView;
}

// Fills spriteVertices and spriteBatches with world-space triangles for one camera, trails first,
// then lines, then particles. `now` is compared with the times of the trail points to get their
// age.
void GpuRenderer::State::buildSprites(const FrameScene& scene, const Camera& camera, double now) {
  spriteVertices.clear();
  spriteBatches.clear();
  Vector3 toEye = -camera.transform().forward();
  Vector3 camRight = camera.transform().right(), camUp = camera.transform().up();
  // Opens a batch, or goes on with the last one if shape and texture are the same. An `end` has to
  // follow once the vertices are in.
  auto begin = [&](int shape, const Texture* texture) {
    int first = static_cast<int>(spriteVertices.size());
    if (!spriteBatches.empty() && spriteBatches.back().shape == shape &&
        spriteBatches.back().texture == texture)
      return;
    spriteBatches.push_back({first, 0, shape, texture});
  };
  auto end = [&] {
    // Counts from the start of the batch, so a batch that was carried on grows to cover the new
    // vertices as well.
    spriteBatches.back().count = static_cast<int>(spriteVertices.size()) - spriteBatches.back().first;
  };
  // A band through `points`; width and colour per point.
  auto band = [&](const std::vector<Vector3>& points, const std::vector<float>& widths,
                  const std::vector<Color>& colors) {
    size_t n = points.size();
    if (n < 2) return;
    std::vector<Vector3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      // The direction at a point runs from its neighbour before to its neighbour after, which
      // smooths the corners; the two ends have only one neighbour and use themselves as the other.
      Vector3 dir = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
      // At right angles to both the band and the line of sight, so the flat side of the band faces
      // the camera.
      Vector3 side = Vector3::cross(dir, toEye).normalized();
      // The cross product vanishes when the band runs straight along the line of sight or the
      // points coincide.
      if (side.sqrLength() == 0) side = camRight;
      left[i] = points[i] - side * (widths[i] * 0.5f);
      right[i] = points[i] + side * (widths[i] * 0.5f);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      // u runs from 0 at the first point to 1 at the last, in steps of 0.25 for five points. v
      // goes from 0 to 1 across the band, which is what shape 2 fades its edges by.
      float u0 = static_cast<float>(i) / static_cast<float>(n - 1),
            u1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
      SpriteVertex a{left[i], {u0, 0}, colors[i]}, b{right[i], {u0, 1}, colors[i]};
      SpriteVertex c{left[i + 1], {u1, 0}, colors[i + 1]}, d{right[i + 1], {u1, 1}, colors[i + 1]};
      spriteVertices.insert(spriteVertices.end(), {a, b, d, a, d, c});
    }
  };
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;
  for (const TrailRenderer* trail : scene.trails) {
    pts.clear();
    widths.clear();
    colors.clear();
    // Keeps the division by the lifetime from being one by zero.
    float life = std::max(trail->time, 1e-4f);
    // Oldest first, then the object itself as the head.
    for (const auto& p : trail->points()) {
      float t = static_cast<float>((now - p.time) / life);
      pts.push_back(p.position);
      widths.push_back(trail->startWidth + (trail->endWidth - trail->startWidth) * std::clamp(t, 0.0f, 1.0f));
      colors.push_back(lerp(trail->startColor, trail->endColor, t));
    }
    // Turns the order round so that the newest point comes first, next to the object, and u grows
    // towards the tail.
    std::reverse(pts.begin(), pts.end());
    std::reverse(widths.begin(), widths.end());
    std::reverse(colors.begin(), colors.end());
    // Joins the trail to where the object is now, as the last recorded point may lie behind it. It
    // is left out when both are at the same place, where the extra piece would have no length.
    if (trail->emitting && !pts.empty() && !samePosition(pts.front(), trail->transform().position())) {
      pts.insert(pts.begin(), trail->transform().position());
      widths.insert(widths.begin(), trail->startWidth);
      colors.insert(colors.begin(), trail->startColor);
    }
    // Checked before `begin`, so that a trail too short to show does not open a batch.
    if (pts.size() < 2) continue;
    const Texture* tex = trail->material ? trail->material->texture : nullptr;
    begin(2, tex);
    band(pts, widths, colors);
    end();
  }
  for (const auto& [line, world] : scene.lines) {
    if (line->points.size() < 2) continue;
    pts.clear();
    for (Vector3 p : line->points) pts.push_back(line->worldSpace ? p : world.transformPoint(p));
    // Repeating the first point adds the closing piece: four points become five, with four pieces
    // between them.
    if (line->loop) pts.push_back(pts.front());
    widths.assign(pts.size(), line->width);
    colors.assign(pts.size(), line->color);
    // Shape 0 with no texture samples the white texel: a plain colour with hard edges.
    begin(0, nullptr);
    band(pts, widths, colors);
    end();
  }
  for (const ParticleSystem* ps : scene.particles) {
    const Texture* tex = ps->material ? ps->material->texture : nullptr;
    // Particles without a texture are drawn as round soft puffs; a texture brings its own outline.
    begin(tex ? 0 : 1, tex);
    for (const auto& p : ps->particles()) {
      float t = p.age / p.lifetime;
      // Half the side of the square: going from 1 to 0 at t = 0.25 with a scale of 2 gives 0.75 *
      // 2 * 0.5 = 0.75, a square 1.5 wide.
      float size = (ps->startSize + (ps->endSize - ps->startSize) * t) * p.sizeScale * 0.5f;
      Color c = lerp(ps->startColor, ps->endColor, t);
      Vector3 rx = camRight * size, ry = camUp * size;
      SpriteVertex a{p.position - rx - ry, {0, 0}, c}, b{p.position + rx - ry, {1, 0}, c};
      SpriteVertex cc{p.position - rx + ry, {0, 1}, c}, d{p.position + rx + ry, {1, 1}, c};
      spriteVertices.insert(spriteVertices.end(), {a, b, d, a, d, cc});
    }
    end();
  }
}

// Draws the scene into the target: groups and instances first, then the shadow map, then each
// camera's view. Within a view the static opaque objects come first, then the moving ones, the
// transparent ones and the sprites. The counters it owns are reset before the size check, so an
// empty target reports no draw calls.
void GpuRenderer::drawScene(const FrameScene& scene, const RenderTarget& target,
                            const RenderSettings& settings, RenderStats& stats) {
  State& s = *state_;
  stats.drawCalls = 0;
  stats.instances = static_cast<int>(scene.items.size());
  stats.shadowCasters = 0;
  if (target.width <= 0 || target.height <= 0) return;
  float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
  const Camera* mainCamera = scene.cameras.empty() ? nullptr : scene.cameras.front();

  // Brings the meshes up to date before the passes begin, so that `mesh` only has to look them up
  // there. An item's mesh must not be null.
  for (const DrawItem& d : scene.items) s.mesh(*d.mesh);
  Vector3 eye = mainCamera ? mainCamera->transform().position() : Vector3{};
  Vector3 forward = mainCamera ? mainCamera->transform().forward() : Vector3::forward();
  // Sorted once, by the first camera's position; later cameras draw in the same order.
  s.buildGroups(scene, eye, forward);
  State::upload(s.instanceBuffer, s.instanceCapacity, s.instances);

  // --- Shadow map ---
  const Light* light = scene.light;
  // The light's box is built from the scene's bounds, so there are no shadows without them.
  bool shadows = light && light->shadows != ShadowMode::None && light->shadowStrength > 0 &&
                 scene.hasBounds && mainCamera;
  Matrix4 lightViewProjection;
  float shadowSpan = 1;
  // A setting of 64 is raised to 128 and one of 8192 lowered to 4096.
  int shadowSize = std::clamp(settings.shadowMapSize, 128, 4096);
  const ShadowMap* sampled = nullptr;
  // Comes before the view's framebuffer is bound, because the shadow pass binds its own and
  // changes the viewport.
  if (shadows && s.ensureShadowMaps(shadowSize)) {
    lightViewProjection = s.fitShadow(scene, mainCamera, aspect, light->transform().rotation(), &shadowSpan);
    sampled = s.drawShadows(scene, lightViewProjection, stats);
  }
  // From here on the flag means that there is a map to sample, so maps that could not be made turn
  // shadows off for the whole view.
  shadows = sampled != nullptr;

  // --- The view ---
  int wanted = settings.samples > 0 ? settings.samples : (s.software ? 1 : 4);
  // A setting of 0 or less leaves the choice here: one sample on a software rasteriser, four
  // elsewhere, limited by what the context offers.
  int samples = std::min(wanted, static_cast<int>(s.maxSamples));
  bool msaa = samples > 1 && s.ensureMsaa(target.width, target.height, samples);
  // The kept buffers have one sample per pixel and hold a single camera's picture, hence the
  // conditions on multisampling and on the number of cameras.
  bool keep = settings.keepStaticView && s.software && !msaa && !s.keptBroken && scene.cameras.size() == 1;
  if (!keep) s.keptValid = false;
  glBindFramebuffer(GL_FRAMEBUFFER, msaa ? s.msaaFbo : target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  // glClear respects the scissor, the depth mask and the colour mask, so these are reset before
  // anything is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Color background = mainCamera ? mainCamera->backgroundColor : Color{0.56f, 0.80f, 0.62f};
  auto clearView = [&] {
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  // With a kept view the clear can wait, since the copy normally fills the whole target.
  if (!keep) clearView();

  double now = mainCamera ? mainCamera->engine().time().time : 0.0;
  for (size_t ci = 0; ci < scene.cameras.size(); ++ci) {
    const Camera& camera = *scene.cameras[ci];
    // The target was cleared or filled for the first camera. A later one either wipes the picture
    // or clears only the depth, which lays its objects over what is already there.
    if (ci > 0) {
      if (camera.clearFlags == CameraClear::SolidColor) {
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
    }
    Matrix4 viewProjection = camera.projectionMatrix(aspect) * camera.viewMatrix();
    Vector3 toEye = -camera.transform().forward();

    int shadowVariant = !shadows ? kNoShadow : light->shadows == ShadowMode::Soft ? kSoftShadow : kHardShadow;
    // Soft shadows: four filtered taps whose spread gives a penumbra of about a tenth of a unit.
    float texelWorld = shadowSpan / static_cast<float>(shadowSize);
    // The step between taps, in texels, then converted to map coordinates. Over 40 units at 2048
    // texels a texel is about 0.0195, which gives 1.79 texels, or 0.00087 of the map; over 20
    // units the result of 3.58 is held at 2.5.
    float stepTexels =
        std::clamp(0.035f / std::max(texelWorld, 1e-6f), 1.0f, 2.5f) / static_cast<float>(shadowSize);
    // No light: surfaces show their own colours.
    Vector3 towards{0, 1, 0}, lightColor{0, 0, 0}, sky{2, 2, 2}, ground{2, 2, 2};
    // The shader halves the ambient colour, so without a light the sky and ground of 2 come out as
    // 1, and a light colour of 0 takes away the sun and the highlight.
    if (light) {
      // direction() is the way the light travels; the shader wants the way back to it.
      towards = -light->direction();
      float k = light->intensity;
      lightColor = {light->color.r * k, light->color.g * k, light->color.b * k};
      sky = {light->ambientSky.r, light->ambientSky.g, light->ambientSky.b};
      ground = {light->ambientGround.r, light->ambientGround.g, light->ambientGround.b};
    }
    float strength = shadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
    // Uniform values stay with their program. Setting both the plain and the textured one now lets
    // drawGroup switch between them freely.
    for (LitProgram* p : {&s.lit[0][shadowVariant], &s.lit[1][shadowVariant]}) {
      glUseProgram(p->id);
      glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, viewProjection.m);
      glUniformMatrix4fv(p->lightViewProjection, 1, GL_FALSE, lightViewProjection.m);
      // Colour textures are read from unit 0 and the shadow map from unit 1. The two kinds of
      // sampler must not share a unit.
      glUniform1i(p->texture, 0);
      glUniform1i(p->shadowMap, 1);
      glUniform3f(p->lightDirection, towards.x, towards.y, towards.z);
      glUniform3f(p->lightColor, lightColor.x, lightColor.y, lightColor.z);
      glUniform3f(p->skyColor, sky.x, sky.y, sky.z);
      glUniform3f(p->groundColor, ground.x, ground.y, ground.z);
      glUniform3f(p->viewDirection, toEye.x, toEye.y, toEye.z);
      if (shadows) {
        glUniform1f(p->shadowStrength, strength);
        glUniform2f(p->shadowStep, stepTexels, stepTexels);
        glUniform1f(p->shadowBias, 0.0015f);
      }
    }
    // Goes back to unit 0 at the end, because drawGroup and State::texture bind on whichever unit
    // is active.
    auto bindShadowMap = [&](const ShadowMap* map) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, shadows && map ? map->texture : 0);
      glActiveTexture(GL_TEXTURE0);
    };
    const LitProgram* current = nullptr;
    // Draws one group with the state left by the code around it, which decides depth test,
    // blending and scissor. A `buffer` of 0 means the frame's instances; the patches pass their
    // own.
    auto drawGroup = [&](const Group& g, GLuint buffer) {
      // Meshes wind clockwise as seen from outside; a mirroring scale turns that around.
      glFrontFace(g.mirrored ? GL_CCW : GL_CW);
      const LitProgram* program = &s.lit[g.texture ? 1 : 0][shadowVariant];
      if (program != current) {
        glUseProgram(program->id);
        current = program;
      }
      // Set for each group, since the program keeps the values of the group drawn before.
      glUniform1f(program->unlit, g.unlit ? 1.0f : 0.0f);
      glUniform1f(program->smoothness, g.smoothness);
      if (g.texture) glBindTexture(GL_TEXTURE_2D, s.texture(g.texture));
      GpuMesh& gm = s.mesh(*g.mesh);
      glBindVertexArray(gm.vao);
      s.pointInstances(g.first, buffer);
      glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
      ++stats.drawCalls;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Becomes true once the target holds a copy of the kept view.
    bool kept = false;
    if (keep) {
      uint64_t signature = staticViewSignature(scene);
      // The values of the light, camera and background that the kept picture was shaded with. A
      // new value that affects the look of static objects has to be added here, or the old picture
      // would go on being shown.
      const float view[] = {towards.x,    towards.y,  towards.z,    lightColor.x, lightColor.y,
                            lightColor.z, sky.x,      sky.y,        sky.z,        ground.x,
                            ground.y,     ground.z,   toEye.x,      toEye.y,      toEye.z,
                            strength,     stepTexels, background.r, background.g, background.b};
      signature = mixFloats(signature, view, std::size(view));
      signature = mixFloats(signature, viewProjection.m, 16);
      signature = mixFloats(signature, lightViewProjection.m, 16);
      signature = mix(signature, static_cast<uint64_t>(shadowVariant));
      // Static casters also show in the picture through their shadows, so their signature is part
      // of this one.
      signature = mix(signature, s.staticSignature);
      if (!s.keptValid || signature != s.keptSignature || s.keptWidth != target.width ||
          s.keptHeight != target.height) {
        // Stays false if the buffers cannot be made, which leads to drawing in full below.
        s.keptValid = false;
        if (s.ensureKept(target.width, target.height)) {
          glBindFramebuffer(GL_FRAMEBUFFER, s.keptFbo);
          clearView();
          // Only the static casters' shadows: the moving ones change every frame.
          bindShadowMap(&s.staticShadow);
          for (const Group& g : s.groups)
            if (!g.transparent && g.isStatic) drawGroup(g, 0);
          s.keptValid = true;
          s.keptSignature = signature;
        }
      }
      if (s.keptValid) {
        // Clears errors from earlier calls, so that the check after the copy speaks only of the
        // copy.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.keptFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
        // Depth is copied as well, so moving objects are hidden by the static ones in front of
        // them.
        glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        kept = glGetError() == GL_NO_ERROR;
        if (!kept) {
          // The output's buffers cannot take a copy (a window's own formats): draw in full.
          s.keptBroken = true;
          s.releaseKept();
        }
      }
      // Binds the target for both reading and drawing again, after the copy had set them apart.
      glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
      if (!kept) clearView();
    }
    // The kept view may have been drawn with the static map bound; what follows needs the map with
    // the moving casters in it.
    bindShadowMap(sampled);
    if (kept) {
      // Where moving casters throw shadows, the static objects are shaded again with them.
      if (shadows && sampled == &s.shadowMap) {
        Vector3 travel = light->direction();
        // Widens the casters by 0.15 units and three texels, to take in the filter's spread. With
        // a texel of 0.02 that is 0.21.
        s.buildPatches(scene, viewProjection, travel, target.width, target.height, 0.15f + 3 * texelWorld);
        if (!s.patches.empty()) {
          State::upload(s.patchBuffer, s.patchCapacity, s.patchInstances);
          // The copied depth already holds these very surfaces, so GL_LESS would reject them.
          // Equality works because the matrix is the same and gl_Position is declared invariant in
          // the lit vertex shader.
          glDepthFunc(GL_LEQUAL);
          glEnable(GL_SCISSOR_TEST);
          for (const State::Patch& patch : s.patches) {
            // The objects usually reach beyond the rectangle; the scissor keeps the rest of the
            // copied picture as it is.
            glScissor(patch.x, patch.y, patch.width, patch.height);
            for (size_t i = 0; i < patch.groupCount; ++i)
              drawGroup(s.patchGroups[patch.firstGroup + i], s.patchBuffer);
          }
          glDisable(GL_SCISSOR_TEST);
          glDepthFunc(GL_LESS);
        }
      }
      for (const Group& g : s.groups)
        if (!g.transparent && !g.isStatic) drawGroup(g, 0);
    } else {
      // Static first, as in the kept view, so both settle ties in depth the same way.
      for (const Group& g : s.groups)
        if (!g.transparent && g.isStatic) drawGroup(g, 0);
      for (const Group& g : s.groups)
        if (!g.transparent && !g.isStatic) drawGroup(g, 0);
    }
    glEnable(GL_BLEND);
    // Alpha is blended with factors of its own, so the target gathers coverage: 0.5 drawn over 1
    // remains 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by opaque ones but leave no depth, so one does not cut
    // out another that is drawn after it.
    glDepthMask(GL_FALSE);
    for (const Group& g : s.groups)
      if (g.transparent) drawGroup(g, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Undoes the front face left by a mirrored group.
    glFrontFace(GL_CW);

    // Trails, lines and particles.
    s.buildSprites(scene, camera, now);
    if (!s.spriteVertices.empty()) {
      State::upload(s.spriteBuffer, s.spriteCapacity, s.spriteVertices);
      glUseProgram(s.sprite);
      glUniformMatrix4fv(s.spriteViewProjection, 1, GL_FALSE, viewProjection.m);
      glUniform1i(s.spriteTexture, 0);
      // Bands and squares are not wound in any consistent way, so both sides are drawn.
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glBindVertexArray(s.spriteVao);
      for (const SpriteBatch& b : s.spriteBatches) {
        // A particle system with no live particles leaves an empty batch.
        if (b.count <= 0) continue;
        glUniform1i(s.spriteShape, b.shape);
        glBindTexture(GL_TEXTURE_2D, s.texture(b.texture));
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats.drawCalls;
      }
    }
    // A later camera starts by clearing depth, which would have no effect with the mask off.
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);

  if (msaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    // Resolves the samples into the target. ES 3 requires the same rectangle on both sides when
    // the source is multisampled. Only colour is carried over, so the target's depth is not filled
    // in this case.
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  }
}

// Draws flat quads over what the target already shows, in the order given, so later ones cover
// earlier ones. Positions and clips are in pixels from the bottom left.
void GpuRenderer::drawOverlay(const std::vector<OverlayQuad>& quads, const RenderTarget& target,
                              RenderStats& stats) {
  State& s = *state_;
  // Counts the quads handed in, including those skipped below.
  stats.overlayQuads = static_cast<int>(quads.size());
  if (quads.empty() || target.width <= 0 || target.height <= 0) return;
  s.overlayVertices.clear();
  // Consecutive quads drawn with one call. Only neighbours are joined, because bringing equal ones
  // together from farther apart would change what covers what.
  struct Run {
    int first, count;
    const Texture* texture;
    bool clipped;
    Rect clip;
  };
  std::vector<Run> runs;
  for (const OverlayQuad& q : quads) {
    // Tests for exactly zero, so a negative width or height passes and draws the quad to the other
    // side of its origin.
    if (q.rect.width == 0 || q.rect.height == 0 || q.color.a <= 0) continue;
    int first = static_cast<int>(s.overlayVertices.size());
    // The clip rectangles are compared only when clipping is on; for unclipped quads their value
    // does not matter.
    if (runs.empty() || runs.back().texture != q.texture || runs.back().clipped != q.clipped ||
        (q.clipped && !(runs.back().clip == q.clip)))
      runs.push_back({first, 0, q.texture, q.clipped, q.clip});
    float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.width, y1 = q.rect.y + q.rect.height;
    float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
    OverlayVertex a{x0, y0, u0, v0, q.color}, b{x1, y0, u1, v0, q.color};
    OverlayVertex c{x0, y1, u0, v1, q.color}, d{x1, y1, u1, v1, q.color};
    // Two triangles that share the diagonal from a to d.
    s.overlayVertices.insert(s.overlayVertices.end(), {a, b, d, a, d, c});
    runs.back().count += 6;
  }
  if (s.overlayVertices.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  State::upload(s.overlayBuffer, s.overlayCapacity, s.overlayVertices);
  glUseProgram(s.overlay);
  glUniform2f(s.overlayScreen, static_cast<float>(target.width), static_cast<float>(target.height));
  glUniform1i(s.overlayTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  // drawScene leaves the depth test and culling in a state of its own, so what the overlay needs
  // is set here in full.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(s.overlayVao);
  for (const Run& r : runs) {
    if (r.count == 0) continue;
    if (r.clipped) {
      // Rounds the clip outwards to whole pixels: x = 10.4 with a width of 5.2 runs from 10 to 16,
      // so w is 6. The rectangle is in the same pixel space as the quads, so it needs no flipping.
      int x = static_cast<int>(std::floor(r.clip.x)), y = static_cast<int>(std::floor(r.clip.y));
      int w = static_cast<int>(std::ceil(r.clip.x + r.clip.width)) - x;
      int h = static_cast<int>(std::ceil(r.clip.y + r.clip.height)) - y;
      // An empty clip hides the whole run. glScissor would refuse a negative size and leave the
      // previous rectangle in force.
      if (w <= 0 || h <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, w, h);
    } else {
      // The run before may have left its scissor on.
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, s.texture(r.texture));
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Copies the target's pixels into a new texture, bottom row first as GL delivers them. Returns
// null with a message when the target has no size or the read fails.
std::unique_ptr<Texture> GpuRenderer::readPixels(const RenderTarget& target, std::string* error) {
  if (target.width <= 0 || target.height <= 0) {
    if (error) *error = "the output has no size";
    return nullptr;
  }
  auto image = std::make_unique<Texture>(target.width, target.height);
  Texture& out = *image;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Writes width * height * 4 bytes, so the image must have been created at exactly the target's
  // size.
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, out.mutablePixels().data());
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "reading the drawn image failed";
    return nullptr;
  }
  // What was drawn is opaque, whatever alpha blending left behind.
  auto& pixels = out.mutablePixels();
  // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return image;
}

// Waits until the commands issued so far have been carried out in full.
void GpuRenderer::finish() {
  glFinish();
}

// Frees the GPU copies whose source objects are gone. The context must be current, and references
// obtained from State::mesh to erased entries end here, so it belongs between frames and not
// inside a draw.
void GpuRenderer::collectGarbage() {
  State& s = *state_;
  for (auto it = s.meshes.begin(); it != s.meshes.end();) {
    if (it->second.watch.expired()) {
      State::release(it->second);
      // `erase` returns the next entry, so the iterator moves on only in the other branch.
      it = s.meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = s.textures.begin(); it != s.textures.end();) {
    if (it->second.watch.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = s.textures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace barn
