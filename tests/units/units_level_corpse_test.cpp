// Bodies on the units demo level: a guard killed by a squad soldier falls,
// comes to rest and is handed to a corpse that hangs under the level's
// "CORPSEHOLDER" instance for its death state, keeps its frozen pose (drawn
// by the corpses' own pass: pixels read back from the offscreen device) and
// leaves a pool of blood on the ground.  A comrade who sees the body goes
// after the killer; one who cannot see it (behind him, behind a wall) does
// not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/file_locator.h"
#include "render/device/pixel_shader.h"
#include "render/device/render.h"
#include "render/device/vertex_shader.h"
#include "render/textures/texture.h"
#include "scene/lights/light_table.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "render/geometry/camera.h"
#include "scene/decals/decals.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/level_view.h"
#include "shell/frame/run_frame.h"
#include "foundation/time/timer.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_loader_fixture.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_hit.h"

namespace {

constexpr int kWitnessCallSample = 3;
constexpr std::uint32_t kWitnessNoticedEvent = 52;

// The units that noticed the killer (event 52 {unit, object}).
std::vector<std::pair<int, int>> g_corpseWitnessNoticed;
void RecordCorpseWitnessNoticed(std::uint32_t code, std::uint32_t* block, int words) {
  if (code == kWitnessNoticedEvent && words >= 2) g_corpseWitnessNoticed.emplace_back(static_cast<int>(block[0]), static_cast<int>(block[1]));
}
// The camera's pitch that looks straight down.
constexpr float kCorpseViewLookDown = 90.0f;

class CorpseLevelTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_CorpseManager, nullptr);
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    sound_.SetPlayLog(true);
    // The killer (a squad soldier), the victim and the witness (two guards);
    // everybody else rests.
    killer_ = Find(100);
    victim_ = Find(123);
    witness_ = Find(120);
    ASSERT_NE(killer_, nullptr);
    ASSERT_NE(victim_, nullptr);
    ASSERT_NE(witness_, nullptr);
    for (CHLOGrunt* s : Soldiers())
      if (s != victim_ && s != witness_ && (s->Flags & HLOF_ACTIVE)) s->SetActive(0);
    // The killer is out of everybody's sight: only the body tells of him.
    killer_->Instance->Disable();
    g_corpseWitnessNoticed.clear();
    SetUnitEventHandler(RecordCorpseWitnessNoticed);
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    g_SoundManager = savedSound_;
    UnitsLevelTest::TearDown();
  }
  static CHLOGrunt* Find(int id) {
    return g_HLOManager != nullptr ? AsGrunt(g_HLOManager->FindByIdSlow(id)) : nullptr;
  }
  static CHLOGrunt* AsGrunt(CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr; }
  static float Ground(float x, float z) {
    CVector3 at{};
    WorldHit* hit = nullptr;
    if (g_Environment->LineOfSight(nullptr, {x, 1000.0f, z}, {x, -1000.0f, z}, &at, &hit, 0, nullptr) != 0) return 0.0f;
    return at.y;
  }
  // Stands a soldier on the ground at (x, z) facing the point (fx, fz).
  static void Place(CHLOGrunt* s, float x, float z, float fx, float fz) {
    s->Instance->SetPosition({x, Ground(x, z), z}, true);
    const float heading = std::atan2(fx - x, fz - z) * 180.0f / 3.14159265f;
    s->CHLO::SetRotation({0.0f, heading < 0.0f ? heading + 360.0f : heading, 0.0f});
    s->headRotationOffset = {};
    s->GetAnimObject()->InvalidatePose();
    s->GetAnimObject()->EvaluatePose();
  }
  // The in-game frame's clocks and world step, for `ms` of the game clock.
  static void Run(std::uint32_t ms) {
    const std::uint32_t start = UnitGameTime();
    while (UnitGameTime() - start < ms) {
      g_GameClock->Update();
      g_RealClock->Update();
      InGameWorldSteps();
    }
  }
  // Kills the victim where it stands and runs the frames until its body is
  // handed to a corpse (more than a second after it came to rest).
  CHLOCorpse* KillVictimAt(float x, float z) {
    Place(victim_, x, z, x, z + 100.0f);
    victim_->TakeDamage(victim_->health + 1.0f, killer_);
    EXPECT_LE(victim_->health, 0.0f);
    for (int i = 0; i < 300 && (victim_->Flags & HLOF_ACTIVE); ++i) Run(33);
    EXPECT_EQ(victim_->Flags & HLOF_ACTIVE, 0u) << "the dead soldier is deactivated once its corpse is made";
    for (int i = 0; i < g_CorpseManager->Count(); ++i) {
      CHLOCorpse* c = g_CorpseManager->Corpse(i);
      if ((c->Flags & HLOF_ACTIVE) && c->soldierId == victim_->Id) return c;
    }
    return nullptr;
  }
  // How often the witness took the killer into its awareness.
  int KillerNoticed() const {
    int n = 0;
    for (const auto& [unit, object] : g_corpseWitnessNoticed) n += unit == witness_->Id && object == killer_->Id;
    return n;
  }
  int CorpseFoundCalls() const {
    int n = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.event == kWitnessCallSample && r.tag == witness_->SoundEmitterId) ++n;
    return n;
  }

  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
  CHLOGrunt* killer_ = nullptr;
  CHLOGrunt* victim_ = nullptr;
  CHLOGrunt* witness_ = nullptr;
};

