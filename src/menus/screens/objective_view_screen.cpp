/*
 * Places a level's picture, unit markers, a grid and paged text on one menu panel.
 * ObjectiveMapView is the state behind the map: choosing a picture resets it, computes the fit and
 * takes a world box, and centring on a point sets the scroll. A world position goes through
 * WorldToMap into picture fractions, IsOnVisibleMap drops what falls outside, and DrawMapSprite
 * turns the rest into pixels. LayoutPanel has to run before the drawing, because the draw methods
 * read the text edges and map centre it writes.
 */
#include "menus/screens/objective_view_screen.h"

#include <algorithm>
#include <cmath>

#include "control/bindings/input_action.h"
#include "control/keymap/key_map.h"
#include "control/players/local_player_table.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_line_2d.h"
#include "menus/drawing/menu_backdrop.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_size.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

ObjectiveMapViewRecord ObjectiveMapView;
std::uint8_t ObjectiveTextPage = 0;

namespace {

// The instance flag that keeps a unit off the map.
constexpr std::uint32_t kInstanceHiddenFromMap = 0x20000;
// The propulsion type of the goat.
constexpr int kPropulsionGoat = 8;
constexpr int kMarkerSides = 4;
constexpr int kMarkerKinds = 10;

float Sx() { return InterfaceScaleX(); }
float Sy() { return InterfaceScaleY(); }
int ViewInt16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

// The map area's size: the left part of the panel.
float MapAreaWidth() { return static_cast<float>(ViewInt16(330.0f * Sx())); }
float MapAreaHeight() { return static_cast<float>(ViewInt16(340.0f * Sy())); }

bool ViewDetailMode() { return ObjectiveDetailActive() != 0; }

bool ReadUnitFacts(CHLO* unit, MapUnitFacts* facts) {
  const MapUnitFactsReader read = GetMenusServices().ReadMapUnitFacts;
  if (read == nullptr) {
    NotBuiltYet("objective map: unit facts of soldiers and vehicles");
    return false;
  }
  return read(unit, facts);
}

CVector3 UnitPosition(CHLO* unit) {
  if (unit->Instance == nullptr) return unit->GetPosition();
  CVector3 p{};
  unit->Instance->GetPosition(&p);
  return p;
}

// The sheet's scale for one draw, put back afterwards.
class SheetScale {
 public:
  // Saves the three scale fields before SetScalePercent changes them, because the sheet is shared
  // and later draws would inherit this draw's scale. With a null sheet both ends do nothing.
  SheetScale(CSpriteRender* sheet, float xPercent, float yPercent) : sheet_(sheet) {
    if (sheet_ == nullptr) return;
    x_ = sheet_->XScale;
    y_ = sheet_->YScale;
    mode_ = sheet_->ScaleMode;
    sheet_->SetScalePercent(xPercent, yPercent, 1);
  }
  ~SheetScale() {
    if (sheet_ == nullptr) return;
    sheet_->XScale = x_;
    sheet_->YScale = y_;
    sheet_->ScaleMode = mode_;
  }
  SheetScale(const SheetScale&) = delete;
  SheetScale& operator=(const SheetScale&) = delete;

 private:
  CSpriteRender* sheet_;
  float x_ = 1.0f, y_ = 1.0f;
  std::uint32_t mode_ = 0;
};

}  // namespace

bool PageArrowBlinkOn() {
  // On for remainders 501 to 999 and off for 0 to 500; with no clock the time counts as 0, so the
  // arrows stay off.
  const std::uint32_t now = g_RealClock != nullptr ? g_RealClock->GetGameTime() : 0;
  return now % 1000 > 500;
}

int CObjectiveViewScreen::ParagraphGap() { return ViewInt16(static_cast<float>(static_cast<int>(18.0f * Sy() + 0.5f))); }

bool CObjectiveViewScreen::ResetMapView() {
  ObjectiveMapView = ObjectiveMapViewRecord{};
  ObjectiveMapView.pictureCell = -1;
  return true;
}

