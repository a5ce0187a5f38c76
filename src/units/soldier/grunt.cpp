#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "world/objects/chlo_manager.h"
#include "units/items/weapon.h"

#include <algorithm>
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/message_box.h"
#include "foundation/text/hash.h"
#include "net/mp_layer.h"
#include "render/textures/texture_manager.h"
#include "shell/mission/mission.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_assets.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_record.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "net/mp/mp_records.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/sphere_events.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/hlo_spawn_record.h"

GruntGlobals g_GruntGlobals;

namespace {

constexpr int kLastSide = 3;
constexpr float kViewAngle = 120.0f;
constexpr float kViewAngleVertical = 90.0f;
constexpr std::uint32_t kBodyExpiredAfter = 180000;
constexpr int kSkinMarks = 200;
// The look switch and the hunt switch of the level record's behaviour mask.
constexpr std::uint32_t kLookSwitch = 0x400;
constexpr std::uint32_t kHuntSwitch = 0x200;

std::uint32_t NextMumbleTimeFrom(std::uint32_t now) {
  return now + 6000u + static_cast<std::uint32_t>(RandomIntBelow(6000));
}

// A value of the level record, or the soldier kind's where the record holds
// the unset -1000.
float RecordOr(float recordValue, float statsValue) {
  return recordValue == kUnsetSpawnValue ? statsValue : recordValue;
}

// A character's size class is his record's role (the skin tables are kept
// by it too); -1 without a character record.  By class: the body scale
// (height and width alike) and the factor on every damage he takes.
constexpr float kSizeClassScale[4] = {1.0f, 0.95f, 1.05f, 1.0f};
constexpr float kSizeClassDamage[4] = {1.0f, 1.5f, 0.7f, 1.0f};

int CharacterSizeClass(const HumanStats* character) {
  if (character == nullptr) return -1;
  return character->SoldierRole <= ROLE_COMBAT_ENGINEER ? static_cast<int>(character->SoldierRole) : 0;
}

bool ValidStance(int stance) {
  return stance == STANCE_CRAWL || stance == STANCE_KNEEL || stance == STANCE_WALK || stance == STANCE_RUN ||
         stance == STANCE_KNEEL_RUN;
}

}  // namespace

void ResetGruntGlobals() {
  g_GruntGlobals.Switches[0] = g_GruntGlobals.Switches[1] = 1;
  for (std::uint32_t& t : g_GruntGlobals.Times) t = 0;
  g_GruntGlobals.NextMumbleTime = NextMumbleTimeFrom(UnitGameTime());
  ResetGruntShoutClocks();
  ResetGruntCallOutClocks();
  ResetGroundLightsTrace();
}

