/*
 * Checks the tracking allocator through its records, counters, wipe patterns, log and report. An
 * allocation gets a record with its owner site, kind, size, number and pool, and a release removes
 * that record. Pool, owner, log name, report filter and flags are settings shared by the whole
 * process, so tests that change them put them back for the tests that follow. Log and report text
 * goes to temporary files and is compared line by line. The category usage table is checked
 * separately, and a child process checks that leaks are still found.
 */
#include "foundation/memory/memory_manager.h"

#include "foundation/memory/memory_category.h"
#include "foundation/maths/random15.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path TempFolder(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("halberd_mem_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
  // An existing folder is no error here, so a folder left by an earlier run is reused.
  fs::create_directories(dir);
  return dir;
}

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the carriage returns that SplitCrLf looks for. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Only text ended by CR LF becomes a line; a tail without it is dropped, so the line counts also
// check that the last line is closed.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  return lines;
}

// ASSERT needs a function returning void, so an unknown address is reported with EXPECT and the
// zeroed record is returned.
MemAllocUnitInfo UnitOf(const void* p) {
  MemAllocUnitInfo info{};
  EXPECT_TRUE(MemFindUnit(p, &info));
  return info;
}

TEST(MemoryManager, AZeroByteRequestIsADistinctBlockOfSizeOne) {
  void* a = MEM_MALLOC(0);
  void* b = MEM_MALLOC(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both blocks are live here; after a release the same address could be given out again.
  EXPECT_NE(a, b);
  EXPECT_EQ(UnitOf(a).reportedSize, 1u);
  EXPECT_EQ(UnitOf(a).actualSize, 1u);
  EXPECT_EQ(UnitOf(a).allocationType, MEM_ALLOC_MALLOC);
  MEM_FREE(a);
  MEM_FREE(b);
  EXPECT_FALSE(MemIsValidAddress(a));
}

TEST(MemoryManager, OwnerSiteIsRecordedStrippedCutAndThenReset) {
  struct Case {
    const char* file;
    int line;
    const char* func;
    const char* wantFile;
    const char* wantFunc;
  };
  // These strings own the characters the table points to, so they must live as long as the table.
  const std::string longName(60, 'x');
  const std::string longCut(39, 'x');
  const Case cases[] = {
      {"C:\\GAMELIB\\Core\\MemBuffers.cpp", 42, "??", "MemBuffers.cpp", "??"},
      {"/src/foundation/ring_buffer.cpp", 7, "Alloc", "ring_buffer.cpp", "Alloc"},
      {"plain.cpp", 1, "f", "plain.cpp", "f"},
      {longName.c_str(), 3, longName.c_str(), longCut.c_str(), longCut.c_str()},
  };
  for (const Case& c : cases) {
    // The owner applies to the next allocation only and is then reset, so the second array must
    // show the unknown site. An allocation slipped in between would take the owner instead, which
    // the consecutive numbers below would reveal.
    MemSetOwner(c.file, c.line, c.func);
    char* p = new char[8];
    char* q = new char[8];  // no owner set in between
    MemAllocUnitInfo a = UnitOf(p);
    MemAllocUnitInfo b = UnitOf(q);
    EXPECT_STREQ(a.sourceFile, c.wantFile);
    EXPECT_STREQ(a.sourceFunc, c.wantFunc);
    EXPECT_EQ(a.sourceLine, static_cast<std::uint32_t>(c.line));
    EXPECT_EQ(a.allocationType, MEM_ALLOC_NEW_ARRAY);
    EXPECT_STREQ(b.sourceFile, "??");
    EXPECT_STREQ(b.sourceFunc, "??");
    EXPECT_EQ(b.sourceLine, 0u);
    EXPECT_EQ(b.allocationNumber, a.allocationNumber + 1);
    delete[] p;
    delete[] q;
  }
}

TEST(MemoryManager, CategoryAndSiteOperatorsRecordTheirKind) {
  int* one = MEM_NEW(MEMCAT_GAME) int(5);
  int* many = MEM_NEW(MEMCAT_GAME) int[4];
  int* sited = new (__FILE__, 77) int(3);
  EXPECT_EQ(*one, 5);
  EXPECT_EQ(UnitOf(one).allocationType, MEM_ALLOC_NEW);
  EXPECT_EQ(UnitOf(many).allocationType, MEM_ALLOC_NEW_ARRAY);
  EXPECT_STREQ(UnitOf(one).sourceFile, "memory_manager_test.cpp");
  EXPECT_EQ(UnitOf(sited).sourceLine, 77u);
  EXPECT_STREQ(UnitOf(sited).sourceFunc, "??");
  MEM_DELETE one;
  MEM_DELETE_ARRAY many;
  delete sited;
  EXPECT_FALSE(MemIsValidAddress(one));
}

TEST(MemoryManager, NewBlocksAreWipedAndReleasedBlocksAreOverwritten) {
  // The pattern checks depend on this flag, so the test stops at once if it is off.
  ASSERT_TRUE(*MemAlwaysWipeAll());
  // Eleven bytes make two whole words and a tail of three, so the partial word is wiped as well.
  auto* p = static_cast<unsigned char*>(MEM_MALLOC(11));
  for (int w = 0; w < 2; ++w) {
    std::uint32_t word;
    std::memcpy(&word, p + w * 4, 4);
    EXPECT_EQ(word, kMemUnusedPattern);
  }
  // The last three bytes hold the pattern's low bytes in order.
  EXPECT_EQ(p[8], 0xCE);
  EXPECT_EQ(p[9], 0xFA);
  EXPECT_EQ(p[10], 0xED);

  // The observer runs inside the allocator: it must not allocate.
  struct Seen {
    unsigned char bytes[16];
    std::size_t size;
  } seen{};
  // A released block must not be read afterwards, so the observer copies its bytes while they can
  // still be read. At most 16 bytes are kept, the size of the local array.
  MemSetReleaseObserver(
      [](const void* block, std::size_t size, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        const auto* b = static_cast<const unsigned char*>(block);
        s->size = size < sizeof s->bytes ? size : sizeof s->bytes;
        std::memcpy(s->bytes, b, s->size);
      },
      &seen);
  MEM_FREE(p);
  // The observer holds a pointer to a local variable and must be removed before the test ends.
  MemSetReleaseObserver(nullptr, nullptr);
  const unsigned char dead[] = {0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0xAD};
  ASSERT_EQ(seen.size, 11u);
  EXPECT_EQ(0, std::memcmp(seen.bytes, dead, 11));

  // Memory from calloc must be zero, so the unused pattern may not be left in it.
  auto* z = static_cast<unsigned char*>(MEM_CALLOC(3, 5));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(z[i], 0) << i;
  EXPECT_EQ(UnitOf(z).allocationType, MEM_ALLOC_CALLOC);
  MEM_FREE(z);
}

TEST(MemoryManager, ReleasingNullCountsTheCallAndChangesNothingElse) {
  MemStatistics before{};
  MemGetStatistics(&before);
  std::uint32_t releases = MemReleaseCallCount();
  std::uint32_t allocs = MemAllocCallCount();
  // Being volatile, the pointer cannot be assumed null by the compiler, so the call to delete is
  // really made.
  void* volatile nothing = nullptr;
  ::operator delete(nothing);
  MemStatistics after{};
  MemGetStatistics(&after);
  EXPECT_EQ(MemReleaseCallCount(), releases + 1);
  EXPECT_EQ(MemAllocCallCount(), allocs);
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

TEST(MemoryManager, StatisticsFollowAllocationsAndReleases) {
  // Other blocks are already live in the process, so the checks compare with this snapshot and not
  // with zero.
  MemStatistics s0{};
  MemGetStatistics(&s0);
  void* a = MEM_MALLOC(100);
  void* b = MEM_MALLOC(50);
  MemStatistics s1{};
  MemGetStatistics(&s1);
  EXPECT_EQ(s1.totalReportedMemory, s0.totalReportedMemory + 150);
  EXPECT_EQ(s1.totalActualMemory, s0.totalActualMemory + 150);
  EXPECT_EQ(s1.totalAllocUnitCount, s0.totalAllocUnitCount + 2);
  EXPECT_EQ(s1.accumulatedAllocUnitCount, s0.accumulatedAllocUnitCount + 2);
  EXPECT_GE(s1.peakReportedMemory, s1.totalReportedMemory);
  MEM_FREE(a);
  MEM_FREE(b);
  MemStatistics s2{};
  MemGetStatistics(&s2);
  EXPECT_EQ(s2.totalReportedMemory, s0.totalReportedMemory);
  EXPECT_EQ(s2.totalAllocUnitCount, s0.totalAllocUnitCount);
  // The accumulated figures only grow: the 150 bytes stay counted after both blocks are gone,
  // while the current totals return to the start.
  EXPECT_EQ(s2.accumulatedReportedMemory, s0.accumulatedReportedMemory + 150);
  EXPECT_EQ(MemValidateAllUnits(), 0);
}

TEST(MemoryManager, PoolIsStampedIntoNewBlocks) {
  MemSetPool(MMGR_POOLID_LEVEL);
  void* level = MEM_MALLOC(4);
  // The pool is copied into the record when the block is made, so this change leaves the first
  // block in the level pool.
  MemSetPool(MMGR_POOLID_GAME);
  void* game = MEM_MALLOC(4);
  EXPECT_EQ(UnitOf(level).poolId, MMGR_POOLID_LEVEL);
  EXPECT_EQ(UnitOf(game).poolId, MMGR_POOLID_GAME);
  MEM_FREE(level);
  MEM_FREE(game);
}

TEST(MemoryManager, EveryByteOfANewBlockOfAnySizeHoldsThePatternInOrder) {
  ASSERT_TRUE(*MemAlwaysWipeAll());
  const unsigned char order[4] = {0xCE, 0xFA, 0xED, 0xFE};
  // The sizes lie on and around word and page boundaries, with one just over 1 MiB, so tails of 0
  // to 3 bytes occur in small and large blocks.
  for (std::size_t size : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 13u, 31u, 64u, 65u, 4095u, 4096u, 4097u,
                            4099u, 8190u, 12291u, 1048579u}) {
    auto* p = static_cast<unsigned char*>(MEM_MALLOC(size));
    ASSERT_NE(p, nullptr);
    std::size_t wrong = 0, first = size;
    // Wrong bytes are counted and the first is remembered, which gives one message per size
    // instead of one per byte.
    for (std::size_t i = 0; i < size; ++i)
      if (p[i] != order[i % 4] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << "size " << size << ", first wrong byte " << first;
    MEM_FREE(p);
  }
}

TEST(MemoryManager, ReallocateMovesTheRecordAndWipesTheGrownPart) {
  auto* p = static_cast<unsigned char*>(MEM_MALLOC(4));
  std::memset(p, 7, 4);
  auto* q = static_cast<unsigned char*>(MEM_REALLOC(p, 4096));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[0], 7);
  EXPECT_EQ(q[3], 7);
  std::uint32_t word;
  // Offset 8 is past the 4 old bytes and on a word boundary, so a whole pattern word must be
  // there.
  std::memcpy(&word, q + 8, 4);
  EXPECT_EQ(word, kMemUnusedPattern);
  EXPECT_EQ(UnitOf(q).reportedSize, 4096u);
  EXPECT_EQ(UnitOf(q).allocationType, MEM_ALLOC_REALLOC);
  // The block may grow in place, and then the old address is still valid.
  if (q != p) {
    EXPECT_FALSE(MemIsValidAddress(p));
  }
  MEM_FREE(q);
  // Reallocating null acts as a plain allocation.
  void* fresh = MEM_REALLOC(nullptr, 8);
  EXPECT_TRUE(MemIsValidAddress(fresh));
  MEM_FREE(fresh);
}

TEST(MemoryManager, NumbersAndSizesAreWrittenWithSeparators) {
  struct Case {
    std::uint32_t value;
    const char* commas;
    const char* size;
  };
  // The unit changes only above its limit: 1024 is still shown as bytes and 0x100000 as 1024.00K,
  // while one more byte moves to the next unit. 1234567 / 1048576 is 1.177, shown as 1.18M.
  const Case cases[] = {
      {0, "0", "         0 bytes     "},
      {999, "999", "       999 bytes     "},
      {1024, "1,024", "     1,024 bytes     "},
      {1025, "1,025", "     1,025 (   1.00K)"},
      {0x100000, "1,048,576", " 1,048,576 (1024.00K)"},
      {0x100001, "1,048,577", " 1,048,577 (   1.00M)"},
      {1234567, "1,234,567", " 1,234,567 (   1.18M)"},
      {4294967295u, "4,294,967,295", "4,294,967,295 (4096.00M)"},
  };
  for (const Case& c : cases) {
    char a[32];
    char b[64];
    EXPECT_STREQ(MemInsertCommas(c.value, a), c.commas);
    EXPECT_STREQ(MemSizeString(c.value, b), c.size);
  }
}

TEST(MemoryManager, LogRecordsRequestsAndErrors) {
  fs::path dir = TempFolder("log");
  fs::path log = dir / "memory.log";
  MemSetLogFileName(log.c_str());
  *MemAlwaysLogAll() = true;
  MemSetOwner("C:\\Game\\Thing.cpp", 12, "??");
  void* p = MemAllocate("C:\\Game\\Thing.cpp", 12, "??", MEM_ALLOC_MALLOC, 1025);
  MemAllocUnitInfo info = UnitOf(p);
  MemRelease("Other.cpp", 3, "Fn", MEM_ALLOC_FREE, p);
  *MemAlwaysLogAll() = false;
  // The address of a local variable was never handed out by the allocator. Both requests must be
  // refused and logged even though full logging is off by now.
  int local = 0;
  MemRelease("x.cpp", 1, "??", MEM_ALLOC_FREE, &local);
  EXPECT_EQ(MemReallocate("x.cpp", 1, "??", MEM_ALLOC_REALLOC, 8, &local), nullptr);
  MemSetLogFileName(nullptr);

  std::vector<std::string> lines = SplitCrLf(ReadAll(log));
  // One allocation request, its result, one release and two errors make five lines.
  ASSERT_EQ(lines.size(), 5u);
  char want[256];
  std::snprintf(want, sizeof want, "%05u %-40s %8s            : %s", info.allocationNumber, "Thing.cpp(00012)::??",
                "malloc", "     1,025 (   1.00K)");
  EXPECT_EQ(lines[0], want);
  // The result line is indented by 65 spaces, so with its four-character mark the prefix is 69
  // long.
  EXPECT_EQ(lines[1].substr(0, 69), std::string(65, ' ') + "OK: ");
  EXPECT_NE(lines[1].find("(hash: "), std::string::npos);
  // Six spaces stand where the allocation line has its five-digit number and a space, which keeps
  // the sites in one column.
  std::snprintf(want, sizeof want, "      %-40s %8s(", "Other.cpp(00003)::Fn", "free");
  EXPECT_EQ(lines[2].substr(0, std::strlen(want)), want);
  EXPECT_EQ(lines[3], "Request to deallocate RAM that was never allocated");
  EXPECT_EQ(lines[4], "Request to reallocate RAM that was never allocated");
  fs::remove_all(dir);
}

TEST(MemoryManager, ReportListsTheFilteredPool) {
  fs::path dir = TempFolder("report");
  fs::path report = dir / "report.txt";
  MemSetPool(MMGR_POOLID_LEVEL);
  // Calling MemAllocate directly gives the block a site name that can be searched for in the
  // report.
  void* level = MemAllocate("Level.cpp", 5, "??", MEM_ALLOC_MALLOC, 2000);
  MemSetPool(MMGR_POOLID_GAME);
  void* game = MemAllocate("Game.cpp", 6, "??", MEM_ALLOC_NEW, 16);

  struct Case {
    std::uint32_t filter;
    const char* poolLine;
    bool hasLevel;
    bool hasGame;
  };
  const Case cases[] = {
      {MMGR_POOLID_ALL, nullptr, true, true},
      {MMGR_POOLID_GAME, "Game Pool : MMGR_POOLID_GAME", false, true},
      {MMGR_POOLID_LEVEL, "Game Pool : MMGR_POOLID_LEVEL", true, false},
  };
  for (const Case& c : cases) {
    MemSetReportPoolFilter(c.filter);
    // Each dump must replace the file: the first row writes Level.cpp, and the second expects not
    // to find it.
    ASSERT_TRUE(MemDumpMemoryReport(report.c_str(), true));
    std::string text = ReadAll(report);
    std::vector<std::string> lines = SplitCrLf(text);
    // The fixed indexes below need these lines to exist, so a short report stops the test here.
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], " " + std::string(130, '-') + " ");
    EXPECT_EQ(lines[1].size(), 132u);
    EXPECT_EQ(lines[1].substr(0, 65), "|" + std::string(45, ' ') + "Memory report for: ");
    // Frame lines are 132 wide: 1 + 59 + 11 + 60 + 1.
    EXPECT_EQ(lines[6], "|" + std::string(59, ' ') + "T O T A L S" + std::string(60, ' ') + "|");
    EXPECT_EQ(lines[8].substr(0, 37), "              Allocation unit count: ");
    // The pool line is expected exactly when a single pool was chosen.
    EXPECT_EQ(text.find("Game Pool") != std::string::npos, c.poolLine != nullptr);
    if (c.poolLine) {
      EXPECT_NE(text.find(std::string(c.poolLine) + "\r\n\r\n"), std::string::npos);
    }
    EXPECT_NE(text.find(std::string("|") + std::string(54, ' ') + "A C C U M U L A T E D"), std::string::npos);
    EXPECT_NE(text.find("    Memory allocated but not in use: "), std::string::npos);
    std::string heading = "Number            Reported   Reported    Actual     Actual     Unused    Method  Dealloc "
                          "Realloc Allocated by";
    EXPECT_NE(text.find(heading + std::string(110 - heading.size(), ' ') + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("------ --------- ---------- "), std::string::npos);
    EXPECT_EQ(text.find("Level.cpp(00005)::??") != std::string::npos, c.hasLevel);
    EXPECT_EQ(text.find("Game.cpp(00006)::??") != std::string::npos, c.hasGame);
    // Blocks of the test framework were made without an owner site.
    if (c.filter == MMGR_POOLID_ALL) {
      EXPECT_NE(text.find("    ?\?(00000)::?\?\r\n"), std::string::npos);
    }
  }
  MemSetReportPoolFilter(MMGR_POOLID_ALL);
  // A fresh block is all unused: its line shows 2000 unused bytes (0x7D0).
  MemSetReportPoolFilter(MMGR_POOLID_LEVEL);
  ASSERT_TRUE(MemDumpMemoryReport(report.c_str(), true));
  std::string text = ReadAll(report);
  EXPECT_NE(text.find("0x000007D0 malloc      N       N    Level.cpp(00005)::??"), std::string::npos);
  // The filter is shared, so it is widened again for later reports.
  MemSetReportPoolFilter(MMGR_POOLID_ALL);
  MemRelease("Level.cpp", 5, "??", MEM_ALLOC_FREE, level);
  MemRelease("Game.cpp", 6, "??", MEM_ALLOC_DELETE, game);
  fs::remove_all(dir);
}

