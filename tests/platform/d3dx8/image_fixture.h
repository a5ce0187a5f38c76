// A device to load the D3DX loader tests' images on (the images are built in
// memory by test_support/image_files.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/d3dx8.h"
#include "test_support/image_files.h"

class LoaderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Draws `texture` 1:1 at the top-left with point sampling and reads back
  // w x h pixels (ARGB with alpha forced to 0xFF).
  Texels DrawAndRead(IDirect3DTexture8* texture, std::uint32_t w, std::uint32_t h);
  // Reads level `level` of an A8R8G8B8 or X8R8G8B8 texture.
  static Texels ReadLevel(IDirect3DTexture8* texture, UINT level);

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

bool Near(std::uint32_t a, std::uint32_t b, int tolerance);
