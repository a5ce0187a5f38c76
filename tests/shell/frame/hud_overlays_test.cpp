// The overlays of play on the units level with its real squad, read back
// from the offscreen device in one view and in both split orientations:
// each player's squad cards (health bars by health, pending damage and
// death, a dead mate's blink, a card whose soldier is gone, the portraits
// fading out with a death, the order icons), each
// view's radar (a squad mate at 0.7 of the range straight ahead), the red
// flash of a hit over the hurt player's own view, the static noise over a
// view, each view's own night-vision look and the band between split views;
// each player's HUD (the reticle's
// colour by the muzzle's line, the views it is drawn over, the held
// camera's dial and range read-out, the goggles' mask, the scope's fades,
// the sniper scope's ring,
// the friendly marker, the timed sprites) and each view's sliding message
// bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/files/catalog.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "make_strings/string_table.h"
#include "menus/overlays/radar.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/soldier_menu.h"
#include "menus/widgets/menu_item.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/game_start_fixture.h"
#include "control/hud/player_hud.h"
#include "control/player_camera.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
  int r, g, b;
};

// The screen as last drawn, read back from the device in one piece the first
// time a point of a new frame is asked for: the checks read many single
// points, each a round trip to the device of its own otherwise.
struct HudOverlaysScreen {
  int frame = -1, width = 0, height = 0;
  std::vector<D3DCOLOR> pixels;
};
HudOverlaysScreen g_hudOverlaysScreen;

D3DCOLOR ScreenPixel(int x, int y) {
  HudOverlaysScreen& s = g_hudOverlaysScreen;
  if (s.frame != FramesPresented() || s.pixels.empty()) {
    s.width = static_cast<int>(g_Render->GetModeWidth());
    s.height = static_cast<int>(g_Render->GetModeHeight());
    s.pixels = D3D8TestReadPixels(g_Render->GetDevice(), 0, 0, s.width, s.height);
    s.frame = FramesPresented();
  }
  if (x < 0 || y < 0 || x >= s.width || y >= s.height || s.pixels.empty()) return 0;
  return s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
}

Rgb Pixel(int x, int y) {
  const D3DCOLOR c = ScreenPixel(x, y);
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

// The inner rows of the health bar on the card of squad member `member` in
// the player's cards, as read back (the screen says where each card of the
// player stands).
std::vector<Rgb> CardBarPixels(CSoldierMenu* cards, const CLocalPlayer* player, int member) {
  std::vector<Rgb> out;
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const std::uint16_t code = static_cast<std::uint16_t>(cards->Menu->Count - member + kSoldierCardFirstCode);
  int x = 0, y = 0;
  if (!cards->CardPosition(player, code, &x, &y)) return out;
  const int left = x + static_cast<int>(4.0f * sx);
  const int top = y + static_cast<int>(48.0f * sy);
  for (int by = top + 1; by < top + static_cast<int>(4.0f * sy) - 1; ++by)
    for (int bx = left + 1; bx < left + static_cast<int>(87.0f * sx) - 1; ++bx) out.push_back(Pixel(bx, by));
  return out;
}

// The runs of a colour row by row in each of the player's cards (where the
// screen stands each), card by card: cards side by side never merge.
std::vector<int> CardRuns(const CLocalPlayer* player, int r, int g, int b) {
  std::vector<int> out;
  CSoldierMenu* cards = GetSoldierMenu();
  if (cards == nullptr || cards->Menu == nullptr) return out;
  for (int c = kSoldierCardFirstCode; c < kSoldierCardFirstCode + cards->Menu->Count; ++c) {
    int x = 0, y = 0;
    if (!cards->CardPosition(player, static_cast<std::uint16_t>(c), &x, &y)) continue;
    const std::vector<int> runs = Runs(x, y, x + static_cast<int>(100.0f * InterfaceScaleX()),
                                       y + static_cast<int>(80.0f * InterfaceScaleY()), r, g, b);
    out.insert(out.end(), runs.begin(), runs.end());
  }
  return out;
}

// The box round all of the player's cards (where the screen stands each).
struct CardsBox {
  int left = 0, top = 0, right = -1, bottom = -1;
};
CardsBox CardsBoxOf(const CLocalPlayer* player) {
  CardsBox b;
  CSoldierMenu* cards = GetSoldierMenu();
  if (cards == nullptr || cards->Menu == nullptr) return b;
  bool any = false;
  for (int c = kSoldierCardFirstCode; c < kSoldierCardFirstCode + cards->Menu->Count; ++c) {
    int x = 0, y = 0;
    if (!cards->CardPosition(player, static_cast<std::uint16_t>(c), &x, &y)) continue;
    const int r = x + static_cast<int>(100.0f * InterfaceScaleX()), t = y + static_cast<int>(80.0f * InterfaceScaleY());
    if (!any) b = {x, y, r, t};
    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, r), std::max(b.bottom, t)};
    any = true;
  }
  return b;
}

// The game as the tests of one view layout share it: the level's start
// and shut-down are most of a test's time, so the layout's first test
// starts it and its last shuts it down (see HudOverlays).
class HudOverlaysLevel : public GameStart {
 public:
  void Open() { SetUp(); }
  void Close() { TearDown(); }
  using GameStart::kTestFrameMs;
  using GameStart::Start;
  void TestBody() override {}
};

// What the tests change in the shared level, as it was just after the
// start: every soldier's place and state, the players' views and read-outs,
// the HUD's trackers.
struct HudOverlaysHeldSoldier {
  CHLOGrunt* soldier;
  CVector3 at, rotation, head;
  float health, pendingDamage;
  std::uint32_t deathTime, flags, radarMark, lastFiredTime;
  CInventoryItem* inHand;
  std::int32_t order;
  CHLOGrunt* leader;
};
struct HudOverlaysHeldPlayer {
  CHLOGrunt* soldier;
  int cameraMode;
  std::int32_t cameraHold, aimedObjectId;
  float aimDistance;
  std::uint32_t hitMarkerExpiry, firstPersonStartTime;
};
std::vector<HudOverlaysHeldSoldier> g_hudOverlaysSoldiers;
std::vector<HudOverlaysHeldPlayer> g_hudOverlaysPlayers;
HudTracker g_hudOverlaysTrackers[kHudTrackers];

void HoldHudOverlaysSoldier(CHLO* o) {
  auto* s = static_cast<CHLOGrunt*>(o);
  HudOverlaysHeldSoldier h{s, s->GetPosition(), {}, s->headRotationOffset, s->health, s->pendingDamage,
                           s->deathTime, s->Flags, s->radarMark, s->lastFiredTime, s->itemInHand, s->order,
                           s->leader};
  s->GetRotation(h.rotation);
  g_hudOverlaysSoldiers.push_back(h);
}