TEST(MemoryManager, BreakFlagsBelongToTheBlock) {
  void* p = MEM_MALLOC(8);
  // The call returns a pointer to the flag inside the block's record, so writing through it
  // changes this block alone. An unknown address gives null.
  ASSERT_NE(MemBreakOnDealloc(p), nullptr);
  *MemBreakOnDealloc(p) = true;
  EXPECT_TRUE(UnitOf(p).breakOnDealloc);
  EXPECT_FALSE(UnitOf(p).breakOnRealloc);
  int local = 0;
  EXPECT_EQ(MemBreakOnRealloc(&local), nullptr);
  MEM_FREE(p);
}

TEST(MemoryManager, RandomWipeUsesFourDrawsOfTheGenerator) {
  *MemRandomWipe() = true;
  SRand15(5);
  std::uint32_t want = 0;
  // The low byte of each draw is used, and the first draw ends up in the highest byte.
  for (int i = 0; i < 4; ++i) want = (want << 8) | static_cast<std::uint32_t>(Rand15() & 0xFF);
  // Seeding again lets the allocator repeat the same four draws. An allocation between this line
  // and the next would use them up.
  SRand15(5);
  auto* p = static_cast<unsigned char*>(MEM_MALLOC(12));
  *MemRandomWipe() = false;
  // Equal words show that the four draws are made once for the block, not once for each word.
  for (int w = 0; w < 3; ++w) {
    std::uint32_t word;
    std::memcpy(&word, p + w * 4, 4);
    EXPECT_EQ(word, want);
  }
  MEM_FREE(p);
}

