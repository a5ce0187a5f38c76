// The soldier's five messages on the wire: one message of each kind against
// a bit string written out by hand from the layouts, each kind written and
// read back field by field, the clamps that keep values from wrapping, and
// streams cut short or naming unknown codes.
#include "units/soldier/grunt_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "net/bits/bit_stream.h"
#include "platform/win32/debug_output.h"

namespace {

// A hand-written bit string: fields separated by spaces, each written as a
// binary number (most significant digit first, as one writes numbers); the
// stream holds each field from its least significant bit up.
std::string StreamOrder(const std::string& fields) {
  std::istringstream in(fields);
  std::string field, out;
  while (in >> field) out.append(field.rbegin(), field.rend());
  return out;
}

// The stream's bits in order, as '0'/'1'.
std::string BitsOf(CBitStream& s) {
  std::string out;
  EXPECT_TRUE(s.Begin(CBitStream::MODE_READ));
  std::uint32_t b = 0;
  for (std::uint32_t i = 0; i < s.GetBitCount(); ++i) {
    s.ReadBits(&b, 1);
    out.push_back(b ? '1' : '0');
  }
  s.End();
  return out;
}

std::string Written(CNetMessage& m) {
  CBitStream s;
  EXPECT_TRUE(m.Write(s));
  return BitsOf(s);
}

// Writes the message and positions a stream after its framing for Read.
bool WriteAndSkipFraming(CNetMessage& m, CBitStream& s, std::uint32_t* type) {
  if (!m.Write(s) || !s.Begin(CBitStream::MODE_READ)) return false;
  std::uint32_t flag = 1;
  return s.ReadBits(&flag, 1) && flag == 0 && s.ReadBits(type, 5);
}

TEST(GruntMessages, OneMessageOfEachKindMatchesItsLayoutBitForBit) {
  GruntStateMsg state;
  state.sequence = 6;  // low two bits travel: 10
  state.index = 3;
  state.flags = GSF_MOVEMENT_STATE | GSF_POSITION | GSF_HEALTH | GSF_STANCE;
  state.mark = 1;
  state.killed = 1;
  state.movementState = 21;
  state.position[0] = 5.9f;   // truncated to 5
  state.position[1] = -2.0f;  // two's complement in 17 bits
  state.position[2] = 1000.0f;
  state.health = 77.0f;
  state.stance = 5;
  state.heading = 123.4f;  // not flagged: does not travel
  EXPECT_EQ(Written(state), StreamOrder("0 10001 10 0011 01100101 1 0 1 0 00010101 "
                                        "00000000000000101 11111111111111110 00000001111101000 "
                                        "0001001101 101"));

  GruntStateMsg full;
  full.index = 15;
  full.flags = GSF_ALL;
  full.heading = 359.95f;  // 3599: truncated, as every scaled float (rounded, it would be 3600)
  full.rotation[0] = -1.5f;
  full.rotation[1] = 0.0f;
  full.rotation[2] = 2.35f;  // 23
  full.upperBodyState = 14;
  full.animMode = 1;
  full.health = 1023.0f;
  EXPECT_EQ(Written(full), StreamOrder("0 10001 00 1111 11111111 0 0 0 0 00000000 00001110 "
                                       "00000000000000000 00000000000000000 00000000000000000 "
                                       "0111000001111 1111110001 0000000000 0000010111 1111111111 01 000"));

  // Code 2 to the host: item 12, fire mode 8, value 8.
  GruntEventToHostMsg toHost;
  toHost.f.sender = 2;
  toHost.f.code = GE_ITEM_IN_HAND;
  toHost.f.objects[0] = 300;
  toHost.f.values[0] = 4;
  toHost.f.values[1] = 200;
  EXPECT_EQ(Written(toHost), StreamOrder("0 11000 0010 00000010 000100101100 00000100 11001000"));

  // Code 10 to the clients: vehicle 8, seat 8, value 8.
  GruntEventMsg toClients;
  toClients.f.sender = 9;
  toClients.f.code = GE_ENTER_VEHICLE;
  toClients.f.objects[0] = 1;
  toClients.f.values[0] = 3;
  toClients.f.values[1] = 2;
  EXPECT_EQ(Written(toClients), StreamOrder("0 10100 1001 00001010 00000001 00000011 00000010"));
  // Code 10 to the host carries nothing more: whatever the fields hold, the
  // next message's bits follow the code.
  GruntEventToHostMsg boardAsked;
  boardAsked.f = toClients.f;
  EXPECT_EQ(Written(boardAsked), StreamOrder("0 11000 1001 00001010"));

  // Flag B goes before flag A.
  GruntPairMsg pair;
  pair.first = 4;
  pair.second = 130;
  pair.flagB = 1;
  pair.flagD = 1;
  pair.value = 9;
  EXPECT_EQ(Written(pair), StreamOrder("0 10110 00000100 10000010 1 0 0 1 1001"));

  GruntItemMsg item;
  item.item = 7;
  item.position[0] = -1.0f;
  item.position[1] = 16.0f;
  item.position[2] = 65535.0f;
  item.rotation[0] = 90.0f;
  item.rotation[1] = -90.0f;
  item.rotation[2] = 0.0f;
  EXPECT_EQ(Written(item), StreamOrder("0 10101 00000111 11111111111111111 00000000000010000 01111111111111111 "
                                       "00000000001011010 11111111110100110 00000000000000000"));
}

TEST(GruntMessages, EachKindReadsBackTheValuesWritten) {
  // The state message with every flag and a table of values.
  // Angles come back truncated toward zero to whole tenths (the product
  // is taken in double precision: a float such as 51.1, a little below its
  // tenth, comes back as 51.0).
  struct StateCase {
    std::uint32_t flags;
    float position[3];
    float heading, headingRead;
    float rotation[3], rotationRead[3];
    float health;
  };
  const StateCase cases[] = {
      {GSF_ALL, {-65536.0f, 0.0f, 65535.0f}, 0.0f, 0.0f, {-51.2f, 0.0f, 51.1f}, {-51.2f, 0.0f, 51.0f}, 0.0f},
      {GSF_ALL, {1234.0f, -77.0f, 8.0f}, 359.95f, 359.9f, {10.5f, -3.35f, 0.15f}, {10.5f, -3.3f, 0.1f}, 1023.0f},
      {GSF_POSITION | GSF_HEADING, {-1.0f, 1.0f, 0.0f}, -180.0f, -180.0f, {}, {}, 0.0f},
      {GSF_HEADING | GSF_ROTATION, {}, -0.05f, 0.0f, {-0.09f, 0.09f, 7.25f}, {0.0f, 0.0f, 7.2f}, 0.0f},
  };
  for (const StateCase& c : cases) {
    GruntStateMsg w;
    w.sequence = 3;
    w.index = 11;
    w.flags = c.flags;
    w.damageBlock = 1;
    w.faceItem = 1;
    w.movementState = 114;
    w.upperBodyState = 25;
    w.animMode = 3;
    w.stance = 5;
    for (int i = 0; i < 3; ++i) w.position[i] = c.position[i], w.rotation[i] = c.rotation[i];
    w.heading = c.heading;
    w.health = c.health;
    CBitStream s;
    std::uint32_t type = 0;
    ASSERT_TRUE(WriteAndSkipFraming(w, s, &type));
    EXPECT_EQ(type, static_cast<std::uint32_t>(GMT_GRUNT_STATE));
    GruntStateMsg r;
    ASSERT_TRUE(r.Read(s));
    EXPECT_TRUE(s.IsReadAtEnd());
    EXPECT_EQ(r.sequence, 3u);
    EXPECT_EQ(r.index, 11u);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.damageBlock, 1u);
    EXPECT_EQ(r.faceItem, 1u);
    EXPECT_EQ(r.mark, 0u);
    EXPECT_EQ(r.killed, 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.position[i], c.position[i]);
    EXPECT_FLOAT_EQ(r.heading, c.headingRead);
    if (c.flags & GSF_ROTATION) {
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r.rotation[i], c.rotationRead[i]);
    }
    if (c.flags & GSF_HEALTH) {
      EXPECT_EQ(r.health, c.health);
    }
    if (c.flags == GSF_ALL) {
      EXPECT_EQ(r.movementState, 114u);
      EXPECT_EQ(r.upperBodyState, 25u);
      EXPECT_EQ(r.animMode, 3u);
      EXPECT_EQ(r.stance, 5u);
    } else {
      EXPECT_EQ(r.movementState, 0u) << "a field the flags leave out is not read";
    }
  }
  // Every event code both ways: the fields the layout carries come back,
  // the others read as 0.
  for (bool toHost : {true, false}) {
    for (std::uint32_t code = 0; code <= 21; ++code) {
      GruntEventMsg w(toHost);
      w.f.sender = 13;
      w.f.code = code;
      w.f.objects[0] = 200;
      w.f.objects[1] = 4000;
      w.f.values[0] = 170;
      w.f.values[1] = 77;
      CBitStream s;
      std::uint32_t type = 0;
      if (code == GE_DETONATE && toHost) w.f.objects[0] = 200;  // 8 bits
      ASSERT_TRUE(WriteAndSkipFraming(w, s, &type)) << code;
      EXPECT_EQ(type, toHost ? 24u : 20u);
      GruntEventMsg r(toHost);
      ASSERT_TRUE(r.Read(s));
      EXPECT_TRUE(s.IsReadAtEnd()) << "code " << code;
      EXPECT_EQ(r.f.sender, 13u);
      EXPECT_EQ(r.f.code, code);
      int bits = 12 + 6;
      for (int n = 0; n < GruntEventFieldCount(code, toHost); ++n) bits += GruntEventFieldBits(code, toHost, n);
      EXPECT_EQ(s.GetBitCount(), static_cast<std::uint32_t>(bits)) << "code " << code;
      const bool anyObject = r.f.objects[0] != 0 || r.f.objects[1] != 0;
      const bool anyValue = r.f.values[0] != 0 || r.f.values[1] != 0;
      if (GruntEventFieldCount(code, toHost) == 0) {
        EXPECT_FALSE(anyObject || anyValue) << "code " << code;
      }
      EXPECT_TRUE(r.f.objects[0] == 0 || r.f.objects[0] == 200) << "code " << code;
      EXPECT_TRUE(r.f.objects[1] == 0 || r.f.objects[1] == 4000) << "code " << code;
      EXPECT_TRUE(r.f.values[0] == 0 || r.f.values[0] == 170u) << "code " << code;
      EXPECT_TRUE(r.f.values[1] == 0 || r.f.values[1] == 77u) << "code " << code;
    }
  }
  GruntPairMsg pw;
  pw.first = 255;
  pw.second = 1;
  pw.flagA = 1;
  pw.flagC = 1;
  pw.value = 15;
  CBitStream ps;
  std::uint32_t type = 0;
  ASSERT_TRUE(WriteAndSkipFraming(pw, ps, &type));
  GruntPairMsg pr;
  ASSERT_TRUE(pr.Read(ps));
  EXPECT_EQ(pr.first, 255u);
  EXPECT_EQ(pr.second, 1u);
  EXPECT_EQ(pr.flagA, 1u);
  EXPECT_EQ(pr.flagB, 0u);
  EXPECT_EQ(pr.flagC, 1u);
  EXPECT_EQ(pr.flagD, 0u);
  EXPECT_EQ(pr.value, 15u);
  GruntItemMsg iw;
  iw.item = 200;
  iw.position[0] = 1500.0f;
  iw.position[1] = -20.0f;
  iw.position[2] = -1500.0f;
  iw.rotation[1] = 271.0f;
  CBitStream is;
  ASSERT_TRUE(WriteAndSkipFraming(iw, is, &type));
  GruntItemMsg ir;
  ASSERT_TRUE(ir.Read(is));
  EXPECT_EQ(ir.item, 200u);
  EXPECT_EQ(ir.position[0], 1500.0f);
  EXPECT_EQ(ir.position[1], -20.0f);
  EXPECT_EQ(ir.position[2], -1500.0f);
  EXPECT_EQ(ir.rotation[1], 271.0f);
}

