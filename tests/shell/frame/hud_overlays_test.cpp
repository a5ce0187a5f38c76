// The overlays of play on the units level with its real squad, read back
// from the offscreen device in one view and in both split orientations:
// each player's squad cards (health bars by health, pending damage and
// death, the portraits fading out with a death, the order icons), each
// view's radar (a squad mate at 0.7 of the range straight ahead), the red
// flash of a hit over the hurt player's own view, the static noise over a
// view and the band between split views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/time/timer.h"
#include "menus/overlays/radar.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/soldier_menu.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/game_start_fixture.h"
#include "control/hud/player_hud.h"
#include "control/player_camera.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
  int r, g, b;
};

Rgb Pixel(int x, int y) {
  const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

bool Near(const Rgb& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

// The longest run of a colour along each row of a box: one entry per row
// that has any.
std::vector<int> Runs(int x1, int y1, int x2, int y2, int r, int g, int b) {
  std::vector<int> runs;
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  for (int y = std::max(0, y1); y < std::min(h, y2); ++y) {
    int best = 0, run = 0;
    for (int x = std::max(0, x1); x < std::min(w, x2); ++x) {
      run = Near(Pixel(x, y), r, g, b) ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best > 0) runs.push_back(best);
  }
  return runs;
}

bool Has(const std::vector<int>& runs, int length) {
  for (int r : runs)
    if (r == length) return true;
  return false;
}

class HudOverlays : public GameStart, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    if (GetParam() >= 0) ApplySplitOption(GetParam());
    ASSERT_EQ(Start("-d Units.loa"), 1);
    RunFrame();
    for (int i = 0; i < 3; ++i) RunFrame();
    ASSERT_EQ(ScreenId, 14);
    ASSERT_NE(GetSoldierMenu(), nullptr);
    // The world holds still while the overlays are read.
    g_GameClock->SetRunning(0);
  }
  void TearDown() override {
    g_ViewportConfig.SplitScreen = 0;
    g_ViewportConfig.SetCounts(2);
    g_ViewportConfig.SetOrientation(0);
    GameStart::TearDown();
  }
  int Views() const { return GetParam() >= 0 ? 2 : 1; }
  // A squad mate no player steers, placed `share` of the radar's range
  // straight ahead of the player's soldier, shown on the radar and marked.
  static CHLOGrunt* MateAhead(CLocalPlayer* player, float share) {
    CSoldierMenu* cards = GetSoldierMenu();
    CHLOGrunt* mate = nullptr;
    for (int n = 1; n <= 4 && mate == nullptr; ++n) {
      CHLOGrunt* s = cards->GetSoldierAt(n);
      if (s != nullptr && s->player == nullptr) mate = s;
    }
    if (mate == nullptr) return nullptr;
    CVector3 rotation{};
    player->Soldier->GetRotation(rotation);
    const float a = rotation.y * kPi / 180.0f;
    CVector3 at = player->Soldier->GetPosition();
    at.x += std::sin(a) * share * RadarRange();
    at.z += std::cos(a) * share * RadarRange();
    mate->PlaceAt(at, 0.0f, rotation, 1, 1);
    mate->Flags |= kShownOnRadarFlag;
    MarkOnRadar(mate);
    return mate;
  }
  // A white dot within two pixels of `up` pixels above the radar's centre.
  static bool WhiteDotAbove(float cx, float cy, int up) {
    bool found = false;
    for (int dy = up - 2; dy <= up + 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        found = found || Near(Pixel(static_cast<int>(cx) + dx, static_cast<int>(cy) - dy), 255, 255, 255);
    return found;
  }
};

TEST_P(HudOverlays, EachPlayersCardsShowTheSquadsHealth) {
  ASSERT_EQ(g_LocalPlayers.Count(), Views());
  CSoldierMenu* cards = GetSoldierMenu();
  CHLOGrunt* second = cards->GetSoldierAt(2);
  CHLOGrunt* third = cards->GetSoldierAt(3);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  // The second member is at half health with a quarter more still to go;
  // the third died 90 seconds ago.
  const float max = second->GetMaxHealth();
  ASSERT_GT(max, 0.0f);
  second->health = max * 0.5f;
  second->pendingDamage = 0.0f;
  const std::uint32_t now = g_GameClock->GetGameTime();
  third->health = 0.0f;
  third->deathTime = now > 90000 ? now - 90000 : 0;
  // The radars are left out (a player without a soldier draws none): in the
  // stacked layout a disc lies over the top card.
  std::vector<CHLOGrunt*> steered;
  for (int p = 0; p < Views(); ++p) {
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;
  }
  RenderFrame(1);
  RenderFrame(1);
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(GetHudPosition(g_LocalPlayers.Get(p)->hudSlot, HUD_SOLDIER_MENU, &x, &y));
    const int left = static_cast<int>(x), bottom = static_cast<int>(y) + 100;
    const std::vector<int> yellow = Runs(left, bottom - 400, left + 100, bottom, 255, 255, 0);
    const std::vector<int> red = Runs(left, bottom - 400, left + 100, bottom, 255, 0, 0);
    // Full health: 87 pixels of yellow; half: 43 yellow and 43 red beyond
    // the line; the dead one's red has shrunk to 43 over 90 seconds.
    EXPECT_TRUE(Has(yellow, 87));
    EXPECT_TRUE(Has(yellow, 43));
    EXPECT_TRUE(Has(red, 43));
  }
}

