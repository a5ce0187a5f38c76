// The mission list and the load and save screens through the screen manager
// with injected keys, in a folder of saved games the test writes: the slot
// table orders files newest first (equal times in scan order, 44 of 50
// kept, names too long for a slot skipped), the load screen lists them and
// loads the chosen one, a failed load shows the load-failed screen; the
// save screen saves a new name at once, asks before overwriting, and stays
// with a message when the save cannot be written.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/bindings/control_mapper.h"
#include "control/players/local_player_table.h"
#include "menus/menu_frame_fixture.h"
#include "menus/menus_services.h"
#include "menus/screens/load_game_menu.h"
#include "menus/screens/mission_record_fixture.h"
#include "menus/screens/save_game_menu.h"
#include "menus/screens/save_slot_menu.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/screen_menu.h"
#include "platform/win32/event_injection.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/shell_state.h"

namespace {

std::vector<std::string> g_calls;
bool g_answer = true;
bool SaveHook(const char* name, int) {
  g_calls.push_back(std::string("save ") + name);
  return g_answer;
}
bool LoadHook(const char* name) {
  g_calls.push_back(std::string("load ") + name);
  return g_answer;
}

class SaveLoadScreens : public MenuFrameTest {
 protected:
  void SetUp() override {
    MenuFrameTest::SetUp();
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() / "saves";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    g_ControlMapper = new CControlMapper;
    ASSERT_TRUE(g_ControlMapper->Init(4, 3, 80));
    ASSERT_TRUE(g_ControlMapper->LoadBindings(DEMO_KEY_FILE, 0));
    g_LocalPlayers.RemoveAll();
    ASSERT_NE(g_LocalPlayers.Add(), nullptr);
    ASSERT_EQ(CreateScreens(), 1);
    PopulateGameScreens();
    ResetScreenTransitions();
    ScreenId = PreviousScreenId = 15;
    LevelName[0] = '\0';
    mission_ = std::make_unique<TestMissionRecord>("Mission1.dll", nullptr);
    g_calls.clear();
    g_answer = true;
    {
      MenusServices services = GetMenusServices();
      services.SaveGame = SaveHook;
      services.LoadGame = LoadHook;
      InstallMenusServices(services);
    }
  }
  void TearDown() override {
    {
      MenusServices services = GetMenusServices();
      services.SaveGame = nullptr;
      services.LoadGame = nullptr;
      services.DefaultSaveName = nullptr;
      InstallMenusServices(services);
    }
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    g_LocalPlayers.RemoveAll();
    delete g_ControlMapper;
    g_ControlMapper = nullptr;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    mission_.reset();
    MenuFrameTest::TearDown();
  }
  // A saved game written `age` minutes before a fixed time.
  void Save(const std::string& name, int age) {
    std::ofstream(folder_ / name) << "game";
    std::filesystem::last_write_time(folder_ / name, base_ - std::chrono::minutes(age));
  }
  int Frame() {
    BeginFrame(40);
    g_LocalPlayers.UpdateAll();
    const int result = UpdateCurrentScreen();
    DrawMenus();
    EndFrame();
    return result;
  }
  void Go(int id) {
    SetScreen(id);
    for (int i = 0; i < 25; ++i) Frame();
  }
  int Press(const char* key) {
    EXPECT_TRUE(Win32InjectKey(s_Window, key, true));
    const int result = Frame();
    EXPECT_TRUE(Win32InjectKey(s_Window, key, false));
    Frame();
    Frame();
    return result;
  }
  // The save screen's second row (the first saved game) chosen: the
  // question whether to overwrite it comes up, and nothing is saved yet.
  void ChooseTheFirstSavedGamesRow() {
    Go(10);
    Press("Down");
    Press("Return");
    for (int i = 0; i < 25; ++i) Frame();
    EXPECT_EQ(ScreenId, 23);
  }
  std::vector<std::string> Slots() const {
    std::vector<std::string> names;
    for (int i = 1; i < g_SaveSlots.Count; ++i) names.push_back(g_SaveSlots.Names[i]);
    return names;
  }
  // The pixels of a box, and how many of them differ between two reads.
  std::vector<std::uint32_t> Snapshot(const PixelBox& box) {
    std::vector<std::uint32_t> p;
    for (int py = box.y1; py <= box.y2; ++py)
      for (int px = box.x1; px <= box.x2; ++px) p.push_back(At(px, py));
    return p;
  }
  static int Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += Near(a[i], b[i], 24) ? 0 : 1;
    return n;
  }
  std::unique_ptr<TestMissionRecord> mission_;
  std::filesystem::path previous_, folder_;
  std::filesystem::file_time_type base_ = std::filesystem::file_time_type::clock::now();
};

