/*
 * Turns the GLSL sources into linked programs and looks up their uniform locations. The overlay's
 * program is built by build(), which hands its error straight to the caller; the others are built
 * inside their accessors on first request, and their errors gather in failure_ until takeFailure()
 * empties it. A flag beside each of those programs records the attempt, not the success. All the
 * building and deleting needs the GL context to be current.
 */
#include "platform/render/gl/ShaderPrograms.h"

#include "platform/render/gl/ShaderSources.h"

#include <utility>

namespace barn {

namespace {

// Returns 0 on failure with the shader already deleted, so the caller has nothing to free for it.
GLuint compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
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

GLuint link(const ShaderSource& source, std::string* error) {
  GLuint vs = compile(GL_VERTEX_SHADER, source.vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, source.fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and lives as long as its program. From here on
  // glDeleteProgram alone frees everything, on the failure path too.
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

bool buildLit(LitProgram& p, bool textured, LitShadow shadow, std::string* error) {
  p.id = link(litShaderSource(textured, shadow), error);
  if (!p.id) return false;
  // A uniform that a variant leaves out, such as uTexture without texturing, gets location -1. GL
  // silently ignores values set at -1, so one piece of drawing code can set them all for any
  // variant.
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

}  // namespace

void ShaderPrograms::noteFailure(const std::string& error) {
  if (!failure_.empty()) failure_ += "; ";
  failure_ += error;
}

ShaderPrograms::~ShaderPrograms() {
  for (auto& variants : lit_)
    for (LitProgram& p : variants)
      if (p.id) glDeleteProgram(p.id);
  for (GLuint p : {depth_.id, sprite_.id, overlay_.id})
    if (p) glDeleteProgram(p);
}

bool ShaderPrograms::build(std::string* error) {
  overlay_.id = link(overlayShaderSource(), error);
  if (!overlay_.id) return false;
  overlay_.screen = glGetUniformLocation(overlay_.id, "uScreen");
  overlay_.texture = glGetUniformLocation(overlay_.id, "uTexture");
  overlay_.coverage = glGetUniformLocation(overlay_.id, "uCoverage");
  return true;
}

const LitProgram& ShaderPrograms::lit(bool textured, LitShadow shadow) {
  LitProgram& p = lit_[textured ? 1 : 0][static_cast<int>(shadow)];
  bool& tried = litTried_[textured ? 1 : 0][static_cast<int>(shadow)];
  if (!tried) {
    // Set before building, so a variant that fails is not compiled again on every draw and its
    // message is noted once. Later calls return the same entry with id 0.
    tried = true;
    std::string error;
    if (!buildLit(p, textured, shadow, &error)) noteFailure(error);
  }
  return p;
}

const DepthProgram& ShaderPrograms::depth() {
  if (!depthTried_) {
    depthTried_ = true;
    std::string error;
    depth_.id = link(depthShaderSource(), &error);
    if (depth_.id)
      depth_.viewProjection = glGetUniformLocation(depth_.id, "uViewProjection");
    else
      noteFailure(error);
  }
  return depth_;
}

const SpriteProgram& ShaderPrograms::sprite() {
  if (!spriteTried_) {
    spriteTried_ = true;
    std::string error;
    sprite_.id = link(spriteShaderSource(), &error);
    if (sprite_.id) {
      sprite_.viewProjection = glGetUniformLocation(sprite_.id, "uViewProjection");
      sprite_.texture = glGetUniformLocation(sprite_.id, "uTexture");
      sprite_.shape = glGetUniformLocation(sprite_.id, "uShape");
    } else {
      noteFailure(error);
    }
  }
  return sprite_;
}

std::string ShaderPrograms::takeFailure() {
  // Leaves failure_ empty, so each message is handed out once.
  return std::exchange(failure_, {});
}

}  // namespace barn
