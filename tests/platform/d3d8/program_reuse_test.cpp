// The GLSL programs the device draws with are made once per state that
// shapes their text and kept: a second frame of the same draws, or draws that
// differ only in values (matrices, colours, light positions), compile and
// link nothing more.
#include <gtest/gtest.h>

#include <cstddef>

#include "device_fixture.h"

namespace {

using ProgramReuseTest = DeviceFixture;

TEST_F(ProgramReuseTest, AFrameDrawnAgainCompilesNothing) {
  struct NormalVertex {
    float x, y, z, nx, ny, nz;
  };
  const NormalVertex lit[4] = {
      {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  light.Range = 5;
  light.Attenuation0 = 1;
  D3DMATERIAL8 material{};
  material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  device_->SetMaterial(&material);
  device_->LightEnable(0, TRUE);
  // One frame: screen quads under three stage set-ups, then a lit quad.
  auto frame = [&](float shift) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->SetVertexShader(kScreenFvf);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    const DWORD ops[3] = {D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_SELECTARG2};
    for (DWORD op : ops) {
      device_->SetTextureStageState(0, D3DTSS_COLOROP, op);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | static_cast<DWORD>(shift * 100));
      DrawQuad(shift, 0, 16 + shift, 16, 0xFF336699u);
    }
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    light.Position = D3DVECTOR{shift, 0, 0};
    device_->SetLight(0, &light);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = shift * 0.01f;
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, lit, sizeof(NormalVertex));
  };
  frame(0);
  std::size_t stages = 0, programs = 0;
  D3D8TestProgramCounts(device_, &stages, &programs);
  EXPECT_GE(stages, 2u);
  EXPECT_GE(programs, 2u);
  for (float shift : {0.0f, 1.0f, 2.0f}) {
    frame(shift);
    std::size_t nowStages = 0, nowPrograms = 0;
    D3D8TestProgramCounts(device_, &nowStages, &nowPrograms);
    EXPECT_EQ(nowStages, stages) << "shift " << shift;
    EXPECT_EQ(nowPrograms, programs) << "shift " << shift;
  }
}

}  // namespace
