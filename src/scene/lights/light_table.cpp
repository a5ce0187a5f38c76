/*
 * Keeps a fixed array of light records and mirrors them to the Direct3D 8 device, where a record's
 * index is also the device light index. Take claims a record, the create functions fill it and
 * link it into a chain, and the setters change and resend it. Stored colours, position and angles
 * are the resting values, while the record's D3DLIGHT8 holds what is shown now, so tints can be
 * undone. Update makes the per-frame changes. SelectLightsForSphere adds to the shared active
 * list, which GetStrongestLights then ranks, so selection must come first.
 */
#include "scene/lights/light_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/time/timer.h"
#include "render/colour/colour_fade.h"
#include "render/colour/flicker_colour.h"
#include "render/device/render.h"
#include "render/geometry/matrix.h"
#include "world/environment/env_instance.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// An inner cone equal to the outer one above this is made 20 degrees narrower.
constexpr float kMinConeGap = 0.34906587f;

D3DCOLORVALUE ToDevice(const CColour& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }
CColour FromDevice(const D3DCOLORVALUE& c) {
  CColour out;
  out.r = c.r;
  out.g = c.g;
  out.b = c.b;
  out.a = c.a;
  return out;
}
// Alpha keeps its sign. Direct3D accepts negative light colours, and such a light darkens what it
// reaches.
CColour Negated(const CColour& c) {
  CColour out = c;
  out.r = -c.r;
  out.g = -c.g;
  out.b = -c.b;
  return out;
}
// Sums are held to 0..1 per channel: 0.8 + 0.5 gives 1, and 0.2 - 0.5 gives 0.
CColour AddHeld(const CColour& a, const CColour& b) {
  CColour out;
  out.r = std::clamp(a.r + b.r, 0.0f, 1.0f);
  out.g = std::clamp(a.g + b.g, 0.0f, 1.0f);
  out.b = std::clamp(a.b + b.b, 0.0f, 1.0f);
  out.a = std::clamp(a.a + b.a, 0.0f, 1.0f);
  return out;
}

}  // namespace

// The order Y, X, Z matters as soon as two angles are non-zero. The result has unit length, which
// LightStrength needs to read a dot product as a cosine.
CVector3 LightDirectionFromAngles(const CVector3& angles) {
  CMatrix m;
  m.SetIdentity();
  m.RotateY(angles.y);
  m.RotateX(angles.x);
  m.RotateZ(angles.z);
  // The camera's forward axis for the same angles: column 2 of the rotation.
  CVector3 out{m.m[0][2], m.m[1][2], m.m[2][2]};
  const float len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
  if (len > 0.0f) {
    out.x /= len;
    out.y /= len;
    out.z /= len;
  }
  return out;
}

CLightTable::CLightTable(int capacity) {
  // Indices are stored in bytes and 255 is kNoLight, so the highest usable index is 254.
  Capacity = std::clamp(capacity, 0, 255);
  // One record is allocated even for a capacity of 0, so the pointer is valid; the loops still run
  // over Capacity.
  m_Records = new LightRecord[Capacity > 0 ? Capacity : 1];
  // The newest table becomes the current one. This precedes Reset, which clears the active list
  // only for the current table.
  s_Current = this;
  Lights = m_Records;
  Count = Capacity;
  ActiveCount = 0;
  Reset();
}

CLightTable::~CLightTable() {
  // The active list and the device lights are shared by index, so a table that has been superseded
  // must leave them alone.
  if (s_Current == this) {
    ClearActive();
    for (int i = 0; i < Capacity; ++i)
      if ((m_Records[i].Flags & kLightEnabledNow) && g_Device != nullptr)
        g_Device->LightEnable(static_cast<DWORD>(i), FALSE);
  }
  // The animators are owned through raw pointers that the record array does not free, so they go
  // before the array.
  for (int i = 0; i < Capacity; ++i) FreeRecord(m_Records[i]);
  delete SunFade;
  if (s_Current == this) {
    s_Current = nullptr;
    Lights = nullptr;
    Count = 0;
    ActiveCount = 0;
  }
  delete[] m_Records;
}

// Deleting null is harmless, so this works for records without animators. Clearing the pointers
// prevents a second delete when the record is freed again.
void CLightTable::FreeRecord(LightRecord& r) {
  delete r.Animation;
  delete r.Fade;
  r.Animation = nullptr;
  r.Fade = nullptr;
}

// Returns the table to empty while keeping its array. Settings such as the brightness limits, glow
// names and clocks are left as they are.
void CLightTable::Reset() {
  if (s_Current == this) ClearActive();
  for (int i = 0; i < Capacity; ++i) {
    // Must come before the assignment, which would overwrite the owned pointers and leak the
    // animators.
    FreeRecord(m_Records[i]);
    m_Records[i] = LightRecord{};
    m_Records[i].Index = static_cast<std::uint8_t>(i);
  }
  LightCount = 0;
  HighestUsed = -1;
  std::fill(std::begin(ChainHeads), std::end(ChainHeads), kNoLight);
  // kNoLight makes Update skip the special lights until CreateSpecialLights has run again.
  NightVisionIndex = FlashingLightIndex = NonDirLightIndex = kNoLight;
  SunIndex = 0;
  // A negative time marks the next Update as the first frame.
  LastTime = -1.0f;
}

// ---- Creation ---------------------------------------------------------------------

