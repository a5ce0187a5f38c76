// Footprints and breath on the units level: the print a footstep leaves on
// the mud bank (which foot, its decal), dust only where the surface raises
// it, none for enemies or on ground that takes no prints; breath by the hour,
// the breath window, the last draw and the 200 ms between puffs; the
// footstep's sound by surface and gait, and a runner's noise; and the
// soldiers' own animations driving them through the level's event callback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/files/file_locator.h"
#include "foundation/files/load_file.h"
#include "net/mp_layer.h"
#include "render/textures/surfaces.h"
#include "render/textures/texture_manager.h"
#include "scene/decals/decals.h"
#include "shell/effects/game_effects.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_bank.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/items/inventory_item.h"
#include "units/units_level_sound_fixture.h"
#include "world/animation/anim_set.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/sky/sky.h"

namespace {

constexpr CVector3 kMudBank{-700.0f, 0.0f, -1400.0f};
// Serves both as the index given to GetSurface and as the Id a ground contact carries, which is
// why the sound test can write surface numbers straight into a contact.
constexpr int kMudSurface = 1;
constexpr int kDust = 10;
constexpr int kBreath = 9;

// A type 1 event as an animation would raise it. The foot is told by the sign of x alone: 0 and 1
// give the right print, -0.001 the left.
AnimEvent Footstep(float foot) {
  AnimEvent e;
  e.Type = 1;
  e.Position = {foot, 0.0f, 0.0f};
  return e;
}

// Live particles of a type, by slot.
std::vector<CParticle*> LiveParticles(int type) {
  // With no pool the loop never runs and the list is empty. The pointers are slot addresses, so
  // callers find new particles by comparing two lists; that holds only while no frame runs between
  // them, since a slot freed and taken again would look like the old particle.
  std::vector<CParticle*> out;
  for (int i = 0; g_ParticlePool != nullptr && i < g_ParticlePool->GetCapacity(); ++i) {
    CParticle* p = g_ParticlePool->GetParticle(i);
    if (p->State != PARTICLE_FREE && p->Type == static_cast<std::uint32_t>(type)) out.push_back(p);
  }
  return out;
}

// Puts two soldiers on the level, a rifleman of the local side and an enemy guard, with the real
// surface table, the effect banks and a log of sound requests. The tests mostly place a soldier,
// set the fields a footstep or puff depends on, and call the soldier's method directly, so that
// the clock stands still while results are compared.
class GruntFootprintsTest : public UnitsLevelSoundTest {
 protected:
  // The footstep bank as level initialise loads it.
  void SetUp() override {
    UnitsLevelSoundTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // code below would go on without a level.
    if (HasFatalFailure()) return;
    // Soldiers are picked by their level ids; if either is missing its pointer stays null and the
    // assertions below end the set-up.
    for (CHLOGrunt* s : Soldiers()) {
      if (s->Id == 100) rifleman_ = s;
      if (s->Id == 120) guard_ = s;
    }
    ASSERT_NE(rifleman_, nullptr);
    ASSERT_NE(guard_, nullptr);
    // The level's surface table, as level start reads it.
    ASSERT_NE(g_Surfaces, nullptr);
    char* text = nullptr;
    std::uint32_t size = 0;
    ASSERT_NE(LoadFile("Default.spl", &text, &size, nullptr, 0), 0);
    // The reader is given a pointer of its own to move along the text, because FreeLoadedFile
    // needs the start of the buffer as LoadFile returned it. The text is freed before the result
    // is checked, so a failed read does not leak it.
    const char* cursor = text;
    const int read = g_Surfaces->ReadPropertyList(&cursor);
    FreeLoadedFile(text);
    ASSERT_EQ(read, 1);
    ASSERT_NE(g_Surfaces->GetSurface(kMudSurface), nullptr);
    // Kept because the dust test overwrites these flags whole; TearDown puts them back.
    mudFlags_ = g_Surfaces->GetSurface(kMudSurface)->Flags;
    LoadEffectBanks();
    sound_.SetPlayLog(true);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, so the table and the surface may be
    // absent. The flags go back before the base class tears the level down.
    if (g_Surfaces != nullptr && g_Surfaces->GetSurface(kMudSurface) != nullptr)
      g_Surfaces->GetSurface(kMudSurface)->Flags = mudFlags_;
    // The sound test plays one row as a network game, and an assertion failing in that row would
    // leave the test before its own reset.
    MPSetTestRole(0);
    UnitsLevelSoundTest::TearDown();
    ForgetEffectLevelState();
  }
  // The footstep bank's requests in the log since the last call.
  std::vector<SoundPlayRecord> Steps() {
    std::vector<SoundPlayRecord> out;
    // Other banks and other kinds of request are dropped, so the counts the tests compare are of
    // footsteps alone.
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.bank == GetFootstepBank() && r.kind == SPK_EVENT) out.push_back(r);
    // Starts the log again, which is what makes each call return only the newer requests. Tests
    // also call Steps and drop the result just to empty the log.
    sound_.SetPlayLog(true);
    return out;
  }
  // Stands the soldier at the point and lets its controller find the ground.
  void StandAt(CHLOGrunt* s, const CVector3& at) {
    s->PlaceAt(at, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 0);
    // The tests ask for the last contact right after this; without the frames it could still
    // answer for the place he stood before.
    RunFrames(3);
  }
  CTexture* Texture(const char* name) { return g_LevelTextures->GetTexture(name, 0); }