// The tests of a view layout share one level start (HudOverlaysLevel): the
// first starts it, and each later test finds it put back as it was just
// after the start (Restore).  A test that runs frames of play (PlayFrame)
// leaves more behind than that puts back: the next test starts afresh.
class HudOverlays : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    g_hudOverlaysScreen = {};
    if (level_ != nullptr && (stale_ || view_ != GetParam())) CloseLevel();
    if (level_ != nullptr) {
      Restore();
      return;
    }
    stale_ = true;  // until the start below has gone through
    level_ = new HudOverlaysLevel();
    level_->Open();
    view_ = GetParam();
    if (GetParam() >= 0) ApplySplitOption(GetParam());
    ASSERT_EQ(level_->Start("-d Units.loa"), 1);
    RunFrame();
    for (int i = 0; i < 3; ++i) RunFrame();
    ASSERT_EQ(ScreenId, 14);
    ASSERT_NE(GetSoldierMenu(), nullptr);
    // The world holds still while the overlays are read.
    g_GameClock->SetRunning(0);
    Hold();
    stale_ = false;
  }
  static void TearDownTestSuite() { CloseLevel(); }
  static void CloseLevel() {
    if (level_ == nullptr) return;
    g_ViewportConfig.SplitScreen = 0;
    g_ViewportConfig.SetCounts(2);
    g_ViewportConfig.SetOrientation(0);
    level_->Close();
    delete level_;
    level_ = nullptr;
    g_hudOverlaysSoldiers.clear();
    g_hudOverlaysPlayers.clear();
  }
  static void Hold() {
    g_hudOverlaysSoldiers.clear();
    g_HLOManager->ForEachActive(HLO_GRUNT, HoldHudOverlaysSoldier);
    g_hudOverlaysPlayers.clear();
    for (int p = 0; p < g_LocalPlayers.Count(); ++p) {
      const CLocalPlayer* player = g_LocalPlayers.Get(p);
      g_hudOverlaysPlayers.push_back({player->Soldier, player->camera != nullptr ? player->camera->GetMode() : 0,
                                      player->cameraHold, player->aimedObjectId, player->aimDistance,
                                      player->hitMarkerExpiry, player->firstPersonStartTime});
    }
    std::copy(std::begin(g_HudTrackers), std::end(g_HudTrackers), std::begin(g_hudOverlaysTrackers));
  }
  // The shared level put back as Hold found it.
  static void Restore() {
    for (const HudOverlaysHeldSoldier& h : g_hudOverlaysSoldiers) {
      CHLOGrunt* s = h.soldier;
      s->Instance->SetPosition(h.at, true);
      s->CHLO::SetRotation(h.rotation);
      s->headRotationOffset = h.head;
      s->GetAnimObject()->InvalidatePose();
      s->GetAnimObject()->EvaluatePose();
      s->health = h.health;
      s->pendingDamage = h.pendingDamage;
      s->deathTime = h.deathTime;
      s->Flags = h.flags;
      s->radarMark = h.radarMark;
      s->lastFiredTime = h.lastFiredTime;
      if (s->itemInHand != h.inHand && h.inHand != nullptr) s->SelectItem(h.inHand, true);
      s->itemInHand = h.inHand;
      s->order = h.order;
      s->leader = h.leader;
    }
    for (int p = 0; p < g_LocalPlayers.Count() && p < static_cast<int>(g_hudOverlaysPlayers.size()); ++p) {
      CLocalPlayer* player = g_LocalPlayers.Get(p);
      const HudOverlaysHeldPlayer& h = g_hudOverlaysPlayers[static_cast<std::size_t>(p)];
      player->Soldier = h.soldier;
      if (player->camera != nullptr) player->camera->SetMode(h.cameraMode);
      player->cameraHold = h.cameraHold;
      player->aimedObjectId = h.aimedObjectId;
      player->aimDistance = h.aimDistance;
      player->hitMarkerExpiry = h.hitMarkerExpiry;
      player->firstPersonStartTime = h.firstPersonStartTime;
    }
    std::copy(std::begin(g_hudOverlaysTrackers), std::end(g_hudOverlaysTrackers), std::begin(g_HudTrackers));
    ClearHudTimedSprites();
    for (int v = 0; v < kScreen2DViews; ++v) {
      if (g_HudToggles[v].GetOn() != 0) g_HudToggles[v].Set(0, nullptr, 0, 0);
      if (CScreen2D* screen = g_ViewScreens2D[v]) {
        screen->SetStatic(0);
        screen->Message.Clear();
        screen->Flash.Clear();  // a flash still running would keep the next from starting
      }
    }
    // The frames' time back to a test frame's, the clock held still.
    SetFrameTime(HudOverlaysLevel::kTestFrameMs);
  }
  // One frame of play (the world runs): afterwards the level is not what
  // Restore can put back.
  static void PlayFrame() {
    stale_ = true;
    g_GameClock->SetRunning(1);
    RunFrame();
    g_GameClock->SetRunning(0);
  }
  static inline HudOverlaysLevel* level_ = nullptr;
  static inline int view_ = 0;
  static inline bool stale_ = false;
  int Views() const { return GetParam() >= 0 ? 2 : 1; }
  // The squad members (1..4, as GetSoldierAt numbers them) whose cards the
  // player draws: his own (with the screen split, the squad the split gave
  // him), his own soldier first.
  static std::vector<int> OwnMembers(const CLocalPlayer* player) {
    std::vector<int> out;
    CSoldierMenu* cards = GetSoldierMenu();
    for (int n = 1; n <= 4; ++n)
      if (CHLOGrunt* s = cards->GetSoldierAt(n); s != nullptr && player->OwnsSoldier(s)) {
        if (s == player->Soldier) out.insert(out.begin(), n);
        else out.push_back(n);
      }
    return out;
  }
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
  // A gun the soldier carries whose reticle is drawn at the view's centre
  // (not a scope), put in his hand; null when he carries none.
  static CInventoryItem* CentredGunInHand(CHLOGrunt* soldier) {
    for (int i = 0; i < 25 && soldier->inventory != nullptr; ++i) {
      CInventoryItem* it = soldier->inventory[i];
      if (it == nullptr || !it->IsGun() || it->WeaponRecord() == nullptr) continue;
      const ReticleCells c = ReticleForWord(static_cast<int>(it->WeaponRecord()->WeaponClass));
      if (c.scope || c.sniperScope) continue;
      soldier->SelectItem(it, true);
      return soldier->itemInHand == it ? it : nullptr;
    }
    return nullptr;
  }
  // The id of an item the soldier carries whose record has that name, else
  // of one made for him; -1 when neither.
  static std::int32_t CarriedOrNew(CHLOGrunt* soldier, const char* name, int kind) {
    for (int i = 0; i < 25 && soldier->inventory != nullptr; ++i) {
      const CInventoryItem* it = soldier->inventory[i];
      if (it != nullptr && it->Stats != nullptr && it->Stats == FindStats(name, static_cast<std::uint32_t>(kind)))
        return it->Id;
    }
    return GiveNewItem(soldier, name, kind);
  }
  // The player's view as his HUD lays it out: a split view is widened to
  // the whole screen across (side by side) or down (stacked).
  struct HudBox {
    float left, top, width, height;
    int X(float share) const { return static_cast<int>(left + width * share); }
    int Y(float share) const { return static_cast<int>(top + height * share); }
  };
  static HudBox HudViewOf(const CLocalPlayer* player) {
    const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    const float sw = static_cast<float>(g_Render->GetModeWidth()), sh = static_cast<float>(g_Render->GetModeHeight());
    HudBox b{static_cast<float>(r->X), static_cast<float>(r->Y), static_cast<float>(r->Width),
             static_cast<float>(r->Height)};
    if (b.height >= sh && b.width < sw) {
      b.left -= (sw - b.width) / 2.0f;
      b.width = sw;
    } else if (b.width >= sw && b.height < sh) {
      b.top -= (sh - b.height) / 2.0f;
      b.height = sh;
    }
    return b;
  }
  // The screen's colours (RGB) over a box, row by row; off-screen points read 0.
  static std::vector<D3DCOLOR> Grab(int x1, int y1, int x2, int y2) {
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    std::vector<D3DCOLOR> p;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        p.push_back(x >= 0 && y >= 0 && x < w && y < h ? ScreenPixel(x, y) & 0xFFFFFF
                                                       : 0u);
    return p;
  }
  // The points of a box (x1, y1)-(x2, y2) where two grabs of it differ.
  struct Changed {
    int x, y;
    Rgb now;
  };
  static std::vector<Changed> Diff(const std::vector<D3DCOLOR>& before, const std::vector<D3DCOLOR>& after, int x1,
                                   int y1, int x2) {
    std::vector<Changed> out;
    const int w = x2 - x1 + 1;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
      if (before[i] != after[i]) {
        const D3DCOLOR c = after[i];
        out.push_back({x1 + static_cast<int>(i) % w, y1 + static_cast<int>(i) / w,
                       Rgb{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>(c & 0xFF)}});
      }
    return out;
  }
  static int CountNear(const std::vector<Changed>& changed, int r, int g, int b) {
    int n = 0;
    for (const Changed& c : changed) n += Near(c.now, r, g, b) ? 1 : 0;
    return n;
  }
  // The height of the level's ground below (x, z).
  static float GroundAt(float x, float z) {
    CVector3 at{};
    WorldHit* hit = nullptr;
    if (g_Environment->LineOfSight(nullptr, {x, 1000.0f, z}, {x, -1000.0f, z}, &at, &hit, 0, nullptr) != 0) return 0.0f;
    return at.y;
  }
  // Stands a soldier on the ground at (x, z) turned to the heading (degrees,
  // 0 facing +z, 90 facing +x), his pose brought up to date.
  static void Stand(CHLOGrunt* s, float x, float z, float heading) {
    s->Instance->SetPosition({x, GroundAt(x, z), z}, true);
    s->CHLO::SetRotation({0.0f, heading, 0.0f});
    s->headRotationOffset = {};
    s->GetAnimObject()->InvalidatePose();
    s->GetAnimObject()->EvaluatePose();
  }
  // The game clock (held still) stepped on to a frame whose on-target check
  // runs (the check skips frames with any of the low four counter bits).
  static void ToCheckedFrame() {
    while ((g_GameClock->GetFrameCounter() & 0x0F) != 0) g_GameClock->Update();
  }
  // The next frames' time: one clock step of `ms` with the clock running,
  // then held still again.  A pause reads a frame time of 0, so the clock's
  // state is put back as it stood after the step, marked paused: the frames
  // drawn see the step's frame time and the game time does not move.
  static void SetFrameTime(std::uint32_t ms) {
    const std::uint32_t fixed = g_GameClock->GetFixedFrameTime();
    g_GameClock->SetFixedFrameTime(ms);
    g_GameClock->SetRunning(1);
    g_GameClock->Update();
    CTimer::State stepped{};
    g_GameClock->SaveState(&stepped);
    g_GameClock->SetRunning(0);
    stepped.running = 0;
    stepped.savedFrameTime = stepped.frameTime;
    stepped.savedFrameTimeMs = stepped.frameTimeMs;
    g_GameClock->RestoreState(stepped);
    g_GameClock->SetFixedFrameTime(fixed);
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
  // Each player's first mate is at half health with none still to come; a
  // second mate (one view: the player has the whole squad) died 90 seconds
  // ago.
  const std::uint32_t now = g_GameClock->GetGameTime();
  for (int p = 0; p < Views(); ++p) {
    const std::vector<int> own = OwnMembers(g_LocalPlayers.Get(p));
    ASSERT_GE(own.size(), 2u) << "player " << p << " has a mate";
    CHLOGrunt* second = cards->GetSoldierAt(own[1]);
    const float max = second->GetMaxHealth();
    ASSERT_GT(max, 0.0f);
    second->health = max * 0.5f;
    second->pendingDamage = 0.0f;
    if (own.size() > 2) {
      CHLOGrunt* third = cards->GetSoldierAt(own[2]);
      third->health = 0.0f;
      third->deathTime = now > 90000 ? now - 90000 : 0;
    }
  }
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
    const std::vector<int> yellow = CardRuns(g_LocalPlayers.Get(p), 255, 255, 0);
    const std::vector<int> red = CardRuns(g_LocalPlayers.Get(p), 255, 0, 0);
    // Full health: 87 pixels of yellow; half: 43 yellow and 43 red beyond
    // the line; the dead one's red has shrunk to 43 over 90 seconds.
    EXPECT_TRUE(Has(yellow, 87));
    EXPECT_TRUE(Has(yellow, 43));
    EXPECT_TRUE(Has(red, 43));
  }
}

