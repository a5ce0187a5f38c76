// The saved game's fixed format: the header's bytes at their offsets, the
// sound masks' wrap, the record sizes by kind, the buffer's size, and the
// layout check that refuses what does not fit the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "platform/win32/debug_output.h"
#include "shell/game/game.h"
#include "shell/game/object_records.h"
#include "shell/game/save_header.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_block.h"
#include "shell/script/spawn_points.h"
#include "world/switches/switch_table.h"

namespace {

// Pins the save format from both sides: what the writers put into the bytes, and what
// CheckSaveBuffer accepts or refuses. The header tests write the hand-filled header below and
// compare it with literal offsets, so a moved or swapped field shows as a wrong value. The layout
// and script block tests take real buffers from EmptyLevelSave, which runs CGame::Build under a
// temporary mission, and read them with At or damage them with PutU32. They borrow the globals
// g_Mission, g_Switches and g_SpawnPoints and the debug output hook, which must be put back before
// the locals behind them go.
SaveHeader DistinctHeader() {
  SaveHeader h;
  // Most values have a different number in each byte, so a wrong byte order or a neighbour's field
  // cannot pass for the right one.
  h.missionId = 0x11121314;
  // 16 is the version CheckSaveBuffer takes; the refusal cases below use 15 and 17.
  h.version = 16;
  h.counts.soldiers = 0x0102;
  h.counts.vehicles = 0x0304;
  h.counts.features = 0x0506;
  h.counts.buildings = 0x0708;
  h.counts.items = 0x090A;
  h.counts.weapons = 0x0B0C;
  h.counts.doors = 0x0D0E;
  h.counts.corpses = 0x0F10;
  h.savedInstances = 0x1718;
  h.timedCallbacks = 0x19;
  h.gameTime = 0x21222324;
  h.realTime = 0x25262728;
  h.environmentWords[0] = 0x29;
  h.environmentWords[1] = 0x2A;
  h.playerSoldiers[0] = 7;
  // A negative id must keep its sign bits: the table below expects 0xFFFFFFFF at offset 52.
  h.playerSoldiers[1] = -1;
  h.playerSoldiers[2] = 0x33;
  h.playerSoldiers[3] = 0x34;
  h.playerMask = 0x5;
  h.playerNation = 1;
  h.difficulty = 2;
  h.cheatFlags = 0xB;
  h.playerSkillBonus = 0x4142;
  h.soundFloats[0] = 0.5f;
  h.soundFloats[1] = 0.75f;
  h.mouseWords[0] = 0x51;
  h.mouseWords[1] = 0x52;
  h.mouseWords[2] = 0x53;
  h.mouseWords[3] = 0x54;
  h.soundMasks[0] = 0x61626364;
  h.soundMasks[1] = 0x65666768;
  h.pluginStateSize = 136;
  return h;
}

// Reads `width` bytes with the lowest first: the bytes 02 01 at offset 8 give 0x0102. There is no
// range check, so callers assert the buffer's size first.
std::uint32_t At(const std::vector<std::uint8_t>& b, std::size_t offset, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[offset + i]) << (8 * i);
  return v;
}

