/*
 * Projects the heads of the other players' soldiers to screen points while a view's camera is
 * current, and later draws the names at those points over the finished world. The two steps share
 * one table row and count per view: placing fills them, drawing reads them and writes each box
 * back for the report. Clearing the counts before a frame's views keeps a view that is then
 * skipped from showing old names.
 */
#include "shell/frame/network_name_tags.h"

#include <cstdio>

#include "menus/screens/network_badges.h"
#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/2d/world_to_screen.h"
#include "shell/program/game_objects.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"

namespace {

constexpr int kViews = 4;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kOtherTeam = 0xFFE10000u;
constexpr std::uint32_t kCarrier = 0xC00000FFu;
// The game mode without teams: nobody's name is the other team's colour.
constexpr int kModeWithoutTeams = 5;
// The name's foot stands this far (world units) above the head joint.
constexpr float kAboveHead = 40.0f;
constexpr int kIconGap = 4;
// What the letters of a name may reach below their baseline, pixels.
constexpr int kDescent = 4;

struct NameTag {
  int slot = -1;
  float x = 0.0f, y = 0.0f;  // the point above the head, screen pixels
  std::uint32_t colour = kWhite;
  int iconCell = -1;
  char name[sizeof(MPPlayerRecord::name) + 1] = {};
  // Where the last draw put the name (for the report).
  int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
};

// Only the first g_tagCount[view] entries of a row are valid; a row has room for every slot, so
// placing cannot run past it.
NameTag g_tags[kViews][kMPSlotSoldiers];
int g_tagCount[kViews] = {};

}  // namespace

void ForgetNetworkNameTags() {
  for (int& count : g_tagCount) count = 0;
}

void PlaceNetworkNameTags(int view) {
  if (view < 0 || view >= kViews) return;
  g_tagCount[view] = 0;
  if (!MPIsNetworkGame()) return;
  const int local = MPGetLocalPlayerSlot();
  const MPPlayerRecord* own = MPGetPlayerRecord(local);
  const int mode = MPGetGameMode();
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    if (slot == local) continue;
    const MPPlayerRecord* record = MPGetPlayerRecord(slot);
    CHLOGrunt* soldier = MPSlotSoldier(slot);
    if (record == nullptr || record->state == 0 || soldier == nullptr || (soldier->Flags & HLOF_ACTIVE) == 0 ||
        soldier->health <= 0.0f)
      continue;
    CVector3 head{};
    if (soldier->GetJointPoint(JOINT_HEAD, &head) == 0) continue;
    head.y += kAboveHead;
    // The entry is claimed only when the count goes up at the end, so a failed projection leaves
    // it for the next slot.
    NameTag& tag = g_tags[view][g_tagCount[view]];
    if (WorldToScreen(head, &tag.x, &tag.y) == 0) continue;
    tag.slot = slot;
    // The precision bounds the read when a name fills its whole array without a terminator; the
    // tag's extra byte holds the zero.
    std::snprintf(tag.name, sizeof tag.name, "%.*s", static_cast<int>(sizeof record->name), record->name);
    const bool carries = soldier->stateMessage.mark != 0;
    tag.iconCell = carries ? ModeObjectCell(mode) : -1;
    // Carrying outranks team colour; with no record for the local player, the other names stay
    // white.
    if (carries)
      tag.colour = kCarrier;
    else if (mode != kModeWithoutTeams && own != nullptr && record->team != own->team)
      tag.colour = kOtherTeam;
    else
      tag.colour = kWhite;
    ++g_tagCount[view];
  }
}

void DrawNetworkNameTags(int view) {
  if (view < 0 || view >= kViews || g_MainFont == nullptr) return;
  for (int i = 0; i < g_tagCount[view]; ++i) {
    NameTag& tag = g_tags[view][i];
    // The name stands on the point above the head (its baseline), centred.
    const int width = g_MainFont->GetStringWidth(tag.name);
    const int ascent = g_MainFont->GetStringAscent(tag.name);
    const int baseline = static_cast<int>(tag.y);
    // With x 320, baseline 200, width 60 and ascent 12, the box starts at 290, 188 and measures 60
    // by 16.
    tag.boxX = static_cast<int>(tag.x) - width / 2;
    tag.boxY = baseline - ascent;
    tag.boxW = width;
    tag.boxH = ascent + kDescent;
    g_MainFont->SetColour(tag.colour);
    g_MainFont->DrawString(tag.name, tag.boxX, baseline, 0);
    if (tag.iconCell >= 0 && g_InterfaceSprites != nullptr) {
      const int iconWidth = g_InterfaceSprites->GetWidth(tag.iconCell);
      g_InterfaceSprites->Draw(tag.iconCell, tag.boxX - kIconGap - iconWidth, tag.boxY);
      // The box grows left to take in the icon: a 16 pixel icon turns x 290, width 60 into x 270,
      // width 80.
      tag.boxX -= kIconGap + iconWidth;
      tag.boxW += kIconGap + iconWidth;
    }
  }
  // The font is shared, so its colour must not stay that of the last tag.
  g_MainFont->SetColour(kWhite);
}

std::string NetworkNameTagsReportText() {
  std::string out;
  char line[160];
  for (int view = 0; view < kViews; ++view)
    for (int i = 0; i < g_tagCount[view]; ++i) {
      const NameTag& tag = g_tags[view][i];
      std::snprintf(line, sizeof line, "nametag %d view %d name \"%s\" colour %08X box %d %d %d %d\n", tag.slot, view,
                    tag.name, tag.colour, tag.boxX, tag.boxY, tag.boxW, tag.boxH);
      out += line;
    }
  return out;
}