int CLightTable::Take(int index, D3DLIGHTTYPE type) {
  // kNoLight asks for the lowest free index. Any other index is taken as given, even if it is in
  // use, and its old light is replaced. Returns -1 when the table is full or the index lies
  // outside it. The caller must still link the record into a chain.
  if (index == kNoLight) {
    index = -1;
    for (int i = 0; i < Capacity && index < 0; ++i)
      if (!(m_Records[i].Flags & kLightOnDevice)) index = i;
  }
  if (index < 0 || index >= Capacity) return -1;
  LightRecord& r = m_Records[index];
  if (r.Flags & kLightOnDevice) {
    // A record read twice is replaced: take it out of its chain first.
    Unchain(index);
    // Balances the increment below, so replacing a light leaves the count unchanged.
    --LightCount;
  }
  FreeRecord(r);
  r = LightRecord{};
  r.Index = static_cast<std::uint8_t>(index);
  r.Flags = kLightOnDevice | kLightSwitchedOn;
  r.GlowSprite = DefaultGlow;
  D3DLIGHT8& l = r.Light;
  l.Type = type;
  l.Specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  l.Falloff = 1.0f;
  l.Attenuation0 = 1.0f;
  // A range so large that distance does not matter; the spot and point creators replace it with
  // their own.
  l.Range = kDirectionalRange;
  ++LightCount;
  // The upper bound for loops over the table. It may cover free records, so those loops test each
  // record.
  HighestUsed = std::max(HighestUsed, index);
  return index;
}

// Pushes the light at the head, so the newest light of a chain is visited first. The light must
// not be in a chain already, or overwriting Next would cut off the lights behind it. Chain numbers
// outside the table are clamped to the first or last chain.
void CLightTable::Chain(int i, int chain) {
  LightRecord& r = m_Records[i];
  r.Chain = static_cast<std::uint8_t>(std::clamp(chain, 0, kLightChains - 1));
  r.Next = ChainHeads[r.Chain];
  ChainHeads[r.Chain] = static_cast<std::uint8_t>(i);
}

// Searches all chains, because the link that leads to the light may be a chain head or another
// record's Next. Going through a pointer to the link handles both cases alike. A light in no chain
// is left unchanged.
void CLightTable::Unchain(int i) {
  for (std::uint8_t& head : ChainHeads) {
    for (std::uint8_t* link = &head; *link != kNoLight; link = &m_Records[*link].Next) {
      if (*link == i) {
        *link = m_Records[i].Next;
        m_Records[i].Next = kNoLight;
        return;
      }
    }
  }
}

// Theta and Phi are full cone angles, hence the halves. For 30 and 45 degrees the cosines are
// 0.966 and 0.924, the span is 0.042 and its inverse about 23.8. Equal cones have no span and
// store 0 instead of dividing by zero. Call this after any change to Theta or Phi, since
// LightStrength reads the stored values.
void CLightTable::StoreSpotCone(LightRecord& r) {
  r.CosInner = std::cos(r.Light.Theta * 0.5f);
  r.CosOuter = std::cos(r.Light.Phi * 0.5f);
  const float span = r.CosInner - r.CosOuter;
  r.InvConeSpan = span > 0.0f ? 1.0f / span : 0.0f;
}

int CLightTable::CreateDirectionalLight(const CVector3& position, const CVector3& angles, const CColour& diffuse,
                                        const CColour& ambient, const char*, int index) {
  const int i = Take(index, D3DLIGHT_DIRECTIONAL);
  if (i < 0) return -1;
  LightRecord& r = m_Records[i];
  // Take comes first because Limited needs the index: the NightVision light is exempt from the
  // brightness limits.
  r.StoredDiffuse = Limited(i, diffuse);
  r.StoredAmbient = Limited(i, ambient);
  Chain(i, 0);
  SetPosition(i, position);
  SetAngles(i, angles);
  ApplyColours(i);
  return i;
}

int CLightTable::CreateSpotLight(const CVector3& position, const CVector3& angles, const CColour& diffuse,
                                 const CColour& ambient, float inner, float outer, float range, const char*,
                                 int index) {
  const int i = Take(index, D3DLIGHT_SPOT);
  if (i < 0) return -1;
  LightRecord& r = m_Records[i];
  r.StoredDiffuse = Limited(i, diffuse);
  r.StoredAmbient = Limited(i, ambient);
  // Direct3D wants 0 <= Theta <= Phi <= pi, so both angles are capped at pi and the inner one at
  // the outer.
  float theta = std::min(inner * kDegToRad, kPi);
  const float phi = std::min(outer * kDegToRad, kPi);
  theta = std::min(theta, phi);
  // Keeps a soft edge between the cones: 45 and 45 degrees become 25 and 45. Equal cones of 20
  // degrees or less stay equal, because the subtraction would leave nothing or a negative angle.
  if (theta == phi && theta > kMinConeGap) theta = phi - kMinConeGap;
  r.Light.Theta = theta;
  r.Light.Phi = phi;
  StoreSpotCone(r);
  r.Light.Range = range;
  r.Light.Attenuation1 = 0.0f;
  // With a constant term of 1, the strength falls to 1 / (1 + 5) at the full range. A range of
  // 1000 gives 5 / 1000000 = 0.000005.
  r.Light.Attenuation2 = range > 0.0f ? 5.0f / (range * range) : 0.0f;
  Chain(i, 0);
  SetPosition(i, position);
  SetAngles(i, angles);
  ApplyColours(i);
  return i;
}