  CHLOGrunt* rifleman_ = nullptr;
  CHLOGrunt* guard_ = nullptr;
  std::uint32_t mudFlags_ = 0;
};

// Calls LeaveFootprint directly and checks the decal it returns, then repeats the call with one
// condition changed at a time: the side of the soldier, then the ground under him.
TEST_F(GruntFootprintsTest, AFootstepOnTheMudLeavesThePrintOfItsFootAndNoneElsewhereOrForEnemies) {
  StandAt(rifleman_, kMudBank);
  const CSurface* under = rifleman_->moveController.GetLastContactObject(g_Surfaces);
  ASSERT_EQ(under, g_Surfaces->GetSurface(kMudSurface)) << "the rifleman stands on the mud bank";
  // Bit 0x10 of a surface's flags is what lets it take prints.
  EXPECT_NE(under->Flags & 0x10u, 0u) << "the mud takes prints";

  struct Case {
    float foot;
    // The rows sit on either side of the boundary: exactly 0 belongs to the right foot, and the
    // least step below it to the left.
    const char* texture;
  } cases[] = {{0.0f, "RightPrintDecal.png"}, {1.0f, "RightPrintDecal.png"}, {-0.001f, "LeftPrintDecal.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.foot);
    const int before = g_Decals->DecalCount();
    Decal* print = rifleman_->LeaveFootprint(Footstep(c.foot));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(g_Decals->DecalCount(), before + 1);
    ASSERT_NE(print->Parts, nullptr);
    EXPECT_EQ(print->Parts->Texture, Texture(c.texture));
    EXPECT_FLOAT_EQ(print->Size, 10.0f);
    EXPECT_NE(print->Flags & kDecalFades, 0u);
    EXPECT_FLOAT_EQ(print->FadeDelay, 8.0f);
    EXPECT_FLOAT_EQ(print->FadeTime, 4.0f);
  }
  // Had both names led to the same texture, the comparisons in the loop would pass whichever foot
  // was chosen.
  EXPECT_NE(Texture("LeftPrintDecal.png"), Texture("RightPrintDecal.png"));

  // An enemy on the same mud leaves nothing.
  StandAt(guard_, {kMudBank.x + 150.0f, 0.0f, kMudBank.z});
  // Shows that the guard really stands on ground that takes prints, so the null below comes from
  // his side and not from the place.
  ASSERT_EQ(guard_->moveController.GetLastContactObject(g_Surfaces), g_Surfaces->GetSurface(kMudSurface));
  EXPECT_EQ(guard_->LeaveFootprint(Footstep(0.0f)), nullptr);

  // Off the mud, on ground whose surface takes no prints: nothing.
  StandAt(rifleman_, {-1300.0f, 0.0f, -900.0f});
  const CSurface* ground = rifleman_->moveController.GetLastContactObject(g_Surfaces);
  // Either no surface at all or one without the print bit will do here; both must end in no print.
  EXPECT_TRUE(ground == nullptr || (ground->Flags & 0x10u) == 0);
  EXPECT_EQ(rifleman_->LeaveFootprint(Footstep(0.0f)), nullptr);
}

// Rewrites the mud's flags to try prints alone, prints with dust, and dust alone. Bit 0x10 stands
// for prints and 0x40 for dust; the flags are assigned rather than added to, so no other bit from
// the loaded table plays a part.
TEST_F(GruntFootprintsTest, DustRisesOnlyWhereTheSurfaceRaisesIt) {
  StandAt(rifleman_, kMudBank);
  CSurface* mud = g_Surfaces->GetSurface(kMudSurface);
  // Prints but no dust.
  mud->Flags = 0x10;
  std::size_t before = LiveParticles(kDust).size();
  EXPECT_NE(rifleman_->LeaveFootprint(Footstep(0.0f)), nullptr);
  EXPECT_EQ(LiveParticles(kDust).size(), before);
  // Prints and one to four motes of the surface's colour.
  mud->Flags = 0x10 | 0x40;
  // Several steps are taken because the number of motes varies within one to four. The feet
  // alternate: step 0 passes 1 for the right, step 1 passes -1 for the left.
  for (int step = 0; step < 6; ++step) {
    std::vector<CParticle*> old = LiveParticles(kDust);
    EXPECT_NE(rifleman_->LeaveFootprint(Footstep(step % 2 ? -1.0f : 1.0f)), nullptr);
    std::vector<CParticle*> now = LiveParticles(kDust);
    // No frame runs between the two lists, so no mote can die of age in between and the difference
    // is what this step added.
    const std::size_t added = now.size() - old.size();
    EXPECT_GE(added, 1u);
    EXPECT_LE(added, 4u);
    for (CParticle* p : now) {
      bool wasThere = false;
      for (CParticle* q : old) wasThere = wasThere || q == p;
      // Only the motes of this step are examined; those of earlier steps are still alive in the
      // list.
      if (wasThere) continue;
      EXPECT_EQ(p->Colour, mud->Colour[0]);
      const float speed = std::sqrt(p->Velocity.x * p->Velocity.x + p->Velocity.y * p->Velocity.y +
                                    p->Velocity.z * p->Velocity.z);
      // The small slack on both bounds takes up rounding in the velocity and in the square root
      // here.
      EXPECT_GE(speed, 5.0f - 1e-3f);
      EXPECT_LE(speed, 10.0f + 1e-3f);
      EXPECT_GT(p->Velocity.y, 0.0f);
      EXPECT_EQ(p->Lifetime, 300u);
      EXPECT_NE(p->Flags & PF_MOVING, 0u);
    }
  }
  // Dust without prints raises nothing: the print comes first.
  mud->Flags = 0x40;
  before = LiveParticles(kDust).size();
  EXPECT_EQ(rifleman_->LeaveFootprint(Footstep(0.0f)), nullptr);
  EXPECT_EQ(LiveParticles(kDust).size(), before);
}

// Works by a table whose rows mostly differ from a passing evening case in one value, then looks
// closely at a single puff.
TEST_F(GruntFootprintsTest, BreathComesInTheColdHoursWhileTheWindowIsOpenAndTheSoldierIsOnScreen) {
  CSky* sky = g_Environment->Sky;
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(rifleman_->Instance, nullptr);
  // Lets the game clock pass 2000 ms. The times below are unsigned and go back as far as now -
  // 1000, which would wrap round on a younger clock.
  RunFrames(70);
  const std::uint32_t now = UnitGameTime();
  ASSERT_GT(now, 2000u);
  // The limits are tried from both sides: 17 gives nothing and 18 a puff, drawn 999 ms ago passes
  // and 1000 does not, a gap of 200 ms is too short and 201 is enough. Health counts at 6 but not
  // at 18, so the dead man breathes in the evening row only.
  struct Case {
    const char* what;
    float hour;
    float health;
    std::uint32_t hold;
    std::uint32_t drawnAgo;
    std::uint32_t lastPuffAgo;
    int puffs;
  } cases[] = {
      {"noon", 12.0f, 100.0f, 1, 0, 1000, 0},
      {"evening", 18.0f, 100.0f, 1, 0, 1000, 1},
      {"5 pm is not yet cold", 17.0f, 100.0f, 1, 0, 1000, 0},
      {"dawn", 6.0f, 100.0f, 1, 0, 1000, 1},
      {"dawn, dead", 6.0f, 0.0f, 1, 0, 1000, 0},
      {"evening, dead: the hour alone does not stop it", 18.0f, 0.0f, 1, 0, 1000, 1},
      {"window closed", 18.0f, 100.0f, 0, 0, 1000, 0},
      {"drawn 999 ms ago", 18.0f, 100.0f, 1, 999, 1000, 1},
      {"not drawn for a second", 18.0f, 100.0f, 1, 1000, 1000, 0},
      {"200 ms since the last puff", 18.0f, 100.0f, 1, 0, 200, 0},
      {"201 ms since the last puff", 18.0f, 100.0f, 1, 0, 201, 1},
  };
  const float health = rifleman_->health;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sky->SetTimeOfDay(c.hour);
    rifleman_->health = c.health;
    rifleman_->animHold = c.hold;
    // No frame runs in the loop, so the clock PuffBreath reads is still now and the two ages come
    // out exactly as the row gives them.
    rifleman_->Instance->LastDrawnTime = now - c.drawnAgo;
    rifleman_->lastBreathTime = now - c.lastPuffAgo;
    const std::size_t before = LiveParticles(kBreath).size();
    EXPECT_EQ(rifleman_->PuffBreath(), c.puffs);
    EXPECT_EQ(LiveParticles(kBreath).size(), before + static_cast<std::size_t>(c.puffs));
    if (c.puffs) {
      EXPECT_EQ(rifleman_->lastBreathTime, now);
    }
  }
  rifleman_->health = health;
  // An enemy's breath is the friendly soldiers' effect only through the
  // frame; the puff itself: a grey wisp from the mouth, slowing to rest.
  sky->SetTimeOfDay(20.0f);
  rifleman_->animHold = 1;
  rifleman_->Instance->LastDrawnTime = now;
  // Well past the 200 ms gap, so the last row of the table, which may just have puffed, does not
  // hold this one back.
  rifleman_->lastBreathTime = now - 500;
  const std::vector<CParticle*> before = LiveParticles(kBreath);
  ASSERT_EQ(rifleman_->PuffBreath(), 1);
  CParticle* puff = nullptr;
  for (CParticle* p : LiveParticles(kBreath)) {
    bool old = false;
    for (CParticle* q : before) old = old || q == p;
    if (!old) puff = p;
  }
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->Colour, 0x197F7F7Fu);
  EXPECT_NEAR(std::sqrt(puff->Velocity.x * puff->Velocity.x + puff->Velocity.y * puff->Velocity.y +
                        puff->Velocity.z * puff->Velocity.z),
              50.0f, 1e-3f);
  // The field itself comes to 0.5; times the starting speed of 50 it gives 25.
  EXPECT_FLOAT_EQ(puff->Deceleration * 50.0f, 25.0f);
  EXPECT_GE(puff->Lifetime, 150u);
  EXPECT_LE(puff->Lifetime, 200u);
  EXPECT_NE(puff->Flags & PF_DECELERATES, 0u);
  EXPECT_EQ(puff->Flags & PF_LIT, 0u);
  CVector3 head{};
  ASSERT_NE(rifleman_->GetJointPoint(JOINT_HEAD, &head), 0);
  const float dx = puff->Position.x - head.x, dy = puff->Position.y - head.y, dz = puff->Position.z - head.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 20.0f, 1.0f) << "20 units out from the head";
}