// Construction, in the order of the soldier's steps (the unit base, step 1,
// has been made).
CHLOGrunt::CHLOGrunt(const HLOSpawnRecord& record, const void* stats, const void* character) : CUnit(record, stats) {
  const std::uint32_t now = UnitGameTime();
  const HumanStats* kind = AsHumanStats(stats);
  const BaseHumanStats* base = kind != nullptr ? kind->Base : nullptr;

  // Soldiers may show on the radar.
  Flags |= HLOF_SHOWN_ON_RADAR;
  // 2. The reference position.
  referencePosition = Instance != nullptr ? GetPosition() : record.position;

  // 3. The soldiers' shared words.
  g_GruntGlobals.Switches[0] = g_GruntGlobals.Switches[1] = 1;
  for (std::uint32_t& t : g_GruntGlobals.Times) t = 0;
  g_GruntGlobals.NextMumbleTime = NextMumbleTimeFrom(now);

  // 4. Flags, view angles, side, vision and stance.  A side outside 0..3
  // would index the side tables and the manager's lists out of range: it
  // becomes side 1 with a message.
  Flags |= kObjectFlagUnitSoldier;
  unitFlags |= UNITF_SOLDIER;
  if (Side > kLastSide) {
    WarningBox("Soldier \"%s\" (id %d) has side %d, outside 0 to 3: it takes side 1.", record.objectName, record.id,
               static_cast<int>(Side));
    Side = 1;
  }
  const bool localSide = Side == g_HLOLocalSide;
  if (localSide) unitFlags |= UNITF_HOLDING_FIRE;
  if (record.behaviourMask & kLookSwitch) unitFlags |= UNITF_LOOK_PATTERN;
  viewAngle = kViewAngle;
  viewAngleVertical = kViewAngleVertical;
  visionValues[0] = RecordOr(record.bounds[SPAWN_VISION_0], base != nullptr ? base->Floats10To13[0] : 0.0f);
  visionValues[1] = RecordOr(record.bounds[SPAWN_VISION_1], base != nullptr ? base->Floats10To13[1] : 0.0f);
  visionValues[2] = record.bounds[SPAWN_VISION_2] == kUnsetSpawnValue ? (base != nullptr ? base->Distance8 : 0.0f)
                                                                       : record.bounds[SPAWN_VISION_2] * 100.0f;
  int recordStance = record.secondMode - 1;
  if (!ValidStance(recordStance)) recordStance = STANCE_WALK;
  stance = baseStance = initialStance = recordStance;
  combatStance = ValidStance(record.secondValue) ? record.secondValue : STANCE_KNEEL;

  // 5. Experience from the character record (none: level 0).
  const HumanStats* characterRecord = AsHumanStats(character);
  experienceLevel = 0;
  if (characterRecord != nullptr) SetExperienceLevel(static_cast<int>(characterRecord->ExperienceLevel));
  const int sizeClass = CharacterSizeClass(characterRecord);

  // 6. The reset of transient state.
  ResetTransientState();

  // 7. Skills, reaction and hearing, the soldier kind standing in for -1000.
  statsSkillA = RecordOr(record.bounds[SPAWN_SKILL_A], base != nullptr ? base->Values[3] : 0.0f) * 0.01f;
  statsSkillB = RecordOr(record.bounds[SPAWN_SKILL_B], base != nullptr ? base->Values[4] : 0.0f) * 0.01f;
  if (statsSkillB < 0.5f) statsSkillB = 0.5f;
  // The soldier kind's skills and their levels; the personal speed factor.
  if (const HumanStats* kind = AsHumanStats(stats)) {
    skillMask = kind->SkillMask;
    for (int i = 0; i < kSkillCount; ++i) skillLevels[i] = kind->SkillLevels[i];
  }
  DrawSpeedFactor();
  reactionValue = RecordOr(record.bounds[SPAWN_REACTION], base != nullptr ? base->Float15 : 0.0f);
  reactionDelay = record.bounds[SPAWN_REACTION_DELAY] == kUnsetSpawnValue
                      ? (base != nullptr ? base->Duration18 : 0u)
                      : static_cast<std::uint32_t>(record.bounds[SPAWN_REACTION_DELAY] * 1000.0f);
  hearingFactor = (base != nullptr ? base->Values[2] : 0) * 0.01f;
  if (RandomInt() & 1) hearingFactor = 0.25f;

  // 8. Base alertness: the local side's soldiers are alarmed (and hold fire).
  if (localSide) {
    SetBaseAlertness(ALARMED);
    unitFlags |= UNITF_HOLDING_FIRE;
  } else {
    SetBaseAlertness(std::clamp<std::int32_t>(record.behaviourMode, SLEEPING, ALARMED));
  }

  // 9-10. The inventory: 25 slots, filled with the soldier kind's items
  // (the weapon in hand chosen among them).
  MEM_OWNER();
  inventory = MEM_NEW(MEMCAT_WORLD_OBJECT) CInventoryItem*[kStatsItemSlots]();
  levelItems = record.statsLinks;
  // While a level loads, its stored octree numbers the instances the level
  // file makes: the items' visuals are made once the level is in place.
  if (StartingItemsDeferred())
    startingItemsOwed = 1;
  else
    GiveStartingItems();

  // 11. The joint controls: the head and the upper spine, identity.
  for (GruntJointControl& c : jointControls) c = GruntJointControl{};
  jointControls[0].JointHash = HashString("BIP01 HEAD");
  jointControls[0].Active = 1;
  jointControls[0].Matrix.SetIdentity();
  jointControls[1].JointHash = HashString("BIP01 SPINE1");
  jointControls[1].Active = 1;
  jointControls[1].Matrix.SetIdentity();
  if (CAnimObject* anim = GetAnimObject()) {
    anim->SetJointOverrides(jointControls);
    // The joints the units ask for by number are the soldiers' skeleton's: a
    // map built from another animated template (a crate's nodes) is rebuilt
    // from the soldier's own.
    if (!AnimJointMap.Built || AnimJointMap.Ordinals[JOINT_HEAD] < 0) CAnimObject::BuildJointMap(anim->Template);
  }
  leaderDistance = 1000.0f;

  // 12. Joints, the soldier number, recoil and the first idle variation.
  targetJoint = searchJoint = JOINT_R_HAND;
  serialNumber = g_GruntGlobals.SoldierCounter++;
  recoil = {};
  nextIdleTime = now + 5000u + static_cast<std::uint32_t>(RandomFloatRange(5.0f, 10.0f) * 1000.0f);

  // 14. The animation set of the hand.
  SetHandAnimationSet();

  // 15. The body scale of the record when neither value is 1.0; otherwise
  // a character's, by his size class.
  const float height = record.scaleFactors[0];
  const float width = record.scaleFactors[1];
  if (height != 1.0f && width != 1.0f)
    SetBodyScale(height, width, 1);
  else if (sizeClass >= 0)
    SetBodyScale(kSizeClassScale[sizeClass], kSizeClassScale[sizeClass], 1);
  if (CAnimObject* anim = GetAnimObject()) {
    anim->InvalidatePose();
    anim->EvaluatePose();
  }

  // 16. Damage scale and skin: a character takes damage by his size class
  // and wears the skin his record's skin word names for the local player's
  // nationality and his size class; without a character record no skin.
  damageScale = 1.0f;
  if (characterRecord != nullptr) {
    damageScale = kSizeClassDamage[sizeClass];
    SetCharacterSkin(FindCharSkin(characterRecord->Hash13, SkinNationality(), sizeClass));
  } else {
    SetCharacterSkin(nullptr);
  }

  // 17. The sound bank the character record names (its column-11 text),
  // outside network games and the stand-alone missions, and not for a copy
  // the network made.
  soundBank = nullptr;
  const bool copy = Instance != nullptr && (Instance->Flags & kInstanceCopy) != 0;
  if (characterRecord != nullptr && characterRecord->Text11[0] != 0 && !UnitNetworkGame() && !copy &&
      CurrentMissionId() != kFirstStandaloneMissionId && g_SoundManager != nullptr)
    soundBank = g_SoundManager->LoadBank(characterRecord->Text11, 0);

  // 18. The soldier's own pace: his speed factor, outside network games.
  movementAnimMode = 2;
  moveSpeedFactor = UnitNetworkGame() ? 1.0f : GetSpeedFactor();
  unitFlags |= UNITF_TARGET_SEARCH;

  // 19. The serial id again, reaction, look pattern, voice.
  serial = g_UnitSerialCounter++;
  if (record.behaviourMask & kLookSwitch)
    unitFlags |= UNITF_LOOK_PATTERN;
  else
    unitFlags &= ~UNITF_LOOK_PATTERN;
  lookMode = static_cast<std::uint32_t>(record.maskInt + 1);
  for (int i = 0; i < 4; ++i) {
    lookPattern[i].Heading = record.behaviourValues[i];
    lookPattern[i].Hold = static_cast<std::uint32_t>(std::max(0.0f, record.maskReal) * 1000.0f);
  }
  nextLookTime = 0;
  lookIndex = 0;
  voiceIndex = record.value - 1;
  statsNumber = static_cast<std::uint8_t>(record.orderKey);

  // 20. Non-local soldiers search from their start; the hunt switch keeps
  // them from fleeing or changing weapons.
  if (IsEnemy() && (record.behaviourMask & kHuntSwitch)) unitFlags |= UNITF_STAYS_PUT;

  // 21. The visual leaves collisions; the spine connector.
  if (Instance != nullptr) Instance->SetCollidable(false, true);
  // What a body running into the soldier does to it.
  if (Instance != nullptr) Instance->SetHitCallback(&CHLOGrunt::OnInstanceHitCallback);
  if (CAnimObject* anim = GetAnimObject()) spineConnector = anim->FindConnector(HashString("BIP01 SPINE1 CONNECTOR"));

  // 22.
  breathRest = RandomFloatRange(90.0f, 110.0f);
  if (CAnimObject* anim = GetAnimObject()) {
    anim->CreateSkinMarks(kSkinMarks);
    // The chest that breathing moves (none on a skeleton without the ribcage
    // connector, whose breathing settings are then ignored).
    anim->CreateRibcageOscillator();
  }
  ClearDamageRecord();
  calmSince = now;
  UpdateCollisionShape();
}

