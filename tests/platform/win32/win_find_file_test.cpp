/*
 * Exercises folder scans, attribute queries and folder creation on real files in a scratch folder,
 * which each test that touches the disk makes for itself, apart from the current-directory one.
 * Paths are deliberately asked for with backslashes and often in another letter case than on disk,
 * so path resolution is tested along with each call. A scan runs from FindFirstFileA through
 * FindNextFileA until that fails, then ends with FindClose.
 */
#include "platform/win32/win_find_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win_directory.h"
#include "platform/win32/win_file_attributes.h"
#include "scratch_folder.h"

// A "?" needs exactly one character, so "x?" refuses "x", while "*" may take none and matches even
// an empty name. "*.*" matches a name without a dot, as on Windows. In "a*b*c" the stars take "X"
// and "Y" of "aXbYc"; "aXbY" fails because no final "c" is left.
TEST(WinFindFile, WildcardsMatchIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dll", "Mission1.DLL", true}, {"*.dll", "Mission1.dllx", false}, {"*.*", "noext", true},
      {"?ission*.sav", "mission01.sav", true}, {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
      {"*", "", true}, {"x?", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(WinFindFile, ScansAFolderByPatternWithAttributesAndSizes) {
  ScratchFolder dir;
  dir.Write("Saves/one.SAV", "12345");
  dir.Write("Saves/two.sav", "");
  dir.Write("Saves/other.txt", "x");
  dir.Write("Saves/Sub/three.sav", "x");
  // Folder and extension are in lower case here, yet must find "Saves" and "one.SAV". The file in
  // "Sub" must stay out, since a scan covers one folder level.
  std::string pattern = dir.Str() + "\\saves\\*.sav";
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(pattern.c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::set<std::string> names;
  do {
    // A set, because this test leaves the order of the results open.
    names.insert(d.cFileName);
    EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    if (std::string(d.cFileName) == "one.SAV") {
      EXPECT_EQ(d.nFileSizeLow, 5u);
    }
  } while (FindNextFileA(h, &d));
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(names, (std::set<std::string>{"one.SAV", "two.sav"}));

  std::string all = dir.Str() + "\\saves\\*.*";
  h = FindFirstFileA(all.c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  bool sawSub = false;
  do {
    // Becomes true only if "Sub" is both listed and flagged as a folder; its name has no dot, so
    // "*.*" must match it too.
    if (std::string(d.cFileName) == "Sub") sawSub = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } while (FindNextFileA(h, &d));
  FindClose(h);
  EXPECT_TRUE(sawSub);
}

// A folder of many files, written out of name order: the scan hands them
// out in byte order of their names (capitals first), each with its own size
// and write time.
TEST(WinFindFile, HandsOutAManyFileFolderInNameOrderEachWithItsOwnRecord) {
  ScratchFolder dir;
  constexpr int kFiles = 300;
  std::map<std::string, std::pair<std::size_t, long long>> written;  // size, write time in seconds
  for (int k = 0; k < kFiles; ++k) {
    // 7 and 300 share no factor, so i takes each value from 0 to 299 once: 0, 7, 14 and so on.
    const int i = (k * 7) % kFiles;  // written out of order
    const std::string name = std::string(i % 3 == 0 ? "Game" : "game") + std::to_string(i) + ".sav";
    const std::string path = dir.Write(name, std::string(static_cast<std::size_t>(i), 'x'));
    // 37 shares no factor with 300 either, so no two files have the same time. For k = 1, i is 7:
    // "game7.sav" holds 7 bytes and is stamped 259 minutes after the base. A record paired with
    // the wrong name therefore shows up in both size and time.
    const long long seconds = 1600000000LL + 60LL * ((i * 37) % kFiles);
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
    written[name] = {static_cast<std::size_t>(i), seconds};
  }
  const std::string pattern = dir.Str() + "\\*.SAV";
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(pattern.c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    names.push_back(d.cFileName);
    const auto it = written.find(d.cFileName);
    ASSERT_NE(it, written.end()) << d.cFileName;
    EXPECT_EQ(d.nFileSizeLow, it->second.first) << d.cFileName;
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    const FILETIME expected = FileTimeFromUnixTime(it->second.second, 0);
    EXPECT_EQ(CompareFileTime(&d.ftLastWriteTime, &expected), 0) << d.cFileName;
  } while (FindNextFileA(h, &d));
  // Asking again after the end must fail again, and the handle still has to be closed.
  EXPECT_FALSE(FindNextFileA(h, &d));
  EXPECT_TRUE(FindClose(h));
  std::vector<std::string> sorted;
  for (const auto& [name, record] : written) sorted.push_back(name);
  EXPECT_EQ(names, sorted);  // std::map orders by bytes, as the scan does
}

TEST(WinFindFile, FailsForAMissingFolderOrNoMatch) {
  ScratchFolder dir;
  WIN32_FIND_DATAA d;
  std::string missing = dir.Str() + "\\nowhere\\*.*";
  EXPECT_EQ(FindFirstFileA(missing.c_str(), &d), INVALID_HANDLE_VALUE);
  std::string none = dir.Str() + "\\*.dll";
  EXPECT_EQ(FindFirstFileA(none.c_str(), &d), INVALID_HANDLE_VALUE);
  // A failed search hands out no handle, so there is nothing to close.
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(WinFileAttributes, TellsFoldersFilesReadOnlyAndMissing) {
  ScratchFolder dir;
  std::string file = dir.Write("f.txt", "x");
  // Replacing the permissions with owner-read alone takes away write access, which is what the
  // read-only attribute is expected to reflect.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
  EXPECT_EQ(GetFileAttributesA(dir.Str().c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA((dir.Str() + "\\F.TXT").c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA((dir.Str() + "\\none").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WinDirectory, CreatesOneFolderAndRefusesAnExistingOne) {
  ScratchFolder dir;
  std::string p = dir.Str() + "\\NewFolder";
  EXPECT_TRUE(CreateDirectoryA(p.c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "NewFolder"));
  EXPECT_FALSE(CreateDirectoryA(p.c_str(), nullptr));
  // Folder "a" does not exist, and only the last component of a path may be created.
  EXPECT_FALSE(CreateDirectoryA((dir.Str() + "\\a\\b").c_str(), nullptr));
}

TEST(WinDirectory, CurrentDirectoryAnswersTheNeededSizeWhenTheBufferIsSmall) {
  char small[2];
  DWORD need = GetCurrentDirectoryA(sizeof small, small);
  // On a short buffer the answer counts the terminating null; on success it does not, hence need -
  // 1 below.
  ASSERT_GT(need, 2u);
  std::string buf(need, '\0');
  EXPECT_EQ(GetCurrentDirectoryA(need, buf.data()), need - 1);
  EXPECT_EQ(std::string(buf.c_str()), std::filesystem::current_path().string());
}
