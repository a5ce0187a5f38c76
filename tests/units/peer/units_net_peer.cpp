// One machine of the two-machine run of the units level: the host or a
// client of a network session on 127.0.0.1, both in the playing state with
// the level loaded, stepping the world in fixed 33 ms frames.
//
//   units_net_peer host|client PORT FRAMES DUMP_FILE STREAMS_FOLDER ACK_FILE [charges]
//
// With "charges" the two play the charges' run instead of the fight (see
// ChargesHostScript): each machine dumps when each of the three charges was
// armed, went off and was defused there.
//
// The host plays the level's fight (the squads patrol, and at fixed frames
// a soldier fires, one is killed, items go from hand to hand and a crate is
// destroyed) and, after each frame, tells the client how many units'
// messages it has sent so far.  The client's player takes the wheel of the
// squad's jeep: its soldier asks the host to board, and its input messages
// drive the jeep forward and round to the left at the host, until the host
// destroys the jeep with its driver aboard.  The client steps its frame
// n + 1 once it has received everything of the host's frame n, and asks the
// host for a squad call and a seat in the jeep (the events to the host) at
// fixed frames.  A blast of the client's soldier strikes a guard on the
// client first and on the host only later, where it kills him.  Every 15
// frames each writes the replicated state of the world into its dump file,
// and at the end each soldier's deaths the mission heard of on that
// machine.  The client keeps the first messages of each
// kind it receives in the streams folder (the fuzz targets' seeds).  The client writes the last frame it stepped
// into the acknowledgement file, and the host steps its frame n only once
// the client has stepped its frame n: the two alternate, so the client has
// received the host's frame n - 1 and nothing later when it steps frame n.
// Exit status 0 when the run went through.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "control/control_services.h"
#include "control/players/local_player.h"
#include "control/players/player_input_msg.h"
#include "foundation/files/file_locator.h"
#include "foundation/system/registry_key.h"
#include "foundation/time/timer.h"
#include "net/bits/bit_stream.h"
#include "net/messages/game_message.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "net/session/net_session.h"
#include "platform/dplay8/com.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"
#include "shell/demo/game_modules.h"
#include "shell/frame/engine_life_cycle.h"
#include "shell/program/game_device_callback.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/feature/feature.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

const GUID kPeerApplication = {0x554E4954, 0x534E, 0x4554, {0x50, 0x45, 0x45, 0x52, 0x31, 0x32, 0x33, 0x34}};

// The client's own soldier (the session's slot 1 owns it at the host).
constexpr int kClientSoldier = 100;
// The squad's jeep, parked empty at the ground's north edge.
constexpr int kSquadJeep = 131;
// The client's soldier is put beside the jeep (host), asks for a seat
// (client), drives forward, forward and left, lets go of the keys (client),
// and the jeep is destroyed under him (host).
constexpr int kBesideJeepFrame = 380;
constexpr int kBoardFrame = 395;
constexpr int kForwardFrame = 600;
constexpr int kLeftFrame = 690;
constexpr int kKeysUpFrame = 750;
constexpr int kDestroyFrame = 780;
// The guard whom the client's soldier's blast strikes: on the client at
// one frame, and on the host (whose word decides) some frames later.
constexpr int kBlastedGuard = 123;
constexpr int kClientBlastFrame = 170;
constexpr int kHostBlastFrame = 200;

// The frame being stepped, and each soldier's deaths the mission heard of
// here: how many, and the frame of the first.
int g_frame = 0;
std::map<int, std::pair<int, int>> g_deaths;

// The charges' run.  The host's player's soldier plants charge A where he
// stands; the client's player's soldier plants charge B; the host's player
// then defuses B, and A goes off on its timer.  Once A has gone off, the
// client's player takes charge C (set off by a detonator) in hand, plants
// it and sets it off with his detonator.  The soldiers are given their
// charges (A and B on their timers, A and B in hand) and the client's
// soldier his detonator on both machines before the objects are numbered,
// so that they have the same index everywhere.
constexpr int kHostPlayerSoldier = 101;
constexpr int kPlantFrom = 10, kPlantUntil = 200;
constexpr int kDefuseFrame = 150;
constexpr int kRemotePlantFrom = 390, kRemotePlantUntil = 460;
constexpr int kDetonateFrame = 470;
CInventoryItem* g_detonator = nullptr;
struct ChargeWatch {
  CWeapon* charge = nullptr;
  int armed = 0;          // the first frame it was armed here
  int explosions = 0, exploded = 0;  // how often it went off here, and the first frame
  int defusals = 0, defused = 0;     // how often it was defused here, and the first frame
};
ChargeWatch g_charges[3];  // A, B, C
bool g_chargesRun = false;