CHLOGrunt::~CHLOGrunt() {
  MEM_OWNER();
  // A player steering this soldier is left with none.
  if (SoldierControls* controls = Controls(); controls != nullptr && controls->Soldier == this)
    controls->Soldier = nullptr;
  // A soldier deleted aboard leaves its seat empty.
  if (vehicle != nullptr) vehicle->DropCrewMember(this);
  // What the soldier carried stays in the object manager: it no longer has a holder.
  if (inventory != nullptr) {
    for (int i = 0; i < kStatsItemSlots; ++i)
      if (inventory[i] != nullptr && inventory[i]->holder == this) inventory[i]->holder = nullptr;
    MEM_DELETE_ARRAY inventory;
  }
  inventory = nullptr;
  if (CAnimObject* anim = GetAnimObject()) anim->SetJointOverrides(nullptr);
  // The squad lets go of the soldier: its leader's link to it goes, and its
  // followers are left without a leader (they hold where they stand).
  if (leader != nullptr) leader->RemoveSquadLink(this);
  for (CHLOGrunt* f : squadLinks)
    if (f != nullptr && f->leader == this) {
      f->leader = nullptr;
      if (f->order == FOLLOW_LEADER) {
        f->order = HOLD_POSITION_AND_LOOK_FOR_TARGETS;
        f->action = ACTION_TURN_ON_SPOT_TO_FACE_TARGET;
      }
    }
  // Every other soldier forgets it, also those out of play (a dead soldier
  // or one placed inactive keeps its links and would reach it later): only
  // this walk clears a link that may have gone one-sided (a saved game's
  // links read back), so the manager keeps the soldiers not yet deleted
  // filed while it empties the level.
  if (g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)})
      for (CHLO* o = head; o != nullptr; o = o->Next) {
        if (o == this || !o->IsUnit()) continue;
        CHLOGrunt* g = static_cast<CHLOGrunt*>(o);
        if (g->leader == this) g->leader = nullptr;
        g->RemoveSquadLink(this);
        if (g->currentTarget == this) g->currentTarget = nullptr;
      }
}

