/*
 * Two menus run side by side here: Menu holds the page choice and the defaults button, List the
 * rows of bindings. BuildList packs a table row and a slot into each list item's Value, and
 * drawing, removal and capture unpack it again. Update runs UpdateMain, which may start a capture,
 * then UpdateList, which polls it and hands the code to ApplyCapturedCode. Edits go straight into
 * g_ControlMapper, so each one is followed by BuildList(true) to show it, and they are saved when
 * the player goes back. Create must come before Populate, which takes the main menu's items by
 * index.
 */
#include "menus/screens/key_bind_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/input/input.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/key_bind_actions.h"
#include "menus/screens/key_bind_text_ids.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/standard_items.h"
#include "menus/widgets/menu_choice_item.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/command_line.h"
#include "shell/program/game_objects.h"

namespace {

constexpr int kPlayer = 0;
constexpr int kMenuKeyTab = 15;
constexpr int kKeyBackspace = 14;
constexpr int kKeyEnter = 28;
constexpr std::uint32_t kCaptureColour = 0xFFFF8080;
constexpr const char* kDefaultBindingsFile = "default.key";
constexpr const char* kCurrentBindingsFile = "current.key";

// Answers false without an input object, so UpdateMain can ask for keys before it has checked
// g_Input.
bool KeyWentDown(int code) { return g_Input != nullptr && g_Input->WasKeyPressed(code); }

// Whether a binding is listed: joystick ones only in cheat mode.
bool Listed(InputBindingCode b) {
  // An empty slot is ruled out first, so BindingDevice is asked about real bindings only.
  if (b == kNoBinding) return false;
  const int device = BindingDevice(b);
  // With cheat mode off, an action bound to joystick inputs alone gets an unbound row in
  // BuildList, although its bindings stay in the mapper.
  return CheatMode != 0 || (device != BINDING_JOY_AXIS && device != BINDING_JOY_BUTTON);
}

// The device order in which a combined row looks for its context action's
// binding, by the device of the row's own binding.
const int* ContextSearchOrder(InputBindingCode own) {
  // Each order names all five devices 0 to 4 once, so a context binding on any of them is found
  // and the order decides only which one is shown. A row bound on device 3 tries 4, then 3, then
  // 0, 2 and 1.
  static constexpr int kPadFirst[] = {2, 1, 0, 4, 3};
  static constexpr int kMouseFirst[] = {4, 3, 0, 2, 1};
  static constexpr int kKeyFirst[] = {0, 4, 3, 2, 1};
  // The -1 of an unbound row matches neither pair below and ends in the key order.
  const int device = own == kNoBinding ? -1 : BindingDevice(own);
  if (device == 1 || device == 2) return kPadFirst;
  if (device == 3 || device == 4) return kMouseFirst;
  return kKeyFirst;
}

// The position passed in is ignored: the box comes from KeyBindDefaultsButtonBox, which the hit
// check also asks for its top edge.
void DrawDefaultsButton(std::uint16_t id, int, int, int, int, std::uint16_t, void* owner) {
  auto* screen = static_cast<CKeyBindMenu*>(owner);
  if (screen == nullptr || screen->Menu == nullptr) return;
  const KeyBindButtonBox box = KeyBindDefaultsButtonBox(*screen);
  const int highlighted = screen->Menu->SelectedId == id ? 1 : 0;
  DrawItemBackground(box.x, box.y, box.w, highlighted, 0);
  CFont* font = g_MainFont;
  const char* text = CMenu::TextOf(kTextKeyBindDefaults);
  if (font == nullptr || font->Sprites == nullptr || text == nullptr) return;
  const float o = GetFontTextOffset(font);
  const float x = box.x + (box.w - static_cast<float>(font->GetStringWidth(text))) / 2.0f;
  // Centres the text in the part of the box below the font's offset. With o 4 and a height of 24
  // the text goes 4 + 10 = 14 pixels below the box top.
  const int y = static_cast<int>(o + (box.h - o) * 0.5f + box.y);
  // The glyph sprites belong to the shared main font, so both colour words are saved here and put
  // back after the text is drawn.
  CSpriteRender* glyphs = font->Sprites;
  const std::uint32_t savedColour = glyphs->Colour, savedDraw = glyphs->DrawColour;
  font->SetColour(highlighted != 0 ? screen->Menu->HighlightColour : screen->Menu->TextColour);
  font->DrawString(text, static_cast<int>(x), y, 0);
  glyphs->Colour = savedColour;
  glyphs->DrawColour = savedDraw;
}

// The button's hit box is always 280 reference pixels wide (the drawn box
// grows for a long text).
int DefaultsButtonHit(CMenu* menu, std::uint16_t) {
  if (menu == nullptr || g_Input == nullptr) return 0;
  auto* screen = static_cast<CKeyBindMenu*>(menu->Owner);
  if (screen == nullptr) return 0;
  const float sx = InterfaceScaleX();
  const int w = static_cast<std::int16_t>(static_cast<int>(280.0f * sx));
  // Centred in the panel with the fixed width, so when the drawn box has grown for a long text its
  // outer ends do not react to the mouse.
  const int x = static_cast<int>(screen->PanelLeft + (screen->PanelRight - screen->PanelLeft - static_cast<float>(w)) * 0.5f);
  const int y = static_cast<int>(KeyBindDefaultsButtonBox(*screen).y);
  const int mx = g_Input->GetCursorX(), my = g_Input->GetCursorY();
  // Both edges count as inside: with x 260 and w 280 the cursor hits from 260 through 540.
  return mx >= x && mx <= x + w && my >= y && my <= y + menu->ItemHeight ? 1 : 0;
}

// Finds the list item by id and unpacks its Value to learn which action and slot to draw. The name
// starts at 7% and the binding at 58% of the outer box's width; Draw places the column headings
// with the same fractions, so change them together.
void DrawBindingRow(std::uint16_t id, int x, int y, int, int, std::uint16_t, void* owner) {
  auto* screen = static_cast<CKeyBindMenu*>(owner);
  if (screen == nullptr || screen->List == nullptr || screen->Menu == nullptr) return;
  CScreenMenu* list = screen->List;
  CFont* font = list->Font;
  const CMenuItem* item = list->FindItem(id);
  if (font == nullptr || item == nullptr) return;
  const int row = CKeyBindMenu::RowOf(item->Value);
  const int slot = CKeyBindMenu::SlotOf(item->Value);
  if (row < 0 || row >= kBindableActionCount) return;
  const BindableAction& action = kBindableActions[row];
  const float sy = InterfaceScaleY();
  // The list keeps its own selection while the defaults button has the focus, but the row is then
  // not highlighted, so one place at a time looks active.
  const bool selected = id == list->SelectedId && screen->Menu->SelectedId != CKeyBindMenu::kDefaultsItem;
  std::uint32_t colour = list->TextColour;
  if (selected) {
    DrawBarD(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + list->ItemWidth));
    colour = list->HighlightColour;
  }
  const float left = screen->OuterBox.x1, right = screen->OuterBox.x2;
  const int textY = y + static_cast<int>(18.0f * sy + 0.5f);
  font->SetColour(colour);
  if (const char* name = CMenu::TextOf(action.nameId))
    font->DrawString(name, static_cast<int>(left + (right - left) * 0.07f), textY, 0);

