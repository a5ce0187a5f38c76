// The units level on two machines: a host and a client, each a process of
// its own on 127.0.0.1, in the playing state of a network session.  The
// host plays the fight for 30 s of fixed 33 ms frames; every 15 frames both
// dump the replicated state, and the host's frame n is compared with the
// client's frame n + 1 (the frame a message takes): soldiers within 4 units
// once they have stood still, every other field equal, the same features
// destroyed, each vehicle's health (as its damage travels, in whole units),
// damage levels, state, wreck, throttle (as it travels, in tenths) and
// riders the same and its place within the
// way it went in a frame (a soldier boards the squad's jeep, the jeep is
// hit, the soldier leaves it; the client's player boards it, drives it by
// its input messages, and the host destroys it: the driver bails out on both
// machines); and every kind of the units' messages was seen on the wire.
// Every death runs once on each machine, the host's first: a guard whom the
// client's soldier's blast strikes on the client before it strikes him on
// the host dies on the client only on the host's word.
// A loaded machine's transport may drop the host's unguaranteed messages;
// what a dropped message changed comes back with the object's next full
// refresh, so a frame within a refresh of a drop the client found is not
// compared.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8/dplay8_counters.h"

#ifndef HALBERD_UNITS_NET_PEER
#error "the peer program's path is given by the build"
#endif

namespace {

constexpr int kFrames = 900;
// The squad's jeep, which the host's sniper boards and leaves and which is
// hit, and which the client's soldier drives until it is destroyed.
constexpr int kSquadJeep = 131;
constexpr int kClientSoldier = 100;
// The guard the client's soldier's blast strikes, on the client at the
// first frame and on the host at the second.
constexpr int kBlastedGuard = 123;
constexpr int kClientBlastFrame = 170;
constexpr int kHostBlastFrame = 200;
// How far from its vehicle's place a rider's seat may be.
constexpr float kSeatReach = 150.0f;
// The frames within which every object has sent its full state again (a
// full refresh every 500 ms, 16 frames of 33 ms), and one more for the way.
constexpr int kRefreshFrames = 17;

struct SoldierRow {
  float x = 0, y = 0, z = 0, heading = 0;
  int movement = 0, animMode = 0, upper = 0, stance = 0;
  float health = 0;
  int killed = 0;
  int fired = 0;  // fired within the last second (host)
};

// The throttle as it travels: in tenths.
float SentThrottle(float throttle) { return std::nearbyint(throttle * 10.0f) / 10.0f; }

struct VehicleRow {
  float health = 0;
  int damage[3] = {};
  int state = 0;
  float throttle = 0;
  float x = 0, y = 0, z = 0, heading = 0;
  int wrecked = 0;
  std::vector<int> seats;  // the rider's id in each seat, -1 empty
  // The client's row against the host's: every field but the place, the
  // throttle as it travels, and the health as its hits travel (each hit in
  // whole units, rounded: `hits` hits make up to half a unit each of
  // difference).
  bool Follows(const VehicleRow& host, int hits) const {
    return std::fabs(health - host.health) <= 0.5f * static_cast<float>(hits) + 0.001f &&
           std::equal(damage, damage + 3, host.damage) && state == host.state &&
           wrecked == host.wrecked && std::fabs(throttle - SentThrottle(host.throttle)) < 0.001f &&
           seats == host.seats;
  }
  float DistanceTo(const VehicleRow& o) const { return std::hypot(x - o.x, z - o.z); }
  bool Faces(const VehicleRow& o) const { return std::fabs(std::remainder(heading - o.heading, 360.0f)) <= 0.11f; }
  bool Carries(int soldier) const { return std::find(seats.begin(), seats.end(), soldier) != seats.end(); }
};

struct Frame {
  int lastDrop = 0;  // the client's frame of the last drop it found (0: none)
  std::map<int, SoldierRow> soldiers;
  std::map<int, VehicleRow> vehicles;
  std::map<int, int> features;
};

struct Death {
  int count = 0;
  int frame = 0;  // of the first
};

struct Dump {
  std::map<int, Frame> frames;
  std::map<int, Death> deaths;  // by soldier, the deaths the mission heard of
  std::string end;
};

Dump Read(const std::filesystem::path& path) {
  Dump d;
  std::ifstream in(path);
  std::string line;
  Frame* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "F") {
      int n = 0;
      s >> n;
      current = &d.frames[n];
      s >> current->lastDrop;
    } else if (tag == "S" && current != nullptr) {
      int id = 0;
      SoldierRow r;
      s >> id >> r.x >> r.y >> r.z >> r.heading >> r.movement >> r.animMode >> r.upper >> r.stance >> r.health >>
          r.killed >> r.fired;
      current->soldiers[id] = r;
    } else if (tag == "V" && current != nullptr) {
      int id = 0;
      VehicleRow r;
      s >> id >> r.health >> r.damage[0] >> r.damage[1] >> r.damage[2] >> r.state >> r.throttle >> r.x >> r.y >> r.z >>
          r.heading >> r.wrecked;
      for (int rider = 0; s >> rider;) r.seats.push_back(rider);
      current->vehicles[id] = r;
    } else if (tag == "D" && current != nullptr) {
      int id = 0, destroyed = 0;
      s >> id >> destroyed;
      current->features[id] = destroyed;
    } else if (tag == "K") {
      int id = 0;
      Death death;
      s >> id >> death.count >> death.frame;
      d.deaths[id] = death;
    } else if (tag == "END") {
      d.end = line;
    }
  }
  return d;
}

