/*
 * Turns a soldier's live state into pages of text and draws the chosen page on screen beside him.
 * DrawGruntDebugPages walks the active soldiers and hands each to GruntDebugDump, which rejects
 * those too far away or off the view, asks GruntDebugPageLines for the strings and draws them one
 * below the other. The page builders append to a vector and know nothing of fonts or the camera,
 * so the same lines can be had without drawing. The page number and the on/off switch are globals
 * that this code reads and does not set, and they hold for all soldiers at once.
 */
#include "units/soldier/grunt_debug_dump.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "render/2d/world_to_screen.h"
#include "render/2d/font.h"
#include "render/geometry/camera.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_names.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/objects/chlo_manager.h"

// Zero-based. GruntDebugDump compares it unsigned with kGruntDebugPages, so a value stepped down
// below 0 wraps to a huge one and draws nothing.
std::uint32_t g_GruntDebugPage = 0;
// Zero draws nothing. DrawGruntDebugPages tests it and GruntDebugDump does not, so a direct call
// to the latter draws whatever this holds.
std::uint32_t g_GruntDebugShown = 0;

namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Added to the soldier's y in world space before the projection, so the text starts above his
// position and not on it.
constexpr float kAnchorLift = 200.0f;
// Bounds both walks over the sides, together with the manager's own Sides(): units of side 4 and
// up are neither counted as watchers nor drawn.
constexpr int kDumpSides = 4;

// A line longer than 255 characters is cut, since vsnprintf keeps the last of the 256 bytes for
// the terminator. The arguments pass through an ellipsis, so each must match its conversion
// exactly; a std::string cannot be passed, which is why callers join those with + instead.
std::string Format(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// A float passed through an ellipsis becomes a double anyway; this writes the conversion out and
// changes no value.
double D(float v) { return static_cast<double>(v); }

const char* StanceLine(int stance) {
  switch (stance) {
    case STANCE_CRAWL: return "Movement mode crawl";
    case STANCE_KNEEL: return "Movement mode kneel";
    case STANCE_WALK: return "Movement mode walk";
    case STANCE_RUN: return "Movement mode run";
    case STANCE_KNEEL_RUN: return "Movement mode kneel run";
    default: return "Movement mode is weird!";
  }
}

const char* AlertnessLine(int alertness) {
  switch (alertness) {
    case SLEEPING: return "Alertness : SLEEPING";
    case PASSIVE: return "Alertness : PASSIVE";
    case ALERT: return "Alertness : ALERT";
    case ALARMED: return "Alertness : ALARMED";
    default: return "Alertness: WEIRD VALUE!";
  }
}

const char* TrueFalse(bool b) { return b ? "TRUE" : "FALSE"; }

// Living units of the other sides whose current target is the soldier, and
// those that hold it in their awareness.
void CountWatchers(CHLOGrunt* s, int* attacking, int* viewing) {
  *attacking = *viewing = 0;
  // The counts are zeroed before this return, so callers may read both even when there is no
  // manager.
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < kDumpSides && side < g_HLOManager->Sides(); ++side) {
    // Only the side number is compared. Hostility is not asked about, so a unit of a friendly
    // other side counts as well.
    if (side == s->Side) continue;
    for (int kind : {HLO_GRUNT, HLO_VEHICLE})
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) {
        // The list hands out plain world objects; one that is no unit gives null here and is
        // passed over.
        auto* u = dynamic_cast<CUnit*>(o);
        if (u == nullptr || u->IsDead()) continue;
        // The two counts overlap: a unit that both targets the soldier and is aware of him adds to
        // each. Three aware units, one of them targeting him, give attacking 1 and viewing 3, so
        // the two must not be added up.
        if (u->currentTarget == s) ++*attacking;
        if (u->IsAwareOf(s)) ++*viewing;
      }
  }
}

// Takes the template's name when there is one, else the name hash as eight hex digits (0xAB gives
// "000000AB"). A null instance gives an empty string.
std::string TemplateName(const CEnvInstance* i) {
  if (i == nullptr) return "";
  if (i->Template != nullptr && !i->Template->ObjectName.empty()) return i->Template->ObjectName;
  return Format("%08X", i->NameHash);
}