void OnChargeEvent(std::uint32_t code, const std::uint32_t* block) {
  for (ChargeWatch& w : g_charges) {
    if (w.charge == nullptr) continue;
    if (code == MEV_CHARGE_DEFUSED && block[1] == static_cast<std::uint32_t>(w.charge->Id) && w.defusals++ == 0)
      w.defused = g_frame;
    // (A charge that went off is out of play; another lying where it lies is not.)
    if (code == MEV_CHARGE_EXPLODED && (w.charge->Flags & HLOF_ACTIVE) == 0) {
      float at[3];
      std::memcpy(at, block, sizeof at);
      const CVector3 p = w.charge->GetPosition();
      if (std::fabs(p.x - at[0]) < 1.0f && std::fabs(p.y - at[1]) < 1.0f && std::fabs(p.z - at[2]) < 1.0f &&
          w.explosions++ == 0)
        w.exploded = g_frame;
    }
  }
}

void OnUnitEvent(std::uint32_t code, std::uint32_t* block, int) {
  if (code == MEV_UNIT_KILLED) {
    std::pair<int, int>& d = g_deaths[static_cast<int>(block[0])];
    if (d.first++ == 0) d.second = g_frame;
  }
  if (g_chargesRun) OnChargeEvent(code, block);
  // Items and charges go where they would with no mission at all.
  constexpr std::uint32_t kChargePlaced = 39;
  if (code == MEV_ITEM_MAY_DROP || code == MEV_ITEM_MAY_TAKE) block[2] = 1;
  if (code == kChargePlaced) block[1] = 1;
}

// What the client has heard of the host's frames: the last frame marked and
// the host's count of units' messages sent by then.
int g_markedFrame = 0;
std::uint32_t g_markedCount = 0;
std::uint32_t g_dropped = 0;
// The client's frame at which it last found some of them dropped (0: none yet).
int g_lastDropFrame = 0;

void OnText(const char* line) {
  const char* f = std::strstr(line, "FRAME ");
  if (f == nullptr) return;
  int frame = 0;
  unsigned count = 0;
  if (std::sscanf(f, "FRAME %d %u", &frame, &count) == 2 && frame > g_markedFrame) {
    g_markedFrame = frame;
    g_markedCount = count;
  }
}

