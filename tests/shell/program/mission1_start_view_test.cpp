// The first mission from the front screen into play, as a player comes to
// it: the chase camera looks at the player's soldier past his squad.  No
// mate stands between the camera and the soldier, whether he stands at the
// start or lies down there (the camera then lies farther back and lower).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "render/geometry/geometry_ops.h"
#include "shell/program/game_start_fixture.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/objects/chlo_manager.h"

namespace {

using namespace geom;

// The road into play: single player, new campaign, a difficulty, a uniform;
// the intro skipped, the briefing left, the opening skipped (play from about
// frame 570).
const std::string kToTheOpening =
    "30 keydown Return\n32 keyup Return\n90 keydown Return\n92 keyup Return\n150 keydown Return\n152 keyup Return\n"
    "210 keydown Return\n212 keyup Return\n400 keydown Space\n402 keyup Space\n500 keydown Return\n502 keyup Return\n";
const std::string kIntoPlay = kToTheOpening + "560 keydown Space\n562 keyup Space\n";

// A mate counts as in the way when the middle of his body lies between the
// camera and the soldier's head, within a body's breadth of the line.
constexpr float kBodyHeight = 90.0f;
constexpr float kInTheWay = 60.0f;

struct StartView {
  bool seen = false;
  bool inPlay = false;
  int stance = -1;
  float distance = 0.0f;            // from the camera to the soldier's head
  std::vector<std::int32_t> inTheWay;  // the mates between
  int mates = 0;
};
StartView g_view;
std::vector<CHLOGrunt*> g_soldiers;

void Collect(CHLO* o) { g_soldiers.push_back(static_cast<CHLOGrunt*>(o)); }

void LookAtTheView() {
  g_view.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr || p->camera == nullptr || p->camera->GetMode() != 1) return;
  CMovieCamera* cameras = p->camera->GetManager();
  if (cameras == nullptr || g_HLOManager == nullptr) return;
  g_view.inPlay = true;
  g_view.stance = p->Soldier->stance;
  CVector3 camera{};
  cameras->GetPosition(p->camera->GetCamera(), &camera);
  CVector3 head = p->Soldier->GetPosition();
  if (!p->Soldier->GetJointPoint(19, &head)) head.y += 150.0f;
  const CVector3 line = head - camera;
  g_view.distance = Length(line);
  if (g_view.distance <= 0.0f) return;
  const CVector3 along = Unit(line);
  g_soldiers.clear();
  g_HLOManager->ForEachActive(HLO_GRUNT, Collect);
  for (CHLOGrunt* s : g_soldiers) {
    if (s == p->Soldier || s->Side != p->Soldier->Side || s->health <= 0.0f) continue;
    ++g_view.mates;
    const CVector3 body = s->GetPosition() + CVector3{0.0f, kBodyHeight, 0.0f};
    const CVector3 seen = body - camera;
    const float t = Dot(seen, along);
    if (t <= 0.0f || t >= g_view.distance) continue;
    if (Length(seen - along * t) < kInTheWay) g_view.inTheWay.push_back(s->Id);
  }
}

using Mission1StartView = GameStart;

TEST_F(Mission1StartView, NoMateStandsBetweenTheCameraAndTheSoldierStandingOrLying) {
  const struct {
    const char* what;
    std::string keys;
    int frames;
    bool lying;
  } cases[] = {
      {"standing at the start", "", 600, false},
      // ORDER held and K: the squad order "all prone" (his mates may stay up).
      {"lying at the start", "600 keydown R\n603 keydown K\n605 keyup K\n608 keyup R\n", 700, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_view = StartView{};
    RunScripted("-f -d", std::string(kIntoPlay) + c.keys, c.frames, 33, &LookAtTheView, HALBERD_PROGRAM_DIR);
    ASSERT_TRUE(g_view.seen);
    ASSERT_TRUE(g_view.inPlay) << "the chase camera follows the player's soldier";
    ASSERT_EQ(g_view.mates, 3);
    if (c.lying) {
      ASSERT_EQ(g_view.stance, STANCE_CRAWL);
    }
    EXPECT_TRUE(g_view.inTheWay.empty()) << "mate " << (g_view.inTheWay.empty() ? -1 : g_view.inTheWay[0])
                                         << " stands in the view, the soldier " << g_view.distance << " away";
  }
}

// The opening cut-scene's skip control is the player's, whatever he holds:
// the pad's button bound to it (JOY_BUTTON_0) skips the opening as the
// Space key does; without a skip the opening still runs at that frame.
TEST_F(Mission1StartView, ThePadsSkipButtonEndsTheOpeningAsTheKeyDoes) {
  const struct {
    const char* what;
    std::string script;
    bool inPlay;
  } cases[] = {
      {"the pad's button", "1 padattach 0\n" + kToTheOpening + "560 padbutton 0 0 1\n562 padbutton 0 0 0\n",
       true},
      {"nothing pressed", "1 padattach 0\n" + kToTheOpening, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_view = StartView{};
    RunScripted("-f -d", c.script, 600, 33, &LookAtTheView, HALBERD_PROGRAM_DIR);
    ASSERT_TRUE(g_view.seen);
    EXPECT_EQ(g_view.inPlay, c.inPlay) << "the chase camera follows the player's soldier once the opening is over";
  }
}

}  // namespace
