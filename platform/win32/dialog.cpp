/*
 * Runs modal dialogs in an SDL window with an OpenGL context and a Dear ImGui context of their
 * own. DialogBoxParamA builds a Dialog on its stack from the registered resource and loops until
 * it has ended; each pass replays one scripted step, takes events, draws the controls and then
 * hands the collected commands to the dialog procedure. Window handles are the addresses of open
 * Dialog objects and of their Control objects, so the control functions look them up in the list
 * of open dialogs before use. The script queue, the frame hook and the frame limit are globals
 * shared by nested dialogs, and the one on top uses them.
 */
#include "platform/win32/dialog.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/win32/message_box.h"
#include "platform/win32/window.h"

namespace {

// A registered picture, 0xAARRGGBB with the top row first. pixels holds width * height entries; a
// width of 0 marks an entry that LoadBitmapA does not hand out.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// The live state of one control. The control functions write it, DrawControl shows it and writes
// back what the user changed. Its address serves as the control's HWND.
struct Control {
  DialogControlDesc desc{};
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<std::string> items;
  // Runs parallel to items: both grow and are cleared together, so one index check covers both.
  std::vector<LPARAM> itemData;
  // Index into items, or -1 when nothing is chosen.
  int selection = -1;
  // Holds a Bitmap pointer cast to a handle. The control does not own it.
  HBITMAP image = nullptr;
  // Where the control and its list entries were drawn last frame.
  bool drawn = false;
  // In client pixels. Scripted clicks aim at its centre.
  RECT rect{};
  // One entry per list item: whether it was drawn in the last frame, and where. It can be shorter
  // than items until the next frame is drawn.
  std::vector<std::pair<bool, RECT>> itemRects;
  // Frames a combo box's list has been open in a row (its first frame only
  // measures the list).
  int openFrames = 0;
};

struct Dialog {
  int resourceId = 0;
  std::string title;
  // Held by pointer, so that a control's address, which is its handle, stays the same when the
  // vector grows.
  std::vector<std::unique_ptr<Control>> controls;
  DLGPROC procedure = nullptr;
  // Set by EndDialog. The loop in DialogBoxParamA checks it, so the window outlives the procedure
  // call that ends the dialog.
  bool ended = false;
  INT_PTR result = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  int frame = 0;
  // Filled while events are taken and controls drawn, emptied by Dispatch after the frame is
  // finished.
  std::vector<std::pair<int, WORD>> commands;  // control id, notification
  // Texture names belong to this dialog's OpenGL context, so each dialog uploads its own and
  // FreeWindow deletes them.
  std::map<const Bitmap*, GLuint> textures;
  // The last frame's pixels (ARGB, rows top first) while tests keep them.
  int frameWidth = 0, frameHeight = 0;
  std::vector<std::uint32_t> framePixels;
};

std::map<int, DialogResource>& Resources() {
  static std::map<int, DialogResource> resources;
  return resources;
}
std::map<int, Bitmap>& Bitmaps() {
  static std::map<int, Bitmap> bitmaps;
  return bitmaps;
}
// Open dialogs, the top one last.
std::vector<Dialog*>& Open() {
  static std::vector<Dialog*> open;
  return open;
}

// The front action is the one in progress. It stays queued until its last step is done or it is
// dropped.
std::deque<DialogAction> gActions;
// Steps of the front action already sent. A click takes two, press and release; choosing from a
// combo box takes four, two to open it and two on the entry.
int gActionPhase = 0;
// Passes the front action has spent waiting for something to be drawn, summed over all its steps.
int gActionWait = 0;
// Frames to let pass before the next action (a closing list settles first).
int gSettleFrames = 0;
DialogFrameHook gDialogHook = nullptr;
bool gKeepFrames = false;
void* gDialogHookContext = nullptr;
// Applies to runs without a display.
int gFrameLimit = 600;

// Compares addresses without dereferencing the handle, so a value that is not an open dialog's
// address gives null.
Dialog* FindDialog(HWND handle) {
  for (Dialog* d : Open())
    if (reinterpret_cast<HWND>(d) == handle) return d;
  return nullptr;
}

// Gives the first control with this id, or null. With duplicate ids the later ones can't be
// reached by id.
Control* FindControl(HWND dialog, int id) {
  Dialog* d = FindDialog(dialog);
  if (!d) return nullptr;
  for (auto& c : d->controls)
    if (c->desc.id == id) return c.get();
  return nullptr;
}

// Searches the controls of every open dialog, not just the top one, since a control handle comes
// without its dialog.
Control* ControlFromHandle(HWND handle) {
  for (Dialog* d : Open())
    for (auto& c : d->controls)
      if (reinterpret_cast<HWND>(c.get()) == handle) return c.get();
  return nullptr;
}

// Undoes MAKEINTRESOURCEA, which stores a 16-bit number in the pointer itself: a pointer value of
// 101 gives 101. A real string address lies above 0xFFFF and gives -1.
int ResourceNumber(LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  return value <= 0xFFFF ? static_cast<int>(value) : -1;
}

// Needs the video system to be up: before that SDL reports no driver and the answer is false. The
// offscreen and dummy drivers can make windows that nobody sees, so they count as no display.
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Starts SDL video once per process. After a failure the flag stays false, so the next call tries
// again.
bool EnsureVideo() {
  static bool up = false;
  if (up) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "dialog: no video system (%s)\n", SDL_GetError());
    return false;
  }
  // These attributes take effect when a window and its context are created, so they must be set
  // before MakeWindow goes on.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Kept loaded for the life of the process, as the window stand-in does.
  if (SDL_GL_LoadLibrary(nullptr) != 0) std::fprintf(stderr, "dialog: no OpenGL library (%s)\n", SDL_GetError());
  up = true;
  return true;
}

