// The units level loaded as the program loads it, with a mission plug-in's
// event handler bound that records every event raised (and answers the
// questions the test sets), the first local player attached to the squad's
// rifleman (id 100), and the script's level tables emptied afterwards.
// WorldDump() prints the state the script slots can change, so that a test
// can show a call changed nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "units/units_level_fixture.h"

class CHLO;

struct ScriptEventRecord {
  std::uint32_t code;
  std::vector<std::int32_t> words;  // the whole block (16 words; empty for none)
};

class ScriptLevelTest : public UnitsLevelTest {
 public:
  static std::vector<ScriptEventRecord> events_;
  // Answers to questions: code -> value written into the answer word.
  static std::map<std::uint32_t, std::int32_t> answers_;
  // Answers per first block word (spawn point index) for event 73.
  static std::map<std::int32_t, std::int32_t> spawnAnswers_;
  static CHLO* Object(int id);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The events of a code raised since the last ClearEvents.
  std::vector<ScriptEventRecord> EventsOf(std::uint32_t code) const;
  void ClearEvents() { events_.clear(); }
  // Every object's fields the slots write, the waypoints, the side table,
  // the spawn table and the script object list, one line each.
  static std::string WorldDump();

  int routes_ = 0;  // what the route data's start answered
};
