/*
 * Compiles and links the renderer's shader programs and looks up their uniform locations. build()
 * fills a table of lit variants, indexed by textured or not and by shadow kind, and then the
 * depth, sprite and overlay programs. The first failure stops it and passes the driver's message
 * up through link() and compile().
 */
#include "platform/render/gl/ShaderPrograms.h"

#include "platform/render/gl/ShaderSources.h"

namespace barn {

namespace {

// Returns 0 on failure, after deleting the shader, so the caller has nothing to free.
GLuint compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    // One byte is held back, so the zero-filled buffer always ends in a terminator.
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
  // Shaders attached to a program are only marked here; GL frees them along with the program.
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

// A uniform that the variant lacks gets location -1, which the glUniform calls ignore, so the
// renderer can set most of them without asking which variant it has.
bool buildLit(LitProgram& p, bool textured, LitShadow shadow, std::string* error) {
  p.id = link(litShaderSource(textured, shadow), error);
  if (!p.id) return false;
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

ShaderPrograms::~ShaderPrograms() {
  for (auto& variants : lit_)
    for (LitProgram& p : variants)
      if (p.id) glDeleteProgram(p.id);
  for (GLuint p : {depth, sprite, overlay})
    if (p) glDeleteProgram(p);
}

// After a failure the programs already built stay in their fields for the destructor to delete.
bool ShaderPrograms::build(std::string* error) {
  for (int textured = 0; textured < 2; ++textured)
    for (int shadow = 0; shadow < kLitShadowVariants; ++shadow)
      if (!buildLit(lit_[textured][shadow], textured != 0, static_cast<LitShadow>(shadow), error))
        return false;
  // Each link runs only if the one before succeeded, so error keeps the first message and testing
  // overlay alone covers all three.
  depth = link(depthShaderSource(), error);
  sprite = depth ? link(spriteShaderSource(), error) : 0;
  overlay = sprite ? link(overlayShaderSource(), error) : 0;
  if (!overlay) return false;
  depthViewProjection = glGetUniformLocation(depth, "uViewProjection");
  spriteViewProjection = glGetUniformLocation(sprite, "uViewProjection");
  spriteTexture = glGetUniformLocation(sprite, "uTexture");
  spriteShape = glGetUniformLocation(sprite, "uShape");
  overlayScreen = glGetUniformLocation(overlay, "uScreen");
  overlayTexture = glGetUniformLocation(overlay, "uTexture");
  return true;
}

}  // namespace barn