// A dead mate's health bar (red shrinking, the rest near black, at the dead
// card's half alpha) blinks to half that alpha in every other 500 ms of the
// game clock once 150,000 ms have passed since his death, and not before; a
// living mate's bar never blinks.  Read in each player's cards at the bar's
// rows of the dead mate's card, in both halves of the blink.
TEST_P(HudOverlays, ADeadMatesHealthBarBlinksOnlyAfter150Seconds) {
  CSoldierMenu* cards = GetSoldierMenu();
  std::vector<CHLOGrunt*> steered;
  std::vector<std::vector<int>> own;
  for (int p = 0; p < Views(); ++p) {
    own.push_back(OwnMembers(g_LocalPlayers.Get(p)));
    ASSERT_GE(own.back().size(), 2u) << "player " << p << " has a mate";
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;  // no radar over the cards
  }
  // The number of the bar's pixels whose red falls by 20 or more from the
  // first half of the blink to the second.
  auto dimmed = [&](int p, CHLOGrunt* dead, int member, std::uint32_t sinceDeath) {
    auto renderAtPhase = [&](std::uint32_t phase) {
      const std::uint32_t now = g_GameClock->GetGameTime();
      g_GameClock->SubtractFromGameTime(0u - ((phase + 1000u - now % 1000u) % 1000u));
      dead->deathTime = g_GameClock->GetGameTime() - sinceDeath;
      RenderFrame(1);
      std::vector<int> reds;
      for (const Rgb& px : CardBarPixels(cards, g_LocalPlayers.Get(p), member)) reds.push_back(px.r);
      return reds;
    };
    const std::vector<int> on = renderAtPhase(100), off = renderAtPhase(600);
    EXPECT_EQ(on.size(), off.size());
    EXPECT_FALSE(on.empty()) << "the card's bar was found";
    int n = 0;
    for (std::size_t i = 0; i < on.size() && i < off.size(); ++i) n += on[i] - off[i] >= 20;
    return n;
  };
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    // The player's last card is the dead mate's, his own soldier's the living one.
    const int deadMember = own[static_cast<std::size_t>(p)].back();
    const int livingMember = own[static_cast<std::size_t>(p)].front();
    CHLOGrunt* dead = cards->GetSoldierAt(deadMember);
    const float health = dead->health;
    dead->health = 0.0f;
    dead->pendingDamage = 0.0f;
    // At 160 s the red part is 87 - 87 x 160/180, about 9 pixels wide.
    const int red = static_cast<int>((87.0f - 87.0f * 160000.0f / 180000.0f) * InterfaceScaleX()) - 2;
    EXPECT_GE(dimmed(p, dead, deadMember, 160000), red) << "blinking after 150 s";
    EXPECT_EQ(dimmed(p, dead, deadMember, 120000), 0) << "steady before";
    EXPECT_EQ(dimmed(p, dead, livingMember, 160000), 0) << "a living mate's bar";
    dead->health = health;
  }
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
}