// Starts the peer in the background; its status is written to `status` when it ends.
bool StartPeer(const std::string& role, std::uint16_t port, const std::filesystem::path& folder,
               const std::filesystem::path& streams, int frames = kFrames, const std::string& run = "") {
  const std::filesystem::path dump = folder / (role + ".txt"), log = folder / (role + ".log"),
                              status = folder / (role + ".status"), pid = folder / (role + ".pid"),
                              ack = folder / "client.ack";
  // The sanitizer's options go on from the test's own (the test runner may
  // preload a library ahead of the sanitizer's runtime, which it is told to accept).
  const std::string command = "(SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null HALBERD_TEST=1 "
                              "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0:verify_asan_link_order=0\" '"
                              HALBERD_UNITS_NET_PEER "' " +
                              role + " " + std::to_string(port) + " " + std::to_string(frames) + " '" +
                              dump.string() + "' '" + streams.string() + "' '" + ack.string() + "' " + run + " > '" +
                              log.string() + "' 2>&1 & echo $! > '" + pid.string() + "'; wait $!; echo $? > '" +
                              status.string() + "') &";
  return std::system(command.c_str()) == 0;
}

// The peer's exit status once it has ended; -1 after `seconds`.
int WaitStatus(const std::filesystem::path& status, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(status);
    int code = -1;
    if (in >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

std::string Tail(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (line.find("not built yet") == std::string::npos) lines.push_back(line);
  std::string out;
  for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// The health as it travels: whole units, held within 0..1023.
float Sent(float health) { return std::fmin(std::fmax(std::trunc(health), 0.0f), 1023.0f); }

// Whether what the client had at `frame` may still miss a change a dropped
// message carried.
bool WithinRefreshOfADrop(int frame, const Frame& client) {
  return client.lastDrop > 0 && frame - client.lastDrop < kRefreshFrames;
}

// Both peers run to their end (each killed when it outlives the wait);
// false with their logs when either failed.
::testing::AssertionResult RunPeers(const std::filesystem::path& folder, int frames, const std::string& run) {
  const std::uint16_t port = DPlay8FindFreePort();
  if (port == 0) return ::testing::AssertionFailure() << "no free port";
  if (!StartPeer("host", port, folder, folder / "host_streams", frames, run) ||
      !StartPeer("client", port, folder, folder / "streams", frames, run))
    return ::testing::AssertionFailure() << "the peers were not started";
  const int clientStatus = WaitStatus(folder / "client.status", 500);
  const int hostStatus = WaitStatus(folder / "host.status", 60);
  for (const char* role : {"host", "client"}) {
    long pid = 0;
    std::ifstream(folder / (std::string(role) + ".pid")) >> pid;
    if (pid > 0 && (role == std::string("host") ? hostStatus : clientStatus) < 0)
      std::system(("kill -9 " + std::to_string(pid) + " 2>/dev/null").c_str());
  }
  if (hostStatus != 0) return ::testing::AssertionFailure() << "host " << hostStatus << "\n" << Tail(folder / "host.log");
  if (clientStatus != 0)
    return ::testing::AssertionFailure() << "client " << clientStatus << "\n" << Tail(folder / "client.log");
  return ::testing::AssertionSuccess();
}

// What a machine saw of a charge: the frame it was armed there (0: never),
// how often it went off and was defused there, and the first frame of each.
struct ChargeSeen {
  int armed = 0, explosions = 0, exploded = 0, defusals = 0, defused = 0;
};

std::map<std::string, ChargeSeen> ReadCharges(const std::filesystem::path& path) {
  std::map<std::string, ChargeSeen> seen;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag, name;
    ChargeSeen c;
    if ((s >> tag) && tag == "C" && (s >> name >> c.armed >> c.explosions >> c.exploded >> c.defusals >> c.defused))
      seen[name] = c;
  }
  return seen;
}

// Charges in a network game, on two machines: the host's player plants
// charge A and the client's player charge B; the host's player then defuses
// B; the client's player plants charge C and sets it off with his detonator.
// Each charge is armed on both machines; A and C go off once on each, on
// the client only after the host (whose word sets them off there); B is
// defused on each and goes off nowhere.
TEST(UnitsTwoMachines, ChargesPlantedByEitherPlayerAreArmedEverywhereAndTheHostsPlayerDefuses) {
  constexpr int kChargeFrames = 500;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("units_two_machines_charges_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "streams");
  ASSERT_TRUE(RunPeers(folder, kChargeFrames, "charges"));
  std::map<std::string, ChargeSeen> seen[2] = {ReadCharges(folder / "host.txt"), ReadCharges(folder / "client.txt")};
  const char* machines[2] = {"host", "client"};
  const struct {
    const char* charge;
    int explosions, defusals;
  } cases[] = {{"A", 1, 0}, {"B", 0, 1}, {"C", 1, 0}};
  for (const auto& c : cases)
    for (int m = 0; m < 2; ++m) {
      ASSERT_EQ(seen[m].count(c.charge), 1u) << machines[m] << " " << c.charge;
      const ChargeSeen& at = seen[m][c.charge];
      EXPECT_GT(at.armed, 0) << c.charge << " never armed on the " << machines[m];
      EXPECT_EQ(at.explosions, c.explosions) << c.charge << " on the " << machines[m];
      EXPECT_EQ(at.defusals, c.defusals) << c.charge << " on the " << machines[m];
    }
  // The client sets A and C off on the host's word only: after the host did.
  for (const char* charge : {"A", "C"}) EXPECT_GT(seen[1][charge].exploded, seen[0][charge].exploded) << charge;
  if (HasFailure())
    for (const char* role : machines)
      std::fprintf(stderr, "%s:\n%s", role, Tail(folder / (std::string(role) + ".log")).c_str());
  std::filesystem::remove_all(folder);
}

TEST(UnitsTwoMachines, TheClientsWorldFollowsTheHostsFightFrameByFrame) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("units_two_machines_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "streams");
  ASSERT_TRUE(RunPeers(folder, kFrames, ""));

  const Dump host = Read(folder / "host.txt");
  const Dump client = Read(folder / "client.txt");
  ASSERT_EQ(host.frames.size(), static_cast<std::size_t>(2 * kFrames / 15));
  ASSERT_EQ(client.frames.size(), static_cast<std::size_t>(kFrames / 15));

  int framesCompared = 0, framesAfterDrops = 0;
  int compared = 0, settledCompared = 0, killedSeen = 0, destroyedSeen = 0, ridersSeen = 0, drivenSeen = 0,
      seatedMovingSeen = 0;
  const Frame* before = nullptr;
  const Frame* twoBefore = nullptr;
  // By vehicle, the hits the host's dumps show so far (each fall of its
  // health from one dump to the next counts one), and its last health.
  std::map<int, int> vehicleHits;
  std::map<int, float> vehicleHealth;
  for (const auto& [n, h] : host.frames) {
    for (const auto& [id, hv] : h.vehicles) {
      if (vehicleHealth.count(id) != 0 && hv.health < vehicleHealth[id]) ++vehicleHits[id];
      vehicleHealth[id] = hv.health;
    }
    if (n % 15 != 0) continue;
    // The host's frame before: a change another soldier's update made after
    // this one's own leaves a frame later.
    const Frame& previous = host.frames.at(n - 1);
    auto c = client.frames.find(n + 1);
    ASSERT_NE(c, client.frames.end()) << "the client's frame " << n + 1;
    ASSERT_EQ(c->second.soldiers.size(), h.soldiers.size());
    if (WithinRefreshOfADrop(n + 1, c->second)) {
      ++framesAfterDrops;
      twoBefore = before;
      before = &h;
      continue;
    }
    ++framesCompared;
    for (const auto& [id, hs] : h.soldiers) {
      const SoldierRow& cs = c->second.soldiers.at(id);
      const SoldierRow& ps = previous.soldiers.at(id);
      const std::string where = "frame " + std::to_string(n) + " soldier " + std::to_string(id);
      auto same = [&](int SoldierRow::*field) { return cs.*field == hs.*field || cs.*field == ps.*field; };
      EXPECT_TRUE(same(&SoldierRow::killed)) << where << " killed " << cs.killed << " host " << hs.killed;
      // The client's copy of the blast wore the guard down there and
      // startled him; the host's refreshes bring him back to the host's word.
      if (id == kBlastedGuard && n + 1 >= kClientBlastFrame && n < kHostBlastFrame + kRefreshFrames) {
        killedSeen += hs.killed;
        continue;
      }
      EXPECT_TRUE(cs.health == Sent(hs.health) || cs.health == Sent(ps.health))
          << where << " health " << cs.health << " host " << hs.health;
      EXPECT_TRUE(same(&SoldierRow::stance)) << where << " stance " << cs.stance << " host " << hs.stance;
      EXPECT_TRUE(same(&SoldierRow::movement)) << where << " movement " << cs.movement << " host " << hs.movement;
      EXPECT_TRUE(same(&SoldierRow::animMode)) << where << " animation mode " << cs.animMode << " host " << hs.animMode;
      // A shot asks the client's upper body to aim until the host's next refresh.
      if (hs.fired == 0 && ps.fired == 0) {
        EXPECT_TRUE(same(&SoldierRow::upper)) << where << " upper body " << cs.upper << " host " << hs.upper;
      }
      killedSeen += hs.killed;
      ++compared;
      // Once the host's soldier has stood still for two dumps, the client's
      // stands within 4 of it, facing the same way.
      if (before != nullptr && twoBefore != nullptr) {
        const SoldierRow& b = before->soldiers.at(id);
        const SoldierRow& bb = twoBefore->soldiers.at(id);
        const bool still = b.x == hs.x && b.z == hs.z && bb.x == hs.x && bb.z == hs.z && b.heading == hs.heading &&
                           ps.heading == hs.heading;
        if (still) {
          const float d = std::hypot(cs.x - hs.x, cs.z - hs.z);
          EXPECT_LE(d, 4.0f) << where << " host " << hs.x << "," << hs.z << " client " << cs.x << "," << cs.z;
          EXPECT_NEAR(std::remainder(cs.heading - hs.heading, 360.0f), 0.0f, 0.11f) << where;
          ++settledCompared;
        }
      }
    }
    for (const auto& [id, destroyed] : h.features) {
      EXPECT_TRUE(c->second.features.at(id) == destroyed || c->second.features.at(id) == previous.features.at(id))
          << "frame " << n << " feature " << id;
      destroyedSeen += destroyed;
    }
    for (const auto& [id, hv] : h.vehicles) {
      const VehicleRow& cv = c->second.vehicles.at(id);
      const VehicleRow& pv = previous.vehicles.at(id);
      EXPECT_TRUE(cv.Follows(hv, vehicleHits[id]) || cv.Follows(pv, vehicleHits[id]))
          << "frame " << n << " vehicle " << id << " health " << cv.health << " host " << hv.health << ", state "
          << cv.state << " host " << hv.state << ", throttle " << cv.throttle << " host " << hv.throttle
          << ", wreck " << cv.wrecked << " host " << hv.wrecked << ", " << cv.seats.size() << " seats";
      // Where the host had it, give or take the way it went in the frame
      // (and the whole units its place travels in).
      EXPECT_LE(cv.DistanceTo(hv), hv.DistanceTo(pv) + 2.0f)
          << "frame " << n << " vehicle " << id << " client " << cv.x << "," << cv.z << " host " << hv.x << ","
          << hv.z;
      // Facing the host's way (in tenths, as the heading travels).
      EXPECT_TRUE(cv.Faces(hv) || cv.Faces(pv))
          << "frame " << n << " vehicle " << id << " heading " << cv.heading << " host " << hv.heading;
      for (int rider : hv.seats) {
        if (rider < 0) continue;
        ++ridersSeen;
        // A rider sits in its seat on both machines: where its vehicle is,
        // within the body's reach, as the vehicle moves.
        if (!cv.Carries(rider)) continue;
        const SoldierRow& hr = h.soldiers.at(rider);
        const SoldierRow& cr = c->second.soldiers.at(rider);
        EXPECT_LE(std::hypot(hr.x - hv.x, hr.z - hv.z), kSeatReach) << "frame " << n << " rider " << rider << " host";
        EXPECT_LE(std::hypot(cr.x - cv.x, cr.z - cv.z), kSeatReach) << "frame " << n << " rider " << rider << " client";
        if (hv.DistanceTo(pv) > 1.0f) ++seatedMovingSeen;
      }
      if (id == kSquadJeep && hv.Carries(kClientSoldier) && cv.Carries(kClientSoldier) && hv.seats.front() ==
          kClientSoldier)
        ++drivenSeen;
    }
    twoBefore = before;
    before = &h;
  }
  if (framesAfterDrops > 0)
    std::printf("%d of %d frames within a refresh of a dropped message, not compared\n", framesAfterDrops,
                framesAfterDrops + framesCompared);
  // Most frames are compared, however loaded the machine.
  EXPECT_GE(framesCompared, 2 * framesAfterDrops) << framesAfterDrops << " frames within a refresh of a drop";
  EXPECT_GT(compared, 0);
  EXPECT_GT(settledCompared, 0) << "no soldier stood still long enough to compare its place";
  EXPECT_GT(killedSeen, 0) << "the fight killed no one";
  EXPECT_GT(destroyedSeen, 0) << "no crate was destroyed";
  EXPECT_GT(ridersSeen, 0) << "nobody rode a vehicle";
  EXPECT_GT(drivenSeen, 0) << "the client's soldier never sat at the jeep's wheel on both machines";
  EXPECT_GT(seatedMovingSeen, 0) << "nobody rode a moving vehicle";
  // The jeep's hit reached the client: its health at the end is below the start's on both.
  const auto first = host.frames.begin()->second.vehicles, last = host.frames.rbegin()->second.vehicles;
  const auto clientLast = client.frames.rbegin()->second.vehicles;
  ASSERT_TRUE(first.count(kSquadJeep) && last.count(kSquadJeep) && clientLast.count(kSquadJeep));
  const VehicleRow& jeepAtStart = first.at(kSquadJeep);
  const VehicleRow& jeepAtEnd = last.at(kSquadJeep);
  const VehicleRow& clientJeepAtEnd = clientLast.at(kSquadJeep);
  // The values the state messages carry, unless a drop may still hide one.
  const bool endCompared = !WithinRefreshOfADrop(client.frames.rbegin()->first, client.frames.rbegin()->second);
  EXPECT_LT(jeepAtEnd.health, jeepAtStart.health);
  if (endCompared) {
    EXPECT_EQ(clientJeepAtEnd.health, jeepAtEnd.health);
  }
  // Driven by the client's input: far from where it was parked, on both
  // machines at the same place; a wreck on both, nobody aboard.
  EXPECT_GT(jeepAtEnd.DistanceTo(jeepAtStart), 1000.0f) << "the jeep was not driven";
  if (endCompared) {
    EXPECT_LE(clientJeepAtEnd.DistanceTo(jeepAtEnd), 2.0f);
    EXPECT_TRUE(clientJeepAtEnd.Faces(jeepAtEnd)) << clientJeepAtEnd.heading << " host " << jeepAtEnd.heading;
  }
  EXPECT_EQ(jeepAtEnd.wrecked, 1);
  EXPECT_EQ(clientJeepAtEnd.wrecked, 1);
  for (const VehicleRow* row : {&jeepAtEnd, &clientJeepAtEnd})
    for (int rider : row->seats) EXPECT_EQ(rider, -1) << "a rider in the wreck";
  // The driver bailed out alive on both and stands at the same place.
  const SoldierRow& hostDriver = host.frames.rbegin()->second.soldiers.at(kClientSoldier);
  const SoldierRow& clientDriver = client.frames.rbegin()->second.soldiers.at(kClientSoldier);
  EXPECT_GT(hostDriver.health, 0.0f);
  EXPECT_EQ(hostDriver.killed, 0);
  EXPECT_EQ(clientDriver.killed, 0);
  if (endCompared) {
    EXPECT_EQ(clientDriver.health, Sent(hostDriver.health));
    EXPECT_LE(std::hypot(clientDriver.x - hostDriver.x, clientDriver.z - hostDriver.z), 4.0f);
  }
  EXPECT_GT(std::hypot(hostDriver.x - jeepAtEnd.x, hostDriver.z - jeepAtEnd.z), 100.0f) << "not out of the wreck";

  // Each death ran once on each machine, and on the client only those the
  // host's word brought: the blasted guard's only after the host's blast,
  // though the client's copy of the blast struck him 30 frames earlier.
  ASSERT_TRUE(host.deaths.count(kBlastedGuard)) << "the blast killed nobody on the host";
  EXPECT_EQ(host.deaths.at(kBlastedGuard).frame, kHostBlastFrame);
  ASSERT_TRUE(client.deaths.count(kBlastedGuard)) << "the host's kill never reached the client";
  EXPECT_GT(client.deaths.at(kBlastedGuard).frame, kHostBlastFrame)
      << "the client ran the death before the host decided it (its blast came at " << kClientBlastFrame << ")";
  for (const Dump* machine : {&host, &client})
    for (const auto& [id, death] : machine->deaths)
      EXPECT_EQ(death.count, 1) << (machine == &host ? "host" : "client") << " soldier " << id;
  std::set<int> hostDead, clientDead;
  for (const auto& [id, death] : host.deaths) hostDead.insert(id);
  for (const auto& [id, death] : client.deaths) clientDead.insert(id);
  EXPECT_EQ(clientDead, hostDead);

  // Every kind the level's objects send was on the wire: the client keeps
  // what it received from the host, the host what came from the client.
  std::set<int> kinds;
  for (const auto& dir : {folder / "streams", folder / "host_streams"})
    if (std::filesystem::exists(dir))
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        kinds.insert(std::atoi(name.c_str() + 4));
      }
  for (int kind : {17, 20, 21, 22, 24, 28, 29, 30}) EXPECT_TRUE(kinds.count(kind)) << "kind " << kind << " never seen";
  // What each machine said, for a failure's reader.
  if (HasFailure())
    for (const char* role : {"host", "client"})
      std::fprintf(stderr, "%s:\n%s", role, Tail(folder / (std::string(role) + ".log")).c_str());
  // The soldiers' messages received go on as seeds of their fuzz target.
  const std::filesystem::path seeds = std::filesystem::temp_directory_path() / "halberd_soldier_streams";
  std::filesystem::create_directories(seeds);
  for (const auto& dir : {folder / "streams", folder / "host_streams"})
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const int kind = std::atoi(entry.path().filename().string().c_str() + 4);
      if (kind >= 17 && kind <= 24)
        std::filesystem::copy_file(entry.path(), seeds / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
  std::filesystem::remove_all(folder);
}

}  // namespace