TEST(SaveHeaderFormat, EveryFieldSitsAtItsOffsetAndReadsBack) {
  const SaveHeader h = DistinctHeader();
  ByteWriter out;
  WriteSaveHeader(h, out);
  const std::vector<std::uint8_t>& b = out.Data();
  ASSERT_EQ(b.size(), kSaveHeaderSize);
  struct Field {
    std::size_t offset;
    int width;
    std::uint32_t value;
  };
  // The rows join without a gap from 0 to 148, so padding is checked too: the zero rows at 22, 29,
  // 68, 86, 112 and from 128 on must be written as zeros. The floats appear as their IEEE bits,
  // 0.5f as 0x3F000000 and 0.75f as 0x3F400000.
  const Field golden[] = {
      {0, 4, 0x11121314},  {4, 4, 16},          {8, 2, 0x0102},       {10, 2, 0x0304},      {12, 2, 0x0506},
      {14, 2, 0x0708},     {16, 2, 0x090A},     {18, 2, 0x0B0C},      {20, 2, 0x0D0E},      {22, 2, 0},
      {24, 2, 0x0F10},     {26, 2, 0x1718},     {28, 1, 0x19},        {29, 3, 0},           {32, 4, 0x21222324},
      {36, 4, 0x25262728}, {40, 4, 0x29},       {44, 4, 0x2A},        {48, 4, 7},           {52, 4, 0xFFFFFFFF},
      {56, 4, 0x33},       {60, 4, 0x34},       {64, 4, 5},           {68, 4, 0},           {72, 4, 1},
      {76, 4, 2},          {80, 4, 0xB},        {84, 2, 0x4142},      {86, 2, 0},           {88, 4, 0x3F000000},
      {92, 4, 0x3F400000}, {96, 4, 0x51},       {100, 4, 0x52},       {104, 4, 0x53},       {108, 4, 0x54},
      {112, 4, 0},         {116, 4, 0x61626364}, {120, 4, 0x65666768}, {124, 4, 136},        {128, 4, 0},
      {132, 4, 0},         {136, 4, 0},         {140, 4, 0},          {144, 4, 0},
  };
  for (const Field& f : golden) EXPECT_EQ(At(b, f.offset, f.width), f.value) << "offset " << f.offset;
  ByteReader in(b.data(), b.size());
  SaveHeader back;
  // Cleared so that the 16 compared below can only have come from the bytes.
  back.version = 0;
  ASSERT_TRUE(ReadSaveHeader(in, &back));
  EXPECT_EQ(back, h);
  ByteReader cut(b.data(), b.size() - 1);
  SaveHeader untouched = back;
  EXPECT_FALSE(ReadSaveHeader(cut, &untouched));
  EXPECT_EQ(untouched, back);
}

TEST(SaveHeaderFormat, TheSecondSoundMaskWrapsEntries32To39OntoBits0To7) {
  struct Case {
    int entry;
    int mask;
    std::uint32_t bit;
  };
  // The cases sit on the edges: 19 is the last entry of the first mask and 20 the first of the
  // second, still at bit 20. From 32 on the bit is the entry less 32, so 39 lands on bit 7, clear
  // of bits 20 to 31.
  const Case cases[] = {{0, 0, 1u}, {19, 0, 1u << 19}, {20, 1, 1u << 20}, {31, 1, 1u << 31},
                        {32, 1, 1u},  {39, 1, 1u << 7}};
  for (const Case& c : cases) {
    std::uint32_t masks[2] = {};
    SetSoundMaskEntry(masks, c.entry);
    EXPECT_EQ(masks[c.mask], c.bit) << "entry " << c.entry;
    EXPECT_EQ(masks[1 - c.mask], 0u) << "entry " << c.entry;
    EXPECT_TRUE(SoundMaskEntry(masks, c.entry));
  }
  // Entries outside 0 to 39 set nothing; wrapped like the others, 40 would have set bit 8.
  std::uint32_t masks[2] = {};
  SetSoundMaskEntry(masks, 40);
  SetSoundMaskEntry(masks, -1);
  EXPECT_EQ(masks[0] | masks[1], 0u);
}

TEST(SaveRecords, EachKindHasItsFixedRecordSize) {
  // Records lie end to end and are found by adding up these sizes, so a wrong one shifts the
  // records after it. Kinds 4 and 8 have no record.
  const std::pair<int, std::uint32_t> sizes[] = {{9, 120}, {0, 484}, {1, 544}, {2, 100}, {3, 100},
                                                 {5, 116}, {6, 140}, {7, 116}, {4, 0},   {8, 0}};
  for (const auto& [kind, size] : sizes) EXPECT_EQ(SaveRecordSize(kind), size) << "kind " << kind;
  EXPECT_EQ(kSaveBufferSize, 176715u);
  // The mission record fills the room between header and object section exactly: 5128 - 148 leaves
  // 4980 bytes.
  EXPECT_EQ(kSaveHeaderSize + MissionBlock::kSize, kSaveObjectSectionOffset);
}