// In a network round a mate who carries the mark of his state messages (the
// mission's carrier) has a blue health bar on his card, the whole bar's
// width; unmarked, or with the same mark outside a network round, the bar
// shows his health in yellow.  Read in player 0's cards.
TEST_P(HudOverlays, AMarkedMatesHealthBarIsBlueInANetworkRoundOnly) {
  CSoldierMenu* cards = GetSoldierMenu();
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  const std::vector<int> own = OwnMembers(player);
  ASSERT_GE(own.size(), 2u);
  const int member = own[1];
  CHLOGrunt* mate = cards->GetSoldierAt(member);
  ASSERT_NE(mate, nullptr);
  std::vector<CHLOGrunt*> steered;
  for (int p = 0; p < Views(); ++p) {
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;  // no radar over the cards
  }
  const int bar = static_cast<int>(87.0f * InterfaceScaleX()) - 2;
  const struct {
    const char* what;
    int role;  // 0 single player, 1 the host of a round in play
    std::uint32_t mark;
    bool blue;
  } cases[] = {{"marked in a network round", 1, 1, true},
               {"unmarked in a network round", 1, 0, false},
               {"marked outside a network round", 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    mate->stateMessage.mark = c.mark;
    RenderFrame(1);
    MPSetTestRole(0);
    const std::vector<Rgb> pixels = CardBarPixels(cards, player, member);
    ASSERT_FALSE(pixels.empty()) << "the card's bar was found";
    int blue = 0, yellow = 0;
    for (const Rgb& px : pixels) {
      blue += Near(px, 0, 0, 255);
      yellow += Near(px, 255, 255, 0);
    }
    const int rows = static_cast<int>(pixels.size()) / bar;
    if (c.blue) {
      EXPECT_EQ(blue, static_cast<int>(pixels.size())) << "blue over the whole bar";
      EXPECT_EQ(yellow, 0);
    } else {
      EXPECT_EQ(blue, 0);
      EXPECT_GE(yellow, rows * (bar - 4)) << "his health in yellow";
    }
  }
  mate->stateMessage.mark = 0;
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
}

// A card whose soldier has gone from the world (its item names an id no
// object has) draws no bar, names nobody to the squad queries, and a switch
// to that member is refused; the other cards are unchanged.
TEST_P(HudOverlays, ACardWhoseSoldierIsGoneDrawsNoBarAndNamesNobody) {
  CSoldierMenu* cards = GetSoldierMenu();
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  // Player 0's first mate goes; his own soldier's card stays.
  const std::vector<int> own = OwnMembers(player);
  ASSERT_GE(own.size(), 2u);
  const int goneMember = own[1], keptMember = own[0];
  CHLOGrunt* gone = cards->GetSoldierAt(goneMember);
  CHLOGrunt* kept = cards->GetSoldierAt(keptMember);
  ASSERT_NE(gone, nullptr);
  ASSERT_NE(kept, nullptr);
  const float health = gone->health;
  gone->health = gone->GetMaxHealth() * 0.5f;  // yellow and red
  std::vector<CHLOGrunt*> steered;
  for (int p = 0; p < Views(); ++p) {
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;  // no radar over the cards
  }
  auto coloured = [](const std::vector<Rgb>& pixels) {
    int n = 0;
    for (const Rgb& px : pixels) n += px.r > 200 && px.b < 60;  // yellow or red
    return n;
  };
  RenderFrame(1);
  EXPECT_GT(coloured(CardBarPixels(cards, player, goneMember)), 40);
  const int keptBefore = coloured(CardBarPixels(cards, player, keptMember));
  CMenuItem* item =
      cards->Menu->FindItem(static_cast<std::uint16_t>(cards->Menu->Count - goneMember + kSoldierCardFirstCode));
  ASSERT_NE(item, nullptr);
  const std::uint32_t id = item->Value;
  item->Value = static_cast<std::uint32_t>(g_HLOManager->NextFreeId());
  EXPECT_EQ(cards->GetSoldierAt(goneMember), nullptr);
  EXPECT_EQ(cards->GetSoldierAt(keptMember), kept);
  RenderFrame(1);
  EXPECT_EQ(coloured(CardBarPixels(cards, player, goneMember)), 0);
  EXPECT_EQ(coloured(CardBarPixels(cards, player, keptMember)), keptBefore);
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
  // The steps pass over the empty card; its member cannot be taken.
  for (bool backwards : {false, true})
    for (int i = 0; i < 4; ++i) EXPECT_NE(cards->StepSoldier(player, backwards, true), gone);
  CHLOGrunt* steering = player->Soldier;
  EXPECT_EQ(player->SwitchToSquadMember(goneMember), 0);
  EXPECT_EQ(player->Soldier, steering);
  item->Value = id;
  gone->health = health;
}

// Each card shows its soldier's portrait, the face of his skin, in its
// corner: whole while he lives and just after he falls, faded to half half
// way through the 180 s of his dying, gone once his death has expired.
TEST_P(HudOverlays, EachCardShowsItsSoldiersFaceFadingOutAsHisDeathAges) {
  CSoldierMenu* cards = GetSoldierMenu();
  // Each player's first mate (one view: the second member).
  std::vector<CHLOGrunt*> mates;
  for (int p = 0; p < Views(); ++p) {
    const std::vector<int> own = OwnMembers(g_LocalPlayers.Get(p));
    ASSERT_GE(own.size(), 2u) << "player " << p << " has a mate";
    CHLOGrunt* mate = cards->GetSoldierAt(own[1]);
    ASSERT_NE(mate->characterSkin, nullptr);
    ASSERT_NE(mate->characterSkin->Texture2[0], 0) << "the squad's skins name a face";
    mates.push_back(mate);
  }
  const int face = static_cast<int>(40.0f * InterfaceScaleX()) * static_cast<int>(40.0f * InterfaceScaleY());
  // The skin colour of the demo faces, counted in a player's cards.
  auto faces = [&](int p) {
    int n = 0;
    for (int run : CardRuns(g_LocalPlayers.Get(p), 0xD8, 0xA8, 0x80)) n += run;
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
  std::vector<float> health;
  for (CHLOGrunt* mate : mates) health.push_back(mate->health);
  const std::uint32_t now = g_GameClock->GetGameTime();
  const struct {
    const char* what;
    std::uint32_t sinceDeath;
    bool whole;
  } cases[] = {{"just fallen", 0, true}, {"half way through his dying", 90000, false}, {"expired", 180001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (CHLOGrunt* mate : mates) {
      mate->health = 0.0f;
      mate->pendingDamage = 0.0f;
      mate->deathTime = now - c.sinceDeath;
    }
    RenderFrame(1);
    for (int p = 0; p < Views(); ++p) {
      const int lost = living[static_cast<std::size_t>(p)] - faces(p);
      if (c.whole) EXPECT_LE(lost, face / 10) << "player " << p;
      else EXPECT_NEAR(lost, face, face / 10) << "player " << p;
    }
  }
  for (std::size_t i = 0; i < mates.size(); ++i) mates[i]->health = health[i];
  for (int p = 0; p < Views(); ++p) g_LocalPlayers.Get(p)->Soldier = steered[static_cast<std::size_t>(p)];
}

// A mate's card frame blinks (full alpha in the first half of each second of
// the game clock, dimmed in the second) for the 3000 ms after he last spoke,
// and not for a hit taken in silence nor for a line spoken longer ago.  Read
// as the pixels of his card that change between the two halves.
TEST_P(HudOverlays, AMatesCardFrameBlinksWhileHeSpeaks) {
  CSoldierMenu* cards = GetSoldierMenu();
  std::vector<CHLOGrunt*> steered;
  std::vector<int> members;
  for (int p = 0; p < Views(); ++p) {
    const std::vector<int> own = OwnMembers(g_LocalPlayers.Get(p));
    ASSERT_GE(own.size(), 2u) << "player " << p << " has a mate";
    members.push_back(own[1]);
    steered.push_back(g_LocalPlayers.Get(p)->Soldier);
    g_LocalPlayers.Get(p)->Soldier = nullptr;  // no radar over the cards
  }
  auto cardPixels = [&](int p) {
    std::vector<Rgb> out;
    const std::uint16_t code =
        static_cast<std::uint16_t>(cards->Menu->Count - members[static_cast<std::size_t>(p)] + kSoldierCardFirstCode);
    int x = 0, y = 0;
    if (!cards->CardPosition(g_LocalPlayers.Get(p), code, &x, &y)) return out;
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    const int right = std::min(w, x + static_cast<int>(100.0f * InterfaceScaleX()));
    const int bottom = std::min(h, y + static_cast<int>(80.0f * InterfaceScaleY()));
    for (int py = std::max(0, y); py < bottom; ++py)
      for (int px = std::max(0, x); px < right; ++px) out.push_back(Pixel(px, py));
    return out;
  };
  // The card pixels of player p's mate that change by 20 or more between the
  // halves of a second, his last line spoken `sinceTalk` ms before (none: 0)
  // and his last hit taken `sinceHit` ms before (none: 0).
  auto blinking = [&](int p, std::uint32_t sinceTalk, std::uint32_t sinceHit) {
    CHLOGrunt* mate = cards->GetSoldierAt(members[static_cast<std::size_t>(p)]);
    auto renderAtPhase = [&](std::uint32_t phase) {
      const std::uint32_t now = g_GameClock->GetGameTime();
      g_GameClock->SubtractFromGameTime(0u - ((phase + 1000u - now % 1000u) % 1000u));
      const std::uint32_t at = g_GameClock->GetGameTime();
      mate->talkingTime = sinceTalk != 0 ? at - sinceTalk : 0;
      mate->lastDamageTime = sinceHit != 0 ? at - sinceHit : 0;
      RenderFrame(1);
      return cardPixels(p);
    };
    const std::vector<Rgb> on = renderAtPhase(100), off = renderAtPhase(600);
    EXPECT_FALSE(on.empty()) << "the card was found";
    EXPECT_EQ(on.size(), off.size());
    int n = 0;
    for (std::size_t i = 0; i < on.size() && i < off.size(); ++i)
      n += std::abs(on[i].r - off[i].r) + std::abs(on[i].g - off[i].g) + std::abs(on[i].b - off[i].b) >= 20;
    return n;
  };
  const int frame = static_cast<int>(20.0f * InterfaceScaleX());
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CHLOGrunt* mate = cards->GetSoldierAt(members[static_cast<std::size_t>(p)]);
    const std::uint32_t talked = mate->talkingTime, hit = mate->lastDamageTime;
    EXPECT_GE(blinking(p, 1000, 0), frame) << "speaking a second ago";
    EXPECT_EQ(blinking(p, 0, 1000), 0) << "hit a second ago, silent";
    EXPECT_EQ(blinking(p, 4000, 0), 0) << "spoke four seconds ago";
    EXPECT_EQ(blinking(p, 0, 0), 0) << "never spoke";
    mate->talkingTime = talked;
    mate->lastDamageTime = hit;
  }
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
    std::vector<int> n;
    for (const Rgb& c : icons) {
      int sum = 0;
      for (int run : CardRuns(player, c.r, c.g, c.b)) sum += run;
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

TEST_P(HudOverlays, ZoomedTheHeldGunsReticleStandsAtTheViewsCentre) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    // A gun the soldier carries that has a centred reticle goes in hand.
    CHLOGrunt* soldier = player->Soldier;
    CInventoryItem* item = CentredGunInHand(soldier);
    ASSERT_NE(item, nullptr) << "the squad soldier carries no gun";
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
        for (int x = cx - 80; x <= cx + 80; ++x) p.push_back(ScreenPixel(x, y) & 0xFFFFFF);
      return p;
    };
    const std::vector<D3DCOLOR> with = box();
    soldier->itemInHand = nullptr;
    RenderFrame(1);
    const std::vector<D3DCOLOR> without = box();
    soldier->itemInHand = item;
    const int halfW = g_HudSprites->GetWidth(cells.centred) / 2 + 2;
    const int halfH = g_HudSprites->GetHeight(cells.centred) / 2 + 2;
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

// Not zoomed, the held gun's tracking reticle glides towards where the
// soldier aims: each frame every coordinate moves towards the aim point's
// place in the view by at most frame time x distance x 10, so at 33 ms a
// frame a reticle 90 pixels beside it closes a third of the way a frame,
// and at 100 ms a frame it gets there in one.  Found by what the reticle
// adds to the player's view against the same frame without it.
TEST_P(HudOverlays, TheTrackingReticleGlidesTowardsTheAimPoint) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(CentredGunInHand(soldier), nullptr) << "the squad soldier carries no gun";
    ASSERT_NE(player->camera, nullptr);
    player->camera->SetMode(1);
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    ASSERT_NE(view, nullptr);
    const int vx = static_cast<int>(view->X), vy = static_cast<int>(view->Y);
    const int vw = static_cast<int>(view->Width), vh = static_cast<int>(view->Height);
    // A point 15 metres ahead of the soldier, a metre up.
    CVector3 rotation{};
    soldier->GetRotation(rotation);
    const float a = rotation.y * kPi / 180.0f;
    CVector3 aim = soldier->GetPosition();
    aim.x += std::sin(a) * 1500.0f;
    aim.z += std::cos(a) * 1500.0f;
    aim.y += 100.0f;
    HudTracker& tracker = g_HudTrackers[p];
    // One frame: where the reticle is drawn (the middle of what it adds to
    // the view); false when it added nothing.
    auto frame = [&](float* x, float* y) {
      RenderFrame(1);
      const std::vector<D3DCOLOR> bare = D3D8TestReadPixels(g_Render->GetDevice(), vx, vy, vw, vh);
      SetHudAimPoint(p, aim);
      RenderFrame(1);
      const std::vector<D3DCOLOR> drawn = D3D8TestReadPixels(g_Render->GetDevice(), vx, vy, vw, vh);
      int x1 = vw, y1 = vh, x2 = -1, y2 = -1;
      for (std::size_t i = 0; i < bare.size() && i < drawn.size(); ++i)
        if ((bare[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF)) {
          const int cx = static_cast<int>(i) % vw, cy = static_cast<int>(i) / vw;
          x1 = std::min(x1, cx), x2 = std::max(x2, cx), y1 = std::min(y1, cy), y2 = std::max(y2, cy);
        }
      if (x2 < 0) return false;
      // Nothing but a sprite of the sheet's size changed.
      EXPECT_LE(x2 - x1, 40);
      EXPECT_LE(y2 - y1, 40);
      *x = static_cast<float>(vx) + (x1 + x2) / 2.0f;
      *y = static_cast<float>(vy) + (y1 + y2) / 2.0f;
      return true;
    };
    // Where the aim point lies in the view (a frame projects it), and where
    // the reticle is drawn when it already stands there.
    SetFrameTime(33);
    tracker.x = vx + vw / 2;
    tracker.y = vy + vh / 2;
    float atX = 0.0f, atY = 0.0f;
    ASSERT_TRUE(frame(&atX, &atY));
    ASSERT_TRUE(tracker.targetInFront);
    const int tx = static_cast<int>(std::lround(tracker.targetX)), ty = static_cast<int>(std::lround(tracker.targetY));
    ASSERT_GE(tx - 100, vx) << "the aim point must lie inside the view";
    ASSERT_LT(tx + 20, vx + vw);
    ASSERT_GE(ty - 20, vy);
    ASSERT_LT(ty + 20, vy + vh);
    tracker.x = tx;
    tracker.y = ty;
    ASSERT_TRUE(frame(&atX, &atY));
    EXPECT_EQ(tracker.x, tx);
    EXPECT_EQ(tracker.y, ty);
    const struct {
      std::uint32_t frameMs;
      std::vector<float> left;  // the distance left after each frame
    } cases[] = {{33, {60.3f, 40.4f, 27.1f, 18.1f, 12.2f, 8.1f}}, {100, {0.0f, 0.0f}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.frameMs);
      SetFrameTime(c.frameMs);
      tracker.x = tx - 90;
      tracker.y = ty;
      for (std::size_t k = 0; k < c.left.size(); ++k) {
        SCOPED_TRACE(k);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(frame(&x, &y));
        EXPECT_NEAR(atX - x, c.left[k], 1.5f);
        EXPECT_NEAR(y, atY, 0.5f);
      }
    }
  }
}

// Not zoomed, the held gun's tracking reticle is the HUD's own cell for the
// gun (a hollow square of its size, white on its edge, the world seen
// through its middle), not a digit of the interface sheet that shares its
// number.
TEST_P(HudOverlays, TheTrackingReticleIsTheHudsOwnCellNotADigit) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    CInventoryItem* gun = CentredGunInHand(soldier);
    ASSERT_NE(gun, nullptr) << "the squad soldier carries no gun";
    const int cell = ReticleForWord(static_cast<int>(gun->WeaponRecord()->WeaponClass)).tracking;
    ASSERT_NE(player->camera, nullptr);
    player->camera->SetMode(1);
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    ASSERT_NE(view, nullptr);
    const int vx = static_cast<int>(view->X), vy = static_cast<int>(view->Y);
    const int vw = static_cast<int>(view->Width), vh = static_cast<int>(view->Height);
    CVector3 rotation{};
    soldier->GetRotation(rotation);
    const float a = rotation.y * kPi / 180.0f;
    CVector3 aim = soldier->GetPosition();
    aim.x += std::sin(a) * 1500.0f;
    aim.z += std::cos(a) * 1500.0f;
    aim.y += 100.0f;
    HudTracker& tracker = g_HudTrackers[p];
    // The reticle already where the aim point lies: it stays put.
    SetHudAimPoint(p, aim);
    RenderFrame(1);
    ASSERT_TRUE(tracker.targetInFront);
    tracker.x = static_cast<int>(std::lround(tracker.targetX));
    tracker.y = static_cast<int>(std::lround(tracker.targetY));
    RenderFrame(1);
    const std::vector<D3DCOLOR> bare = D3D8TestReadPixels(g_Render->GetDevice(), vx, vy, vw, vh);
    SetHudAimPoint(p, aim);
    RenderFrame(1);
    const std::vector<D3DCOLOR> drawn = D3D8TestReadPixels(g_Render->GetDevice(), vx, vy, vw, vh);
    int x1 = vw, y1 = vh, x2 = -1, y2 = -1, white = 0;
    for (std::size_t i = 0; i < bare.size() && i < drawn.size(); ++i)
      if ((bare[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF)) {
        const int cx = static_cast<int>(i) % vw, cy = static_cast<int>(i) / vw;
        x1 = std::min(x1, cx), x2 = std::max(x2, cx), y1 = std::min(y1, cy), y2 = std::max(y2, cy);
        white += (drawn[i] & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
      }
    ASSERT_GE(x2, 0) << "no reticle drawn";
    EXPECT_EQ(x2 - x1 + 1, g_HudSprites->GetWidth(cell)) << "cell " << cell;
    EXPECT_EQ(y2 - y1 + 1, g_HudSprites->GetHeight(cell));
    EXPECT_EQ(white, 4 * (g_HudSprites->GetWidth(cell) - 1)) << "a white edge all round";
    const std::size_t middle = static_cast<std::size_t>((y1 + y2) / 2) * static_cast<std::size_t>(vw) +
                               static_cast<std::size_t>((x1 + x2) / 2);
    EXPECT_EQ(drawn[middle] & 0xFFFFFF, bare[middle] & 0xFFFFFF) << "its middle shows the world";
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
// marker of an open objective (status bits 2 and 8, as a plug-in's
// ObjectiveComplete leaves a new one),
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
               {OBJECTIVE_CREATED | OBJECTIVE_SHOWN, false},
               // ObjectiveComplete: a new objective made active and shown.
               {OBJECTIVE_CREATED | OBJECTIVE_COMPLETED | OBJECTIVE_SHOWN, true},
               // ObjectiveSetShown(0): hidden.
               {OBJECTIVE_CREATED | OBJECTIVE_COMPLETED, false},
               // ObjectiveFail: finished.
               {OBJECTIVE_CREATED | OBJECTIVE_COMPLETED | OBJECTIVE_FAILED, false}};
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

// The goggles' word of a view (the one the inventory's goggles set) brings
// its night-vision look over that view alone: against the same frame drawn
// without the view's screen effects, the view is washed green, and the
// world still shows through the grain.
TEST_P(HudOverlays, NightVisionWashesItsOwnViewGreenOverTheWorld) {
  struct Sample {
    std::vector<Rgb> points;
  };
  auto sample = [&](int v) {
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(v));
    Sample s;
    for (int i = 1; i < 10; ++i)
      for (int j = 1; j < 4; ++j)
        s.points.push_back(Pixel(static_cast<int>(view->X + view->Width * i / 10),
                                 static_cast<int>(view->Y + view->Height * j / 10)));
    return s;
  };
  auto greener = [](const Sample& a, const Sample& b) {  // points where b is greener than a
    int n = 0;
    for (std::size_t i = 0; i < a.points.size(); ++i)
      if ((b.points[i].g - b.points[i].r) - (a.points[i].g - a.points[i].r) >= 16) ++n;
    return n;
  };
  auto redSpread = [](const Sample& s) {
    int lo = 255, hi = 0;
    for (const Rgb& p : s.points) lo = std::min(lo, p.r), hi = std::max(hi, p.r);
    return hi - lo;
  };
  for (int v = 0; v < Views(); ++v) {
    SCOPED_TRACE(v);
    CScreen2D* screen = g_ViewScreens2D[v];
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&screen->Toggle(), &g_HudToggles[v]);
    g_HudToggles[v].Set(1, nullptr, 0, 0);
    // The world alone, tinted by the goggles.
    g_ViewScreens2D[v] = nullptr;
    RenderFrame(1);
    const Sample world = sample(v);
    std::vector<Sample> others;
    for (int u = 0; u < Views(); ++u) others.push_back(sample(u));
    g_ViewScreens2D[v] = screen;
    RenderFrame(1);
    const Sample look = sample(v);
    g_HudToggles[v].Set(0, nullptr, 0, 0);
    const int n = static_cast<int>(look.points.size());
    EXPECT_GE(greener(world, look), n * 9 / 10) << "the wash covers the view";
    ASSERT_GT(redSpread(world), 20) << "a picture with something in it";
    EXPECT_GE(redSpread(look), redSpread(world) / 3) << "the world shows through";
    for (int u = 0; u < Views(); ++u)
      if (u != v) {
        EXPECT_EQ(greener(others[static_cast<std::size_t>(u)], sample(u)), 0) << "view " << u;
      }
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

// Zoomed on an enemy he looks at, the soldier's reticle turns red when the
// line from his gun's muzzle to the aim point meets nothing or the enemy,
// and stays white when a wall stands in it: the west house's two side walls
// between them, though the enemy is the object looked at.
TEST_P(HudOverlays, TheReticleTurnsRedOnlyWhenTheMuzzleHasAClearLineToTheEnemy) {
  CHLO* found = g_HLOManager->FindByIdSlow(120);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->Kind, HLO_GRUNT);
  auto* guard = static_cast<CHLOGrunt*>(found);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(guard->Side, soldier->Side);
    CInventoryItem* gun = CentredGunInHand(soldier);
    ASSERT_NE(gun, nullptr) << "the squad soldier carries no gun";
    ASSERT_NE(player->camera, nullptr);
    player->camera->SetMode(2);
    const HudBox view = HudViewOf(player);
    const int cx = view.X(0.5f), cy = view.Y(0.5f);
    const CVector3 home = soldier->GetPosition();
    const struct {
      const char* where;
      float z;
      bool red;
    } cases[] = {{"in the open south of the house", -100.0f, true}, {"through the house's side walls", 300.0f, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.where);
      Stand(soldier, -1350.0f, c.z, 90.0f);
      Stand(guard, -450.0f, c.z, 270.0f);
      CVector3 aim = guard->GetPosition();
      aim.y += 120.0f;
      player->aimedObjectId = guard->Id;
      player->aimDistance = 900.0f;
      // The same checked frame with nothing in hand and with the gun: what
      // the gun adds is its reticle.
      auto frame = [&](CInventoryItem* inHand) {
        soldier->itemInHand = inHand;
        ToCheckedFrame();
        SetHudAimPoint(p, aim);
        RenderFrame(1);
        return Grab(cx - 30, cy - 30, cx + 30, cy + 30);
      };
      const std::vector<D3DCOLOR> without = frame(nullptr);
      const std::vector<Changed> reticle = Diff(without, frame(gun), cx - 30, cy - 30, cx + 30);
      // Red: the sheet's colour takes the cell's green and blue away.
      int red = 0;
      for (const Changed& q : reticle) red += q.now.r >= 40 && q.now.g <= 8 && q.now.b <= 8 ? 1 : 0;
      ASSERT_GT(reticle.size(), 20u);
      if (c.red) {
        EXPECT_GT(red, 20);
      } else {
        EXPECT_EQ(red, 0);
      }
    }
    Stand(soldier, home.x, home.z, 0.0f);
    player->camera->SetMode(1);
  }
}

// The HUD stands over a view that its chase camera shows and over the
// first-person view, not over a cut-scene's free camera shown in the view
// nor with the player's camera fixed.  Seen by the held camera's dial: red
// at the view's centre, whatever the item in hand.
TEST_P(HudOverlays, TheHudIsDrawnOverTheChaseAndFirstPersonViewsOnly) {
  ASSERT_NE(g_MovieCamera, nullptr);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    ASSERT_NE(player->camera, nullptr);
    // Nothing in hand: no reticle beside the dial.
    player->Soldier->itemInHand = nullptr;
    const int view = player->camera->GetViewIndex();
    const int own = g_MovieCamera->GetViewportCamera(view);
    ASSERT_GE(own, 0);
    const HudBox box = HudViewOf(player);
    const int cx = box.X(0.5f), cy = box.Y(0.5f);
    // What the hold adds about the centre.
    auto dial = [&] {
      player->cameraHold = 0;
      RenderFrame(1);
      const std::vector<D3DCOLOR> plain = Grab(cx - 14, cy - 14, cx + 14, cy + 14);
      player->cameraHold = 1;
      RenderFrame(1);
      const std::vector<D3DCOLOR> held = Grab(cx - 14, cy - 14, cx + 14, cy + 14);
      player->cameraHold = 0;
      return Diff(plain, held, cx - 14, cy - 14, cx + 14);
    };
    const struct {
      const char* what;
      int mode;
      bool cutScene, drawn;
    } cases[] = {{"the chase view", 1, false, true},
                 {"a cut-scene's camera in the view", 1, true, false},
                 {"the first-person view", 2, false, true},
                 {"the camera fixed", 3, false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      player->camera->SetMode(c.mode);
      int cut = -1;
      if (c.cutScene) {
        cut = g_MovieCamera->CreateCamera("HUDCUT");
        ASSERT_GE(cut, 0);
        g_MovieCamera->StartCamera(view, cut);
        ASSERT_EQ(g_MovieCamera->GetViewportCamera(view), cut);
      }
      const std::vector<Changed> added = dial();
      if (c.drawn) {
        EXPECT_GT(CountNear(added, 255, 0, 0), 50);
        EXPECT_EQ(CountNear(added, 255, 255, 255), 0);
      } else {
        EXPECT_TRUE(added.empty()) << added.size() << " points changed";
      }
      if (cut >= 0) {
        g_MovieCamera->StartCamera(view, own);
        g_MovieCamera->DeleteCamera(cut);
      }
      player->camera->SetMode(1);
    }
  }
}

// The range read-out beside the held camera's dial, in white, starts w/16
// right of the view's centre: "123.45m" for 12345 hundredths of a metre;
// 12346 changes only its sixth character; from 99900 on "XXX.XXm".
TEST_P(HudOverlays, TheRangeReadOutPrintsMetresBesideTheDial) {
  ASSERT_NE(g_MainFont, nullptr);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    ASSERT_NE(player->Soldier, nullptr);
    const HudBox box = HudViewOf(player);
    const int x0 = static_cast<int>(box.left + box.width / 2.0f + box.width / 16.0f), cy = box.Y(0.5f);
    const int x1 = x0 - 8, y1 = cy - 40, x2 = x0 + 220, y2 = cy + 40;
    player->cameraHold = 0;
    RenderFrame(1);
    const std::vector<D3DCOLOR> plain = Grab(x1, y1, x2, y2);
    player->cameraHold = 1;
    auto readOut = [&](float range) {
      player->aimDistance = range;
      RenderFrame(1);
      return Grab(x1, y1, x2, y2);
    };
    // The white columns the read-out adds span the text's width from x0.
    auto span = [&](const std::vector<D3DCOLOR>& shown, const char* text) {
      SCOPED_TRACE(text);
      int least = x2, most = x1;
      for (const Changed& c : Diff(plain, shown, x1, y1, x2))
        if (Near(c.now, 255, 255, 255)) {
          least = std::min(least, c.x);
          most = std::max(most, c.x);
        }
      EXPECT_NEAR(least, x0, 3);
      EXPECT_NEAR(most + 1 - least, g_MainFont->GetStringWidth(text), 4);
    };
    const std::vector<D3DCOLOR> first = readOut(12345.0f);
    span(first, "123.45m");
    const std::vector<D3DCOLOR> next = readOut(12346.0f);
    const std::vector<Changed> changed = Diff(first, next, x1, y1, x2);
    ASSERT_FALSE(changed.empty());
    const int from = x0 + g_MainFont->GetStringWidth("123.4"), to = x0 + g_MainFont->GetStringWidth("123.45");
    for (const Changed& c : changed) {
      EXPECT_GE(c.x, from - 3);
      EXPECT_LE(c.x, to + 3);
    }
    span(readOut(99900.0f), "XXX.XXm");
    player->cameraHold = 0;
  }
}