TEST(MemoryManager, UnusedBytesCountWholeWordsAndAPartialLastWord) {
  fs::path dir = TempFolder("unused");
  fs::path report = dir / "report.txt";
  MemSetPool(MMGR_POOLID_LEVEL);
  // Thirteen bytes are three words and a tail of one byte. The tail counts as a full word, so with
  // the first word in use the unused total is 4 + 4 + 4 = 12, not 9.
  auto* p = static_cast<unsigned char*>(MemAllocate("Unused.cpp", 9, "??", MEM_ALLOC_MALLOC, 13));
  MemSetPool(MMGR_POOLID_GAME);
  p[0] = 1;  // the first word is in use now
  MemSetReportPoolFilter(MMGR_POOLID_LEVEL);
  ASSERT_TRUE(MemDumpMemoryReport(report.c_str(), true));
  MemSetReportPoolFilter(MMGR_POOLID_ALL);
  // Words 2 and 3 and the one-byte tail still hold the pattern: 12 bytes.
  EXPECT_NE(ReadAll(report).find("0x0000000C malloc      N       N    Unused.cpp(00009)::??"), std::string::npos);
  MemRelease("Unused.cpp", 9, "??", MEM_ALLOC_FREE, p);
  fs::remove_all(dir);
}

TEST(MemoryManager, UnitDumpWritesTheRecordToTheLog) {
  fs::path dir = TempFolder("dump");
  fs::path log = dir / "memory.log";
  MemSetLogFileName(log.c_str());
  void* p = MemAllocate("Dump.cpp", 21, "Fn", MEM_ALLOC_CALLOC, 2000);
  MemAllocUnitInfo info = UnitOf(p);
  MemDumpAllocUnit(p, "> ");
  MemSetLogFileName(nullptr);
  std::vector<std::string> lines = SplitCrLf(ReadAll(log));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 22), "> Address (reported): ");
  // 2000 / 1024 is 1.953, shown as 1.95K. The address line is checked only by its label, since its
  // value changes from run to run.
  EXPECT_EQ(lines[2], "> Size (reported)   : 0x000007D0 (     2,000 (   1.95K))");
  EXPECT_EQ(lines[4], "> Owner             : Dump.cpp(21)::Fn");
  EXPECT_EQ(lines[5], "> Allocation type   : calloc");
  EXPECT_EQ(lines[6], "> Allocation number : " + std::to_string(info.allocationNumber));
  // The block takes the pool that is current when it is made, so a test that left another pool set
  // would break this line.
  EXPECT_EQ(lines[7], "> Pool ID           : 0");
  MEM_FREE(p);
  fs::remove_all(dir);
}

