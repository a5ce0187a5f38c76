// Dialogs on SDL's offscreen driver, answered by injected mouse and key
// events at the places the controls were drawn.
#include "platform/win32/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/message_box.h"

namespace {

constexpr int kDialog = 500;
constexpr int kOkButton = 1, kCancelButton = 2, kBox = 10, kCombo = 11, kList = 12, kOff = 13;

struct Seen {
  std::vector<std::pair<int, int>> commands;  // id, notification
  bool initialised = false;
};
// A dialog procedure gets no pointer to the test, so it finds the running test's record here. The
// fixture sets it before a dialog runs and clears it afterwards; RecordingProc uses it unchecked.
Seen* gSeen = nullptr;

// Fills both lists and disables one button when the dialog starts, then records every command it
// is sent. OK ends the dialog with 42 and Cancel with 7, so the result of Run tells which of them
// was pressed.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gSeen->initialised = true;
    // The last argument of DialogBoxParamA arrives here; Run passes 77.
    EXPECT_EQ(lParam, 77);
    for (const char* entry : {"alpha", "beta", "gamma"}) {
      SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    EnableWindow(GetDlgItem(dialog, kOff), FALSE);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    // WM_COMMAND carries the control's id in the low word and the notification code in the high
    // word.
    gSeen->commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (LOWORD(wParam) == kOkButton) EndDialog(dialog, 42);
    if (LOWORD(wParam) == kCancelButton) EndDialog(dialog, 7);
  }
  return FALSE;
}

void RegisterTestDialog() {
  using K = DialogControlKind;
  DialogResource r{"Test", 400, 300, {}};
  // Each control gives x, y, width and height. The rectangles do not overlap, so a click aimed at
  // one control cannot land on another.
  r.controls = {
      {kBox, K::CheckBox, "Box", 10, 10, 150, 24},
      {kCombo, K::ComboBox, nullptr, 10, 50, 200, 24},
      {kList, K::ListBox, nullptr, 220, 10, 170, 120},
      {kOff, K::Button, "Off", 10, 200, 80, 30},
      {kOkButton, K::DefaultButton, "OK", 100, 250, 80, 30},
      {kCancelButton, K::Button, "Cancel", 200, 250, 80, 30},
  };
  RegisterDialogResource(kDialog, r);
}

// Starts and ends each test with no queued actions and no frame hook, since both would otherwise
// carry over into the next dialog.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestDialog();
    ClearDialogActions();
    SetDialogFrameHook(nullptr, nullptr);
    gSeen = &seen_;
  }
  void TearDown() override {
    ClearDialogActions();
    SetDialogFrameHook(nullptr, nullptr);
    gSeen = nullptr;
  }
  // Returns the value given to EndDialog, or -1 when the dialog is refused or ends unanswered.
  INT_PTR Run() { return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDialog), nullptr, RecordingProc, 77); }
  Seen seen_;
};