TEST_F(CorpseLevelTest, ADeadGuardBecomesAFrozenCorpseUnderItsHolderWithABloodPoolOnTheGround) {
  for (int i = 0; i < kCorpseHolders; ++i) EXPECT_NE(g_CorpseManager->Holder(i), nullptr) << "holder " << i;
  witness_->SetActive(0);
  const std::size_t pools = g_CorpseManager->BloodPools().size();
  const int decals = g_Decals != nullptr ? g_Decals->DecalCount() : -1;
  CHLOCorpse* corpse = KillVictimAt(-600.0f, -900.0f);
  ASSERT_NE(corpse, nullptr);
  // The body: where the soldier lay, frozen, under the holder of its death state.
  ASSERT_NE(corpse->Instance, nullptr) << "a holder's template gives the corpse its visual";
  EXPECT_NE(corpse->Instance->Flags & INSTF_FROZEN_SKIN, 0u);
  const CVector3 at = corpse->GetPosition();
  EXPECT_NEAR(at.x, victim_->GetPosition().x, 0.01f);
  EXPECT_NEAR(at.z, victim_->GetPosition().z, 0.01f);
  const int holder = CorpseHolderForState(corpse->deathState);
  ASSERT_GE(holder, 0) << "death state " << corpse->deathState;
  EXPECT_EQ(corpse->Instance->Parent, g_CorpseManager->Holder(holder));
  EXPECT_EQ(corpse->killerId, killer_->Id);
  EXPECT_EQ(corpse->side, 1);
  EXPECT_GT(corpse->poseCount, 0);
  EXPECT_FALSE(corpse->nodeMatrices.empty());
  // The frozen pose no longer follows the soldier's animated object.
  const std::vector<CMatrix> frozen = corpse->nodeMatrices;
  victim_->GetAnimObject()->ModelMatrices[0].m[3][1] += 500.0f;
  EXPECT_EQ(corpse->nodeMatrices[0].m[3][1], frozen[0].m[3][1]);
  // Its pool of blood lies on the ground as a decal.
  ASSERT_GT(g_CorpseManager->BloodPools().size(), pools);
  const BloodPool& pool = g_CorpseManager->BloodPools().back();
  EXPECT_NE(pool.Made, nullptr) << "the decal projected on the ground";
  ASSERT_NE(g_Decals, nullptr);
  EXPECT_GT(g_Decals->DecalCount(), decals);
  EXPECT_NE(corpse->hasBloodPool, 0u);
}