// An action for another dialog stays at the front and holds back those behind it until that dialog
// is on top.
bool ActionIsFor(const Dialog& d, const DialogAction& a) { return a.dialog == 0 || a.dialog == d.resourceId; }

// Takes client coordinates. The window id must be filled in, because TakeEvents ignores mouse
// events of other windows.
bool PushMouse(Dialog& d, Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  const Uint32 id = SDL_GetWindowID(d.window);
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  return SDL_PushEvent(&e) == 1;
}

// A name that SDL does not know pushes nothing and gives false.
bool PushKey(Dialog& d, const std::string& name, bool down) {
  const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(d.window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  return SDL_PushEvent(&e) == 1;
}

// Integer midpoint: left 10 and right 85 give x = 47.
bool Centre(const RECT& r, int* x, int* y) {
  *x = (r.left + r.right) / 2;
  *y = (r.top + r.bottom) / 2;
  return true;
}

// Removes the front action, whether finished (null reason) or given up, and resets the step state
// for the next one. References to the front action are dead afterwards, so callers return at once.
void DropAction(const char* why) {
  if (why) std::fprintf(stderr, "dialog: scripted action dropped: %s\n", why);
  gActions.pop_front();
  gActionPhase = 0;
  gActionWait = 0;
  gSettleFrames = 1;
}

// Runs one step of the front action for the dialog on top: pushes the SDL
// events that the step's mouse or key makes.
void StepAction(Dialog& d) {
  if (gActions.empty() || !ActionIsFor(d, gActions.front())) return;
  if (gSettleFrames > 0) {
    --gSettleFrames;
    return;
  }
  // Refers into the queue, so it must not be used after DropAction.
  const DialogAction& a = gActions.front();
  if (a.kind == DialogAction::Key) {
    // Down and up in one frame: the key may end the dialog at once.
    PushKey(d, a.key, true);
    PushKey(d, a.key, false);
    DropAction(nullptr);
    return;
  }
  Control* c = FindControl(reinterpret_cast<HWND>(&d), a.control);
  if (!c) return DropAction("no such control");
  // The first pass of a dialog comes here too, since this runs before the first frame is drawn.
  // The 11th pass spent waiting drops the action, so a script can't hang on a control that is not
  // shown.
  if (!c->drawn) {
    if (++gActionWait > 10) DropAction("control not drawn");
    return;
  }
  int x = 0, y = 0;
  const bool combo = c->desc.kind == DialogControlKind::ComboBox;
  if (a.kind == DialogAction::Click || (combo && gActionPhase < 2)) {
    Centre(c->rect, &x, &y);
    // Even steps press, odd steps release. They go out in separate frames because ImGui has to see
    // the button held in one frame and up in a later one to count a click.
    if (gActionPhase % 2 == 0) {
      PushMouse(d, SDL_MOUSEMOTION, x, y);
      PushMouse(d, SDL_MOUSEBUTTONDOWN, x, y);
    } else {
      PushMouse(d, SDL_MOUSEBUTTONUP, x, y);
    }
    ++gActionPhase;
    if (a.kind == DialogAction::Click && gActionPhase == 2) DropAction(nullptr);
    return;
  }
  // Choosing an entry: the list's own entry (a combo box's once it is open).
  const int base = combo ? 2 : 0;
  // Checked before the wait below, so a wrong index is dropped at once. An index past the end can
  // still become valid later if the procedure adds entries, but the script does not wait for that.
  if (a.item < 0 || a.item >= static_cast<int>(c->items.size())) return DropAction("no such list entry");
  // Entries added since the last frame have no rectangle yet, and a list entry scrolled out of
  // view is marked as not drawn.
  if (a.item >= static_cast<int>(c->itemRects.size()) || !c->itemRects[a.item].first ||
      (combo && c->openFrames < 2)) {
    if (++gActionWait > 10) DropAction("list entry not drawn");
    return;
  }
  Centre(c->itemRects[a.item].second, &x, &y);
  // base is the step that presses on the entry: 0 for a list box, 2 for a combo box, whose steps 0
  // and 1 opened the list.
  if (gActionPhase == base) {
    PushMouse(d, SDL_MOUSEMOTION, x, y);
    PushMouse(d, SDL_MOUSEBUTTONDOWN, x, y);
    ++gActionPhase;
  } else {
    PushMouse(d, SDL_MOUSEBUTTONUP, x, y);
    DropAction(nullptr);
  }
}

Control* DefaultButton(Dialog& d) {
  for (auto& c : d.controls)
    if (c->desc.kind == DialogControlKind::DefaultButton) return c.get();
  return nullptr;
}

// Takes the window system's events: those of the dialog's window go to
// ImGui (Enter and Escape act as a dialog's keys); the others are dropped,
// since the dialog is modal.
void TakeEvents(Dialog& d) {
  ImGuiIO& io = ImGui::GetIO();
  const Uint32 id = SDL_GetWindowID(d.window);
  SDL_PumpEvents();
  SDL_Event events[32];
  int n = 0;
  // SDL_GETEVENT removes what it returns, so reading in batches of 32 until none are left empties
  // the whole queue.
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[i];
      switch (e.type) {
        // Quitting the program is answered as Cancel. The command is sent even if the dialog has
        // no control with that id.
        case SDL_QUIT: d.commands.push_back({IDCANCEL, BN_CLICKED}); break;
        case SDL_MOUSEMOTION:
          if (e.motion.windowID == id) io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.windowID == id && e.button.button >= 1 && e.button.button <= 3) {
            io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // SDL counts left 1, middle 2, right 3; ImGui counts left 0, right 1, middle 2. The
            // middle and right buttons therefore swap order, and slot 0 is unused.
            static constexpr int kImGuiButton[4] = {0, 0, 2, 1};
            io.MouseDown[kImGuiButton[e.button.button]] = e.type == SDL_MOUSEBUTTONDOWN;
          }
          break;
        case SDL_KEYDOWN:
          // Key repeat is ignored, so holding Enter or Escape down gives one command.
          if (e.key.windowID != id || e.key.repeat) break;
          if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            d.commands.push_back({IDCANCEL, BN_CLICKED});
          } else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                     e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
            Control* def = DefaultButton(d);
            if (def && def->enabled) d.commands.push_back({def->desc.id, BN_CLICKED});
          }
          break;
        case SDL_WINDOWEVENT:
          if (e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE)
            d.commands.push_back({IDCANCEL, BN_CLICKED});
          break;
        default: break;
      }
    }
  }
}