int CountBox(HWND, const char* text, const char* caption, UINT, void*) {
  std::fprintf(stderr, "box: %s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
  return IDOK;
}

CHLOGrunt* SoldierById(int id) {
  CHLO* o = g_HLOManager->GetObjectById(id);
  if (o == nullptr) o = g_HLOManager->FindByIdSlow(id);
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// The replicated state of the world, one line an object, after the frame's
// line (with the client's frame of its last dropped message).
void Dump(std::ofstream& out, int frame) {
  out << "F " << frame << " " << g_lastDropFrame << "\n";
  const CReplicationLists& lists = MPCurrent()->lists_;
  for (int i = 0; i < lists.Count(1); ++i) {
    auto* s = static_cast<CHLOGrunt*>(lists.ObjectAt(i, 1));
    const CVector3 p = s->GetPosition();
    CVector3 r{};
    s->GetRotation(r);
    char line[256];
    // The last column: the soldier fired within the last second (a shot's
    // upper-body request on a client lasts until the host's next refresh).
    const std::uint32_t now = UnitGameTime();
    const CInventoryItem* hand = s->itemInHand;
    const int fired = (s->lastFiredTime != 0 && now - s->lastFiredTime < 1000) ||
                              (hand != nullptr && hand->lastUseTime > 1 && now - hand->lastUseTime < 1000)
                          ? 1
                          : 0;
    std::snprintf(line, sizeof line, "S %d %.2f %.2f %.2f %.1f %d %d %d %d %.2f %u %d\n", s->Id, p.x, p.y, p.z, r.y,
                  s->movementState, s->movementAnimMode, s->upperBodyState, s->stance, s->health,
                  s->killedFlag != 0 || s->health <= 0.0f ? 1u : 0u, fired);
    out << line;
  }
  for (int i = 0; i < lists.Count(0); ++i) {
    CHLOVehicle* v = AsVehicle(static_cast<CHLO*>(lists.ObjectAt(i, 0)));
    if (v == nullptr) continue;
    // Health, the damage levels, state, throttle, place, heading, wreck and
    // who sits in each seat.
    char line[256];
    const CVector3 at = v->VehiclePosition();
    int n = std::snprintf(line, sizeof line, "V %d %g %d %d %d %d %.2f %.1f %.1f %.1f %.1f %d", v->Id, v->health,
                          v->damageLevels[0], v->damageLevels[1], v->damageLevels[2], v->state, v->throttle, at.x,
                          at.y, at.z, v->Heading(), v->wrecked ? 1 : 0);
    for (int seat = 0; seat < v->CrewCount() && n > 0 && n < static_cast<int>(sizeof line) - 16; ++seat) {
      const CHLOGrunt* rider = v->GetSeat(seat);
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %d", rider != nullptr ? rider->Id : -1);
    }
    out << line << "\n";
  }
  for (int i = 0; i < lists.Count(2); ++i) {
    CHLOFeature* f = AsFeature(static_cast<CHLO*>(lists.ObjectAt(i, 2)));
    if (f == nullptr) continue;
    out << "D " << f->Id << " " << (f->IsDestroyed() ? 1 : 0) << "\n";
  }
  out.flush();
}

// A blast of the client's soldier, as the explosion step deals it: more
// than the guard's health, with the soldier as its source.
void BlastGuard() {
  CHLOGrunt* guard = SoldierById(kBlastedGuard);
  CHLOGrunt* own = SoldierById(kClientSoldier);
  if (guard != nullptr && own != nullptr && guard->health > 0.0f)
    guard->Hit(CVector3{0.0f, 0.0f, 1.0f}, guard->health + 50.0f, own);
}

// The host's scripted fight, by frame.
void HostScript(int frame) {
  if (frame == 1) LinkWaypointSquads();
  CHLOGrunt* heavy = SoldierById(102);
  CHLOGrunt* engineer = SoldierById(103);
  CHLOGrunt* guard = SoldierById(124);
  // Shots: the heavy soldier holds its trigger for a second.
  if (heavy != nullptr && frame >= 60 && frame < 90) {
    if (CWeapon* w = heavy->HandWeapon()) {
      if (frame == 60) w->PullTrigger(heavy);
      w->UpdateTrigger(heavy, true);
      if (frame == 89) w->ReleaseTrigger();
    }
  }
  // A kill: the guard at the south-east post.
  if (guard != nullptr && frame == 150) guard->ApplyDamage(0.0f, 0, 1000, 0, heavy, nullptr);
  // Items from hand to hand: the engineer drops what it holds (event 5),
  // then takes it back through the pair message (picked up, D set).
  if (engineer != nullptr && frame == 210) {
    if (CInventoryItem* item = engineer->itemInHand) {
      engineer->SendEventToClients(GE_DROP_ITEM, item, 0, 0);
      engineer->DropItem(item, 0);
    }
  }
  if (engineer != nullptr && frame == 300) {
    const CReplicationLists& lists = MPCurrent()->lists_;
    for (int list : {5, 6})
      for (int i = 0; i < lists.Count(list); ++i) {
        CInventoryItem* item = AsItem(static_cast<CHLO*>(lists.ObjectAt(i + (list == 6 ? lists.Count(5) : 0), list)));
        if (item == nullptr || item->holder != nullptr) continue;
        const CVector3 a = engineer->GetPosition(), b = item->GetPosition();
        if ((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z) > 300.0f * 300.0f) continue;
        engineer->SendPairFlags(item, 0, 1);
        engineer->PickUpItem(item);
        return;
      }
  }
  if (frame == kHostBlastFrame) BlastGuard();
  // A crate destroyed.
  if (frame == 360) {
    if (CHLOFeature* crate = AsFeature(g_HLOManager->GetObjectById(702)))
      crate->ApplyDamage(crate->GetHealth() + 1.0f, heavy, 0, 0);
  }
  // The sniper boards the squad's jeep (event 10), the jeep is hit (its
  // damage message) and the sniper leaves it (event 11).
  CHLOGrunt* sniper = SoldierById(101);
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->GetObjectById(kSquadJeep));
  if (sniper != nullptr && jeep != nullptr && frame == 420) {
    // A passenger's seat where there is one (a driver would start the jeep's own driving).
    int role = CREW_PASSENGER, seat = -1;
    if (jeep->FindFreeSeat(sniper, role, &seat) || jeep->FindAnySeat(sniper, &role, &seat))
      sniper->EnterVehicle(jeep, role, seat, true);
  }
  if (jeep != nullptr && frame == 490) jeep->ApplyDamage(10.0f, heavy, false, 1.0f, false);
  if (sniper != nullptr && frame == 550) sniper->ExitVehicle(false, true);
  // The client's soldier beside the jeep's west side, facing it; from now on
  // only its player's input moves it (as a remote player's soldier at the host).
  CHLOGrunt* driver = SoldierById(kClientSoldier);
  if (driver != nullptr && jeep != nullptr && frame == kBesideJeepFrame) {
    driver->unitFlags |= UNITF_INVULNERABLE;
    driver->PlaceAt(jeep->VehiclePosition(), 250.0f, CVector3{0.0f, 90.0f, 0.0f}, 0, 1);
    driver->targetHeading = 90.0f;
    driver->remoteDriven = true;
  }
  // The jeep destroyed with its driver aboard: the driver bails out.
  if (jeep != nullptr && frame == kDestroyFrame) jeep->ApplyDamage(jeep->health + 1.0f, heavy, true, 1.0f, false);
}

// The host steers the client's soldier (the session's slot 1) by the
// client's input messages.
void ApplyClientInput(int slot, const PlayerInputMsg& m) {
  if (slot == 1) MPApplyInputToSoldier(SoldierById(kClientSoldier), m);
}

// The client's player at the wheel: forward, then forward and left, then
// the keys let go.
void DriverControls(int frame, CLocalPlayer* player) {
  player->ForwardAxis = frame >= kForwardFrame && frame < kKeysUpFrame ? -1.0f : 0.0f;
  player->TurnAxis = frame >= kLeftFrame && frame < kKeysUpFrame ? -1.0f : 0.0f;
}

// The client's requests of the host, and its player's control frame while
// the soldier sits in a vehicle: the player's stance step (the walk or run
// its controls ask for), then the input message, built by the client's own
// input step from the controls and the soldier and sent when it changed.
// (The player record is not attached to the soldier: the client steps it as
// the host's word says, as it steps every soldier here.)
CLocalPlayer g_driver;
void ClientScript(int frame) {
  CHLOGrunt* own = SoldierById(kClientSoldier);
  if (own == nullptr) return;
  if (frame == kClientBlastFrame) BlastGuard();
  if (frame == 240) own->SendEventToHost(GE_REGROUP_CALL, nullptr, 0, 0);
  if (frame == kBoardFrame)
    if (CHLOVehicle* jeep = AsVehicle(g_HLOManager->GetObjectById(kSquadJeep)))
      own->EnterVehicle(jeep, CREW_DRIVER, -1, false);
  if (own->vehicle == nullptr) return;
  g_driver.Soldier = own;
  DriverControls(frame, &g_driver);
  g_driver.StanceSpeedStepCommand();
  g_driver.SendInputState();
}

// The charges' run, set up alike on both machines: every soldier stands
// (no AI) and none can be hurt; the two planters hold their charges.
bool SetUpCharges() {
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      CHLOGrunt* s = static_cast<CHLOGrunt*>(o);
      s->unitFlags &= ~static_cast<std::uint32_t>(UNITF_AI_ON);
      s->unitFlags |= UNITF_INVULNERABLE;
    }
  const int planters[3] = {kHostPlayerSoldier, kClientSoldier, kClientSoldier};
  const std::uint32_t modes[3] = {FM_TIMED, FM_TIMED, FM_REMOTE};
  for (int i = 0; i < 3; ++i) {
    CHLOGrunt* s = SoldierById(planters[i]);
    if (s == nullptr) return false;
    CWeapon* c4 = AsWeapon(s->CreateInventoryItem(FindStats("C4", STATS_WEAPON), 1));
    if (c4 == nullptr || !c4->SetFireMode(modes[i], false)) return false;
    if (modes[i] == FM_TIMED) s->SelectItem(c4, true);
    g_charges[i].charge = c4;
  }
  CHLOGrunt* own = SoldierById(kClientSoldier);
  g_detonator = own->CreateInventoryItem(FindStats("Detonator", STATS_C4_DETONATOR), 1);
  return g_detonator != nullptr && g_detonator->holder == own;
}

