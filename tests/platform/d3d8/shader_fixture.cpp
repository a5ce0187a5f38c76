/*
 * Gives shader tests an off-screen colour target, turns assembler text and colour lists into
 * device objects, and compares the pixels that come out. SetUp swaps the target in and keeps the
 * old surfaces; TearDown puts them back before it releases anything. Shader handles and textures
 * made by the helpers are recorded in lists the fixture cleans up, so tests must not delete or
 * release them. A helper that cannot make its object returns 0 or null.
 */
#include "shader_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/d3dx8/shader_assembler.h"

void ShaderFixture::SetUp() {
  DeviceFixture::SetUp();
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &target_),
            D3D_OK);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(target_->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(device_->GetRenderTarget(&backBuffer_), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth_), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(surface, depth_), D3D_OK);
  // The device holds its own reference to the bound target, so this one can go at once.
  surface->Release();
}

void ShaderFixture::TearDown() {
  // The checks here and below cover a SetUp that stopped partway, where some of these are still
  // null.
  if (device_ && backBuffer_) device_->SetRenderTarget(backBuffer_, depth_);
  if (backBuffer_) backBuffer_->Release();
  if (depth_) depth_->Release();
  if (target_) target_->Release();
  if (device_) {
    device_->SetVertexShader(kScreenFvf);
    device_->SetPixelShader(0);
    for (int s = 0; s < 8; ++s) device_->SetTexture(static_cast<DWORD>(s), nullptr);
    for (DWORD h : vertexShaders_) device_->DeleteVertexShader(h);
    for (DWORD h : pixelShaders_) device_->DeletePixelShader(h);
  }
  for (IDirect3DBaseTexture8* t : textures_) t->Release();
  DeviceFixture::TearDown();
}

std::vector<DWORD> ShaderFixture::Assemble(const std::string& text) {
  std::vector<DWORD> tokens;
  std::string errors;
  // EXPECT does not end the test, so after a failure the caller gets whatever tokens there are;
  // the shader helpers take an empty list as failure.
  EXPECT_TRUE(d3dx8::AssembleShaderText(text.data(), text.size(), "test", &tokens, nullptr, &errors))
      << errors << "\n" << text;
  return tokens;
}

DWORD ShaderFixture::VertexShader(const std::vector<DWORD>& declaration, const std::string& text) {
  const std::vector<DWORD> tokens = Assemble(text);
  if (tokens.empty()) return 0;
  DWORD handle = 0;
  if (device_->CreateVertexShader(declaration.data(), tokens.data(), &handle, 0) != D3D_OK) return 0;
  vertexShaders_.push_back(handle);
  return handle;
}

DWORD ShaderFixture::PixelShader(const std::string& text) {
  const std::vector<DWORD> tokens = Assemble(text);
  if (tokens.empty()) return 0;
  DWORD handle = 0;
  if (device_->CreatePixelShader(tokens.data(), &handle) != D3D_OK) return 0;
  pixelShaders_.push_back(handle);
  return handle;
}

IDirect3DTexture8* ShaderFixture::Texture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  if (!t) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Rows lie Pitch bytes apart, which may be more than width * 4, so each row is found by its byte
  // address.
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch))[x] =
          texels[y * width + x];
  t->UnlockRect(0);
  textures_.push_back(t);
  return t;
}

IDirect3DCubeTexture8* ShaderFixture::Cube(const std::array<D3DCOLOR, 6>& faces) {
  IDirect3DCubeTexture8* c = nullptr;
  EXPECT_EQ(device_->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &c), D3D_OK);
  if (!c) return nullptr;
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(c->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &locked, nullptr, 0), D3D_OK);
    *static_cast<D3DCOLOR*>(locked.pBits) = faces[static_cast<std::size_t>(f)];
    c->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
  }
  textures_.push_back(c);
  return c;
}

D3DCOLOR ColourOf(const Vec4& c) {
  // Clamping comes first so that 1.3 gives 255 and does not spill into the neighbouring channel;
  // 0.5 gives 127.5, which rounds to 128.
  auto byte = [](float v) { return static_cast<D3DCOLOR>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

::testing::AssertionResult SameColour(D3DCOLOR got, D3DCOLOR want, int tolerance) {
  // The tolerance holds for each byte on its own, alpha included; a difference of the whole words
  // would weigh the channels unequally.
  for (int s = 0; s < 32; s += 8) {
    const int a = static_cast<int>((got >> s) & 0xFF), b = static_cast<int>((want >> s) & 0xFF);
    if (std::abs(a - b) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "got %08X, want %08X", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}