// Changes the contact, stance, speed, item and network role by hand and checks the event returned,
// the request logged, its range, and whether a noise was emitted.
TEST_F(GruntFootprintsTest, AFootstepSoundsOfItsSurfaceAndGaitAndOnlyARunnerWithoutAKnifeIsHeardAfar) {
  ASSERT_TRUE(cacheLoaded_) << "the level's sound cache";
  const CSoundBank* bank = GetFootstepBank();
  ASSERT_NE(bank, nullptr) << "the level holds the footstep bank";
  // Every footstep event the surfaces name has its sample in the level.
  for (int event = 1; event <= 9; ++event) {
    const CSoundEvent* e = bank->FindEvent(event);
    ASSERT_NE(e, nullptr) << event;
    for (const SoundEventEntry& entry : e->entries) EXPECT_TRUE(sound_.Cache().HasSample(entry.sampleKey)) << event;
  }
  StandAt(rifleman_, kMudBank);
  ASSERT_EQ(rifleman_->moveController.GetLastContactObject(g_Surfaces), g_Surfaces->GetSurface(kMudSurface));
  CInventoryItem* gun = rifleman_->itemInHand;
  CInventoryItem* knife = rifleman_->CreateInventoryItem(FindStats("Knife", STATS_WEAPON), 1);
  ASSERT_NE(knife, nullptr);
  ASSERT_EQ(knife->WeaponClassOf(), WEAPON_COMBAT_KNIFE);
  // The last contact is the ground he stands on. Changing its Id puts another surface under him
  // without moving him, and as the loop runs no frame, the controller does not write over it.
  MoveContact& under = rifleman_->moveController.Contacts[rifleman_->moveController.ContactCount - 1];
  const std::uint32_t mud = under.Id;
  // The sounding rows fit event = (surface - 1) * 3 + gait, with crawling 1, kneeling or walking 2
  // and running 3: walking on concrete is 1 * 3 + 2 = 5, running on wood 2 * 3 + 3 = 9. Range is
  // 37.5 for quiet gaits and for a runner with a knife, 150 for other runners, 375 for the network
  // runner. A noise goes only with the 150 rows.
  struct Case {
    const char* what;
    std::uint32_t surface;
    int stance;
    float speed;
    bool withKnife, network;
    int event;    // -1: nothing plays
    float range;
    bool noise;
  } cases[] = {
      {"crawling on earth", kMudSurface, STANCE_CRAWL, 90.0f, false, false, 1, 37.5f, false},
      {"kneeling on earth", kMudSurface, STANCE_KNEEL, 90.0f, false, false, 2, 37.5f, false},
      {"walking on earth", kMudSurface, STANCE_WALK, 130.0f, false, false, 2, 37.5f, false},
      {"running on earth", kMudSurface, STANCE_RUN, 525.0f, false, false, 3, 150.0f, true},
      {"running at 130", kMudSurface, STANCE_RUN, 130.0f, false, false, 3, 150.0f, true},
      {"running below 130 is silent", kMudSurface, STANCE_RUN, 129.0f, false, false, -1, 0.0f, false},
      {"running with a knife", kMudSurface, STANCE_RUN, 525.0f, true, false, 3, 37.5f, false},
      {"walking on concrete", 2, STANCE_WALK, 130.0f, false, false, 5, 37.5f, false},
      {"running on wood", 3, STANCE_RUN, 525.0f, false, false, 9, 150.0f, true},
      {"a network game: farther, and no noise", kMudSurface, STANCE_RUN, 525.0f, false, true, 3, 375.0f, false},
      {"a surface outside the table", 9, STANCE_WALK, 130.0f, false, false, -1, 0.0f, false},
  };
  const int stance = rifleman_->stance;
  const float speed = rifleman_->speed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    under.Id = c.surface;
    rifleman_->stance = c.stance;
    rifleman_->speed = c.speed;
    rifleman_->itemInHand = c.withKnife ? knife : gun;
    MPSetTestRole(c.network ? 1 : 0);
    // The rows share one game time, so the mark is cleared to keep an earlier row's noise from
    // counting against this one.
    rifleman_->lastNoiseTime = 0;
    const std::uint32_t noises = rifleman_->noiseEventsEmitted;
    Steps();
    EXPECT_EQ(rifleman_->FootstepSound(), c.event);
    const std::vector<SoundPlayRecord> played = Steps();
    if (c.event < 0) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0].event, c.event);
      EXPECT_FLOAT_EQ(played[0].range, c.range);
      EXPECT_TRUE(played[0].positional);
      // Only the ground position is compared; the height of the sound is left open.
      EXPECT_FLOAT_EQ(played[0].position.x, rifleman_->GetPosition().x);
      EXPECT_FLOAT_EQ(played[0].position.z, rifleman_->GetPosition().z);
    }
    EXPECT_EQ(rifleman_->noiseEventsEmitted, noises + (c.noise ? 1u : 0u));
  }
  // Everything changed by hand goes back before StandAt runs frames again.
  MPSetTestRole(0);
  under.Id = mud;
  rifleman_->itemInHand = gun;
  rifleman_->stance = stance;
  rifleman_->speed = speed;

  // An enemy's footstep is silent while no soldier of the local side is
  // within 1000 of it.
  StandAt(guard_, {kMudBank.x + 150.0f, 0.0f, kMudBank.z});
  guard_->stance = STANCE_WALK;
  for (float distance : {999.0f, 1000.0f}) {
    SCOPED_TRACE(distance);
    // Set by hand and used before another frame runs. The limit is strict: at 999 the guard's walk
    // on the mud gives event 2, at 1000 it is silent.
    guard_->nearestLocalSoldierDistance = distance;
    Steps();
    EXPECT_EQ(guard_->FootstepSound(), distance < 1000.0f ? 2 : -1);
    EXPECT_EQ(Steps().size(), distance < 1000.0f ? 1u : 0u);
  }
  // Off the ground nothing sounds.
  rifleman_->moveController.GroundWord = 0;
  EXPECT_EQ(rifleman_->FootstepSound(), -1);
}