TEST_F(Dialogs, ClicksAndChoicesReachTheProcedureAsCommands) {
  // The actions are played in this order. OK must come last because it closes the dialog, and the
  // click on the disabled button comes before it so that a wrongly sent command would be recorded.
  QueueDialogActions({{DialogAction::Click, kDialog, kBox, -1, {}},
                      {DialogAction::Choose, kDialog, kCombo, 2, {}},
                      {DialogAction::Choose, kDialog, kList, 1, {}},
                      {DialogAction::Click, kDialog, kOff, -1, {}},
                      {DialogAction::Click, kDialog, kOkButton, -1, {}}});
  struct Read {
    UINT checked = 0;
    // -2 is neither an index, a count nor CB_ERR, so it would show that the hook never ran.
    LRESULT combo = -2, list = -2, count = -2;
    bool offEnabled = true;
  } read;
  // The controls can be asked only while the dialog is open, so the hook reads them during its
  // frames. Each call overwrites the one before, and the checks see the state at the last call.
  SetDialogFrameHook(
      [](HWND dialog, int, void* context) {
        auto* r = static_cast<Read*>(context);
        r->checked = IsDlgButtonChecked(dialog, kBox);
        r->combo = SendDlgItemMessageA(dialog, kCombo, CB_GETCURSEL, 0, 0);
        r->list = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
        r->count = SendDlgItemMessageA(dialog, kCombo, CB_GETCOUNT, 0, 0);
        r->offEnabled = IsWindowEnabled(GetDlgItem(dialog, kOff)) != FALSE;
      },
      &read);
  EXPECT_EQ(Run(), 42);
  EXPECT_TRUE(seen_.initialised);
  const std::vector<std::pair<int, int>> expected = {
      {kBox, BN_CLICKED}, {kCombo, CBN_SELCHANGE}, {kList, LBN_SELCHANGE}, {kOkButton, BN_CLICKED}};
  EXPECT_EQ(seen_.commands, expected);  // the disabled button said nothing
  EXPECT_EQ(read.checked, BST_CHECKED);
  EXPECT_EQ(read.combo, 2);
  EXPECT_EQ(read.list, 1);
  EXPECT_EQ(read.count, 3);
  EXPECT_FALSE(read.offEnabled);
  // All five actions were used up, the click on the disabled button included.
  EXPECT_EQ(PendingDialogActions(), 0u);
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels) {
  // The dialog id 0 ties the key to no particular dialog: it is played although the open one is
  // 500.
  QueueDialogActions({{DialogAction::Key, 0, 0, -1, "Return"}});
  EXPECT_EQ(Run(), 42);
  QueueDialogActions({{DialogAction::Key, 0, 0, -1, "Escape"}});
  EXPECT_EQ(Run(), 7);
}

TEST_F(Dialogs, ADialogNoOneCanAnswerIsNotShown) {
  // Offscreen, nothing queued and no hook: refused at once.
  EXPECT_EQ(Run(), -1);
  // The refusal comes before WM_INITDIALOG, so the procedure has not touched its controls.
  EXPECT_FALSE(seen_.initialised);
  // An unknown resource.
  QueueDialogActions({{DialogAction::Key, 0, 0, -1, "Return"}});
  // A key is queued here so that the refusal is due to the id 999 and not to a lack of answers.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, RecordingProc, 77), -1);
  // The refused dialog did not play the key. Left in the queue, Return would press OK in the next
  // dialog and give 42 instead of -1.
  ClearDialogActions();
  // A script that runs out with the dialog open ends it with -1.
  QueueDialogActions({{DialogAction::Click, kDialog, kBox, -1, {}}});
  EXPECT_EQ(Run(), -1);
}

TEST_F(Dialogs, AHookThatNeverAnswersIsBoundedByTheFrameLimit) {
  int frames = 0;
  SetDialogFrameLimit(20);
  // The hook only counts and never calls EndDialog, so the limit alone ends the dialog, after 20
  // calls.
  SetDialogFrameHook([](HWND, int, void* c) { ++*static_cast<int*>(c); }, &frames);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(frames, 20);
  // TearDown does not reset the frame limit, so the test does it here.
  SetDialogFrameLimit(600);
}

TEST_F(Dialogs, ListMessagesOutsideTheListAnswerErrors) {
  struct Result {
    // These start at 0, which is not an error code, so an error found later must come from the
    // calls.
    LRESULT setOutside = 0, textOutside = 0, dataOutside = 0, unknownControl = 0;
    char text[16] = {};
    LRESULT textLength = 0;
  } result;
  SetDialogFrameHook(
      [](HWND dialog, int, void* context) {
        auto* r = static_cast<Result*>(context);
        // The list has three entries, at 0 to 2, so 3 is the first index past the end.
        r->setOutside = SendDlgItemMessageA(dialog, kCombo, CB_SETCURSEL, 3, 0);
        r->textOutside = SendDlgItemMessageA(dialog, kCombo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(r->text));
        r->dataOutside = SendDlgItemMessageA(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(-1), 0);
        r->unknownControl = SendDlgItemMessageA(dialog, 999, CB_GETCOUNT, 0, 0);
        // Entry 1 is "beta". The answer is its length without the ending zero, 4, and the buffer
        // of 16 has room for both.
        r->textLength = SendDlgItemMessageA(dialog, kList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(r->text));
        EndDialog(dialog, 3);
      },
      &result);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(result.setOutside, CB_ERR);
  EXPECT_EQ(result.textOutside, CB_ERR);
  EXPECT_EQ(result.dataOutside, LB_ERR);
  EXPECT_EQ(result.unknownControl, CB_ERR);
  EXPECT_EQ(result.textLength, 4);
  EXPECT_STREQ(result.text, "beta");
}