TEST_F(SaveLoadScreens, TheSlotTableKeepsThe44NewestFilesNewestFirst) {
  for (int i = 0; i < 50; ++i) Save("game" + std::to_string(i) + ".sav", 100 - i);  // game49 newest
  CSaveSlotMenu::ScanSaves();
  ASSERT_EQ(g_SaveSlots.Count, 45);
  EXPECT_EQ(g_SaveSlots.Names[0][0], '\0') << "slot 0 is the new-save row";
  const std::vector<std::string> slots = Slots();
  ASSERT_EQ(slots.size(), 44u);
  for (int i = 0; i < 44; ++i) EXPECT_EQ(slots[i], "game" + std::to_string(49 - i) + ".sav");
}

TEST_F(SaveLoadScreens, EqualTimesKeepScanOrderAndNamesThatDoNotFitAreSkipped) {
  Save("a.sav", 5);
  Save("b.sav", 5);
  Save("c.sav", 1);
  g_SaveSlots = SaveSlotTable{};
  for (const char* name : {"b.sav", "a.sav", "c.sav"}) CSaveSlotMenu::OnFileFound(name, nullptr);
  EXPECT_EQ(Slots(), (std::vector<std::string>{"c.sav", "b.sav", "a.sav"}));
  // A name of 255 characters leaves no room for its end in a slot.
  const std::string longName = std::string(251, 'x') + ".sav";
  CSaveSlotMenu::OnFileFound(longName.c_str(), nullptr);
  EXPECT_EQ(Slots().size(), 3u);
  // A file that cannot be found is never later than another: it goes last.
  CSaveSlotMenu::OnFileFound("gone.sav", nullptr);
  EXPECT_EQ(Slots().back(), "gone.sav");
}

TEST_F(SaveLoadScreens, TheLoadScreenListsTheGamesAndLoadsTheChosenOne) {
  Save("older.sav", 30);
  Save("newer.sav", 10);
  Go(9);
  ASSERT_EQ(ScreenId, 9);
  CScreenMenu* menu = ScreenFromId(9)->Menu;
  ASSERT_EQ(menu->Count, 2);
  EXPECT_EQ(menu->SelectedId, 5101);
  // The rows' text ink lies inside the list.
  int index = 0, x = 0, y = 0;
  ASSERT_TRUE(menu->RowPosition(0, &index, &x, &y));
  EXPECT_FALSE(InkBounds({x, y, x + menu->ItemWidth - 1, y + menu->ItemHeight - 1}).Empty());
  Press("Down");
  EXPECT_EQ(Press("Return"), SCREEN_RESULT_LEVEL_CHANGE);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"load older.sav"}));
  EXPECT_EQ(ScreenId, 14);
  EXPECT_STREQ(LevelName, "Mission1.dll");
}

// A folder of 1,000 saved games (and a few files that are not saves): the
// screen lists the 44 newest, newest first, and loads the one chosen.
TEST_F(SaveLoadScreens, AThousandSavedGamesListTheNewest44AndTheChosenOneLoads) {
  for (int i = 0; i < 1000; ++i) Save("game" + std::to_string(i) + ".sav", 2000 - i);  // game999 newest
  for (const char* other : {"notes.txt", "game.sav.tmp", "sav"}) std::ofstream(folder_ / other) << "x";
  Go(9);
  ASSERT_EQ(ScreenId, 9);
  const std::vector<std::string> slots = Slots();
  ASSERT_EQ(slots.size(), 44u);
  for (int i = 0; i < 44; ++i) EXPECT_EQ(slots[i], "game" + std::to_string(999 - i) + ".sav") << "row " << i;
  CScreenMenu* menu = ScreenFromId(9)->Menu;
  ASSERT_EQ(menu->Count, 44);
  Press("Down");
  Press("Down");
  EXPECT_EQ(Press("Return"), SCREEN_RESULT_LEVEL_CHANGE);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"load game997.sav"}));
}