// Each card shows its soldier's portrait, the face of his skin, in its
// corner: whole while he lives and just after he falls, faded to half half
// way through the 180 s of his dying, gone once his death has expired.
TEST_P(HudOverlays, EachCardShowsItsSoldiersFaceFadingOutAsHisDeathAges) {
  CSoldierMenu* cards = GetSoldierMenu();
  CHLOGrunt* second = cards->GetSoldierAt(2);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->characterSkin, nullptr);
  ASSERT_NE(second->characterSkin->Texture2[0], 0) << "the squad's skins name a face";
  const int face = static_cast<int>(40.0f * InterfaceScaleX()) * static_cast<int>(40.0f * InterfaceScaleY());
  // The skin colour of the demo faces, counted in a player's cards.
  auto faces = [&](int p) {
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(GetHudPosition(g_LocalPlayers.Get(p)->hudSlot, HUD_SOLDIER_MENU, &x, &y));
    const int left = static_cast<int>(x), bottom = static_cast<int>(y) + 100;
    int n = 0;
    for (int run : Runs(left, bottom - 400, left + 100, bottom, 0xD8, 0xA8, 0x80)) n += run;
    return n;
  };
  // The radars are left out (in the stacked layout a disc lies over the top card).
  std::vector<CHLOGrunt*> steered;
  for (int p = 0; p < Views(); ++p) {
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;
  }
  RenderFrame(1);
  std::vector<int> living;
  for (int p = 0; p < Views(); ++p) {
    living.push_back(faces(p));
    EXPECT_GE(living.back(), face * 9 / 10) << "player " << p;
  }
  const float health = second->health;
  const std::uint32_t now = g_GameClock->GetGameTime();
  const struct {
    const char* what;
    std::uint32_t sinceDeath;
    bool whole;
  } cases[] = {{"just fallen", 0, true}, {"half way through his dying", 90000, false}, {"expired", 180001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    second->health = 0.0f;
    second->pendingDamage = 0.0f;
    second->deathTime = now - c.sinceDeath;
    RenderFrame(1);
    for (int p = 0; p < Views(); ++p) {
      const int lost = living[static_cast<std::size_t>(p)] - faces(p);
      if (c.whole) EXPECT_LE(lost, face / 10) << "player " << p;
      else EXPECT_NEAR(lost, face, face / 10) << "player " << p;
    }
  }
  second->health = health;
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
}