int CLightTable::CreatePointLight(const CVector3& position, const CColour& diffuse, const CColour& ambient,
                                  float range, const char*, int index) {
  const int i = Take(index, D3DLIGHT_POINT);
  if (i < 0) return -1;
  LightRecord& r = m_Records[i];
  r.StoredDiffuse = Limited(i, diffuse);
  r.StoredAmbient = Limited(i, ambient);
  r.Light.Range = range;
  r.Light.Attenuation1 = 0.0f;
  // The same fall-off as a spot light: one sixth of the strength is left at the full range.
  r.Light.Attenuation2 = range > 0.0f ? 5.0f / (range * range) : 0.0f;
  Chain(i, 0);
  SetPosition(i, position);
  ApplyColours(i);
  return i;
}

// Makes a light for the engine itself in the first free record, with no colour set here.
int CLightTable::CreateLight(int chain, D3DLIGHTTYPE type) {
  const int i = Take(kNoLight, type);
  if (i < 0) return -1;
  LightRecord& r = m_Records[i];
  // Replaces the flags from Take, so the light starts switched off and SelectLightsForSphere
  // passes over it until SetSwitchedOn.
  r.Flags = kLightOnDevice | kLightEngineMade | kLightRunTime;
  if (type != D3DLIGHT_DIRECTIONAL) r.Light.Range = 1000.0f;
  Chain(i, chain);
  Send(i);
  return i;
}

// ---- Device -----------------------------------------------------------------------

void CLightTable::Send(int i) const {
  // Without a device the record is still kept up to date, so the table works before one exists.
  if (g_Device != nullptr) g_Device->SetLight(static_cast<DWORD>(i), &m_Records[i].Light);
}

// ---- Placement --------------------------------------------------------------------

void CLightTable::PlaceAttached(LightRecord& r) {
  // Derives the shown position and direction from the stored ones. It does not send the light; the
  // caller does that after its other changes.
  D3DLIGHT8& l = r.Light;
  if (!(r.Flags & kLightAttached) || r.Instance == nullptr) {
    l.Position = D3DVECTOR{r.Position.x, r.Position.y, r.Position.z};
    const CVector3 d = LightDirectionFromAngles(r.Angles);
    l.Direction = D3DVECTOR{d.x, d.y, d.z};
    return;
  }
  // Instance space to world: p' = p x W (row vectors); directions by W's rotation.
  const CMatrix& w = r.Instance->GetWorldMatrix();
  CVector3 p{};
  w.TransformPoint(r.Position, &p);
  CVector3 d{};
  w.RotateVector(LightDirectionFromAngles(r.Angles), &d);
  // The world matrix may scale, so the direction is brought back to unit length.
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len > 0.0f) d = CVector3{d.x / len, d.y / len, d.z / len};
  l.Position = D3DVECTOR{p.x, p.y, p.z};
  l.Direction = D3DVECTOR{d.x, d.y, d.z};
}

// For an attached light the position is in the instance's space, and PlaceAttached turns it into
// world space.
void CLightTable::SetPosition(int i, const CVector3& position) {
  if (!Valid(i)) return;
  m_Records[i].Position = position;
  PlaceAttached(m_Records[i]);
  Send(i);
}

void CLightTable::SetAngles(int i, const CVector3& angles) {
  if (!Valid(i)) return;
  m_Records[i].Angles = angles;
  PlaceAttached(m_Records[i]);
  Send(i);
}

CVector3 CLightTable::GetPosition(int i) const { return Valid(i) ? m_Records[i].Position : CVector3{}; }
CVector3 CLightTable::GetAngles(int i) const { return Valid(i) ? m_Records[i].Angles : CVector3{}; }

// Gives the shown position, which includes an instance's transform or TransformLight, whereas
// GetPosition returns the stored one.
CVector3 CLightTable::GetWorldPosition(int i) const {
  if (!Valid(i)) return CVector3{};
  const D3DVECTOR& p = m_Records[i].Light.Position;
  return CVector3{p.x, p.y, p.z};
}

LightRecord* CLightTable::GetLight(int i) { return i >= 0 && i < Capacity ? &m_Records[i] : nullptr; }
const LightRecord* CLightTable::GetLight(int i) const { return i >= 0 && i < Capacity ? &m_Records[i] : nullptr; }

// Uses row vectors, so the translation sits in row 3 and is left out for the direction. The stored
// position and angles are untouched: the next PlaceAttached on this light undoes the transform,
// and repeated calls add up. The direction is not normalised, so the matrix should not scale.
void CLightTable::TransformLight(int i, const float matrix[4][4]) {
  if (!Valid(i)) return;
  D3DLIGHT8& l = m_Records[i].Light;
  // Copies are needed because the lines below overwrite the components they would otherwise still
  // read.
  const D3DVECTOR p = l.Position, d = l.Direction;
  l.Position.x = p.x * matrix[0][0] + p.y * matrix[1][0] + p.z * matrix[2][0] + matrix[3][0];
  l.Position.y = p.x * matrix[0][1] + p.y * matrix[1][1] + p.z * matrix[2][1] + matrix[3][1];
  l.Position.z = p.x * matrix[0][2] + p.y * matrix[1][2] + p.z * matrix[2][2] + matrix[3][2];
  l.Direction.x = d.x * matrix[0][0] + d.y * matrix[1][0] + d.z * matrix[2][0];
  l.Direction.y = d.x * matrix[0][1] + d.y * matrix[1][1] + d.z * matrix[2][1];
  l.Direction.z = d.x * matrix[0][2] + d.y * matrix[1][2] + d.z * matrix[2][2];
  Send(i);
}