// A file's time set to a local date and time.
void SetLocalTime(const std::filesystem::path& path, int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when)));
}

TEST_F(SaveLoadScreens, EachRowShowsItsGamesLocalDateAndTimeBesideItsName) {
  const struct {
    int year, month, day, hour, minute;
    const char* shown;
  } cases[] = {{2026, 3, 7, 9, 5, "07-03-2026  09:05"},
               {1999, 12, 31, 23, 59, "31-12-1999  23:59"},
               {2030, 1, 1, 0, 0, "01-01-2030  00:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Save("dated.sav", 0);
    SetLocalTime(folder_ / "dated.sav", c.year, c.month, c.day, c.hour, c.minute);
    char date[64] = "unchanged";
    ASSERT_TRUE(FormatSaveDate("dated.sav", date, sizeof date));
    EXPECT_STREQ(date, c.shown);
  }
  char date[64] = "unchanged";
  EXPECT_FALSE(FormatSaveDate("gone.sav", date, sizeof date));

  // On the load screen the date stands in the row's right part: the second
  // row (not highlighted) loses it when its file goes, and keeps its name.
  Save("first.sav", 10);
  Save("second.sav", 20);
  Go(9);
  CScreenMenu* menu = ScreenFromId(9)->Menu;
  int index = 0, x = 0, y = 0;
  ASSERT_TRUE(menu->RowPosition(1, &index, &x, &y));
  const int dateColumn = x + static_cast<int>(menu->ItemWidth * 0.65f);
  const PixelBox nameBox{x, y, dateColumn - 10, y + menu->ItemHeight - 1};
  const PixelBox dateBox{dateColumn, y, x + menu->ItemWidth - 1, y + menu->ItemHeight - 1};
  const std::vector<std::uint32_t> name = Snapshot(nameBox), dated = Snapshot(dateBox);
  Frame();
  EXPECT_EQ(Changed(Snapshot(dateBox), dated), 0) << "the picture stands still";
  std::filesystem::remove(folder_ / "first.sav");  // the older one: row 1
  Frame();
  EXPECT_EQ(Changed(Snapshot(nameBox), name), 0);
  EXPECT_GT(Changed(Snapshot(dateBox), dated), 40) << "the date's text is gone";
}

TEST_F(SaveLoadScreens, AFailedLoadShowsTheLoadFailedScreenAndBackReturnsToTheList) {
  Save("broken.sav", 10);
  g_answer = false;
  Go(9);
  EXPECT_EQ(Press("Return"), 0);
  EXPECT_EQ(ScreenId, 60);
  EXPECT_EQ(LevelName[0], '\0') << "no level change";
  for (int i = 0; i < 25; ++i) Frame();
  Press("Escape");
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_EQ(ScreenId, 9);
  EXPECT_EQ(ScreenFromId(9)->Menu->Count, 1) << "the list is as it was";
}

TEST_F(SaveLoadScreens, SavingANewNameWritesAtOnceAndAnExistingNameAsksFirst) {
  Save("Alpha.sav", 10);
  Go(10);
  ASSERT_EQ(ScreenId, 10);
  auto* save = static_cast<CSaveGameMenu*>(ScreenFromId(10));
  EXPECT_STREQ(save->Buffers[0], "Save 1");
  EXPECT_STREQ(save->Buffers[1], "Alpha");
  EXPECT_EQ(Press("Return"), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save Save 1.sav"}));
  EXPECT_EQ(g_Mission->SavesMade, 1);
  EXPECT_EQ(ScreenId, 15);
  // The existing save's row asks for confirmation, "no" preselected.
  g_calls.clear();
  ChooseTheFirstSavedGamesRow();
  EXPECT_STREQ(SelectedSaveName(), "Alpha.sav");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(ScreenFromId(23)->Menu->SelectedId, 5302);
}

bool DottedTitleSaveName(char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "Op. Storm 1.sav");
  return true;
}

TEST_F(SaveLoadScreens, ADotInASavedGamesNameBelongsToTheNameItIsSavedUnder) {
  // The new-save row named after a mission title with a dot saves at once
  // under that whole name; the row of a game saved as "v1.2.sav" overwrites
  // that file (after the question), not "v1.sav".
  MenusServices services = GetMenusServices();
  services.DefaultSaveName = DottedTitleSaveName;
  InstallMenusServices(services);
  Save("v1.2.sav", 10);
  Go(10);
  auto* save = static_cast<CSaveGameMenu*>(ScreenFromId(10));
  EXPECT_STREQ(save->Buffers[0], "Op. Storm 1");
  EXPECT_STREQ(save->Buffers[1], "v1.2");
  Press("Return");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save Op. Storm 1.sav"}));
  EXPECT_EQ(ScreenId, 15);
  g_calls.clear();
  ChooseTheFirstSavedGamesRow();
  EXPECT_STREQ(SelectedSaveName(), "v1.2.sav");
  EXPECT_TRUE(g_calls.empty());
}

bool WideSaveName(char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "%s.sav", std::string(29, 'W').c_str());
  return true;
}