// The order icon of a squad mate's card follows his order: following a
// leader no player steers and following another soldier show the following
// icon, following the player's own soldier the advancing one, any other
// order the holding one.
TEST_P(HudOverlays, AMatesCardShowsTheIconOfHisOrder) {
  CSoldierMenu* cards = GetSoldierMenu();
  CHLOGrunt* mate = nullptr;
  CHLOGrunt* other = nullptr;
  for (int n = 1; n <= 4; ++n) {
    CHLOGrunt* s = cards->GetSoldierAt(n);
    if (s == nullptr || s->player != nullptr) continue;
    (mate == nullptr ? mate : other) = s;
  }
  ASSERT_NE(mate, nullptr);
  ASSERT_NE(other, nullptr) << "two squad mates no player steers";
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  CHLOGrunt* own = player->Soldier;
  ASSERT_NE(own, nullptr);
  // The icons' fill colours (the interface set's recipe): following,
  // advancing, holding.
  const Rgb icons[] = {{0x40, 0xA0, 0x40}, {0x40, 0x80, 0xC0}, {0xA0, 0x80, 0x40}};
  std::vector<CHLOGrunt*> steered;
  for (int p = 0; p < Views(); ++p) {
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;
  }
  auto counts = [&] {
    RenderFrame(1);
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(GetHudPosition(player->hudSlot, HUD_SOLDIER_MENU, &x, &y));
    const int left = static_cast<int>(x), bottom = static_cast<int>(y) + 100;
    std::vector<int> n;
    for (const Rgb& c : icons) {
      int sum = 0;
      for (int run : Runs(left, bottom - 400, left + 100, bottom, c.r, c.g, c.b)) sum += run;
      n.push_back(sum);
    }
    return n;
  };
  const std::int32_t order = mate->order;
  CHLOGrunt* leader = mate->leader;
  // Against the holding icon of any other order: the case's icon comes and
  // the holding one goes, the third colour stays as it was.
  mate->order = 0;
  mate->leader = nullptr;
  const std::vector<int> holding = counts();
  const struct {
    const char* what;
    std::int32_t order;
    CHLOGrunt* leader;
    int icon;
  } cases[] = {{"following a mate", 3, other, 0}, {"following the player's soldier", 3, own, 1},
               {"following another soldier", 4, own, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mate->order = c.order;
    mate->leader = c.leader;
    const std::vector<int> with = counts();
    for (int i = 0; i < 3; ++i) {
      const int added = with[static_cast<std::size_t>(i)] - holding[static_cast<std::size_t>(i)];
      if (i == c.icon) EXPECT_GE(added, 100) << "icon " << i;
      else if (i == 2) EXPECT_LE(added, -100) << "the holding icon";
      else EXPECT_EQ(added, 0) << "icon " << i;
    }
  }
  mate->order = order;
  mate->leader = leader;
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
}

TEST_P(HudOverlays, TheRadarShowsASquadMateAtSevenTenthsOfItsRange) {
  const float range = RadarRange();
  ASSERT_GT(range, 0.0f);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    // A squad mate no player steers, placed 0.7 of the range straight ahead.
    ASSERT_NE(MateAhead(player, 0.7f), nullptr);
    RenderFrame(1);
    float cx = 0.0f, cy = 0.0f;
    ASSERT_TRUE(GetHudPosition(player->hudSlot, HUD_RADAR, &cx, &cy));
    // The player's own dot at the centre, the mate's sin(0.49 pi / 2) x 40
    // (about 27.8) pixels above it, in white; nothing white beyond the rim.
    EXPECT_TRUE(Near(Pixel(static_cast<int>(cx), static_cast<int>(cy)), 255, 255, 255));
    const int r = static_cast<int>(std::sin(0.49f * kPi / 2.0f) * 40.0f);
    EXPECT_TRUE(WhiteDotAbove(cx, cy, r));
    // Unmarked, the dot goes.
    ClearRadarMarks();
    RenderFrame(1);
    EXPECT_FALSE(WhiteDotAbove(cx, cy, r));
  }
}

