/*
 * Stores the light table's resend function in the renderer's services table.
 */
#include "scene/lights/light_render_services.h"

#include "render/render_services.h"
#include "scene/lights/light_table.h"

void FillLightRenderServices(RenderServices* services) { services->ResendLights = CLightTable::ResendLights; }