// The stored position and angles are not converted. They are read as instance space once attached
// and as world space after detaching with null, so the light moves unless the caller sets them
// anew.
void CLightTable::AttachToInstance(int i, CEnvInstance* instance) {
  if (!Valid(i)) return;
  m_Records[i].Instance = instance;
  if (instance != nullptr)
    m_Records[i].Flags |= kLightAttached;
  else
    m_Records[i].Flags &= ~kLightAttached;
  PlaceAttached(m_Records[i]);
  Send(i);
}

// ---- Colour -----------------------------------------------------------------------

CColour CLightTable::Limited(int i, const CColour& c) const {
  // The NightVision light keeps its full colour whatever limits are set.
  if (i == NightVisionIndex) return c;
  CColour out = c;
  out.ClampBrightness(MinBrightness, MaxBrightness);
  return out;
}

// Rebuilds the shown colours from the stored ones. Negation is applied here and not in the stored
// colours, so switching it off brings back the exact original. This also discards any tint made by
// the AddTo or SetAll methods.
void CLightTable::ApplyColours(int i) {
  LightRecord& r = m_Records[i];
  r.Light.Diffuse = ToDevice(r.Flags & kLightDiffuseNegated ? Negated(r.StoredDiffuse) : r.StoredDiffuse);
  r.Light.Ambient = ToDevice(r.Flags & kLightAmbientNegated ? Negated(r.StoredAmbient) : r.StoredAmbient);
  Send(i);
}

void CLightTable::SetDiffuse(int i, const CColour& colour, float fadeTime) {
  if (!Valid(i)) return;
  LightRecord& r = m_Records[i];
  const CColour c = Limited(i, colour);
  // A fade needs the light's fade record: a light that has none gets its
  // animators now.
  if (fadeTime > 0.0f && r.Fade == nullptr) AttachAnimators(i);
  if (fadeTime > 0.0f && r.Fade != nullptr) {
    // The fade starts from the colour shown now, so a fade begun during another one does not jump.
    r.FadeColour = FromDevice(r.Light.Diffuse);
    r.Fade->Start(r.Flags & kLightDiffuseNegated ? Negated(c) : c, &r.FadeColour, fadeTime);
    // The stored colour takes the target at once, so a restore during the fade gives the end
    // colour. Update moves the shown colour.
    r.StoredDiffuse = c;
    r.Flags |= kLightFadeRunning;
    return;
  }
  r.StoredDiffuse = c;
  ApplyColours(i);
}

void CLightTable::SetColours(int i, const CColour& ambient, const CColour& diffuse, float fadeTime) {
  if (!Valid(i)) return;
  m_Records[i].StoredAmbient = Limited(i, ambient);
  // This resets the shown diffuse as well, so a fade in the next call starts from the stored
  // diffuse.
  ApplyColours(i);
  SetDiffuse(i, diffuse, fadeTime);
}

void CLightTable::SetAmbient(int i, const CColour& colour) {
  if (!Valid(i)) return;
  m_Records[i].StoredAmbient = Limited(i, colour);
  ApplyColours(i);
}

// Adds to the shown colour and leaves the stored one alone. Calls therefore accumulate until
// RestoreDiffuse or RestoreColours.
void CLightTable::AddToDiffuse(int i, const CColour& colour) {
  if (!Valid(i)) return;
  m_Records[i].Light.Diffuse = ToDevice(Limited(i, AddHeld(FromDevice(m_Records[i].Light.Diffuse), colour)));
  Send(i);
}

void CLightTable::AddToAmbient(int i, const CColour& colour) {
  if (!Valid(i)) return;
  m_Records[i].Light.Ambient = ToDevice(Limited(i, AddHeld(FromDevice(m_Records[i].Light.Ambient), colour)));
  Send(i);
}

void CLightTable::AddToColours(int i, const CColour& ambient, const CColour& diffuse) {
  AddToAmbient(i, ambient);
  AddToDiffuse(i, diffuse);
}

void CLightTable::RestoreColours(int i) {
  if (Valid(i)) ApplyColours(i);
}

void CLightTable::RestoreAmbient(int i) {
  if (!Valid(i)) return;
  // ApplyColours resets both colours, so the shown diffuse is saved and put back to keep its tint.
  const D3DCOLORVALUE diffuse = m_Records[i].Light.Diffuse;
  ApplyColours(i);
  m_Records[i].Light.Diffuse = diffuse;
  Send(i);
}

void CLightTable::RestoreDiffuse(int i) {
  if (!Valid(i)) return;
  const D3DCOLORVALUE ambient = m_Records[i].Light.Ambient;
  ApplyColours(i);
  m_Records[i].Light.Ambient = ambient;
  Send(i);
}

// A temporary tint: the stored colours stay, and RestoreAllColours brings them back.
void CLightTable::SetAllColours(const CColour& diffuse, const CColour& ambient) {
  for (int i = 0; i <= HighestUsed; ++i)
    if (Valid(i)) {
      m_Records[i].Light.Diffuse = ToDevice(Limited(i, diffuse));
      m_Records[i].Light.Ambient = ToDevice(Limited(i, ambient));
      Send(i);
    }
}

