// Drawing through vertex and pixel shaders on the test device: shaders from
// assembler text, colours as floats, and the byte a channel of 0..1 lands on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "device_fixture.h"

using Vec4 = std::array<float, 4>;

// Draws into a target with alpha (A8R8G8B8), so that all four channels of a
// result can be read back.
class ShaderFixture : public DeviceFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The tokens of assembler text; fails the test when it does not assemble.
  static std::vector<DWORD> Assemble(const std::string& text);
  // A vertex shader of this declaration and assembler text (0 when refused).
  DWORD VertexShader(const std::vector<DWORD>& declaration, const std::string& text);
  DWORD PixelShader(const std::string& text);
  // A texture of width x height texels given row by row (ARGB).
  IDirect3DTexture8* Texture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels);
  // A cube texture of 1 x 1 faces of these colours (+x, -x, +y, -y, +z, -z).
  IDirect3DCubeTexture8* Cube(const std::array<D3DCOLOR, 6>& faces);
  void SetVertexConstant(DWORD reg, const Vec4& v) { device_->SetVertexShaderConstant(reg, v.data(), 1); }
  void SetPixelConstant(DWORD reg, const Vec4& v) { device_->SetPixelShaderConstant(reg, v.data(), 1); }

  IDirect3DTexture8* target_ = nullptr;
  IDirect3DSurface8* backBuffer_ = nullptr;
  IDirect3DSurface8* depth_ = nullptr;
  std::vector<DWORD> vertexShaders_, pixelShaders_;
  std::vector<IDirect3DBaseTexture8*> textures_;
};

// The ARGB word a colour of 0..1 channels (clamped) is written as.
D3DCOLOR ColourOf(const Vec4& rgba);
// Each channel of a and b within `tolerance` steps; prints both otherwise.
::testing::AssertionResult SameColour(D3DCOLOR got, D3DCOLOR want, int tolerance = 2);
