// What a soldier holds hangs in its right hand: in the units level each
// soldier's weapon model is on the right hand's connector from the start,
// follows the hand as the soldier's clips move the arm, leaves it when the
// hand is emptied and comes back when the weapon is taken again.
#include <gtest/gtest.h>

#include <cmath>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/text/hash.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"

namespace grunt_hands_test {

// The hand among the joints the units ask for by number.
constexpr int kRightHandJoint = 4;

float Distance(const CVector3& a, const CVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class GruntHandsTest : public UnitsLevelTest {
 protected:
  static int HandConnector(CAnimObject* anim) { return anim->FindConnector(HashString("BIP01 R HAND CONNECTOR")); }
  static const CEnvObject* ModelOf(const CInventoryItem* item) {
    if (const WeaponStats* w = item->WeaponRecord()) return static_cast<const CEnvObject*>(w->Model);
    if (const InventoryStats* r = item->ItemRecord()) return static_cast<const CEnvObject*>(r->Model);
    return nullptr;
  }
  // How many of the body's connectors hold that model.
  static int Holding(const CAnimObject* anim, const CEnvObject* model) {
    int n = 0;
    for (int i = 0; i < anim->GetConnectorCount(); ++i) n += anim->GetConnectorAttachment(i) == model ? 1 : 0;
    return n;
  }
};

TEST_F(GruntHandsTest, EverySoldiersWeaponHangsOnItsRightHandAndFollowsIt) {
  ASSERT_TRUE(loaded_);
  int armed = 0;
  for (CHLOGrunt* s : Soldiers()) {
    CInventoryItem* held = s->itemInHand;
    if (held == nullptr || held->WeaponClassOf() == WEAPON_FIST) continue;
    SCOPED_TRACE(testing::Message() << "soldier " << s->Id);
    CAnimObject* anim = s->GetAnimObject();
    ASSERT_NE(anim, nullptr);
    const int hand = HandConnector(anim);
    ASSERT_GE(hand, 0);
    ASSERT_NE(ModelOf(held), nullptr) << "the weapon's record names its model";
    EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(held));
    EXPECT_EQ(Holding(anim, ModelOf(held)), 1) << "in the hand only";
    ++armed;
  }
  EXPECT_GE(armed, 10) << "the squad and the guards start armed";
  // Over two seconds of the level the weapon stays in the hand while the arm
  // moves it about.
  CHLOGrunt* leader = Soldiers(0).front();
  CAnimObject* anim = leader->GetAnimObject();
  const int hand = HandConnector(anim);
  CVector3 first{}, farthest{};
  float moved = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    RunFrames(1);
    CVector3 grip{}, wrist{};
    ASSERT_TRUE(anim->GetConnectorWorldPosition(hand, &grip));
    ASSERT_TRUE(anim->GetJointPosition(kRightHandJoint, &wrist));
    ASSERT_LT(Distance(grip, wrist), 12.0f) << "frame " << frame;
    if (frame == 0) first = grip;
    if (Distance(grip, first) > moved) {
      moved = Distance(grip, first);
      farthest = grip;
    }
  }
  EXPECT_GT(moved, 5.0f) << "the hand moved the weapon (to " << farthest.x << ", " << farthest.y << ", " << farthest.z
                         << ")";
  EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(leader->itemInHand));
}

// Every soldier of the level is made with his bare hands in his first slot,
// ahead of his kit, and takes a gun in hand, not the fist;
// the fist is carried out of the world.
TEST_F(GruntHandsTest, EverySoldierCarriesHisBareHandsFirstAndHoldsHisGun) {
  ASSERT_TRUE(loaded_);
  int armed = 0;
  for (CHLOGrunt* s : Soldiers()) {
    SCOPED_TRACE(testing::Message() << "soldier " << s->Id);
    ASSERT_NE(s->inventory, nullptr);
    CInventoryItem* fist = s->inventory[0];
    ASSERT_NE(fist, nullptr);
    EXPECT_EQ(fist->WeaponClassOf(), WEAPON_FIST);
    EXPECT_EQ(fist->WeaponRecord(), GetFistStats());
    EXPECT_EQ(fist->holder, s);
    EXPECT_FALSE(fist->Flags & HLOF_ACTIVE) << "carried out of the world";
    int fists = 0;
    CInventoryItem* firstGun = nullptr;
    for (int i = 0; i < kStatsItemSlots; ++i) {
      CInventoryItem* it = s->inventory[i];
      if (it == nullptr) continue;
      fists += it->WeaponClassOf() == WEAPON_FIST ? 1 : 0;
      if (firstGun == nullptr && it->IsGun()) firstGun = it;
    }
    EXPECT_EQ(fists, 1);
    if (firstGun == nullptr) continue;
    ASSERT_NE(s->itemInHand, nullptr);
    EXPECT_TRUE(s->itemInHand->IsGun()) << s->itemInHand->StatsName() << " in hand, not the gun";
    ++armed;
  }
  EXPECT_GE(armed, 10) << "the squad and the guards start armed";
}