void CLightTable::AddToAllColours(const CColour& diffuse, const CColour& ambient) {
  for (int i = 0; i <= HighestUsed; ++i)
    if (Valid(i)) AddToColours(i, ambient, diffuse);
}

void CLightTable::RestoreAllColours() {
  for (int i = 0; i <= HighestUsed; ++i)
    if (Valid(i)) ApplyColours(i);
}

// Puts the mean of the three channels into green: (0.9, 0.6, 0.3) becomes (0, 0.6, 0). It reads
// the stored colours, so repeated calls give the same result, and RestoreAllColours undoes it.
void CLightTable::SetAllGreen() {
  for (int i = 0; i <= HighestUsed; ++i) {
    if (!Valid(i)) continue;
    LightRecord& r = m_Records[i];
    const CColour& a = r.StoredAmbient;
    const CColour& d = r.StoredDiffuse;
    r.Light.Ambient = D3DCOLORVALUE{0.0f, (a.r + a.g + a.b) / 3.0f, 0.0f, r.Light.Ambient.a};
    r.Light.Diffuse = D3DCOLORVALUE{0.0f, (d.r + d.g + d.b) / 3.0f, 0.0f, r.Light.Diffuse.a};
    Send(i);
  }
}

void CLightTable::SetDiffuseNegated(int i, bool on) {
  if (!Valid(i)) return;
  if (on)
    m_Records[i].Flags |= kLightDiffuseNegated;
  else
    m_Records[i].Flags &= ~kLightDiffuseNegated;
  ApplyColours(i);
}

void CLightTable::SetAmbientNegated(int i, bool on) {
  if (!Valid(i)) return;
  if (on)
    m_Records[i].Flags |= kLightAmbientNegated;
  else
    m_Records[i].Flags &= ~kLightAmbientNegated;
  ApplyColours(i);
}

void CLightTable::SetFlare(int i, bool on, float size) {
  if (!Valid(i)) return;
  if (on)
    m_Records[i].Flags |= kLightHasFlare;
  else
    m_Records[i].Flags &= ~kLightHasFlare;
  m_Records[i].FlareSize = size;
}

// Colours already stored keep their old limits; the new ones apply from the next colour set.
void CLightTable::SetBrightnessLimits(float low, float high) {
  MinBrightness = low;
  MaxBrightness = high;
}

// ---- Animation --------------------------------------------------------------------

void CLightTable::AttachAnimators(int i) {
  // Existing animators are kept, so calling this again neither leaks nor resets them. The record
  // owns both objects and FreeRecord deletes them.
  if (!Valid(i)) return;
  LightRecord& r = m_Records[i];
  if (r.Fade == nullptr) r.Fade = new CColourFade;
  if (r.Animation == nullptr) r.Animation = new CFlickerColour;
  r.Flags |= kLightOwnsFade | kLightOwnsAnimation;
}

void CLightTable::AnimateColour(int i, float interval, float activeDuration, float restDuration,
                                const CColour* first, const CColour* second, int mode) {
  // Does nothing for a light without an animator, so AttachAnimators must have been called before.
  if (!Valid(i) || m_Records[i].Animation == nullptr) return;
  LightRecord& r = m_Records[i];
  // Removes tints first, so that a null colour below takes the resting diffuse or ambient,
  // negation included.
  RestoreColours(i);
  const CColour a = first != nullptr ? *first : FromDevice(r.Light.Diffuse);
  const CColour b = second != nullptr ? *second : FromDevice(r.Light.Ambient);
  r.Animation->Init(a, b, interval, activeDuration, restDuration, static_cast<std::uint32_t>(mode));
  r.Flags |= kLightAnimating;
}

void CLightTable::StopColourAnimation(int i) {
  if (!Valid(i)) return;
  // Brings back the resting colour, since the animation left its last colour in the shown diffuse.
  // The animator is kept for the next start.
  RestoreColours(i);
  m_Records[i].Flags &= ~kLightAnimating;
}

// ---- Chains -----------------------------------------------------------------------

void CLightTable::DropUnattachedLights() {
  for (std::uint8_t& head : ChainHeads) {
    // Points at the link that leads to the current light. After a removal it already leads to the
    // next light, so it advances only past lights that are kept.
    std::uint8_t* link = &head;
    while (*link != kNoLight) {
      LightRecord& r = m_Records[*link];
      if (r.Flags & kLightAttached) {
        link = &r.Next;
        continue;
      }
      const int i = *link;
      *link = r.Next;
      if (r.Flags & kLightEnabledNow) {
        // Take it off the device and out of the active list.
        for (int k = 0; k < ActiveCount; ++k)
          if (Active[k] == i) {
            // Closes the gap and keeps the order of the remaining active lights.
            std::copy(Active + k + 1, Active + ActiveCount, Active + k);
            --ActiveCount;
            break;
          }
        if (g_Device != nullptr) g_Device->LightEnable(static_cast<DWORD>(i), FALSE);
      }
      // The link was moved on before this, because clearing the record loses its Next. Freeing
      // must also precede the clearing, or the animators would leak.
      FreeRecord(r);
      r = LightRecord{};
      r.Index = static_cast<std::uint8_t>(i);
      --LightCount;
    }
  }
}