void Page0(CHLOGrunt* s, std::vector<std::string>& out) {
  const std::uint32_t now = UnitGameTime();
  out.push_back("Action : " + GruntActionName(s->action));
  out.push_back("Order : " + GruntOrderName(s->order));
  out.push_back(Format("Dest : %2.2f,%2.2f,%2.2f", D(s->destination.x), D(s->destination.y), D(s->destination.z)));
  out.push_back(Format("Formation Pos : %2.2f,%2.2f,%2.2f", D(s->formationPosition.x), D(s->formationPosition.y),
                       D(s->formationPosition.z)));
  out.push_back(Format("Waypoint ID : %d", s->waypoint));
  out.push_back(AlertnessLine(s->alertness));
  out.push_back(Format("Time last saw an enemy : %d", static_cast<int>(s->lastTargetSeenTime)));
  // The mumble time is shared by all soldiers, so each one's page shows the same value; the
  // current time follows the slash for comparison.
  out.push_back(Format("Time next mumble : %d/%d", static_cast<int>(g_GruntGlobals.NextMumbleTime), static_cast<int>(now)));
  out.push_back(Format("Distance TO nearest enemy %.2f", D(s->nearestEnemyDistance)));
  // talkingTime is read as the moment the talking ends: 1 while it lies ahead of now, 0 once now
  // reaches it.
  out.push_back(Format("Talking? : %d", s->talkingTime > now ? 1 : 0));
  int attacking = 0, viewing = 0;
  CountWatchers(s, &attacking, &viewing);
  if (attacking > 0) out.push_back("BEING TARGETTED!");
  out.push_back((s->unitFlags & UNITF_IGNORE_DISTRACTIONS) ? "IGNORING DISTRACTIONS!" : "NOT ignoring distractions");
}

void Page1(CHLOGrunt* s, std::vector<std::string>& out) {
  const CVector3 p = s->GetPosition();
  CVector3 r{};
  s->GetRotation(r);
  out.push_back(Format("Player num: %d", static_cast<int>(s->Side)));
  out.push_back(Format("Unique ID : %d", s->Id));
  out.push_back(Format("Pos : %2.6f,%2.6f,%2.6f", D(p.x), D(p.y), D(p.z)));
  out.push_back(Format("Rot: %.2f,%.2f,%.2f", D(r.x), D(r.y), D(r.z)));
  // The cast drops the fraction, so a living soldier with 0.01 health reads 0 here. Page7 prints
  // two decimals and shows 0.01.
  out.push_back(Format("Life : %d", static_cast<int>(s->health)));
  // May be negative: TakeDamage sets a civilian's death time 180000 back, so one killed at 60000
  // wraps in unsigned arithmetic and prints as -120000.
  out.push_back(Format("Time of death : %d", static_cast<int>(s->deathTime)));
  const char* level = ExperienceLevelName(static_cast<std::uint32_t>(s->experienceLevel));
  // The temporary string from to_string lives until the end of this whole statement, long enough
  // for Format to copy its characters.
  out.push_back(Format("Experience level : %s",
                       level != nullptr ? level : std::to_string(s->experienceLevel).c_str()));
  out.push_back(Format("Total XPs : %4d", s->experiencePoints));
  if ((s->unitFlags & UNITF_FROZEN) != 0) out.push_back("*** FROZEN ***");
  // A soldier with a player gets this line in place of the UNITF_AI_ON state, so his flag is not
  // seen on this page; Page7 shows it for everyone.
  if (s->player != nullptr)
    out.push_back("Never EXCLUDED!!! - Better be a bloody good reason for this!!!");
  else
    out.push_back((s->unitFlags & UNITF_AI_ON) != 0 ? "INCLUDED" : "EXCLUDED");
  if ((s->unitFlags & UNITF_STAYS_PUT) != 0) out.push_back("WARNING: IGNORING ORDER CHANGES !!!!");
  // Both parts are needed: the order FOLLOW_WAYPOINTS with a negative waypoint still reads as not
  // sticking.
  out.push_back(s->order == FOLLOW_WAYPOINTS && s->waypoint >= 0 ? "** sticking to waypoints **"
                                                                  : "NOT sticking to waypoints");
  out.push_back("CEnvInstance name : " + TemplateName(s->Instance));
  if (s->GroundRoot != nullptr)
    out.push_back("Zone : " + TemplateName(s->GroundRoot));
  else
    out.push_back("Zone : NOT IN A ZONE");
}

