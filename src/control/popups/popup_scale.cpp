/*
 * Both functions fetch the interface sprite set anew on each call and store nothing, so a changed
 * scale counts from the next layout on.
 */
#include "control/popups/popup_scale.h"

#include "control/control_services.h"
#include "render/2d/sprite_render.h"

float PopupScaleX() {
  const CSpriteRender* sprites = ControlCalls().InterfaceSprites();
  return sprites != nullptr ? sprites->XScale : 1.0f;
}

float PopupScaleY() {
  const CSpriteRender* sprites = ControlCalls().InterfaceSprites();
  return sprites != nullptr ? sprites->YScale : 1.0f;
}