RECT LastItemRect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return RECT{static_cast<LONG>(a.x), static_cast<LONG>(a.y), static_cast<LONG>(b.x), static_cast<LONG>(b.y)};
}

// Uploads a bitmap the first time this dialog draws it and reuses the texture afterwards. The
// dialog's OpenGL context must be current, and the caller has checked that the size is not zero.
GLuint TextureOf(Dialog& d, const Bitmap* b) {
  auto it = d.textures.find(b);
  if (it != d.textures.end()) return it->second;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // No mipmaps are uploaded, and OpenGL's default minifying filter would need them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  std::vector<std::uint8_t> rgba(b->pixels.size() * 4);
  for (std::size_t i = 0; i < b->pixels.size(); ++i) {
    const std::uint32_t p = b->pixels[i];
    // Reorders each pixel into the bytes OpenGL expects: 0x80FF4020 becomes FF, 40, 20, 80.
    rgba[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b->width, b->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  d.textures[b] = t;
  return t;
}

// A control text as the dialog toolkit shows it: "&" marks the next
// character as the control's mnemonic (drawn underlined) and is not shown
// itself; "&&" shows one "&".
struct ShownText {
  std::string text;
  int mnemonic = -1;  // index into text, -1 for none
};
// "Save && &Exit" gives "Save & Exit" with mnemonic 7, the index of the E. The first mnemonic
// wins, and a lone "&" at the very end is kept as text.
ShownText Shown(const std::string& raw) {
  ShownText out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&' && i + 1 < raw.size()) {
      ++i;
      if (raw[i] != '&' && out.mnemonic < 0) out.mnemonic = static_cast<int>(out.text.size());
    }
    out.text += raw[i];
  }
  return out;
}

