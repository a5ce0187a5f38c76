/*
 * Turns animation text into sets of pose tracks, bounds and events, and keeps them in a compact
 * binary form that loads without parsing. A request enters through the manager, which searches its
 * linked list by name hash and has a new set load itself when nothing matches. The load tries the
 * binary form first in some modes, otherwise parses the text, adds the events and writes the
 * binary form. Both readers build into local vectors and move them into the set only after the
 * last check, so a failure midway changes nothing. The binary writer and reader must agree word
 * for word, since the format carries no field tags.
 */
#include "world/animation/anim_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/files/buffered_file.h"
#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "foundation/files/load_file.h"
#include "foundation/files/path_helpers.h"
#include "foundation/memory/memory_category.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/hash.h"
#include "platform/win32/win_stdio.h"
#include "scene/model/model_text_cursor.h"
#include "scene/model/tri_object.h"
#include "world/environment/evo_writer.h"

// FreeAll, which the manager's destructor runs, assigns to these counters. Being defined first,
// they are destroyed after the manager.
AnimStatistics g_AnimStatistics;
CAnimSetManager g_AnimSetManager;

namespace {

// Where a set loaded from text writes its cache.
const char* const kAnimCacheFolder = "data\\characters\\anims\\";

// Shortest text a bounds entry and a track block can take; a
// count that cannot fit in what is left of the text is refused at once
// instead of being allocated.
constexpr std::size_t kMinBoundsText = 36;  // 6 labels and 12 numbers
constexpr std::size_t kMinTrackText = 16;

// Works on a 512-byte copy, so a path longer than 511 characters is cut before its extension is
// changed.
std::string WithExtension(const char* path, const char* extension) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s", path);
  ChangePathExtension(buffer, sizeof buffer, extension);
  return buffer;
}

