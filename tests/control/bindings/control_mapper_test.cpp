// The binding table and the binding files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/bindings/key_names.h"
#include "foundation/text/locale_table.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/key_codes.h"

namespace {

// An empty folder for the running test, under the system's temporary folder and named after the
// test alone. Two objects alive at once in one test would share the path, and the second would
// wipe the files of the first, so a test that needs several lets each one die before making the
// next.
class ScratchDir {
 public:
  ScratchDir() {
    // There is a current test only while a test runs, so the object has to be made inside a test
    // body, not as a global.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / (std::string("halberd_keys_") + info->name());
    // A run that was cut short leaves its folder behind. Clearing it first keeps old files from
    // meeting checks such as "out.key does not exist".
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    // The error-code overloads keep the destructor from throwing. The owner's rights come back
    // first because a test may have taken write access from the folder, and its entries could not
    // be removed without it.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The unnamed stream is closed at the end of its statement, so the bytes are on file before the
  // path is returned and can be read at once. Binary mode keeps each CR LF exactly as given.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return File(name);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads the bytes unchanged, so line ends can be compared too. A file that cannot be opened gives
// an empty string rather than an error, so a comparison with non-empty text also shows that the
// file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A mapper of one row, as the files fill it.
struct OneRow : CControlMapper {
  // With a single row, 0 is the only valid row number. The tests that expect a refusal for row 1
  // or row 5 depend on this.
  OneRow() { Init(1, kBindingSlots, kInputActionCount); }
};

TEST(InputActions, NamesAndCodesLookUpBothWays) {
  // The look-up by name ignores case and nothing else: a trailing space or one different letter
  // gives -1. The other direction gives null for a code past the last one, 79.
  EXPECT_EQ(ActionCodeFromName("fire"), FIRE);
  EXPECT_EQ(ActionCodeFromName("Next_Grunt"), NEXT_GRUNT);
  EXPECT_EQ(ActionCodeFromName("HEAD_ZOON_NEXT"), HEAD_ZOON_NEXT);
  EXPECT_EQ(ActionCodeFromName("HEAD_ZOOM_NEXT"), -1);
  EXPECT_EQ(ActionCodeFromName("FIRE "), -1);
  EXPECT_STREQ(ActionNameFromCode(ORDER_ADVANCE_YAW_AXIS), "ORDER_ADVANCE_YAW_AXIS");
  EXPECT_EQ(ActionNameFromCode(80), nullptr);
  // Every code 0..79 once; the table's own order puts 2 before 1 and 38 before 37.
  bool seen[kInputActionCount] = {};
  for (const InputActionName& row : InputActionTable) {
    // The range is asserted, not merely expected, because the code is used as an index into the
    // array just below.
    ASSERT_GE(row.code, 0);
    ASSERT_LT(row.code, kInputActionCount);
    EXPECT_FALSE(seen[row.code]) << row.name;
    seen[row.code] = true;
    EXPECT_EQ(ActionCodeFromName(row.name), row.code);
  }
  // A row's position is not its code: position 1 holds ACTION, whose code is 2, and position 37
  // holds the action with code 38. Finding a name by code therefore means searching the table, not
  // indexing it.
  EXPECT_EQ(InputActionTable[1].code, ACTION);
  EXPECT_EQ(InputActionTable[2].code, NEXT_GRUNT);
  EXPECT_EQ(InputActionTable[37].code, ORDER_ADVANCE_YAW_AXIS);
}

TEST(KeyNames, TableNamesAndTheUnknownKey) {
  EXPECT_EQ(KeyCodeFromName("SPACE"), 57);
  EXPECT_EQ(KeyCodeFromName("space"), -1);  // file text is upper-cased before the look-up
  EXPECT_EQ(KeyCodeFromName("KPENTER"), 284);
  EXPECT_EQ(KeyCodeFromName("IGNORE"), 4422);
  EXPECT_STREQ(KeyNameFromCode(83), "KP_FULLSTOP");
  // Unlike an action code, a key code without a name gives a placeholder text and not null. The
  // reader refuses that placeholder, so such a key does not survive being saved and loaded.
  EXPECT_STREQ(KeyNameFromCode(311), "UnknownKey");
}

TEST(BindingFile, LinesOfTheFile) {
  struct Case {
    const char* line;
    int action;
    int slot;
    // A key is stored as its plain key code. Other devices put their kind above the low 16 bits
    // and the input's index below: JOY_AXIS_11 is 0x10000 + 11 = 0x1000B, and MOUSE_BUTTON_1 is
    // 0x40000 + 1.
    InputBindingCode code;  // kNoBinding: the line is ignored
  };
  // For the refused lines, action and slot only name a cell to look at. JOY_BUTTON_65536 shows why
  // the index needs a limit: 65536 is 0x10000, which would spill into the device part and turn
  // 0x20000 into 0x30000.
  const Case cases[] = {
      {"fire,0=key_space", FIRE, 0, 57},
      {"FIRE,1=JOY_BUTTON_0", FIRE, 1, 0x20000},
      {"FIRE,2=MOUSE_BUTTON_1", FIRE, 2, 0x40001},
      {"Forward,1=joy_axis_11", FORWARD, 1, 0x1000B},
      {"GRUNT_1,0=KEY_RCTRL", GRUNT_1, 0, 285},
      {"ACTION, 2=KEY_E", ACTION, 2, 18},
      {"PAUSE,0=KEY_IGNORE", PAUSE, 0, 4422},
      // Ignored: slot out of range, index out of the device's inputs, bad texts.
      {"FIRE,3=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,-1=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,99999999999=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,x=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,0=JOY_AXIS_12", FIRE, 0, kNoBinding},
      {"FIRE,0=JOY_BUTTON_16", FIRE, 0, kNoBinding},
      {"FIRE,0=JOY_BUTTON_65536", FIRE, 0, kNoBinding},
      {"FIRE,0=MOUSE_BUTTON_3", FIRE, 0, kNoBinding},
      {"FIRE,0=MOUSE_BUTTON_", FIRE, 0, kNoBinding},
      {"FIRE,0=JOY_AXIS_1X", FIRE, 0, kNoBinding},
      {"FIRE,0=KEY_UnknownKey", FIRE, 0, kNoBinding},
      {"FIRE,0=KEY_SPACE ", FIRE, 0, kNoBinding},
      {"FIRE,0=PAD_7", FIRE, 0, kNoBinding},
      {"FIRE,0=", FIRE, 0, kNoBinding},
      {"SHOOT,0=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE0=KEY_A", FIRE, 0, kNoBinding},
      {"FIRE,0KEY_A", FIRE, 0, kNoBinding},
      {"FIRE=KEY_A,0", FIRE, 0, kNoBinding},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh table, so the count of set cells below can only come from its own
    // line.
    OneRow m;
    BindingFileReport report;
    const std::string text = c.line;
    // A refused line does not make the load fail. The call still returns true, and the refusal
    // shows only in the report, where the line counts as read but not as applied.
    ASSERT_TRUE(m.LoadBindingsFromText(text.data(), text.size(), 0, &report)) << c.line;
    EXPECT_EQ(report.linesRead, 1) << c.line;
    EXPECT_EQ(report.linesApplied, c.code == kNoBinding ? 0 : 1) << c.line;
    EXPECT_EQ(m.GetBinding(0, c.slot, c.action), c.code) << c.line;
    // Nothing else of the table was touched.
    int set = 0;
    for (int s = 0; s < kBindingSlots; ++s)
      for (int a = 0; a < kInputActionCount; ++a) set += m.GetBinding(0, s, a) != kNoBinding;
    // Counting over all slots and actions also catches a binding that landed in the wrong cell,
    // which the look-up of one cell would miss.
    EXPECT_EQ(set, c.code == kNoBinding ? 0 : 1) << c.line;
  }
}

TEST(BindingFile, ReadingStopsAtAnEmptyLineAndSkipsCarriageReturns) {
  OneRow m;
  // The third line holds nothing but its CR LF. It counts as empty once the CR is dropped, so
  // reading ends there and the valid GO line after it has no effect.
  const std::string text = "FIRE,0=KEY_A\r\nSTANCE,0=KEY_C\r\n\r\nGO,0=KEY_G\r\n";
  BindingFileReport report;
  ASSERT_TRUE(m.LoadBindingsFromText(text.data(), text.size(), 0, &report));
  EXPECT_EQ(m.GetBinding(0, 0, FIRE), 30);
  EXPECT_EQ(m.GetBinding(0, 0, STANCE), 46);
  EXPECT_EQ(m.GetBinding(0, 0, GO), kNoBinding);
  EXPECT_TRUE(report.stoppedAtEmptyLine);
  // A last line without a line end is read; a later line of the same action
  // and slot wins.
  const std::string more = "GO,0=KEY_G\nGO,0=KEY_H";
  ASSERT_TRUE(m.LoadBindingsFromText(more.data(), more.size(), 0, &report));
  EXPECT_EQ(m.GetBinding(0, 0, GO), 35);
  // The same report object was true after the first load, so this also shows that a load starts
  // its report afresh instead of adding to it.
  EXPECT_FALSE(report.stoppedAtEmptyLine);
  // CR only: one long line of nothing known.
  const std::string crOnly = "FIRE,0=KEY_B\rGO,0=KEY_J\r";
  ASSERT_TRUE(m.LoadBindingsFromText(crOnly.data(), crOnly.size(), 0, &report));
  // FIRE still has key A (30) from the first of the three loads: loading writes over the cells a
  // file names and leaves the others, without clearing the row.
  EXPECT_EQ(m.GetBinding(0, 0, FIRE), 30);
  EXPECT_EQ(report.ignoredLines, std::vector<int>{1});
}

TEST(BindingFile, OverLongLinesAreIgnoredWhole) {
  OneRow m;
  // 247 characters fit; 248 do not.
  const std::string fits = "FIRE,0=KEY_SPACE" + std::string(231, ' ');
  ASSERT_EQ(fits.size(), 247u);
  // The first line has 12 + 300 = 312 characters and is over the limit. The second has 14 + 233 =
  // 247 and the third 16 + 231 = 247; both fit, and are refused because what follows KEY_ is not a
  // key's name.
  std::string text = "FIRE,0=KEY_A" + std::string(300, 'A') + "\nSTANCE,0=KEY_C" + std::string(233, 'x') + "\n" +
                     fits + "\nGO,0=KEY_G\n";
  BindingFileReport report;
  ASSERT_TRUE(m.LoadBindingsFromText(text.data(), text.size(), 0, &report));
  EXPECT_EQ(m.GetBinding(0, 0, FIRE), kNoBinding);
  EXPECT_EQ(m.GetBinding(0, 0, STANCE), kNoBinding);
  // The rest of the long first line must be skipped up to its line end without counting as further
  // lines. Otherwise the numbers in the report would shift and GO would not be the fourth line.
  EXPECT_EQ(m.GetBinding(0, 0, GO), 34);
  EXPECT_EQ(report.ignoredLines, (std::vector<int>{1, 2, 3}));
}

TEST(BindingFile, SaveWritesEachBindingOnceInActionOrderWithCrLf) {
  OneRow m;
  const std::string text =
      "STANCE,0=KEY_C\nFIRE,1=JOY_BUTTON_2\nFIRE,0=MOUSE_BUTTON_0\nSTANCE,0=KEY_V\nFIRE,0=MOUSE_BUTTON_0\n";
  ASSERT_TRUE(m.LoadBindingsFromText(text.data(), text.size(), 0));
  // A key with no name in the table.
  m.SetBinding(0, 2, GO, 311);
  // The output goes by action and then by slot, whatever the order of loading: FIRE,1 was loaded
  // before FIRE,0 but follows it here. KEY_C was replaced by KEY_V in the same cell and leaves no
  // trace.
  EXPECT_EQ(m.FormatRow(0),
            "FIRE,0=MOUSE_BUTTON_0\r\nFIRE,1=JOY_BUTTON_2\r\nGO,2=KEY_UnknownKey\r\nSTANCE,0=KEY_V\r\n");
  ScratchDir dir;
  const std::string file = dir.File("current.key");
  ASSERT_TRUE(m.SaveBindings(file.c_str(), 0));
  EXPECT_EQ(ReadFile(file), m.FormatRow(0));
  // Saving goes through a temporary file beside the target; after a success it must be gone.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  // Read back: the same table, except the unnamed key, which is ignored.
  OneRow back;
  BindingFileReport report;
  ASSERT_TRUE(back.LoadBindings(file.c_str(), 0, &report));
  // The GO line is the third of the four written, and its placeholder name is what gets it
  // refused.
  EXPECT_EQ(report.ignoredLines, std::vector<int>{3});
  for (int s = 0; s < kBindingSlots; ++s)
    for (int a = 0; a < kInputActionCount; ++a)
      if (a != GO) {
        EXPECT_EQ(back.GetBinding(0, s, a), m.GetBinding(0, s, a)) << a << "," << s;
      }
  EXPECT_EQ(back.GetBinding(0, 2, GO), kNoBinding);
}

TEST(BindingFile, MissingFileKeepsTheTableAndEmptyFileChangesNothing) {
  OneRow m;
  m.SetBinding(0, 0, FIRE, 57);
  ScratchDir dir;
  EXPECT_FALSE(m.LoadBindings(dir.File("absent.key").c_str(), 0));
  EXPECT_TRUE(m.LoadBindings(dir.Write("empty.key", "").c_str(), 0));
  // Neither call cleared the binding set above: the missing file is reported as a failure, the
  // empty one as a success that applies nothing.
  EXPECT_EQ(m.GetBinding(0, 0, FIRE), 57);
  // Rows and files outside the table are refused.
  const std::string good = dir.Write("good.key", "FIRE,0=KEY_A\r\n");
  EXPECT_FALSE(m.LoadBindings(good.c_str(), 1));
  EXPECT_FALSE(m.LoadBindings(nullptr, 0));
  EXPECT_FALSE(m.SaveBindings(dir.File("x.key").c_str(), 5));
  EXPECT_EQ(m.SetBinding(0, 3, FIRE, 1), -1);
  EXPECT_EQ(m.SetBinding(0, 0, 80, 1), -1);
  EXPECT_EQ(m.SetBinding(-1, 0, FIRE, 1), -1);
  // A successful call returns the cell's index, in row 0 slot * 80 + action. Here that is 2 * 80 +
  // 79 = 239, the last of the row's 3 * 80 = 240 cells; the refused calls above return -1.
  EXPECT_EQ(m.SetBinding(0, 2, 79, 1), 2 * 80 + 79);
}

TEST(BindingFile, AFailedWriteLeavesThePreviousFileByteForByte) {
  ScratchDir dir;
  const std::string previous = "FIRE,0=KEY_A\r\nGO,0=KEY_G\r\n";
  const std::string file = dir.Write("current.key", previous);
  OneRow m;
  // This binding is not in the previous file, so a write that got through would change the bytes
  // compared below.
  m.SetBinding(0, 0, STANCE, 46);
  // A folder nobody may write to.  (Whoever runs as the super-user writes
  // there all the same; a folder in the temporary file's place stops the
  // write for them.)
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Without write access to the folder no new file can be made, though an existing one may still
  // be overwritten. A save that wrote straight into "current.key" would therefore succeed here and
  // fail the test.
  const bool writable = static_cast<bool>(std::ofstream(dir.File("probe")));
  if (writable) {
    std::filesystem::remove(dir.File("probe"));
    // A folder with the temporary file's name cannot be opened for writing, whatever rights the
    // user has.
    std::filesystem::create_directory(file + ".tmp");
  }
  EXPECT_FALSE(m.SaveBindings(file.c_str(), 0));
  EXPECT_EQ(ReadFile(file), previous);
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
}

TEST(BindingFile, TheDemoDefaultKeyLoadsWithNoIgnoredLine) {
  OneRow m;
  BindingFileReport report;
  ASSERT_TRUE(m.LoadBindings(DEMO_KEY_FILE, 0, &report));
  EXPECT_TRUE(report.ignoredLines.empty());
  EXPECT_FALSE(report.stoppedAtEmptyLine);
  EXPECT_GT(report.linesApplied, 40);
  // What the path through the game needs: movement, menus, switching.
  for (int action : {FORWARD, BACKWARD, TURN_LEFT, TURN_RIGHT, FIRE, ACTION, STANCE, GRUNT_1, GRUNT_4, PAUSE,
                     OBJECTIVES, MOVIE_CANCEL, MENU_UP, MENU_DOWN, MENU_BACK, MENU_FORWARD, INVENTORY, ORDER}) {
    // Only slot 0 is looked at, so each of these actions needs its binding in the first slot, not
    // just in some slot.
    EXPECT_NE(m.GetBinding(0, 0, action), kNoBinding) << ActionNameFromCode(action);
  }
  for (int action : {FORWARD, BACKWARD, TURN_LEFT, TURN_RIGHT, FIRE, MENU_FORWARD})
    EXPECT_NE(m.FindDeviceBinding(0, BINDING_JOY_AXIS, action) & m.FindDeviceBinding(0, BINDING_JOY_BUTTON, action),
              0)
        << ActionNameFromCode(action);
  // Saved and loaded again: the same table.
  ScratchDir dir;
  ASSERT_TRUE(m.SaveBindings(dir.File("current.key").c_str(), 0));
  // Loading into a second, empty mapper makes sure the compared values come from the file and not
  // from the first load. The loops cover unbound cells as well.
  OneRow back;
  ASSERT_TRUE(back.LoadBindings(dir.File("current.key").c_str(), 0));
  for (int s = 0; s < kBindingSlots; ++s)
    for (int a = 0; a < kInputActionCount; ++a) EXPECT_EQ(back.GetBinding(0, s, a), m.GetBinding(0, s, a));
}

TEST(BindingFile, TheKeyFileToolRefusesAFileWithAnIgnoredLine) {
  ScratchDir dir;
  const std::string bad = dir.Write("bad.key", "FIRE,0=KEY_A\r\nFIRE,7=KEY_B\r\n");
  const std::string command = std::string(MAKE_KEY_FILE_TOOL) + " " + bad + " " + dir.File("out.key") + " 2>" +
                              dir.File("err.txt");
  // The tool is stricter than the reader: one refused line, here for slot 7, fails the whole file.
  // The status is compared with 0 alone, because the other values depend on the platform.
  EXPECT_NE(std::system(command.c_str()), 0);
  // The message must give the file and the line, counted from 1.
  EXPECT_NE(ReadFile(dir.File("err.txt")).find("bad.key:2:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.key")));
  const std::string good = std::string(MAKE_KEY_FILE_TOOL) + " " + DEMO_KEY_FILE + " " + dir.File("out.key");
  EXPECT_EQ(std::system((good + " >/dev/null").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("out.key")));
}

// The use and the second button of the player's button word come from FIRE
// and ACTION: a key file that gives either no key or mouse binding is
// refused, naming the action; a joystick button alone is not enough.
TEST(BindingFile, TheKeyFileToolRefusesAFileThatLeavesAButtonOfTheButtonWordUnbound) {
  const struct {
    const char* what;
    const char* text;
    const char* missing;  // null: accepted
  } cases[] = {
      {"both", "FIRE,0=MOUSE_BUTTON_0\r\nACTION,0=KEY_E\r\n", nullptr},
      {"both in later slots", "FIRE,2=KEY_SPACE\r\nACTION,1=MOUSE_BUTTON_2\r\n", nullptr},
      {"no second button", "FIRE,0=MOUSE_BUTTON_0\r\nGO,0=KEY_G\r\n", "ACTION"},
      {"no use button", "ACTION,0=KEY_E\r\n", "FIRE"},
      {"a pad button only", "FIRE,0=MOUSE_BUTTON_0\r\nACTION,1=JOY_BUTTON_0\r\n", "ACTION"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that an "out.key" from an accepted case is not there when a
    // refused one is checked.
    ScratchDir dir;
    const std::string file = dir.Write("in.key", c.text);
    const std::string command = std::string(MAKE_KEY_FILE_TOOL) + " " + file + " " + dir.File("out.key") + " >/dev/null 2>" +
                                dir.File("err.txt");
    const int status = std::system(command.c_str());
    if (c.missing == nullptr) {
      EXPECT_EQ(status, 0) << ReadFile(dir.File("err.txt"));
      EXPECT_TRUE(std::filesystem::exists(dir.File("out.key")));
    } else {
      EXPECT_NE(status, 0);
      // The words after the action's name tie the match to the complaint about the missing
      // binding; the name alone could turn up in some other message.
      EXPECT_NE(ReadFile(dir.File("err.txt")).find(std::string(c.missing) + " (button bit"), std::string::npos)
          << ReadFile(dir.File("err.txt"));
      EXPECT_FALSE(std::filesystem::exists(dir.File("out.key")));
    }
  }
}

TEST(ProgramMapper, FourRowsFromBothFilesAndRowZeroWrittenBack) {
  ScratchDir dir;
  const auto previous = std::filesystem::current_path();
  // The mapper finds "default.key" and "current.key" in the working folder, so the test has to
  // move there. It moves back at the end, before the scratch folder is removed, or later tests
  // would start in a folder that no longer exists.
  std::filesystem::current_path(dir.Path());
  dir.Write("default.key", "FIRE,0=KEY_A\r\nGO,0=KEY_G\r\n");
  dir.Write("current.key", "FIRE,0=KEY_B\r\n");
  ASSERT_EQ(CreateControlMapper(), 1);
  ASSERT_NE(g_ControlMapper, nullptr);
  EXPECT_EQ(g_ControlMapper->Players(), 4);
  for (int row = 0; row < kBindingRows; ++row) {
    // FIRE is in both files and "current.key" wins with key B (48). GO is only in "default.key"
    // and keeps key G (34), so the defaults fill what the current file leaves out.
    EXPECT_EQ(g_ControlMapper->GetBinding(row, 0, FIRE), 48) << row;
    EXPECT_EQ(g_ControlMapper->GetBinding(row, 0, GO), 34) << row;
  }
  g_ControlMapper->SetBinding(0, 1, STANCE, 0x20003);
  g_ControlMapper->SetBinding(2, 1, PAUSE, 0x20004);  // rows 1..3 are not saved
  EXPECT_TRUE(DestroyControlMapper());
  EXPECT_EQ(g_ControlMapper, nullptr);
  // The file now holds the merged row: GO came from the defaults and STANCE from the call above,
  // where 0x20003 is written as JOY_BUTTON_3. The PAUSE binding of row 2 is absent.
  EXPECT_EQ(ReadFile(dir.File("current.key")), "FIRE,0=KEY_B\r\nGO,0=KEY_G\r\nSTANCE,1=JOY_BUTTON_3\r\n");
  std::filesystem::current_path(previous);
}

// A damaged "current.key" (a line the reader refuses, or bindings after an
// empty line) is told line by line and kept aside before the bindings are
// written back; an older damaged copy is not overwritten.
TEST(ProgramMapper, ADamagedCurrentKeyIsToldAndKeptBeforeTheNewOneIsWritten) {
  struct Case {
    const char* current;
    // The messages particular to this file, in order; the closing one about the kept copy is the
    // same for both cases and is added below.
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"FIRE,0=KEY_B\r\nJUMP,0=KEY_C\r\nGO,0=KEY_NOPE\r\n",
       {"\"current.key\" line 2 refused: \"JUMP,0=KEY_C\"\n", "\"current.key\" line 3 refused: \"GO,0=KEY_NOPE\"\n"}},
      {"FIRE,0=KEY_B\r\n\r\nGO,0=KEY_H\r\n", {"\"current.key\": the lines after the empty line 2 were not read\n"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    dir.Write("default.key", "FIRE,0=KEY_A\r\nGO,0=KEY_G\r\n");
    dir.Write("current.key", c.current);
    // The plain name is already taken, which forces the new copy to the name ending in "-2".
    dir.Write("current.key.damaged", "an older damaged copy");
    std::vector<std::string> lines;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the list
    // reaches it through the second argument.
    SetDebugOutputHook([](const char* text, void* l) { static_cast<std::vector<std::string>*>(l)->push_back(text); },
                       &lines);
    ASSERT_EQ(CreateControlMapper(), 1);
    // The hook comes off before the list goes out of scope. It also comes off before the mapper is
    // destroyed, so the message about the kept copy must already have come while the mapper was
    // being created.
    SetDebugOutputHook(nullptr, nullptr);
    EXPECT_EQ(g_ControlMapper->GetBinding(0, 0, FIRE), 48) << c.current;  // what could be read is taken
    EXPECT_TRUE(DestroyControlMapper());
    std::filesystem::current_path(previous);
    std::vector<std::string> expected = c.told;
    expected.push_back(
        "\"current.key\" is kept as \"current.key.damaged-2\"; the bindings read from it are written to a new "
        "\"current.key\"\n");
    EXPECT_EQ(lines, expected) << c.current;
    EXPECT_EQ(ReadFile(dir.File("current.key.damaged-2")), c.current);
    EXPECT_EQ(ReadFile(dir.File("current.key.damaged")), "an older damaged copy");
    // In the second case GO is key G from the defaults, not key H, because the line after the
    // empty one was not read.
    EXPECT_EQ(ReadFile(dir.File("current.key")), "FIRE,0=KEY_B\r\nGO,0=KEY_G\r\n") << c.current;
  }
  // A sound file says nothing and stays the only one.
  ScratchDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // Empty lines at the end are no damage, as no binding follows them. There is no "default.key"
  // here, and creating the mapper still succeeds.
  dir.Write("current.key", "FIRE,0=KEY_B\r\n\r\n\r\n");
  std::vector<std::string> lines;
  SetDebugOutputHook([](const char* text, void* l) { static_cast<std::vector<std::string>*>(l)->push_back(text); },
                     &lines);
  ASSERT_EQ(CreateControlMapper(), 1);
  SetDebugOutputHook(nullptr, nullptr);
  EXPECT_TRUE(DestroyControlMapper());
  std::filesystem::current_path(previous);
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("current.key.damaged")));
}

TEST(BindingDisplayName, TextsByDevice) {
  EXPECT_EQ(g_Locale, nullptr);  // no string table: the texts are empty
  EXPECT_STREQ(GetBindingDisplayName(kNoBinding), "");
  EXPECT_STREQ(GetBindingDisplayName(57), "Space");
  EXPECT_STREQ(GetBindingDisplayName(285), "Right Ctrl");
  EXPECT_STREQ(GetBindingDisplayName(MakeBinding(BINDING_JOY_BUTTON, 2)), "");
  // An unknown device leaves the buffer as it was.
  GetBindingDisplayName(57);
  EXPECT_STREQ(GetBindingDisplayName(0x30001), "Space");
}

// The key-binding screen names a key as the keyboard's layout types it: on a
// French keyboard the key of the US Q place is its A, the US semicolon's
// place its M; keys that type no character keep their names.
int FrenchKeys(int code) { return code == 16 ? 'a' : code == 30 ? 'q' : code == 39 ? 'm' : 0; }

TEST(BindingDisplayName, KeysAreNamedInTheKeyboardsLayout) {
  const struct {
    int code;
    const char* us;
    const char* french;
  } cases[] = {{16, "Q", "A"}, {30, "A", "Q"}, {39, ";", "M"}, {57, "Space", "Space"}, {1, "Esc", "Esc"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(GetBindingDisplayName(c.code), c.us);
    // The layout is a global setting and is taken back right after the check; otherwise the next
    // case's US name, and later tests, would read the French one. The function gives 'a' for code
    // 16 while "A" is expected, so the letter is also raised to upper case.
    Win32TestSetKeyLayout(&FrenchKeys);
    EXPECT_STREQ(GetBindingDisplayName(c.code), c.french);
    Win32TestSetKeyLayout(nullptr);
  }
}

}  // namespace
