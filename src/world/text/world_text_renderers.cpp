/*
 * Passes draw and clear calls to a fixed table of text box pointers, in index order, skipping null
 * slots.
 */
#include "world/text/world_text_renderers.h"

#include "world/text/text_box.h"

CTextBox* g_WorldTextRenderers[kWorldTextRenderers] = {};

void DrawWorldTextRenderers() {
  for (CTextBox* renderer : g_WorldTextRenderers)
    if (renderer != nullptr) renderer->TextBoxDraw();
}

void ClearWorldTextRenderers() {
  for (CTextBox* renderer : g_WorldTextRenderers)
    if (renderer != nullptr) renderer->TextBoxClear();
}
