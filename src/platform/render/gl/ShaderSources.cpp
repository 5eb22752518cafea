/*
 * Assembles each shader's text from a version and precision header, optional #defines, attribute
 * declarations generated from the vertex tables, and a fixed body. The bodies use names such as
 * aPosition and iModel0 without declaring them, so renaming a table entry means renaming it in the
 * bodies as well. Varyings are matched by name between the two stages of a program and have to be
 * changed in both.
 */
#include "platform/render/gl/ShaderSources.h"

#include <span>

#include "platform/render/batching/SpriteBatches.h"
#include "platform/render/gl/VertexAttributes.h"

namespace barn {

namespace {

// The #version directive has to open the source, so this header goes before any #define or
// declaration.
const char* kHighPrecision = "#version 300 es\nprecision highp float;\n";
const char* kMediumPrecision = "#version 300 es\nprecision mediump float;\n";

// "layout(location = N) in vecK name;" for each attribute of the table.
std::string declarations(std::span<const VertexAttribute> table) {
  // Indexed directly by the float count, 1 to 4, which is why slot 0 is a filler. The entry {0, 3,
  // ..., "aPosition"} becomes "layout(location = 0) in vec3 aPosition;".
  static const char* const types[] = {"", "float", "vec2", "vec3", "vec4"};
  std::string out;
  for (const VertexAttribute& a : table)
    out +=
        "layout(location = " + std::to_string(a.location) + ") in " + types[a.floats] + " " + a.name + ";\n";
  return out;
}

// The game's look is flat-shaded under one directional light and an orthographic camera, so
// the lighting is worked out per vertex (exact on flat faces, where every vertex of a face
// shares its normal) and the fragments only add the shadow: what they show is
// base + direct * shadow. On a software rasteriser that is what keeps a full-screen frame
// cheap. TEXTURED multiplies in a texture per fragment; SHADOWS samples the shadow map once
// (HARD) or with a 4x4-texel filter (SOFT).
const char* kLitVertex = R"(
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

// shadowAt gives 1 for lit and 0 for fully shadowed. Points outside the map return 1 before any
// lookup, which is how the vec3(2.0) from the vertex stage reads as lit. The bias pulls the
// compared depth towards the light so that a surface does not shadow itself. With strength 0.4 and
// shadowAt 0.25, shadow is 1 - 0.4 * 0.75 = 0.7. Textured surfaces get highlight and glow
// separately, so the texture does not tint them. The precision line is required: GLSL ES 3.00 has
// no default for sampler2DShadow.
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

// Reads only the position and the four model columns, but is declared with the full mesh and
// instance tables, so its attribute locations equal those of the lit shader.
const char* kDepthVertex = R"(
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any help from the shader, but an ES program does not link without a
// fragment stage.
const char* kDepthFragment = R"(
void main() {}
)";

// There is no model matrix here: the vertices must already be in the space uViewProjection maps
// from.
const char* kSpriteVertex = R"(
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Both shapes expect vUv to run from 0 to 1 across the quad and remap it to -1 to 1. A puff fades
// with the distance from the centre: full alpha up to 0.45, none from 1.0, so the quad's corners
// (about 1.41) vanish. A band fades along v only: at vUv.y = 0.5, e is 0 and alpha is kept; at 0
// or 1, e is 1 and alpha drops to 0. Fragments that are all but transparent are discarded and so
// write nothing at all.
const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uShape;  // SHAPE_PUFF: a soft round puff; SHAPE_BAND: a band with soft edges; else as textured
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (uShape == SHAPE_PUFF) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.45, 1.0, d);
  } else if (uShape == SHAPE_BAND) {
    float e = abs(vUv.y * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.55, 1.0, e);
  }
  if (c.a <= 0.003) discard;
  fragColor = c;
}
)";

// Maps pixels to clip space with the origin at the bottom left: on an 800 x 600 uScreen, (0, 0)
// goes to (-1, -1) and (400, 300) to (0, 0).
const char* kOverlayVertex = R"(
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uCoverage set, a red value of 0.5 counts as (1, 1, 1, 0.5), so the vertex colour alone
// decides the hue.
const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;  // the texture holds only coverage, in red: white at that alpha
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  fragColor = vColor * (uCoverage ? vec4(1.0, 1.0, 1.0, texel.r) : texel);
}
)";

// The closing newline matters, as a preprocessor directive must have its line to itself.
std::string define(const char* name, int value) {
  return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

}  // namespace

// Both stages get the same prelude, because the #ifdefs decide which varyings exist and an input
// the vertex stage does not write would fail to link. Soft defines SHADOWS and SOFT together,
// since the SOFT branch sits inside the SHADOWS one; any other value but None takes the single
// lookup.
ShaderSource litShaderSource(bool textured, LitShadow shadow) {
  std::string prelude = kHighPrecision;
  if (textured) prelude += define("TEXTURED", 1);
  if (shadow != LitShadow::None) prelude += define("SHADOWS", 1);
  if (shadow == LitShadow::Soft) prelude += define("SOFT", 1);
  return {prelude + declarations(kMeshAttributes) + declarations(kInstanceAttributes) + kLitVertex,
          prelude + kLitFragment};
}

ShaderSource depthShaderSource() {
  // One operand is wrapped in std::string because two const char pointers cannot be added.
  return {kHighPrecision + declarations(kMeshAttributes) + declarations(kInstanceAttributes) + kDepthVertex,
          kMediumPrecision + std::string(kDepthFragment)};
}

ShaderSource spriteShaderSource() {
  // The shape numbers are taken from the SpriteShape enum, so reordering it changes the shader's
  // constants along with it. A uShape that matches neither leaves the texture's own alpha.
  return {kHighPrecision + declarations(kSpriteAttributes) + kSpriteVertex,
          kMediumPrecision + define("SHAPE_PUFF", static_cast<int>(SpriteShape::Puff)) +
              define("SHAPE_BAND", static_cast<int>(SpriteShape::Band)) + kSpriteFragment};
}

ShaderSource overlayShaderSource() {
  return {kHighPrecision + declarations(kOverlayAttributes) + kOverlayVertex,
          kMediumPrecision + std::string(kOverlayFragment)};
}

}  // namespace barn