  // "context + own": the context action's binding of the device nearest the row's own.
  InputBindingCode own = kNoBinding;
  // An unbound row carries slot 0xFFFF, which is no slot of the mapper, so own stays kNoBinding
  // and the name for that is shown.
  if (g_ControlMapper != nullptr && slot != static_cast<int>(CKeyBindMenu::kUnboundSlot))
    own = g_ControlMapper->GetBinding(kPlayer, slot, action.action);
  char text[256] = "";
  if (action.context != kNoAction && g_ControlMapper != nullptr) {
    const int* order = ContextSearchOrder(own);
    for (int i = 0; i < 5; ++i) {
      const InputBindingCode c = g_ControlMapper->FindDeviceBinding(kPlayer, order[i], action.context);
      if (c == kNoBinding) continue;
      std::snprintf(text, sizeof text, "%s + ", GetBindingDisplayName(c));
      break;
    }
  }
  // The own binding is appended behind the prefix. snprintf always ends the prefix within the
  // buffer, so used is at most 255 and at least one byte is left for the second call.
  const std::size_t used = std::strlen(text);
  std::snprintf(text + used, sizeof text - used, "%s", GetBindingDisplayName(own));
  // The name is already drawn by now, so the capture colour marks the binding text alone.
  if (selected && screen->Capturing != 0) colour = kCaptureColour;
  font->SetColour(colour);
  font->DrawString(text, static_cast<int>(left + (right - left) * 0.58f), textY, 0);
}

}  // namespace

