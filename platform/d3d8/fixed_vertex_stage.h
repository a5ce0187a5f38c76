// The vertex stage the device generates from its fixed-function state:
// the world, view and projection transforms, the fixed-function lighting
// (directional, point and spot lights with their range, attenuation and
// cone, the material sources, specular), the texture coordinates of each
// stage (a vertex set or one generated in camera space, through the stage's
// texture transform) and the fog distance, as a GLSL 1.20 vertex stage that
// writes the varyings every pixel stage reads (see gl_program_cache.h).
//
// Frames: positions, normals and lights are taken to camera space by the
// caller's row-vector matrices (v' = v W V), where the viewer sits at the
// origin looking along +z.  Pre-transformed vertices (x, y, z, 1/w in
// pixels) only pass their colours and coordinates on.  Platform-internal.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// Where a material colour comes from: the material, or a vertex colour.
enum class ColourSource : std::uint8_t { kMaterial = 0, kDiffuse = 1, kSpecular = 2 };

// One live texture stage's coordinates.  Bytes only: the key compares as bytes.
struct FixedVertexStageKey {
  std::uint8_t generate;  // 0 the vertex's set; 1 camera-space normal, 2 position, 3 reflection vector
  std::uint8_t size;      // coordinates of the vertex's set: 1-4; 0 when the vertex has no such set
  std::uint8_t count;     // coordinates the texture transform hands on: 0 untransformed, 1-4
};

struct FixedVertexKey {
  std::uint8_t screen;      // 1: pre-transformed vertices
  std::uint8_t normal;      // the vertex has a normal
  std::uint8_t diffuse;     // ... a diffuse colour
  std::uint8_t specular;    // ... a specular colour
  std::uint8_t lighting;    // D3DRS_LIGHTING (and not pre-transformed)
  std::uint8_t normalize;   // D3DRS_NORMALIZENORMALS
  std::uint8_t localViewer; // D3DRS_LOCALVIEWER
  std::uint8_t specularOn;  // D3DRS_SPECULARENABLE
  std::uint8_t diffuseFrom, ambientFrom, specularFrom, emissiveFrom;  // ColourSource, settled
  std::uint8_t lightCount;  // enabled lights, 0-8
  std::uint8_t lightTypes[8];  // D3DLIGHTTYPE of each
  std::uint8_t stageCount;  // live texture stages, 0-8
  FixedVertexStageKey stages[8];

  friend bool operator<(const FixedVertexKey& a, const FixedVertexKey& b) {
    return std::memcmp(&a, &b, sizeof a) < 0;
  }
  friend bool operator==(const FixedVertexKey& a, const FixedVertexKey& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

// What the vertex format gives, for the key.
struct FixedVertexFormat {
  bool screen = false;
  bool normal = false, diffuse = false, specular = false;
  UINT texCount = 0;   // coordinate sets
  int texSize[8] = {}; // coordinates in each set
};

// The key for the device's states: render states `rs`, stage states
// `stages[n][D3DTSS_...]` of the first `stageCount` live stages, and the
// types of the `lightCount` enabled lights.
FixedVertexKey MakeFixedVertexKey(const FixedVertexFormat& format, const DWORD* rs, const DWORD stages[8][32],
                                  int stageCount, const D3DLIGHTTYPE* lightTypes, int lightCount);

// The GLSL 1.20 source of the vertex stage for a key.
std::string FixedVertexSource(const FixedVertexKey& key);

// The transforms as the stage takes them: GL column-major 4 x 4 matrices
// (and the 3 x 3 normal matrix) for column vectors.
struct FixedVertexTransform {
  float worldView[16];   // camera space from the vertex's own
  float projection[16];  // clip space from camera space, in GL's clip conventions
  float normal[9];       // the inverse transpose of worldView's 3 x 3 part
  float screen[16];      // clip space from pixels, for pre-transformed vertices
};

// The transforms for row-vector matrices W, V, P drawing into a viewport of
// w x h pixels on a target of tw x th (pre-transformed vertices are in the
// target's pixels).  Clip space of row-vector matrices becomes GL's: y
// flipped (row 0 on top), half a pixel added, z from 0..w to -w..w.
FixedVertexTransform FixedVertexTransformOf(const D3DMATRIX& world, const D3DMATRIX& view,
                                            const D3DMATRIX& projection, float w, float h, float tw, float th);

// The lights and material as the stage takes them, lights in camera space.
struct FixedVertexLighting {
  float ambient[4];  // D3DRS_AMBIENT
  float materialDiffuse[4], materialAmbient[4], materialSpecular[4], materialEmissive[4];
  float power;
  int count;
  struct Light {
    float diffuse[4], specular[4], ambient[4];
    float position[4];     // camera space; w the range
    float direction[4];    // camera space, unit length, the way the light travels; w the falloff
    float attenuation[4];  // a0, a1, a2 (all 0 taken as 1, 0, 0)
    float cone[4];         // cos(Theta / 2), cos(Phi / 2)
  } lights[8];
};

// The lighting for `count` enabled lights under the view matrix.
FixedVertexLighting FixedVertexLightingOf(const D3DLIGHT8* lights, int count, const D3DMATRIX& view,
                                          const D3DMATERIAL8& material, D3DCOLOR ambient);

// The vertex stage's uniforms in one linked program.
class FixedVertexUniforms {
 public:
  // Looks the uniforms up in `program`.
  void Find(GLuint program);
  // Send to the program found last, which must be in use.
  void SendTransform(const FixedVertexTransform& t) const;
  void SendLighting(const FixedVertexLighting& l) const;
  // The texture transforms of stages 0-7: D3D row-vector matrices.
  void SendTextureTransforms(const D3DMATRIX matrices[8]) const;

 private:
  GLint worldView_ = -1, projection_ = -1, normal_ = -1, screen_ = -1;
  GLint ambient_ = -1, material_ = -1, power_ = -1;
  GLint lightDiffuse_ = -1, lightSpecular_ = -1, lightAmbient_ = -1, lightPosition_ = -1, lightDirection_ = -1,
        lightAttenuation_ = -1, lightCone_ = -1;
  GLint texture_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace d3d8
