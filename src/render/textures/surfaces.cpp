/*
 * Holds surface records in a linked list, with a packed array copy that Pack makes and Unpack
 * turns back into a list. The masked part of an id is the record's position, so DeleteSurface
 * shifts later ids and leaves a table for RemapId. Records come from property text; a texture
 * table with a row per surface is read separately and sized by Count, so the surfaces must be
 * loaded first. One instance at a time answers BSP lookups, through g_BspSurfaces.
 */
#include "render/textures/surfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/files/buffered_file.h"
#include "foundation/text/keyword_readers.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/files/load_file.h"
#include "foundation/memory/memory_category.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/message_box.h"
#include "foundation/text/scanner.h"
#include "render/bsp/bsp_query.h"
#include "render/geometry/matrix.h"
#include "render/textures/text_compare.h"
#include "render/textures/texture_manager.h"

namespace {

CSurfaces* g_BspSurfaces = nullptr;

bool LookUpForBsp(std::uint32_t id, BspSurfaceFields* out) {
  // GetSurface also gives null once Pack has released the list, so lookups then answer false.
  const CSurface* s = g_BspSurfaces != nullptr ? g_BspSurfaces->GetSurface(id) : nullptr;
  if (s == nullptr) return false;
  *out = {s->Flags, s->QueryBits, s->Factor};
  return true;
}

// Skips blanks; true when text is left.
bool TextLeft(const char** cursor) {
  const char* p = *cursor;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ',') ++p;
  *cursor = p;
  return *p != 0;
}

void ReadName(const char** cursor, char* name, std::size_t size) { TextReadKeywordStringN(cursor, nullptr, name, size); }

}  // namespace

// Alpha is halved by a shift while red and blue trade places: 0xFF102030 becomes 0x7F302010.
std::uint32_t SwapRedBlueHalveAlpha(std::uint32_t c) {
  const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return ((a >> 1) << 24) | (b << 16) | (g << 8) | r;
}

CSurfaces::CSurfaces() {
  CSurface record;
  record.Colour[0] = 0xFFFFFFFF;
  record.QueryBits = 1;
  record.Factor = 0.5f;
  AddSurface(record);
  // AddSurface has just set Changed; clearing it keeps the built-in record from counting as a
  // change.
  ArrayCurrent = 0;
  Changed = 0;
}

CSurfaces::~CSurfaces() {
  // Withdraws the lookup only if this instance still holds it; one installed later by another
  // instance must stay in force.
  if (g_BspSurfaces == this) {
    SetBspSurfaceLookup(nullptr);
    g_BspSurfaces = nullptr;
  }
  EmptyList();
  MEM_DELETE_ARRAY Array;
  MEM_DELETE_ARRAY RemapTable;
  MEM_DELETE_ARRAY TextureTable;
}

void CSurfaces::InstallBspLookup() {
  g_BspSurfaces = this;
  SetBspSurfaceLookup(LookUpForBsp);
}

void CSurfaces::EmptyList() { List.DeleteAll(); }

void CSurfaces::AddSurface(const CSurface& record) {
  List.Append(MEM_NEW(MEMCAT_GAME) CSurface(record));
  ++Count;
  ArrayCurrent = 0;
  Changed = 1;
  m_ListReleased = false;
}

CSurface* CSurfaces::GetSurface(std::uint32_t id) const {
  const std::int32_t index = static_cast<std::int32_t>(id & kSurfaceIndexMask);
  // Count keeps its value after Pack releases the list, so m_ListReleased is what stops a search
  // of the empty list.
  if (index >= Count || m_ListReleased) return nullptr;
  return List.At(index);
}

int CSurfaces::DeleteSurface(std::uint32_t id) {
  const std::int32_t index = static_cast<std::int32_t>(id & kSurfaceIndexMask);
  if (index == 0 || index >= Count || m_ListReleased) return 0;
  MEM_DELETE_ARRAY RemapTable;
  RemapTable = MEM_NEW(MEMCAT_GAME) std::int32_t[Count];
  RemapCount = Count;
  // Built while Count still includes the deleted record: with 4 records, deleting 1 gives 0, -1,
  // 1, 2. Each deletion replaces the table, so stored ids must be remapped before the next one.
  for (std::int32_t i = 0; i < Count; ++i) RemapTable[i] = i < index ? i : (i == index ? -1 : i - 1);
  List.Delete(List.At(index));
  --Count;
  ArrayCurrent = 0;
  Changed = 1;
  return 1;
}

