// What a soldier's hurt and death reach beyond the soldier: the shake of the
// player's camera and the reset of a dead player's view, the script's object
// list, an interaction cut short, the comrade who calls out a fallen friend
// and the noise of a shout under fire.
#include <gtest/gtest.h>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "units/soldier/script_list_fixture.h"
#include "units/soldier/soldier_orders_world.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"

namespace {

constexpr int kCallOutLine = 1662;
constexpr int kBeginInteraction = 21;

class GruntHurtTest : public SoldierOrdersWorld {
 protected:
  void SetUp() override {
    SoldierOrdersWorld::SetUp();
    if (HasFatalFailure()) return;
    World(kOpenRows);
  }
  void TearDown() override {
    ClearScriptList();
    g_LocalPlayers.RemoveAll();
    SoldierOrdersWorld::TearDown();
  }
  CHLOGrunt* Player(const CVector3& at = {}) { return Place(MakePlayerSoldier("SquadRifleman", 0), at); }
  // Lines of `line` the soldier spoke.
  int SpokenBy(const CHLOGrunt* s, int line) const {
    int n = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog())
      if (r.event == line && r.tag == s->SoundEmitterId) ++n;
    return n;
  }
};

TEST_F(GruntHurtTest, APlayersSoldierHitShakesItsCameraAndItsDeathResetsTheView) {
  CMovieCamera cameras(nullptr);
  const int n = cameras.CreateCamera("PLAYER VIEW");
  ASSERT_GE(n, 0);
  CPlayerCamera view(&cameras, 0, n);
  CHLOGrunt* s = Player();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->Can(1), 0);
  s->player->camera = &view;
  s->health = 1000.0f;
  const MovieCameraRecord* r = cameras.GetCameraRecord(n);
  ASSERT_EQ(r->FlagsA & CAMA_SHAKE, 0u);

  s->Hit({1.0f, 0.0f, 0.0f}, 10.0f, nullptr);
  EXPECT_NE(r->FlagsA & CAMA_SHAKE, 0u);
  EXPECT_EQ(r->ShakeMagnitude, 10.0f);
  EXPECT_EQ(r->Shake.Delay, 0.0f);
  EXPECT_EQ(r->Shake.Duration, 400.0f);

  // An AI soldier's hit shakes no camera.
  CMovieCamera others(nullptr);
  const int m = others.CreateCamera("OTHER VIEW");
  CHLOGrunt* ai = Friend(Cell(3, 3));
  ai->health = 1000.0f;
  ai->Hit({1.0f, 0.0f, 0.0f}, 10.0f, nullptr);
  EXPECT_EQ(others.GetCameraRecord(m)->FlagsA & CAMA_SHAKE, 0u);

  // At death the head view goes and the pop-ups close.
  s->player->headView = 1;
  s->player->InventoryPopup = 1;
  s->Hit({1.0f, 0.0f, 0.0f}, 5000.0f, nullptr);
  ASSERT_LE(s->health, 0.0f);
  EXPECT_EQ(s->player->headView, 0);
  EXPECT_EQ(s->player->InventoryPopup, 0);
  s->player->camera = nullptr;
}

TEST_F(GruntHurtTest, ASoldierTakenOutOfPlayIsRecordedInactiveInTheScriptsList) {
  CHLOGrunt* burst = Enemy(Cell(1, 1));
  CHLOGrunt* handedOver = Enemy(Cell(2, 1));
  CHLOGrunt* bystander = Enemy(Cell(3, 1));
  // Level ids of their own (this world's records give every soldier the same one).
  burst->Id = 901;
  handedOver->Id = 902;
  bystander->Id = 903;
  SetScriptListOf({burst, handedOver, bystander});
  auto active = [](const CHLO* o) { return ScriptListActiveOf(o); };
  ASSERT_EQ(active(burst), 1);

  // A body burst leaves play at once.
  EXPECT_TRUE(burst->LethalHit(1000.0f, 0, nullptr));
  EXPECT_EQ(active(burst), 0);
  // A body at rest is handed to the corpse list more than a second after death.
  handedOver->health = 0.0f;
  handedOver->movementState = 103;
  handedOver->deathTime = 5000;
  SetFrame(6001);
  handedOver->Update();
  ASSERT_EQ(handedOver->Flags & HLOF_ACTIVE, 0u);
  EXPECT_EQ(active(handedOver), 0);
  EXPECT_EQ(active(bystander), 1);
}