TEST(MemoryManager, AlwaysValidateFindsNoFaultInAHealthyTable) {
  fs::path dir = TempFolder("validate");
  fs::path log = dir / "memory.log";
  MemSetLogFileName(log.c_str());
  *MemAlwaysValidateAll() = true;
  void* p = MEM_MALLOC(10);
  MEM_FREE(p);
  *MemAlwaysValidateAll() = false;
  EXPECT_EQ(MemValidateAllUnits(), 0);
  MemSetLogFileName(nullptr);
  // The log file is created only when something is written, so its absence shows that validation
  // found nothing.
  EXPECT_FALSE(fs::exists(log));  // nothing to report
  fs::remove_all(dir);
}

TEST(MemoryCategories, AccountingTable) {
  // The table is shared by the process, so the test starts by emptying it.
  ClearMemoryCategoryUsage();
  SetMemoryCategory(MEMCAT_TEXTURE);
  EXPECT_EQ(GetMemoryCategory(), MEMCAT_TEXTURE);
  ClearMemoryCategory();
  EXPECT_EQ(GetMemoryCategory(), MEMCAT_NONE);
  AddMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, 1000);
  AddMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, 24);
  SubtractMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, 500);
  EXPECT_EQ(GetMemoryCategoryCount(MEMCAT_VERTEX_BUFFER), 2u);
  // 1000 + 24 - 500 = 524. Subtracting bytes leaves the count of additions at 2.
  EXPECT_EQ(GetMemoryCategoryBytes(MEMCAT_VERTEX_BUFFER), 524u);
  SubtractMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, 5000);
  // Taking away more than is recorded stops at 0; the unsigned total would otherwise wrap to a
  // huge number.
  EXPECT_EQ(GetMemoryCategoryBytes(MEMCAT_VERTEX_BUFFER), 0u);
  AddMemoryCategoryUsage(44, 10);  // out of range: ignored
  AddMemoryCategoryUsage(-1, 10);
  EXPECT_EQ(GetMemoryCategoryCount(44), 0u);
  ClearMemoryCategoryUsage();
  EXPECT_EQ(GetMemoryCategoryCount(MEMCAT_VERTEX_BUFFER), 0u);
}