// Goggles in hand in the first-person view lay the mask over the view: the
// dark corner mirrored into the four quarters of the view's rectangle (a
// split view's widened to the whole screen across or down) darkens its
// edges inside the player's view and leaves the view's middle as it was;
// where the rectangle reaches into the other view, that view keeps its
// picture.
TEST_P(HudOverlays, ZoomedGogglesMaskTheViewsEdgesAndLeaveItsMiddleClear) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    const std::int32_t goggles = GiveNewItem(soldier, "NightGoggles", STATS_NIGHT_VISION_GOGGLES);
    ASSERT_GE(goggles, 0) << "the demo data has night-vision goggles";
    ASSERT_TRUE(PutInHand(soldier, goggles));
    CInventoryItem* item = soldier->itemInHand;
    player->camera->SetMode(2);
    const HudBox box = HudViewOf(player);
    const D3DVIEWPORT8* own = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    ASSERT_NE(own, nullptr);
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    // Shares of the rectangle: along each edge at 0.3 and 0.7, and just
    // beside the middle lines.
    struct Point {
      float x, y;
      bool edge;
    };
    const Point points[] = {{0.01f, 0.3f, true},  {0.01f, 0.7f, true},  {0.99f, 0.3f, true},  {0.99f, 0.7f, true},
                            {0.3f, 0.01f, true},  {0.7f, 0.01f, true},  {0.3f, 0.99f, true},  {0.7f, 0.99f, true},
                            {0.49f, 0.3f, false}, {0.51f, 0.3f, false}, {0.49f, 0.7f, false}, {0.51f, 0.7f, false},
                            {0.3f, 0.49f, false}, {0.3f, 0.51f, false}, {0.7f, 0.49f, false}, {0.7f, 0.51f, false}};
    auto at = [&] {
      std::vector<Rgb> out;
      for (const Point& q : points) {
        const int x = box.X(q.x), y = box.Y(q.y);
        out.push_back(x >= 0 && y >= 0 && x < w && y < h ? Pixel(x, y) : Rgb{-1, -1, -1});
      }
      return out;
    };
    // The layers drawn over the HUDs: every player's squad cards and radar.
    auto coveredLater = [&](const Point& q) {
      const int x = box.X(q.x), y = box.Y(q.y);
      for (int u = 0; u < Views(); ++u) {
        const int slot = g_LocalPlayers.Get(u)->hudSlot;
        float cx = 0.0f, cy = 0.0f;
        const CardsBox b = CardsBoxOf(g_LocalPlayers.Get(u));
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return true;
        if (GetHudPosition(slot, HUD_RADAR, &cx, &cy) && std::abs(x - static_cast<int>(cx)) <= 48 &&
            std::abs(y - static_cast<int>(cy)) <= 48)
          return true;
      }
      return false;
    };
    auto inOwnView = [&](const Point& q) {
      const int x = box.X(q.x), y = box.Y(q.y);
      return x >= static_cast<int>(own->X) && x < static_cast<int>(own->X + own->Width) &&
             y >= static_cast<int>(own->Y) && y < static_cast<int>(own->Y + own->Height);
    };
    soldier->itemInHand = nullptr;
    RenderFrame(1);
    const std::vector<Rgb> bare = at();
    soldier->itemInHand = item;
    RenderFrame(1);
    const std::vector<Rgb> masked = at();
    int edges = 0, litBefore = 0, elsewhere = 0;
    for (std::size_t i = 0; i < std::size(points); ++i) {
      SCOPED_TRACE(i);
      if (masked[i].r < 0 || coveredLater(points[i])) continue;  // off the screen or under the cards or radar
      const bool mine = inOwnView(points[i]);
      if (mine && points[i].edge) {
        ++edges;
        litBefore += Near(bare[i], 0, 0, 0) ? 0 : 1;
        EXPECT_TRUE(Near(masked[i], 0, 0, 0));
      } else {
        elsewhere += mine ? 0 : 1;
        EXPECT_TRUE(Near(masked[i], bare[i].r, bare[i].g, bare[i].b));
      }
    }
    EXPECT_GE(edges, Views() == 1 ? 8 : 2);
    EXPECT_GE(litBefore * 2, edges) << "the picture must not be black already";
    EXPECT_EQ(elsewhere, Views() == 1 ? 0 : 2) << "points in the other view";
    player->camera->SetMode(1);
  }
}