TEST_F(GruntHurtTest, AnInteractionRunningAtDeathIsEnded) {
  CHLOGrunt* s = Friend(Cell(1, 1));
  CHLOGrunt* partner = Friend(Cell(2, 1));
  s->SetInteraction(partner, kBeginInteraction, 0);
  ASSERT_NE(s->unitFlags & UNITF_INTERACTING, 0u);
  ASSERT_EQ(s->interactionPartner, partner);
  s->TakeDamage(2.0f * s->health, nullptr);
  ASSERT_LE(s->health, 0.0f);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(s->interactionPartner, nullptr);
}

TEST_F(GruntHurtTest, AFallenFriendIsCalledOutByASilentComradeWithinTwoThousandUnits) {
  struct Case {
    const char* what;
    float distance;        // of the comrade from the fallen soldier
    bool fallenIsPlayer;
    bool comradeIsPlayer;
    bool calls;
  } cases[] = {
      {"near", 1999.0f, false, false, true},
      {"too far", 2001.0f, false, false, false},
      {"the fallen is the player's", 500.0f, true, false, false},
      {"the comrade is the player's", 500.0f, false, true, false},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case far from the others.
    x += 20000.0f;
    CHLOGrunt* fallen = c.fallenIsPlayer ? Player({x, 0.0f, 0.0f}) : Friend({x, 0.0f, 0.0f});
    CHLOGrunt* comrade = c.comradeIsPlayer ? Player({x + c.distance, 0.0f, 0.0f}) : Friend({x + c.distance, 0.0f, 0.0f});
    ASSERT_NE(comrade, nullptr);
    fallen->TakeDamage(2.0f * fallen->health, nullptr);
    ASSERT_LE(fallen->health, 0.0f);
    EXPECT_EQ(SpokenBy(comrade, kCallOutLine), c.calls ? 1 : 0);
    comrade->KillQuietly();
  }
  // Only the first comrade found calls out.
  x += 20000.0f;
  CHLOGrunt* fallen = Friend({x, 0.0f, 0.0f});
  CHLOGrunt* first = Friend({x + 100.0f, 0.0f, 0.0f});
  CHLOGrunt* second = Friend({x + 200.0f, 0.0f, 0.0f});
  fallen->TakeDamage(2.0f * fallen->health, nullptr);
  EXPECT_EQ(SpokenBy(first, kCallOutLine) + SpokenBy(second, kCallOutLine), 1);
}

TEST_F(GruntHurtTest, AnEnemysShoutUnderFireIsANoiseHeardFiveThousandUnitsAwayForTwoSeconds) {
  ResetGruntShoutClocks();
  CHLOGrunt* e = Enemy(Cell(2, 2));
  e->ShoutUnderFire();
  ASSERT_EQ(Spoken(2581), 1);
  const SphereEvent* noise = NoiseOf(e);
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->MaxRadius, 5000.0f);
  EXPECT_EQ(noise->Duration, 2000u);
  EXPECT_LT(Dist(noise->Centre, e->GetPosition()), 0.01f);
  // A friend's shout makes no noise.
  CHLOGrunt* f = Friend(Cell(5, 5));
  f->ShoutUnderFire();
  EXPECT_EQ(Spoken(2581), 2);
  EXPECT_EQ(NoiseOf(f), nullptr);
}

}  // namespace
