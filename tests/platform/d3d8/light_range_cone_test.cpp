// Point and spot lights as the fixed-function lighting computes them, per
// vertex: nothing beyond the range, attenuation 1 / (a0 + a1 d + a2 d^2),
// and a spot's full inner cone (Theta), dark outside its outer cone (Phi)
// and the falloff between.  A plane of vertices, one on every second
// pixel's centre, is lit and each vertex's pixel compared with the value
// computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "device_fixture.h"

namespace {

using LightRangeConeTest = DeviceFixture;

struct LitVertex {
  float x, y, z, nx, ny, nz;
};

constexpr float kPlaneZ = 0.5f;

// With the identity transforms, the vertex (px / 32 - 1, 1 - py / 24) lies
// on the centre of pixel (px, py) of the 64 x 48 target.
float X(int px) { return static_cast<float>(px) / 32.0f - 1.0f; }
float Y(int py) { return 1.0f - static_cast<float>(py) / 24.0f; }

class LitPlane : public LightRangeConeTest {
 protected:
  // Draws the plane z = 0.5, facing the viewer, as triangles between
  // vertices on every second pixel, lit by `light` alone (white diffuse
  // material, no ambient).
  void DrawLit(const D3DLIGHT8& light) {
    std::vector<LitVertex> triangles;
    auto vertex = [](int px, int py) { return LitVertex{X(px), Y(py), kPlaneZ, 0, 0, -1}; };
    for (int py = 0; py < static_cast<int>(kHeight); py += 2)
      for (int px = 0; px < static_cast<int>(kWidth); px += 2) {
        const LitVertex a = vertex(px, py), b = vertex(px + 2, py), c = vertex(px + 2, py + 2),
                        d = vertex(px, py + 2);
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
      }
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D3DMATERIAL8 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device_->SetMaterial(&material);
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    device_->LightEnable(0, TRUE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles.size() / 3),
                                       triangles.data(), sizeof(LitVertex)),
              D3D_OK);
  }

  // Compares every vertex's pixel with `expected` (0..1 of the light's
  // white) where `decided` says the value is not on a boundary; answers the
  // number of lit and of dark vertices compared.
  void Compare(const std::function<float(float x, float y)>& expected,
               const std::function<bool(float x, float y)>& decided, int* lit, int* dark) {
    *lit = *dark = 0;
    for (int py = 0; py < static_cast<int>(kHeight); py += 2)
      for (int px = 0; px < static_cast<int>(kWidth); px += 2) {
        const float x = X(px), y = Y(py);
        if (!decided(x, y)) continue;
        const float value = std::clamp(expected(x, y), 0.0f, 1.0f);
        const int level = static_cast<int>(std::lround(value * 255.0f));
        const D3DCOLOR want = 0xFF000000u | static_cast<D3DCOLOR>(level * 0x010101);
        EXPECT_TRUE(ColourNear(Pixel(px, py), want, 2))
            << "pixel " << px << ", " << py << ": " << std::hex << Pixel(px, py) << " not " << want;
        (level > 0 ? *lit : *dark) += 1;
      }
  }
};

TEST_F(LitPlane, APointLightEndsAtItsRangeAndFadesByItsAttenuation) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  light.Position = D3DVECTOR{0.1f, -0.1f, 0.25f};
  light.Range = 0.6f;
  light.Attenuation0 = 1.0f;
  light.Attenuation2 = 1.0f;
  DrawLit(light);
  const float h = kPlaneZ - light.Position.z;
  auto distance = [&](float x, float y) {
    return std::sqrt((x - light.Position.x) * (x - light.Position.x) +
                     (y - light.Position.y) * (y - light.Position.y) + h * h);
  };
  int lit = 0, dark = 0;
  Compare(
      [&](float x, float y) {
        const float d = distance(x, y);
        // N.L is h / d for the plane's normal towards the light.
        return d <= light.Range ? (h / d) / (light.Attenuation0 + light.Attenuation2 * d * d) : 0.0f;
      },
      [&](float x, float y) { return std::fabs(distance(x, y) - light.Range) > 0.01f; }, &lit, &dark);
  // The range's edge runs through the picture.
  EXPECT_GT(lit, 40);
  EXPECT_GT(dark, 40);
}

TEST_F(LitPlane, ASpotIsFullInsideItsInnerConeAndDarkOutsideItsOuterOne) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_SPOT;
  light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  light.Position = D3DVECTOR{0, 0, 0.25f};
  light.Direction = D3DVECTOR{0, 0, 1};
  light.Range = 10.0f;
  light.Attenuation0 = 1.0f;
  light.Theta = 0.8f;
  light.Phi = 1.6f;
  const float h = kPlaneZ - light.Position.z;
  // rho: the cosine of the angle between the spot's direction and the way to the vertex.
  auto rho = [&](float x, float y) { return h / std::sqrt(x * x + y * y + h * h); };
  const float inner = std::cos(light.Theta / 2), outer = std::cos(light.Phi / 2);
  for (float falloff : {1.0f, 2.0f}) {
    light.Falloff = falloff;
    DrawLit(light);
    int lit = 0, dark = 0;
    Compare(
        [&](float x, float y) {
          const float r = rho(x, y);
          const float spot = r > inner ? 1.0f : r <= outer ? 0.0f : std::pow((r - outer) / (inner - outer), falloff);
          return spot * r;  // N.L equals rho here
        },
        [&](float x, float y) { return std::fabs(rho(x, y) - outer) > 0.005f; }, &lit, &dark);
    EXPECT_GT(lit, 20) << "falloff " << falloff;
    EXPECT_GT(dark, 40) << "falloff " << falloff;
  }
}

}  // namespace