// Without anyone marking by hand: the frame's own units mark the squad
// (each soldier of the local side marks itself) and the enemies a squad
// soldier holds in awareness (its awareness growth marks them), blue.
TEST_P(HudOverlays, TheFrameMarksTheSquadAndTheEnemiesItKnowsOf) {
  const float range = RadarRange();
  ASSERT_GT(range, 0.0f);
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player->Soldier, nullptr);
  CSoldierMenu* cards = GetSoldierMenu();
  CHLOGrunt* mate = nullptr;
  for (int n = 1; n <= 4 && mate == nullptr; ++n) {
    CHLOGrunt* s = cards->GetSoldierAt(n);
    if (s != nullptr && s->player == nullptr) mate = s;
  }
  ASSERT_NE(mate, nullptr);
  // The guard of the level's far west corner, whom nobody of the squad has seen.
  CHLOGrunt* guard = nullptr;
  for (CHLO* o = g_HLOManager->FirstActive(1, HLO_GRUNT); o != nullptr && guard == nullptr; o = o->Next)
    if (o->Id == 120) guard = static_cast<CHLOGrunt*>(o);
  ASSERT_NE(guard, nullptr);
  // The mate half the range ahead of the player's soldier, the guard half
  // the range behind it (out of everyone's sight).
  CVector3 rotation{};
  player->Soldier->GetRotation(rotation);
  const float a = rotation.y * kPi / 180.0f;
  const CVector3 me = player->Soldier->GetPosition();
  CVector3 ahead = me, behind = me;
  ahead.x += std::sin(a) * 0.5f * range;
  ahead.z += std::cos(a) * 0.5f * range;
  behind.x -= std::sin(a) * 0.5f * range;
  behind.z -= std::cos(a) * 0.5f * range;
  mate->PlaceAt(ahead, 0.0f, rotation, 1, 1);
  guard->Instance->SetPosition(behind, false);
  // The squad does not look about on its own here: what it knows is what
  // the test gives it.
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr; o = o->Next)
    static_cast<CHLOGrunt*>(o)->EnableTargetSearch(false, true);
  float cx = 0.0f, cy = 0.0f;
  ASSERT_TRUE(GetHudPosition(player->hudSlot, HUD_RADAR, &cx, &cy));
  const int r = static_cast<int>(std::sin(0.25f * kPi / 2.0f) * 40.0f);
  // The mate's dot r pixels above the centre, the guard's r below it.
  auto dotAt = [&](int offset, int red, int green, int blue) {
    bool found = false;
    for (int dy = offset - 3; dy <= offset + 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        found = found || Near(Pixel(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy), red, green, blue);
    return found;
  };
  // Nothing marked: neither shows.
  ClearRadarMarks();
  RenderFrame(1);
  EXPECT_FALSE(dotAt(-r, 255, 255, 255));
  EXPECT_FALSE(dotAt(r, 0, 0, 255));
  // A frame of play: the mate marks itself; the guard, unknown, stays off.
  g_GameClock->SetRunning(1);
  RunFrame();
  g_GameClock->SetRunning(0);
  RenderFrame(1);
  EXPECT_TRUE(dotAt(-r, 255, 255, 255));
  EXPECT_EQ(guard->radarMark, 0u);
  EXPECT_FALSE(dotAt(r, 0, 0, 255));
  // The mate knows of the guard: the next frame shows it in blue.
  mate->AddToAwareness(guard, 1);
  g_GameClock->SetRunning(1);
  RunFrame();
  g_GameClock->SetRunning(0);
  RenderFrame(1);
  EXPECT_EQ(guard->radarMark, 1u);
  EXPECT_TRUE(dotAt(r, 0, 0, 255));
}

