/*
 * Turns the session's settings, player records and player summaries into fixed-length byte blocks
 * and back, and decides which received values the game accepts. The Read and Write of a type walk
 * the same fields in the same order with filler bytes between them, so a change to one needs the
 * same change in the other and in kSize. Apart from ending the texts, reading takes the bytes as
 * they come; ranges are judged afterwards, by ApplyReceived for settings and by IsValid for the
 * other two.
 */
#include "net/mp/mp_records.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kLevelPlugins[6] = {"MP_Mission1.dll", "MP_Mission2.dll", "MP_Mission3.dll",
                                          "MP_Mission4.dll", "MP_Mission5.dll", "MP_Mission6.dll"};

// The last byte is overwritten whatever arrived, so a 20-byte field yields at most 19 characters
// even when the sender filled all 20.
void ReadText(ByteReader& in, char* field, std::size_t size) {
  in.Bytes(field, size);
  field[size - 1] = '\0';
}

// Writes exactly size bytes whatever the text's length, which keeps the later fields at their
// offsets; strnlen stops at size when the field has no terminator.
void WriteText(ByteWriter& out, const char* field, std::size_t size) {
  // Whatever follows the terminator goes out as zeros.
  const std::size_t length = strnlen(field, size);
  out.Bytes(field, length);
  for (std::size_t i = length; i < size; ++i) out.U8(0);
}

void Zeros(ByteWriter& out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.U8(0);
}

bool ValidTeam(std::uint8_t team) { return team == 0 || team == 1 || team == MPPlayerRecord::kNoTeam; }

}  // namespace

const char* MPLevelPluginName(int levelIndex) {
  if (levelIndex < 0) levelIndex = 0;
  return kLevelPlugins[levelIndex > 5 ? 5 : levelIndex];
}

int MPGameModeOfMissionType(int missionType) {
  // Type 0 gives mode 2 and type 2 gives mode 1; from type 3 on the mode equals the type.
  static constexpr int kModes[7] = {2, 0, 1, 3, 4, 5, 6};
  return missionType >= 0 && missionType < 7 ? kModes[missionType] : 2;
}

int MPArmyOfSide(int side) {
  // Sides 2 and 3 trade places: side 2 is army 3 and side 3 is army 2.
  static constexpr int kArmies[4] = {0, 1, 3, 2};
  return side >= 0 && side < 4 ? kArmies[side] : 0;
}

void MPCopyName(char* field, std::size_t capacity, const char* text) {
  if (capacity == 0) return;
  // Clearing first supplies the terminator that strncpy leaves out when it cuts, and zeros the
  // tail. It also means text must not lie inside field, or it is wiped before it is copied.
  std::memset(field, 0, capacity);
  if (text != nullptr) std::strncpy(field, text, capacity - 1);
}

void MPSettings::Defaults() {
  std::memset(this, 0, sizeof *this);
  MPCopyName(hostName, sizeof hostName, "Player");
  SetLevel(0);
  maxPlayers = 8;
  playerCount = 1;
  attackers = 0;
  defenders = 1;
  timeOption = 1;
  weaponCache = 1;
  respawn = 1;
  friendlyFire = 1;
}

void MPSettings::SetLevel(int index) {
  if (index < 0) index = 0;
  // An index of 300 is stored as 255, while the name comes from the last plug-in.
  levelIndex = static_cast<std::uint8_t>(index > 255 ? 255 : index);
  MPCopyName(levelName, sizeof levelName, MPLevelPluginName(index));
}

void MPSettings::Write(ByteWriter& out) const {
  out.U32(0);
  WriteText(out, hostName, sizeof hostName);
  out.U8(0);
  WriteText(out, sessionName, sizeof sessionName);
  WriteText(out, levelName, sizeof levelName);
  Zeros(out, 5);
  for (std::uint8_t v : {levelIndex, maxPlayers, playerCount, attackers, defenders, missionType, timeOption,
                         weaponCache, otSupport, respawn, friendlyFire})
    out.U8(v);
  out.U8(0);
  out.U32(requestedState);
  out.U32(seed);
}

bool MPSettings::Read(ByteReader& in) {
  // Checked before the first field, so a short block leaves the settings unchanged.
  if (!in.HasRoom(kSize)) return false;
  in.U32();
  ReadText(in, hostName, sizeof hostName);
  in.U8();
  ReadText(in, sessionName, sizeof sessionName);
  ReadText(in, levelName, sizeof levelName);
  in.Skip(5);
  for (std::uint8_t* v : {&levelIndex, &maxPlayers, &playerCount, &attackers, &defenders, &missionType, &timeOption,
                          &weaponCache, &otSupport, &respawn, &friendlyFire})
    *v = in.U8();
  in.U8();
  requestedState = in.U32();
  seed = in.U32();
  return in.Ok();
}

std::array<std::uint8_t, MPSettings::kSize> MPSettings::ToBytes() const {
  ByteWriter out;
  // One block for the whole record (the host's answer is made every frame).
  out.Data().reserve(kSize);
  Write(out);
  std::array<std::uint8_t, kSize> bytes{};
  // Relies on Write having produced exactly kSize bytes: 4 + 20 + 1 + 21 + 21 + 5 + 11 + 1 + 4 + 4
  // = 92.
  std::memcpy(bytes.data(), out.Data().data(), kSize);
  return bytes;
}