// ---- Range ------------------------------------------------------------------------

float CLightTable::GetRange(int i) const { return Valid(i) ? m_Records[i].Light.Range : 0.0f; }

// Directional lights have no distance fall-off, so they are left alone.
void CLightTable::SetRange(int i, float range) {
  if (!Valid(i) || m_Records[i].Light.Type == D3DLIGHT_DIRECTIONAL) return;
  D3DLIGHT8& l = m_Records[i].Light;
  // The attenuation keeps its shape over d / range: a1 x range and a2 x range^2 stay.
  if (l.Range > 0.0f && range > 0.0f) {
    // Doubling the range gives k = 0.5: Attenuation1 is halved and Attenuation2 quartered, so the
    // strength at the edge of the range stays the same.
    const float k = l.Range / range;
    l.Attenuation1 *= k;
    l.Attenuation2 *= k * k;
  }
  l.Range = range;
  Send(i);
}

// The scales are independent of the range: 1, 0 and 5 at a range of 10 give 1, 0 and 0.05. Set the
// range first, since a range of 0 stores zeros that a later SetRange cannot scale back.
void CLightTable::SetAttenuation(int i, float att0, float att1Scale, float att2Scale) {
  if (!Valid(i)) return;
  D3DLIGHT8& l = m_Records[i].Light;
  l.Attenuation0 = att0;
  // A zero range has no fall-off to scale.
  l.Attenuation1 = l.Range > 0.0f ? att1Scale / l.Range : 0.0f;
  l.Attenuation2 = l.Range > 0.0f ? att2Scale / (l.Range * l.Range) : 0.0f;
  Send(i);
}

// ---- Switching --------------------------------------------------------------------

void CLightTable::SetSwitchedOn(int i, bool on) {
  // Changes the flag alone. For a light with a time window, Update sets the flag again from the
  // hour.
  if (!Valid(i)) return;
  if (on)
    m_Records[i].Flags |= kLightSwitchedOn;
  else
    m_Records[i].Flags &= ~kLightSwitchedOn;
}

bool CLightTable::IsSwitchedOn(int i) const { return Valid(i) && (m_Records[i].Flags & kLightSwitchedOn); }

// Walks the chains from 0 upwards and stops when the active list is full, so lights in low chains
// take precedence over those in high ones. Results are added to the list already there.
int CLightTable::SelectLightsForSphere(const CVector3& centre, float radius) {
  for (std::uint8_t head : ChainHeads) {
    for (int i = head; i != kNoLight; i = m_Records[i].Next) {
      if (ActiveCount >= kMaxActive) return ActiveCount;
      const LightRecord& r = m_Records[i];
      if (!(r.Flags & kLightSwitchedOn)) continue;
      // Reaches the sphere when |p - c|^2 <= (range + radius)^2 + 0.0001 (double: the
      // directional range squared is near the float limit).
      const double dx = r.Light.Position.x - centre.x, dy = r.Light.Position.y - centre.y,
                   dz = r.Light.Position.z - centre.z;
      const double reach = static_cast<double>(r.Light.Range) + radius;
      if (r.Light.Type != D3DLIGHT_DIRECTIONAL && dx * dx + dy * dy + dz * dz > reach * reach + 0.0001) continue;
      AddActive(i);
    }
  }
  return ActiveCount;
}

// Returns 0..1 from distance and cone alone; GetStrongestLights multiplies in the colour.
// Directional lights count fully everywhere.
float CLightTable::LightStrength(int i, const CVector3& point, float radius) const {
  if (i < 0 || i >= Capacity) return 0.0f;
  const LightRecord& r = m_Records[i];
  const D3DLIGHT8& l = r.Light;
  if (l.Type == D3DLIGHT_DIRECTIONAL) return 1.0f;
  if (r.Flags & kLightNoStrength) return 0.0f;
  const float dx = point.x - l.Position.x, dy = point.y - l.Position.y, dz = point.z - l.Position.z;
  const float centre = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Measures from a point between the sphere's centre and its surface, set by SurfaceBlend, and
  // not below 0 when the light is inside.
  const float d = std::max(0.0f, centre - radius * SurfaceBlend);
  if (d > l.Range) return 0.0f;
  // Point: 1 / (a0 + a1 d + a2 d^2).
  const float denominator = l.Attenuation0 + l.Attenuation1 * d + l.Attenuation2 * d * d;
  // A denominator of 0 or less would give an infinite or negative strength, so it counts as full.
  float s = denominator > 0.0f ? 1.0f / denominator : 1.0f;
  if (l.Type == D3DLIGHT_SPOT) {
    // Cosine of the angle between the spot axis and the way to the point.
    const float c = centre > 0.0f ? (dx * l.Direction.x + dy * l.Direction.y + dz * l.Direction.z) / centre : 1.0f;
    if (c <= r.CosOuter) return 0.0f;
    // Fades linearly in the cosine between the cones: halfway from CosOuter to CosInner gives a
    // factor of 0.5. Inside the inner cone the strength is not reduced.
    if (c < r.CosInner) s *= (c - r.CosOuter) * r.InvConeSpan;
  }
  return std::clamp(s, 0.0f, 1.0f);
}

