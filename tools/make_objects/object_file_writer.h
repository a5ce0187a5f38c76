// Writes a built object as an object file (".evo") through the engine's
// object-file writer: one record per node, the root first, each with its
// texture and material lists, bounds, mesh section and compiled BSP tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "make_objects/object_builder.h"
#include "make_objects/object_description.h"
#include "world/environment/evo_writer.h"

// The file material of a named material of the description: the default
// (white diffuse, nothing else) when the description has none of that name.
EvoMaterialSource ObjectMaterialSource(const ObjectDescription& description, const std::string& name);

// The file's bytes.  False with the reason in error when a node's collision
// polygons cannot be compiled into a tree.
bool WriteObjectFile(const BuiltObject& object, const ObjectDescription& description, std::vector<std::uint8_t>* bytes,
                     std::string* error);