KeyBindButtonBox KeyBindDefaultsButtonBox(const CKeyBindMenu& screen) {
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  float w = static_cast<std::int16_t>(static_cast<int>(280.0f * sx));
  const char* text = CMenu::TextOf(kTextKeyBindDefaults);
  if (g_MainFont != nullptr && text != nullptr) {
    const int textWidth = g_MainFont->GetStringWidth(text);
    // The width grows only when the text is wider than the standard box, and then gets a margin on
    // both sides. On a screen 1600 wide the margin is 1600 * 20 / 800 = 40, so a 600 pixel text
    // makes a box of 680.
    if (static_cast<float>(textWidth) > w) {
      const int m = std::max(ScreenWidth(), 800);
      w = static_cast<float>(textWidth + 2 * static_cast<std::int16_t>(m * 20 / 800));
    }
  }
  const float itemHeight = static_cast<std::int16_t>(GetMenuItemHeight());
  const float x = screen.PanelLeft + (screen.PanelRight - screen.PanelLeft - w) * 0.5f;
  // The bottom edge is cut to a whole pixel before the height is taken off. With PanelBottom 570,
  // a scale of 1 and an item height of 24 the box runs from 516 to 540.
  const float y = static_cast<float>(
      static_cast<int>(static_cast<float>(static_cast<int>(screen.PanelBottom - 30.0f * sy)) - itemHeight));
  return {x, y, w, itemHeight};
}

// Does nothing after Destroy, because FreeList clears the pointer once the list is gone.
CKeyBindMenu::~CKeyBindMenu() { FreeList(); }

bool CKeyBindMenu::Create() {
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(2)) return false;
  // The order matters: Populate casts item 0 to the choice type, and UpdateMain selects index 0
  // for the page and 1 for the button.
  CMenuItem* items[2] = {new CMenuChoiceItem, new CMenuItem};
  for (CMenuItem*& item : items) {
    if (!Menu->AddItem(item)) {
      delete item;
      return false;
    }
  }
  List = new CScreenMenu(g_MainFont, nullptr, 1);
  if (!List->AllocateItems(kListCapacity)) return false;
  // All the row items are made once here. BuildList sets them up anew for each page and allocates
  // nothing.
  for (int i = 0; i < kListCapacity; ++i) {
    auto* item = new CMenuItem;
    // A refused item has no other owner, so it is deleted here; those the list took are left to
    // FreeList.
    if (!List->AddItem(item)) {
      delete item;
      return false;
    }
  }
  return true;
}

void CKeyBindMenu::FreeList() {
  if (List == nullptr) return;
  List->FreeItems();
  delete List;
  List = nullptr;
}

void CKeyBindMenu::Destroy() {
  CMenuScreen::Destroy();
  FreeList();
}

void CKeyBindMenu::SetMenuStyle(CFont* font, CSpriteRender* sprites, const CSoundBank* bank) {
  CMenuScreen::SetMenuStyle(font, sprites, bank);
  // The list gets the main font whatever font the caller passes for the main menu.
  SetListStyle(g_MainFont, sprites, bank);
}

void CKeyBindMenu::SetListStyle(CFont* font, CSpriteRender* sprites, const CSoundBank* bank) {
  if (List == nullptr) return;
  List->Font = font;
  List->Sprites = sprites;
  List->SoundBank = bank;
}