CAnimObject* CHLOGrunt::GetAnimObject() const { return dynamic_cast<CAnimObject*>(Instance); }

const HumanStats* CHLOGrunt::GetHumanStats() const { return AsHumanStats(Stats); }

void CHLOGrunt::ResetTransientState() {
  unitFlags &= ~kTransientUnitFlags;
  unitFlags |= UNITF_RESET_MARK;
  networkDamageBlockUntil = 0;
  networkWords[0] = networkWords[1] = 0;
  deathFollowUpTime = 0;
  callTime = 0;
  faceItem = nullptr;
  ladderIndex = -1;
  currentTarget = nullptr;
  // He leaves his leader's squad links with the link to his leader (a
  // soldier set back to his spawn is nobody's follower, and his old leader
  // must stop counting him).
  if (leader != nullptr) leader->RemoveSquadLink(this);
  leader = nullptr;
  sphereEvent = nullptr;
  sphereEventTime = 0;
  for (std::uint32_t& w : aimWords) w = 0;
  cuePosition = {};
  cueEndTime = 0;
  sweepStep = 9.0f;
  // The local side's soldiers standing up stand; everyone else takes the
  // AI's standing idle, whose posture events bring it to its stance.
  const bool standing = baseStance == STANCE_WALK || baseStance == STANCE_RUN;
  SetMovementState(standing && Side == g_HLOLocalSide ? MS_STAND : MS_STAND_IDLE);
  PlayMovementAnim(movementState, 1);
  SetUpperBodyState(UB_LOWERED);
  PlayUpperBodyAnim();
  unitFlags &= ~UNITF_STAYS_PUT;
  reloadTime = 0;
  lastAimTime = 0;
  deathTime = 0;
  stance = baseStance;
  for (UnitAwareness& a : awareness) a = UnitAwareness{};
  // A soldier set back to its spawn lives: the killed flag of its last
  // death goes with the damage reserve (the state sender, the network's
  // kill and the loadout's respawn test read it).
  killedFlag = 0;
  damageReserve = 0.0f;
  movementAnimStart = 0;
  if (CAnimObject* anim = GetAnimObject()) anim->ClearSkinMarks();
}