// Replaces the whole record, so the scroll and a box from SetMapWorldBox are lost; a special box
// must be set after this call. Without an environment the box stays zero and WorldToMap rejects
// every point.
void CObjectiveViewScreen::SetMapPicture(int cell) {
  ObjectiveMapView = ObjectiveMapViewRecord{};
  ObjectiveMapView.pictureCell = cell;
  ComputeMapScale();
  if (g_Environment == nullptr) return;
  const float* b = g_Environment->WorldBounds;
  ObjectiveMapView.worldSizeX = b[3] - b[0];
  ObjectiveMapView.worldSizeY = b[4] - b[1];
  ObjectiveMapView.worldSizeZ = b[5] - b[2];
  ObjectiveMapView.worldMinX = b[0];
  ObjectiveMapView.worldMinY = b[1];
  ObjectiveMapView.worldMinZ = b[2];
}

// Expects a to be the maximum corner and b the minimum; a negative size in x or z makes WorldToMap
// reject every point.
void CObjectiveViewScreen::SetMapWorldBox(const CVector3& a, const CVector3& b) {
  if (ObjectiveMapView.pictureCell < 0) return;
  ObjectiveMapView.worldSizeX = a.x - b.x;
  ObjectiveMapView.worldSizeY = a.y - b.y;
  ObjectiveMapView.worldSizeZ = a.z - b.z;
  ObjectiveMapView.worldMinX = b.x;
  ObjectiveMapView.worldMinY = b.y;
  ObjectiveMapView.worldMinZ = b.z;
}

// The smaller ratio makes the whole picture fit: in a 330 by 340 area, a 660 by 510 picture gets
// min(0.5, 0.667) = 0.5 and is shown 330 by 255. The window size is 1 / zoom, so the two change
// together.
void CObjectiveViewScreen::ComputeMapScale() {
  ObjectiveMapViewRecord& v = ObjectiveMapView;
  if (v.pictureCell < 0) return;
  const float w = g_ScriptSprites != nullptr ? g_ScriptSprites->GetScaledWidth(v.pictureCell) : 0.0f;
  const float h = g_ScriptSprites != nullptr ? g_ScriptSprites->GetScaledHeight(v.pictureCell) : 0.0f;
  // A picture of no size (or a cell the set lacks) is no picture to scale.
  v.fitScale = w > 0.0f && h > 0.0f ? std::min(MapAreaWidth() / w, MapAreaHeight() / h) : 0.0f;
  v.zoom = 2.0f;
  v.windowWidth = v.windowHeight = 0.5f;
  v.mapWidth = v.fitScale * w;
  v.mapHeight = v.fitScale * h;
}

bool CObjectiveViewScreen::WorldToMap(const CVector3& point, bool ignoreDetail, CVector3* out) {
  const ObjectiveMapViewRecord& v = ObjectiveMapView;
  // A box without extent across the picture (the zeroed box of a map without
  // a picture) has no place for any point, not even its one corner.
  if (!(v.worldSizeX != 0.0f && v.worldSizeZ != 0.0f)) return false;
  if (!(v.worldMinX <= point.x && point.x <= v.worldMinX + v.worldSizeX && v.worldMinZ <= point.z &&
        point.z <= v.worldMinZ + v.worldSizeZ))
    return false;
  // A box flat in height maps the height to 0.
  auto fraction = [](float p, float minimum, float size) { return size != 0.0f ? (p - minimum) / size : 0.0f; };
  CVector3 m{fraction(point.x, v.worldMinX, v.worldSizeX), fraction(point.y, v.worldMinY, v.worldSizeY),
             fraction(point.z, v.worldMinZ, v.worldSizeZ)};
  m.x = std::fabs(m.x);
  m.y = std::fabs(m.y);
  // The fraction minus 1 lies between -1 and 0, so the absolute value flips the axis: a quarter of
  // the way up from the minimum z becomes 0.75.
  m.z = std::fabs(m.z - 1.0f);
  if (ViewDetailMode() && !ignoreDetail) {
    // Measures from the window's corner and magnifies: with zoom 2 and scroll 0.5, a fraction of
    // 0.75 becomes 1.5 - 1.0 = 0.5. Points outside the window still return true, so callers need
    // IsOnVisibleMap as well.
    m.x = m.x * v.zoom - v.scrollX * v.zoom;
    m.z = m.z * v.zoom - v.scrollY * v.zoom;
  }
  *out = m;
  return true;
}