std::uint32_t CKeyBindMenu::GetRightHintTextId() {
  return Capturing != 0 ? 0 : CMenuScreen::GetRightHintTextId();
}

int CKeyBindMenu::ChosenPage() const {
  const CMenuItem* item = Menu != nullptr ? Menu->FindItem(kPageItem) : nullptr;
  // The kind is checked before the cast. Without a menu, or before the page item has been set up,
  // the answer is page 0.
  if (item == nullptr || item->Kind != MENU_ITEM_CHOICE) return 0;
  return static_cast<const CMenuChoiceItem*>(item)->Current;
}

void CKeyBindMenu::Populate() {
  if (Menu == nullptr || List == nullptr) return;
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const int itemHeight = GetMenuItemHeight();

  Menu->Reset();
  Menu->SetLayout(MENU_VERTICAL, 1);
  Menu->SetRect(static_cast<int>(30.0f * sx), static_cast<int>(60.0f * sy), static_cast<int>(740.0f * sx),
                static_cast<int>(510.0f * sy));
  Menu->SetState(MENU_STATE_ACTIVE);
  Menu->SetKeepActive(1);
  // The main menu listens to accept, left and right, the list below to up and down. Both are
  // processed in the same frame, so a direction shared by the two would move both.
  Menu->SetInputHandlers(AcceptPressed, nullptr, nullptr, LeftPressed, RightPressed, 0, 0, 0, 0, 0);
  Menu->SetItemWidth(static_cast<int>(sx * 700.0f));
  Menu->SetItemHeight(itemHeight);
  Menu->MoveSound = kMenuMoveSound;
  Menu->Owner = this;

  CMenuItem* page = Menu->Items[0];
  // Read before the item is set up again and put back afterwards, so laying the screen out anew
  // keeps the page; a value past the last choice becomes 0.
  const std::uint8_t current = static_cast<CMenuChoiceItem*>(page)->Current;
  page->Set(kPageItem, kMenuNoText, kRowFlags, 0, 0, ChoiceItemCallback, nullptr);
  auto* choice = static_cast<CMenuChoiceItem*>(page);
  choice->SetChoices(kTextKeyBindPages[0], kTextKeyBindPages[1], kTextKeyBindPages[2], kTextKeyBindPages[3]);
  choice->Current = current < choice->Count ? current : 0;
  Menu->OnItemAdded(page);
  CMenuItem* defaults = Menu->Items[1];
  defaults->Set(kDefaultsItem, kMenuNoText, kRowFlags, 0, 0, DrawDefaultsButton, DefaultsButtonHit);
  Menu->OnItemAdded(defaults);

  const PlaceExtra extra{0.0f, 0.0f, 0.0f, static_cast<float>(static_cast<std::int16_t>(static_cast<int>(310.0f * sy)))};
  PlaceMenu(kTextKeyBindTitle, 0, &extra, 32767);
  SetStandardArrowBoxes(this);

  // The list box ends just above the defaults button. With both scales 1, an item height of 24 and
  // a panel from 60 to 570, OuterBox runs from 161 to 509, the button starts at 516, and InnerBox
  // runs from 193 to 493.
  const float h = static_cast<std::int16_t>(itemHeight);
  OuterBox.x1 = sx + PanelLeft;
  OuterBox.x2 = PanelRight - sx;
  OuterBox.y1 = h + 77.0f * sx + PanelTop;
  OuterBox.y2 = PanelBottom - (h + 7.0f * sx + 30.0f * sy);
  InnerBox.x1 = 16.0f * sy + OuterBox.x1;
  InnerBox.x2 = OuterBox.x2 - 16.0f * sy;
  InnerBox.y1 = 16.0f * sy + 16.0f * sx + OuterBox.y1;
  InnerBox.y2 = OuterBox.y2 - 16.0f * sy;

  List->Reset();
  List->SetLayout(MENU_VERTICAL, 1);
  // Room is left on the right of the list, and the rows are narrower still: an inner width of 668,
  // a scale of 1 and a small item height of 20 give a list of 640 and rows of 616.
  const int listWidth =
      static_cast<int>(InnerBox.x2 - InnerBox.x1 - 8.0f * sx - static_cast<float>(GetSmallMenuItemHeight()));
  List->SetRect(static_cast<int>(8.0f * sx + InnerBox.x1), static_cast<int>(4.0f * sy + InnerBox.y1), listWidth,
                static_cast<int>(InnerBox.y2 - InnerBox.y1 - 4.0f * sy));
  List->SetState(MENU_STATE_ACTIVE);
  List->SetKeepActive(1);
  List->SetInputHandlers(nullptr, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  List->ArrowCell = 14;
  List->SideArrows = 1;
  List->AlwaysArrows = 1;
  List->SetItemWidth(static_cast<int>(static_cast<float>(listWidth) - 24.0f * sx));
  List->SetItemHeight(static_cast<int>(20.0f * sy + 0.5f));
  List->MoveSound = kMenuMoveSound;
  List->Owner = this;
  List->Wrap = 0;
}

// Every entry starts on the first page with no capture running. Populate comes first, because it
// keeps the old page and sets up the item that is then put back to 0.
void CKeyBindMenu::OnEnter() {
  Populate();
  if (Menu == nullptr) return;
  if (CMenuItem* page = Menu->FindItem(kPageItem)) static_cast<CMenuChoiceItem*>(page)->Current = 0;
  Menu->SelectIndex(0);
  Menu->SelectedId = kPageItem;
  Capturing = 0;
  captureRow_ = -1;
  // No real page is -1, so BuildList(false) cannot take the list for up to date and skip the
  // build.
  ShownPage = -1;
  BuildList(false);
}

// Rows follow the table's order and, within an action, the slot order. The selection is kept as an
// index, not as an action, so it is corrected when the list gets shorter.
void CKeyBindMenu::BuildList(bool keep) {
  if (List == nullptr || Menu == nullptr) return;
  const int page = ChosenPage();
  if (!keep && page == ShownPage) return;
  const int oldCount = List->Count;
  const int oldSelection = List->Selection;
  int selection = oldSelection;
  int first = List->FirstVisible;
  // Whether the old selection's upper neighbour listed the same action.
  bool aboveSameAction = false;
  // Must be worked out before the build below, which writes new values into these same items.
  if (oldSelection > 0 && oldSelection < oldCount)
    aboveSameAction = RowOf(List->Items[oldSelection - 1]->Value) == RowOf(List->Items[oldSelection]->Value);

  ShownPage = static_cast<std::int8_t>(page);
  List->Clear();
  auto add = [&](std::uint32_t value) {
    // Count doubles as the index of the next unused item, so an item is set up first and then
    // counted in by OnItemAdded. Rows beyond the allocated items are left out.
    if (List->Count >= List->Allocated) return;
    CMenuItem* item = List->Items[List->Count];
    item->Set(static_cast<std::uint16_t>(kFirstListRow + List->Count), kMenuNoText, 0, 0, value, DrawBindingRow,
              nullptr);
    List->OnItemAdded(item);
  };
  for (int r = 0; r < kBindableActionCount; ++r) {
    const BindableAction& action = kBindableActions[r];
    if (action.page != page) continue;
    bool listed = false;
    const int slots = g_ControlMapper != nullptr ? g_ControlMapper->Slots() : 0;
    for (int s = 0; s < slots; ++s) {
      if (!Listed(g_ControlMapper->GetBinding(kPlayer, s, action.action))) continue;
      // Table row 5 with slot 2 becomes 0x00020005; the same row without a binding becomes
      // 0xFFFF0005.
      add(static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(s) << 16));
      listed = true;
    }
    if (!listed) add(static_cast<std::uint32_t>(r) | (kUnboundSlot << 16));
  }

  if (!keep) {
    selection = 0;
    first = 0;
  } else if (List->Count < oldCount) {
    // If the last of an action's two rows is removed, the selection steps up to the one that
    // remains. If the first is removed, the index stays and now names the other. Removing an only
    // binding leaves an unbound row, so the count and the selection do not change.
    if (aboveSameAction) --selection;
    // Scrolls back so that no blank rows show at the end: with 10 visible rows and first at 10,
    // going from 20 rows to 19 makes first 9.
    if (first + List->VisibleRows > List->Count) first = std::max(0, List->Count - List->VisibleRows);
  }
  // The inner max keeps the upper bound at 0 for an empty list, since clamp needs its bounds in
  // order.
  selection = std::clamp(selection, 0, std::max(0, List->Count - 1));
  List->FirstVisible = static_cast<std::int16_t>(std::max(0, first));
  List->Selection = static_cast<std::int16_t>(selection);
  if (List->Count > 0) List->SelectedId = List->Items[selection]->Id;
}

