/*
 * Turns the text of five stats files into tables held in file-local globals and looks records up
 * in them. Each loader empties its table, allocates a slot per record and reads row by row; the
 * first fault ends it with false, and the rows read so far stay in the table. Structures and
 * features resolve a damage name to a pointer into the object table, so loadObjectStats has to run
 * before their loaders. Structures, features, doors and targets share a head filled by one helper
 * and are indexed by the hash of their name.
 */
#include "shell/stats/world_object_stats.h"

#include <cstring>

#include "foundation/system/message_box.h"
#include "foundation/text/hash.h"
#include "shell/stats/stats_line_reader.h"
#include "shell/stats/stats_names.h"

namespace {

StatsTable<ObjectStats> g_objects;
StatsTable<StructureStats> g_structures;
StatsTable<FeatureStats> g_features;
StatsTable<DoorStats> g_doors;
StatsTable<TargetStats> g_targets;


// Fills the shared head from the name and the three asset names; the model
// is required.
bool FillHead(const StatsLineReader& r, const char* loader, std::uint32_t kind, const char* name, const char* model,
              const char* model2, const char* texture, WorldObjectStatsHead* h) {
  h->Kind = kind;
  // The record owns this copy, and FreeNamed releases it. It is stored before the model check, so
  // a row rejected there still has its name freed with the table.
  h->Name = CopyStatsName(name);
  if (h->Name == nullptr) {
    ErrorBox("%s - Out of memory", loader);
    return false;
  }
  // "-1" in a column stands for no value. It is refused here because the model is the one asset a
  // record cannot do without.
  if (std::strcmp(model, "-1") == 0) {
    StatsError(r, "%s: %s has no model", loader, name);
    return false;
  }
  // The loaders pass buffers of kStatsNameSize, the size of ModelName, so the copy fits; a change
  // to one size has to be made to the other.
  std::strcpy(h->ModelName, model);
  CopyOptionalName(h->SecondModelName, model2);
  if (texture != nullptr) CopyOptionalName(h->TextureName, texture);
  return true;
}

// Runs on the 64-bit value before it is narrowed: 65535 passes, while 65536 would be stored as 0
// and -1 as 65535. Loader, column and name serve only the message.
bool InUnsigned16(const StatsLineReader& r, const char* loader, std::int64_t v, int column, const char* name) {
  if (v >= 0 && v <= 65535) return true;
  StatsError(r, "%s: column %d is outside of limits for %s", loader, column, name);
  return false;
}

// Names are separate allocations reachable only through the records, so they go before the table
// does. ObjectStats keeps its name inline and has no Head, hence the plain Free for that table.
template <typename Record>
void FreeNamed(StatsTable<Record>& table) {
  for (Record& s : table) FreeStatsName(s.Head.Name);
  table.Free();
}

}  // namespace

