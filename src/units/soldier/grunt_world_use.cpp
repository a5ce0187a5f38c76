// The soldier's use of the world beyond vehicles: climbing a ladder from
// either end, stepping off at its top, a movement request placed at a point,
// and the switch it may throw now.
#include <cmath>

#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/routes/repulsion.h"
#include "world/switches/switch_table.h"

namespace {

constexpr int kMoveSwitchUse = 43;
constexpr int kMoveClimbFromBottom = 58;
constexpr int kMoveClimbFromTop = 59;
constexpr int kMoveOffTheTop = 62;
constexpr int kMoveOffTheBottom = 64;
constexpr float kLadderReach = 100.0f;
constexpr float kLadderFacing = 45.0f;
constexpr float kSwitchCone = 270.0f;
constexpr std::uint32_t kSwitchUsable = 0x2;

float Wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

// The ladder table's entry at the index; null without a table or for an
// index that names none.
const LadderEntry* LadderAt(int index) {
  if (g_LadderTable == nullptr || index < 0 || index >= static_cast<int>(g_LadderTable->Count)) return nullptr;
  return &g_LadderTable->Entries[index];
}

}  // namespace

bool CHLOGrunt::CanClimbLadder(LadderEnd* end, bool forced) {
  if (g_LadderTable == nullptr) return false;
  LadderEnd found;
  const CVector3 at = GetPosition();
  const float distance = g_LadderTable->FindNearestEnd(at, &found);
  if (found.Ladder < 0 || (found.End != 0 && found.End != 1)) return false;
  if (!forced) {
    if (distance > kLadderReach) return false;
    if (found.End == 0) {
      CVector3 rotation;
      GetRotation(rotation);
      const float ladderYaw = g_LadderTable->Entries[found.Ladder].Heading;
      if (std::fabs(Wrap180(rotation.y - ladderYaw)) > kLadderFacing) return false;
    }
  }
  if (end != nullptr) *end = found;
  return IsMovementEventAllowed(found.End == 0 ? kMoveClimbFromBottom : kMoveClimbFromTop);
}

int CHLOGrunt::ClimbLadder(const LadderEnd& end) {
  const LadderEntry* ladder = LadderAt(end.Ladder);
  if (ladder == nullptr) return 0;
  const CVector3 point = end.End == 0 ? ladder->Bottom : ladder->Top;
  const int result = RequestStateAt(end.End == 0 ? kMoveClimbFromBottom : kMoveClimbFromTop, point,
                                    CVector3{0.0f, ladder->Heading, 0.0f});
  if (result != 0) ladderIndex = end.Ladder;
  return result;
}

void CHLOGrunt::ClampToLadderTop(CVector3* v) const {
  if (const LadderEntry* ladder = LadderAt(ladderIndex)) v->y = std::fmin(v->y, ladder->Top.y);
}

void CHLOGrunt::ResumeState() {
  if (IsOnLadder() == 0) return;
  const LadderEntry* ladder = LadderAt(ladderIndex);
  if (ladder == nullptr) return;
  const float y = GetPosition().y;
  // A climber going down that has reached the foot steps off there rather
  // than sinking on into the ground.
  if (movementState == MS_LADDER_CLIMB_DOWN) {
    if (y <= ladder->Bottom.y && IsMovementEventAllowed(kMoveOffTheBottom)) RequestState(kMoveOffTheBottom);
    return;
  }
  if (!IsMovementEventAllowed(kMoveOffTheTop)) return;
  if (y < ladder->Top.y) return;
  RequestState(kMoveOffTheTop);
}

int CHLOGrunt::RequestStateAt(int event, const CVector3& point, const CVector3& rotation) {
  if (RequestState(event) == 0) return 0;
  PlaceAt(point, kLadderReach, rotation, 0, 1);
  return 1;
}

CSwitch* CHLOGrunt::FindUsableSwitch() {
  if (g_Switches == nullptr) return nullptr;
  const CVector3 at = GetPosition();
  CSwitch* s = g_Switches->FindAt(at);
  if (s == nullptr || s->Type == nullptr) return nullptr;
  if ((s->StateFlags & kSwitchUsable) == 0 || s->IsMoving()) return nullptr;
  CVector3 where;
  s->GetPosition(&where);
  CVector3 rotation;
  GetRotation(rotation);
  const float toSwitch = std::atan2(where.x - at.x, where.z - at.z) * 57.29578f;
  if (std::fabs(Wrap180(toSwitch - rotation.y)) > kSwitchCone * 0.5f) return nullptr;
  if (lowerBodyRequest != 0) return nullptr;  // the lower body is busy
  if (!IsMovementEventAllowed(kMoveSwitchUse)) return nullptr;
  return s;
}