void CKeyBindMenu::StartCapture() {
  if (g_Input == nullptr || List == nullptr || List->Count <= 0) return;
  const CMenuItem* item = List->SelectedItem();
  if (item == nullptr) return;
  const int row = RowOf(item->Value);
  if (row < 0 || row >= kBindableActionCount) return;
  std::uint32_t mask = kBindableActions[row].devices;
  // Matches Listed: without cheat mode a joystick binding would be stored but not shown.
  if (CheatMode == 0) mask &= ~static_cast<std::uint32_t>(WAIT_JOYSTICK);
  g_Input->StartWaitForInput(mask);
  // The row is remembered for UpdateList, which gets only a code from PollCapture.
  captureRow_ = row;
  Capturing = 1;
}

std::int32_t CKeyBindMenu::PollCapture() {
  if (Capturing == 0 || g_Input == nullptr || g_Input->IsWaitingForInput()) return kNoBinding;
  // Cleared as soon as the wait is over, so a code is handed out once. If no device reports a
  // capture, the capture still ends and the row keeps its binding.
  Capturing = 0;
  if (g_Input->GetCapturedKey() != kNoCapture) return CapturedKeyCode(g_Input->GetCapturedKey());
  if (g_Input->GetCapturedJoystickAxis() != kNoCapture)
    return CapturedJoystickAxisCode(g_Input->GetCapturedJoystickAxis());
  if (g_Input->GetCapturedJoystickButton() != kNoCapture)
    return CapturedJoystickButtonCode(g_Input->GetCapturedJoystickButton());
  if (g_Input->GetCapturedMouseButton() != kNoCapture)
    return CapturedMouseButtonCode(g_Input->GetCapturedMouseButton());
  return kNoBinding;
}

