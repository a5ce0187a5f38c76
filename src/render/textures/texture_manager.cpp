/*
 * Keeps a library of texture records that are requested by name first and loaded in a batch later.
 * GetTexture finds or appends a record and marks loading as pending; LoadTextures then creates the
 * device textures, going to a second catalog for records flagged as character pictures. The text
 * and TEXL readers rebuild a library by passing stored names through GetTexture. Record 0 is a
 * "Default" placeholder that the batch load and the readers skip. Count must match the length of
 * the list, and live libraries know of each other because they share the device's palette numbers.
 */
#include "render/textures/texture_manager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/buffered_file.h"
#include "foundation/byte_reader.h"
#include "foundation/files/catalog.h"
#include "foundation/text/hash.h"
#include "foundation/text/keyword_readers.h"
#include "foundation/system/message_box.h"
#include "foundation/files/path_helpers.h"
#include "render/device/render.h"
#include "render/textures/text_compare.h"

namespace {

constexpr char kNameDefault[] = "Default";

// Names are compared as at most this many characters.
constexpr std::size_t kNameLength = 259;

// A null name becomes an empty string, and longer names are cut to 259 characters. Folders are
// kept; only the extension goes.
std::string WithoutExtension(const char* name) {
  char buffer[kNameLength + 1];
  std::snprintf(buffer, sizeof buffer, "%s", name != nullptr ? name : "");
  ChangePathExtension(buffer, sizeof buffer, "");
  return buffer;
}

// The name's first characters that WithoutExtension keeps, counted in
// place: the extension is from the last dot after the last separator (and
// after a drive's "x:").  A lookup compares many names a frame; this makes
// no copy of any.
struct NameStem {
  const char* text;
  std::size_t length;
};

// The result points into the caller's text, which must outlive it. "wall.v2.dds" gives length 7
// ("wall.v2"), while "maps\old.v2\wall" keeps all 16 characters because its dot lies before the
// last separator.
NameStem StemOf(const char* name) {
  const std::size_t n = strnlen(name, kNameLength);
  const std::size_t at = n >= 2 && name[1] == ':' ? 2 : 0;
  std::size_t fileAt = at;
  for (std::size_t i = at; i < n; ++i)
    if (name[i] == '\\' || name[i] == '/') fileAt = i + 1;
  for (std::size_t i = n; i > fileAt; --i)
    if (name[i - 1] == '.') return {name, i - 1};
  return {name, n};
}

bool StemsEqual(const NameStem& a, const NameStem& b) {
  // Equal lengths are required first, so that one index can run over both texts, which are not
  // terminated at the stem's end.
  if (a.length != b.length) return false;
  for (std::size_t i = 0; i < a.length; ++i) {
    char ca = a.text[i], cb = b.text[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

// Bytes of the open file not yet read; none when the size is not known.
std::uint32_t BytesLeft(BufferedFile* file) {
  const std::uint32_t size = FileGetSize(file);
  // A read position beyond the size also gives 0, since the unsigned subtraction would otherwise
  // wrap to a huge remainder.
  if (size == kBufferedFileUnknownSize || file->readPosition > size) return 0;
  return size - file->readPosition;
}

// The libraries alive (main thread only).  Never freed, so that a library
// that outlives the others at exit still finds it.
std::vector<const CTextureManager*>& LiveLibraries() {
  static auto* live = new std::vector<const CTextureManager*>;
  return *live;
}

// A file of unknown size counts as ended, so the list readers that loop on this take no entries
// from it.
bool AtEnd(BufferedFile* file) { return file == nullptr || !file->open || BytesLeft(file) == 0; }

}  // namespace

// Extensions and ASCII case are ignored but folders count. A null name equals nothing, not even
// another null.
bool NamesEqual(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  return StemsEqual(StemOf(a), StemOf(b));
}

CTextureManager::CTextureManager() {
  LiveLibraries().push_back(this);
  AddDefault();
}

CTextureManager::~CTextureManager() {
  std::vector<const CTextureManager*>& live = LiveLibraries();
  // Leaving the list comes before freeing the records, so no other library can walk this one while
  // it is being taken down.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  FreeRecords();
}

void CTextureManager::FreeRecords() {
  List.DeleteAll();
  if (g_Render == nullptr) return;
  // The device's palettes are numbered in one run for all libraries.  The
  // numbers this library gave out are free again, but a palette that another
  // library's picture still draws with must not be handed out anew (the
  // level's library goes at every level change while the program's stays):
  // numbering restarts just above the highest number still in use.
  std::int32_t next = 0;
  for (const CTextureManager* other : LiveLibraries()) {
    // Clear arrives here with this library still registered, so it has to be skipped explicitly.
    if (other == this) continue;
    for (ListNode<CTexture>* n = other->List.First(); n != nullptr; n = n->Next)
      if (n->Item->Palette >= next) next = n->Item->Palette + 1;
  }
  g_Render->ResetPalettes(static_cast<DWORD>(next));
}

// Expects an empty list: the record must land at index 0, which LoadTextures skips, and Count is
// set rather than incremented.
void CTextureManager::AddDefault() {
  auto* texture = MEM_NEW(MEMCAT_GAME) CTexture;
  texture->SetNameAndFlags(kNameDefault, 0);
  List.Append(texture);
  Count = 1;
}

// Record pointers obtained earlier are invalid after this, and so are indices other than 0.
void CTextureManager::Clear() {
  FreeRecords();
  AddDefault();
  Changed = 0;
}

// Returns a record that may have no device texture yet. The flags apply only when the record is
// created; a later request for the same name gets the existing record with its own flags and one
// more reference.
CTexture* CTextureManager::GetTexture(const char* name, std::uint32_t flags) {
  const std::string base = WithoutExtension(name);
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next) {
    CTexture* t = n->Item;
    // Stored names were already stripped when they were added, so a plain comparison is enough
    // here.
    if (!TextEqualNoCase(t->Name, base.c_str())) continue;
    if (MarkNew) t->Flags |= TEXF_CHARACTER;
    ++t->RefCount;
    return t;
  }
  auto* texture = MEM_NEW(MEMCAT_GAME) CTexture;
  texture->SetNameAndFlags(base.c_str(), MarkNew ? flags | TEXF_CHARACTER : flags);
  List.Append(texture);
  ++Count;
  texture->RefCount = 1;
  // Only a new record needs a load pass, so a request answered from the list leaves this alone.
  LoadPending = 1;
  return texture;
}

void CTextureManager::ReleaseTexture(CTexture* texture) {
  // During a catalog build the records stay, whoever releases them.
  if (GetCatalogMode() & CATALOG_MODE_BUILD) return;
  if (texture != nullptr && List.Delete(texture)) --Count;
}

// Call this after a round of GetTexture calls; without a new record since the last pass it returns
// at once. Records that already have a device texture are not loaded again.
void CTextureManager::LoadTextures(TextureProgress progress) {
  if (!LoadPending) return;
  LoadPending = 0;
  int n = 0;
  bool deferred = false;
  for (ListNode<CTexture>* node = List.First(); node != nullptr; node = node->Next, ++n) {
    CTexture* t = node->Item;
    if (n != 0) {
      if (t->Flags & TEXF_CHARACTER) {
        // Character pictures are only noted here, so that the catalog is switched once for the
        // whole group instead of once for each picture.
        deferred = true;
      } else if (t->DeviceTexture == nullptr && !t->Load() && (GetCatalogMode() & CATALOG_MODE_READ)) {
        // Not in this catalog: try the character catalog on a later call.
        t->Flags |= TEXF_CHARACTER;
      }
    }
    if (progress != nullptr && n % 2 == 0) progress(0, 0, 0);
  }
  if (!deferred) return;
  // The number has to be taken before CloseCatalog so that the same catalog can be reopened at the
  // end. A negative value means there is none to restore.
  const int previous = GetCurrentCatalogId();
  CloseCatalog();
  OpenCatalog(2, nullptr, 1, 1);
  for (ListNode<CTexture>* node = List.First(); node != nullptr; node = node->Next, ++n) {
    CTexture* t = node->Item;
    // This also picks up records that were flagged in the loop above, provided some other record
    // caused the second pass.
    if ((t->Flags & TEXF_CHARACTER) && t->DeviceTexture == nullptr) t->Load();
    if (progress != nullptr && n % 2 == 0) progress(0, 0, 0);
  }
  CloseCatalog();
  if (previous >= 0) ReopenCatalog(previous);
}

CTexture* CTextureManager::GetTextureByIndex(int i) const {
  // Count stands in for the list length here, so every change to the list must keep the two in
  // step.
  if (i < 0 || i >= Count) return nullptr;
  return List.At(i);
}

// Identifiers ignore folders and may collide; the earliest record in the list wins.
CTexture* CTextureManager::FindById(std::uint32_t id) const {
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next)
    if (n->Item->Id == id) return n->Item;
  return nullptr;
}

// Unlike GetTexture, this neither creates a record nor adds a reference. The wanted stem is worked
// out once, outside the loop.
CTexture* CTextureManager::FindByName(const char* name) const {
  if (name == nullptr) return nullptr;
  const NameStem wanted = StemOf(name);
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next)
    if (n->Item->Name != nullptr && StemsEqual(StemOf(n->Item->Name), wanted)) return n->Item;
  return nullptr;
}

