// The game's own shader files (as the shader tool assembles them) copied
// into a folder of their own, made the current one: the vertex shaders where
// the search folders find them, the pixel shaders under "shaders".  The
// catalog is started and both standard lists are loaded into the globals the
// draws read.  Shared by the pixel tests of the shader paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "render/device/pixel_shader.h"
#include "render/device/vertex_shader.h"

class GameShaderFolder {
 public:
  // Call through ASSERT_NO_FATAL_FAILURE: a failed step ends the test.
  void Open(CRender* render, const std::string& name) {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "shaders");
    for (const fs::directory_entry& e : fs::directory_iterator(HALBERD_SHADER_DIR)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".vso") fs::copy_file(e.path(), folder_ / e.path().filename());
      if (ext == ".pso") fs::copy_file(e.path(), folder_ / "shaders" / e.path().filename());
    }
    fs::current_path(folder_);
    opened_ = true;
    SetWorkDirectory();
    SetSearchFolders(nullptr);
    ASSERT_EQ(CatalogStartup(), 1);
    vertexShaders_ = std::make_unique<CVertexShaderList>(render, 128);
    pixelShaders_ = std::make_unique<CPixelShaderList>(render, 16);
    ASSERT_EQ(vertexShaders_->LoadStandard(), 1);
    ASSERT_EQ(pixelShaders_->LoadStandard(), 1);
    g_VertexShaders = vertexShaders_.get();
    g_PixelShaders = pixelShaders_.get();
  }

  void Close() {
    g_VertexShaders = nullptr;
    g_PixelShaders = nullptr;
    vertexShaders_.reset();
    pixelShaders_.reset();
    if (!opened_) return;
    CatalogShutdown();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    opened_ = false;
  }

  CVertexShaderList* VertexShaders() const { return vertexShaders_.get(); }

 private:
  bool opened_ = false;
  std::filesystem::path previous_, folder_;
  std::unique_ptr<CVertexShaderList> vertexShaders_;
  std::unique_ptr<CPixelShaderList> pixelShaders_;
};