// Underlines the mnemonic of a text drawn with its first character at `at`.
void UnderlineMnemonic(const ShownText& shown, ImVec2 at) {
  if (shown.mnemonic < 0) return;
  const char* text = shown.text.c_str();
  // The bar runs from the width of the text before the mnemonic to the width including it, so it
  // fits the letter in a proportional font.
  const float x0 = at.x + ImGui::CalcTextSize(text, text + shown.mnemonic).x;
  const float x1 = at.x + ImGui::CalcTextSize(text, text + shown.mnemonic + 1).x;
  // A one-pixel bar on whole pixels (a filled rectangle is not smoothed).
  const float y = std::floor(at.y + ImGui::GetFontSize());
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(std::floor(x0), y), ImVec2(std::floor(x1), y + 1.0f),
                                            ImGui::GetColorU32(ImGuiCol_Text));
}

// Draws one control, queues the commands that the user's input causes and records where things
// landed for scripts and DialogControlRect. Must run between ImGui's Begin and End.
void DrawControl(Dialog& d, Control& c) {
  const DialogControlDesc& k = c.desc;
  // The ImGui window sits at (0, 0) and fills the client area, so resource coordinates can be used
  // directly.
  ImGui::SetCursorPos(ImVec2(static_cast<float>(k.x), static_cast<float>(k.y)));
  // Controls of one kind share the same ImGui labels below, so the control id is what keeps them
  // apart.
  ImGui::PushID(k.id);
  ImGui::BeginDisabled(!c.enabled);
  const ImVec2 size(static_cast<float>(k.width), static_cast<float>(k.height));
  // Marks all entries as not drawn first, so rectangles from an earlier frame don't survive when a
  // list is closed or scrolled.
  std::fill(c.itemRects.begin(), c.itemRects.end(), std::make_pair(false, RECT{}));
  c.itemRects.resize(c.items.size(), {false, RECT{}});
  switch (k.kind) {
    case DialogControlKind::Button:
    case DialogControlKind::DefaultButton: {
      const ShownText shown = Shown(c.text);
      // ImGui takes its identity from the part after "###", so changing the caption between press
      // and release does not lose the click.
      if (ImGui::Button((shown.text + "###button").c_str(), size)) d.commands.push_back({k.id, BN_CLICKED});
      c.rect = LastItemRect();
      // The caption is centred in the button.
      const ImVec2 textSize = ImGui::CalcTextSize(shown.text.c_str());
      UnderlineMnemonic(shown, ImVec2(static_cast<float>(c.rect.left) + (size.x - textSize.x) * 0.5f,
                                      static_cast<float>(c.rect.top) + (size.y - textSize.y) * 0.5f));
      break;
    }
    case DialogControlKind::CheckBox: {
      const ShownText shown = Shown(c.text);
      bool value = c.checked;
      if (ImGui::Checkbox((shown.text + "###box").c_str(), &value)) {
        // Stored before the command is dispatched, so the procedure already reads the new state
        // when BN_CLICKED arrives.
        c.checked = value;
        d.commands.push_back({k.id, BN_CLICKED});
      }
      c.rect = LastItemRect();
      // The label follows the square box.
      const ImGuiStyle& style = ImGui::GetStyle();
      UnderlineMnemonic(shown, ImVec2(static_cast<float>(c.rect.left) + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x,
                                      static_cast<float>(c.rect.top) + style.FramePadding.y));
      break;
    }
    case DialogControlKind::ComboBox: {
      ImGui::SetNextItemWidth(size.x);
      const char* preview =
          c.selection >= 0 && c.selection < static_cast<int>(c.items.size()) ? c.items[c.selection].c_str() : "";
      const bool open = ImGui::BeginCombo("##combo", preview);
      c.rect = LastItemRect();
      // Back to 0 as soon as the list is closed, so a later opening is measured afresh.
      c.openFrames = open ? c.openFrames + 1 : 0;
      if (open) {
        for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
          // Entries may have equal texts; the index keeps their ImGui ids distinct.
          ImGui::PushID(i);
          if (ImGui::Selectable(c.items[i].c_str(), i == c.selection)) {
            c.selection = i;
            d.commands.push_back({k.id, CBN_SELCHANGE});
          }
          c.itemRects[i] = {true, LastItemRect()};
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      break;
    }
    case DialogControlKind::ListBox:
      if (ImGui::BeginListBox("##list", size)) {
        for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
          ImGui::PushID(i);
          if (ImGui::Selectable(c.items[i].c_str(), i == c.selection, ImGuiSelectableFlags_AllowDoubleClick)) {
            c.selection = i;
            // A double click arrives as LBN_DBLCLK in place of LBN_SELCHANGE for that click; the
            // selection is updated in both cases.
            d.commands.push_back({k.id, ImGui::IsMouseDoubleClicked(0) ? LBN_DBLCLK : LBN_SELCHANGE});
          }
          // Entries scrolled out of the box can't be clicked, so they get no rectangle.
          if (ImGui::IsItemVisible()) c.itemRects[i] = {true, LastItemRect()};
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      // Taken from the resource description, since the last item drawn would be an entry, not the
      // box.
      c.rect = RECT{k.x, k.y, k.x + k.width, k.y + k.height};
      break;
    case DialogControlKind::Label: {
      const ShownText shown = Shown(c.text);
      // The wrap position is an x coordinate in the window, not a width, hence k.x is added.
      ImGui::PushTextWrapPos(static_cast<float>(k.x + k.width));
      ImGui::TextUnformatted(shown.text.c_str());
      ImGui::PopTextWrapPos();
      c.rect = LastItemRect();
      UnderlineMnemonic(shown, ImVec2(static_cast<float>(c.rect.left), static_cast<float>(c.rect.top)));
      break;
    }
    case DialogControlKind::Picture: {
      const Bitmap* b = reinterpret_cast<const Bitmap*>(c.image);
      if (b != nullptr && b->width > 0 && b->height > 0) {
        const GLuint t = TextureOf(d, b);
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t)), size);
      } else {
        // Takes up the same space, so the control still gets a rectangle without an image.
        ImGui::Dummy(size);
      }
      c.rect = LastItemRect();
      break;
    }
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  c.drawn = true;
}

