/*
 * Keeps the regions in two forms: a doubly linked list that edits work on and a flat array for
 * quick index look-ups. compact_ says that the array may answer for the list. ReadFile gathers
 * text for ReadText, which clears the old contents and appends through Add; Compact then builds
 * the array and can drop the nodes. Once they are dropped the array is the only copy, so Add and
 * Remove call Expand first. Region pointers lead into whichever form answered, so they do not
 * outlive a change of form that frees it.
 */
#include "world/regions/region_list.h"

#include <string>

#include "foundation/files/buffered_file.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/hash.h"
#include "world/environment/env_text_cursor.h"

CRegionList::Node* CRegionList::NodeAt(int i) const {
  Node* n = first_;
  while (n != nullptr && i-- > 0) n = n->next;
  return n;
}

CRegion* CRegionList::GetRegion(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  // After an edit the array is out of date, so the nodes are walked instead, at a cost that grows
  // with i.
  if (compact_ && array_ != nullptr && i < arrayCount_) return &array_[i];
  Node* n = NodeAt(i);
  return n != nullptr ? &n->region : nullptr;
}

int CRegionList::IndexOfHash(std::uint32_t hash) const {
  for (int i = 0; i < count_; ++i) {
    const CRegion* r = GetRegion(i);
    if (r != nullptr && r->NameHash == hash) return i;
  }
  return -1;
}

// Compares addresses, not contents: a pointer into a node is not found once the array answers,
// even though the same region is there.
int CRegionList::IndexOf(const CRegion* region) const {
  if (region == nullptr) return -1;
  for (int i = 0; i < count_; ++i)
    if (GetRegion(i) == region) return i;
  return -1;
}

// A miss passes -1 to GetRegion, which answers null for it.
CRegion* CRegionList::FindByHash(std::uint32_t hash) const { return GetRegion(IndexOfHash(hash)); }

CRegion* CRegionList::FindByName(const char* name) const { return FindByHash(HashString(name)); }

int CRegionList::Add(const CRegion& region) {
  // After a compact that freed the nodes the array is the only copy: bring
  // the list back first, or the new region would stand alone in it.
  if (first_ == nullptr && count_ > 0 && array_ != nullptr) Expand(false);
  Node* n = MEM_NEW(MEMCAT_GAME) Node{last_, nullptr, region};
  if (n == nullptr) return -1;
  if (last_ != nullptr)
    last_->next = n;
  else
    first_ = n;
  last_ = n;
  // Clear leaves this total alone, so it runs on across loads, unlike count_.
  ++added_;
  changed_ = true;
  compact_ = false;
  return count_++;
}

// Later regions move down by one: after removing 1 from four, the old 2 and 3 answer as 1 and 2.
// Indices held elsewhere must be looked up again.
bool CRegionList::Remove(int i) {
  if (i < 0 || i >= count_) return false;
  // The array may be the only copy: bring the list back first.
  if (first_ == nullptr && array_ != nullptr) Expand(false);
  Node* n = NodeAt(i);
  if (n == nullptr) return false;
  (n->prev != nullptr ? n->prev->next : first_) = n->next;
  (n->next != nullptr ? n->next->prev : last_) = n->prev;
  MEM_DELETE n;
  --count_;
  compact_ = false;
  return true;
}

void CRegionList::Compact(bool releaseList) {
  if (!compact_) {
    if (array_ != nullptr) MEM_DELETE_ARRAY array_;
    array_ = nullptr;
    arrayCount_ = 0;
    if (count_ > 0) {
      array_ = MEM_NEW(MEMCAT_GAME) CRegion[count_];
      if (array_ == nullptr) return;  // the list still answers look-ups
      int i = 0;
      for (Node* n = first_; n != nullptr && i < count_; n = n->next) array_[i++] = n->region;
      arrayCount_ = i;
    }
  }
  // Runs only after the copy has succeeded; a failed allocation returns earlier and keeps the
  // nodes.
  if (releaseList) FreeNodes();
  compact_ = true;
}