TEST_P(HudOverlays, ZoomedTheHeldGunsReticleStandsAtTheViewsCentre) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    // A gun the soldier carries that has a centred reticle goes in hand.
    CHLOGrunt* soldier = player->Soldier;
    CInventoryItem* item = nullptr;
    for (int i = 0; i < 25 && item == nullptr && soldier->inventory != nullptr; ++i) {
      CInventoryItem* it = soldier->inventory[i];
      if (it == nullptr || !it->IsGun() || it->WeaponRecord() == nullptr) continue;
      const ReticleCells c = ReticleForWord(static_cast<int>(it->WeaponRecord()->WeaponClass));
      if (!c.scope && !c.sniperScope) item = it;
    }
    ASSERT_NE(item, nullptr) << "the squad soldier carries no gun";
    soldier->SelectItem(item, true);
    ASSERT_EQ(soldier->itemInHand, item);
    const ReticleCells cells = ReticleForWord(static_cast<int>(item->WeaponRecord()->WeaponClass));
    ASSERT_NE(player->camera, nullptr);
    player->camera->SetMode(2);
    // The same zoomed frame with the gun in hand and with nothing in hand
    // (no reticle): they differ only in the reticle's box about the centre
    // of the player's view.
    RenderFrame(1);
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    ASSERT_NE(view, nullptr);
    const int cx = static_cast<int>(view->X + view->Width / 2), cy = static_cast<int>(view->Y + view->Height / 2);
    auto box = [&] {
      std::vector<D3DCOLOR> p;
      for (int y = cy - 40; y <= cy + 40; ++y)
        for (int x = cx - 80; x <= cx + 80; ++x) p.push_back(D3D8TestReadPixel(g_Render->GetDevice(), x, y) & 0xFFFFFF);
      return p;
    };
    const std::vector<D3DCOLOR> with = box();
    soldier->itemInHand = nullptr;
    RenderFrame(1);
    const std::vector<D3DCOLOR> without = box();
    soldier->itemInHand = item;
    const int halfW = g_InterfaceSprites->GetWidth(cells.centred) / 2 + 2;
    const int halfH = g_InterfaceSprites->GetHeight(cells.centred) / 2 + 2;
    int inside = 0, outside = 0;
    for (int y = -40, i = 0; y <= 40; ++y)
      for (int x = -80; x <= 80; ++x, ++i)
        if (with[static_cast<std::size_t>(i)] != without[static_cast<std::size_t>(i)])
          (std::abs(x) <= halfW && std::abs(y) <= halfH ? inside : outside) += 1;
    EXPECT_GT(inside, 20) << "cell " << cells.centred;
    EXPECT_EQ(outside, 0);
    player->camera->SetMode(1);
  }
}

// A squad mate with no health left blinks on the radar (shown in the second
// half of every 500 ms) until his death has expired; then he shows steadily.
TEST_P(HudOverlays, ADeadMateBlinksOnTheRadarUntilHisDeathExpires) {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player->Soldier, nullptr);
  CHLOGrunt* mate = MateAhead(player, 0.7f);
  ASSERT_NE(mate, nullptr);
  float cx = 0.0f, cy = 0.0f;
  ASSERT_TRUE(GetHudPosition(player->hudSlot, HUD_RADAR, &cx, &cy));
  const int r = static_cast<int>(std::sin(0.49f * kPi / 2.0f) * 40.0f);
  // Shown at the game time's phase `phase` of 500 ms.
  auto shownAt = [&](std::uint32_t phase) {
    const std::uint32_t now = g_GameClock->GetGameTime();
    g_GameClock->SubtractFromGameTime(0u - ((phase + 500u - now % 500u) % 500u));
    MarkOnRadar(mate);
    RenderFrame(1);
    return WhiteDotAbove(cx, cy, r);
  };
  mate->health = 0.0f;
  mate->deathTime = g_GameClock->GetGameTime();
  ASSERT_FALSE(mate->IsDeadAndExpired());
  EXPECT_FALSE(shownAt(100));
  EXPECT_TRUE(shownAt(300));
  EXPECT_FALSE(shownAt(600 % 500));
  mate->deathTime = g_GameClock->GetGameTime() - 180001u;
  ASSERT_TRUE(mate->IsDeadAndExpired());
  EXPECT_TRUE(shownAt(100));
  EXPECT_TRUE(shownAt(300));
}