TEST_F(GruntHandsTest, TheHandIsEmptiedAndFilledAsTheSoldierChangesWhatItHolds) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = Soldiers(0).front();
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const int hand = HandConnector(anim);
  ASSERT_GE(hand, 0);
  CInventoryItem* weapon = s->itemInHand;
  ASSERT_NE(weapon, nullptr);
  ASSERT_NE(weapon->WeaponClassOf(), WEAPON_FIST);
  s->SelectItem(nullptr, true);
  EXPECT_EQ(anim->GetConnectorAttachment(hand), nullptr);
  s->SelectItem(weapon, true);
  EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(weapon));
  // Another of its items in hand: the hand holds that one's model instead.
  CInventoryItem* other = nullptr;
  for (int i = 0; s->inventory != nullptr && i < kStatsItemSlots && other == nullptr; ++i) {
    CInventoryItem* it = s->inventory[i];
    if (it != nullptr && it != weapon && it->WeaponClassOf() != WEAPON_FIST && ModelOf(it) != nullptr &&
        ModelOf(it) != ModelOf(weapon))
      other = it;
  }
  ASSERT_NE(other, nullptr) << "the leader carries more than its rifle";
  s->SelectItem(other, true);
  EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(other));
  EXPECT_EQ(Holding(anim, ModelOf(weapon)), 0) << "the rifle left the hand";
  // A fist leaves the hand as it was (a fist has no model to show).
  if (CInventoryItem* fist = s->FindWeaponOfClass(WEAPON_FIST)) {
    s->SelectItem(fist, true);
    EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(other));
  }
}

// Leaving a ladder takes the weapon's model off the hand while the weapon
// stays in hand, and putting it back shows it again; a thrown grenade's model
// is back in the hand after the throw.  The network state's shown bit (0x4)
// follows.
TEST_F(GruntHandsTest, LeavingALadderHidesTheWeaponAndAThrowShowsTheGrenadeAgain) {
  ASSERT_TRUE(loaded_);
  constexpr std::uint32_t kShown = 0x4;
  CHLOGrunt* s = Soldiers(0).front();
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const int hand = HandConnector(anim);
  ASSERT_GE(hand, 0);
  CInventoryItem* weapon = s->itemInHand;
  ASSERT_NE(weapon, nullptr);
  ASSERT_NE(ModelOf(weapon), nullptr);
  ASSERT_EQ(anim->GetConnectorAttachment(hand), ModelOf(weapon));
  EXPECT_NE(s->netStateFlags & kShown, 0u) << "shown since it was taken in hand";

  s->ladderIndex = 0;
  s->LeaveLadder();
  EXPECT_EQ(s->ladderIndex, -1);
  EXPECT_EQ(anim->GetConnectorAttachment(hand), nullptr) << "off the hand";
  EXPECT_EQ(Holding(anim, ModelOf(weapon)), 0);
  EXPECT_EQ(s->itemInHand, weapon) << "still the weapon in hand";
  EXPECT_EQ(s->netStateFlags & kShown, 0u);
  s->ShowWeaponModel();
  EXPECT_EQ(anim->GetConnectorAttachment(hand), ModelOf(weapon));
  EXPECT_NE(s->netStateFlags & kShown, 0u);

  // The grenade in a player's soldier's hand (an AI soldier goes back to its
  // gun after a throw): hidden, thrown at frame 9 of the throw, shown again.
  CLocalPlayer* player = g_LocalPlayers.Add();
  ASSERT_NE(player, nullptr);
  s->player = player;
  player->Soldier = s;
  CWeapon* grenade = s->FindWeaponOfClass(WEAPON_GRENADE);
  if (grenade == nullptr) grenade = AsWeapon(s->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 2));
  ASSERT_NE(grenade, nullptr);
  ASSERT_GE(grenade->quantity, 2);
  ASSERT_NE(ModelOf(grenade), nullptr);
  s->SelectItem(grenade, true);
  grenade->readyTime = 0;  // ready now, not a second after it was taken
  const int grip = s->HandConnectorOf(grenade);
  ASSERT_GE(grip, 0);
  s->HideWeaponModel();
  ASSERT_EQ(anim->GetConnectorAttachment(grip), nullptr);
  const int before = grenade->quantity;
  anim->SetChannelFrame(1, 9.0f);
  ASSERT_GE(anim->GetChannelFrame(1), 9.0f);
  s->ReleaseGrenade();
  EXPECT_EQ(grenade->quantity, before - 1) << "thrown";
  ASSERT_EQ(s->itemInHand, grenade);
  EXPECT_EQ(anim->GetConnectorAttachment(grip), ModelOf(grenade)) << "the next grenade is in the hand again";
  EXPECT_NE(s->netStateFlags & kShown, 0u);
  s->player = nullptr;
  g_LocalPlayers.RemoveAll();
}

}  // namespace grunt_hands_test
