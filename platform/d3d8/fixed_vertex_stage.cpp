/*
 * Replaces Direct3D's fixed-function vertex processing with generated GLSL 1.20. The work is split
 * in two: MakeFixedVertexKey reduces the vertex format and states to what shapes the text, and
 * FixedVertexSource writes the text for that key, while the numbers are computed by
 * FixedVertexTransformOf and FixedVertexLightingOf. FixedVertexUniforms carries those numbers into
 * a linked program, where Find must come before the Send methods. The uniform names in the text
 * and in Find have to agree, and the lights must have the same order in the key and in the values,
 * because the text is unrolled light by light.
 */
#include "platform/d3d8/fixed_vertex_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace d3d8 {
namespace {

constexpr int kLocalViewer = 142;  // D3DRS_LOCALVIEWER

// D3DCOLOR holds alpha in the top byte, then red, green and blue. For example, 0x80FF4000 gives r
// 1.0, g 0.251, b 0.0 and a 0.502.
void VertexColour4(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

void Copy4(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The row-major product a b of row-vector matrices (v a b = v (a b)).
D3DMATRIX RowProduct(const D3DMATRIX& a, const D3DMATRIX& b) {
  // The result is built in a local, so either operand may be the variable it is assigned to.
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// The product a b of GL column-major matrices (element (row r, column c) at [c * 4 + r]).
void ColumnProduct(const float a[16], const float b[16], float out[16]) {
  // out must not overlap a or b, since elements are written while later ones still read the
  // inputs.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
}

// (x, y, z, w) m for a row-vector matrix.
void RowTransform(const D3DMATRIX& m, const float v[4], float out[4]) {
  // out must not be v itself: each result is stored before the next one reads all of v again.
  for (int j = 0; j < 4; ++j) out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

// Gives the GLSL text for a material colour: the local variable diffuse or specular, or the entry
// of hMaterial numbered by the second argument, 0 to 3 for diffuse, ambient, specular and
// emissive. The locals must already be declared where the text is used.
const char* ColourExpression(std::uint8_t from, int material) {
  static const char* const kMaterial[4] = {"hMaterial[0]", "hMaterial[1]", "hMaterial[2]", "hMaterial[3]"};
  switch (static_cast<ColourSource>(from)) {
    case ColourSource::kDiffuse: return "diffuse";
    case ColourSource::kSpecular: return "specular";
    default: return kMaterial[material];
  }
}

// A material colour's source: a vertex colour only where the vertex has it
// and D3DRS_COLORVERTEX is on.
std::uint8_t SourceOf(DWORD state, bool colourVertex, bool diffuse, bool specular) {
  if (!colourVertex) return static_cast<std::uint8_t>(ColourSource::kMaterial);
  if (state == D3DMCS_COLOR1 && diffuse) return static_cast<std::uint8_t>(ColourSource::kDiffuse);
  if (state == D3DMCS_COLOR2 && specular) return static_cast<std::uint8_t>(ColourSource::kSpecular);
  return static_cast<std::uint8_t>(ColourSource::kMaterial);
}

}  // namespace

// Records only what changes the shader's text; matrices, colours and light values stay out, so
// draws that differ only in those can share a program. States that have no effect in the current
// mode are left at zero for the same reason.
FixedVertexKey MakeFixedVertexKey(const FixedVertexFormat& format, const DWORD* rs, const DWORD stages[8][32],
                                  int stageCount, const D3DLIGHTTYPE* lightTypes, int lightCount) {
  FixedVertexKey key;
  // Everything a path below does not set, such as unused stages and light types, stays zero, so
  // equal states give equal keys.
  std::memset(&key, 0, sizeof key);
  key.screen = format.screen;
  key.normal = format.normal && !format.screen;
  key.diffuse = format.diffuse;
  key.specular = format.specular;
  // Pre-transformed vertices are already in screen space and are never lit, whatever
  // D3DRS_LIGHTING says.
  key.lighting = rs[D3DRS_LIGHTING] && !format.screen;
  if (key.lighting) {
    key.normalize = rs[D3DRS_NORMALIZENORMALS] ? 1 : 0;
    key.localViewer = rs[kLocalViewer] ? 1 : 0;
    key.specularOn = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    const bool cv = rs[D3DRS_COLORVERTEX] != 0;
    // All four sources go through SourceOf, so a state that names a colour the vertex lacks falls
    // back to the material, and the text never depends on a missing attribute.
    key.diffuseFrom = SourceOf(rs[D3DRS_DIFFUSEMATERIALSOURCE], cv, format.diffuse, format.specular);
    key.ambientFrom = SourceOf(rs[D3DRS_AMBIENTMATERIALSOURCE], cv, format.diffuse, format.specular);
    key.specularFrom = SourceOf(rs[D3DRS_SPECULARMATERIALSOURCE], cv, format.diffuse, format.specular);
    key.emissiveFrom = SourceOf(rs[D3DRS_EMISSIVEMATERIALSOURCE], cv, format.diffuse, format.specular);
    // The text's light arrays have eight elements. The bound matches the one in
    // FixedVertexLightingOf, so the same count given to both leaves the text and the values in
    // step.
    key.lightCount = static_cast<std::uint8_t>(std::clamp(lightCount, 0, 8));
    for (int i = 0; i < key.lightCount; ++i) key.lightTypes[i] = static_cast<std::uint8_t>(lightTypes[i]);
  } else {
    key.normal = 0;  // the normal matters only to lighting and generated coordinates
  }
  key.stageCount = static_cast<std::uint8_t>(std::clamp(stageCount, 0, 8));
  for (int n = 0; n < key.stageCount; ++n) {
    FixedVertexStageKey& k = key.stages[n];
    const DWORD index = stages[n][D3DTSS_TEXCOORDINDEX];
    const UINT set = index & 0xFFFFu;
    // The number of coordinates the chosen set has, or 0 when the vertex lacks the set. The text
    // reads gl_MultiTexCoord of the stage's own number, so the set chosen by the low 16 bits of
    // the index has to be supplied as that attribute.
    k.size = static_cast<std::uint8_t>(set < format.texCount ? format.texSize[set] : 0);
    // Pre-transformed vertices hand their coordinates on as they are.
    if (format.screen) continue;
    // The high 16 bits say whether the coordinates are generated from camera-space data in place
    // of a vertex set.
    switch (index & 0xFFFF0000u) {
      case D3DTSS_TCI_CAMERASPACENORMAL: k.generate = 1; break;
      case D3DTSS_TCI_CAMERASPACEPOSITION: k.generate = 2; break;
      case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: k.generate = 3; break;
      default: k.generate = 0; break;
    }
    // Generated coordinates always have three components, whatever set the low bits named. The
    // normal is switched back on here because the unlit branch above cleared it.
    if (k.generate) {
      k.size = 3;
      if (format.normal) key.normal = 1;
    }
    // The mask drops D3DTTFF_PROJECTED (256), whose division the pixel stage does. With COUNT3 and
    // PROJECTED, 259 becomes 3. A count above 4 is treated as no transform.
    const DWORD count = stages[n][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
    k.count = static_cast<std::uint8_t>(count <= 4 ? count : 0);
  }
  return key;
}

// Writes the shader in the order uniforms, position, normal, vertex colours, lighting, texture
// coordinates, fog distance. Later parts use the locals eye, normal, diffuse and specular, so
// those are declared for every key, with neutral values where the vertex has no data.
std::string FixedVertexSource(const FixedVertexKey& key) {
  std::string s = "#version 120\n";
  if (key.screen) {
    s += "uniform mat4 hScreen;\n";
  } else {
    s += "uniform mat4 hWorldView;\n";
    s += "uniform mat4 hProjection;\n";
    if (key.normal) s += "uniform mat3 hNormalMatrix;\n";
  }
  if (key.lighting) {
    s += "uniform vec4 hAmbient;\n";
    s += "uniform vec4 hMaterial[4];  // diffuse, ambient, specular, emissive\n";
    s += "uniform float hPower;\n";
    // The arrays are declared only when there are lights; without them only the ambient and
    // emissive terms remain.
    if (key.lightCount) {
      s += "uniform vec4 hLightDiffuse[8];\n";
      s += "uniform vec4 hLightSpecular[8];\n";
      s += "uniform vec4 hLightAmbient[8];\n";
      s += "uniform vec4 hLightPosition[8];     // camera space; w the range\n";
      s += "uniform vec4 hLightDirection[8];    // camera space, the way it travels; w the falloff\n";
      s += "uniform vec4 hLightAttenuation[8];  // a0, a1, a2\n";
      s += "uniform vec4 hLightCone[8];         // cos(theta / 2), cos(phi / 2)\n";
    }
  }
  for (int n = 0; n < key.stageCount; ++n)
    if (key.stages[n].count) s += "uniform mat4 hTextureTransform" + std::to_string(n) + ";\n";
  s += "void main() {\n";
  if (key.screen) {
    // There is no camera space here, so eye is the vertex as given and the fog distance at the end
    // is its screen depth.
    s += "  vec4 eye = gl_Vertex;\n";
    s += "  gl_Position = hScreen * gl_Vertex;\n";
  } else {
    s += "  vec4 eye = hWorldView * gl_Vertex;\n";
    s += "  gl_Position = hProjection * eye;\n";
  }
  if (key.normal) {
    s += "  vec3 normal = hNormalMatrix * gl_Normal;\n";
    // The length test guards against normalising a zero vector, which has no defined result. A
    // zero normal stays zero and then receives no diffuse or specular light.
    if (key.normalize) s += "  if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
  } else {
    s += "  vec3 normal = vec3(0.0);\n";
  }
  // A vertex without a diffuse colour counts as opaque white and one without a specular colour as
  // black, so an unlit draw leaves the texture stages unchanged by them.
  s += key.diffuse ? "  vec4 diffuse = gl_Color;\n" : "  vec4 diffuse = vec4(1.0);\n";
  s += key.specular ? "  vec4 specular = gl_SecondaryColor;\n" : "  vec4 specular = vec4(0.0);\n";
  if (key.lighting) {
    // Colour = Me + Ma (Ga + sum Atten Spot La) + Md sum Atten Spot (N.L) Ld
    // Specular = Ms sum Atten Spot (N.H)^P Ls, where N.L > 0
    // with L the unit vector to the light, H = |V + L| (V the unit vector to
    // the viewer: from the vertex to the origin, or -z for a distant viewer),
    // Atten = 1 / (a0 + a1 d + a2 d^2) within the range (0 beyond it) and 1
    // for a directional light, and for a spot, with rho the cosine between
    // its direction and -L:
    //   Spot = 1 inside cos(theta / 2), 0 outside cos(phi / 2), between them
    //   ((rho - cos(phi / 2)) / (cos(theta / 2) - cos(phi / 2)))^falloff.
    s += "  vec4 md = " + std::string(ColourExpression(key.diffuseFrom, 0)) + ";\n";
    s += "  vec4 ma = " + std::string(ColourExpression(key.ambientFrom, 1)) + ";\n";
    s += "  vec4 ms = " + std::string(ColourExpression(key.specularFrom, 2)) + ";\n";
    s += "  vec4 me = " + std::string(ColourExpression(key.emissiveFrom, 3)) + ";\n";
    s += "  vec3 ambientSum = vec3(0.0), diffuseSum = vec3(0.0), specularSum = vec3(0.0);\n";
    // The viewer sits at the origin of camera space, so the way to it is the negated position. The
    // distant viewer uses one fixed direction, which saves a normalise per vertex.
    if (key.specularOn)
      s += key.localViewer ? "  vec3 toViewer = -normalize(eye.xyz);\n" : "  vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
    for (int i = 0; i < key.lightCount; ++i) {
      const std::string li = "[" + std::to_string(i) + "]";
      s += "  {\n";
      // The light's type is settled while the text is written, so the shader carries no branch for
      // it. Point lights and spots share the distance code and a spot then adds its cone.
      if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
        s += "    vec3 toLight = -hLightDirection" + li + ".xyz;\n";
        s += "    float scale = 1.0;\n";
      } else {
        s += "    vec3 way = hLightPosition" + li + ".xyz - eye.xyz;\n";
        s += "    float d = length(way);\n";
        // A vertex exactly at the light would divide by zero; it gets a zero direction, so its N.L
        // is 0 and only the light's ambient part reaches it.
        s += "    vec3 toLight = d > 0.0 ? way / d : vec3(0.0);\n";
        s += "    float scale = d <= hLightPosition" + li + ".w ? 1.0 / dot(hLightAttenuation" + li +
             ".xyz, vec3(1.0, d, d * d)) : 0.0;\n";
        if (key.lightTypes[i] == D3DLIGHT_SPOT) {
          s += "    float rho = dot(hLightDirection" + li + ".xyz, -toLight);\n";
          s += "    vec4 cone = hLightCone" + li + ";\n";
          // The two comparisons come before the division on purpose: when theta equals phi, every
          // rho meets one of them and cone.x - cone.y = 0 is never a divisor. Between the cones,
          // cosines of 0.866 and 0.707 with rho 0.8 give a base of about 0.58, raised to the
          // falloff.
          s += "    scale *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0 : pow((rho - cone.y) / (cone.x - cone.y), "
               "hLightDirection" +
               li + ".w);\n";
        }
      }
      // Ambient light is added outside the N.L test, so surfaces facing away still receive it,
      // scaled by distance and cone.
      s += "    ambientSum += scale * hLightAmbient" + li + ".rgb;\n";
      s += "    float nl = dot(normal, toLight);\n";
      s += "    if (nl > 0.0) {\n";
      s += "      diffuseSum += scale * nl * hLightDiffuse" + li + ".rgb;\n";
      if (key.specularOn) {
        s += "      float nh = max(dot(normal, normalize(toViewer + toLight)), 0.0);\n";
        // With a power of 0 the factor is written as 1, because pow(0, 0) is undefined in GLSL.
        s += "      specularSum += scale * (hPower > 0.0 ? pow(nh, hPower) : 1.0) * hLightSpecular" + li + ".rgb;\n";
      }
      s += "    }\n";
      s += "  }\n";
    }
    // Colours are clamped after all lights are summed, so several bright lights saturate together.
    // Alpha is the diffuse source's alone; no light changes it.
    s += "  gl_FrontColor = vec4(clamp(me.rgb + ma.rgb * (hAmbient.rgb + ambientSum) + md.rgb * diffuseSum, 0.0, "
         "1.0), md.a);\n";
    if (key.specularOn)
      s += "  gl_FrontSecondaryColor = vec4(clamp(ms.rgb * specularSum, 0.0, 1.0), ms.a);\n";
    else
      s += "  gl_FrontSecondaryColor = vec4(0.0);\n";
  } else {
    // Without lighting the vertex colours pass straight through, and the material plays no part.
    s += "  gl_FrontColor = diffuse;\n";
    s += "  gl_FrontSecondaryColor = specular;\n";
  }
  // Texture coordinates.  A transform takes the coordinates padded to four
  // as (u, 1, 0, 0), (u, v, 1, 0), (x, y, z, 1): for plain 2D coordinates the
  // matrix's third row holds the translation.  COUNTn hands the first n
  // results on.
  for (int n = 0; n < key.stageCount; ++n) {
    const FixedVertexStageKey& k = key.stages[n];
    const std::string sn = std::to_string(n);
    s += "  {\n";
    switch (k.generate) {
      case 1: s += "    vec4 c = vec4(normal, 1.0);\n"; break;
      case 2: s += "    vec4 c = vec4(eye.xyz, 1.0);\n"; break;
      case 3:
        // The view direction mirrored in the surface: R = E - 2 (N.E) N, E from the viewer to the vertex.
        s += "    vec3 e = normalize(eye.xyz);\n";
        // This expects a unit normal; the text makes it one only when the key asks for
        // normalising.
        s += "    vec4 c = vec4(e - 2.0 * dot(normal, e) * normal, 1.0);\n";
        break;
      default: s += "    vec4 c = gl_MultiTexCoord" + sn + ";\n"; break;
    }
    // Without a transform all four coordinates go on untouched, so the pixel stage can still
    // divide by a later one.
    if (k.count == 0) {
      s += "    gl_TexCoord[" + sn + "] = c;\n";
    } else {
      switch (k.size) {
        // The 1 goes straight after the last coordinate given, so it meets a different matrix row
        // for each size. With two coordinates and _31 = 0.25, u becomes u _11 + v _21 + 0.25.
        // Sizes 0 and 4 are multiplied as they arrive.
        case 1: s += "    c = vec4(c.x, 1.0, 0.0, 0.0);\n"; break;
        case 2: s += "    c = vec4(c.xy, 1.0, 0.0);\n"; break;
        case 3: s += "    c = vec4(c.xyz, 1.0);\n"; break;
        default: break;
      }
      s += "    vec4 t = hTextureTransform" + sn + " * c;\n";
      // Indexed by the count; entry 0 is never used, since a count of 0 took the branch above.
      static const char* const kKept[5] = {"", "vec4(t.x, 0.0, 0.0, 1.0)", "vec4(t.xy, 0.0, 1.0)",
                                           "vec4(t.xyz, 1.0)", "t"};
      s += "    gl_TexCoord[" + sn + "] = " + kKept[k.count] + ";\n";
    }
    s += "  }\n";
  }
  // The fog distance: the depth in camera space.
  s += "  gl_FogFragCoord = abs(eye.z);\n";
  s += "}\n";
  return s;
}

// w and h are the size used for transformed vertices, and tw and th the size used for
// pre-transformed ones. All four are divisors and must not be 0.
FixedVertexTransform FixedVertexTransformOf(const D3DMATRIX& world, const D3DMATRIX& view,
                                            const D3DMATRIX& projection, float w, float h, float tw, float th) {
  FixedVertexTransform t;
  // A row-major array read as column-major is the transpose, which is what
  // column vectors need: (v W V)^T = (W V)^T v^T.
  const D3DMATRIX wv = RowProduct(world, view);
  std::memcpy(t.worldView, &wv._11, sizeof t.worldView);
  // Applied after the projection, this matrix turns Direct3D clip space into GL's: y is negated so
  // that row 0 is the top, z becomes 2z - w, and x and y move by half a pixel. At a width of 640 a
  // pixel spans 2/640, so the shift is 1/640, multiplied by the vertex's w to survive the
  // perspective division.
  const float fix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 1.0f / w, 1.0f / h, -1, 1};
  // The projection's row-major memory is read as column-major here, which supplies the transpose
  // without a copy.
  ColumnProduct(fix, &projection._11, t.projection);
  // The normal matrix: normals go as n (M^-1)^T for row vectors, M the 3 x 3
  // part of W V, so as M^-1 n for column vectors: M^-1 stored column-major.
  const float a = wv._11, b = wv._12, c = wv._13, d = wv._21, e = wv._22, f = wv._23, g = wv._31, h3 = wv._32,
              i = wv._33;
  // The inverse is the adjugate over the determinant. A world-view matrix that flattens space has
  // a determinant of 0; its normal matrix is then all zeros rather than infinities, and the
  // shader's length test copes with the zero normals.
  const float det = a * (e * i - f * h3) - b * (d * i - f * g) + c * (d * h3 - e * g);
  const float inverse[9] = {e * i - f * h3, c * h3 - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                            c * d - a * f,  d * h3 - e * g, b * g - a * h3, a * e - b * d};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.normal[c * 3 + r] = det != 0.0f ? inverse[r * 3 + c] / det : 0.0f;
  // Pixel centres sit on whole coordinates, so half a pixel is added; row 0
  // is the top; z 0..1 becomes -1..1.
  const float screen[16] = {2.0f / tw, 0, 0, 0, 0, 2.0f / th, 0, 0, 0, 0, 2.0f, 0, 1.0f / tw - 1.0f,
                            1.0f / th - 1.0f, -1.0f, 1.0f};
  // For x = 0 on a 640 wide target this gives 1/640 - 1, which the viewport maps to 0.5, the
  // centre of the first GL pixel. Unlike the projection, y is not negated, because screen
  // coordinates already grow downwards.
  std::memcpy(t.screen, screen, sizeof screen);
  return t;
}

// Moves the lights into camera space, where the shader does its lighting. lights must hold at
// least count entries, up to the eight that are used, in the order of the types given to
// MakeFixedVertexKey.
FixedVertexLighting FixedVertexLightingOf(const D3DLIGHT8* lights, int count, const D3DMATRIX& view,
                                          const D3DMATERIAL8& material, D3DCOLOR ambient) {
  FixedVertexLighting l;
  std::memset(&l, 0, sizeof l);
  VertexColour4(ambient, l.ambient);
  Copy4(material.Diffuse, l.materialDiffuse);
  Copy4(material.Ambient, l.materialAmbient);
  Copy4(material.Specular, l.materialSpecular);
  Copy4(material.Emissive, l.materialEmissive);
  l.power = material.Power;
  l.count = std::clamp(count, 0, 8);
  for (int k = 0; k < l.count; ++k) {
    const D3DLIGHT8& in = lights[k];
    FixedVertexLighting::Light& out = l.lights[k];
    Copy4(in.Diffuse, out.diffuse);
    Copy4(in.Specular, out.specular);
    Copy4(in.Ambient, out.ambient);
    // The w of 1 makes the view's translation apply to a position; the direction below uses 0 so
    // that it is only rotated and scaled. The fourth result is then overwritten, as the shader
    // expects the range there.
    const float position[4] = {in.Position.x, in.Position.y, in.Position.z, 1};
    RowTransform(view, position, out.position);
    out.position[3] = in.Range;
    const float direction[4] = {in.Direction.x, in.Direction.y, in.Direction.z, 0};
    RowTransform(view, direction, out.direction);
    const float length = std::sqrt(out.direction[0] * out.direction[0] + out.direction[1] * out.direction[1] +
                                   out.direction[2] * out.direction[2]);
    // Normalised here once per light, since the shader uses the direction as a unit vector for N.L
    // and for the cone. A zero direction stays zero instead of dividing by 0.
    for (int j = 0; j < 3; ++j) out.direction[j] = length > 0 ? out.direction[j] / length : 0.0f;
    out.direction[3] = in.Falloff;
    // With all three factors 0 the shader would compute 1 / 0, so such a light is treated as
    // having no attenuation.
    const bool none = in.Attenuation0 == 0 && in.Attenuation1 == 0 && in.Attenuation2 == 0;
    out.attenuation[0] = none ? 1.0f : in.Attenuation0;
    out.attenuation[1] = in.Attenuation1;
    out.attenuation[2] = in.Attenuation2;
    // Theta and Phi are full cone angles, while the shader compares the cosine of the angle from
    // the axis, hence the halves. A cosine falls as its angle grows, so the inner cone has the
    // larger value.
    out.cone[0] = std::cos(in.Theta * 0.5f);
    out.cone[1] = std::cos(in.Phi * 0.5f);
  }
  return l;
}

// The program must be linked. A uniform the key left out, or the linker dropped, gets -1 and the
// Send methods pass over it, so one class serves every generated variant.
void FixedVertexUniforms::Find(GLuint program) {
  worldView_ = glGetUniformLocation(program, "hWorldView");
  projection_ = glGetUniformLocation(program, "hProjection");
  normal_ = glGetUniformLocation(program, "hNormalMatrix");
  screen_ = glGetUniformLocation(program, "hScreen");
  ambient_ = glGetUniformLocation(program, "hAmbient");
  material_ = glGetUniformLocation(program, "hMaterial");
  power_ = glGetUniformLocation(program, "hPower");
  lightDiffuse_ = glGetUniformLocation(program, "hLightDiffuse");
  lightSpecular_ = glGetUniformLocation(program, "hLightSpecular");
  lightAmbient_ = glGetUniformLocation(program, "hLightAmbient");
  lightPosition_ = glGetUniformLocation(program, "hLightPosition");
  lightDirection_ = glGetUniformLocation(program, "hLightDirection");
  lightAttenuation_ = glGetUniformLocation(program, "hLightAttenuation");
  lightCone_ = glGetUniformLocation(program, "hLightCone");
  for (int n = 0; n < 8; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "hTextureTransform%d", n);
    texture_[n] = glGetUniformLocation(program, name);
  }
}

// glUniform calls act on the program in use, so the one given to Find has to be current here and
// in the other Send methods. GL_FALSE is right because FixedVertexTransformOf has already laid the
// matrices out by column.
void FixedVertexUniforms::SendTransform(const FixedVertexTransform& t) const {
  if (worldView_ >= 0) glUniformMatrix4fv(worldView_, 1, GL_FALSE, t.worldView);
  if (projection_ >= 0) glUniformMatrix4fv(projection_, 1, GL_FALSE, t.projection);
  if (normal_ >= 0) glUniformMatrix3fv(normal_, 1, GL_FALSE, t.normal);
  if (screen_ >= 0) glUniformMatrix4fv(screen_, 1, GL_FALSE, t.screen);
}

void FixedVertexUniforms::SendLighting(const FixedVertexLighting& l) const {
  if (ambient_ >= 0) glUniform4fv(ambient_, 1, l.ambient);
  if (material_ >= 0) {
    // The order must match the hMaterial indices in ColourExpression: diffuse, ambient, specular,
    // emissive, each 16 bytes or four floats.
    float material[16];
    std::memcpy(material, l.materialDiffuse, 16);
    std::memcpy(material + 4, l.materialAmbient, 16);
    std::memcpy(material + 8, l.materialSpecular, 16);
    std::memcpy(material + 12, l.materialEmissive, 16);
    glUniform4fv(material_, 4, material);
  }
  if (power_ >= 0) glUniform1f(power_, l.power);
  if (l.count == 0) return;
  float values[8 * 4];
  // Gathers one four-float field from every light into a tight array, because the values are
  // stored light by light while the shader has one array per field. Only count elements are sent;
  // the rest keep old values, which a program generated for the same count does not read.
  auto send = [&](GLint at, auto field) {
    if (at < 0) return;
    for (int k = 0; k < l.count; ++k) std::memcpy(values + 4 * k, field(l.lights[k]), 16);
    glUniform4fv(at, l.count, values);
  };
  send(lightDiffuse_, [](const FixedVertexLighting::Light& x) { return x.diffuse; });
  send(lightSpecular_, [](const FixedVertexLighting::Light& x) { return x.specular; });
  send(lightAmbient_, [](const FixedVertexLighting::Light& x) { return x.ambient; });
  send(lightPosition_, [](const FixedVertexLighting::Light& x) { return x.position; });
  send(lightDirection_, [](const FixedVertexLighting::Light& x) { return x.direction; });
  send(lightAttenuation_, [](const FixedVertexLighting::Light& x) { return x.attenuation; });
  send(lightCone_, [](const FixedVertexLighting::Light& x) { return x.cone; });
}

// The matrices go out in their row-major memory order without transposing, which GL reads as the
// transpose, so the shader's matrix times column gives Direct3D's row times matrix. Only stages
// whose transform is in the program have a location.
void FixedVertexUniforms::SendTextureTransforms(const D3DMATRIX matrices[8]) const {
  for (int n = 0; n < 8; ++n)
    if (texture_[n] >= 0) glUniformMatrix4fv(texture_[n], 1, GL_FALSE, &matrices[n]._11);
}

}  // namespace d3d8