// The hash covers the whole stored name, folder included, and is recomputed for each record, so it
// is not interchangeable with Id.
CTexture* CTextureManager::FindByNameHash(std::uint32_t h) const {
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next)
    if (HashString(n->Item->Name) == h) return n->Item;
  return nullptr;
}

// The answer is a list position, fit for GetTextureByIndex until a record before it is removed.
int CTextureManager::IndexOfName(const char* name) const {
  int i = 0;
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next, ++i)
    if (NamesEqual(n->Item->Name, name)) return i;
  return -1;
}

CTexture* CTextureManager::SetUserValue(int index, std::uint32_t value) {
  CTexture* t = GetTextureByIndex(index);
  if (t == nullptr) return nullptr;
  t->UserValue = value;
  // Marks a change made through this method. ReadUserValues writes the field directly and clears
  // the mark at its end, so freshly read values do not count as changes.
  Changed = 1;
  return t;
}

int CTextureManager::ReadUserValues(BufferedFile* file) {
  int count = 0;
  FileScanf(file, "%d", &count);
  // The count is only believed while the file has text left.
  for (int i = 0; i < count && !AtEnd(file); ++i) {
    char name[256];
    int value = 0;
    // Name and value are both consumed before the search, so an entry for a picture not in this
    // library is skipped without losing the place in the file.
    FileReadKeywordString(file, nullptr, name);
    FileScanf(file, "%d", &value);
    for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next) {
      if (NamesEqual(n->Item->Name, name)) {
        n->Item->UserValue = static_cast<std::uint32_t>(value);
        break;
      }
    }
  }
  Changed = 0;
  return 1;
}

