// Slot 462: the level's textures added since the last load get their device
// textures now (a script that named new textures wants them before they
// are drawn).  Answers how many got one.
#include <cstdint>

#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "shell/script/script_function_table.h"
#include "world/engine.h"

namespace {

int TexturesWithoutDevice(const CTextureManager& textures) {
  int n = 0;
  for (int i = 1; i < textures.Count; ++i)
    if (const CTexture* t = textures.GetTextureByIndex(i); t != nullptr && t->DeviceTexture == nullptr) ++n;
  return n;
}

}  // namespace

namespace script_slot {

int32_t TexturesLoad(void) {
  if (g_LevelTextures == nullptr) return 0;
  const int before = TexturesWithoutDevice(*g_LevelTextures);
  g_LevelTextures->LoadTextures(nullptr);
  const int after = TexturesWithoutDevice(*g_LevelTextures);
  return before > after ? before - after : 0;
}

}  // namespace script_slot
