/*
 * Keeps lighting materials free of near-duplicates and reads and writes them as binary records or
 * text. The constructor and the readers add through FindOrAdd, which reuses a close match or
 * appends a copy and has BuildDeviceMaterial make its Direct3D record and Id. Both ReadMATL forms
 * check tag and count, then share ReadMatlRecords. Materials read join those already present, so a
 * record's place in the input need not be its index in the list.
 */
#include "render/textures/material_list.h"

#include <cstring>
#include <vector>

#include "foundation/files/buffered_file.h"
#include "foundation/byte_reader.h"
#include "foundation/maths/float_compare.h"
#include "foundation/text/hash.h"
#include "foundation/system/message_box.h"
#include "render/device/render_utils.h"

namespace {

D3DCOLORVALUE ColourValue(const float c[4]) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

std::uint32_t ComputeMaterialId(const float diffuse[4], const float specular[4], float power, const float emissive[4]) {
  // 64 characters per number are enough: the largest float prints with "%f" as 39 digits, a point
  // and 6 decimals, 47 with a sign.
  char text[13 * 64];
  // The numbers run together without separators; changing their order or format changes the Ids.
  std::snprintf(text, sizeof text, "%f%f%f%f%f%f%f%f%f%f%f%f%f", diffuse[0], diffuse[1], diffuse[2], diffuse[3],
                specular[0], specular[1], specular[2], specular[3], power, emissive[0], emissive[1], emissive[2],
                emissive[3]);
  return HashStringNoCase(text);
}

CMaterial::~CMaterial() { MEM_DELETE DeviceMaterial; }

int CMaterial::BuildDeviceMaterial() {
  // Frees the old record, so a pointer to it kept elsewhere dangles after a rebuild.
  MEM_DELETE DeviceMaterial;
  DeviceMaterial = MEM_NEW(MEMCAT_GAME) D3DMATERIAL8{};
  DeviceMaterial->Diffuse = ColourValue(Diffuse);
  DeviceMaterial->Ambient = ColourValue(Diffuse);
  DeviceMaterial->Specular = ColourValue(Specular);
  DeviceMaterial->Emissive = ColourValue(Emissive);
  DeviceMaterial->Power = Power;
  Id = ComputeMaterialId(Diffuse, Specular, Power, Emissive);
  return 1;
}

CMaterialList::CMaterialList() {
  const float diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 1}, emissive[4] = {0, 0, 0, 1};
  // The list is still empty, so this puts the default material at index 0.
  FindOrAdd(diffuse, specular, 0.0f, emissive);
}

CMaterial* CMaterialList::FindOrAdd(const float diffuse[4], const float specular[4], float power,
                                    const float emissive[4]) {
  for (ListNode<CMaterial>* n = List.First(); n != nullptr; n = n->Next) {
    const CMaterial* m = n->Item;
    // The first close match wins and keeps its own values, which may differ slightly from those
    // asked for.
    if (Vector4NearlyEqual(m->Diffuse, diffuse) && Vector4NearlyEqual(m->Specular, specular) &&
        FloatsEqual(m->Power, power) && Vector4NearlyEqual(m->Emissive, emissive))
      return n->Item;
  }
  auto* m = MEM_NEW(MEMCAT_GAME) CMaterial;
  std::memcpy(m->Diffuse, diffuse, sizeof m->Diffuse);
  std::memcpy(m->Specular, specular, sizeof m->Specular);
  m->Power = power;
  std::memcpy(m->Emissive, emissive, sizeof m->Emissive);
  List.Append(m);
  ++Count;
  // Needs the values copied above, since both the device record and Id are made from them.
  m->BuildDeviceMaterial();
  return m;
}

CMaterial* CMaterialList::GetByIndex(int i) const {
  if (i < 0 || i >= Count) return nullptr;
  return List.At(i);
}

CMaterial* CMaterialList::GetById(std::uint32_t id) const {
  for (ListNode<CMaterial>* n = List.First(); n != nullptr; n = n->Next)
    if (n->Item->Id == id) return n->Item;
  return nullptr;
}

int CMaterialList::RebuildDeviceMaterials() {
  for (ListNode<CMaterial>* n = List.First(); n != nullptr; n = n->Next) n->Item->BuildDeviceMaterial();
  return 1;
}

