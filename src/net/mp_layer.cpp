/*
 * Forwards the game's free functions to the current CMultiplayer, which is looked up again on each
 * call. The state kept here is a started flag and a test role, which makes the role and state
 * queries answer as if a session were playing. The calls that send or set a session state still
 * ask the layer itself, so a test role alone does not let them through.
 */
#include "net/mp_layer.h"

#include "net/mp/mp_game_hooks.h"

const GUID kHalberdApplication = {0x48414C42, 0x4552, 0x4431, {0x4D, 0x50, 0x53, 0x45, 0x53, 0x53, 0x49, 0x4F}};

namespace {
bool g_started = false;
int g_testRole = 0;  // 0 none, 1 host, 2 client
CMultiplayer* Layer() { return MPCurrent(); }
}  // namespace

// Any value but 1 or 2 becomes 0, which ends the test role.
void MPSetTestRole(int role) { g_testRole = role == 1 || role == 2 ? role : 0; }

int MPLayerStart() {
  g_started = true;
  return 1;
}

void MPLayerStop() {
  Layer()->Stop();
  g_started = false;
}

bool MPLayerStarted() { return g_started; }

int MPStart(DWORD port) { return Layer()->Start(&kHalberdApplication, port); }
void MPStop() { Layer()->Stop(); }
// Only 1 is kept as it is; a role of 2, say, is stored as 0.
void MPSetRole(int role) { Layer()->role_ = role == 1 ? 1 : 0; }
int MPGetRole() { return Layer()->role_; }
void MPSetConnectionKind(int kind) { Layer()->connectionKind_ = kind; }
int MPGetConnectionKind() { return Layer()->connectionKind_; }
int MPEnumHosts(const char* hostText, DWORD capacity) { return Layer()->EnumHosts(hostText, capacity); }
int MPStopEnumHosts() { return Layer()->StopEnumHosts(); }
int MPGetHostCount() { return Layer()->GetHostCount(); }
int MPGetHostLatency(int index) { return Layer()->GetHostLatency(index); }
const MPSettings* MPGetPlayerSettings(int index) { return Layer()->GetPlayerSettings(index); }
int MPStartSession(int hostIndex) { return Layer()->StartSession(hostIndex); }
void MPLeave() { Layer()->Leave(); }
int MPSendSessionState(int state, int target) {
  // Asks the layer rather than MPIsSessionRunning, which a test role would make true with no
  // session to send through.
  if (!Layer()->IsSessionRunning()) return -1;
  Layer()->SendSessionState(static_cast<std::uint32_t>(state), static_cast<std::uint32_t>(target));
  return 0;
}
int MPSendStrike(int slot, int strikeObject, const float target[3]) {
  return Layer()->SendStrike(slot, strikeObject, target) ? 0 : -1;
}
int MPSetSessionState(int state) {
  if (!Layer()->IsSessionRunning()) return -1;
  Layer()->SetSessionState(static_cast<std::uint32_t>(state));
  return 0;
}
int MPGetRequestedState() {
  return g_testRole != 0 ? MPS_PLAYING : static_cast<int>(Layer()->GetRequestedState());
}
int MPGetLatency() { return g_testRole != 0 ? 0 : Layer()->GetLatency(); }
bool MPIsTestRole() { return g_testRole != 0; }

void MPUpdate() { Layer()->Update(); }
void MPPostFrame() { Layer()->PostFrame(); }
void MPLevelStart() {
  // A test role has no session: its level still numbers the world objects.
  if (g_testRole != 0 && !Layer()->IsSessionRunning()) {
    // The lists are emptied before the hook fills them, so a second level does not add to the
    // first one's entries.
    Layer()->lists_.Clear();
    MPHooks().buildReplicationLists(Layer()->lists_);
    return;
  }
  Layer()->StartLevel();
}
void MPLevelEnd() { Layer()->EndLevel(); }

bool MPIsSessionRunning() { return g_testRole != 0 || Layer()->IsSessionRunning(); }
bool MPIsNetworkGame() { return g_testRole != 0 || Layer()->IsNetworkGame(); }
// A test role of 2 gives false here and true in MPIsClient, whatever the layer's own role is.
bool MPIsHost() { return g_testRole != 0 ? g_testRole == 1 : Layer()->IsHost(); }
bool MPIsClient() { return g_testRole != 0 ? g_testRole == 2 : Layer()->IsClient(); }
int MPGetSessionState() {
  return g_testRole != 0 ? MPS_PLAYING : static_cast<int>(Layer()->GetSessionState());
}
std::int32_t MPGetSessionTime() { return Layer()->GetSessionTime(); }
int MPGetLocalPlayerSlot() { return Layer()->localSlot_; }
// Slots outside 0..7 give null; otherwise the pointer refers to the layer's own record, not to a
// copy.
const MPPlayerRecord* MPGetPlayerRecord(int slot) {
  return slot >= 0 && slot < 8 ? &Layer()->players_[slot] : nullptr;
}
int MPGetGameMode() { return Layer()->GetGameMode(); }
bool MPIsRoundStarted() { return Layer()->roundStarted_; }
int MPGetObjectIndex(const void* object, int list) { return Layer()->lists_.IndexOf(object, list); }
void* MPGetObjectByIndex(int index, int list) { return Layer()->lists_.ObjectAt(index, list); }
// Each call moves the shared index on by one, so a draw made on one machine only puts it out of
// step with the others.
int MPRandom() { return Layer()->random_.Draw(); }
float MPRandomRange(float low, float high) { return Layer()->random_.DrawRange(low, high); }