void Page2(CHLOGrunt* s, std::vector<std::string>& out) {
  out.push_back(s->IsDead() || (s->Flags & HLOF_ACTIVE) == 0 ? "Cannot be targetted" : "Can be targetted");
  out.push_back(Format("Can see %d targets", s->CountAwareness()));
  out.push_back(s->currentTarget == nullptr ? "Has NO Enemy" : "Has An Enemy");
  // Empty slots are skipped but the slot number is kept, so with slots 0 and 2 filled the page
  // lists Target 0 and Target 2.
  for (int i = 0; i < 3; ++i) {
    const UnitAwareness& a = s->awareness[i];
    if (a.Target == nullptr) continue;
    out.push_back(Format("Target %d - ID: %d Concern %.2f", i, a.Target->Id, D(a.Level)));
    out.push_back(Format("Time became a threat %d", static_cast<int>(a.FullAwareTime)));
  }
  int attacking = 0, viewing = 0;
  CountWatchers(s, &attacking, &viewing);
  out.push_back(Format("Being attacked by %d enemies", attacking));
  out.push_back(Format("Being viewed by %d enemies", viewing));
  out.push_back("Target Joint : " + GruntJointName(s->targetJoint));
  out.push_back("Search Joint : " + GruntJointName(s->searchJoint));
  out.push_back(Format("Fire at will: %d", (s->unitFlags & UNITF_FIRE_AT_WILL) != 0 ? 1 : 0));
  out.push_back(Format("Holding fire: %d", (s->unitFlags & UNITF_HOLDING_FIRE) != 0 ? 1 : 0));
  out.push_back(Format("Vision Range : %f", D(s->viewRange)));
}

void Page3(CHLOGrunt* s, std::vector<std::string>& out) {
  out.push_back(StanceLine(s->stance));
  out.push_back(Format("Movement State : %d", s->movementState));
  out.push_back(Format("Upper Body State : %d", s->upperBodyState));
  const CVector3& control = s->moveController.MoveVector;
  out.push_back(Format("Control vec: %f,%f", D(control.x), D(control.z)));
  out.push_back(Format("Aim vec: %f,%f", D(s->headRotationOffset.x), D(s->headRotationOffset.y)));
  const CAnimObject* anim = s->GetAnimObject();
  // Stands in for both channels when the soldier has no animation object, so the lines below need
  // no null tests. It must stay a named local, because body and upper may refer to it until the
  // function ends.
  const AnimChannel none{};
  const AnimChannel& body = anim != nullptr ? anim->GetChannel(0) : none;
  const AnimChannel& upper = anim != nullptr ? anim->GetChannel(1) : none;
  const std::uint32_t flags = s->Instance != nullptr ? static_cast<std::uint32_t>(s->Instance->Flags) : 0u;
  // Finished means either that the channel is not running or that its animation has reached its
  // end.
  out.push_back(Format("Upper Body Anim Finished: %s", TrueFalse(upper.Active == 0 || upper.Ended != 0)));
  out.push_back(Format("Upper Body Anim Blending: %d", upper.Blending));
  out.push_back(Format("blending %d frame:%2.2f IFLAGS=$%x", body.Blending, D(body.CurrentFrame), flags));
  out.push_back(Format("Upper body blending %d frame:%2.2f IFLAGS=$%x", upper.Blending, D(upper.CurrentFrame), flags));
  out.push_back(Format("desired hit direction (spinning from hit):%f", D(s->bodyTilt[0])));
  out.push_back(Format("Idle anim bit: %d", (s->unitFlags & UNITF_IDLE_ANIMATION) != 0 ? 1 : 0));
  out.push_back(Format("Anim set bit: %d", (s->unitFlags & UNITF_ALTERNATIVE_SET) != 0 ? 1 : 0));
  out.push_back(Format("Do hand signal (whole squad version)?: %d", s->squadWord));
  out.push_back(Format("Accel: %.2f", D(s->moveValue)));
  out.push_back(Format("Speed: %.2f", D(s->speed)));
  out.push_back(Format("Strafe speed: %.2f", D(s->moveController.Velocity.x)));
  out.push_back(Format("Turn speed: %.2f", D(s->moveTurnRate)));
}

void Page4(CHLOGrunt* s, std::vector<std::string>& out) {
  // Without an instance the flags are taken as not collidable, so both answers below come out 0.
  const std::uint32_t flags = s->Instance != nullptr ? s->Instance->Flags : INSTF_NOT_COLLIDABLE;
  const bool collides = (flags & (INSTF_NOT_COLLIDABLE | INSTF_DISABLED)) == 0;
  out.push_back(Format("Collision Strength %.2f", D(s->moveController.Spheres[0].Radius)));
  out.push_back(Format("Can be hit by ray : %d", collides ? 1 : 0));
  // These answers are worked out from flags; no ray or sphere is cast. The sphere line also asks
  // for a living soldier, so a dead body whose instance still collides reads 1 for the ray and 0
  // for the sphere.
  out.push_back(Format("Can be hit by sphere : %d", collides && !s->IsDead() ? 1 : 0));
  out.push_back(s->speed > 0.0f ? "MOVING" : "STILL");
}

