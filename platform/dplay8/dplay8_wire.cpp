/*
 * Turns the session packets into bytes and back, field by field through ByteWriter and ByteReader.
 * Writers of connection packets put the kind byte first, while their readers start after it, so
 * the caller must have consumed it to choose the reader. The enumeration packets start with a
 * magic word and a version instead, and their readers check both. Readers fill their fields as
 * they go, so after a false answer the object may be half filled and must not be used.
 */
#include "platform/dplay8/dplay8_wire.h"

#include <cstring>

namespace dplay8_wire {

// Writes 16 bytes, one member at a time, so the form does not depend on how the structure lies in
// memory. ReadGuid must keep the same order.
void WriteGuid(ByteWriter& out, const GUID& g) {
  out.U32(g.Data1);
  out.U16(g.Data2);
  out.U16(g.Data3);
  out.Bytes(g.Data4, 8);
}

// Does not report a short packet itself; callers check in.Ok() afterwards.
GUID ReadGuid(ByteReader& in) {
  GUID g{};
  g.Data1 = in.U32();
  g.Data2 = in.U16();
  g.Data3 = in.U16();
  in.Bytes(g.Data4, 8);
  return g;
}

void ConnectRequest::Write(ByteWriter& out) const {
  out.U8(PACKET_CONNECT);
  out.U32(kConnectMagic);
  WriteGuid(out, application);
  WriteGuid(out, instance);
  // The size field has 16 bits and the reader takes at most kMaxConnectData bytes, so the data
  // must be within that limit before it gets here.
  out.U16(static_cast<std::uint16_t>(data.size()));
  out.Bytes(data.data(), data.size());
}

bool ConnectRequest::Read(ByteReader& in) {
  if (in.U32() != kConnectMagic) return false;
  application = ReadGuid(in);
  instance = ReadGuid(in);
  const std::uint16_t size = in.U16();
  // Remaining must equal the size exactly, which refuses both a cut packet and trailing bytes
  // before anything is copied.
  if (!in.Ok() || size > kMaxConnectData || in.Remaining() != size) return false;
  data.assign(in.Current(), in.Current() + size);
  in.Skip(size);
  return in.Ok();
}

void Accept::Write(ByteWriter& out) const {
  out.U8(PACKET_ACCEPT);
  out.U32(player);
  out.U32(hostPlayer);
}

bool Accept::Read(ByteReader& in) {
  player = in.U32();
  hostPlayer = in.U32();
  // Zero is the all-players group, and the client and host must be two different players.
  return in.Ok() && in.Remaining() == 0 && player != 0 && hostPlayer != 0 && player != hostPlayer;
}

void Reject::Write(ByteWriter& out) const {
  out.U8(PACKET_REJECT);
  out.I32(result);
}

bool Reject::Read(ByteReader& in) {
  result = in.I32();
  // A reject has to carry a failure, so zero and positive codes are refused.
  return in.Ok() && in.Remaining() == 0 && result < 0;
}

void EnumQuery::Write(ByteWriter& out) const {
  out.U32(kQueryMagic);
  out.U8(kVersion);
  WriteGuid(out, application);
  out.U32(sendTime);
}

bool EnumQuery::Read(ByteReader& in) {
  if (in.U32() != kQueryMagic || in.U8() != kVersion) return false;
  application = ReadGuid(in);
  sendTime = in.U32();
  return in.Ok() && in.Remaining() == 0;
}

void EnumAnswer::Write(ByteWriter& out) const {
  out.U32(kAnswerMagic);
  out.U8(kVersion);
  WriteGuid(out, application);
  out.U32(echoedTime);
  WriteGuid(out, instance);
  out.U32(flags);
  out.U32(maxPlayers);
  out.U32(currentPlayers);
  // A name of 70 units goes out as its first 64, which keeps the length within its one byte and
  // within what the reader accepts.
  const std::size_t nameLength = sessionName.size() < kMaxSessionName ? sessionName.size() : kMaxSessionName;
  out.U8(static_cast<std::uint8_t>(nameLength));
  for (std::size_t i = 0; i < nameLength; ++i) out.U16(static_cast<std::uint16_t>(sessionName[i]));
  const std::size_t dataSize =
      responseData.size() < DPN_MAX_ENUM_RESPONSE_SIZE ? responseData.size() : DPN_MAX_ENUM_RESPONSE_SIZE;
  out.U8(static_cast<std::uint8_t>(dataSize));
  out.Bytes(responseData.data(), dataSize);
}

bool EnumAnswer::Read(ByteReader& in) {
  if (in.U32() != kAnswerMagic || in.U8() != kVersion) return false;
  application = ReadGuid(in);
  echoedTime = in.U32();
  instance = ReadGuid(in);
  flags = in.U32();
  maxPlayers = in.U32();
  currentPlayers = in.U32();
  const std::uint8_t nameLength = in.U8();
  if (!in.Ok() || nameLength > kMaxSessionName) return false;
  sessionName.clear();
  for (std::uint8_t i = 0; i < nameLength; ++i) {
    const char16_t c = static_cast<char16_t>(in.U16());
    // A zero unit would end the name early for code that reads it as a terminated string.
    if (c == 0) return false;
    sessionName.push_back(c);
  }
  const std::uint8_t dataSize = in.U8();
  if (!in.Ok() || dataSize > DPN_MAX_ENUM_RESPONSE_SIZE || in.Remaining() != dataSize) return false;
  responseData.assign(in.Current(), in.Current() + dataSize);
  in.Skip(dataSize);
  return in.Ok();
}

namespace {

constexpr std::size_t kOneByteSizes = 0x80;

// A part's size in its one or two bytes; 0 (never a part's size) when cut
// short or not in its one form.
std::size_t ReadPartSize(ByteReader& in) {
  const std::uint8_t low = in.U8();
  if (!in.Ok() || low < kOneByteSizes) return low;
  const std::uint8_t high = in.U8();
  if (!in.Ok() || high == 0 || high >= kOneByteSizes) return 0;
  // For 300 the bytes are 0xAC and 0x02: 0x2C is 44, plus 2 shifted left by 7, 256.
  return (low & 0x7Fu) | (static_cast<std::size_t>(high) << 7);
}

}  // namespace

bool Bundle::Read(ByteReader& in) {
  parts.clear();
  bool whole = true;
  while (whole && in.Remaining() > 0) {
    const std::size_t size = ReadPartSize(in);
    const std::uint8_t* bytes = in.Ok() && size > 0 && size <= DPN_MAX_USER_MESSAGE_SIZE ? in.View(size) : nullptr;
    if (bytes == nullptr) {
      whole = false;
    } else {
      parts.push_back(Part{bytes, size});
    }
  }
  if (!whole || !in.Ok() || parts.empty()) {
    parts.clear();
    return false;
  }
  return true;
}

void WriteBundlePart(ByteWriter& out, const std::uint8_t* bytes, std::size_t size) {
  const std::size_t at = out.Size();
  // Growing the buffer may move it, so `bytes` must not point into `out`.
  out.Data().resize(at + BundlePartBytes(size));
  WriteBundlePart(out.Data().data() + at, bytes, size);
}

// Two bytes hold sizes up to 16383, well above the 4000 that Bundle::Read accepts.
std::uint8_t* WriteBundlePart(std::uint8_t* out, const std::uint8_t* bytes, std::size_t size) {
  if (size < kOneByteSizes) {
    *out++ = static_cast<std::uint8_t>(size);
  } else {
    *out++ = static_cast<std::uint8_t>((size & 0x7Fu) | 0x80u);
    *out++ = static_cast<std::uint8_t>(size >> 7);
  }
  // memcpy must not be given a null pointer even for zero bytes, hence the test.
  if (size > 0) std::memcpy(out, bytes, size);
  return out + size;
}

// Must agree with WriteBundlePart, whose buffer is sized from it: 127 bytes take 128, but 128 take
// 130.
std::size_t BundlePartBytes(std::size_t size) { return (size < kOneByteSizes ? 1 : 2) + size; }

}  // namespace dplay8_wire