// The line ends are written out as \r\n, so the stream should be opened in binary mode; text mode
// on Windows would add a second \r.
void CTextureManager::WriteTextList(std::FILE* stream) const {
  std::fprintf(stream, "NumTextures %d\r\n", Count);
  std::fprintf(stream, "TextureList {\r\n");
  for (ListNode<CTexture>* n = List.First(); n != nullptr; n = n->Next)
    std::fprintf(stream, " %08x \"%s\"\r\n", n->Item->Id, n->Item->Name);
  std::fprintf(stream, "}\r\n");
}

int CTextureManager::ReadTextList(BufferedFile* file) {
  char word[256];
  int count = 0;
  FileScanf(file, "%s%d", word, &count);
  // Both words of the "TextureList {" line are read only to step over them.
  FileScanf(file, "%s%s", word, word);
  for (int i = 0; i < count && !AtEnd(file); ++i) {
    unsigned int id = 0;
    char name[256];
    // The stored identifier is read to advance the file and then dropped, because GetTexture
    // derives it from the name again.
    FileScanf(file, "%08x", &id);
    FileReadKeywordString(file, nullptr, name);
    // The writer lists record 0 too, but this library already has its own; asking for it would
    // only add a reference.
    if (std::strcmp(name, kNameDefault) == 0) continue;
    if (GetTexture(name, TEXF_MIPMAPS) == nullptr) {
      ErrorBox("Bad texture file.\n\"%s\"\n", name);
      return 0;
    }
  }
  FileScanf(file, "%s", word);
  return 1;
}