bool CObjectiveViewScreen::IsOnVisibleMap(const CVector3& m) {
  return m.x >= 0.0f && m.x <= 1.0f && m.z >= 0.0f && m.z <= 1.0f;
}

// The window size can serve as the upper limit because a window of 0.5 starts at 1 - 0.5 = 0.5 at
// the latest. NaN is caught first since std::clamp would pass it through, and the inner max keeps
// the limits in the order std::clamp requires.
void CObjectiveViewScreen::ClampScroll() {
  ObjectiveMapViewRecord& v = ObjectiveMapView;
  v.scrollX = std::isnan(v.scrollX) ? 0.0f : std::clamp(v.scrollX, 0.0f, std::max(v.windowWidth, 0.0f));
  v.scrollY = std::isnan(v.scrollY) ? 0.0f : std::clamp(v.scrollY, 0.0f, std::max(v.windowHeight, 0.0f));
}

void CObjectiveViewScreen::CentreMapOn(const CVector3& worldPoint) {
  ObjectiveMapViewRecord& v = ObjectiveMapView;
  CVector3 m{};
  // Detail is ignored because the scroll is in plain picture fractions. A point at 0.9 gives 0.9 -
  // 0.25 = 0.65, which ClampScroll lowers to 0.5; a point off the map scrolls to the top left.
  if (!WorldToMap(worldPoint, true, &m)) {
    v.scrollX = v.scrollY = 0.0f;
  } else {
    v.scrollX = m.x - v.windowWidth * 0.5f;
    v.scrollY = m.z - v.windowHeight * 0.5f;
  }
  ClampScroll();
}

// At a scale of 1 with PanelLeft 10, the text starts at 40 + 330 + 10 = 380 and the map centre is
// at 165 + 10 = 175. The header takes its height from the top of both halves.
void CObjectiveViewScreen::LayoutPanel(bool withHeader) {
  const float sx = Sx(), sy = Sy();
  float header = 0.0f;
  if (withHeader && g_LargeFont != nullptr)
    header = static_cast<float>(g_LargeFont->GetMaxGlyphBottom() + g_LargeFont->GetBaselineOffset()) * sy + 10.0f * sy;
  const int mapArea = ViewInt16(330.0f * sx);
  TextLeft = 2.0f * (20.0f * sx) + static_cast<float>(mapArea) + PanelLeft;
  TextRight = PanelRight - 20.0f * sx;
  TextTop = 30.0f * sy + PanelTop + header;
  TextBottom = PanelBottom - 30.0f * sy;
  MapCentreX = static_cast<float>(mapArea / 2) + PanelLeft;
  MapCentreY = (PanelBottom - PanelTop - header) * 0.5f + PanelTop + header;
}

void CObjectiveViewScreen::DrawMapSprite(int cell, float mapX, float mapZ, float scale, float angle) const {
  CSpriteRender* sheet = g_InterfaceSprites;
  if (sheet == nullptr) return;
  const ObjectiveMapViewRecord& v = ObjectiveMapView;
  const int x = static_cast<int>(MapCentreX - v.mapWidth * 0.5f + v.mapWidth * mapX);
  const int y = static_cast<int>(MapCentreY - v.mapHeight * 0.5f + v.mapHeight * mapZ);
  auto draw = [&] {
    if (angle == 0.0f)
      sheet->Draw(cell, x, y);
    else
      sheet->DrawRotated(cell, x, y, angle);
  };
  if (scale != 1.0f) {
    SheetScale scaled(sheet, Sx() * 100.0f * scale, Sy() * 100.0f * scale);
    draw();
  } else {
    draw();
  }
}

// The goat, hidden-flag and health tests come before the debug setting, so it cannot override
// them. Friendly soldiers stay marked after death until the body expires, while other soldiers and
// all vehicles go once health is not above 0.
bool CObjectiveViewScreen::IsShownOnMap(CHLO* unit) const {
  MapUnitFacts f;
  if (unit == nullptr || !ReadUnitFacts(unit, &f)) return false;
  if (f.vehicle && f.propulsion == kPropulsionGoat) return false;
  if (unit->Instance != nullptr && (unit->Instance->Flags & kInstanceHiddenFromMap) != 0) return false;
  if (f.vehicle && !(f.health > 0.0f)) return false;
  if (f.soldier) {
    if (unit->IsFriendly()) {
      if (f.deadAndExpired) return false;
    } else if (!(f.health > 0.0f)) {
      return false;
    }
  }
  if (GetDebugMappings() != 0) return true;
  if (!unit->IsEnemy()) return true;
  return unit->Side == g_HLOLocalSide || f.knownToLocalSide;
}