std::int32_t CSurfaces::RemapId(std::uint32_t id) const {
  const std::int32_t index = static_cast<std::int32_t>(id & kSurfaceIndexMask);
  // The answer -1 covers a deleted record, an id beyond the table, and no deletion yet.
  if (RemapTable == nullptr || index >= RemapCount) return -1;
  return RemapTable[index];
}

void CSurfaces::Pack(std::uint32_t releaseList) {
  // Edits through a pointer from GetSurface do not clear ArrayCurrent; unless the caller clears
  // it, the older copy stays.
  if (ArrayCurrent == 1) return;
  MEM_DELETE_ARRAY Array;
  Array = Count > 0 ? MEM_NEW(MEMCAT_GAME) CSurface[Count] : nullptr;
  m_ArrayCount = Count > 0 ? Count : 0;
  std::int32_t i = 0;
  for (ListNode<CSurface>* n = List.First(); n != nullptr && i < Count; n = n->Next) Array[i++] = *n->Item;
  if (releaseList) {
    EmptyList();
    m_ListReleased = true;
  }
  ArrayCurrent = 1;
}

void CSurfaces::Unpack(std::uint32_t releaseArray) {
  EmptyList();
  m_ListReleased = false;
  // Records added since the packing are not in Array.
  const std::int32_t old = Array != nullptr ? std::min(Count, m_ArrayCount) : 0;
  // AddSurface counts up again from 0, so old had to be taken first. With Count 12 and 10 packed,
  // 10 records return and Count ends at 10.
  Count = 0;
  for (std::int32_t i = 0; i < old; ++i) AddSurface(Array[i]);
  if (releaseArray) {
    MEM_DELETE_ARRAY Array;
    Array = nullptr;
  }
  ArrayCurrent = 1;
}

int CSurfaces::ReadPropertyList(const char** cursor) {
  // The text replaces the built-in record too, so its first record becomes index 0.
  EmptyList();
  m_ListReleased = false;
  MEM_DELETE_ARRAY Array;
  Array = nullptr;
  Count = 0;
  char word[256];
  int version = 0, count = 0;
  sscanf1(cursor, "%s%d", word, &version);
  sscanf1(cursor, "%d", &count);
  bool damaged = count < 0;
  for (int i = 0; i < count && !damaged; ++i) {
    // Every record needs text; a count beyond the text is damage, not records of zeros.
    if (!TextLeft(cursor)) {
      damaged = true;
      break;
    }
    char name[256];
    ReadName(cursor, name, sizeof name);
    CSurface s;
    unsigned int unused = 0;
    int queryBits = 0, flags = 0;
    if (version < 4) {
      sscanf1(cursor, "%08x%08x%f%d%d", &unused, &s.Colour[0], &s.Factor, &queryBits, &flags);
      // Texts before version 4 carry one colour; the other four are filled in here.
      for (int k = 1; k < 5; ++k) s.Colour[k] = 0xFFFFFFFF;
    } else {
      sscanf1(cursor, "%08x%08x%08x%08x%08x%08x%f%d%d", &unused, &s.Colour[0], &s.Colour[1], &s.Colour[2],
              &s.Colour[3], &s.Colour[4], &s.Factor, &queryBits, &flags);
    }
    s.QueryBits = static_cast<std::uint32_t>(queryBits);
    s.Flags = static_cast<std::uint32_t>(flags);
    for (int& v : s.ContextValues) sscanf1(cursor, "%d", &v);
    // The text has the impact block only under both conditions; reading it otherwise would consume
    // the next record.
    if (version >= 4 && (s.Flags & SURF_IMPACT_DATA)) {
      sscanf1(cursor, "%d", &s.ImpactChoiceCount);
      // Checked before the loop because the count indexes the impact arrays.
      if (s.ImpactChoiceCount < 0 || s.ImpactChoiceCount > kSurfaceImpactChoices) {
        damaged = true;
        break;
      }
      for (int c = 0; c < s.ImpactChoiceCount; ++c) {
        char image[256];
        ReadName(cursor, image, sizeof image);
        s.ImpactImage[c] = 0;
        if (ImageNames != nullptr) {
          // With a name table an unknown image gives 0xFFFFFFFF; without one the value stays 0.
          s.ImpactImage[c] = 0xFFFFFFFF;
          for (const SurfaceImageName* n = ImageNames; n->Name != nullptr; ++n) {
            if (TextEqualNoCase(n->Name, image)) {
              s.ImpactImage[c] = n->Value;
              break;
            }
          }
        }
        int colour = 0;
        sscanf1(cursor, "%d", &colour);
        // The text holds the colour as a signed decimal: -1 becomes 0xFFFFFFFF.
        s.ImpactColour[c] = static_cast<std::uint32_t>(colour);
      }
      int impactFlags = 0;
      // The text gives each range maximum first.
      sscanf1(cursor, "%d%d%d%f%f%f%f", &impactFlags, &s.ImpactCountMax, &s.ImpactCountMin, &s.ImpactSpeedAxis,
              &s.ImpactSpeedEdge, &s.ImpactSizeMax, &s.ImpactSizeMin);
      s.ImpactFlags = static_cast<std::uint32_t>(impactFlags);
    }
    AddSurface(s);
  }
  ArrayCurrent = 0;
  Changed = 0;
  if (damaged) {
    // Damage also drops the records already read, leaving the list empty, without even the
    // built-in record.
    EmptyList();
    Count = 0;
    ErrorBox("Surface property list is damaged\n");
    return 0;
  }
  return 1;
}