void CKeyBindMenu::RemoveSelectedBinding() {
  const CMenuItem* item = List != nullptr ? List->SelectedItem() : nullptr;
  if (item == nullptr || g_ControlMapper == nullptr) return;
  const int row = RowOf(item->Value), slot = SlotOf(item->Value);
  // An unbound row has nothing to remove, and its slot number must not reach the mapper.
  if (row >= kBindableActionCount || slot >= static_cast<int>(kUnboundSlot)) return;
  g_ControlMapper->SetBinding(kPlayer, slot, kBindableActions[row].action, kNoBinding);
  BuildList(true);
}

// The row goes back to the file's bindings alone; a file that cannot be read
// leaves every binding as it was.
void CKeyBindMenu::LoadDefaults() {
  if (g_ControlMapper != nullptr) {
    CControlMapper defaults;
    // The temporary mapper has the live one's slot and action counts, so slot s and action a mean
    // the same in both. Empty slots are copied too, which clears bindings the file does not have.
    if (defaults.Init(1, g_ControlMapper->Slots(), g_ControlMapper->Actions()) &&
        defaults.LoadBindings(kDefaultBindingsFile, 0)) {
      for (int s = 0; s < g_ControlMapper->Slots(); ++s)
        for (int a = 0; a < g_ControlMapper->Actions(); ++a)
          g_ControlMapper->SetBinding(kPlayer, s, a, defaults.GetBinding(0, s, a));
    }
  }
  BuildList(true);
}