// Through the sniper rifle's scope: the one-pixel cross through the view's
// centre fades in over the 3000 ms since the player entered the view, and
// for 356 ms after a shot the whole view is covered in black fading out.
// Against the frame just entered, before any shot: a point of the cross and
// a point off it keep the share of their colour the case gives.
TEST_P(HudOverlays, TheScopesCrossFadesInOverThreeSecondsAndAShotDarkensTheView) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    const std::int32_t rifle = CarriedOrNew(soldier, "Sniper", STATS_WEAPON);
    ASSERT_GE(rifle, 0);
    ASSERT_TRUE(PutInHand(soldier, rifle));
    ASSERT_TRUE(ReticleForWord(static_cast<int>(soldier->itemInHand->WeaponRecord()->WeaponClass)).scope);
    player->camera->SetMode(2);
    const HudBox box = HudViewOf(player);
    const int cx = box.X(0.5f), cy = box.Y(0.5f);
    // On the cross, left of the centre and above and below it (clear of the
    // posts, the centre marks and the read-out); off it, two points near
    // the centre.
    const std::vector<std::pair<int, int>> cross = {
        {box.X(0.44f), cy}, {box.X(0.47f), cy}, {cx, box.Y(0.4f)}, {cx, box.Y(0.6f)}};
    const std::vector<std::pair<int, int>> off = {{box.X(0.45f), box.Y(0.6f)}, {box.X(0.55f), box.Y(0.4f)}};
    auto shot = [&](std::uint32_t sinceEntered, std::uint32_t sinceShot) {
      const std::uint32_t now = g_GameClock->GetGameTime();
      player->firstPersonStartTime = now - sinceEntered;
      soldier->lastFiredTime = sinceShot == 0 ? 0 : now - sinceShot;
      RenderFrame(1);
      std::vector<Rgb> out;
      for (const auto& q : cross) out.push_back(Pixel(q.first, q.second));
      for (const auto& q : off) out.push_back(Pixel(q.first, q.second));
      return out;
    };
    const std::vector<Rgb> entered = shot(0, 0);
    for (const Rgb& c : entered) ASSERT_GE(c.r, 40) << "the scope's tint lies over every point";
    const struct {
      const char* what;
      std::uint32_t sinceEntered, sinceShot;
      float crossShare, offShare;
    } cases[] = {{"half way in", 1500, 0, 0.5f, 1.0f},
                 {"faded in", 3000, 0, 0.0f, 1.0f},
                 {"long in", 20000, 0, 0.0f, 1.0f},
                 {"half the cover after a shot", 0, 178, 0.5f, 0.5f}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<Rgb> seen = shot(c.sinceEntered, c.sinceShot);
      for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const float share = i < cross.size() ? c.crossShare : c.offShare;
        EXPECT_NEAR(seen[i].r, entered[i].r * share, 6.0f);
        EXPECT_NEAR(seen[i].g, entered[i].g * share, 6.0f);
        EXPECT_NEAR(seen[i].b, entered[i].b * share, 6.0f);
      }
    }
    soldier->lastFiredTime = 0;
    player->camera->SetMode(1);
  }
}