void CHLOGrunt::ResetToSpawn() {
  // The respawn restore: orders, targets, stance, speed.
  order = HOLD_POSITION;
  action = ACTION_HOLD_POSITION;
  for (UnitAwareness& a : awareness) a = UnitAwareness{};
  currentTarget = nullptr;
  sphereEvent = nullptr;
  unitFlags |= UNITF_TARGET_SEARCH;
  baseStance = initialStance;
  moveSpeedFactor = UnitNetworkGame() ? 1.0f : GetSpeedFactor();
  if (IsEnemy()) SetBodyScale(RandomFloatRange(0.9f, 1.1f), RandomFloatRange(0.8f, 1.2f), 1);
  // Outside network games (whose respawns hand out their own kits) every
  // weapon carried is refilled to its first magazine.
  if (!UnitNetworkGame() && inventory != nullptr)
    for (int i = 0; i < kStatsItemSlots; ++i)
      if (CWeapon* weapon = AsWeapon(inventory[i])) weapon->SetInitialQuantity(1);
  CUnit::ResetToSpawn();
  ResetTransientState();
  SetMovementState(Side == g_HLOLocalSide ? MS_STAND : MS_STAND_IDLE);
}

void CHLOGrunt::Update() {
  GruntProcess(this);
  // The host runs every soldier and tells the clients what changed.
  if (UnitIsHost()) SendState(killedFlag != 0 || health <= 0.0f ? 1 : 0);
}

void CHLOGrunt::EveryFrameStep() {
  // A soldier of the local side does not wait for the scheduler's turn to
  // feel a hit: the damage a hit callback left for the scheduled think is
  // applied in the frame it arrived (the think then finds none).  A client
  // in play applies none: the host's soldier takes the hit there.
  if (pendingDamage == 0.0f || (UnitIsClient() && MPGetSessionState() == MPS_PLAYING)) return;
  GruntTraceStep("pending damage");
  const float amount = pendingDamage;
  CHLO* source = pendingDamageSource;
  pendingDamage = 0.0f;
  pendingDamageSource = nullptr;
  TakeDamage(amount, source);
}

// A screen split with no enemies among the local players (the "n" run
// option) makes every soldier a friend.
bool CHLOGrunt::IsFriendly() { return UnitsCalls().SplitScreenNoEnemies() || Side == g_HLOLocalSide; }

bool CHLOGrunt::IsEnemy() { return !UnitsCalls().SplitScreenNoEnemies() && Side != g_HLOLocalSide; }

int CHLOGrunt::AcceptsSphereEvent(const void* event) {
  if (currentTarget != nullptr) return 0;
  if (sphereEvent == nullptr) return 1;
  // Only a different event of a higher priority than the one held.
  const auto* offered = static_cast<const SphereEvent*>(event);
  const auto* held = static_cast<const SphereEvent*>(sphereEvent);
  return offered != nullptr && offered != held && offered->Priority > held->Priority ? 1 : 0;
}

void CHLOGrunt::SetWaypoint(std::int32_t index) {
  CUnit::SetWaypoint(index);
  if (index == -1 && order == FOLLOW_WAYPOINTS && action == ACTION_FOLLOW_WAYPOINTS) action = ACTION_HOLD_POSITION;
}

void CHLOGrunt::SetBodyScale(float height, float width, int remember) {
  if (Instance != nullptr) Instance->SetScale(CVector3{width, height, width});
  if (remember) {
    bodyHeightScale = height;
    bodyWidthScale = width;
  }
}

void CHLOGrunt::SetCharacterSkin(const CharSkinStats* skin) {
  if (skin != nullptr && skin == characterSkin) return;
  interfaceImageId = 0xFFFF;
  characterSkin = skin;
  CAnimObject* anim = GetAnimObject();
  if (skin != nullptr) {
    if (!UnitNetworkGame() && Instance != nullptr && (Instance->Flags & 0x20000) && Side != g_HLOLocalSide)
      Side = g_HLOLocalSide;
    // The face (the portrait of the squad cards, which find it by name).
    if (skin->Texture2[0] != 0 && g_LevelTextures != nullptr) g_LevelTextures->GetTexture(skin->Texture2, 0x410);
    if (skin->Texture[0] != 0 && g_LevelTextures != nullptr && anim != nullptr) {
      CTexture* texture = g_LevelTextures->GetTexture(skin->Texture, 0x11);
      if (texture != nullptr) anim->SetSkinTexture(texture);
    }
    return;
  }
  if (const HumanStats* kind = GetHumanStats()) interfaceImageId = kind->InterfaceId;
  if (anim != nullptr) anim->SetSkinTexture(nullptr);
}