void CKeyBindMenu::UpdateMain() {
  if (KeyWentDown(kMenuKeyTab)) {
    const bool toDefaults = Menu->SelectedId != kDefaultsItem;
    Menu->SelectIndex(toDefaults ? 1 : 0);
    Menu->SelectedId = toDefaults ? kDefaultsItem : kPageItem;
  } else if (g_Input != nullptr && List->MouseEnabled != 0 && Menu->SelectedId == kDefaultsItem) {
    // The mouse moved over the list: the focus goes back to the page choice.
    const int mx = g_Input->GetCursorX(), my = g_Input->GetCursorY();
    // A resting cursor does not undo a Tab press; only a move inside the list's rectangle takes
    // the focus back.
    const bool moved = mx != List->LastMouseX || my != List->LastMouseY;
    if (moved && mx >= List->X && mx <= List->X + List->Width && my >= List->Y && my <= List->Y + List->Height) {
      Menu->SelectIndex(0);
      Menu->SelectedId = kPageItem;
    }
  }
  switch (Menu->Process()) {
    // Accepting the page item without changing the page also lands here, and BuildList(false) then
    // returns at once.
    case kPageItem: BuildList(false); break;
    case kDefaultsItem: LoadDefaults(); break;
    default: break;
  }
  if (Menu->SelectedId == kPageItem && KeyWentDown(kKeyEnter)) StartCapture();
  // Capturing is tested again here and for back, because the Enter test above may have started a
  // capture in this very frame.
  if (Menu->SelectedId == kPageItem && KeyWentDown(kKeyBackspace) && Capturing == 0) RemoveSelectedBinding();
  if (Capturing == 0 && BackPressed(0) != 0) {
    if (g_ControlMapper != nullptr) g_ControlMapper->SaveBindings(kCurrentBindingsFile, kPlayer);
    SetScreen(31);
  }
}

void CKeyBindMenu::UpdateList() {
  if (Capturing == 0) List->Process();
  // Set before the poll, so the list's mouse stays off until the frame after the capture ends.
  List->MouseEnabled = Capturing == 0 ? 1 : 0;
  const std::int32_t code = PollCapture();
  if (code == kNoBinding) return;
  if (IsRefusedCaptureCode(code)) {
    // The list was not processed during the capture, so its selection still names the same row and
    // the new wait is for that row.
    StartCapture();
    return;
  }
  if (g_ControlMapper != nullptr) ApplyCapturedCode(*g_ControlMapper, kPlayer, captureRow_, code);
  BuildList(true);
}

int CKeyBindMenu::Update() {
  if (Menu == nullptr || List == nullptr) return 0;
  // A running capture takes every key and button: the menus stand still.
  if (Capturing == 0) UpdateMain();
  // Comes after UpdateMain, so the menus run again only in the next frame and the key that ended a
  // capture does not also work as Enter, Backspace or back.
  UpdateList();
  return 0;
}

void CKeyBindMenu::Draw() {
  if (Menu == nullptr || List == nullptr) return;
  // The frames are drawn first, so that the headings and both menus lie on top of them.
  DrawPanelFrame(6, 1);
  DrawFrameB(OuterBox.x1, OuterBox.y1, OuterBox.x2, OuterBox.y2);
  const float sx = InterfaceScaleX();
  DrawFrameF(InnerBox.x1, InnerBox.y1, InnerBox.x2, InnerBox.y2, 1);
  if (CFont* font = List->Font) {
    font->SetColour(Menu->TextColour);
    const float left = OuterBox.x1, right = OuterBox.x2;
    const int y = static_cast<int>(InnerBox.y1 - 2.0f * sx);
    if (const char* t = CMenu::TextOf(kTextKeyBindActionHeading))
      font->DrawString(t, static_cast<int>(left + (right - left) * 0.07f), y, 0);
    if (const char* t = CMenu::TextOf(kTextKeyBindBindingHeading))
      font->DrawString(t, static_cast<int>(left + (right - left) * 0.58f), y, 0);
  }
  Menu->Draw();
  DrawTitle(kTextKeyBindTitle, 1);
  List->Draw();
}