// The radar's two pointers on its rim (41 pixels out): to the nearest
// marker of an objective that is shown and neither completed nor failed,
// and, for 1000 ms after the soldier was hit, blinking in the second half of
// each 200 ms, to where the hit came from.
TEST_P(HudOverlays, TheRadarPointsAtTheShownObjectiveAndAtTheHitsSource) {
  ASSERT_NE(g_Mission, nullptr);
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player->Soldier, nullptr);
  float cx = 0.0f, cy = 0.0f;
  ASSERT_TRUE(GetHudPosition(player->hudSlot, HUD_RADAR, &cx, &cy));
  CVector3 rotation{};
  player->Soldier->GetRotation(rotation);
  const float a = rotation.y * kPi / 180.0f;
  const CVector3 me = player->Soldier->GetPosition();
  // What the box about the rim's point straight ahead (sign -1) or straight
  // behind (+1) shows.
  auto rim = [&](int sign) {
    std::vector<int> box;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const Rgb p = Pixel(static_cast<int>(cx) + dx, static_cast<int>(cy) + sign * 41 + dy);
        box.push_back(p.r * 65536 + p.g * 256 + p.b);
      }
    return box;
  };
  // No pointer on either side to begin with.
  player->hitMarkerExpiry = 0;
  RenderFrame(1);
  const std::vector<int> plainAhead = rim(-1), plainBehind = rim(1);
  // An objective with a marker 3000 ahead of the soldier.
  const std::int32_t number = g_Mission->AddObjective(-1);
  ASSERT_GE(number, 0);
  MissionObjective* objective = g_Mission->FindObjective(number);
  ASSERT_NE(objective, nullptr);
  objective->AddMarkerPosition(CVector3{me.x + std::sin(a) * 3000.0f, me.y, me.z + std::cos(a) * 3000.0f});
  struct Case {
    std::uint8_t status;
    bool pointed;
  } cases[] = {{OBJECTIVE_CREATED, false},
               {OBJECTIVE_CREATED | OBJECTIVE_SHOWN, true},
               {OBJECTIVE_CREATED | OBJECTIVE_SHOWN | OBJECTIVE_COMPLETED, false},
               {OBJECTIVE_CREATED | OBJECTIVE_SHOWN | OBJECTIVE_FAILED, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    objective->SetStatus(c.status);
    RenderFrame(1);
    EXPECT_EQ(rim(-1) != plainAhead, c.pointed);
    EXPECT_EQ(rim(1), plainBehind);
  }
  objective->SetStatus(OBJECTIVE_CREATED);
  // Hit from behind: the pointer behind in the second half of each 200 ms.
  const CVector3 source{me.x - std::sin(a) * 2000.0f, me.y, me.z - std::cos(a) * 2000.0f};
  player->SetHitMarker(source);
  if (g_GameClock->GetGameTime() % 200 >= 100) g_GameClock->SubtractFromGameTime(0u - 100u);
  RenderFrame(1);
  EXPECT_EQ(rim(1), plainBehind) << "the first half of 200 ms";
  g_GameClock->SubtractFromGameTime(0u - 100u);
  RenderFrame(1);
  EXPECT_NE(rim(1), plainBehind) << "the second half";
  EXPECT_EQ(rim(-1), plainAhead);
  // Past its 1000 ms it is gone.
  g_GameClock->SubtractFromGameTime(0u - 1000u);
  RenderFrame(1);
  EXPECT_EQ(rim(1), plainBehind);
}

// A hit on a player's soldier flashes his own view red (for 500 ms less
// 750 ms per share of the maximum health taken: 425 ms for a tenth), added
// over the picture and strongest half way; any other view stays as it was.
TEST_P(HudOverlays, AHitOnAPlayersSoldierFlashesHisOwnViewRed) {
  // A few points in the lower middle of each view (the ground and the
  // soldier's body), clear of the cards, the radar and the reticle.
  auto samples = [&] {
    std::vector<std::vector<Rgb>> all;
    for (int v = 0; v < Views(); ++v) {
      const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(v));
      std::vector<Rgb> points;
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j)
          points.push_back(Pixel(static_cast<int>(view->X + view->Width * (35 + 7 * i) / 100),
                                 static_cast<int>(view->Y + view->Height * (65 + 15 * j) / 100)));
      all.push_back(points);
    }
    return all;
  };
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    RenderFrame(1);
    const std::vector<std::vector<Rgb>> before = samples();
    player->Soldier->PlayDamageFeedback(player->Soldier->GetMaxHealth() * 0.1f, nullptr);
    g_GameClock->SubtractFromGameTime(0u - 212u);
    RenderFrame(1);
    const std::vector<std::vector<Rgb>> during = samples();
    g_GameClock->SubtractFromGameTime(0u - 300u);
    RenderFrame(1);
    const std::vector<std::vector<Rgb>> after = samples();
    for (int v = 0; v < Views(); ++v) {
      SCOPED_TRACE(v);
      // Among the points with room for more red: how many turned red, the
      // green and blue kept.
      int reddened = 0, darkBefore = 0;
      for (std::size_t i = 0; i < before[v].size(); ++i) {
        const Rgb& b = before[v][i];
        const Rgb& d = during[v][i];
        EXPECT_LE(std::abs(after[v][i].r - b.r), 24) << "the flash is over after 425 ms";
        if (b.r >= 200) continue;
        ++darkBefore;
        if (d.r >= 240 && std::abs(d.g - b.g) <= 24 && std::abs(d.b - b.b) <= 24) ++reddened;
      }
      if (v == player->hudSlot) {
        ASSERT_GT(darkBefore, 5) << "the picture must leave room for red";
        EXPECT_EQ(reddened, darkBefore);
      } else {
        EXPECT_EQ(reddened, 0);
      }
    }
  }
}