// The seventeenth death reuses the first corpse; when its death state is
// none of the table's, the body no longer hangs under the holder the first
// body had, but where a corpse without a holder hangs.
TEST_F(CorpseLevelTest, AReusedCorpseWhoseDeathStateHasNoHolderLeavesItsOldHolder) {
  witness_->SetActive(0);
  CHLOCorpse* first = KillVictimAt(-600.0f, -900.0f);
  ASSERT_NE(first, nullptr);
  const int oldHolder = CorpseHolderForState(first->deathState);
  ASSERT_GE(oldHolder, 0) << "death state " << first->deathState;
  ASSERT_EQ(first->Instance->Parent, g_CorpseManager->Holder(oldHolder));
  constexpr int kNoHolderState = 0;
  ASSERT_EQ(CorpseHolderForState(kNoHolderState), -1);
  CHLOCorpse* reused = nullptr;
  for (int i = 1; i <= g_CorpseManager->Count(); ++i)
    reused = g_CorpseManager->MakeCorpse(victim_, kNoHolderState, first->statsKind, nullptr);
  ASSERT_EQ(reused, first);
  EXPECT_EQ(reused->deathState, kNoHolderState);
  EXPECT_EQ(reused->holder, -1);
  for (int h = 0; h < kCorpseHolders; ++h)
    EXPECT_NE(reused->Instance->Parent, g_CorpseManager->Holder(h)) << "still under holder " << h;
  CHLOCorpse* never = g_CorpseManager->Corpse(1);
  ASSERT_NE(never, first);
  EXPECT_EQ(reused->Instance->Parent, never->Instance->Parent) << "where a body without a holder hangs";
  const CVector3 at = reused->GetPosition();
  EXPECT_NEAR(at.x, victim_->GetPosition().x, 0.01f);
  EXPECT_NEAR(at.z, victim_->GetPosition().z, 0.01f);
}