// "&" marks a control's mnemonic as the system's dialogs draw it: the "&"
// is not drawn and the next letter is underlined.  The same controls with
// and without the marks differ only in one short line under each marked
// letter.
TEST(DialogMnemonics, TheAmpersandIsNotDrawnAndItsLetterIsUnderlined) {
  using K = DialogControlKind;
  const std::pair<int, std::vector<DialogControlDesc>> dialogs[] = {
      {601, {{20, K::CheckBox, "&Windowed", 10, 10, 200, 24}, {21, K::Label, "Less &shrubs", 10, 60, 200, 20}}},
      {602, {{20, K::CheckBox, "Windowed", 10, 10, 200, 24}, {21, K::Label, "Less shrubs", 10, 60, 200, 20}}},
  };
  struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    RECT box{}, label{};
  };
  std::vector<Frame> frames;
  // Must be on before the dialogs run, as the hook reads their drawn pixels.
  SetDialogFramesKept(true);
  for (const auto& [id, controls] : dialogs) {
    RegisterDialogResource(id, DialogResource{"Mnemonics", 240, 100, controls});
    Frame frame;
    SetDialogFrameHook(
        [](HWND dialog, int n, void* c) {
          // Both dialogs are read at the same frame number, so their pictures are taken at the
          // same stage.
          if (n < 2) return;
          auto* f = static_cast<Frame*>(c);
          EXPECT_TRUE(DialogFramePixels(dialog, &f->width, &f->height, &f->pixels));
          DialogControlRect(dialog, 20, -1, &f->box);
          DialogControlRect(dialog, 21, -1, &f->label);
          EndDialog(dialog, 1);
        },
        &frame);
    // The procedure handles nothing, so the result 1 can come only from the hook's EndDialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              1);
    frames.push_back(frame);
  }
  SetDialogFrameHook(nullptr, nullptr);
  SetDialogFramesKept(false);
  ASSERT_EQ(frames.size(), 2u);
  // The loop below uses one offset for both pictures, so they must be of equal size.
  ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
  ASSERT_FALSE(frames[0].pixels.empty());
  // Per control: the pixels that differ lie on one row, no wider than a letter.
  for (const auto& [name, area] : {std::pair{"check box", frames[1].box}, std::pair{"label", frames[1].label}}) {
    // The lowest and highest values start beyond any pixel, so the first difference sets all four.
    // With no difference top stays above bottom and the checks fail.
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1, count = 0;
    // Looks four rows below the control as well, for an underline that falls just outside it. The
    // label's rows 60 to 83 still fit in the dialog's height of 100.
    for (int y = area.top; y < area.bottom + 4; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * frames[0].width + x;
        if (frames[0].pixels[at] == frames[1].pixels[at]) continue;
        ++count;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    EXPECT_GT(count, 2) << name << ": the mnemonic is underlined";
    EXPECT_EQ(top, bottom) << name << ": only the underline differs";
    EXPECT_LE(right - left, 12) << name;
  }
}

// A line holds a dialog id, a verb and its arguments. Blank lines and comments give no action, so
// the five lines of the second case give three. One bad line refuses the whole text: in the last
// case the good first line yields nothing either.
TEST(DialogScript, LinesAreReadOrRefusedWhole) {
  struct Case {
    const char* text;
    bool ok;
    std::size_t actions;
  } cases[] = {
      {"106 click 1\n", true, 1},
      {"# comment\n\n108 choose 1018 0\n108 key Escape\n0 click 2\n", true, 3},
      {"106 press 1\n", false, 0},
      {"106 click\n", false, 0},
      {"106 choose 1018 -1\n", false, 0},
      {"106 click 1 2\n", false, 0},
      {"x click 1\n", false, 0},
      {"106 click 1\n106 click one\n", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<DialogAction> actions;
    std::string error;
    EXPECT_EQ(ParseDialogScript(c.text, &actions, &error), c.ok) << c.text;
    EXPECT_EQ(actions.size(), c.actions) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find("dialog script line"), std::string::npos) << c.text;
    }
  }
}

}  // namespace