TEST(GruntMessages, HealthAndPositionsAreHeldAtTheEndsOfTheirFieldsNeverWrapped) {
  auto roundTrip = [](float health, float x) {
    GruntStateMsg w;
    w.flags = GSF_HEALTH | GSF_POSITION;
    w.health = health;
    w.position[0] = x;
    CBitStream s;
    std::uint32_t type = 0;
    EXPECT_TRUE(WriteAndSkipFraming(w, s, &type));
    GruntStateMsg r;
    EXPECT_TRUE(r.Read(s));
    return std::pair<float, float>(r.health, r.position[0]);
  };
  // Every whole health 0..1023 travels exactly; fractions are lost.
  for (int h = 0; h <= 1023; ++h) ASSERT_EQ(roundTrip(static_cast<float>(h), 0.0f).first, static_cast<float>(h));
  EXPECT_EQ(roundTrip(99.75f, 0.0f).first, 99.0f);
  struct Case {
    float health, x;
    float wantHealth, wantX;
  };
  const Case cases[] = {
      {1100.0f, 65535.0f, 1023.0f, 65535.0f},    // 1100 would arrive as 76 wrapped
      {-5.0f, -65536.0f, 0.0f, -65536.0f},       // the limits of 17 signed bits travel
      {2000.0f, 70000.0f, 1023.0f, 65535.0f},    // beyond: held at the end
      {1023.5f, -90000.0f, 1023.0f, -65536.0f},
  };
  ResetPositionClampReport();
  for (const Case& c : cases) {
    const auto [health, x] = roundTrip(c.health, c.x);
    EXPECT_EQ(health, c.wantHealth) << c.health;
    EXPECT_EQ(x, c.wantX) << c.x;
  }
}