int CSurfaces::ReadPropertyList(BufferedFile* file) {
  if (file == nullptr) return 0;
  const std::uint32_t size = FileGetSize(file);
  std::vector<char> text;
  if (size != kBufferedFileUnknownSize && file->readPosition <= size) {
    // Takes the whole rest of the file; the second resize trims to the bytes read, so the
    // terminator follows them directly.
    text.resize(size - file->readPosition);
    text.resize(FileRead(text.data(), 1, text.size(), file));
  }
  text.push_back(0);
  const char* cursor = text.data();
  return ReadPropertyList(&cursor);
}

int CSurfaces::LoadTextureTable(const char* name, CTextureManager* textures, int /*unused*/, CLinearBuffer* buffer) {
  const std::uint32_t usedBefore = buffer != nullptr ? buffer->GetUsed() : 0;
  char* data = nullptr;
  std::uint32_t size = 0;
  if (!LoadFile(name, &data, &size, buffer, MEMCAT_GAME)) return 0;
  const int result = ReadTextureTable(data, size, textures, name);
  // The table has its own allocation, so the file text can go once parsed; FreeTop gives back what
  // the buffer handed out since usedBefore.
  if (buffer != nullptr)
    buffer->FreeTop(buffer->GetUsed() - usedBefore);
  else
    FreeLoadedFile(data);
  return result;
}

int CSurfaces::ReadTextureTable(const char* text, std::uint32_t size, CTextureManager* textures, const char* name) {
  const char* cursor = text;
  int first = 0, second = 0, columns = 0;
  sscanf1(&cursor, "%d%d%d", &first, &second, &columns);
  // Every entry takes at least a name and a number in the text.
  const std::uint64_t entries = static_cast<std::uint64_t>(Count) * static_cast<std::uint64_t>(columns < 0 ? 0 : columns);
  // Bounds the allocation by the text: 10 surfaces with 4 columns need 40 entries, more than a
  // 30-byte text can hold.
  bool damaged = columns < 0 || entries > size;
  SurfaceTextureEntry* table = nullptr;
  if (!damaged && entries > 0) {
    table = MEM_NEW(MEMCAT_GAME) SurfaceTextureEntry[entries]{};
    for (std::uint64_t e = 0; e < entries && !damaged; ++e) {
      if (!TextLeft(&cursor)) {
        damaged = true;
        break;
      }
      char texture[256];
      ReadName(&cursor, texture, sizeof texture);
      table[e].Texture = texture[0] != 0 && textures != nullptr ? textures->GetTexture(texture, TEXF_MIPMAPS) : nullptr;
      sscanf1(&cursor, "%f", &table[e].Number);
    }
  }
  if (damaged) {
    MEM_DELETE_ARRAY table;
    ErrorBox("Surface texture table \"%s\" is damaged\n", name != nullptr ? name : "");
    return 0;
  }
  // The old table goes only after the new one is read whole, so a damaged text leaves it in use.
  MEM_DELETE_ARRAY TextureTable;
  TextureTable = table;
  Columns = columns;
  // Remembers the row count, as surfaces added later have no row.
  m_TableSurfaces = table != nullptr ? Count : 0;
  return 1;
}

SurfaceTextureEntry* CSurfaces::GetTextureEntry(std::uint32_t surface, std::uint32_t column) const {
  // Widening to 64 bits keeps large unsigned values from turning negative and passing the tests.
  if (TextureTable == nullptr || static_cast<std::int64_t>(column) >= Columns ||
      static_cast<std::int64_t>(surface) >= Count || static_cast<std::int64_t>(surface) >= m_TableSurfaces)
    return nullptr;
  // Each surface is a row: with 4 columns, surface 3, column 1 is entry 13.
  return &TextureTable[static_cast<std::size_t>(surface) * static_cast<std::size_t>(Columns) + column];
}