// A buffer the game record builds with no level running: the header, the
// mission record, the script block and empty world sections.
std::vector<std::uint8_t> EmptyLevelSave(std::int32_t result) {
  CMission mission;
  // Build runs with the global pointing at the local mission; the old pointer goes back before
  // this function returns, or g_Mission would dangle.
  CMission* previous = g_Mission;
  g_Mission = &mission;
  mission.MissionId = 3;
  mission.MissionResult = result;
  CGame game;
  const bool built = game.Build();
  g_Mission = previous;
  EXPECT_TRUE(built);
  return game.Buffer();
}

// The inverse of At for four bytes: 0x7FFFFFFF is stored as FF FF FF 7F. It overwrites in place
// and never grows the buffer.
void PutU32(std::vector<std::uint8_t>& b, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SaveLayoutCheck, AValidSaveIsPlacedSectionBySection) {
  const std::vector<std::uint8_t> b = EmptyLevelSave(MISSION_RUNNING);
  SaveHeader h;
  SaveLayout layout;
  std::string why;
  ASSERT_TRUE(CheckSaveBuffer(b.data(), b.size(), &h, &layout, &why)) << why;
  // No plug-in: the script block follows the mission record at once.
  EXPECT_EQ(layout.pluginSize, 0u);
  EXPECT_EQ(layout.script, kSaveObjectSectionOffset);
  EXPECT_EQ(layout.objects, kSaveObjectSectionOffset + kSaveScriptBlockSize);
  EXPECT_EQ(h.missionId, 3u);
  EXPECT_FALSE(layout.missionOver);
}

TEST(SaveLayoutCheck, AfterTheMissionEndedOnlyTheHeaderAndTheMissionRecordAreWritten) {
  const std::vector<std::uint8_t> b = EmptyLevelSave(MISSION_SUCCEEDED);
  // ASSERT stops at the first stray byte instead of reporting up to 171587 of them.
  for (std::size_t i = kSaveObjectSectionOffset; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  SaveHeader h;
  SaveLayout layout;
  std::string why;
  ASSERT_TRUE(CheckSaveBuffer(b.data(), b.size(), &h, &layout, &why)) << why;
  EXPECT_TRUE(layout.missionOver);
}

// The script block has room for 40 spawn points and 5 x 27 switches; a level
// with more keeps the first ones, and the save says how many it left out.
TEST(SaveScriptBlock, SpawnPointsAndSwitchesPastTheRoomAreLeftOutAndSaidSo) {
  struct Case {
    int spawnPoints, switches;
    const char* line;  // the trace line expected, or null for none
  };
  // 40 and 135 fill the room exactly and must stay silent; 42 and 137 each go two past it.
  const Case cases[] = {
      {40, 135, nullptr},
      {42, 0, "saved game: 2 spawn points past the 40th are not kept\n"},
      {1, 137, "saved game: 2 switches past the 135th are not kept\n"},
  };
  CSwitchTable* previousSwitches = g_Switches;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.spawnPoints) + " spawn points, " + std::to_string(c.switches) + " switches");
    ASSERT_TRUE(g_SpawnPoints.Create(c.spawnPoints, 0));
    for (int i = 0; i < c.spawnPoints; ++i) {
      g_SpawnPoints.Get(i)->state = SPAWN_ENABLED;
      // Different for each point, so an entry saved in the wrong place shows: entry 39 must hold
      // 1039.
      g_SpawnPoints.Get(i)->usesLeft = static_cast<std::uint32_t>(1000 + i);
    }
    CSwitchTable switches(nullptr);
    // The table itself takes more than 135 switches; the limit belongs to the save block alone.
    for (int i = 0; i < c.switches; ++i) ASSERT_EQ(switches.Add(nullptr), i);
    g_Switches = &switches;
    std::vector<std::string> lines;
    // A lambda passed as a plain function pointer cannot capture, so the list travels through the
    // hook's second argument.
    SetDebugOutputHook([](const char* text, void* to) { static_cast<std::vector<std::string>*>(to)->push_back(text); },
                       &lines);
    const std::vector<std::uint8_t> b = EmptyLevelSave(MISSION_RUNNING);
    // The hook, the switch table and the spawn points are put back before the next ASSERT, which
    // may leave the test while `lines` and `switches` are going out of scope.
    SetDebugOutputHook(nullptr, nullptr);
    g_Switches = previousSwitches;
    g_SpawnPoints.Free();
    ASSERT_EQ(b.size(), kSaveBufferSize);
    // No plug-in: the script block's spawn entries start at 5128.
    for (int i = 0; i < 40; ++i) {
      const bool kept = i < c.spawnPoints;
      // An entry is eight bytes, the state and then the uses left: entry 39 lies at 5128 + 312 =
      // 5440, its uses at 5444. Entries beyond the level's own points must be zero.
      EXPECT_EQ(At(b, kSaveObjectSectionOffset + 8 * i, 4), kept ? SPAWN_ENABLED : 0u) << "entry " << i;
      EXPECT_EQ(At(b, kSaveObjectSectionOffset + 8 * i + 4, 4), kept ? 1000u + i : 0u) << "entry " << i;
    }
    const std::size_t said = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("not kept") != std::string::npos; }));
    if (c.line == nullptr) {
      EXPECT_EQ(said, 0u);
    } else {
      EXPECT_EQ(said, 1u);
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.line)), lines.end());
    }
  }
}