bool loadObjectStats(const char* text, std::uint32_t length) {
  g_objects.Free();
  StatsLineReader r("featStat.txt", text, length);
  if (!g_objects.Allocate(r.RecordCount())) {
    ErrorBox("loadObjectStats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    ObjectStats* s = &g_objects.Records[r.Line() - 1];
    std::int64_t v2 = 0, v3 = 0, v5 = 0;
    float distance = 0.0f;
    r.Text(s->Name, sizeof(s->Name));
    r.Int(&v2);
    r.Int(&v3);
    r.Float(&distance);
    r.Int(&v5);
    // One check covers the whole row: the reads above go unchecked, and their numbers are not used
    // until this has passed.
    if (r.Failed()) {
      r.ShowFault(s->Name);
      return false;
    }
    if (!InUnsigned16(r, "loadObjectStats", v2, 2, s->Name) || !InUnsigned16(r, "loadObjectStats", v3, 3, s->Name))
      return false;
    s->Value2 = static_cast<std::uint16_t>(v2);
    s->Value3 = static_cast<std::uint16_t>(v3);
    s->Distance4 = MetresToCm(distance);
    s->Value5 = static_cast<std::int32_t>(v5);
  }
  return true;
}

// Needs the object table filled first, since column 5 must name one of its records. Columns are
// consumed in file order, so the reads below cannot be rearranged.
bool loadStructureStats(const char* text, std::uint32_t length) {
  FreeNamed(g_structures);
  StatsLineReader r("Structs.txt", text, length);
  if (!g_structures.Allocate(r.RecordCount())) {
    ErrorBox("Structure Stats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    StructureStats* s = &g_structures.Records[r.Line() - 1];
    char name[kStatsNameSize], model[kStatsNameSize], model2[kStatsNameSize], texture[kStatsNameSize];
    char damage[kStatsNameSize], further[kStatsNameSize];
    std::int64_t v7 = 0;
    r.Text(name, sizeof(name));
    r.Text(model, sizeof(model));
    r.Text(model2, sizeof(model2));
    r.Text(texture, sizeof(texture));
    r.Text(damage, sizeof(damage), true);
    r.Text(further, sizeof(further));
    r.Int(&v7);
    if (r.Failed()) {
      r.ShowFault(name);
      return false;
    }
    if (!FillHead(r, "Structure Stats", 3, name, model, model2, texture, &s->Head)) return false;
    // Points into g_objects and is not a copy: freeing or reloading that table invalidates it, so
    // structures and features must be reloaded after the object stats.
    s->Damage = FindObjectStats(damage);
    if (s->Damage == nullptr) {
      StatsError(r, "Invalid Object Stat %s for Structure %s", damage, name);
      return false;
    }
    if (!InUnsigned16(r, "Structure Stats", v7, 7, name)) return false;
    s->Value7 = static_cast<std::uint16_t>(v7);
    CopyOptionalName(s->FurtherModel.Name, further);
    // Comes last, so a row that failed a check above never reaches the index. The slot number
    // passed is the one the record was stored in.
    if (!IndexStatsName(r, g_structures.Index, HashString(name), r.Line() - 1, s->Head.Name)) return false;
  }
  return true;
}

bool loadFeatureStats(const char* text, std::uint32_t length) {
  FreeNamed(g_features);
  StatsLineReader r("Feats.txt", text, length);
  if (!g_features.Allocate(r.RecordCount())) {
    ErrorBox("Feature Stats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    FeatureStats* s = &g_features.Records[r.Line() - 1];
    char name[kStatsNameSize], model[kStatsNameSize], model2[kStatsNameSize], texture[kStatsNameSize];
    char damage[kStatsNameSize], type[64], further[kStatsNameSize];
    std::int64_t v7 = 0, byte9 = 0;
    r.Text(name, sizeof(name));
    r.Text(model, sizeof(model));
    r.Text(model2, sizeof(model2));
    r.Text(texture, sizeof(texture));
    r.Text(damage, sizeof(damage), true);
    r.Text(type, sizeof(type));
    // Column 7 is read before the further model in column 8; in the structure file the further
    // model comes first, as column 6.
    r.Int(&v7);
    r.Text(further, sizeof(further));
    r.Int(&byte9);
    if (r.Failed()) {
      r.ShowFault(name);
      return false;
    }
    if (!FillHead(r, "Feature Stats", 4, name, model, model2, texture, &s->Head)) return false;
    s->Damage = FindObjectStats(damage);
    if (s->Damage == nullptr) {
      StatsError(r, "Invalid Object Stat %s for Feature %s", damage, name);
      return false;
    }
    if (!InUnsigned16(r, "Feature Stats", v7, 7, name)) return false;
    s->Value7 = static_cast<std::uint16_t>(v7);
    s->FeatureType = FeatureTypeFromName(type);
    // A type name that maps to no known feature type ends the load instead of leaving a record
    // with an unusable type.
    if (s->FeatureType == FEATURE_INVALID) {
      StatsError(r, "Invalid Feature type for record %s", name);
      return false;
    }
    // Same purpose as InUnsigned16, for a single byte: 255 is kept, 256 would be stored as 0.
    if (byte9 < 0 || byte9 > 255) {
      StatsError(r, "Feature Stats: column 9 is outside of limits for %s", name);
      return false;
    }
    s->Byte9 = static_cast<std::uint8_t>(byte9);
    CopyOptionalName(s->FurtherModel.Name, further);
    if (!IndexStatsName(r, g_features.Index, HashString(name), r.Line() - 1, s->Head.Name)) return false;
  }
  return true;
}

// Refers to no other table, so doors can be loaded at any point, before or after the object stats.
bool loadDoorStats(const char* text, std::uint32_t length) {
  FreeNamed(g_doors);
  StatsLineReader r("Doors.txt", text, length);
  if (!g_doors.Allocate(r.RecordCount())) {
    ErrorBox("Door Stats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    DoorStats* s = &g_doors.Records[r.Line() - 1];
    char name[kStatsNameSize], model[kStatsNameSize], model2[kStatsNameSize], texture[kStatsNameSize];
    char sound[kStatsFileStemSize];
    std::int64_t values[2] = {};
    float distances[3] = {};
    r.Text(name, sizeof(name));
    r.Text(model, sizeof(model));
    r.Text(model2, sizeof(model2));
    r.Text(texture, sizeof(texture));
    r.Text(sound, sizeof(sound));
    // These six go straight into the record, so a row that fails below may leave some of them set.
    for (int i = 0; i < 6; ++i) r.Float(&s->Floats6To11[i]);
    for (std::int64_t& v : values) r.Int(&v);
    for (float& d : distances) r.Float(&d);
    if (r.Failed()) {
      r.ShowFault(name);
      return false;
    }
    if (!FillHead(r, "Door Stats", 15, name, model, model2, texture, &s->Head)) return false;
    for (int i = 0; i < 2; ++i) s->Values12To13[i] = static_cast<std::int32_t>(values[i]);
    for (int i = 0; i < 3; ++i) s->Distances14To16[i] = MetresToCm(distances[i]);
    // A stem such as "gate" becomes "gate.sbk"; kStatsFileNameSize must therefore exceed the
    // longest stem by the four added characters. With "-1" the field is not written.
    if (std::strcmp(sound, "-1") != 0) {
      std::strcpy(s->SoundBank, sound);
      std::strcat(s->SoundBank, ".sbk");
    }
    if (!IndexStatsName(r, g_doors.Index, HashString(name), r.Line() - 1, s->Head.Name)) return false;
  }
  return true;
}

bool loadTargetStats(const char* text, std::uint32_t length) {
  FreeNamed(g_targets);
  StatsLineReader r("Targets.txt", text, length);
  if (!g_targets.Allocate(r.RecordCount())) {
    ErrorBox("Target Stats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    TargetStats* s = &g_targets.Records[r.Line() - 1];
    char name[kStatsNameSize], model[kStatsNameSize], model2[kStatsNameSize];
    std::int64_t values[2] = {};
    r.Text(name, sizeof(name));
    r.Text(model, sizeof(model));
    r.Text(model2, sizeof(model2));
    for (float& f : s->Floats4To9) r.Float(&f);
    for (std::int64_t& v : values) r.Int(&v);
    for (float& f : s->Floats12To14) r.Float(&f);
    if (r.Failed()) {
      r.ShowFault(name);
      return false;
    }
    // Targets have no texture column; the null makes FillHead leave TextureName untouched.
    if (!FillHead(r, "Target Stats", 21, name, model, model2, nullptr, &s->Head)) return false;
    for (int i = 0; i < 2; ++i) s->Values10To11[i] = static_cast<std::int32_t>(values[i]);
    if (!IndexStatsName(r, g_targets.Index, HashString(name), r.Line() - 1, s->Head.Name)) return false;
  }
  return true;
}

const StatsTable<ObjectStats>& ObjectStatsTable() { return g_objects; }
const StatsTable<StructureStats>& StructureStatsTable() { return g_structures; }
const StatsTable<FeatureStats>& FeatureStatsTable() { return g_features; }
const StatsTable<DoorStats>& DoorStatsTable() { return g_doors; }
const StatsTable<TargetStats>& TargetStatsTable() { return g_targets; }

// Scans in file order with a case-sensitive compare, so the earliest of several equal names wins.
// The loaders call it once per structure or feature row.
const ObjectStats* FindObjectStats(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ObjectStats& s : g_objects)
    if (std::strcmp(s.Name, name) == 0) return &s;
  return nullptr;
}

// The hash must come from HashString on the name exactly as the file spells it, since that is what
// the loaders index; the same holds for the three lookups below.
StructureStats* FindStructureStatsByHash(std::uint32_t hash) { return g_structures.Find(hash); }
FeatureStats* FindFeatureStatsByHash(std::uint32_t hash) { return g_features.Find(hash); }
DoorStats* FindDoorStatsByHash(std::uint32_t hash) { return g_doors.Find(hash); }
TargetStats* FindTargetStatsByHash(std::uint32_t hash) { return g_targets.Find(hash); }

FeatureStats* FindBirdFeature() {
  for (FeatureStats& f : g_features)
    if (f.Head.Name != nullptr && f.FeatureType == FEATURE_BIRD) return &f;
  return nullptr;
}

// Damage pointers dangle once the objects are gone, but FreeNamed reads only the names, so this
// order works.
void FreeWorldObjectStats() {
  g_objects.Free();
  FreeNamed(g_structures);
  FreeNamed(g_features);
  FreeNamed(g_doors);
  FreeNamed(g_targets);
}