// Draws one complete frame. The dialog's OpenGL and ImGui contexts must both be current.
void DrawFrame(Dialog& d) {
  int w = 0, h = 0;
  SDL_GetWindowSize(d.window, &w, &h);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  // A fixed step makes ImGui's clock count frames, not real time, so its timing does not depend on
  // how fast the loop runs.
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  for (auto& c : d.controls) DrawControl(d, *c);
  ImGui::End();
  ImGui::Render();
  glViewport(0, 0, w, h);
  glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  // Must come before the swap, after which the back buffer's contents are undefined.
  if (gKeepFrames) {
    int dw = 0, dh = 0;
    // The drawable can have more pixels than the window's size in screen units, so the copy uses
    // its own dimensions.
    SDL_GL_GetDrawableSize(d.window, &dw, &dh);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(dw) * dh * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    d.frameWidth = dw;
    d.frameHeight = dh;
    d.framePixels.assign(rgba.size() / 4, 0);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // OpenGL returns the bottom row first. With a height of 480, output row 0 is read from row
        // 479.
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(dh - 1 - y) * dw + x) * 4];
        d.framePixels[static_cast<std::size_t>(y) * dw + x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
      }
  }
  SDL_GL_SwapWindow(d.window);
}

// Runs after drawing, so the procedure may change lists, end the dialog or open another one
// without disturbing an ImGui frame in progress.
void Dispatch(Dialog& d) {
  std::vector<std::pair<int, WORD>> commands;
  // Takes the whole list at once and leaves an empty one for the next frame.
  commands.swap(d.commands);
  for (const auto& [id, note] : commands) {
    // Commands queued behind the one that ended the dialog are discarded.
    if (d.ended) break;
    Control* c = FindControl(reinterpret_cast<HWND>(&d), id);
    // Checked here again, because an earlier command in the same batch may have disabled the
    // control.
    if (c && !c->enabled) continue;
    // LOWORD carries the id and HIWORD the notification. lParam is the control's handle, or 0 when
    // no control has the id.
    d.procedure(reinterpret_cast<HWND>(&d), WM_COMMAND, static_cast<WPARAM>(MAKELONG(id, note)),
                reinterpret_cast<LPARAM>(c));
  }
}

