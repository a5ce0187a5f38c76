// The names of the soldiers' orders, actions and joints, as the debug pages
// print them.  Each table is indexed by the value; the lookups check the
// bounds and answer a value outside its table as its number, so that a
// stray value (an order of 14 asked for by the order code) prints as "14"
// instead of reading past the table.
#pragma once

#include <string>

#include "units/base/unit_types.h"
#include "world/animation/anim_object.h"

extern const char* const kGruntOrderNames[GRUNT_ORDER_COUNT];
extern const char* const kGruntActionNames[GRUNT_ACTION_COUNT];
extern const char* const kGruntJointEnumNames[JOINT_COUNT];

std::string GruntOrderName(int order);
std::string GruntActionName(int action);
std::string GruntJointName(int joint);
