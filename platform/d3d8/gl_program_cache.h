// The OpenGL programs the device draws with: every vertex and pixel stage the
// device generates (from its fixed-function state or from a shader's tokens)
// is GLSL 1.20 for the compatibility context, and the two stages meet through
// the context's built-in varyings, so any vertex stage links with any pixel
// stage:
//   gl_Position      the position (oPos)
//   gl_FrontColor    the diffuse colour (oD0), gl_FrontSecondaryColor the specular (oD1)
//   gl_TexCoord[n]   texture coordinate set n (oTn), n < 8
//   gl_FogFragCoord  the fog factor or distance (oFog)
//   gl_PointSize     the point size (oPts)
// A stage left at 0 is the context's fixed-function stage.  Platform-internal.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <map>
#include <string>
#include <utility>

namespace d3d8 {

class GlProgramCache {
 public:
  GlProgramCache() = default;
  ~GlProgramCache() = default;
  GlProgramCache(const GlProgramCache&) = delete;
  GlProgramCache& operator=(const GlProgramCache&) = delete;

  // The compiled stage for this source (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER),
  // compiled once and kept; 0 with the compiler's log in *error when it fails
  // (a failed source is not tried again).  Needs the device's context current.
  GLuint Stage(GLenum kind, const std::string& source, std::string* error);

  // The program linking these two stages (0 for a fixed-function stage; not
  // both 0), linked once and kept; 0 with the linker's log in *error when it fails.
  GLuint Program(GLuint vertexStage, GLuint pixelStage, std::string* error);

  // Deletes every stage and program; the context must be current.  Used when the
  // device ends or is reset.
  void DropGl();

  // Forgets every object without deleting it: for a context that is already gone.
  void Forget();

  size_t StageCount() const { return stages_.size(); }
  size_t ProgramCount() const { return programs_.size(); }

 private:
  struct Compiled {
    GLuint name = 0;      // 0 when it failed
    std::string log;
  };
  std::map<std::pair<GLenum, std::string>, Compiled> stages_;
  std::map<std::pair<GLuint, GLuint>, Compiled> programs_;
};

}  // namespace d3d8