void CObjectiveViewScreen::DrawUnitMarkers() const {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < kMarkerSides; ++side) {
    for (int kind = 0; kind < kMarkerKinds; ++kind) {
      for (CHLO* unit = g_HLOManager->FirstActive(side, kind); unit != nullptr; unit = unit->Next) {
        // The first object that is not a unit ends this list, so a list is expected to hold units
        // only or none.
        if (!unit->IsUnit()) break;
        if (!IsShownOnMap(unit)) continue;
        CVector3 m{};
        if (!WorldToMap(UnitPosition(unit), false, &m) || !IsOnVisibleMap(m)) continue;
        MapUnitFacts f;
        ReadUnitFacts(unit, &f);
        int cell = kMarkerOther;
        float angle = 0.0f;
        // Player 0 is tested before friendliness, since otherwise a friendly player would get the
        // ordinary friendly marker; only the player's marker turns.
        if (f.controlledByPlayer0) {
          cell = kMarkerPlayer;
          angle = -f.headingY;
        } else if (unit->IsFriendly()) {
          cell = kMarkerFriendly;
        } else if (f.civilian) {
          cell = kMarkerCivilian;
        }
        DrawMapSprite(cell, m.x, m.z, 1.0f, angle);
      }
    }
  }
}

void CObjectiveViewScreen::DrawMap() const {
  const ObjectiveMapViewRecord& v = ObjectiveMapView;
  const float sx = Sx(), sy = Sy();
  if (v.pictureCell < 0 || g_ScriptSprites == nullptr) {
    if (g_MainFont == nullptr || g_Locale == nullptr) return;
    const char* text = g_Locale->GetString(kTextNoMap);
    if (text == nullptr) return;
    const int width = g_MainFont->GetStringWidth(text);
    g_MainFont->DrawString(text, static_cast<int>(MapCentreX) - width / 2, static_cast<int>(MapCentreY), 0);
    return;
  }
  CSpriteRender* sheet = g_ScriptSprites;
  if (!ViewDetailMode()) {
    {
      SheetScale scaled(sheet, v.fitScale * sx * 100.0f, v.fitScale * sx * 100.0f);
      sheet->Draw(v.pictureCell, static_cast<int>(MapCentreX), static_cast<int>(MapCentreY));
    }
    DrawMapGrid(v.fitScale * sx, v.fitScale * sx);
    return;
  }
  {
    SheetScale scaled(sheet, v.fitScale * v.zoom * sx * 100.0f, v.fitScale * v.zoom * sy * 100.0f);
    // The point is the centre of the whole magnified picture. With zoom 2, width 300 and scroll 0
    // it lies 150 right of MapCentreX, so a 600 wide picture starts at MapCentreX - 150, the map's
    // left edge; scroll 0.25 moves it 150 left. The first term relies on zoom being 2.
    const int x = static_cast<int>(v.mapWidth / v.zoom - v.scrollX * v.zoom * v.mapWidth + MapCentreX);
    const int y = static_cast<int>(v.mapHeight / v.zoom - v.scrollY * v.zoom * v.mapHeight + MapCentreY);
    sheet->DrawSection(v.pictureCell, x, y, v.scrollX, v.scrollY, v.scrollX + v.windowWidth,
                       v.scrollY + v.windowHeight);
  }
  DrawMapGrid(v.fitScale * v.zoom * sx, v.fitScale * v.zoom * sy);
}

