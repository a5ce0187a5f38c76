#include "platform/win32/win_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/win32/win_stdio.h"
#include "scratch_folder.h"

TEST(WinPath, TranslatesSeparatorsAndDropsTheDrive) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"data\\maps\\a.env", "data/maps/a.env"},
      {"C:\\games\\x.dat", "/games/x.dat"},
      {"d:rel\\y", "rel/y"},
      {"mixed/sep\\z", "mixed/sep/z"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateWindowsPath(c.in), c.out) << c.in;
}

TEST(WinPath, ResolvesEachComponentIgnoringLetterCase) {
  ScratchFolder dir;
  dir.Write("Data/Maps/Mission1/Mission1.ENV", "x");
  const std::string root = dir.Str();
  const std::string real = root + "/Data/Maps/Mission1/Mission1.ENV";
  for (const char* written : {"\\data\\maps\\mission1\\mission1.env", "\\DATA\\MAPS\\MISSION1\\MISSION1.ENV",
                              "/Data/maps/MISSION1/Mission1.env"}) {
    std::string p = root + written;
    EXPECT_EQ(ResolveWindowsPath(p.c_str()), real) << written;
  }
}

TEST(WinPath, KeepsComponentsThatDoNotExistYetAsWritten) {
  ScratchFolder dir;
  dir.Write("LevelData/keep", "");
  std::string p = dir.Str() + "\\leveldata\\New\\File.TXT";
  EXPECT_EQ(ResolveWindowsPath(p.c_str()), dir.Str() + "/LevelData/New/File.TXT");
}

// A folder's names are read once while it stays as it was: a name added or
// removed later (at once, or when the folder had been left alone long
// enough for its listing to be kept) is seen by the next look-up.
TEST(WinPath, NamesAddedOrRemovedAfterALookUpAreSeenByTheNext) {
  ScratchFolder dir;
  dir.Write("Levels/Keep.txt", "");
  const std::string levels = dir.Str() + "/Levels";
  const std::string asked = dir.Str() + "\\levels\\MAP.DAT";
  EXPECT_EQ(ResolveWindowsPath(asked.c_str()), levels + "/MAP.DAT");
  // Added within the same moment as the look-up that did not find it.
  dir.Write("Levels/Map.dat", "x");
  EXPECT_EQ(ResolveWindowsPath(asked.c_str()), levels + "/Map.dat");
  // A folder left alone for a while (its time set a minute back), listed,
  // then changed: renamed and a name added.
  const auto aMinuteAgo = std::filesystem::last_write_time(levels) - std::chrono::minutes(1);
  std::filesystem::last_write_time(levels, aMinuteAgo);
  EXPECT_EQ(ResolveWindowsPath(asked.c_str()), levels + "/Map.dat");
  const std::string other = dir.Str() + "\\levels\\other.dat";
  EXPECT_EQ(ResolveWindowsPath(other.c_str()), levels + "/other.dat") << "not there yet";
  std::filesystem::rename(levels + "/Map.dat", levels + "/mAP.daT");
  dir.Write("Levels/OTHER.DAT", "y");
  EXPECT_EQ(ResolveWindowsPath(asked.c_str()), levels + "/mAP.daT");
  EXPECT_EQ(ResolveWindowsPath(other.c_str()), levels + "/OTHER.DAT");
  // Removed from a folder set back again: no longer found.
  std::filesystem::last_write_time(levels, aMinuteAgo);
  EXPECT_EQ(ResolveWindowsPath(other.c_str()), levels + "/OTHER.DAT");
  std::filesystem::remove(levels + "/OTHER.DAT");
  EXPECT_EQ(ResolveWindowsPath(other.c_str()), levels + "/other.dat");
}

TEST(WinStdio, OpensAWindowsPathInAnyLetterCaseAndFailsForAMissingFile) {
  ScratchFolder dir;
  dir.Write("Stats/Weaps.txt", "abc");
  std::string p = dir.Str() + "\\stats\\WEAPS.TXT";
  std::FILE* f = WinFopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
  EXPECT_STREQ(buf, "abc");
  std::fclose(f);
  std::string missing = dir.Str() + "\\stats\\none.txt";
  EXPECT_EQ(WinFopen(missing.c_str(), "rb"), nullptr);
  EXPECT_EQ(WinRemove(p.c_str()), 0);
  EXPECT_EQ(WinFopen(p.c_str(), "rb"), nullptr);
}

// A folder is not a file: an include naming one ("#INCLUDE bench") made a
// whole-file reader ask for two gigabytes.
TEST(WinStdio, AFolderDoesNotOpenAsAFile) {
  ScratchFolder dir;
  dir.Write("Stats/Weaps.txt", "abc");
  std::string folder = dir.Str() + "\\stats";
  EXPECT_EQ(WinFopen(folder.c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, EACCES);
  std::string file = folder + "\\weaps.txt";
  std::FILE* f = WinFopen(file.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) std::fclose(f);
}