// Through the anti-tank weapon's sniper scope the inner ring (a square
// outline stretched over the middle half of the view) is drawn in the
// sight's black, like its centre mark, not in the mask's white: on the
// ring's edge the view is black, inside the ring the scope's tint shows.
TEST_P(HudOverlays, TheSniperScopesInnerRingIsDrawnInTheSightsColour) {
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    const std::int32_t law = CarriedOrNew(soldier, "LAW", STATS_WEAPON);
    ASSERT_GE(law, 0);
    ASSERT_TRUE(PutInHand(soldier, law));
    ASSERT_TRUE(ReticleForWord(static_cast<int>(soldier->itemInHand->WeaponRecord()->WeaponClass)).sniperScope);
    player->camera->SetMode(2);
    RenderFrame(1);
    const HudBox box = HudViewOf(player);
    // A view widened down (a stacked view) has the band between the views
    // on its ring's top edge: there the ring's left edge is looked at.
    const bool tall = box.height > static_cast<float>(g_Render->GetViewportRecord(player->hudSlot)->Height);
    for (const float along : {0.3f, 0.35f, 0.4f, 0.6f, 0.65f, 0.7f}) {
      SCOPED_TRACE(along);
      // The darkest point across the ring's edge (the stretched outline
      // blends into the view inside it).
      int darkest = 255;
      for (int d = -2; d <= 3; ++d) {
        const Rgb q = tall ? Pixel(box.X(0.25f) + d, box.Y(along)) : Pixel(box.X(along), box.Y(0.25f) + d);
        darkest = std::min(darkest, std::max({q.r, q.g, q.b}));
      }
      EXPECT_LE(darkest, 12);
      const Rgb inside = tall ? Pixel(box.X(0.35f), box.Y(along)) : Pixel(box.X(along), box.Y(0.35f));
      EXPECT_GE(inside.r, 40) << "the scope's tint";
    }
    player->camera->SetMode(1);
  }
}

// Each player's cards stand whole inside his own view, clear of every
// radar's disc and of each other: in a view of half the screen's height
// two to a column, the columns going right.  Read back: each card's frame
// (its border colour) is drawn in its place.
TEST_P(HudOverlays, EachPlayersCardsLieInsideHisViewClearOfTheRadarsAndOfEachOther) {
  CSoldierMenu* cards = GetSoldierMenu();
  ASSERT_NE(cards, nullptr);
  ASSERT_EQ(cards->Menu->Count, 4) << "the units level's squad";
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  // A card: two frames of cell 61 side by side, the foot cell below them.
  const int cardW = 2 * g_InterfaceSprites->GetWidth(61), cardH = static_cast<int>(61.0f * sy) + g_InterfaceSprites->GetHeight(53);
  struct Box {
    int left, top, right, bottom;  // right and bottom past the box
    bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  };
  std::vector<std::pair<int, Box>> placed;
  std::vector<Box> radars;
  for (int p = 0; p < Views(); ++p) {
    const CLocalPlayer* player = g_LocalPlayers.Get(p);
    float rx = 0.0f, ry = 0.0f;
    ASSERT_TRUE(GetHudPosition(player->hudSlot, HUD_RADAR, &rx, &ry));
    const int r = static_cast<int>(40.0f * sx) + 1;
    radars.push_back({static_cast<int>(rx) - r, static_cast<int>(ry) - r, static_cast<int>(rx) + r, static_cast<int>(ry) + r});
    // Each player's own cards only: with the screen split, the squad the
    // split gave him.
    int own = 0;
    for (int c = kSoldierCardFirstCode; c < kSoldierCardFirstCode + 4; ++c) {
      int x = 0, y = 0;
      const bool owned = player->OwnsSoldier(cards->SoldierOfCode(static_cast<std::uint16_t>(c)));
      ASSERT_EQ(cards->CardPosition(player, static_cast<std::uint16_t>(c), &x, &y), owned)
          << "player " << p << " card " << c;
      if (!owned) continue;
      placed.push_back({p, Box{x, y, x + cardW, y + cardH}});
      ++own;
    }
    EXPECT_EQ(own, 4 / Views()) << "player " << p;
  }
  ASSERT_EQ(placed.size(), 4u) << "every card is someone's";
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const int p = placed[i].first;
    const Box& b = placed[i].second;
    SCOPED_TRACE(testing::Message() << "player " << p << " card at " << b.left << ", " << b.top);
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(g_LocalPlayers.Get(p)->hudSlot));
    EXPECT_GE(b.left, static_cast<int>(view->X));
    EXPECT_GE(b.top, static_cast<int>(view->Y));
    EXPECT_LE(b.right, static_cast<int>(view->X + view->Width));
    EXPECT_LE(b.bottom, static_cast<int>(view->Y + view->Height));
    for (const Box& radar : radars) EXPECT_FALSE(b.Meets(radar)) << "under a radar";
    for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(b.Meets(placed[j].second)) << "under another card";
  }
  // The frames read back in their places (the world held still, every
  // card's frame at full strength).
  RenderFrame(1);
  for (const auto& [p, b] : placed) {
    SCOPED_TRACE(testing::Message() << "player " << p << " card at " << b.left << ", " << b.top);
    int border = 0;
    for (int y = b.top; y < b.top + static_cast<int>(60.0f * sy); ++y)
      for (int x = b.left; x < b.right; ++x) border += Near(Pixel(x, y), 0x80, 0x90, 0xB0) ? 1 : 0;
    EXPECT_GE(border, 150) << "the two frames' borders";
  }
}

// Through the sniper rifle's scope the two red sway marks follow the sight's
// sway, 20 pixels a degree: the wide mark across by its yaw, the tall one
// down by its pitch.
TEST_P(HudOverlays, TheScopesSwayMarksFollowTheSightsSway) {
  // Red well over the other channels (the marks fade with their distance
  // from the centre, to 153 at 40 pixels).
  auto reddish = [](const Rgb& c) { return c.r - std::max(c.g, c.b) > 70; };
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    const std::int32_t rifle = CarriedOrNew(soldier, "Sniper", STATS_WEAPON);
    ASSERT_TRUE(PutInHand(soldier, rifle));
    player->camera->SetMode(2);
    // The cross faded in.
    player->firstPersonStartTime = g_GameClock->GetGameTime() - 3000;
    const HudBox box = HudViewOf(player);
    const int cx = static_cast<int>(box.left + box.width / 2.0f), cy = static_cast<int>(box.top + box.height / 2.0f);
    struct Case {
      float pitch, yaw;
    } cases[] = {{0.0f, 2.0f}, {-1.5f, 0.0f}, {2.0f, -3.0f}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
      player->weaponSway = CVector3{c.pitch, c.yaw, 0.0f};
      RenderFrame(1);
      auto count = [&](int x, int y, int w, int h) {
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
          for (int xx = x; xx < x + w; ++xx) n += reddish(Pixel(xx, yy)) ? 1 : 0;
        return n;
      };
      const int across = cx + static_cast<int>(c.yaw * 20.0f), down = cy + static_cast<int>(c.pitch * 20.0f);
      if (c.yaw != 0.0f) {
        EXPECT_GE(count(across, cy, 7, 3), 15) << "the wide mark at " << across;
        EXPECT_LE(count(cx + 2, cy, 5, 3), 3) << "nothing left at the centre";
      }
      if (c.pitch != 0.0f) {
        EXPECT_GE(count(cx, down, 3, 7), 15) << "the tall mark at " << down;
        EXPECT_LE(count(cx, cy + 4, 3, 3), 3) << "nothing left at the centre";
      }
    }
    player->weaponSway = CVector3{};
    player->camera->SetMode(1);
  }
}

// The HUD label of a player's soldier stands in the middle of the upper
// quarter of his view on the play screen: always at half strength, and at
// full strength in the first half of each second.
TEST_P(HudOverlays, ASoldiersLabelBlinksInTheUpperQuarterOfHisPlayersView) {
  // A label text (ids below 65535) in a string table of the test's own,
  // standing in for the game's while the test runs.
  constexpr std::uint32_t kLabel = 0x1401;
  const std::string file = "HudLabel" + std::to_string(getpid()) + ".loc";
  {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteLocBytes({{kLabel, "HUD_LABEL", "POINT MAN"}}, kGameStringSetValue, &bytes, &error)) << error;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Read as a loose file, past the game's catalogs.
  const std::uint32_t catalogMode = GetCatalogMode();
  SetCatalogMode(catalogMode & ~static_cast<std::uint32_t>(CATALOG_MODE_READ));
  CLocale labels;
  const int loaded = labels.Load(file.c_str());
  SetCatalogMode(catalogMode);
  std::filesystem::remove(file);
  ASSERT_EQ(loaded, 1);
  CLocale* const gameStrings = g_Locale;
  g_Locale = &labels;
  struct Restore {
    CLocale* strings;
    ~Restore() { g_Locale = strings; }
  } restore{gameStrings};
  ASSERT_NE(g_Locale->GetString(kLabel), nullptr);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    // Through the sniper's sight, whose tint keeps the white label apart
    // from the level's white sky.
    ASSERT_TRUE(PutInHand(soldier, CarriedOrNew(soldier, "Sniper", STATS_WEAPON)));
    player->camera->SetMode(2);
    player->firstPersonStartTime = g_GameClock->GetGameTime() - 3000;
    struct ChaseAgain {
      CLocalPlayer* player;
      ~ChaseAgain() { player->camera->SetMode(1); }
    } chaseAgain{player};
    const D3DVIEWPORT8* view = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
    const int cx = static_cast<int>(view->X + view->Width / 2), cy = static_cast<int>(view->Y + view->Height / 8);
    // The band across the middle of the upper quarter.
    const int x1 = cx - 90, x2 = cx + 90, y1 = cy - 20, y2 = cy + 20;
    // A frame at `ms` into a second of game time (the clock moved on to it).
    auto frameAt = [&](std::uint32_t ms) {
      const std::uint32_t now = g_GameClock->GetGameTime();
      g_GameClock->SubtractFromGameTime(0u - (ms + 1000u - now % 1000u) % 1000u);
      RenderFrame(1);
      return Grab(x1, y1, x2, y2);
    };
    soldier->labelTextId = 0xFFFF;
    const std::vector<D3DCOLOR> without = frameAt(100);
    soldier->labelTextId = kLabel;
    const std::vector<D3DCOLOR> lit = frameAt(100), dim = frameAt(700);
    soldier->labelTextId = 0xFFFF;
    auto changed = [&](const std::vector<D3DCOLOR>& a) {
      int n = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i] >> 16 & 0xFF) - int(without[i] >> 16 & 0xFF)) +
                      std::abs(int(a[i] >> 8 & 0xFF) - int(without[i] >> 8 & 0xFF)) +
                      std::abs(int(a[i] & 0xFF) - int(without[i] & 0xFF));
        n += d > 30 ? 1 : 0;
      }
      return n;
    };
    auto white = [](const std::vector<D3DCOLOR>& a) {
      int n = 0;
      for (D3DCOLOR c : a) n += (c >> 16 & 0xFF) >= 245 && (c >> 8 & 0xFF) >= 245 && (c & 0xFF) >= 245 ? 1 : 0;
      return n;
    };
    EXPECT_GT(changed(lit), 60) << "the label in the first half of the second";
    EXPECT_GT(changed(dim), 60) << "the label in the second half";
    EXPECT_GT(white(lit), white(dim) + 30) << "full white only in the first half";
    // Off the play screen it is not drawn (no screen at all over the world).
    ScreenId = 0;
    RenderFrame(1);
    const std::vector<D3DCOLOR> paused = Grab(x1, y1, x2, y2);
    soldier->labelTextId = kLabel;
    RenderFrame(1);
    const std::vector<D3DCOLOR> pausedWithLabel = Grab(x1, y1, x2, y2);
    soldier->labelTextId = 0xFFFF;
    ScreenId = 14;
    EXPECT_EQ(pausedWithLabel, paused);
  }
}

