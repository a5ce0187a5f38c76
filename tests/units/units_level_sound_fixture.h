// The units demo level loaded with the level's sound cache ("Units.sch",
// made by the sound tool, from the level's sound folder) in a sound manager
// of the test's own, as the game loads it before it makes the level's
// objects; the game's sound manager comes back after the test.
#pragma once

#include <string>

#include "foundation/files/file_locator.h"
#include "sound/sound_manager.h"
#include "units/units_level_fixture.h"
#include "units/units_loader_fixture.h"

class UnitsLevelSoundTest : public UnitsLevelTest {
 protected:
  void BeforeLevelLoad() override {
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    static std::string folder;
    static const char* folders[2] = {};
    folder = std::string(UnitsDataFolder()) + "sound";
    folders[0] = folder.c_str();
    SetSearchFolders(folders);
    cacheLoaded_ = sound_.LoadCache("Units.sch");
  }
  void TearDown() override {
    UnitsLevelTest::TearDown();
    g_SoundManager = savedSound_;
  }

  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
  bool cacheLoaded_ = false;
};