void Page5(CHLOGrunt* s, std::vector<std::string>& out) {
  const std::uint32_t now = UnitGameTime();
  const CVector3& r = s->recoil;
  out.push_back(Format("Recoil: %.2f,%.2f,%.2f", D(r.x), D(r.y), D(r.z)));
  // The length of the vector above: a recoil of (3, 0, 4) prints 5.00.
  out.push_back(Format("Recoil Magnitude: %.2f", D(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z))));
  out.push_back(Format("Time : %d", static_cast<int>(now)));
  out.push_back(Format("Time last aimed weapon : %d", static_cast<int>(s->lastAimTime)));
  out.push_back(Format("Time to reload : %d", static_cast<int>(s->reloadTime)));
  CInventoryItem* item = s->itemInHand;
  CWeapon* weapon = AsWeapon(item);
  // item and weapon are tested apart, since what is in hand need not be a weapon: the trigger,
  // fired and ammo lines need only an item, while the magazine, burst and fire-on-move lines need
  // a weapon.
  out.push_back(item != nullptr && item->triggerPulled != 0 ? "Weapon status : trigger pulled"
                                                             : "Weapon status : trigger NOT pulled");
  out.push_back(item != nullptr && item->fired != 0 ? "Weapon status : weapon fired" : "Weapon status : weapon NOT fired");
  if (weapon != nullptr && weapon->IsMagazineEmpty()) out.push_back("Weapon status : magazine empty");
  if (weapon != nullptr && weapon->fireMode == FM_BURST && weapon->IsBurstDone())
    out.push_back("Weapon status : in burst fire pause");
  out.push_back(Format("Ammo : %d", item != nullptr ? item->GetQuantity() : 0));
  out.push_back(Format("Shots left in burst : %d", weapon != nullptr ? weapon->burstLeft : 0));
  const WeaponStats* w = weapon != nullptr ? weapon->WeaponRecord() : nullptr;
  out.push_back(w != nullptr && w->FireOnMove != 0 ? "Can fire on move" : "Cannot fire on move");
  // Needs a weapon record, unlike the line before it: with none the page says "Cannot fire on
  // move" but leaves this warning out.
  if (w != nullptr && w->FireOnMove == 0 && s->speed > 0.0f) out.push_back("Don't aim");
}

// The format must hold exactly three floating-point conversions. It reaches Format as a variable,
// so the compiler has no literal to check against the arguments.
void Vector(std::vector<std::string>& out, const char* format, const CVector3& v) {
  out.push_back(Format(format, D(v.x), D(v.y), D(v.z)));
}

void Page6(CHLOGrunt* s, std::vector<std::string>& out) {
  CVector3 r{};
  s->GetRotation(r);
  Vector(out, "Pos : %2.6f,%2.6f,%2.6f", s->GetPosition());
  // The same field that Page7 prints as TargetPos; likewise baseRotation is Base Rot here and
  // TargetRot there, and desiredTorsoRotation is TargetTRot.
  Vector(out, "LastPos : %2.6f,%2.6f,%2.6f", s->referencePosition);
  Vector(out, "Dest : %2.2f,%2.2f,%2.2f", s->destination);
  Vector(out, "Base Pos : %2.2f,%2.2f,%2.2f", s->basePosition);
  Vector(out, "Rot: %.2f,%.2f,%.2f", r);
  Vector(out, "Base Rot: %.2f,%.2f,%.2f", s->baseRotation);
  Vector(out, "TorsoRot: %.2f,%.2f,%.2f", s->torsoRotation);
  Vector(out, "Desired torso rot: %.2f,%.2f,%.2f", s->desiredTorsoRotation);
  Vector(out, "HeadRot: %.2f,%.2f,%.2f", s->headRotation);
  Vector(out, "Desired head rot: %.2f,%.2f,%.2f", s->desiredHeadRotation);
}

