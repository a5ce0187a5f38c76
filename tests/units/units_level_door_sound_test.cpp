// The doors of the units demo level sound as they move: the level is loaded
// the way the game loads it, with the level's sound cache ("Units.sch", made
// by the sound tool) in the sound manager first, so that each door finds its
// record's bank.  A squad soldier walking up to the west house opens its
// door by the door's own rule; the opening starts the door's start sound and
// its movement loop, each at the door and each an event of the door's bank
// whose samples the level's cache holds (so that they are heard, not only
// asked for); when the soldier has gone the door closes by itself and ends
// with its end sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/file_locator.h"
#include "sound/sound_bank.h"
#include "sound/sound_cache.h"
#include "sound/sound_manager.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/units_level_sound_fixture.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

class UnitsLevelDoorSoundTest : public UnitsLevelSoundTest {
 protected:
  // The requests for one event of `bank`.
  std::vector<SoundPlayRecord> Requests(const CSoundBank* bank, int event, SoundPlayKind kind) const {
    std::vector<SoundPlayRecord> out;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.bank == bank && r.event == event && r.kind == kind) out.push_back(r);
    return out;
  }
  // Every entry of the event has its sample in the level's cache.
  bool Audible(const CSoundBank* bank, int event) {
    const CSoundEvent* e = bank != nullptr ? bank->FindEvent(event) : nullptr;
    if (e == nullptr || e->entries.empty()) return false;
    for (const SoundEventEntry& entry : e->entries)
      if (!sound_.Cache().HasSample(entry.sampleKey)) return false;
    return true;
  }
  static void Move(CHLOGrunt* s, float x, float z) {
    CVector3 at = s->GetPosition();
    at.x = x;
    at.z = z;
    s->Instance->SetPosition(at, true);
  }
};

TEST_F(UnitsLevelDoorSoundTest, ADoorOpeningForTheSquadPlaysItsStartAndMovementSoundsAndClosesWithItsEnd) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(cacheLoaded_) << "the level's sound cache";
  CHLODoor* door = AsDoor(g_HLOManager->FindByIdSlow(700));
  ASSERT_NE(door, nullptr);
  ASSERT_NE(door->soundBank, nullptr) << "the door's record names its bank and the level has it";
  ASSERT_TRUE(door->IsClosed());
  for (int event : {kDoorStartSound, kDoorMoveSound, kDoorEndSound})
    EXPECT_TRUE(Audible(door->soundBank, event)) << "event " << event << " has its samples in the level";

  // A squad soldier walks up to the doorway: the door opens by its rule.
  CHLOGrunt* soldier = nullptr;
  for (CHLOGrunt* s : Soldiers(0))
    if (s->Id == 101) soldier = s;
  ASSERT_NE(soldier, nullptr);
  sound_.SetPlayLog(true);
  Move(soldier, -900.0f, -300.0f);
  for (int i = 0; i < 300 && !door->IsMoving(); ++i) RunFrames(1);
  ASSERT_TRUE(door->IsMoving()) << "the door opens for the squad";
  const std::vector<SoundPlayRecord> start = Requests(door->soundBank, kDoorStartSound, SPK_EVENT);
  const std::vector<SoundPlayRecord> move = Requests(door->soundBank, kDoorMoveSound, SPK_LOOP);
  ASSERT_EQ(start.size(), 1u) << "the start sound";
  ASSERT_EQ(move.size(), 1u) << "the movement loop";
  EXPECT_NE(door->moveSound, 0u) << "the loop is held while the door moves";
  for (const SoundPlayRecord& r : {start[0], move[0]}) {
    EXPECT_TRUE(r.positional);
    EXPECT_FLOAT_EQ(r.range, kDoorSoundRange);
    EXPECT_NEAR(r.position.x, door->closedPosition.x, 1.0f);
    EXPECT_NEAR(r.position.z, door->closedPosition.z, 1.0f);
  }
  EXPECT_TRUE(Requests(door->soundBank, kDoorEndSound, SPK_EVENT).empty()) << "a hinged door opens without it";

  // The soldier goes; the door closes behind it and ends with its end sound.
  Move(soldier, -300.0f, -1000.0f);
  for (int i = 0; i < 900 && !door->IsClosed(); ++i) RunFrames(1);
  ASSERT_TRUE(door->IsClosed()) << "the door closes once nobody is near";
  EXPECT_EQ(Requests(door->soundBank, kDoorEndSound, SPK_EVENT).size(), 1u);
  EXPECT_EQ(Requests(door->soundBank, kDoorStartSound, SPK_EVENT).size(), 1u) << "a hinged door closes without it";
  EXPECT_EQ(Requests(door->soundBank, kDoorMoveSound, SPK_LOOP).size(), 2u) << "the loop again while it closes";
  EXPECT_EQ(door->moveSound, 0u) << "and stopped at rest";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