int MPSettings::ApplyReceived(const MPSettings& r) {
  int refused = 0;
  auto take = [&refused](std::uint8_t* field, std::uint8_t value, int low, int high) {
    if (value >= low && value <= high)
      *field = value;
    else
      ++refused;
  };
  // The temporary string bounds the read to the source field and gives MPCopyName a separate text,
  // since that function clears its target first.
  MPCopyName(hostName, sizeof hostName, std::string(r.hostName, strnlen(r.hostName, sizeof r.hostName)).c_str());
  MPCopyName(sessionName, sizeof sessionName,
             std::string(r.sessionName, strnlen(r.sessionName, sizeof r.sessionName)).c_str());
  if (r.levelIndex <= 5)
    SetLevel(r.levelIndex);
  else
    ++refused;
  // A received maximum of 1 or 9 keeps the local value and adds one to the count.
  take(&maxPlayers, r.maxPlayers, 2, 8);
  take(&playerCount, r.playerCount, 1, 8);
  take(&missionType, r.missionType, 0, 6);
  take(&timeOption, r.timeOption, 0, 4);
  take(&weaponCache, r.weaponCache, 0, 1);
  take(&otSupport, r.otSupport, 0, 1);
  take(&respawn, r.respawn, 0, 1);
  take(&friendlyFire, r.friendlyFire, 0, 1);
  take(&attackers, r.attackers, 0, 3);
  take(&defenders, r.defenders, 0, 3);
  // These two words have no range here, so they are taken as they are and do not affect the count.
  requestedState = r.requestedState;
  seed = r.seed;
  return refused;
}

void MPPlayerRecord::Empty(const char* defaultName) {
  std::memset(this, 0, sizeof *this);
  size = kSize;
  MPCopyName(name, sizeof name, defaultName);
  team = kNoTeam;
  pendingTeam = kNoTeam;
  pendingCharacter = kNoCharacter;
}

void MPPlayerRecord::Write(ByteWriter& out) const {
  out.U32(size);
  WriteText(out, name, sizeof name);
  out.U8(0);
  out.U8(team);
  out.U8(character);
  out.U8(dead);
  out.U32(deathTime);
  out.U32(deaths);
  out.U32(score);
  out.U32(state);
  out.U32(spawned);
  out.U8(pendingTeam);
  out.U8(pendingCharacter);
  Zeros(out, 2);
}

bool MPPlayerRecord::Read(ByteReader& in) {
  if (!in.HasRoom(kSize)) return false;
  size = in.U32();
  ReadText(in, name, sizeof name);
  in.U8();
  team = in.U8();
  character = in.U8();
  dead = in.U8();
  deathTime = in.U32();
  deaths = in.U32();
  score = in.U32();
  state = in.U32();
  spawned = in.U32();
  pendingTeam = in.U8();
  pendingCharacter = in.U8();
  in.Skip(2);
  return in.Ok();
}

bool MPPlayerRecord::IsValid() const {
  // Team 2 fails although it lies between accepted values, and character 255 passes only as a
  // pending one.
  return ValidTeam(team) && character <= 3 && state <= 2 && ValidTeam(pendingTeam) &&
         (pendingCharacter <= 3 || pendingCharacter == kNoCharacter);
}

// Dropping deathTime and spawned accounts for the 8 bytes between 52 and 44. The dead flag is
// dropped too, and filler takes its place in the block.
PlayerSummary PlayerSummary::Of(const MPPlayerRecord& r) {
  PlayerSummary s{};
  s.size = kSize;
  MPCopyName(s.name, sizeof s.name, std::string(r.name, strnlen(r.name, sizeof r.name)).c_str());
  s.team = r.team;
  s.character = r.character;
  s.deaths = r.deaths;
  s.score = r.score;
  s.state = r.state;
  s.pendingTeam = r.pendingTeam;
  s.pendingCharacter = r.pendingCharacter;
  return s;
}

void PlayerSummary::Write(ByteWriter& out) const {
  out.U32(size);
  WriteText(out, name, sizeof name);
  out.U8(team);
  out.U8(character);
  Zeros(out, 2);
  out.U32(deaths);
  out.U32(score);
  out.U32(state);
  out.U8(pendingTeam);
  out.U8(pendingCharacter);
  Zeros(out, 2);
}

bool PlayerSummary::Read(ByteReader& in) {
  if (!in.HasRoom(kSize)) return false;
  size = in.U32();
  ReadText(in, name, sizeof name);
  team = in.U8();
  character = in.U8();
  in.Skip(2);
  deaths = in.U32();
  score = in.U32();
  state = in.U32();
  pendingTeam = in.U8();
  pendingCharacter = in.U8();
  in.Skip(2);
  return in.Ok();
}

bool PlayerSummary::IsValid() const {
  return ValidTeam(team) && character <= 3 && state <= 2 && ValidTeam(pendingTeam) &&
         (pendingCharacter <= 3 || pendingCharacter == MPPlayerRecord::kNoCharacter);
}