// The result of fclose counts too, because buffered bytes may reach the disk only then and a full
// disk can show up that late. A failure can leave a partial file behind.
bool WriteWholeFile(const char* path, const void* data, std::size_t size) {
  std::FILE* f = WinFopen(path, "wb");
  if (f == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

// Reads a file found on the search path whole; false when it cannot be
// opened or is short.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out) {
  BufferedFile* file = FileOpenOnSearchPath(path, 0);
  if (file == nullptr) return false;
  out->assign(FileGetSize(file), 0);
  // An empty file skips the read and still succeeds, as zero bytes were wanted and zero were got.
  const std::size_t got = out->empty() ? 0 : FileRead(out->data(), 1, out->size(), file);
  FileClose(file);
  return got == out->size();
}

// One bounds entry: the box from its two corners, the sphere from its
// centre and radius (the entry's two other values are not kept).
bool ReadBounds(ModelTextCursor& in, AnimBounds* out) {
  // Words 0 to 5 hold the two corners, 8 to 10 the centre and 11 the radius; words 6 and 7 are the
  // ones dropped. The corners may come in either order, since AnimMakeBounds sorts them.
  TriBounds entry;
  if (!ReadBoundsEntry(in, &entry)) return false;
  const float* w = entry.Words;
  AnimMakeBounds(CVector3{w[0], w[1], w[2]}, CVector3{w[3], w[4], w[5]}, &out->Box);
  out->Sphere.Centre = CVector3{w[8], w[9], w[10]};
  out->Sphere.Radius = w[11];
  return true;
}

// One track block, read as the key form of a triangle object.  False only
// when the block is damaged beyond the missing "PRSInfo" that leaves a track
// without keys.
bool ReadTrack(ModelTextCursor& in, AnimTrack* track) {
  std::string word;
  if (!in.Word(&word) || !in.Expect("{")) return false;
  CTriObject keys;
  const TriKeysRead read = keys.ReadKeys(in);
  // A result other than Damaged is accepted, so a track may end up with an empty key list;
  // LargestKeyCount and the cache code both allow for that.
  if (read == TriKeysRead::Damaged) return false;
  track->FrameRate = keys.FrameRate;
  track->Keys = std::move(keys.Keys);
  g_AnimStatistics.KeysLoaded += static_cast<std::uint32_t>(track->Keys.size());
  return true;
}

// The block must come to kAnimBoundsBytes. The leading word, six box values, five zero words and
// four sphere values take 64 bytes, which leaves 96 of the 160 for the planes, or 24 floats.
void WriteBounds(ByteWriter& out, const AnimBounds& b) {
  out.U32(0);
  for (float v : {b.Box.Min.x, b.Box.Min.y, b.Box.Min.z, b.Box.Max.x, b.Box.Max.y, b.Box.Max.z}) out.F32(v);
  for (const auto& plane : b.Box.Planes)
    for (float v : plane) out.F32(v);
  for (int i = 0; i < 5; ++i) out.U32(0);
  for (float v : {b.Sphere.Centre.x, b.Sphere.Centre.y, b.Sphere.Centre.z, b.Sphere.Radius}) out.F32(v);
}

// Mirrors WriteBounds field by field. The planes are taken as stored and not rebuilt from the
// corners, so a change to how planes are made does not reach caches already written.
void ReadBoundsBlock(ByteReader& in, AnimBounds* b) {
  in.U32();
  for (float* v : {&b->Box.Min.x, &b->Box.Min.y, &b->Box.Min.z, &b->Box.Max.x, &b->Box.Max.y, &b->Box.Max.z})
    *v = in.F32();
  for (auto& plane : b->Box.Planes)
    for (float& v : plane) v = in.F32();
  in.Skip(5 * 4);
  for (float* v : {&b->Sphere.Centre.x, &b->Sphere.Centre.y, &b->Sphere.Centre.z, &b->Sphere.Radius}) *v = in.F32();
}

// A key's record, lowest byte of each value first, appended in one go: the
// keys are nearly all of a cache, and a byte at a time was most of its write.
void WriteKey(ByteWriter& out, const Pose& k) {
  // Thirteen floats make the 52 bytes. Their order is the file format and must match
  // ReadKeyRecord; the three zeros stand where that function skips 12 bytes.
  const float values[kAnimKeyBytes / 4] = {k.translation.x, k.translation.y, k.translation.z, 0.0f, 0.0f, 0.0f,
                                           k.scale.x,       k.scale.y,       k.scale.z,       k.rotation.x,
                                           k.rotation.y,    k.rotation.z,    k.rotation.w};
  std::uint8_t record[kAnimKeyBytes];
  for (std::size_t i = 0; i < kAnimKeyBytes / 4; ++i) {
    std::uint32_t bits;
    // Copying the bits avoids reading a float through an integer pointer, and the shifts fix the
    // byte order whatever the processor. 1.0f has the bits 0x3F800000 and is stored as 00 00 80
    // 3F.
    std::memcpy(&bits, &values[i], sizeof bits);
    for (std::size_t b = 0; b < 4; ++b) record[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  out.Bytes(record, sizeof record);
}

void ReadKeyRecord(ByteReader& in, Pose* k) {
  k->translation.x = in.F32();
  k->translation.y = in.F32();
  k->translation.z = in.F32();
  in.Skip(12);
  k->unused[0] = k->unused[1] = k->unused[2] = 0.0f;
  k->scale.x = in.F32();
  k->scale.y = in.F32();
  k->scale.z = in.F32();
  k->rotation.x = in.F32();
  k->rotation.y = in.F32();
  k->rotation.z = in.F32();
  k->rotation.w = in.F32();
}

// Starts at 1, so a set without tracks or keys still gets 1, the least that ReadCache accepts.
// Tracks of 0, 12 and 30 keys give 30.
std::int32_t LargestKeyCount(const std::vector<AnimTrack>& tracks) {
  std::int32_t n = 1;
  for (const AnimTrack& t : tracks) n = std::max(n, t.KeyCount());
  return n;
}

}  // namespace

// Sorts each axis on its own: corners (5, 0, 2) and (1, 3, -2) give a low corner of (1, 0, -2) and
// a high corner of (5, 3, 2).
void AnimMakeBounds(const CVector3& a, const CVector3& b, EnvBounds* out) {
  const CVector3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const CVector3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  *out = EvoMakeBounds(lo, hi);
}

// Folders do not enter the hash, so two files of the same name in different folders count as one
// set to the manager. A null path hashes like an empty one.
std::uint32_t AnimSetNameHash(const char* path) { return HashName(GetPathFileName(path ? path : "")); }

// --- Text ------------------------------------------------------------------------

int AnimSet::ParseText(const char* text) {
  ModelTextCursor in(text);
  std::string label;
  std::int32_t header = 0, trackCount = 0;
  if (!in.Word(&label) || !in.Int(&header) || !in.Word(&label) || !in.Int(&trackCount)) return 0;
  if (trackCount < 0 || trackCount > kAnimMaxTracks) return 0;
  // The text may stop here: nothing after the track count is read, and the bounds section is not
  // required.
  if (trackCount == 0) {  // a valid empty set
    Clear();
    HeaderValue = header;
    return 1;
  }

  std::int32_t boundsCount = 0;
  if (!in.Expect("BoundsData") || !in.Expect("{") || !in.Word(&label) || !in.Int(&boundsCount)) return 0;
  if (!in.Expect("BoundsInfo") || !in.Expect("{")) return 0;
  // Dividing what is left, rather than multiplying the count, cannot overflow. With 360 characters
  // left, at most 10 entries pass.
  if (boundsCount < 0 || boundsCount > kAnimMaxBounds ||
      static_cast<std::size_t>(boundsCount) > in.Remaining() / kMinBoundsText)
    return 0;
  std::vector<AnimBounds> bounds(static_cast<std::size_t>(boundsCount));
  for (AnimBounds& b : bounds)
    if (!ReadBounds(in, &b)) return 0;
  if (!in.Expect("}") || !in.Expect("}")) return 0;

  if (static_cast<std::size_t>(trackCount) > in.Remaining() / kMinTrackText) return 0;
  std::vector<AnimTrack> tracks(static_cast<std::size_t>(trackCount));
  for (AnimTrack& t : tracks)
    if (!ReadTrack(in, &t)) return 0;

  // Nothing can be refused from here on, so the old contents may go. Clear also drops the events,
  // which is why Load reads the event file after this call.
  Clear();
  HeaderValue = header;
  TrackCount = trackCount;
  Tracks = std::move(tracks);
  Bounds = std::move(bounds);
  // Track 0 exists, because a count of zero returned earlier.
  FrameRate = static_cast<float>(Tracks[0].FrameRate);
  KeyCount = LargestKeyCount(Tracks);
  // Counts the sizes the parts have in the cache, with 4 bytes per track for its offset. Two
  // tracks of 10 keys and no bounds give 64 + 8 + 2 * (12 + 520) = 1136.
  BytesUsed = kAnimSetRecordBytes + static_cast<std::int32_t>(kAnimBoundsBytes) * BoundsCount() + 4 * TrackCount;
  for (const AnimTrack& t : Tracks)
    BytesUsed += static_cast<std::int32_t>(kAnimTrackHeaderBytes + kAnimKeyBytes * t.Keys.size());
  return 1;
}

bool AnimSet::ParseExtraData(const char* text) {
  ModelTextCursor in(text);
  std::int32_t version = 0, unit = 0, count = 0;
  // The version is read to step past it and is not compared with anything.
  if (!in.Int(&version) || !in.Int(&unit) || !in.Int(&count)) return false;
  // An event takes at least two numbers.
  if (count < 0 || count > kAnimMaxEvents || static_cast<std::size_t>(count) > in.Remaining() / 4) return false;
  std::vector<AnimEvent> events(static_cast<std::size_t>(count));
  for (AnimEvent& e : events) {
    if (!in.Int(&e.Type) || !in.Float(&e.Time)) return false;
    // Only type 1 has these three numbers in the text. For other types they must not be consumed,
    // or the next event would be read from the wrong place; their position stays zero.
    if (e.Type == 1 && (!in.Float(&e.Position.x) || !in.Float(&e.Position.y) || !in.Float(&e.Position.z)))
      return false;
  }
  EventTimeUnit = unit;
  // The new events have null callbacks, so a callback set earlier has to be set again after this.
  Events = std::move(events);
  return true;
}

// A missing file is silent, while a damaged one is traced. The parser keeps no pointer into the
// text, which is freed whether or not it parsed.
bool AnimSet::LoadExtraData(const char* path) {
  if (!FileExists(path)) return false;
  char* text = nullptr;
  std::uint32_t size = 0;
  if (!LoadFile(path, &text, &size, nullptr, MEMCAT_GAME)) return false;
  const bool ok = ParseExtraData(text);
  FreeLoadedFile(text);
  if (!ok) DebugTrace("Damaged animation events in %s\n", path);
  return ok;
}

std::string AnimSet::ExtraDataText() const {
  std::string out;
  // Large enough for the longest line: a float printed with %f takes at most 47 characters, so
  // three with their blanks need 144.
  char line[160];
  for (std::int32_t v : {1, EventTimeUnit, EventCount()}) {
    std::snprintf(line, sizeof line, "%d\r\n", v);
    out += line;
  }
  // A type 1 event at time 0.5 and position (1, 2, 3) becomes "1 0.500000 1.000000 2.000000
  // 3.000000 ". Six decimals are kept, so tiny differences are lost in a save and reload.
  for (const AnimEvent& e : Events) {
    std::snprintf(line, sizeof line, "%d %f ", e.Type, static_cast<double>(e.Time));
    out += line;
    if (e.Type == 1) {
      std::snprintf(line, sizeof line, "%f %f %f ", static_cast<double>(e.Position.x),
                    static_cast<double>(e.Position.y), static_cast<double>(e.Position.z));
      out += line;
    }
    out += "\r\n";
  }
  return out;
}

bool AnimSet::SaveExtraData(const char* path) const {
  const std::string text = ExtraDataText();
  return WriteWholeFile(path, text.data(), text.size());
}

// --- Cache -------------------------------------------------------------------------

std::vector<std::uint8_t> AnimSet::CacheBytes() const {
  // The whole size is known before the first byte: one allocation, not one
  // per doubling.
  std::size_t total = kAnimCacheHeaderBytes + kAnimBoundsBytes * Bounds.size() + kAnimEventBytes * Events.size() +
                      4 * Tracks.size();
  for (const AnimTrack& t : Tracks) total += kAnimTrackHeaderBytes + kAnimKeyBytes * t.Keys.size();
  ByteWriter out;
  out.Data().reserve(total);
  out.I32(HeaderValue);
  out.I32(TrackCount);
  out.I32(BoundsCount());
  out.I32(EventCount());
  out.I32(KeyCount);
  out.I32(EventTimeUnit);
  out.U32(0);
  out.U32(0);
  for (const AnimBounds& b : Bounds) WriteBounds(out, b);
  for (const AnimEvent& e : Events) {
    out.I32(e.Type);
    out.F32(e.Time);
    // A function address means nothing to a later run, so zero is stored; ReadCache skips the word
    // and leaves the callback null.
    out.U32(0);  // callback
    out.U32(0);
    out.U32(0);
    out.F32(e.Position.x);
    out.F32(e.Position.y);
    out.F32(e.Position.z);
    out.U32(0);
    out.U32(0);  // next
  }
  // The first track starts right after the offset table. Without bounds or events, two tracks give
  // 32 + 8 = 40 for the first, and if that has 10 keys, 40 + 12 + 520 = 572 for the second.
  std::size_t offset = out.Size() + 4 * Tracks.size();
  for (const AnimTrack& t : Tracks) {
    out.U32(static_cast<std::uint32_t>(offset));
    offset += kAnimTrackHeaderBytes + kAnimKeyBytes * t.Keys.size();
  }
  // Must go through the tracks in the same order and with the same sizes as the offset loop above,
  // or the offsets would point into the wrong records.
  for (const AnimTrack& t : Tracks) {
    out.I32(t.KeyCount());
    out.I32(t.FrameRate);
    out.U32(0xFFFFFFFFu);
    for (const Pose& k : t.Keys) WriteKey(out, k);
  }
  // Data() gives a reference to the writer's own buffer; without the move the whole cache would be
  // copied.
  return std::move(out.Data());
}

bool AnimSet::WriteCache(const char* path) const {
  const std::vector<std::uint8_t> bytes = CacheBytes();
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

bool AnimSet::ReadCache(ByteReader& in) {
  // Track offsets count from here, so a cache can also be read from the middle of a larger buffer,
  // provided it runs to the buffer's end.
  const std::size_t base = in.Position();
  const std::int32_t header = in.I32();
  const std::int32_t trackCount = in.I32();
  const std::int32_t boundsCount = in.I32();
  const std::int32_t eventCount = in.I32();
  const std::int32_t keyCount = in.I32();
  const std::int32_t unit = in.I32();
  in.Skip(8);
  if (!in.Ok() || trackCount < 0 || trackCount > kAnimMaxTracks || boundsCount < 0 || boundsCount > kAnimMaxBounds ||
      eventCount < 0 || eventCount > kAnimMaxEvents || keyCount < 1)
    return false;
  const auto b = static_cast<std::size_t>(boundsCount), e = static_cast<std::size_t>(eventCount),
             t = static_cast<std::size_t>(trackCount);
  // Room is checked before the vector is sized, so a wrong count cannot cause a large allocation.
  // The events, offsets and keys below are handled the same way.
  if (!in.HasRoomFor(b, kAnimBoundsBytes)) return false;
  std::vector<AnimBounds> bounds(b);
  for (AnimBounds& block : bounds) ReadBoundsBlock(in, &block);
  if (!in.HasRoomFor(e, kAnimEventBytes)) return false;
  std::vector<AnimEvent> events(e);
  for (AnimEvent& ev : events) {
    ev.Type = in.I32();
    ev.Time = in.F32();
    // Steps over the callback word and the two zero words that CacheBytes writes before the
    // position.
    in.Skip(12);
    ev.Position.x = in.F32();
    ev.Position.y = in.F32();
    ev.Position.z = in.F32();
    in.Skip(8);
  }
  if (!in.HasRoomFor(t, 4)) return false;
  std::vector<std::uint32_t> offsets(t);
  for (std::uint32_t& o : offsets) o = in.U32();
  if (!in.Ok()) return false;

  // Every track must lie after the offset table and inside the data.
  const std::size_t tracksStart = in.Position() - base;
  const std::size_t size = in.Size() - base;
  std::vector<AnimTrack> tracks(t);
  for (std::size_t i = 0; i < t; ++i) {
    // The offset is compared with the size before the subtraction, which is unsigned and would
    // wrap. With a size of 100, an offset of 96 leaves 4 bytes, too few for a track header, and is
    // refused.
    if (offsets[i] < tracksStart || offsets[i] > size || size - offsets[i] < kAnimTrackHeaderBytes) return false;
    // Each track gets its own reader, so the records may lie in any order; the caller's reader
    // stays just behind the offset table.
    ByteReader track(in.Data() + base + offsets[i], size - offsets[i]);
    const std::int32_t count = track.I32();
    tracks[i].FrameRate = track.I32();
    track.U32();
    if (count < 0 || count > kAnimMaxKeys || !track.HasRoomFor(static_cast<std::size_t>(count), kAnimKeyBytes))
      return false;
    tracks[i].Keys.resize(static_cast<std::size_t>(count));
    for (Pose& k : tracks[i].Keys) ReadKeyRecord(track, &k);
    if (!track.Ok()) return false;
  }
  // The stored key count is redundant and serves as a cross-check against the tracks actually
  // read.
  if (LargestKeyCount(tracks) != keyCount) return false;

  // The name hash is not in the file; Load sets it after a successful read.
  HeaderValue = header;
  TrackCount = trackCount;
  KeyCount = keyCount;
  EventTimeUnit = unit;
  Bounds = std::move(bounds);
  Events = std::move(events);
  Tracks = std::move(tracks);
  FrameRate = Tracks.empty() ? kAnimDefaultFrameRate : static_cast<float>(Tracks[0].FrameRate);
  FromCache = true;
  BytesUsed = kAnimSetRecordBytes + static_cast<std::int32_t>(size);
  return true;
}

bool AnimSet::LoadCache(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  ByteReader in(bytes.data(), bytes.size());
  if (!ReadCache(in)) {
    DebugTrace("Damaged animation cache %s\n", path);
    return false;
  }
  return true;
}

// --- Whole load ----------------------------------------------------------------------

int AnimSet::Load(const char* name) {
  if (name == nullptr) return 0;
  const std::uint32_t mode = GetCatalogMode();
  const bool building = (mode & 0x32u) == CATALOG_MODE_BUILD;
  const bool fromCatalogs = (mode & CATALOG_MODE_READ) != 0;
  const std::string cacheName = WithExtension(name, ".prb");
  // A missing or damaged cache is not an error here: LoadCache leaves the set alone and the text
  // is tried next.
  if ((IsCommandSwitchSet('r') || (fromCatalogs && !building)) && LoadCache(cacheName.c_str())) {
    NameHash = AnimSetNameHash(name);
    return 1;
  }

  // While a catalog is built the text is read as a loose file: only the
  // cache goes into the catalog.
  if (building) SuspendCatalogs();
  char* text = nullptr;
  std::uint32_t size = 0;
  if (!LoadFile(name, &text, &size, nullptr, MEMCAT_GAME)) {
    if (building) RestoreCatalogMode();
    return 0;
  }
  NameHash = AnimSetNameHash(name);
  const int parsed = ParseText(text);
  FreeLoadedFile(text);
  if (!parsed) {
    DebugTrace("Damaged animation file %s\n", name);
    if (building) RestoreCatalogMode();
    return 0;
  }
  // The result is ignored because a set without events is valid.
  LoadExtraData(WithExtension(name, ".aed").c_str());

  // The cache goes to the fixed folder under the base name, not beside the text. A failed write
  // does not fail the load, since the set is already complete in memory.
  if (!IsCommandSwitchSet('q')) {
    const std::string path = std::string(kAnimCacheFolder) + GetPathBaseName(name) + ".prb";
    WriteCache(path.c_str());
  }
  if (building) {
    RestoreCatalogMode();
    // The set is read back from the cache so that the catalog receives it;
    // when that fails the text-built set stays.
    LoadCache(cacheName.c_str());
  }
  return 1;
}

void AnimSet::SetEventCallback(AnimEventCallback callback) {
  for (AnimEvent& e : Events) e.Callback = callback;
}

// Next and NameHash are left alone, so clearing a set does not break the manager's list or its
// lookup.
void AnimSet::Clear() {
  HeaderValue = 0;
  TrackCount = 0;
  KeyCount = 1;
  BytesUsed = kAnimSetRecordBytes;
  FrameRate = kAnimDefaultFrameRate;
  Tracks.clear();
  Bounds.clear();
  Events.clear();
  EventTimeUnit = 1;
  FromCache = false;
}

// --- Manager ---------------------------------------------------------------------------

AnimSet* CAnimSetManager::GetAnimSet(const char* name) {
  if (name == nullptr) return nullptr;
  const std::uint32_t hash = AnimSetNameHash(name);
  // Ends up at the tail when nothing matches, so new sets are appended and GetByIndex follows load
  // order.
  AnimSet* last = nullptr;
  for (AnimSet* s = First; s != nullptr; s = s->Next) {
    if (s->NameHash == hash) return s;
    last = s;
  }
  auto* set = new AnimSet;
  // A failed load leaves no entry behind, so asking for the same name again tries the files again.
  if (!set->Load(name)) {
    delete set;
    return nullptr;
  }
  set->NameHash = hash;
  // A set first asked for after the level started (a scripted animation)
  // calls the same event step as the ones loaded with the level.
  if (EventCallback != nullptr) set->SetEventCallback(EventCallback);
  (last != nullptr ? last->Next : First) = set;
  // Remove subtracts the set's BytesUsed as it is then, so the value must not change while the set
  // is in the list, or the total drifts.
  TotalBytes += set->BytesUsed;
  ++g_AnimStatistics.SetsLoaded;
  return set;
}

// Walking the links rather than the sets lets the first one be unlinked like the others. A set
// that is not in the list is neither freed nor subtracted. Objects still holding the pointer must
// let go of it first.
void CAnimSetManager::Remove(AnimSet* set) {
  for (AnimSet** link = &First; *link != nullptr; link = &(*link)->Next) {
    if (*link != set) continue;
    *link = set->Next;
    TotalBytes -= set->BytesUsed;
    delete set;
    return;
  }
}

void CAnimSetManager::FreeAll() {
  while (First != nullptr) {
    // Next has to be read before the delete, as it lives in the set being freed.
    AnimSet* next = First->Next;
    delete First;
    First = next;
  }
  TotalBytes = 0;
  EventCallback = nullptr;
  g_AnimStatistics = AnimStatistics{};
}

// A null list counts as success. After a failure, the sets loaded before it stay in the manager.
int CAnimSetManager::LoadList(const char* const* names) {
  if (names == nullptr) return 1;
  for (; *names != nullptr; ++names)
    if (GetAnimSet(*names) == nullptr) return 0;
  return 1;
}

// Index 0 is the first set; an index past the end runs off the list and gives null.
AnimSet* CAnimSetManager::GetByIndex(int n) const {
  if (n < 0) return nullptr;
  AnimSet* s = First;
  for (; s != nullptr && n > 0; --n) s = s->Next;
  return s;
}

void CAnimSetManager::SetEventCallback(AnimEventCallback callback) {
  // Kept so that GetAnimSet can give it to sets loaded later. Passing null clears the loaded
  // events and stops that.
  EventCallback = callback;
  for (AnimSet* s = First; s != nullptr; s = s->Next) s->SetEventCallback(callback);
}

// The division drops the remainder, so 1536 bytes print as 1k.
void CAnimSetManager::ReportMemory() const { DebugTrace("Animations : %dk\n", TotalBytes / 1024); }