void CRegionList::Expand(bool freeArray) {
  if (array_ == nullptr) return;
  // A list changed since the array was made is newer than the array: it
  // stays as it is, and only the array may go.
  const bool arrayCurrent = compact_ || first_ == nullptr;
  if (arrayCurrent) {
    FreeNodes();
    const int n = arrayCount_;
    // Add counts each re-added region as new, so the total is saved here and put back after the
    // loop.
    const int added = added_;
    // Must be zero before the loop: with no nodes and a positive count, Add would call Expand
    // again.
    count_ = 0;
    for (int i = 0; i < n; ++i) Add(array_[i]);
    added_ = added;
  }
  if (freeArray) {
    MEM_DELETE_ARRAY array_;
    array_ = nullptr;
    arrayCount_ = 0;
    compact_ = false;
  } else {
    // Add cleared the flag during a rebuild, though list and array now agree; a list that was
    // already newer stays marked as not compact.
    compact_ = arrayCurrent;
  }
}

// Leaves count_ as it is, because Compact frees the nodes while the array still holds the regions.
void CRegionList::FreeNodes() {
  for (Node* n = first_; n != nullptr;) {
    Node* next = n->next;
    MEM_DELETE n;
    n = next;
  }
  first_ = last_ = nullptr;
}

void CRegionList::Clear() {
  FreeNodes();
  if (array_ != nullptr) MEM_DELETE_ARRAY array_;
  array_ = nullptr;
  arrayCount_ = 0;
  count_ = 0;
  compact_ = false;
}

namespace {
// Answers false so that a caller can report and fail in one statement.
bool Damaged(EnvTextCursor& cursor, const char* what) {
  DebugTrace("Region section, line %d: %s\n", cursor.Line(), what);
  return false;
}
}  // namespace

bool CRegionList::ReadText(EnvTextCursor& cursor, int version) {
  Clear();
  int n = 0;
  if (!cursor.Int(&n)) return Damaged(cursor, "the region count is missing");
  if (n < 0 || n > kMaxRegions) return Damaged(cursor, "the region count is out of range");
  for (int i = 0; i < n; ++i) {
    char keyword[64], name[128];
    int type = 0;
    if (!cursor.Token(keyword) || !cursor.Word(name) || !cursor.Int(&type))
      return Damaged(cursor, "a region's keyword, name or type is missing");
    CRegion region;
    region.NameHash = HashString(name);
    region.Type = static_cast<std::uint32_t>(type);
    if (type == REGION_BOX) {
      float v[12];
      if (!cursor.Reals(v, 12)) return Damaged(cursor, "a box region's numbers are missing");
      // Position, rotation angles (degrees), and the two extent vectors.
      region.Box.SetFromBoxAndPose({v[6], v[7], v[8]}, {v[9], v[10], v[11]}, {v[0], v[1], v[2]},
                                   {v[3], v[4], v[5]});
    } else if (type == REGION_SPHERE) {
      float v[4];
      if (!cursor.Reals(v, 4)) return Damaged(cursor, "a sphere region's numbers are missing");
      region.Sphere.Set({v[0], v[1], v[2]}, v[3]);
    }
    // These numbers are read only to move the cursor on; otherwise the next region's keyword would
    // be taken from them.
    if (version >= 32 && version <= 52) {
      for (int k = 0; k < 4; ++k) {
        int ignored = 0;
        if (!cursor.Int(&ignored)) return Damaged(cursor, "a region's four numbers are missing");
      }
    }
    if (Add(region) < 0) return Damaged(cursor, "out of memory");
  }
  char end[64];
  if (!cursor.Token(end)) return Damaged(cursor, "the end word is missing");
  compact_ = false;
  // Add raised the flag for every region read; lowering it lets it show changes made after the
  // load.
  changed_ = false;
  return true;
}

bool CRegionList::ReadFile(BufferedFile* file, int version) {
  if (file == nullptr) return false;
  // The rest of the file, in chunks, up to the limit.
  std::string text;
  char chunk[4096];
  for (;;) {
    const std::size_t got = FileRead(chunk, 1, sizeof chunk, file);
    if (got == 0) break;
    // Checked before appending and before ReadText clears the list, so an over-long file leaves
    // the old regions in place.
    if (text.size() + got > kMaxRegionFileBytes) {
      DebugTrace("Region file is too long (more than %u bytes)\n", kMaxRegionFileBytes);
      return false;
    }
    text.append(chunk, got);
  }
  EnvTextCursor cursor(text.c_str());
  return ReadText(cursor, version);
}
