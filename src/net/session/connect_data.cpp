/*
 * Builds and parses the block sent with a join and keeps the source of its text. The two fields
 * fill it exactly: 32 + 108 = 140 bytes.
 */
#include "net/session/connect_data.h"

#include <atomic>
#include <cstring>

#include "foundation/byte_reader.h"

namespace {
std::atomic<ConnectTextSource> g_textSource{nullptr};

void WriteField(ByteWriter& out, const std::string& text, std::size_t bytes) {
  // One byte is kept for the terminator.
  const std::string cut = text.substr(0, bytes - 1);
  out.FixedString(cut, bytes);
}

bool ReadField(ByteReader& in, std::size_t bytes, std::string* out) {
  const std::uint8_t* p = in.View(bytes);
  // The terminator must lie inside the field, or building the string would read past its end.
  if (p == nullptr || std::memchr(p, 0, bytes) == nullptr) return false;
  *out = reinterpret_cast<const char*>(p);
  return true;
}
}  // namespace

void ConnectData::Write(std::uint8_t out[kSize]) const {
  ByteWriter w;
  WriteField(w, applicationName, kNameBytes);
  WriteField(w, text, kTextBytes);
  std::memcpy(out, w.Data().data(), kSize);
}

bool ConnectData::Read(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size != kSize) return false;
  ByteReader in(data, size);
  // A bad text field returns false with applicationName already replaced.
  return ReadField(in, kNameBytes, &applicationName) && ReadField(in, kTextBytes, &text);
}

void UseConnectTextSource(ConnectTextSource source) { g_textSource = source; }

const char* GetConnectText() {
  // Loaded once, so the check and the call use the same pointer even if another source is
  // installed meanwhile.
  ConnectTextSource source = g_textSource.load();
  const char* text = source ? source() : nullptr;
  return text ? text : "";
}