std::vector<std::string> g_positionClampTraces;
void CapturePositionClampTrace(const char* text, void*) { g_positionClampTraces.push_back(text); }

// A position held at the end of its field is said once in a run (the level's
// bounds should keep every soldier inside), however many messages carry one.
TEST(GruntMessages, APositionHeldAtTheFieldsEndIsReportedOnceAndOneInsideNever) {
  auto send = [](float x, float z) {
    GruntStateMsg w;
    w.flags = GSF_POSITION;
    w.position[0] = x;
    w.position[2] = z;
    CBitStream s;
    EXPECT_TRUE(w.Write(s));
  };
  auto reports = [] {
    int n = 0;
    for (const std::string& t : g_positionClampTraces) n += t.find("lies outside the network's range") != std::string::npos;
    return n;
  };
  g_positionClampTraces.clear();
  SetDebugOutputHook(CapturePositionClampTrace, nullptr);
  ResetPositionClampReport();
  struct Case {
    float x, z;
    int reports;  // said so far
  } cases[] = {
      {65535.0f, -65536.0f, 0}, {0.0f, 0.0f, 0},     {70000.0f, 0.0f, 1},
      {-90000.0f, 0.0f, 1},     {0.0f, 1e9f, 1},     {65535.0f, 10.0f, 1},
  };
  for (const Case& c : cases) {
    send(c.x, c.z);
    EXPECT_EQ(reports(), c.reports) << c.x << "," << c.z;
  }
  ASSERT_FALSE(g_positionClampTraces.empty());
  EXPECT_NE(g_positionClampTraces.back().find("70000.0"), std::string::npos) << g_positionClampTraces.back();
  EXPECT_NE(g_positionClampTraces.back().find("sent as 65535"), std::string::npos) << g_positionClampTraces.back();
  SetDebugOutputHook(nullptr, nullptr);
}