// Ranks the active lights by strength times mean colour and returns the sum of the kept weights.
// Unused slots hold kNoLight with weight 0; they come first, so a single light lands in out[2].
// The caller must have filled the active list.
float CLightTable::GetStrongestLights(const CVector3& point, float radius, std::uint8_t out[3], float weights[3],
                                      bool* sunActive) const {
  for (int k = 0; k < 3; ++k) {
    out[k] = kNoLight;
    weights[k] = 0.0f;
  }
  if (sunActive != nullptr) *sunActive = false;
  if (ActiveCount == 0)
    return (AverageColour.r + AverageColour.g + AverageColour.b) * (2.0f / 3.0f);
  // Keep the three largest in ascending order: out[2] is the strongest.
  for (int k = 0; k < ActiveCount; ++k) {
    const int i = Active[k];
    if (i == SunIndex && sunActive != nullptr) *sunActive = true;
    const D3DLIGHT8& l = m_Records[i].Light;
    const float colour = (l.Diffuse.r + l.Diffuse.g + l.Diffuse.b + l.Ambient.r + l.Ambient.g + l.Ambient.b) / 6.0f;
    const float w = LightStrength(i, point, radius) * colour;
    // The second test lets a light with a weight of 0 or less still take an empty slot.
    if (w <= weights[0] && out[0] != kNoLight) continue;
    int slot = 0;
    // Shifts weaker entries and empty slots down to make room. With 0.3 and 0.5 in slots 1 and 2,
    // a new 0.4 moves 0.3 to slot 0 and takes slot 1.
    while (slot < 2 && (w > weights[slot + 1] || out[slot + 1] == kNoLight)) {
      weights[slot] = weights[slot + 1];
      out[slot] = out[slot + 1];
      ++slot;
    }
    weights[slot] = w;
    out[slot] = static_cast<std::uint8_t>(i);
  }
  return weights[0] + weights[1] + weights[2];
}

// ---- Glows ------------------------------------------------------------------------

void CLightTable::SetGlowSprites(const char* const* names, int count) {
  // Keeps the pointer and does not copy the names, so the array must outlive its use here. Lights
  // created earlier keep the sprite number they have.
  GlowNames = names;
  GlowCount = names != nullptr ? count : 0;
  DefaultGlow = 0;
  for (int k = 0; k < GlowCount; ++k)
    if (names[k] != nullptr && std::strcmp(names[k], "IMAGE_GLOW") == 0) DefaultGlow = k;
}

bool CLightTable::FindGlowSprite(const char* name, int* id) const {
  *id = DefaultGlow;
  // The output is set to the default before the search, so it is usable even when false is
  // returned.
  if (GlowCount == 0) return true;  // no sprite table: every light takes the default
  for (int k = 0; k < GlowCount && name != nullptr; ++k)
    if (GlowNames[k] != nullptr && std::strcmp(GlowNames[k], name) == 0) {
      *id = k;
      return true;
    }
  return false;
}

// ---- Special lights ---------------------------------------------------------------

void CLightTable::CreateSpecialLights() {
  // The special lights go into the last chain, which the selection visits last. If the table is
  // full, the index keeps its value and Update skips a light that was never made.
  if (SunFade == nullptr) SunFade = new CColourFade;
  int i = CreateLight(kLightChains - 1, D3DLIGHT_SPOT);
  if (i >= 0) {
    NightVisionIndex = static_cast<std::uint8_t>(i);
    m_Records[i].StoredDiffuse = CColour{1.0f, 1.0f, 1.0f, 1.0f};
    // Set after CreateLight sent the light; Update sends the record again with this colour.
    m_Records[i].Light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  }
  i = CreateLight(kLightChains - 1, D3DLIGHT_SPOT);
  if (i >= 0) {
    FlashingLightIndex = static_cast<std::uint8_t>(i);
    m_Records[i].Light.Theta = 20.0f * kDegToRad;
    m_Records[i].Light.Phi = 40.0f * kDegToRad;
    // The angles were written directly, so the cosines used by LightStrength must be renewed.
    StoreSpotCone(m_Records[i]);
  }
  i = CreateLight(kLightChains - 1, D3DLIGHT_DIRECTIONAL);
  if (i >= 0) NonDirLightIndex = static_cast<std::uint8_t>(i);
}

void CLightTable::SetNightVision(float inner, float outer, const float attenuation[3], float rangeFactor) {
  // The values are just stored; the next Update puts them into the light and sends it.
  NightVisionInner = inner;
  NightVisionOuter = outer;
  std::copy(attenuation, attenuation + 3, NightVisionAttenuation);
  NightVisionRangeFactor = rangeFactor;
}

void CLightTable::SetClocks(const CTimer* gameClock, float (*timeOfDay)()) {
  // Both may be null: without the game clock the time stays 0, and without the time of day the
  // time windows are not applied.
  m_GameClock = gameClock;
  m_TimeOfDay = timeOfDay;
}

