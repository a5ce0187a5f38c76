/*
 * Compiles GLSL stages and links pairs of them into programs, keeping every result in two maps so
 * the same request later costs a lookup. Stage turns source text into a GL shader name, and
 * Program takes two such names as its key. Failures are kept too, as name 0 with a log, and hand
 * back the same log each time. Since Program reads 0 as the fixed-function stage, a caller must
 * check Stage's result before passing it on.
 */
#include "platform/d3d8/gl_program_cache.h"

#include <vector>

namespace d3d8 {
namespace {

// The buffer is zeroed and holds at least one character, so an empty log still gives a valid,
// empty string.
std::string StageLog(GLuint stage) {
  GLint length = 0;
  glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(stage, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

}  // namespace

GLuint GlProgramCache::Stage(GLenum kind, const std::string& source, std::string* error) {
  auto key = std::make_pair(kind, source);
  auto found = stages_.find(key);
  if (found == stages_.end()) {
    Compiled compiled;
    GLuint stage = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(stage, 1, &text, nullptr);
    glCompileShader(stage);
    GLint ok = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
      compiled.name = stage;
    } else {
      compiled.log = StageLog(stage);
      if (compiled.log.empty()) compiled.log = "the stage did not compile";
      glDeleteShader(stage);
    }
    found = stages_.emplace(std::move(key), std::move(compiled)).first;
  }
  // A remembered failure also reaches this line, so *error is filled on repeat calls; on success
  // it is left untouched.
  if (found->second.name == 0 && error) *error = found->second.log;
  return found->second.name;
}

GLuint GlProgramCache::Program(GLuint vertexStage, GLuint pixelStage, std::string* error) {
  if (vertexStage == 0 && pixelStage == 0) {
    if (error) *error = "a program needs at least one stage";
    return 0;
  }
  auto key = std::make_pair(vertexStage, pixelStage);
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    Compiled linked;
    GLuint program = glCreateProgram();
    if (vertexStage) glAttachShader(program, vertexStage);
    if (pixelStage) glAttachShader(program, pixelStage);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      linked.name = program;
    } else {
      linked.log = ProgramLog(program);
      if (linked.log.empty()) linked.log = "the program did not link";
      glDeleteProgram(program);
    }
    found = programs_.emplace(key, std::move(linked)).first;
  }
  if (found->second.name == 0 && error) *error = found->second.log;
  return found->second.name;
}

// Programs go first because GL only marks a shader for deletion while a program still has it
// attached.
void GlProgramCache::DropGl() {
  for (auto& [key, program] : programs_)
    if (program.name) glDeleteProgram(program.name);
  for (auto& [key, stage] : stages_)
    if (stage.name) glDeleteShader(stage.name);
  Forget();
}

// Both maps must empty together: programs_ is keyed by stage names, which a new context may hand
// out again for other shaders.
void GlProgramCache::Forget() {
  programs_.clear();
  stages_.clear();
}

}  // namespace d3d8