// Witnesses standing still (holding their post) at places round a body that
// lies in the open south of the west house: facing it in the open (near and
// as far off as the one behind the house), with their back to it, and with
// the house between (north-west of it, so that every line from his eyes to
// the body meets the house's walls, well clear of its doorway).
TEST_F(CorpseLevelTest, AGuardWhoSeesAComradesBodyGoesAfterTheKillerAndOneWhoCannotDoesNot) {
  CHLOCorpse* corpse = KillVictimAt(-900.0f, -500.0f);
  ASSERT_NE(corpse, nullptr);
  struct Case {
    const char* where;
    float x, z, fx, fz;
    bool reacts;
  };
  const Case cases[] = {
      {"facing it across open ground", -900.0f, -1300.0f, -900.0f, -500.0f, true},
      {"with its back to it", -900.0f, -1300.0f, -900.0f, -2000.0f, false},
      {"facing it from as far off across open ground", 200.0f, -1700.0f, -900.0f, -500.0f, true},
      {"behind the west house", -1300.0f, 1000.0f, -900.0f, -500.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    corpse->killerId = killer_->Id;
    corpse->foundTime = 0;
    witness_->ClearAwareness();
    witness_->currentTarget = nullptr;
    witness_->alertness = PASSIVE;
    witness_->EndHunt();
    witness_->SetOrder(HOLD_POSITION);
    const int calls = CorpseFoundCalls(), noticed = KillerNoticed();
    // Two seconds at its post: it is held there, facing its way, until it reacts.
    for (int t = 0; t < 20 && corpse->foundTime == 0; ++t) {
      witness_->SetOrder(HOLD_POSITION);
      witness_->SetAction(ACTION_HOLD_POSITION);
      Place(witness_, c.x, c.z, c.fx, c.fz);
      Run(100);
    }
    EXPECT_EQ(KillerNoticed() - noticed, c.reacts ? 1 : 0) << "the killer becomes its awareness target";
    EXPECT_EQ(corpse->foundTime != 0, c.reacts) << "the body is found";
    EXPECT_EQ(corpse->killerId, c.reacts ? -1 : killer_->Id) << "a found body no longer names its killer";
    EXPECT_EQ(CorpseFoundCalls() - calls, c.reacts ? 1 : 0) << "the witness calls out once";
  }
}

// A guard on its round walks past a comrade's body lying beside its path
// and goes after the killer; nobody else in the level sees it meanwhile.
TEST_F(CorpseLevelTest, AGuardOnItsRoundFindsTheBodyBesideItsPath) {
  witness_->SetActive(0);
  CHLOCorpse* corpse = KillVictimAt(-1450.0f, 250.0f);
  ASSERT_NE(corpse, nullptr);
  witness_->SetActive(1);
  // Back at the start of its round (south of the body), facing its next waypoint away from it.
  Place(witness_, -1300.0f, -300.0f, -1300.0f, -1300.0f);
  witness_->alertness = PASSIVE;
  witness_->ClearAwareness();
  EXPECT_NE(witness_->order, HUNT_ENEMY);
  std::uint32_t waited = 0;
  while (corpse->foundTime == 0 && waited < 20000) {
    Run(100);
    waited += 100;
  }
  ASSERT_NE(corpse->foundTime, 0u) << "the body was not found on the round";
  EXPECT_EQ(KillerNoticed(), 1);
  EXPECT_EQ(CorpseFoundCalls(), 1);
}

// The frozen body is drawn by the corpses' own pass in the view: pixels of a
// camera looking down on it change when it is there, and not once it has
// faded out.
TEST_F(CorpseLevelTest, TheFrozenBodyIsDrawnInTheViewAndNotOnceFaded) {
  witness_->SetActive(0);
  CHLOCorpse* corpse = KillVictimAt(-600.0f, -900.0f);
  ASSERT_NE(corpse, nullptr);
  ASSERT_NE(g_MainCamera, nullptr);
  ASSERT_NE(g_Render, nullptr);
  const CVector3 body = corpse->GetPosition();
  // Straight down from 4 m over the body.
  g_MainCamera->SetView({body.x, body.y + 400.0f, body.z}, {kCorpseViewLookDown, 0.0f, 0.0f});
  g_MainCamera->UpdateFrustum();
  auto frame = [](std::vector<std::uint8_t>* rgb) {
    rgb->clear();
    DrawLevelFrame();
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(rgb, &w, &h));
    g_Render->EndScene();
  };
  auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
      n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
    return n;
  };
  // The blood pool's decal spreads from frame to frame: it is left out here.
  ASSERT_NE(g_Decals, nullptr);
  g_Decals->SetDecalsOn(false);
  std::vector<std::uint8_t> with, without, faded;
  frame(&with);
  EXPECT_EQ(g_CorpseManager->DrawnLastFrame(), 1);
  CorpseManager* manager = g_CorpseManager;
  g_CorpseManager = nullptr;
  frame(&without);
  g_CorpseManager = manager;
  const std::size_t pixels = with.size() / 3;
  ASSERT_GT(pixels, 0u);
  EXPECT_GT(differing(with, without), pixels / 100) << "the body covers some of the view";
  // Half faded it still shows; wholly faded it does not.
  std::vector<std::uint8_t> half;
  corpse->SetAlpha(0.5f);
  frame(&half);
  EXPECT_GT(differing(half, without), pixels / 200);
  corpse->SetAlpha(0.0f);
  frame(&faded);
  EXPECT_LT(differing(faded, without), pixels / 1000) << "a wholly faded body shows nothing";
  g_Decals->SetDecalsOn(true);
}

