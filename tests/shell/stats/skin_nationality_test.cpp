// The nationality the soldiers' skins are chosen in: the player nationality
// word alone, or in a multiplayer session the army that the local player's
// team plays, as the session layer's sides and team say.
#include <gtest/gtest.h>

#include "net/mp_layer.h"
#include "shell/program/game_objects.h"
#include "shell/stats/stats_assets.h"

namespace {

class SkinNationality_ : public ::testing::Test {
 protected:
  void SetUp() override { savedNation_ = PlayerNation; }
  void TearDown() override {
    MPSetTestRole(0);
    MPLayerStop();
    PlayerNation = savedNation_;
  }
  std::uint32_t savedNation_ = 0;
};

TEST_F(SkinNationality_, OutsideASessionThePlayerNationalityWordChooses) {
  MPLayerStart();
  for (std::uint32_t nation : {0u, 1u}) {
    PlayerNation = nation;
    EXPECT_EQ(SkinNationality(), static_cast<int>(nation));
  }
}

TEST_F(SkinNationality_, InASessionTheLocalTeamsArmyChooses) {
  CMultiplayer layer;
  CMultiplayer::Scope scope(&layer);
  MPLayerStart();
  MPSetTestRole(1);
  PlayerNation = 1;
  // Sides as the session settings number them; the army of a side is
  // {0, 1, 3, 2}[side]; team 0 attacks, team 1 defends.
  const struct {
    int attackers, defenders, team, army;
  } cases[] = {{0, 1, 0, 0}, {0, 1, 1, 1}, {2, 3, 0, 3}, {2, 3, 1, 2}, {3, 0, 0, 2}};
  for (const auto& c : cases) {
    layer.SetSides(c.attackers, c.defenders);
    layer.SetTeam(c.team);
    EXPECT_EQ(SkinNationality(), c.army) << c.attackers << "/" << c.defenders << " team " << c.team;
  }
}

}  // namespace