// With the medikit in hand the squad mate the soldier looks at is marked at
// the view's centre, green, while he lives and stands closer than 400; an
// enemy, a dead mate or one at 400 is not marked.
TEST_P(HudOverlays, TheMedikitMarksALivingSquadMateWithinReach) {
  CHLO* found = g_HLOManager->FindByIdSlow(120);
  ASSERT_NE(found, nullptr);
  for (int p = 0; p < Views(); ++p) {
    SCOPED_TRACE(p);
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player->Soldier;
    ASSERT_NE(soldier, nullptr);
    CHLOGrunt* mate = nullptr;
    for (int n = 1; n <= 4 && mate == nullptr; ++n) {
      CHLOGrunt* s = GetSoldierMenu()->GetSoldierAt(n);
      if (s != nullptr && s->player == nullptr) mate = s;
    }
    ASSERT_NE(mate, nullptr);
    const std::int32_t kit = CarriedOrNew(soldier, "Medikit", STATS_MEDI_KIT);
    ASSERT_GE(kit, 0);
    ASSERT_TRUE(PutInHand(soldier, kit));
    CInventoryItem* item = soldier->itemInHand;
    const HudBox box = HudViewOf(player);
    const int cx = box.X(0.5f), cy = box.Y(0.5f);
    const float health = mate->health;
    const struct {
      const char* what;
      CHLO* looked;
      float range;
      bool dead, marked;
    } cases[] = {{"a mate at 300", mate, 300.0f, false, true},
                 {"a mate at 400", mate, 400.0f, false, false},
                 {"a dead mate at 300", mate, 300.0f, true, false},
                 {"an enemy at 300", found, 300.0f, false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      player->aimedObjectId = c.looked->Id;
      player->aimDistance = c.range;
      mate->health = c.dead ? 0.0f : health;
      soldier->itemInHand = nullptr;
      RenderFrame(1);
      const std::vector<D3DCOLOR> bare = Grab(cx - 12, cy - 12, cx + 12, cy + 12);
      soldier->itemInHand = item;
      RenderFrame(1);
      const std::vector<Changed> added = Diff(bare, Grab(cx - 12, cy - 12, cx + 12, cy + 12), cx - 12, cy - 12, cx + 12);
      if (c.marked) {
        EXPECT_GT(CountNear(added, 0x40, 0xFF, 0x40), 30);
      } else {
        EXPECT_TRUE(added.empty()) << added.size() << " points changed";
      }
    }
    mate->health = health;
  }
}

// A timed sprite of the script stands stretched over its rectangle
// (fractions of the screen) for its time, however many views are drawn:
// 1.2 s at 0.5 s a frame shows in two frames and is gone in the third,
// its slot free again.
TEST_P(HudOverlays, ATimedSpriteStaysForItsTimeHoweverManyViewsThereAre) {
  ClearHudTimedSprites();
  SetFrameTime(500);
  ASSERT_FLOAT_EQ(g_GameClock->GetFrameTime(), 0.5f);
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  // The card frame's cell: its fill inside, its rim along the edges.
  ASSERT_TRUE(ShowHudTimedSprite(61, 1.2f, 0.25f, 0.5f, 0.25f, 0.5f));
  auto fillShown = [&] {
    int n = 0;
    for (const auto& s : {std::pair{0.3f, 0.3f}, std::pair{0.45f, 0.3f}, std::pair{0.3f, 0.45f}, std::pair{0.4f, 0.4f}})
      n += Near(Pixel(static_cast<int>(w * s.first), static_cast<int>(h * s.second)), 0x2C, 0x3C, 0x5C) ? 1 : 0;
    return n;
  };
  const bool shown[] = {true, true, false, false};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    RenderFrame(1);
    EXPECT_EQ(fillShown(), shown[frame] ? 4 : 0);
  }
  EXPECT_EQ(g_HudTimedSprites[0].sprite, -1);
}

// A view's timed message: its dark bar slides down from above the view's
// top over the first second, its foot (the baseline 3 below) 20 above the
// top at the start, 28 below it after 500 ms and 76 below from 1000 ms on,
// its height 0.8 of the font's line and 6 more; gone once the message's time
// is over.  The other view keeps its picture.
TEST_P(HudOverlays, AViewsTimedMessageBarSlidesDownFromAboveItsTop) {
  ASSERT_NE(g_MainFont, nullptr);
  const int band = static_cast<int>(0.8f * g_MainFont->GetLineHeight()) + 6;
  // The rows of each view's top 120 in which most points got darker.
  auto darkRows = [&](const std::vector<std::vector<D3DCOLOR>>& plain) {
    std::vector<std::vector<int>> all;
    for (int u = 0; u < Views(); ++u) {
      const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(u));
      const int x1 = static_cast<int>(r->X), x2 = static_cast<int>(r->X + r->Width) - 1, y1 = static_cast<int>(r->Y);
      const std::vector<D3DCOLOR> now = Grab(x1, y1, x2, y1 + 119);
      const std::vector<D3DCOLOR>& before = plain[static_cast<std::size_t>(u)];
      std::vector<int> rows;
      const int w = x2 - x1 + 1;
      for (int y = 0; y < 120; ++y) {
        int darker = 0;
        for (int x = 0; x < w; ++x) {
          const D3DCOLOR a = before[static_cast<std::size_t>(y * w + x)], b = now[static_cast<std::size_t>(y * w + x)];
          const int sa = static_cast<int>((a >> 16 & 0xFF) + (a >> 8 & 0xFF) + (a & 0xFF));
          const int sb = static_cast<int>((b >> 16 & 0xFF) + (b >> 8 & 0xFF) + (b & 0xFF));
          darker += sb + 30 < sa ? 1 : 0;
        }
        if (darker * 2 > w) rows.push_back(y);
      }
      all.push_back(rows);
    }
    return all;
  };
  for (int v = 0; v < Views(); ++v) {
    SCOPED_TRACE(v);
    CScreen2D* screen = g_ViewScreens2D[v];
    ASSERT_NE(screen, nullptr);
    RenderFrame(1);
    std::vector<std::vector<D3DCOLOR>> plain;
    for (int u = 0; u < Views(); ++u) {
      const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(u));
      plain.push_back(Grab(static_cast<int>(r->X), static_cast<int>(r->Y), static_cast<int>(r->X + r->Width) - 1,
                           static_cast<int>(r->Y) + 119));
    }
    screen->Message.Set("HOLD THE LINE", 2000);
    const std::uint32_t start = g_GameClock->GetGameTime();
    const struct {
      std::uint32_t elapsed;
      int foot;  // the bar's last row below the view's top; -1 none shown
    } cases[] = {{500, 30}, {1000, 78}, {1500, 78}, {2001, -1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.elapsed);
      g_GameClock->SubtractFromGameTime(0u - (start + c.elapsed - g_GameClock->GetGameTime()));
      RenderFrame(1);
      const std::vector<std::vector<int>> rows = darkRows(plain);
      for (int u = 0; u < Views(); ++u) {
        const std::vector<int>& r = rows[static_cast<std::size_t>(u)];
        if (u != v || c.foot < 0) {
          EXPECT_TRUE(r.empty()) << "view " << u << ": " << r.size() << " rows darkened";
          continue;
        }
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back(), c.foot);
        EXPECT_NEAR(r.front(), c.foot + 1 - band, 1);
        EXPECT_NEAR(static_cast<int>(r.size()), band, 2) << "one unbroken band";
      }
    }
    screen->Message.Clear();
  }
}

// Last of the tests: its frames of play leave the level to a fresh start.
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
  PlayFrame();
  RenderFrame(1);
  EXPECT_TRUE(dotAt(-r, 255, 255, 255));
  EXPECT_EQ(guard->radarMark, 0u);
  EXPECT_FALSE(dotAt(r, 0, 0, 255));
  // The mate knows of the guard: the next frame shows it in blue.
  mate->AddToAwareness(guard, 1);
  PlayFrame();
  RenderFrame(1);
  EXPECT_EQ(guard->radarMark, 1u);
  EXPECT_TRUE(dotAt(r, 0, 0, 255));
}

// A suite of its own for each layout, so that its tests share one level
// start (they run one after the other).
std::string HudOverlaysViewName(const ::testing::TestParamInfo<int>& info) {
  return info.param < 0 ? std::string("OneView") : info.param == 0 ? std::string("SideBySide") : std::string("Stacked");
}
INSTANTIATE_TEST_SUITE_P(OneView, HudOverlays, ::testing::Values(-1), HudOverlaysViewName);
INSTANTIATE_TEST_SUITE_P(SideBySide, HudOverlays, ::testing::Values(0), HudOverlaysViewName);
INSTANTIATE_TEST_SUITE_P(Stacked, HudOverlays, ::testing::Values(1), HudOverlaysViewName);

}  // namespace
