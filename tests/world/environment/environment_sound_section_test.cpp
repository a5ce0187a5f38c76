// The environment-sound section of the level text: read as written, at most
// 40 entries, long words cut rather than overrun.
#include "world/environment/environment_sound_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/message_box.h"
#include "world/environment/env_text_cursor.h"

namespace {

// Owns copies of both strings, so a test can compare them after the hook call has returned.
struct CapturedBox {
  std::string text, caption;
};

// The boxes the reader shows, captured.
class EnvironmentSoundSectionTest : public ::testing::Test {
 protected:
  // The fixture passes itself as the hook's context pointer, since a lambda without captures
  // cannot reach boxes_ otherwise. Returning IDOK answers the box at once, so no test waits for a
  // user.
  void SetUp() override {
    SetMessageBoxEcho(false);
    SetMessageBoxHook(
        [](HWND, const char* text, const char* caption, UINT, void* self) {
          static_cast<EnvironmentSoundSectionTest*>(self)->boxes_.push_back({text ? text : "", caption ? caption : ""});
          return IDOK;
        },
        this);
  }
  // The hook holds a pointer to this fixture, so it must be taken off before the fixture is
  // destroyed.
  void TearDown() override {
    SetMessageBoxHook(nullptr, nullptr);
    SetMessageBoxEcho(true);
  }

  std::vector<CapturedBox> boxes_;
};

// The words are copied without a length check, so they must fit their fields including the closing
// zero. The fractions used are exact in binary, which lets the tests compare floats with EXPECT_EQ
// after a trip through text.
EnvironmentSound Entry(const char* name, const char* file, int flags, float range, int minMs, int maxMs) {
  EnvironmentSound s;
  std::strcpy(s.name, name);
  std::strcpy(s.sampleFile, file);
  std::strcpy(s.description, "a sound of the level");
  s.position = CVector3{1.5f, -2.0f, 300.0f};
  s.flags = flags;
  s.range = range;
  s.volume = 0.5f;
  s.pitch = 1.25f;
  s.level = 0.75f;
  s.minInterval = minMs;
  s.maxInterval = maxMs;
  s.enabled = 0;
  return s;
}

TEST_F(EnvironmentSoundSectionTest, WrittenEntriesReadBackAndTheCursorStopsBehindTheSection) {
  const std::vector<EnvironmentSound> written = {Entry("Siren", "sounds\\Siren.wav", 1, 800.0f, 3000, 6000),
                                                 Entry("River", "River.wav", 0, 1000.0f, 0, 0)};
  // NEXT is appended with nothing between, so it comes back as a word of its own only if the
  // written section ends in a separator.
  const std::string text = WriteEnvironmentSoundSection(written) + "NEXT";
  EnvTextCursor cursor(text.c_str());
  std::vector<EnvironmentSound> read;
  ASSERT_TRUE(ReadEnvironmentSoundSection(cursor, &read));
  char next[8];
  ASSERT_TRUE(cursor.Token(next));
  EXPECT_STREQ(next, "NEXT");
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_STREQ(read[i].name, written[i].name);
    EXPECT_STREQ(read[i].sampleFile, written[i].sampleFile);
    // The description contains spaces, so it must be read as a whole line and not as a single
    // word.
    EXPECT_STREQ(read[i].description, written[i].description);
    EXPECT_EQ(read[i].position.z, 300.0f);
    EXPECT_EQ(read[i].flags, written[i].flags);
    EXPECT_EQ(read[i].range, written[i].range);
    EXPECT_EQ(read[i].level, 0.75f);
    EXPECT_EQ(read[i].minInterval, written[i].minInterval);
    EXPECT_EQ(read[i].maxInterval, written[i].maxInterval);
    EXPECT_EQ(read[i].enabled, 0);
  }
  EXPECT_TRUE(boxes_.empty());
}

// A 41st entry shows "Too many sounds!" (once) and the entries past 40 are
// dropped; the section is still read to its end.
TEST_F(EnvironmentSoundSectionTest, EntriesPastFortyAreDroppedWithAMessage) {
  std::vector<EnvironmentSound> many(45, Entry("Drip", "Drip.wav", 0, 100.0f, 0, 0));
  const std::string text = WriteEnvironmentSoundSection(many) + "NEXT";
  EnvTextCursor cursor(text.c_str());
  std::vector<EnvironmentSound> read;
  // Too many entries is not a failure: the result stays true and the first 40 are kept.
  EXPECT_TRUE(ReadEnvironmentSoundSection(cursor, &read));
  EXPECT_EQ(read.size(), 40u);
  // Five entries are over the limit, yet only one box may appear.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Too many sounds!");
  EXPECT_EQ(boxes_[0].caption, "Error");
  char next[8];
  ASSERT_TRUE(cursor.Token(next));
  EXPECT_STREQ(next, "NEXT");
}

// Words longer than their fields are cut to them, never written past them;
// text that ends inside an entry stops the section.
TEST_F(EnvironmentSoundSectionTest, LongWordsAreCutAndCutTextStops) {
  const std::string longName(300, 'N'), longLine(500, 'L');
  // The three overlong lines stand for name, sample file and description; then come the position
  // and eight numbers, the second of which, 10, is the range.
  const std::string text = longName + "\n" + longLine + "\n" + longLine + "\n1 2 3\n1 10 1 1 1 0 0 1\nENDENVS";
  EnvTextCursor cursor(text.c_str());
  std::vector<EnvironmentSound> read;
  ASSERT_TRUE(ReadEnvironmentSoundSection(cursor, &read));
  ASSERT_EQ(read.size(), 1u);
  // One byte of the field stays reserved for the closing zero.
  EXPECT_EQ(std::strlen(read[0].name), sizeof read[0].name - 1);
  EXPECT_EQ(std::strlen(read[0].sampleFile), sizeof read[0].sampleFile - 1);
  // This holds only if the cut-off rest of each long line is skipped; otherwise the leftover
  // letters would be taken for the following fields.
  EXPECT_EQ(read[0].range, 10.0f);
  // The cuts fall before the name, after each text line, inside the position and before the last
  // of the eight numbers. Empty text fails too, because a section has to reach its ENDENVS.
  for (const char* cut : {"", "Siren", "Siren\nfile\n", "Siren\nfile\ntext\n1 2", "Siren\nfile\ntext\n1 2 3 1 10 1 1 1 0 0"}) {
    EnvTextCursor c(cut);
    EXPECT_FALSE(ReadEnvironmentSoundSection(c, &read)) << cut;
  }
}

// Forward slashes separate folders as well, as the Drip case shows.
TEST(EnvironmentSampleName, IsThePartAfterTheLastBackslashWithoutItsExtension) {
  struct Case {
    const char* file;
    const char* name;
  };
  // Only the last extension goes, so River.x.wav gives River.x. A name without a dot stays whole,
  // and a path ending in a separator gives an empty name.
  for (const Case& c : {Case{"sounds\\Siren.wav", "Siren"}, Case{"a\\b\\River.x.wav", "River.x"}, Case{"Hum", "Hum"},
                        Case{"data/sound/Drip.psf", "Drip"}, Case{"dir\\", ""}, Case{"", ""}})
    EXPECT_EQ(EnvironmentSampleName(c.file), c.name) << c.file;
}

}  // namespace