void Page7(CHLOGrunt* s, std::vector<std::string>& out) {
  CVector3 r{};
  s->GetRotation(r);
  out.push_back("* MULTIPLAY STATS *");
  out.push_back(Format("Client Character : %s", TrueFalse(UnitIsClient())));
  // TRUE needs a network game as well as no player, so in single player it reads FALSE for
  // everyone.
  out.push_back(Format("Ghost Character : %s", TrueFalse(UnitNetworkGame() && s->player == nullptr)));
  out.push_back(Format("Player Net ID    : %d", s->Id));
  out.push_back(Format("Player Name : %s", s->characterTag));
  out.push_back(Format("Player Skill: %d", s->experienceLevel));
  out.push_back(Format("Player Team : %d", static_cast<int>(s->Side)));
  out.push_back(Format("Speed       : %.2f", D(s->speed)));
  out.push_back(Format("Life        : %.2f", D(s->health)));
  out.push_back(Format("Kicked the bucket : %s", TrueFalse(s->IsDead())));
  const float sideways = s->moveController.MoveVector.x;
  // Only the sign counts: any sideways part other than exactly zero names a direction, however
  // small.
  out.push_back(sideways > 0.0f   ? "Strafe Mode : STRAFING_RIGHT"
                : sideways < 0.0f ? "Strafe Mode : STRAFING_LEFT"
                                  : "Strafe Mode : STRAFING_NONE");
  Vector(out, "CurrentRot : %.2f,%.2f,%.2f", r);
  Vector(out, "CurrentPos : %.2f,%.2f,%.2f", s->GetPosition());
  Vector(out, "CurrentTRot: %.2f,%.2f,%.2f", s->torsoRotation);
  Vector(out, "TargetRot  : %.2f,%.2f,%.2f", s->baseRotation);
  Vector(out, "TargetPos  : %.2f,%.2f,%.2f", s->referencePosition);
  Vector(out, "TargetTRot : %.2f,%.2f,%.2f", s->desiredTorsoRotation);
  const std::uint32_t f = s->unitFlags;
  // Each flag has a fixed place and leaves a dash when clear: AI on and holding fire, with the
  // other two clear, gives "A-H-".
  out.push_back(Format("VAR        : %c%c%c%c", (f & UNITF_AI_ON) ? 'A' : '-', (f & UNITF_FIRE_AT_WILL) ? 'F' : '-',
                       (f & UNITF_HOLDING_FIRE) ? 'H' : '-', (f & UNITF_INVULNERABLE) ? 'I' : '-'));
}

}  // namespace

// A null soldier or an unknown page gives an empty list. A new page needs a case here and a
// kGruntDebugPages large enough to let its number through GruntDebugDump.
std::vector<std::string> GruntDebugPageLines(CHLOGrunt* s, int page) {
  std::vector<std::string> out;
  if (s == nullptr) return out;
  switch (page) {
    case 0: Page0(s, out); break;
    case 1: Page1(s, out); break;
    case 2: Page2(s, out); break;
    case 3: Page3(s, out); break;
    case 4: Page4(s, out); break;
    case 5: Page5(s, out); break;
    case 6: Page6(s, out); break;
    case 7: Page7(s, out); break;
    default: break;
  }
  return out;
}

int GruntDebugDump(CHLOGrunt* s, CFont* font) {
  if (s == nullptr || font == nullptr || g_GruntDebugPage >= static_cast<std::uint32_t>(kGruntDebugPages)) return 0;
  const CCamera* camera = CCamera::GetCurrentCamera();
  const CVector3 at = s->GetPosition();
  // Without a current camera the distance is not tested at all. A soldier at exactly
  // kGruntDebugReach is already too far.
  if (camera != nullptr && PointDistance(camera->GetPosition(), at) >= kGruntDebugReach) return 0;
  float x = static_cast<float>(kGruntDebugLeft), y = static_cast<float>(kGruntDebugTop);
  // The player's own soldier skips the projection and keeps the fixed corner set above; for anyone
  // else x and y are replaced by the projected point, and a result of 0 leaves him undrawn.
  if (s->player == nullptr && WorldToScreen({at.x, at.y + kAnchorLift, at.z}, &x, &y) == 0) return 0;
  // Built only after the tests above, so rejected soldiers cost no text and no CountWatchers walk
  // over the other sides' units.
  const std::vector<std::string> lines = GruntDebugPageLines(s, static_cast<int>(g_GruntDebugPage));
  font->SetColour(kOpaqueWhite);
  const int left = static_cast<int>(x);
  int top = static_cast<int>(y);
  for (const std::string& line : lines) {
    font->DrawString(line.c_str(), left, top, 0);
    top += kGruntDebugLineStep;
  }
  // The number of lines drawn; 0 also stands for a soldier who was passed over.
  return static_cast<int>(lines.size());
}

void DrawGruntDebugPages(CFont* font) {
  if (g_GruntDebugShown == 0 || g_HLOManager == nullptr) return;
  // The smaller bound ends the walk: with two sides in play only 0 and 1 are visited.
  for (int side = 0; side < kDumpSides && side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      GruntDebugDump(static_cast<CHLOGrunt*>(o), font);
}
