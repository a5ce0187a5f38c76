// A soldier's voice on the units level, loaded with the level's sound cache:
// the sound bank his character record names is his (found among the banks
// the level holds), and his lines are spoken from it; a record naming no
// bank, and a soldier without a character record, leave him without one.
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/units_level_sound_fixture.h"

namespace {

class GruntVoiceTest : public UnitsLevelSoundTest {
 protected:
  // A soldier of the squad rifleman's kind made where the level has room,
  // with `character` as his character record.
  CHLOGrunt* Spawn(const HumanStats* character) {
    const CVector3 at{0.0f, 0.0f, -600.0f};
    return CHLOGrunt::SpawnSoldier(character, 0, "SquadRifleman", &at);
  }
};

TEST_F(GruntVoiceTest, TheBankTheCharacterRecordNamesIsTheSoldiersVoice) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(cacheLoaded_);
  const HumanStats* rifleman = static_cast<const HumanStats*>(FindStats("SquadRifleman", STATS_HUMAN));
  ASSERT_NE(rifleman, nullptr);
  const CSoundBank* cellDoor = sound_.LoadBank("CellDoor.sbk", 0);
  ASSERT_NE(cellDoor, nullptr) << "the level's cache holds the bank";

  HumanStats voiced = *rifleman;
  std::snprintf(voiced.Text11, sizeof voiced.Text11, "%s", "CellDoor.sbk");
  CHLOGrunt* speaker = Spawn(&voiced);
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(speaker->soundBank, cellDoor);
  // His lines come from it.
  sound_.SetPlayLog(true);
  speaker->Speak(1, 1, 0, 0, 1, 0);
  ASSERT_FALSE(sound_.PlayLog().empty());
  EXPECT_EQ(sound_.PlayLog().back().bank, cellDoor);

  // A record whose text names no bank gives none.
  HumanStats unvoiced = *rifleman;
  std::snprintf(unvoiced.Text11, sizeof unvoiced.Text11, "%s", "NoSuchVoice.sbk");
  CHLOGrunt* mute = Spawn(&unvoiced);
  ASSERT_NE(mute, nullptr);
  EXPECT_EQ(mute->soundBank, nullptr);
  // Nor does a guard, who has no character record.
  for (CHLOGrunt* guard : Soldiers(1)) EXPECT_EQ(guard->soundBank, nullptr) << guard->Id;
}

}  // namespace