TEST(GruntMessages, IndexesThatDoNotFitTheirFieldsAreNotSent) {
  GruntStateMsg state;
  state.index = 16;
  CBitStream s1;
  EXPECT_FALSE(state.Write(s1)) << "a 17th soldier would alias soldier 0";
  GruntEventMsg toClients;
  toClients.f.code = GE_ENTER_VEHICLE;
  toClients.f.objects[0] = 256;  // 8 bits
  CBitStream s2;
  EXPECT_FALSE(toClients.Write(s2));
  toClients.f.code = GE_PICK_UP_ITEM;
  toClients.f.objects[0] = 4096;  // 12 bits
  CBitStream s3;
  EXPECT_FALSE(toClients.Write(s3));
  toClients.f.objects[0] = 4095;
  CBitStream s4;
  EXPECT_TRUE(toClients.Write(s4));
  GruntPairMsg pair;
  pair.second = 256;
  CBitStream s5;
  EXPECT_FALSE(pair.Write(s5));
  GruntItemMsg item;
  item.item = 256;
  CBitStream s6;
  EXPECT_FALSE(item.Write(s6));
}

TEST(GruntMessages, EveryReaderRefusesAStreamCutShort) {
  GruntStateMsg state;
  state.flags = GSF_ALL;
  GruntEventMsg toClients;
  toClients.f.code = GE_INTERACTION_START;
  GruntEventToHostMsg toHost;
  toHost.f.code = GE_ITEM_IN_HAND;
  GruntPairMsg pair;
  GruntItemMsg item;
  struct Reader {
    CNetMessage* writer;
    CNetMessage* reader;
  };
  GruntStateMsg stateIn;
  GruntEventMsg clientsIn(false);
  GruntEventToHostMsg hostIn;
  GruntPairMsg pairIn;
  GruntItemMsg itemIn;
  const Reader readers[] = {{&state, &stateIn}, {&toClients, &clientsIn}, {&toHost, &hostIn}, {&pair, &pairIn},
                            {&item, &itemIn}};
  for (const Reader& r : readers) {
    CBitStream whole;
    ASSERT_TRUE(r.writer->Write(whole));
    const std::string bits = BitsOf(whole);
    // Every length shorter than the whole message fails to read.
    for (std::size_t cut = 6; cut < bits.size(); ++cut) {
      CBitStream s;
      ASSERT_TRUE(s.Begin(CBitStream::MODE_WRITE));
      for (std::size_t i = 0; i < cut; ++i) s.WriteBits(bits[i] == '1' ? 1 : 0, 1);
      s.End();
      s.Begin(CBitStream::MODE_READ);
      std::uint32_t framing = 0;
      s.ReadBits(&framing, 6);
      EXPECT_FALSE(r.reader->Read(s)) << "cut at " << cut << " of " << bits.size();
      s.End();
    }
  }
  // A code outside 1..20 carries nothing more, whatever follows.
  CBitStream s;
  s.Begin(CBitStream::MODE_WRITE);
  s.WriteBits(5, 4);
  s.WriteBits(200, 8);
  s.WriteBits(0xFFFFFFFFu, 32);
  s.End();
  s.Begin(CBitStream::MODE_READ);
  GruntEventMsg unknown(false);
  EXPECT_TRUE(unknown.Read(s));
  EXPECT_EQ(unknown.f.code, 200u);
  EXPECT_EQ(s.ReadPosition(), 12u);
  EXPECT_EQ(unknown.f.objects[0], 0);
}

}  // namespace