// A corpse whose skin is bump-mapped is lit per pixel by the lights of its
// own list: with a lamp over the body in that list its pixels come out
// brighter than with the list empty (everything else in the view, the lamp
// included, stays as it was).
TEST_F(CorpseLevelTest, ABumpMappedBodyIsLitPerPixelByTheLightsOfItsList) {
  witness_->SetActive(0);
  CHLOCorpse* corpse = KillVictimAt(-600.0f, -900.0f);
  ASSERT_NE(corpse, nullptr);
  ASSERT_NE(corpse->body, nullptr);
  ASSERT_NE(g_Render, nullptr);
  ASSERT_NE(g_Lights, nullptr);
  if (!g_Render->SupportsVertexShader(1, 0, 12) || !g_Render->SupportsPixelShader(1, 0))
    GTEST_SKIP() << "the device has no shaders";
  // The game's own shaders, as its start-up loads them (the vertex shaders
  // found in the shader folder, the pixel shaders under "shaders").
  ASSERT_NE(g_VertexShaders, nullptr);
  ASSERT_NE(g_PixelShaders, nullptr);
  const std::string data = UnitsDataFolder(), shaderFolder = data + "shaders";
  const std::string dataFolder = data.substr(0, data.size() - 1);
  const char* const shaderSearch[] = {shaderFolder.c_str(), dataFolder.c_str(), nullptr};
  const char* const* levelSearch = GetSearchFolders();
  SetSearchFolders(shaderSearch);
  const int pixelShaders = g_PixelShaders->LoadStandard(), vertexShaders = g_VertexShaders->LoadStandard();
  SetSearchFolders(levelSearch);
  ASSERT_EQ(pixelShaders, 1);
  ASSERT_EQ(vertexShaders, 1);
  ASSERT_NE(g_VertexShaders, nullptr);
  ASSERT_GE(g_VertexShaders->Dot3Base(), 0);
  // A flat bump map (every normal straight out of the surface) on the body's skins.
  IDirect3DTexture8* flat = nullptr;
  ASSERT_EQ(g_Render->GetDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(flat->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 8; ++x) row[x] = 0xFF8080FFu;
  }
  flat->UnlockRect(0);
  CTexture bump;
  bump.DeviceTexture = flat;
  // A skin the level's render effects bump-mapped already keeps its tangent
  // frames and takes the flat map for this test.
  std::vector<std::pair<CSkin*, CTexture*>> skins;
  for (CEnvObject* node = corpse->body; node != nullptr; node = node->NextNode)
    if (node->MeshKind == MESHKIND_SKINNED)
      if (CSkin* skin = SkinOfNode(node); skin != nullptr) {
        CTexture* before = skin->BumpTexture;
        if (skin->ShaderForm == 1 || skin->BuildTangentSpace(&bump) == 1) {
          skin->BumpTexture = &bump;
          skins.emplace_back(skin, skin->ShaderForm == 1 && before != nullptr ? before : nullptr);
        }
      }
  ASSERT_FALSE(skins.empty()) << "the body has a skin on device buffers";
  // A white lamp 2 m over the body.
  const CVector3 body = corpse->GetPosition();
  const int lamp = g_Lights->CreatePointLight({body.x, body.y + 200.0f, body.z}, CColour{1, 1, 1, 1},
                                              CColour{0, 0, 0, 1}, 1000.0f, "corpse lamp", 255);
  ASSERT_GE(lamp, 0);
  g_Lights->SetSwitchedOn(lamp, true);
  // Straight down from 4 m over the body.
  g_MainCamera->SetView({body.x, body.y + 400.0f, body.z}, {kCorpseViewLookDown, 0.0f, 0.0f});
  g_MainCamera->UpdateFrustum();
  ASSERT_NE(g_Decals, nullptr);
  g_Decals->SetDecalsOn(false);
  auto frame = [&](bool lit, std::vector<std::uint8_t>* rgb) {
    corpse->Instance->ClearActiveLights();
    if (lit) corpse->Instance->AddActiveLight(lamp);
    rgb->clear();
    DrawLevelFrame();
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(rgb, &w, &h));
    g_Render->EndScene();
  };
  std::vector<std::uint8_t> lit, dark;
  frame(true, &lit);
  frame(false, &dark);
  EXPECT_EQ(g_CorpseManager->DrawnLastFrame(), 1);
  ASSERT_EQ(lit.size(), dark.size());
  const std::size_t pixels = lit.size() / 3;
  ASSERT_GT(pixels, 0u);
  std::size_t brighter = 0, darker = 0;
  for (std::size_t i = 0; i + 2 < lit.size(); i += 3) {
    const int d = (lit[i] + lit[i + 1] + lit[i + 2]) - (dark[i] + dark[i + 1] + dark[i + 2]);
    brighter += d > 24;
    darker += d < -24;
  }
  EXPECT_GT(brighter, pixels / 200) << "the lamp lights the body";
  EXPECT_LT(darker, pixels / 1000) << "and darkens nothing";
  g_Decals->SetDecalsOn(true);
  for (const auto& [skin, before] : skins) skin->BumpTexture = before;
  bump.ReleaseDeviceTexture();
}

}  // namespace