// On failure no window is left behind and d.window is null.
bool MakeWindow(Dialog& d, const DialogResource& r) {
  if (!EnsureVideo()) return false;
  d.window = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, r.width, r.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!d.window) {
    std::fprintf(stderr, "dialog: no window (%s)\n", SDL_GetError());
    return false;
  }
  d.gl = SDL_GL_CreateContext(d.window);
  if (!d.gl) {
    std::fprintf(stderr, "dialog: no OpenGL context (%s)\n", SDL_GetError());
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(d.window, d.gl);
  d.imgui = ImGui::CreateContext();
  // The settings and the OpenGL backend's initialisation below act on the current ImGui context,
  // so it must be switched first.
  ImGui::SetCurrentContext(d.imgui);
  ImGuiIO& io = ImGui::GetIO();
  // Without this ImGui would write its settings file to the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplOpenGL2_Init();
  return true;
}

// The order matters: textures and backend need the live OpenGL context, the backend shuts down
// before its ImGui context is destroyed, and the OpenGL context is released before it is deleted.
void FreeWindow(Dialog& d) {
  if (!d.window) return;
  SDL_GL_MakeCurrent(d.window, d.gl);
  ImGui::SetCurrentContext(d.imgui);
  for (auto& [b, t] : d.textures) glDeleteTextures(1, &t);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext(d.imgui);
  SDL_GL_MakeCurrent(d.window, nullptr);
  SDL_GL_DeleteContext(d.gl);
  SDL_DestroyWindow(d.window);
}

}  // namespace

// Copies the structure but not the strings it points to. Title and control texts must stay valid
// as long as the resource may be shown.
void RegisterDialogResource(int id, const DialogResource& resource) { Resources()[id] = resource; }

// A size that is not positive, or null pixels, stores an empty entry, which LoadBitmapA reports as
// null.
void RegisterBitmapResource(int id, int width, int height, const std::uint32_t* pixels) {
  Bitmap& b = Bitmaps()[id];
  b.width = width > 0 && height > 0 && pixels ? width : 0;
  b.height = b.width ? height : 0;
  b.pixels.assign(pixels, pixels + static_cast<std::size_t>(b.width) * b.height);
}

// The handle is the address of the map entry. std::map keeps it in place when others are added,
// and registering the id again updates the same entry.
HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
  auto it = Bitmaps().find(ResourceNumber(name));
  if (it == Bitmaps().end() || it->second.width == 0) return nullptr;
  return reinterpret_cast<HBITMAP>(&it->second);
}

// A hook or a queued action settles the answer without starting SDL video. Otherwise video must
// come up first, because HasDisplay asks for its driver.
bool DialogsCanBeAnswered() { return gDialogHook != nullptr || !gActions.empty() || (EnsureVideo() && HasDisplay()); }

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND, DLGPROC procedure, LPARAM param) {
  auto it = Resources().find(ResourceNumber(templateName));
  if (it == Resources().end() || procedure == nullptr) return -1;
  if (!DialogsCanBeAnswered()) return -1;
  const DialogResource& r = it->second;
  Dialog d;
  d.resourceId = it->first;
  d.title = r.title ? r.title : "";
  d.procedure = procedure;
  for (const DialogControlDesc& desc : r.controls) {
    auto c = std::make_unique<Control>();
    c->desc = desc;
    // From here on the dialog works with its own copy of the text.
    c->text = desc.text ? desc.text : "";
    d.controls.push_back(std::move(c));
  }
  // A dialog can be opened from another one's procedure or over the program's own window; their
  // current contexts are remembered here and restored at the end.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousGl = SDL_GL_GetCurrentContext();
  ImGuiContext* previousImGui = ImGui::GetCurrentContext();
  if (!MakeWindow(d, r)) return -1;
  // Must come before WM_INITDIALOG, or the procedure's calls with this handle would not find the
  // dialog.
  Open().push_back(&d);
  const HWND self = reinterpret_cast<HWND>(&d);
  // If the procedure calls EndDialog here, the loop below is skipped and no frame is drawn.
  procedure(self, WM_INITDIALOG, 0, param);
  const bool display = HasDisplay();
  while (!d.ended) {
    SDL_GL_MakeCurrent(d.window, d.gl);
    ImGui::SetCurrentContext(d.imgui);
    // The order lets a scripted event take effect in the same pass: it is pushed, taken, seen by
    // the controls as they are drawn, and its command is then dispatched.
    StepAction(d);
    TakeEvents(d);
    DrawFrame(d);
    Dispatch(d);
    if (d.ended) break;
    if (gDialogHook) gDialogHook(self, d.frame, gDialogHookContext);
    ++d.frame;
    // Looked up after the hook, which may have queued new actions or ended the dialog.
    const bool scripted = !gActions.empty() && ActionIsFor(d, gActions.front());
    // This limit holds even with a hook installed. With 600 the hook sees frames 0 to 599 before
    // the dialog ends with -1.
    if (!display && !d.ended && d.frame >= gFrameLimit) {
      std::fprintf(stderr, "dialog %d: no answer after %d frames without a display\n", d.resourceId, d.frame);
      d.ended = true;
      d.result = -1;
    } else if (!display && !scripted && !gDialogHook && !d.ended) {
      std::fprintf(stderr, "dialog %d: the script ended with the dialog open\n", d.resourceId);
      d.ended = true;
      d.result = -1;
    } else if (display && !scripted) {
      // Sleeps up to 16 ms or until an event arrives, leaving the event queued for TakeEvents.
      // Scripted passes skip the wait.
      SDL_WaitEventTimeout(nullptr, 16);
    }
  }
  Open().pop_back();
  FreeWindow(d);
  ImGui::SetCurrentContext(previousImGui);
  if (previousWindow) SDL_GL_MakeCurrent(previousWindow, previousGl);
  return d.result;
}