// Here nothing calls the footprint or sound methods directly: frames run, the animations raise
// their events, and the installed callback has to bring them to the soldiers.
TEST_F(GruntFootprintsTest, TheSoldiersOwnAnimationsOpenTheBreathWindowAndLeavePrintsAsTheyWalk) {
  // As level start installs it.
  g_AnimSetManager.SetEventCallback(SoldierAnimationEvent);
  // The idle's breath window opens and closes.
  std::vector<std::uint32_t> holds;
  for (int f = 0; f < 80; ++f) {
    RunFrames(1);
    holds.push_back(rifleman_->animHold);
  }
  bool opened = false, closedAfter = false;
  // Starts at 1 because each value is compared with the one before. A closing counts only after an
  // opening was seen: for 1, 0, 1, 0 the first fall is passed over, then the rise and the second
  // fall are taken.
  for (std::size_t i = 1; i < holds.size(); ++i) {
    if (holds[i] == 1 && holds[i - 1] == 0) opened = true;
    if (opened && holds[i] == 0 && holds[i - 1] == 1) closedAfter = true;
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closedAfter);

  // The guards walk their rounds: with their side taken as the local one
  // and the ground taking prints, each footstep of their walk leaves one
  // under a foot.
  CSurface* grass = g_Surfaces->GetSurface(4);
  ASSERT_NE(grass, nullptr) << "the level's grass";
  const std::uint32_t grassFlags = grass->Flags;
  // The bit is added rather than assigned, so the grass keeps its other flags while the guards
  // walk on it.
  grass->Flags |= 0x10;
  const std::uint8_t local = g_HLOLocalSide;
  // Guards are enemies by default and would leave no prints, as the first test shows.
  g_HLOLocalSide = 1;
  const int before = g_Decals->DecalCount();
  Steps();
  RunFrames(150);
  // Side and flags go back before the checks. TearDown restores neither, and no assertion that
  // could leave the test stands between the change and this point.
  g_HLOLocalSide = local;
  grass->Flags = grassFlags;
  EXPECT_GT(g_Decals->DecalCount(), before + 4) << "prints of the walking guards";
  // Their steps sound too: the grass's walking or running event.
  const std::vector<SoundPlayRecord> steps = Steps();
  EXPECT_GT(steps.size(), 4u) << "the walking guards' footsteps";
  // The grass uses the same walking and running events as the earth, 2 and 3.
  for (const SoundPlayRecord& r : steps) EXPECT_TRUE(r.event == 2 || r.event == 3) << r.event;
}

}  // namespace