// Run only as a child of the test below: leaks one block on purpose.
TEST(MemoryManager, DISABLED_LeakOnPurpose) {
  // The leak checker treats a block as reachable if it finds its address in memory, so only the
  // inverted address is stored. The volatile write keeps the compiler from removing the unused
  // allocation.
  [[maybe_unused]] static volatile std::uintptr_t sink;
  int* leaked = new int[64];
  sink = ~reinterpret_cast<std::uintptr_t>(leaked);
}

// Runs only in builds with the address sanitizer and is skipped otherwise. The test starts its own
// program again for the one disabled test, because the leak report appears at process exit and
// makes that process fail.
TEST(MemoryManager, ALeakedBlockIsStillReportedByTheLeakChecker) {
#if defined(__SANITIZE_ADDRESS__)
  // On Linux this link names the running program, whatever folder it was started from.
  std::string self = fs::read_symlink("/proc/self/exe").string();
  fs::path dir = TempFolder("leak");
  fs::path out = dir / "child.txt";
  // The child runs its one test whatever shard of the suite this run is.
  std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX '" + self +
                        "' --gtest_also_run_disabled_tests --gtest_filter=MemoryManager.DISABLED_LeakOnPurpose > '" +
                        out.string() + "' 2>&1";
  int status = std::system(command.c_str());
  std::string text = ReadAll(out);
  // The exit status alone could come from another failure, so the report text is checked as well.
  EXPECT_NE(status, 0);
  EXPECT_NE(text.find("detected memory leaks"), std::string::npos) << text;
  fs::remove_all(dir);
#else
  GTEST_SKIP() << "needs the leak checker";
#endif
}

}  // namespace
