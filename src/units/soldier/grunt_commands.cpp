// Small soldier commands: fire at will for one soldier or the squad, the
// replay on a network client of the calls a remote player gave, the reset
// of the aim rotation, and the scheduled respawn of a multiplayer soldier.
#include <cmath>

#include "net/mp_layer.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::int32_t kCharacterSoldier = 0;
constexpr std::uint32_t kCallDelay = 500;
constexpr std::uint32_t kDamageBlock = 15000;
constexpr int kCapabilityPlayer = 1;

bool IsSoldierCharacter(const CHLOGrunt* g) { return StatsCharacterType(g->Stats) == kCharacterSoldier; }

}  // namespace

void CHLOGrunt::SetFireAtWill(int on) {
  if (on) {
    unitFlags |= UNITF_FIRE_AT_WILL;
    if (GetCurrentItem() == nullptr) SelectStandardWeapon(1);
  } else {
    unitFlags &= ~UNITF_FIRE_AT_WILL;
  }
}

void CHLOGrunt::ToggleFireAtWill(CHLOGrunt* mate) {
  if (mate == nullptr || !IsSoldierCharacter(mate)) return;
  if (mate->unitFlags & UNITF_FIRE_AT_WILL) {
    mate->SetFireAtWill(0);
    Speak(2222, 3346, 0, 1, 0, 0);
  } else {
    mate->SetFireAtWill(1);
    Speak(4044, 3698, 0, 1, 0, 0);
  }
}

void CHLOGrunt::ToggleSquadFireAtWill(int all) {
  // 1.
  if (const SoldierControls* controls = Controls();
      Can(kCapabilityPlayer) != 0 && controls != nullptr && controls->OrderPopup == 1)
    return;
  if (g_HLOManager == nullptr) return;
  // 2.
  bool anyWithout = false;
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* g = static_cast<CHLOGrunt*>(o);
    if (g == this || !IsSoldierCharacter(g) || g->squadId != squadId) continue;
    if (!all && g->leader != this) continue;
    if ((g->unitFlags & UNITF_FIRE_AT_WILL) == 0) anyWithout = true;
  }
  // 3.-4.
  const int on = anyWithout ? 1 : 0;
  for (CHLO* o = g_HLOManager->FirstActive(Side, HLO_GRUNT); o != nullptr; o = o->Next) {
    CHLOGrunt* g = static_cast<CHLOGrunt*>(o);
    if (IsSoldierCharacter(g) && g->squadId == squadId) g->SetFireAtWill(on);
  }
  if (!on) {
    // The holding-fire bit is the combat think's to work out again.
    if (!IsEnemy()) unitFlags &= ~UNITF_HOLDING_FIRE;
  }
  ClearCall();
  soldierFlags |= on ? 0x80u : 0x100u;
  callTime = UnitGameTime() + kCallDelay;
}

namespace {
// The replay of a call: a soldier on foot, not crawling, not busy with its
// hand item and on his place (not moved off it since his last update pass).
void ReplayCall(CHLOGrunt* s, int signal, int runEvent, int walkEvent) {
  if (s->vehicle != nullptr || s->stance == STANCE_CRAWL || s->handItemState == 2 || s->HasMovedOutOfRange()) return;
  s->RequestUpperBodyState(signal);
  const bool run = s->stance == STANCE_RUN;
  if (g_SoundManager != nullptr) {
    const CVector3 at = s->GetPosition();
    g_SoundManager->PlayEvent(static_cast<const CSoundBank*>(s->soundBank), run ? runEvent : walkEvent, &at,
                              run ? 250.0f : 100.0f, 0);
  }
}
}  // namespace

void CHLOGrunt::PlayRegroupCall() { ReplayCall(this, 3, 5, 6); }
void CHLOGrunt::PlayHoldCall() { ReplayCall(this, 1, 9, 10); }

// The aim goes back to straight ahead: what the body was turned by becomes
// where the head wants to look, and the body and torso turn back to none.
// This is the whole reset, whether or not the soldier may use his weapon.
void CHLOGrunt::ResetAimRotation() {
  desiredHeadRotation = bodyRotation;
  SetBodyRotation(CVector3{});
  SetDesiredTorsoRotation(CVector3{});
  if (CAnimObject* anim = GetAnimObject()) anim->PoseValid = 1;
}

void CHLOGrunt::ScheduleRespawn(const CVector3& position, const CVector3& rotation, float healthPercent,
                                std::uint32_t delay) {
  spawnHealth = GetMaxHealth() * healthPercent * 0.01f;
  spawnWaypoint = -1;
  spawnPosition = position;
  spawnRotation = rotation;
  respawnPending = 1;
  respawnTime = UnitGameTime() + delay;
}

void CHLOGrunt::Respawn() {
  const std::uint32_t now = UnitGameTime();
  // 1.
  GruntTraceStep("respawn: ResetToSpawn");
  ResetToSpawn();
  // 2.
  GruntTraceStep("respawn: place");
  CVector3 at = destination;
  at.y += 10.0f;
  CHLO::PlaceAt(at, 0, 0, 0, 0);
  // 3.
  GruntTraceStep("respawn: stance");
  ApplyStance(STANCE_RUN, 1);
  baseStance = STANCE_RUN;
  // 4.
  GruntTraceStep("respawn: transient state");
  const std::uint32_t pending = respawnPending, time = respawnTime;
  ResetTransientState();
  respawnPending = pending;
  respawnTime = time;
  SetFaceItem(nullptr);
  // 5.
  GruntTraceStep("respawn: movement state");
  SetMovementState(Can(kCapabilityPlayer) != 0 ? MS_STAND_PLAYER : MS_STAND_READY);
  // 6.
  GruntTraceStep("respawn: weapons");
  // A player's soldier of a network game takes the items of its player's
  // character in the army of the team it plays next.
  int character = 0, army = 0;
  if (MPIsSessionRunning() && MPPlayerKit(true, &character, &army)) GiveMPWeapons(character, army);
  // 7.
  GruntTraceStep("respawn: event 50");
  if (UnitEventsBound()) {
    std::uint32_t block[1] = {static_cast<std::uint32_t>(Id)};
    RaiseUnitEvent(MEV_UNIT_RESPAWNED, block, 1);
  }
  AnnounceMPInventory();
  // 8.
  GruntTraceStep("respawn: damage block");
  networkDamageBlockUntil = now + kDamageBlock;
  respawnTime = 0;
  respawnPending = 0;
  // 9.
  if (Can(kCapabilityPlayer) != 0) UnitsCalls().ViewsFollowingMoved(this);
  // 10.
  GruntTraceStep("respawn: enable");
  if (Instance != nullptr) Instance->Enable();
}
