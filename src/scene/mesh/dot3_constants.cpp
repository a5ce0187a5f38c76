/*
 * Turns the render object's state and the lights into vertex shader constants. The base constants
 * and each light slot read the transforms afresh through CurrentTransforms, so the world matrix
 * must be set before either call. Lights are taken into object space by the inverse world matrix,
 * so their registers have to be set again whenever that matrix changes.
 */
#include "scene/mesh/dot3_constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/device/render.h"
#include "render/device/vertex_shader.h"
#include "scene/lights/light_table.h"

namespace {

CVector3 Normalised3(const CVector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? CVector3{v.x / length, v.y / length, v.z / length} : v;
}

// A device transform as a matrix that every transform takes the full path of.
void DeviceMatrix(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE which, CMatrix* out) {
  D3DMATRIX m;
  // On failure the matrix keeps what the caller put there, which is the render object's own copy.
  if (device->GetTransform(which, &m) != D3D_OK) return;
  std::memcpy(&out->m[0][0], &m, sizeof out->m);
  out->TypeFlags = MATF_ROTATION | MATF_TRANSLATION | MATF_GENERAL;
}

}  // namespace

void CurrentTransforms(const CRender* render, CMatrix* world, CMatrix* view, CMatrix* projection) {
  *world = render->GetWorldMatrix();
  *view = render->GetViewMatrix();
  *projection = render->GetProjectionMatrix();
  if (IDirect3DDevice8* device = render->GetDevice()) {
    DeviceMatrix(device, D3DTS_WORLD, world);
    DeviceMatrix(device, D3DTS_VIEW, view);
    DeviceMatrix(device, D3DTS_PROJECTION, projection);
  }
}

void SetDot3BaseConstants(CVertexShader* shader, const CRender* render) {
  const float constants[4] = {0.0f, 1.0f, 0.5f, 0.25f};
  shader->SetConstant(0, constants, 1);
  // The ambient light as the fixed pipeline has it: the device's ambient
  // and each active light's ambient colour.
  const DWORD ambient = render->GetRenderStateCached(D3DRS_AMBIENT);
  // The device packs the colour as ARGB bytes: 0xFF804020 gives red 128/255, about 0.50, green
  // 0.25 and blue 0.13.
  float colour[4] = {static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((ambient >> 8) & 0xFF) / 255.0f, static_cast<float>(ambient & 0xFF) / 255.0f,
                     1.0f};
  for (int k = 0; k < CLightTable::ActiveCount && CLightTable::Lights != nullptr; ++k) {
    const int i = CLightTable::Active[k];
    if (i >= CLightTable::Count) continue;
    const D3DCOLORVALUE& a = CLightTable::Lights[i].Light.Ambient;
    colour[0] += a.r;
    colour[1] += a.g;
    colour[2] += a.b;
  }
  // The limit is applied after the whole sum, so the order of the lights does not matter; 0.6 +
  // 0.7 ends as 1.
  for (int c = 0; c < 3; ++c) colour[c] = std::min(colour[c], 1.0f);
  shader->SetConstant(1, colour, 1);
  CMatrix world, view, projection, worldView, wvp;
  CurrentTransforms(render, &world, &view, &projection);
  MatrixMultiply(&worldView, world, view);
  MatrixMultiply(&wvp, worldView, projection);
  float transposed[16];
  // Matrices here use row vectors. Transposing puts each column in one register, so a dot product
  // with it yields one output coordinate; the x translation m[3][0] lands in the w of c2.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed[c * 4 + r] = wvp.m[r][c];
  shader->SetConstant(2, transposed, 4);
}

void SetDot3LightConstants(CVertexShader* shader, const CRender* render, int slot, const D3DLIGHT8& light, float w) {
  CMatrix world, view, projection, inverse;
  CurrentTransforms(render, &world, &view, &projection);
  float determinant = 0.0f;
  // A world matrix without an inverse leaves the light in world coordinates.
  if (!world.Invert(&inverse, &determinant)) inverse.SetIdentity();
  // Zeroed first, so the two spot registers hold zeros for other light types.
  float registers[kDot3LightRegisters][4] = {};
  CVector3 v{};
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    // The device's direction points away from the light, hence the minus signs. The inverse of a
    // scaled world changes the length, so the result is made unit again.
    inverse.RotateVector({-light.Direction.x, -light.Direction.y, -light.Direction.z}, &v);
    v = Normalised3(v);
    registers[0][3] = 0.0f;
  } else {
    inverse.TransformPoint({light.Position.x, light.Position.y, light.Position.z}, &v);
    registers[0][3] = 1.0f;
  }
  registers[0][0] = v.x;
  registers[0][1] = v.y;
  registers[0][2] = v.z;
  registers[1][0] = light.Diffuse.r;
  registers[1][1] = light.Diffuse.g;
  registers[1][2] = light.Diffuse.b;
  registers[1][3] = w;
  // A light without attenuation would divide by zero: it counts as 1.
  const bool none = light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f;
  registers[2][0] = none ? 1.0f : light.Attenuation0;
  registers[2][1] = light.Attenuation1;
  registers[2][2] = light.Attenuation2;
  registers[2][3] = light.Range;
  if (light.Type == D3DLIGHT_SPOT) {
    CVector3 d{};
    inverse.RotateVector({light.Direction.x, light.Direction.y, light.Direction.z}, &d);
    d = Normalised3(d);
    // Phi and Theta are full cone angles in radians, so they are halved: a 90 degree cone gives
    // cos 45, about 0.707. A narrower cone has the larger cosine, which is why inner normally
    // exceeds outer.
    const float outer = std::cos(light.Phi * 0.5f), inner = std::cos(light.Theta * 0.5f);
    registers[3][0] = d.x;
    registers[3][1] = d.y;
    registers[3][2] = d.z;
    registers[3][3] = outer;
    // An inner cone no narrower than the outer one would divide by zero.
    registers[4][0] = inner > outer ? inner : outer + 1e-4f;
    registers[4][1] = light.Falloff;
  }
  // Slot 2 starts at 8 + 5 * 2 = 18 and ends at 22. All five registers are sent for every type, so
  // nothing of a slot's earlier light remains.
  shader->SetConstant(kDot3FirstLightRegister + kDot3LightRegisters * static_cast<DWORD>(slot), registers,
                      kDot3LightRegisters);
}

// Any type that is neither directional nor spot ranks as a point light.
int Dot3LetterRank(D3DLIGHTTYPE type) {
  return type == D3DLIGHT_DIRECTIONAL ? 0 : type == D3DLIGHT_SPOT ? 1 : 2;
}
