// Slots 413-419 and 423-425: the level's lights switched, coloured, asked
// for their state and re-aimed or moved by the script.  Colours come as
// 32-bit ARGB words and become four floats (each byte / 255); light numbers
// that name no light of the current table change nothing.
#include <cstdint>

#include "shell/script/script_objects.h"

#include "render/colour/colour.h"
#include "scene/lights/light_table.h"
#include "shell/script/script_function_table.h"

namespace {

// The current table when `light` names a light in use there.
CLightTable* LightsWith(int32_t light) {
  CLightTable* lights = CLightTable::Current();
  if (lights == nullptr) return nullptr;
  const LightRecord* record = lights->GetLight(light);
  return record != nullptr && (record->Flags & kLightOnDevice) != 0 ? lights : nullptr;
}

CColour FromArgb(uint32_t argb) {
  CColour c;
  c.FromARGB(argb);
  return c;
}

// A fade time given in ms, as the light table takes it (seconds); negative
// times are 0 (at once).
float FadeTime(int32_t time) { return time > 0 ? static_cast<float>(time) * 0.001f : 0.0f; }

// Slots 423-425: a light of the given kind takes three values (a directional
// or spot light its angles in degrees, a point light its position) and both
// colours, at once when the time word is 0, else the diffuse one fading
// over that many ms.  A light of another kind, or values that are not
// finite, change nothing.
void SetLightOfKind(int32_t light, D3DLIGHTTYPE kind, float x, float y, float z, int32_t time, uint32_t ambientArgb,
                    uint32_t diffuseArgb) {
  CLightTable* lights = LightsWith(light);
  if (lights == nullptr || lights->GetLight(light)->Light.Type != kind) return;
  if (!ScriptFinite(x) || !ScriptFinite(y) || !ScriptFinite(z)) return;
  const CVector3 values{x, y, z};
  if (kind == D3DLIGHT_POINT) lights->SetPosition(light, values);
  else lights->SetAngles(light, values);
  lights->SetColours(light, FromArgb(ambientArgb), FromArgb(diffuseArgb), FadeTime(time));
}

}  // namespace

namespace script_slot {

void LightEnable(int32_t light) {
  if (CLightTable* lights = LightsWith(light)) lights->SetSwitchedOn(light, true);
}

void LightDisable(int32_t light) {
  if (CLightTable* lights = LightsWith(light)) lights->SetSwitchedOn(light, false);
}

int32_t LightIsEnabled(int32_t light) {
  const CLightTable* lights = LightsWith(light);
  return lights != nullptr && lights->IsSwitchedOn(light) ? 1 : 0;
}

void LightSetColours(int32_t light, int32_t ambientArgb, int32_t diffuseArgb, int32_t time) {
  if (CLightTable* lights = LightsWith(light))
    lights->SetColours(light, FromArgb(static_cast<uint32_t>(ambientArgb)), FromArgb(static_cast<uint32_t>(diffuseArgb)),
                       FadeTime(time));
}

// The ambient colour changes at once (the table fades only the diffuse one).
void LightSetAmbient(int32_t light, uint32_t argb, int32_t) {
  if (CLightTable* lights = LightsWith(light)) lights->SetAmbient(light, FromArgb(argb));
}

void LightSetDiffuse(int32_t light, uint32_t argb, int32_t time) {
  if (CLightTable* lights = LightsWith(light)) lights->SetDiffuse(light, FromArgb(argb), FadeTime(time));
}

// The light's state word (its record flags: in use, switched on, fading,
// animating...); 0 for a number that names no light in use.
int32_t LightGetState(int32_t light) {
  const CLightTable* lights = LightsWith(light);
  return lights != nullptr ? static_cast<int32_t>(lights->GetLight(light)->Flags) : 0;
}

void LightSetDirectional(int32_t light, float x, float y, float z, int32_t instant, uint32_t ambientArgb,
                         uint32_t diffuseArgb) {
  SetLightOfKind(light, D3DLIGHT_DIRECTIONAL, x, y, z, instant, ambientArgb, diffuseArgb);
}

void LightSetSpot(int32_t light, float x, float y, float z, int32_t instant, uint32_t ambientArgb,
                  uint32_t diffuseArgb) {
  SetLightOfKind(light, D3DLIGHT_SPOT, x, y, z, instant, ambientArgb, diffuseArgb);
}

void LightSetPoint(int32_t light, float x, float y, float z, int32_t instant, uint32_t ambientArgb,
                   uint32_t diffuseArgb) {
  SetLightOfKind(light, D3DLIGHT_POINT, x, y, z, instant, ambientArgb, diffuseArgb);
}

}  // namespace script_slot