TEST(SaveLayoutCheck, BuffersThatDoNotFitAreRefusedWithTheirReason) {
  const std::vector<std::uint8_t> valid = EmptyLevelSave(MISSION_RUNNING);
  SaveHeader h;
  SaveLayout layout;
  std::string why;
  ASSERT_TRUE(CheckSaveBuffer(valid.data(), valid.size(), &h, &layout, &why));
  // Copied now because the checks below are handed the same `layout` again.
  const std::size_t world = layout.world;
  struct Case {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&, std::size_t world);
    const char* reason;
  };
  // The offsets are those of the header table above: 8 soldiers, 26 instances, 28 timed callbacks,
  // 124 plug-in size. 65535 soldiers at even 100 bytes each would need 6553500 bytes. The length
  // at w + 4 is close to 2^32, so adding it to an offset in 32 bits would wrap to a small number
  // that seems to fit.
  const Case cases[] = {
      {"cut at 4096", [](std::vector<std::uint8_t>& b, std::size_t) { b.resize(4096); }, "bytes, not"},
      {"cut at the object section", [](std::vector<std::uint8_t>& b, std::size_t) { b.resize(5128); }, "bytes, not"},
      {"one byte short", [](std::vector<std::uint8_t>& b, std::size_t) { b.pop_back(); }, "bytes, not"},
      {"one byte long", [](std::vector<std::uint8_t>& b, std::size_t) { b.push_back(0); }, "bytes, not"},
      {"version 15", [](std::vector<std::uint8_t>& b, std::size_t) { PutU32(b, 4, 15); }, "format version 15"},
      {"version 17", [](std::vector<std::uint8_t>& b, std::size_t) { PutU32(b, 4, 17); }, "format version 17"},
      {"soldier count past the buffer",
       [](std::vector<std::uint8_t>& b, std::size_t) { b[8] = 0xFF, b[9] = 0xFF; }, "object counts"},
      {"instance count past the buffer",
       [](std::vector<std::uint8_t>& b, std::size_t) { b[26] = 0xFF, b[27] = 0xFF; }, "instance states"},
      {"plug-in state past the buffer",
       [](std::vector<std::uint8_t>& b, std::size_t) { PutU32(b, 124, 0x7FFFFFFF); }, "plug-in"},
      {"timed callback count not its section's",
       [](std::vector<std::uint8_t>& b, std::size_t) { b[28] = 3; }, "timed callback count"},
      {"a world section longer than the buffer",
       [](std::vector<std::uint8_t>& b, std::size_t w) { PutU32(b, w + 4, 0xFFFFFF00u); }, "trails section"},
      {"a damaged mission record",
       [](std::vector<std::uint8_t>& b, std::size_t) { std::memset(b.data() + 148, 0x41, 200); }, "mission record"},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the reason found belongs to that one fault.
    std::vector<std::uint8_t> b = valid;
    c.damage(b, world);
    std::string reason;
    EXPECT_FALSE(CheckSaveBuffer(b.data(), b.size(), &h, &layout, &reason)) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
}

}  // namespace