// Each frame on both machines: a charge armed here for the first time.
void WatchCharges() {
  for (ChargeWatch& w : g_charges)
    if (w.armed == 0 && w.charge != nullptr && w.charge->fired != 0) w.armed = g_frame;
}

// The planting step of the soldier's action step, while he kneels with the
// charge in hand (until the charge has left it).
void Kneel(CHLOGrunt* s, const ChargeWatch& w, int frame, int from = kPlantFrom, int until = kPlantUntil) {
  if (s != nullptr && w.charge != nullptr && frame >= from && frame < until && w.charge->holder == s &&
      s->itemInHand == w.charge)
    s->PlantCharge(0);
}

// The client's player takes C in hand (on both machines, as his choice of
// item reaches the host).
void TakeRemoteCharge(int frame) {
  CHLOGrunt* own = SoldierById(kClientSoldier);
  if (own != nullptr && frame == kRemotePlantFrom && g_charges[2].charge->holder == own)
    own->SelectItem(g_charges[2].charge, true);
}

// The host's player plants A, then starts to defuse B (as player control
// does: the interaction with the charge, from the player).
void ChargesHostScript(int frame) {
  CHLOGrunt* own = SoldierById(kHostPlayerSoldier);
  Kneel(own, g_charges[0], frame);
  if (own != nullptr && frame == kDefuseFrame) own->SetInteraction(g_charges[1].charge, 21, 1);
  TakeRemoteCharge(frame);
}

