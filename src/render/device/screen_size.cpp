/*
 * Answers each dimension from the back buffer description, falling back to viewport record 0 when
 * that dimension is zero, and to 0 when the record is null.
 */
#include "render/device/screen_size.h"

#include "render/device/render.h"

int ScreenWidth() {
  if (g_Render == nullptr) return 0;
  const D3DVIEWPORT8* full = g_Render->GetViewportRecord(0);
  const UINT w = g_Render->GetBackBufferDesc().Width;
  return static_cast<int>(w != 0 ? w : full != nullptr ? full->Width : 0);
}

int ScreenHeight() {
  if (g_Render == nullptr) return 0;
  const D3DVIEWPORT8* full = g_Render->GetViewportRecord(0);
  const UINT h = g_Render->GetBackBufferDesc().Height;
  return static_cast<int>(h != 0 ? h : full != nullptr ? full->Height : 0);
}