// Static switched on for a view covers it with grey noise (tiles of the
// level's "Noise" texture under a dark wash), the other view untouched;
// with the view's night vision on the static is not drawn.
TEST_P(HudOverlays, StaticCoversItsViewWithGreyNoiseUnlessNightVisionIsOn) {
  // Points along each view's bottom edge, clear of the cards and the
  // equipment: how many are grey, and how many greys there are.
  auto greys = [&](int v, int* kinds) {
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(v));
    int n = 0;
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 2; ++j) {
        const Rgb p = Pixel(static_cast<int>(view->X + view->Width * (25 + 8 * i) / 100),
                            static_cast<int>(view->Y + view->Height * (91 + 6 * j) / 100));
        if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 10) continue;
        ++n;
        if (std::find(seen.begin(), seen.end(), p.g / 4) == seen.end()) seen.push_back(p.g / 4);
      }
    if (kinds != nullptr) *kinds = static_cast<int>(seen.size());
    return n;
  };
  for (int v = 0; v < Views(); ++v) {
    SCOPED_TRACE(v);
    CScreen2D* screen = g_ViewScreens2D[v];
    ASSERT_NE(screen, nullptr);
    RenderFrame(1);
    std::vector<int> plain;
    for (int u = 0; u < Views(); ++u) plain.push_back(greys(u, nullptr));
    ASSERT_LT(plain[static_cast<std::size_t>(v)], 11) << "the picture must not be grey already";
    screen->SetStatic(1);
    RenderFrame(1);
    for (int u = 0; u < Views(); ++u) {
      int kinds = 0;
      const int n = greys(u, &kinds);
      if (u == v) {
        EXPECT_EQ(n, 16);
        EXPECT_GE(kinds, 3) << "noise, not a flat grey";
      } else {
        EXPECT_EQ(n, plain[static_cast<std::size_t>(u)]);
      }
    }
    screen->Toggle().Set(1, nullptr, 0, 0);
    RenderFrame(1);
    EXPECT_LT(greys(v, nullptr), 11) << "night vision shows instead";
    screen->Toggle().Set(0, nullptr, 0, 0);
    screen->SetStatic(0);
  }
}

TEST_P(HudOverlays, SplitViewsAreParted) {
  RenderFrame(1);
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  int grey = 0;
  for (int i = 10; i < 200; i += 10) {
    // Along the band, clear of the cards at the left edge.
    const Rgb p = GetParam() == 0 ? Pixel(w / 2 - 1, i) : Pixel(200 + i, h / 2 - 1);
    grey += Near(p, 128, 128, 128) ? 1 : 0;
  }
  if (GetParam() < 0) EXPECT_LT(grey, 19);
  else EXPECT_EQ(grey, 19);
}

INSTANTIATE_TEST_SUITE_P(Views, HudOverlays, ::testing::Values(-1, 0, 1), [](const auto& info) {
  return info.param < 0 ? std::string("OneView") : info.param == 0 ? std::string("SideBySide") : std::string("Stacked");
});

}  // namespace