// The client's player plants B, then plants C and, from kDetonateFrame on,
// once C is armed here, sets it off with his detonator (its use, as the end
// of the detonator's animation makes it), once.
bool g_detonated = false;
void ChargesClientScript(int frame) {
  CHLOGrunt* own = SoldierById(kClientSoldier);
  Kneel(own, g_charges[1], frame);
  TakeRemoteCharge(frame);
  Kneel(own, g_charges[2], frame, kRemotePlantFrom, kRemotePlantUntil);
  if (own != nullptr && !g_detonated && frame >= kDetonateFrame && g_charges[2].charge->fired != 0) {
    g_detonated = true;
    g_detonator->UseItem(own, own, 1, 0);
  }
}

void DumpCharges(std::ofstream& out) {
  const char* names[3] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    const ChargeWatch& w = g_charges[i];
    out << "C " << names[i] << " " << w.armed << " " << w.explosions << " " << w.exploded << " " << w.defusals << " "
        << w.defused << "\n";
  }
}

// Keeps the first messages of each kind this machine receives, as the
// soldier messages' fuzz target reads its inputs: a byte of the type's place
// (17, 20, 21, 22, 24), the receiving role (8: the host) and the sending slot
// (bits 4-6), then the stream after the framing.
std::string g_streams;
bool g_host = false;
std::map<std::uint32_t, int> g_kept;
bool (*g_receiver)(std::uint32_t, int, NetMessageRecord*, CBitStream*) = nullptr;
bool KeepAndReceive(std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream) {
  if (!g_streams.empty() && stream != nullptr && g_kept[type] < 4) {
    CBitStream copy = *stream;
    std::string bits;
    std::uint32_t b = 0;
    while (!copy.IsReadAtEnd() && copy.ReadBits(&b, 1)) bits.push_back(b ? '1' : '0');
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8 + 1, 0);
    const std::uint32_t places[] = {17, 20, 21, 22, 24};
    int place = 0;
    while (place < 5 && places[place] != type) ++place;
    bytes[0] = static_cast<std::uint8_t>((place < 5 ? place : 7) | (g_host ? 8 : 0) | ((slot & 7) << 4));
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i] == '1') bytes[1 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    std::ofstream f(g_streams + "/type" + std::to_string(type) + "_" + std::to_string(g_kept[type]++),
                    std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return g_receiver(type, slot, record, stream);
}

bool WaitFor(CMultiplayer* layer, const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    layer->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: units_net_peer host|client PORT FRAMES DUMP_FILE STREAMS_FOLDER ACK_FILE\n");
    return 2;
  }
  const std::string ackFile = argv[6];
  g_chargesRun = argc > 7 && std::strcmp(argv[7], "charges") == 0;
  const bool host = std::strcmp(argv[1], "host") == 0;
  g_host = host;
  const auto port = static_cast<DWORD>(std::atoi(argv[2]));
  const int frames = std::atoi(argv[3]);
  std::ofstream dump(argv[4]);
  g_streams = argv[5];
  std::filesystem::create_directories(g_streams);

  // The engine on the offscreen device and the level.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string("units_net_peer_") + argv[1] + "_" + argv[2]);
  std::filesystem::create_directories(folder);
  SetRegistryFolder(folder.c_str());
  SetWorkDirectory();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); };
  wc.lpszClassName = "UnitsNetPeer";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "UnitsNetPeer", "peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, nullptr, nullptr);
  if (window == nullptr || !EngineInitialise(nullptr, window, GameDeviceCallback, 1) || !StartGameModules()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 3;
  }
  UnitsLevelLoad load;
  std::string error;
  if (!LoadUnitsLevel(&load, CountBox, nullptr, &error)) {
    std::fprintf(stderr, "units level: %s\n", error.c_str());
    return 4;
  }
  if (g_chargesRun && !SetUpCharges()) {
    std::fprintf(stderr, "the charges were not given\n");
    return 4;
  }
  for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
  EngineRunClocks(1);

  // The session on 127.0.0.1.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  NetServices services = GetNetServices();
  MPGameHooks& hooks = services.Game;
  FillUnitNetworkServices(&hooks);
  g_receiver = hooks.unitMessage;
  hooks.unitMessage = KeepAndReceive;
  hooks.showMessage = OnText;
  hooks.bindLocalSoldier = [] {};
  hooks.worldRunning = [] { return true; };
  hooks.soldierExists = [](int slot) { return slot == 1; };
  hooks.soldierId = [](int slot) { return slot == 1 ? kClientSoldier : -1; };
  hooks.playerInput = ReceivePlayerInput;
  InstallNetServices(services);
  SetUnitEventHandler(OnUnitEvent);
  ControlServices control = GetControlServices();
  control.ApplyPlayerInput = ApplyClientInput;
  control.SoldierInputView = MPSoldierInputView;
  InstallControlServices(control);
  CMultiplayer* layer = MPCurrent();
  layer->role_ = host ? 1 : 0;
  // Everything undone, whatever was reached, before the program ends.
  auto finish = [&](int code, const char* why) {
    if (why != nullptr) std::fprintf(stderr, "%s: %s\n", argv[1], why);
    layer->Stop();
    SetUnitEventHandler(nullptr);
    CoUninitialize();
    UnloadUnitsLevel();
    StopGameModules();
    EngineShutdown();
    DestroyWindow(window);
    SetRegistryFolder(nullptr);
    std::filesystem::remove_all(folder);
    return code;
  };
  if (layer->Start(&kPeerApplication, port) != 0) return finish(5, "the session layer did not start");
  if (host) {
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey);
    key.SetString("HostPort", std::to_string(port).c_str());
    if (layer->StartSession(0) != 0) return finish(6, "the session was not hosted");
    if (!WaitFor(layer, [&] { return layer->session_->GetServer()->GetPlayerCount() >= 2; }, 30000))
      return finish(7, "no client joined");
  } else {
    const std::string text = "127.0.0.1:" + std::to_string(port);
    bool found = false;
    for (int attempt = 0; attempt < 15 && !found; ++attempt) {
      layer->EnumHosts(text.c_str(), 8);
      found = WaitFor(layer, [&] { return !layer->hostList_.empty(); }, 2000);
      if (!found) layer->StopEnumHosts();
    }
    if (!found) return finish(8, "no host found");
    layer->StopEnumHosts();
    if (layer->StartSession(0) != 0) return finish(9, "the host refused the connection");
    if (!WaitFor(layer, [&] { return layer->IsClient(); }, 10000)) return finish(10, "not connected");
  }
  // Both in play with the level's objects numbered alike.
  layer->state_ = MPS_PLAYING;
  layer->SetRequestedState(MPS_PLAYING);
  layer->levelReady_ = true;
  layer->networkGame_ = true;
  layer->lists_.Clear();
  BuildUnitReplicationLists(layer->lists_);
  std::fprintf(stderr, "%s: in play, %d soldiers, %d features\n", argv[1], layer->lists_.Count(1),
               layer->lists_.Count(2));

  int lost = 0;
  if (host) {
    for (int frame = 1; frame <= frames; ++frame) {
      const bool near = WaitFor(layer, [&] {
        std::ifstream in(ackFile);
        int acked = 0;
        return (in >> acked) && acked >= frame;
      }, 30000);
      if (!near) return finish(12, "the client stopped following");
      layer->Update();
      g_frame = frame;
      if (g_chargesRun) ChargesHostScript(frame);
      else HostScript(frame);
      EngineFrameStep();
      WatchCharges();
      // The dump shows the world after the soldiers' updates (the
      // scheduler's thinking after them goes out with the next frame); the
      // frame before a dump's frame is dumped as well (a change made after a
      // soldier's own update, by another's, leaves with the next frame).
      if (frame % 15 == 0 || frame % 15 == 14) Dump(dump, frame);
      if (g_HLOScheduler != nullptr) g_HLOScheduler->Update();
      CGameMessage marker(GSK_TEXT);
      marker.slot = 0;
      const std::string text = "FRAME " + std::to_string(frame) + " " + std::to_string(UnitMessagesSent());
      marker.SetText(text.c_str());
      layer->SendMessage(marker, 0, 1, 0, 0);
      layer->session_->FlushSend();
    }
    // The host stays until the client has stepped its last frame and left.
    if (!WaitFor(layer, [&] { return layer->session_->GetServer()->GetPlayerCount() < 2; }, 300000))
      std::fprintf(stderr, "the client did not leave\n");
  } else {
    for (int frame = 1; frame <= frames + 1; ++frame) {
      // What the host's frame n - 1 brings is received for this frame.
      g_frame = frame;
      // What the transport dropped of the host's unguaranteed messages (a
      // loaded machine's transport sheds them) is not waited for again.
      const auto allIn = [frame] {
        return g_markedFrame >= frame - 1 && UnitMessagesReceived() + g_dropped >= g_markedCount;
      };
      // A loaded machine can hold the host back longer than the wait for
      // the frame's messages: its guaranteed mark is then waited for on its
      // own (the host itself gives up on a client 30 s behind).
      if (frame >= 2 && !WaitFor(layer, allIn, 5000) &&
          !(WaitFor(layer, [frame] { return g_markedFrame >= frame - 1; }, 60000) && WaitFor(layer, allIn, 5000))) {
        if (g_markedFrame >= frame - 1 && layer->IsClient()) {
          // The host's guaranteed mark of the frame came after them: the
          // missing ones were dropped.
          g_dropped = g_markedCount - UnitMessagesReceived();
          g_lastDropFrame = frame;
          std::fprintf(stderr, "frame %d: %u of the host's unguaranteed messages dropped so far\n", frame, g_dropped);
        } else {
          ++lost;
          std::fprintf(stderr, "frame %d: the host's frame %d not all received (%u of %u)\n", frame, frame - 1,
                       UnitMessagesReceived(), g_markedCount);
          if (!layer->IsClient() || lost >= 3) return finish(11, "the host's frames stopped coming");
        }
      }
      if (g_chargesRun) ChargesClientScript(frame);
      else ClientScript(frame);
      EngineFrameStep();
      WatchCharges();
      if (g_HLOScheduler != nullptr) g_HLOScheduler->Update();
      layer->session_->FlushSend();
      if ((frame - 1) % 15 == 0 && frame > 1) Dump(dump, frame);
      {
        std::ofstream ack(ackFile + ".part");
        ack << frame << "\n";
      }
      std::filesystem::rename(ackFile + ".part", ackFile);
    }
  }
  if (g_chargesRun) DumpCharges(dump);
  for (const auto& [id, d] : g_deaths) dump << "K " << id << " " << d.first << " " << d.second << "\n";
  dump << "END " << lost << " dropped " << g_dropped << " sent " << UnitMessagesSent() << " received " << UnitMessagesReceived() << "\n";
  dump.close();
  return finish(lost == 0 ? 0 : 11, lost == 0 ? nullptr : "frames of the host were not all received");
}
