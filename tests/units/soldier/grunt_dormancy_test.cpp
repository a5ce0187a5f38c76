// An enemy soldier's sleep by distance, measured in its scheduled think: it
// sleeps once the nearest local camera (the one the world is drawn from and
// every local player's) and the nearest soldier of the local side lie beyond
// the far distance of the drawn world plus 1000 units.
#include <gtest/gtest.h>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "render/geometry/camera.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/soldier_orders_world.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"

namespace {

class GruntDormancyTest : public SoldierOrdersWorld {
 protected:
  void SetUp() override {
    SoldierOrdersWorld::SetUp();
    if (HasFatalFailure()) return;
    World(kOpenRows);
    savedCamera_ = g_MainCamera;
    g_MainCamera = &camera_;
    InstallGruntItemLinks();
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    g_MainCamera = savedCamera_;
    ResetGruntLinks();
    SoldierOrdersWorld::TearDown();
  }
  CCamera camera_;
  CCamera* savedCamera_ = nullptr;
};

TEST_F(GruntDormancyTest, AnEnemySleepsOnlyBeyondTheFarDistanceAndAThousandFromEveryLocalCamera) {
  CMovieCamera cameras(nullptr);
  const int n = cameras.CreateCamera("PLAYER VIEW");
  ASSERT_GE(n, 0);
  CPlayerCamera view(&cameras, 0, n);
  struct Case {
    const char* what;
    float far;           // of the drawn world
    float mainCamera;    // distance of the camera the world is drawn from
    float playerCamera;  // distance of a local player's camera (0: no player)
    std::uint32_t dormant;
  } cases[] = {
      {"just within", 3000.0f, 3999.0f, 0.0f, 0},
      {"just beyond", 3000.0f, 4001.0f, 0.0f, 1},
      {"within a farther drawn world", 6000.0f, 4001.0f, 0.0f, 0},
      {"a player's camera near", 3000.0f, 50000.0f, 500.0f, 0},
      {"a player's camera far too", 3000.0f, 50000.0f, 4500.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_LocalPlayers.RemoveAll();
    CHLOGrunt* e = Enemy(Cell(2, 2));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->IsEnemy());
    const CVector3 at = e->GetPosition();
    camera_.SetFarClip(c.far);
    camera_.SetView({at.x + c.mainCamera, at.y, at.z}, {0.0f, 0.0f, 0.0f});
    if (c.playerCamera > 0.0f) {
      g_LocalPlayers.Add();
      g_LocalPlayers.Get(g_LocalPlayers.Count() - 1)->camera = &view;
      cameras.SetPosition(n, {at.x, at.y, at.z + c.playerCamera});
    }
    e->PreThink();
    const float nearest = c.playerCamera > 0.0f ? c.playerCamera : c.mainCamera;
    EXPECT_NEAR(e->nearestCameraDistance, nearest, 1.0f);
    EXPECT_EQ(e->dormant, c.dormant);
    e->KillQuietly();
    e->SetActive(0);
  }
}

}  // namespace