int CMaterialList::ReadMatlRecords(ByteReader& reader, std::int32_t count) {
  // Checked before the first record so that a damaged count adds nothing. The count > 0 test keeps
  // a negative count from becoming a huge size_t; such a count reads no records and answers 1.
  if (count > 0 && !reader.HasRoomFor(static_cast<std::size_t>(count), kMatlRecordSize)) {
    ErrorBox("MATL section is damaged in .EVO file");
    return 0;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    float diffuse[4], specular[4], power, emissive[4];
    reader.U32();  // the identifier is recomputed from the values
    for (float& v : diffuse) v = reader.F32();
    for (float& v : specular) v = reader.F32();
    power = reader.F32();
    for (float& v : emissive) v = reader.F32();
    if (!reader.Ok()) return 0;
    // A record close to a listed material adds nothing: one equal to the default maps to index 0.
    FindOrAdd(diffuse, specular, power, emissive);
  }
  return 1;
}

int CMaterialList::ReadMATL(ByteReader& reader) {
  if (!reader.Tag("MATL")) {
    ErrorBox("MATL section not found in .EVO file");
    return 0;
  }
  const std::int32_t count = reader.I32();
  if (!reader.Ok()) {
    ErrorBox("MATL section is damaged in .EVO file");
    return 0;
  }
  return ReadMatlRecords(reader, count);
}

int CMaterialList::ReadMATL(BufferedFile* file) {
  std::uint8_t header[8] = {};
  // Asks for the 8 bytes as one item, so a short read leaves head empty and the tag test refuses
  // it.
  const bool whole = file != nullptr && FileRead(header, sizeof header, 1, file) == 1;
  ByteReader head(header, whole ? sizeof header : 0);
  if (!head.Tag("MATL")) {
    ErrorBox("MATL section not found in .EVO file");
    return 0;
  }
  const std::int32_t count = head.I32();
  if (!head.Ok()) {
    ErrorBox("MATL section is damaged in .EVO file");
    return 0;
  }
  if (count < 1) return 1;
  const std::uint32_t size = FileGetSize(file);
  // An unknown size or a position past the end counts as no bytes left.
  const std::uint64_t left = size == kBufferedFileUnknownSize || file->readPosition > size ? 0 : size - file->readPosition;
  // Compared in 64 bits before anything is allocated: a count of 2147483647 would ask for about
  // 120 GB.
  if (static_cast<std::uint64_t>(count) * kMatlRecordSize > left) {
    ErrorBox("MATL section is damaged in .EVO file");
    return 0;
  }
  std::vector<std::uint8_t> body(static_cast<std::size_t>(count) * kMatlRecordSize);
  // Items of one byte make got a byte count; a short read then fails the room test in
  // ReadMatlRecords.
  const std::size_t got = FileRead(body.data(), 1, body.size(), file);
  ByteReader records(body.data(), got);
  return ReadMatlRecords(records, count);
}

void CMaterialList::WriteTextList(std::FILE* stream) const {
  std::fprintf(stream, "NumMaterials %d\r\n", Count);
  std::fprintf(stream, "MaterialList {\r\n");
  for (ListNode<CMaterial>* n = List.First(); n != nullptr; n = n->Next) {
    const CMaterial* m = n->Item;
    std::fprintf(stream, " %08x d %f %f %f %f", m->Id, m->Diffuse[0], m->Diffuse[1], m->Diffuse[2], m->Diffuse[3]);
    std::fprintf(stream, " s %f %f %f %f", m->Specular[0], m->Specular[1], m->Specular[2], m->Specular[3]);
    std::fprintf(stream, " %f", m->Power);
    std::fprintf(stream, " s %f %f %f %f", m->Emissive[0], m->Emissive[1], m->Emissive[2], m->Emissive[3]);
  }
  std::fprintf(stream, "}\r\n");
}

int CMaterialList::ReadTextList(std::FILE* stream) {
  if (stream == nullptr) return 0;
  char word[256];
  int count = 0;
  // Takes the two header words, the count and the brace. A mismatch still answers 1, with nothing
  // added.
  if (std::fscanf(stream, "%255s%d%255s%255s", word, &count, word, word) != 4) return 1;
  for (int i = 0; i < count; ++i) {
    unsigned int id;
    float diffuse[4], specular[4], power, emissive[4];
    // The id is read only to step over it, as FindOrAdd computes its own. A failed scan here or
    // below ends the loop but keeps the materials already added.
    if (std::fscanf(stream, "%08x%255s%f", &id, word, &diffuse[0]) != 3) break;
    if (std::fscanf(stream, "%f%f%f", &diffuse[1], &diffuse[2], &diffuse[3]) != 3) break;
    if (std::fscanf(stream, "%f%f%f%f", &specular[0], &specular[1], &specular[2], &specular[3]) != 4) break;
    if (std::fscanf(stream, "%f", &power) != 1) break;
    if (std::fscanf(stream, "%f%f%f%f", &emissive[0], &emissive[1], &emissive[2], &emissive[3]) != 4) break;
    FindOrAdd(diffuse, specular, power, emissive);
  }
  std::fscanf(stream, "%255s", word);
  return 1;
}