// Only marks the dialog as ended; the loop closes it after the procedure returns. If called twice,
// the later result stands.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Dialog* d = FindDialog(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) { return reinterpret_cast<HWND>(FindControl(dialog, id)); }

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  Control* c = FindControl(dialog, id);
  if (!c) return FALSE;
  c->text = text ? text : "";
  return TRUE;
}

// Cuts the text to fit and returns the length without the terminator: "Hello" with size 4 stores
// "Hel" and returns 3. A null buffer or a size below 1 writes nothing.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  Control* c = FindControl(dialog, id);
  if (!c || !buffer || size <= 0) return 0;
  const std::size_t n = std::min(c->text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, c->text.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* c = FindControl(dialog, id);
  const bool list = message >= CB_ADDSTRING && message <= LB_SETITEMDATA;
  if (!c) return list ? CB_ERR : 0;
  const int count = static_cast<int>(c->items.size());
  // The cast to a signed type keeps an index of -1 negative, so the range check rejects it.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const bool inRange = index >= 0 && index < count;
  switch (message) {
    case CB_ADDSTRING:
    case LB_ADDSTRING:
      c->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
      c->itemData.push_back(0);
      // The count from before the insertion is the new entry's index: with two entries present
      // this returns 2.
      return count;
    case CB_RESETCONTENT:
    case LB_RESETCONTENT:
      c->items.clear();
      c->itemData.clear();
      c->itemRects.clear();
      c->selection = -1;
      return 0;
    case CB_GETCOUNT:
    case LB_GETCOUNT: return count;
    case CB_GETCURSEL:
    case LB_GETCURSEL: return c->selection >= 0 ? c->selection : CB_ERR;
    case CB_SETCURSEL:
    case LB_SETCURSEL:
      // An index out of range, -1 included, clears the selection and returns CB_ERR. Setting it
      // this way sends no notification to the procedure.
      c->selection = inRange ? index : -1;
      return inRange ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN: return inRange ? static_cast<LRESULT>(c->items[index].size()) : CB_ERR;
    case CB_GETLBTEXT:
    case LB_GETTEXT:
      if (!inRange || lParam == 0) return CB_ERR;
      // Copies the terminator too and knows no buffer size. The caller must provide the length
      // from CB_GETLBTEXTLEN or LB_GETTEXTLEN plus one byte.
      std::memcpy(reinterpret_cast<char*>(lParam), c->items[index].c_str(), c->items[index].size() + 1);
      return static_cast<LRESULT>(c->items[index].size());
    case CB_GETITEMDATA:
    case LB_GETITEMDATA: return inRange ? c->itemData[index] : CB_ERR;
    case CB_SETITEMDATA:
    case LB_SETITEMDATA:
      if (!inRange) return CB_ERR;
      c->itemData[index] = lParam;
      return 0;
    case BM_GETCHECK: return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: c->checked = wParam == BST_CHECKED; return 0;
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      HBITMAP old = c->image;
      c->image = reinterpret_cast<HBITMAP>(lParam);
      // Returns the handle it replaced, null the first time.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(c->image);
    default: return list ? CB_ERR : 0;
  }
}

// Any value other than BST_CHECKED clears the box. No BN_CLICKED is sent.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  Control* c = FindControl(dialog, id);
  if (!c) return FALSE;
  c->checked = check == BST_CHECKED;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  Control* c = FindControl(dialog, id);
  return c && c->checked ? BST_CHECKED : BST_UNCHECKED;
}