// A negative count selects the whole library, and 0 selects nothing. Otherwise a record is written
// when its Id appears in ids.
void CTextureManager::WriteTEXL(std::FILE* stream, int count, const std::uint32_t* ids) const {
  auto wanted = [&](const CTexture* t) {
    bool found = count < 0;
    for (int i = 0; !found && i < count; ++i) found = ids[i] == t->Id;
    return found;
  };
  // The count written is the number of records that follow, so that ids
  // missing from the library or named twice cannot break the section.
  std::uint32_t n = 0;
  // Counting records rather than ids gives the true total: for ids naming one picture twice and
  // one unknown picture, n is 1.
  for (ListNode<CTexture>* node = List.First(); node != nullptr; node = node->Next) n += wanted(node->Item) ? 1 : 0;
  std::fwrite("TEXL", 1, 4, stream);
  WriteU32(&n, stream);
  for (ListNode<CTexture>* node = List.First(); node != nullptr; node = node->Next) {
    const CTexture* t = node->Item;
    if (!wanted(t)) continue;
    char name[kTexlNameSize] = {};
    // Copying one byte less than the field leaves its last byte zero, so a longer name is cut but
    // still terminated.
    std::strncpy(name, t->Name, kTexlNameSize - 1);
    WriteU32(&t->Id, stream);
    std::fwrite(name, 1, kTexlNameSize, stream);
  }
}

// The room for all records is checked before the first is read, so a damaged count adds nothing to
// the library. A count of zero or less succeeds without reading.
int CTextureManager::ReadTexlRecords(ByteReader& reader, std::int32_t count) {
  if (count > 0 && !reader.HasRoomFor(static_cast<std::size_t>(count), kTexlRecordSize)) {
    ErrorBox("TEXL section is damaged in .EVO file");
    return 0;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    reader.U32();  // the identifier is recomputed from the name
    const std::uint8_t* raw = reader.View(kTexlNameSize);
    if (raw == nullptr) return 0;
    // The size includes the terminator, so 8 bytes are compared and a name such as "Default2" is
    // not skipped.
    if (std::memcmp(raw, kNameDefault, sizeof kNameDefault) == 0) continue;
    std::size_t length = 0;
    while (length < kTexlNameSize && raw[length] != 0) ++length;
    // The name is built with a bounded length because a name filling the whole field has no
    // terminator.
    const std::string name(reinterpret_cast<const char*>(raw), length);
    if (GetTexture(name.c_str(), TEXF_MIPMAPS) == nullptr) {
      ErrorBox("Bad texture file.\n\"%s\"\n", name.c_str());
      return 0;
    }
  }
  return 1;
}

int CTextureManager::ReadTEXL(ByteReader& reader) {
  if (!reader.Tag("TEXL")) {
    ErrorBox("TEXL section not found in .EVO file");
    return 0;
  }
  const std::int32_t count = reader.I32();
  if (!reader.Ok()) {
    ErrorBox("TEXL section is damaged in .EVO file");
    return 0;
  }
  return ReadTexlRecords(reader, count);
}

int CTextureManager::ReadTEXL(BufferedFile* file) {
  std::uint8_t header[8] = {};
  const bool whole = file != nullptr && FileRead(header, sizeof header, 1, file) == 1;
  // A short or failed read gives an empty reader, so the tag test fails and the section is
  // reported as not found.
  ByteReader head(header, whole ? sizeof header : 0);
  if (!head.Tag("TEXL")) {
    ErrorBox("TEXL section not found in .EVO file");
    return 0;
  }
  const std::int32_t count = head.I32();
  if (!head.Ok()) {
    ErrorBox("TEXL section is damaged in .EVO file");
    return 0;
  }
  if (count < 1) return 1;
  // The records must all be in the file before any is read.
  if (static_cast<std::uint64_t>(count) * kTexlRecordSize > BytesLeft(file)) {
    ErrorBox("TEXL section is damaged in .EVO file");
    return 0;
  }
  std::vector<std::uint8_t> body(static_cast<std::size_t>(count) * kTexlRecordSize);
  const std::size_t got = FileRead(body.data(), 1, body.size(), file);
  // The reader covers only the bytes actually read; after a short read the room check in
  // ReadTexlRecords fails, instead of zero bytes being taken as names.
  ByteReader records(body.data(), got);
  return ReadTexlRecords(records, count);
}

// Each pair is met in both orders, so two records sharing an identifier give two warnings. The
// list itself is not changed.
void CTextureManager::CheckDuplicateIds() const {
  for (ListNode<CTexture>* a = List.First(); a != nullptr; a = a->Next)
    for (ListNode<CTexture>* b = List.First(); b != nullptr; b = b->Next)
      if (a != b && a->Item->Id == b->Item->Id)
        WarningBox("Textures share same identifier\n\n\"%s\"  (#%08x)\n\"%s\"  (#%08x)\n", a->Item->Name, a->Item->Id,
                   b->Item->Name, b->Item->Id);
}