void CLightTable::Update(const CVector3& cameraPosition, const CVector3& cameraAngles, const CVector3& cameraForward,
                         float cameraFar) {
  // 1. The NightVision spot sits behind the eye, looking where it looks.
  if (NightVisionIndex != kNoLight) {
    LightRecord& r = m_Records[NightVisionIndex];
    // Starting behind the eye lets the cone already have some width where the view begins.
    r.Position = CVector3{cameraPosition.x - NightVisionBehind * cameraForward.x,
                          cameraPosition.y - NightVisionBehind * cameraForward.y,
                          cameraPosition.z - NightVisionBehind * cameraForward.z};
    r.Angles = cameraAngles;
    D3DLIGHT8& l = r.Light;
    // The range follows the far plane, so the attenuation scales must be divided by it anew each
    // frame.
    l.Range = cameraFar * NightVisionRangeFactor;
    l.Theta = std::min(NightVisionInner * kDegToRad, kPi);
    l.Phi = std::min(NightVisionOuter * kDegToRad, kPi);
    l.Falloff = NightVisionFalloff;
    l.Attenuation0 = NightVisionAttenuation[0];
    l.Attenuation1 = l.Range > 0.0f ? NightVisionAttenuation[1] / l.Range : 0.0f;
    l.Attenuation2 = l.Range > 0.0f ? NightVisionAttenuation[2] / (l.Range * l.Range) : 0.0f;
    StoreSpotCone(r);
    PlaceAttached(r);
    Send(NightVisionIndex);
  }

  // 2. Time step (0.5 s on the first frame).
  const std::uint32_t ms = m_GameClock != nullptr ? m_GameClock->GetGameTime() : 0;
  const float now = static_cast<float>(ms) * 0.001f;
  // A fade needs a step, and the first frame has no earlier time to subtract.
  const float dt = LastTime < 0.0f ? 0.5f : now - LastTime;
  LastTime = now;
  const float hour = m_TimeOfDay != nullptr ? m_TimeOfDay() : -1.0f;

  // 3. Per light: animation, fade, time window, attachment.
  for (int i = 0; i <= HighestUsed; ++i) {
    LightRecord& r = m_Records[i];
    if (!(r.Flags & kLightOnDevice)) continue;
    // Gathers the changes so that a light is sent at most once in this loop, and not at all if
    // nothing changed.
    bool send = false;
    if ((r.Flags & kLightAnimating) && r.Animation != nullptr) {
      r.Animation->Update(now);
      CColour c;
      r.Animation->GetColour(&c);
      r.Light.Diffuse = ToDevice(c);
      send = true;
    }
    // Runs after the animation, so the fade decides the diffuse when both are active.
    if ((r.Flags & kLightFadeRunning) && r.Fade != nullptr) {
      r.Fade->Update(dt);
      // A null Target marks a finished fade. The colour is still copied below, so the last step is
      // shown.
      if (r.Fade->Target == nullptr) r.Flags &= ~kLightFadeRunning;
      r.Light.Diffuse = ToDevice(r.FadeColour);
      send = true;
    }
    if ((r.Flags & kLightTimeWindow) && hour >= 0.0f) {
      // A window whose start lies after its end wraps past midnight.
      const bool inside = r.WindowStart <= r.WindowEnd ? hour >= r.WindowStart && hour <= r.WindowEnd
                                                       : hour >= r.WindowStart || hour <= r.WindowEnd;
      if (inside)
        r.Flags |= kLightSwitchedOn;
      else
        r.Flags &= ~kLightSwitchedOn;
    }
    // Runs after the time window, so a light switched on in this frame is placed at once. Lights
    // that are off keep their last placement.
    if ((r.Flags & kLightAttached) && (r.Flags & kLightSwitchedOn) && r.Instance != nullptr) {
      const D3DVECTOR keepPosition = r.Light.Position, keepDirection = r.Light.Direction;
      PlaceAttached(r);
      // A directional light follows the instance's rotation alone, and a point light its position
      // alone; PlaceAttached writes both, so the other one is put back.
      if (r.Light.Type == D3DLIGHT_DIRECTIONAL) r.Light.Position = keepPosition;
      if (r.Light.Type == D3DLIGHT_POINT) r.Light.Direction = keepDirection;
      send = true;
    }
    if (send) Send(i);
  }

  // 4. The average colour: half of the sun's ambient plus diffuse.
  if (SunIndex < Capacity && (m_Records[SunIndex].Flags & kLightOnDevice)) {
    const D3DLIGHT8& sun = m_Records[SunIndex].Light;
    AverageColour.r = (sun.Ambient.r + sun.Diffuse.r) * 0.5f;
    AverageColour.g = (sun.Ambient.g + sun.Diffuse.g) * 0.5f;
    AverageColour.b = (sun.Ambient.b + sun.Diffuse.b) * 0.5f;
    AverageColour.a = 1.0f;
    AverageARGB = AverageColour.ToARGB();
  }

  // 5. The FlashingLight turns once every 750 ms and nods.
  if (FlashingLightIndex != kNoLight) {
    // At 375 ms the phase is 0.5, which gives a pitch of 0 and a turn of 180 degrees. The pitch
    // runs from -40 to nearly 40 within a turn and then starts over.
    const float phase = static_cast<float>(ms % 750u) / 750.0f;
    LightRecord& r = m_Records[FlashingLightIndex];
    r.Angles = CVector3{40.0f * std::sin((phase - 0.5f) * kPi), 360.0f * phase, 0.0f};
    PlaceAttached(r);
    Send(FlashingLightIndex);
  }

  // 6. The NonDirLight lights everything with the average colour.
  if (NonDirLightIndex != kNoLight) {
    // Must follow step 4 to use this frame's average. Only the ambient is set, so the light's
    // direction plays no part in it.
    m_Records[NonDirLightIndex].Light.Ambient = ToDevice(AverageColour);
    Send(NonDirLightIndex);
  }
}