// Returns the state before the call. FALSE can mean that the control was enabled or that the
// handle is unknown.
BOOL EnableWindow(HWND control, BOOL enable) {
  Control* c = ControlFromHandle(control);
  if (!c) return FALSE;
  const BOOL wasDisabled = c->enabled ? FALSE : TRUE;
  c->enabled = enable != FALSE;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND control) {
  Control* c = ControlFromHandle(control);
  return c && c->enabled ? TRUE : FALSE;
}

bool Win32SetDialogTitle(HWND dialog, LPCSTR text) {
  Dialog* d = FindDialog(dialog);
  if (!d) return false;
  d->title = text ? text : "";
  if (d->window) SDL_SetWindowTitle(d->window, d->title.c_str());
  return true;
}

std::string Win32DialogTitle(HWND dialog) {
  Dialog* d = FindDialog(dialog);
  return d ? d->title : std::string();
}

int Win32DialogResourceId(HWND dialog) {
  Dialog* d = FindDialog(dialog);
  return d ? d->resourceId : 0;
}

// Adds behind what is already queued, so an action in progress is not disturbed.
void QueueDialogActions(const std::vector<DialogAction>& actions) {
  gActions.insert(gActions.end(), actions.begin(), actions.end());
}

// Also resets the step state, so the next queued action starts from its first step.
void ClearDialogActions() {
  gActions.clear();
  gActionPhase = 0;
  gActionWait = 0;
  gSettleFrames = 0;
}

std::size_t PendingDialogActions() { return gActions.size(); }

// "101 choose 1003 2" gives dialog 101, control 1003, entry 2. Actions are collected locally and
// appended once the whole text is understood, so a bad line leaves the caller's list unchanged.
bool ParseDialogScript(const std::string& text, std::vector<DialogAction>* actions, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<DialogAction> out;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    DialogAction a{DialogAction::Click, 0, 0, -1, {}};
    std::string verb, extra;
    bool ok = false;
    char* end = nullptr;
    const long dialog = std::strtol(first.c_str(), &end, 10);
    // The whole first word must be a number: "12x" stops before its end and is refused.
    if (*end == '\0' && dialog >= 0 && dialog <= 0xFFFF && (words >> verb)) {
      a.dialog = static_cast<int>(dialog);
      if (verb == "click") {
        ok = static_cast<bool>(words >> a.control);
      } else if (verb == "choose") {
        a.kind = DialogAction::Choose;
        ok = (words >> a.control >> a.item) && a.item >= 0;
      } else if (verb == "key") {
        a.kind = DialogAction::Key;
        ok = static_cast<bool>(words >> a.key);
      }
      // Extra words make the line invalid, so a key name has to be a single word.
      if (ok && (words >> extra)) ok = false;
    }
    if (!ok) {
      if (error) *error = "dialog script line " + std::to_string(number) + " not understood: " + line;
      return false;
    }
    out.push_back(a);
  }
  actions->insert(actions->end(), out.begin(), out.end());
  return true;
}

bool LoadDialogScript(const char* path, std::string* error) {
  // Binary mode leaves carriage returns in the text; the parser's word reading treats them as
  // white space.
  std::ifstream file(path ? path : "", std::ios::binary);
  if (!file) {
    if (error) *error = std::string("cannot read the dialog script ") + (path ? path : "");
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<DialogAction> actions;
  if (!ParseDialogScript(text.str(), &actions, error)) return false;
  QueueDialogActions(actions);
  return true;
}

void SetDialogFrameHook(DialogFrameHook hook, void* context) {
  gDialogHook = hook;
  gDialogHookContext = context;
}

// A negative item asks for the control itself. The rectangle is left untouched when the answer is
// false.
bool DialogControlRect(HWND dialog, int id, int item, RECT* rect) {
  Control* c = FindControl(dialog, id);
  if (!c || !c->drawn || !rect) return false;
  if (item < 0) {
    *rect = c->rect;
    return true;
  }
  if (item >= static_cast<int>(c->itemRects.size()) || !c->itemRects[item].first) return false;
  *rect = c->itemRects[item].second;
  return true;
}

// Zero or a negative value restores the default.
void SetDialogFrameLimit(int frames) { gFrameLimit = frames > 0 ? frames : 600; }

void SetDialogFramesKept(bool keep) { gKeepFrames = keep; }

// Copies the frame out. Turning keeping off does not erase the last kept frame, so it can still be
// read while the dialog is open.
bool DialogFramePixels(HWND dialog, int* width, int* height, std::vector<std::uint32_t>* pixels) {
  Dialog* d = FindDialog(dialog);
  if (d == nullptr || d->framePixels.empty()) return false;
  *width = d->frameWidth;
  *height = d->frameHeight;
  *pixels = d->framePixels;
  return true;
}