void CObjectiveViewScreen::DrawMapGrid(float a, float b) const {
  const ObjectiveMapViewRecord& v = ObjectiveMapView;
  // Lines run through the middle of cells that are 32 units at the drawn scale. At scale 1 a 330
  // wide map gets 330 / 32 = 10 columns, with lines at left + 16, left + 48 and so on.
  const int cw = static_cast<int>(a * 32.0f), ch = static_cast<int>(b * 32.0f);
  // Cells under a pixel draw no grid (and must not divide by zero).
  if (cw < 1 || ch < 1) return;
  const int columns = static_cast<int>(v.mapWidth) / cw;
  const int rows = static_cast<int>(v.mapHeight) / ch;
  const int left = static_cast<int>(MapCentreX - v.mapWidth * 0.5f);
  const int top = static_cast<int>(MapCentreY - v.mapHeight * 0.5f);
  const int bottom = ViewInt16(static_cast<float>(rows * ch + top));
  for (int i = 0; i < columns; ++i) {
    const int x = cw / 2 + left + i * cw;
    DrawLine2D(x, top, x, bottom, kMapGridRed, kMapGridGreen, kMapGridBlue, kMapGridAlpha);
  }
  for (int j = 0; j < rows; ++j) {
    const int y = ch / 2 + top + j * ch;
    DrawLine2D(left, y, left + columns * cw, y, kMapGridRed, kMapGridGreen, kMapGridBlue, kMapGridAlpha);
  }
}

void CObjectiveViewScreen::DrawTextFrame() const {
  if (g_PanelSprites != nullptr) g_PanelSprites->SetAlpha(255);
  const float sx = Sx(), sy = Sy();
  DrawFrameB(TextLeft - 20.0f * sx, TextTop - 30.0f * sy, TextRight + 20.0f * sx, TextBottom + 30.0f * sy);
}

// Every page before p has to be laid out as well, even though it is not drawn, because a page's
// start is known only from where the one before it overflowed.
bool CObjectiveViewScreen::DrawTextPages(int x1, int y1, int x2, int y2, int p, bool draw) {
  CFont* font = g_MainFont;
  int page = 0, next = 1;
  const char* text = GetParagraphText(0);
  if (text == nullptr || font == nullptr) return false;
  const FontRect start{x1, y1, x2, y2};
  FontRect r = start;
  // At least one pixel, so a round that lays out nothing still moves the top down and the page
  // fills up in the end.
  const int gap = std::max(ParagraphGap(), 1);
  // Whether anything was laid out on this page: a paragraph line that never
  // fits a fresh page must not turn pages for ever.
  bool progressed = false;
  for (;;) {
    const float used = font->DrawStringInRect(text, &r, 0, 1, draw && page == p ? 1 : 0);
    // The overflow has to be found before r.y1 moves, against the same rectangle the text was laid
    // out in. An empty remainder means the paragraph is finished.
    const char* rest = font->FindTextOverflow(text, &r);
    if (rest != text) progressed = true;
    r.y1 = static_cast<int>(static_cast<float>(r.y1) + used) + gap;
    text = rest;
    if (*text == 0) {
      text = GetParagraphText(next++);
      if (text == nullptr) break;
      progressed = true;
      if (*text == 0) continue;
    }
    if (r.y1 < r.y2) continue;
    // The page is full.
    if (page >= p || !progressed) {
      ++page;
      break;
    }
    ++page;
    r = start;
    progressed = false;
  }
  // Overflow on page p has raised the counter to p + 1, which answers true; text that ends on page
  // p leaves it at p, and text that ends earlier leaves it below.
  return p < page;
}

void CObjectiveViewScreen::DrawPageArrows(bool previous, bool next) const {
  if (!PageArrowBlinkOn()) return;
  const float q = static_cast<float>(static_cast<int>((TextRight - TextLeft) * 0.25f));
  if (previous) DrawArrow(TextLeft + q, TextBottom, 0);
  if (next) DrawArrow(TextLeft + 3.0f * q, TextBottom, 2);
}

int CObjectiveViewScreen::UpdateMarkerCycling() {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (player == nullptr) return 0;
  const bool next = (player->GetActionState(OBJECTIVE_NEXT) & ACTION_STATE_PRESSED) != 0;
  // When both actions are pressed in one update, next wins. A failed step leaves the scroll as it
  // was.
  const bool previous = !next && (player->GetActionState(OBJECTIVE_PREV) & ACTION_STATE_PRESSED) != 0;
  if (!next && !previous) return 0;
  CVector3 marker{};
  if (StepSelectedObjectiveMarker(next, &marker)) CentreMapOn(marker);
  return 0;
}