TEST_F(SaveLoadScreens, ATypedNameWiderThanItsColumnStaysInItAndLeavesTheDateColumnClear) {
  // The selected new-save row names no file, so its date column stays
  // empty: a short name leaves it so, and so must a name wider than the
  // name column, which scrolls to keep its cursor (at its end) in view.
  // The build's font fits 29 letters in the column; a font half as wide
  // again (as a display's own font may be) does not.
  Go(10);
  CScreenMenu* menu = ScreenFromId(10)->Menu;
  ASSERT_EQ(menu->SelectedId, 5201);
  int index = 0, x = 0, y = 0;
  ASSERT_TRUE(menu->RowPosition(0, &index, &x, &y));
  const int dateColumn = static_cast<int>(menu->ItemWidth * 0.65f);
  const PixelBox dateBox{x + dateColumn + 2, y, x + menu->ItemWidth - 1, y + menu->ItemHeight - 1};
  const PixelBox nameBox{x, y, x + dateColumn - 1, y + menu->ItemHeight - 1};
  const std::vector<std::uint32_t> emptyDates = Snapshot(dateBox), shortName = Snapshot(nameBox);

  MenusServices services = GetMenusServices();
  services.DefaultSaveName = WideSaveName;
  InstallMenusServices(services);
  struct WideFont {
    CSpriteRender* glyphs;
    float x, y;
    std::uint32_t mode;
    ~WideFont() { glyphs->SetScaleFactors(x, y, mode); }
  } wide{menu->Font->Sprites, menu->Font->Sprites->XScale, menu->Font->Sprites->YScale, menu->Font->Sprites->ScaleMode};
  wide.glyphs->SetScaleFactors(wide.x * 1.5f, wide.y, 1);
  Go(15);
  Go(10);
  auto* save = static_cast<CSaveGameMenu*>(ScreenFromId(10));
  ASSERT_EQ(std::string(save->Buffers[0]), std::string(29, 'W'));
  ASSERT_GT(menu->Font->GetStringWidth(save->Buffers[0]), dateColumn) << "the name is wider than its column";
  ASSERT_EQ(menu->SelectedId, 5201);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(Changed(Snapshot(dateBox), emptyDates), 0) << "frame " << i;
  }
  EXPECT_GT(Changed(Snapshot(nameBox), shortName), 40) << "the name column shows the wide name";
}

TEST_F(SaveLoadScreens, ASaveThatCannotBeWrittenStaysOnTheScreenWithItsMessage) {
  g_answer = false;
  Go(10);
  EXPECT_EQ(Press("Return"), 0);
  EXPECT_EQ(ScreenId, 10);
  auto* save = static_cast<CSaveGameMenu*>(ScreenFromId(10));
  EXPECT_TRUE(save->SaveFailed);
  EXPECT_EQ(g_Mission->SavesMade, 0);
}

TEST_F(SaveLoadScreens, TheMissionListStartsTheChosenMissionsPlugIn) {
  const struct {
    int row;
    const char* level;
  } cases[] = {{0, "Mission1.dll"}, {5, "Mission6.dll"}, {11, "Mission12A.dll"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Go(8);
    ASSERT_EQ(ScreenId, 8);
    for (int i = 0; i < c.row; ++i) Press("Down");
    EXPECT_EQ(Press("Return"), SCREEN_RESULT_LEVEL_CHANGE);
    EXPECT_STREQ(LevelName, c.level);
    EXPECT_EQ(DirectStart, 1u);
  }
  Go(8);
  Press("Escape");
  EXPECT_EQ(ScreenId, 7);
}

}  // namespace