namespace {
DamageFeedbackSink g_damageFeedbackSink = nullptr;

// The flash on the player's view (the screen effects of his HUD slot) and
// the rumble of his controller.
void DeliverDamageFeedback(const DamageFeedback& feedback) {
  CLocalPlayer* player = UnitsCalls().LocalPlayer(feedback.Player);
  const SoldierControls* controls = ControlsOf(player);
  if (controls == nullptr) return;
  UnitsCalls().FlashPlayerView(controls->hudSlot, static_cast<std::uint32_t>(std::max(feedback.FlashMs, 0)),
                               feedback.Red, feedback.Green, feedback.Blue);
  UnitsCalls().PlayerRumble(player, feedback.RumbleEffect, feedback.RumbleStrength);
}

}  // namespace

void SetDamageFeedbackSink(DamageFeedbackSink sink) { g_damageFeedbackSink = sink; }

int DamageFlashDuration(float amount, float maxHealth) {
  float fraction = maxHealth > 0.0f ? amount / maxHealth : 1.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  const int ms = static_cast<int>(500.0f - 750.0f * fraction);
  return ms > 0 ? ms : 0;
}

void CHLOGrunt::PlayDamageFeedback(float amount, CHLO* source) {
  (void)source;
  for (int i = 0; i < kLocalPlayerCount; ++i) {
    if (LocalPlayerSoldier(i) != this) continue;
    DamageFeedback feedback;
    feedback.Player = i;
    feedback.FlashMs = DamageFlashDuration(amount, GetMaxHealth());
    if (g_damageFeedbackSink != nullptr)
      g_damageFeedbackSink(feedback);
    else
      DeliverDamageFeedback(feedback);
    return;
  }
}

void CHLOGrunt::KillQuietly() {
  health = 0.0f;
  deathTime = UnitGameTime() - (kBodyExpiredAfter + 1);
}

bool CHLOGrunt::IsDeadAndExpired() const {
  if (health > 0.0f) return false;
  if (SidesHostile(0, Side) || (Flags & HLOF_ACTIVE) == 0) return true;
  return UnitGameTime() - deathTime > kBodyExpiredAfter;
}

bool CHLOGrunt::IsRecentlyDead() const { return health <= 0.0f && UnitGameTime() - deathTime < kBodyExpiredAfter; }

bool CHLOGrunt::IsJustKilled() const { return health <= 0.0f && UnitGameTime() - deathTime < 3000; }

void CHLOGrunt::ScheduleDeathFollowUp() {
  if (SidesHostile(0, Side)) return;
  const std::uint32_t now = UnitGameTime();
  if (now + 5000 < deathTime + kBodyExpiredAfter)
    deathFollowUpTime = now + 8000 + static_cast<std::uint32_t>(RandomIntBelow(4000));
  else
    deathFollowUpTime = 0;
}

void CHLOGrunt::ClearDamageRecord() {
  for (std::uint32_t& w : damageRecord) w = 0;
}

bool CHLOGrunt::FullBodyAnimFinished() const {
  const CAnimObject* anim = GetAnimObject();
  if (anim == nullptr) return true;
  return anim->GetChannelActive(0) == 0 || anim->GetChannelEnded(0) != 0;
}

bool CHLOGrunt::UpperBodyAnimFinished() const {
  const CAnimObject* anim = GetAnimObject();
  if (anim == nullptr) return true;
  return anim->GetChannelActive(1) == 0 || anim->GetChannelEnded(1) != 0;
}

void CHLOGrunt::CreditKill(CUnit* victim) {
  if (victim == nullptr) return;
  if (!UnitNetworkGame()) experiencePoints += StatsScore(victim->Stats);
  // The player's silent kill of an unaware enemy earns its own points (by
  // the weapon in hand; a grenade's or charge's blast counts as an explosion).
  const bool blast = handWeapon != nullptr && handWeapon->explosiveDamage != 0;
  AwardKill(blast ? nullptr : handWeapon, blast, victim);
  // An enemy soldier: of another side, or in a network game a soldier of a
  // player's team other than the killer's (the players' soldiers may all
  // stand on one side there).
  const int victimTeam = MPSoldierTeam(victim);
  const bool enemy = UnitNetworkGame() ? victimTeam != MPPlayerRecord::kNoTeam && victimTeam != MPSoldierTeam(this)
                                       : victim->Side != Side;
  if (victim->Kind != HLO_GRUNT || !enemy || victim->IsCivilian()) return;
  // One kill in one of his two kill counts: by a blast or by a weapon's round.
  if (!UnitNetworkGame()) ++combatCounters[blast ? SOLDIER_COUNTER_BLAST_KILLS : SOLDIER_COUNTER_WEAPON_KILLS];
  Speak(1902, 1902, 0, 0, 0, 0);
}
