// Switches: the "Switches.txt" types, the level's switch section with its
// visuals, and the move state machine on the game clock with its callbacks
// and linked doors.
#include "world/switches/switch_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/regions/region_list.h"

namespace {

// Columns are the name, two models, position offset x y z, rotation offset x y z and the travel
// time in seconds. The adjacent literals join into one text, so the newline escapes are what
// separate the types.
const char kStats[] =
    "Lever,lever_base,lever_arm,0,10,0,0,0,90,2.5\n"
    "Button,button,NONE,1,0,0,0,0,0,0\n"
    "Lastline,a,b,0,0,0,0,0,0,1";  // no line end: not read

// Jumps the game clock to an absolute time in milliseconds. Saving the state first keeps its other
// fields as they were.
void SetSwitchClock(CTimer* clock, std::uint32_t ms) {
  CTimer::State s{};
  clock->SaveState(&s);
  s.gameTime = ms;
  clock->RestoreState(s);
}

TEST(SwitchStats, ReadsOneTypePerLineEnd) {
  ASSERT_EQ(SwitchStatsRead(kStats, std::strlen(kStats), 19), 1);
  ASSERT_EQ(SwitchStatsCount(), 2);
  const SwitchStats* lever = SwitchStatsFind("Lever");
  ASSERT_NE(lever, nullptr);
  EXPECT_EQ(lever->TableTag, 19u);
  EXPECT_STREQ(lever->FirstModel, "lever_base");
  EXPECT_STREQ(lever->SecondModel, "lever_arm");
  EXPECT_EQ(lever->PositionOffset.y, 10.0f);
  EXPECT_EQ(lever->RotationOffset.z, 90.0f);
  // The file gives seconds and the type keeps milliseconds, so 2.5 becomes 2500.
  EXPECT_EQ(lever->TravelTime, 2500u);
  EXPECT_EQ(SwitchStatsFind("lever"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(SwitchStatsFind("Lastline"), nullptr);
  EXPECT_STREQ(SwitchStatsFind("Button")->SecondModel, "NONE");
  // The types live in a table outside any object, so a test frees them to leave nothing for the
  // next one.
  SwitchStatsFree();
  EXPECT_EQ(SwitchStatsCount(), 0);
}

TEST(SwitchStats, OverlongOrIncompleteLinesAreLeftOut) {
  const std::string longModel(35, 'm');  // one more than the 34 a model field keeps
  const std::string longName(64, 'n');
  // The lines between Good and Also each fail for a different reason: a model too long, a name of
  // 64 characters, too few fields, a word for a number, infinity, not-a-number, a value beyond the
  // float range (about 3.4e38) and an empty line. Also ends in a carriage return and line feed and
  // must still be read.
  const std::string text = "Good,a,b,0,0,0,0,0,0,1\n"
                           "Long," + longModel + ",b,0,0,0,0,0,0,1\n" +
                           longName + ",a,b,0,0,0,0,0,0,1\n"
                           "Short,a,b,0,0,0\n"
                           "Words,a,b,x,0,0,0,0,0,1\n"
                           "Endless,a,b,inf,0,0,0,0,0,1\n"
                           "Nothing,a,b,0,0,0,0,0,0,nan\n"
                           "Huge,a,b,0,0,1e39,0,0,0,1\n"
                           "\n"
                           "Also,a,b,1,2,3,4,5,6,0.25\r\n";
  ASSERT_EQ(SwitchStatsRead(text.data(), text.size(), 19), 1);
  ASSERT_EQ(SwitchStatsCount(), 2);
  EXPECT_STREQ(SwitchStatsGet(0)->Name, "Good");
  EXPECT_STREQ(SwitchStatsGet(1)->Name, "Also");
  EXPECT_EQ(SwitchStatsGet(1)->TravelTime, 250u);
  EXPECT_EQ(SwitchStatsGet(2), nullptr);
  SwitchStatsFree();
}

// A table of switches built in code, with a box region at each switch.
class Switches : public ::testing::Test {
 protected:
  // The types must be read before AddLever looks one up. The event lists are static and survive
  // from test to test, so they are cleared here. The clock starts at 1000, which makes a lever
  // thrown at once arrive at 3500.
  void SetUp() override {
    SwitchStatsRead(kStats, std::strlen(kStats), 19);
    table_.SetEventCallback(&Switches::OnEvent);
    CSwitchTable::SetSwitchObjectCallback(&Switches::OnObject);
    events_.clear();
    objects_.clear();
    SetSwitchClock(&clock_, 1000);
  }
  void TearDown() override {
    // This callback is set on the class rather than on table_, so it would outlive the fixture if
    // it were not cleared.
    CSwitchTable::SetSwitchObjectCallback(nullptr);
    SwitchStatsFree();
  }

  // A switch of the lever type at x, usable from a box around it.
  int AddLever(float x, CHLO* door, CHLO* door2 = nullptr) {
    // The box reaches 50 either side of x and z and from 0 to 200 in y, so levers placed 500 or
    // 1000 apart have separate regions.
    CRegion r;
    r.Type = REGION_BOX;
    r.Box.SetFromBoxAndPose({-50, 0, -50}, {50, 200, 50}, {x, 0, 0}, {0, 0, 0});
    regions_.Add(r);
    CSwitch s;
    s.NameHash = HashString(("lever" + std::to_string(table_.GetCount())).c_str());
    s.Type = SwitchStatsFind("Lever");
    // The switch carries its own travel time, which lets a test change it without touching the
    // type.
    s.TravelTime = s.Type->TravelTime;
    s.RestPosition = {x, 0, 0};
    s.ThrownPosition = {x, 10, 0};
    s.ThrownRotation = {0, 0, 90};
    s.FirstLinked = door;
    s.SecondLinked = door2;
    const int i = table_.Add(&s);
    // The region added above is the last in the list, hence count - 1.
    table_.GetSwitch(i)->Region = regions_.GetRegion(regions_.GetCount() - 1);
    return i;
  }

  struct Event {
    std::uint32_t hash;
    float state;
    std::uint32_t activator;
  };
  static void OnEvent(std::uint32_t hash, float state, std::uint32_t activator) {
    events_.push_back({hash, state, activator});
  }
  static void OnObject(CHLO* object, float state) { objects_.push_back({object, state}); }

  // The callbacks are static functions without an object to write to, so what they record has to
  // be static too.
  static inline std::vector<Event> events_;
  static inline std::vector<std::pair<CHLO*, float>> objects_;
  CTimer clock_;
  CRegionList regions_;
  // The table takes a pointer to clock_, which is declared earlier and so is built first and
  // destroyed last.
  CSwitchTable table_{&clock_};
  CHLO door_{HLOSpawnRecord{}, nullptr};
  CHLO otherDoor_{HLOSpawnRecord{}, nullptr};
};

TEST_F(Switches, AThrowRunsOnTheGameClockAndFiresTheCallbacksWithTheStateReached) {
  const int i = AddLever(0, &door_);
  CSwitch* s = table_.GetSwitch(i);
  // Raised, the point has y = 50 and lies in the box's 0..200; at -50 it would miss.
  ASSERT_TRUE(table_.UseAt({0, -50, 0}, 77));  // the point is raised by 100 before the test
  EXPECT_TRUE(s->IsMoving());
  EXPECT_FALSE(s->IsAtRest());
  EXPECT_EQ(s->Activator, 77u);
  EXPECT_FALSE(table_.UseAt({0, -50, 0}, 78)) << "moving";
  // Half-way after 1.25 s: nothing fired yet.
  SetSwitchClock(&clock_, 2250);
  table_.Update();
  EXPECT_TRUE(s->IsMoving());
  EXPECT_TRUE(events_.empty());
  // The clock stands still: still half-way.
  table_.Update();
  EXPECT_TRUE(objects_.empty());
  // Start 1000 plus travel 2500: the first update at this time ends the move and fires both
  // callbacks.
  SetSwitchClock(&clock_, 3500);
  table_.Update();
  EXPECT_FALSE(s->IsMoving());
  EXPECT_FALSE(s->IsAtRest());
  ASSERT_EQ(objects_.size(), 1u);
  EXPECT_EQ(objects_[0].first, &door_);
  EXPECT_EQ(objects_[0].second, 1.0f);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].hash, s->NameHash);
  EXPECT_EQ(events_[0].state, 1.0f);
  EXPECT_EQ(events_[0].activator, 77u);
  CVector3 p;
  s->GetPosition(&p);
  EXPECT_EQ(p.y, 10.0f);
  EXPECT_FALSE(table_.UseAt({0, -50, 0}, 78)) << "already thrown";

  // Back to rest: the callbacks say 0.
  EXPECT_FALSE(s->SetState(0)) << "already thrown";
  // The argument is the state the switch leaves, not the one it goes to: 1 sends a thrown switch
  // back to rest, and 0 throws one that is at rest.
  ASSERT_TRUE(s->SetState(1));
  EXPECT_FALSE(s->SetState(0)) << "moving";
  // The way back starts at 3500, where the clock still stands, and takes the same 2500.
  SetSwitchClock(&clock_, 3500 + 2500);
  table_.Update();
  EXPECT_TRUE(s->IsAtRest());
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].state, 0.0f);
  EXPECT_EQ(objects_.back().second, 0.0f);
  s->GetPosition(&p);
  EXPECT_EQ(p.y, 0.0f);
}

// The clock is not advanced between SetState and Update, so the move must end with no time passed
// and still fire its event.
TEST_F(Switches, ZeroTravelTimeEndsOnTheNextUpdate) {
  const int i = AddLever(0, nullptr);
  table_.GetSwitch(i)->TravelTime = 0;
  ASSERT_TRUE(table_.GetSwitch(i)->SetState(0));
  table_.Update();
  EXPECT_FALSE(table_.GetSwitch(i)->IsMoving());
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_TRUE(objects_.empty()) << "no linked object";
}

TEST_F(Switches, OnlyBoxRegionsMakeASwitchUsable) {
  const int i = AddLever(0, nullptr);
  CRegion sphere;
  sphere.Type = REGION_SPHERE;
  // The sphere is centred at height 100 and has radius 300, so the point tried below is inside it
  // with or without the raise. The refusal therefore comes from the region's type and not from the
  // position.
  sphere.Sphere.Set({500, 100, 0}, 300);
  const int sphereIndex = regions_.Add(sphere);
  const int j = AddLever(500, nullptr);
  // Replaces the box that AddLever gave this switch, so the sphere is its sole region.
  table_.GetSwitch(j)->Region = regions_.GetRegion(sphereIndex);
  EXPECT_EQ(table_.FindAt({0, 0, 0}), table_.GetSwitch(i));
  EXPECT_EQ(table_.FindAt({500, 0, 0}), nullptr);
  EXPECT_FALSE(table_.UseAt({500, 0, 0}, 1));
  table_.GetSwitch(i)->Region = nullptr;
  EXPECT_FALSE(table_.UseAt({0, 0, 0}, 1)) << "no region: unusable";
}

TEST_F(Switches, SwitchesOnTheSameDoorFollowSilently) {
  const int a = AddLever(0, &door_);
  // The door is the second link here and the first link of switch a, so the match has to work
  // across both link fields. Switch c has another door and shows that unrelated switches stay put.
  const int b = AddLever(1000, nullptr, &door_);
  const int c = AddLever(2000, &otherDoor_);
  ASSERT_TRUE(table_.UseAt({0, 0, 0}, 5));
  SetSwitchClock(&clock_, 1000 + 2500);
  table_.Update();
  EXPECT_FALSE(table_.GetSwitch(a)->IsAtRest());
  EXPECT_FALSE(table_.GetSwitch(b)->IsAtRest()) << "linked to the same door";
  EXPECT_FALSE(table_.GetSwitch(b)->IsMoving());
  EXPECT_TRUE(table_.GetSwitch(c)->IsAtRest());
  EXPECT_EQ(events_.size(), 1u) << "the follower fires nothing";
  EXPECT_EQ(objects_.size(), 1u);
}

// A level may link a switch to any object, and some objects (items used up,
// free items a loaded game no longer holds) are deleted in play: the switch
// must not work a freed object when its move ends.
TEST_F(Switches, AnObjectDeletedInPlayIsNoLongerWorkedByItsSwitch) {
  // The manager creates and deletes through these callbacks, so the item is really freed and a
  // link left behind would dangle.
  CHLOManager manager(4, 10);
  manager.SetFactory([](HLOSpawnRecord& r) -> CHLO* { return new CHLO(r, nullptr); });
  manager.SetDeleteCallback([](CHLO* o) { delete o; });
  HLOSpawnRecord r;
  r.Init();
  r.id = 9;
  CHLO* item = manager.CreateObject(r);
  ASSERT_NE(item, nullptr);
  const int a = AddLever(0, item, &door_);
  const int b = AddLever(1000, nullptr, item);
  CSwitchTable* const engineTable = g_Switches;
  // Deleting an object clears its links in the table g_Switches points to. The fixture's table
  // stands in for the call and the former pointer is put back straight after, so later tests see
  // it unchanged.
  g_Switches = &table_;
  manager.DeleteObject(item);
  g_Switches = engineTable;
  EXPECT_EQ(table_.GetSwitch(a)->FirstLinked, nullptr);
  EXPECT_EQ(table_.GetSwitch(a)->SecondLinked, &door_) << "the other link stays";
  EXPECT_EQ(table_.GetSwitch(b)->SecondLinked, nullptr);

  // Switch b has no linked object left, yet its move must run to the end and fire its event like
  // that of a.
  for (int i : {a, b}) ASSERT_TRUE(table_.GetSwitch(i)->SetState(0)) << i;
  SetSwitchClock(&clock_, 1000 + 2500);
  table_.Update();
  ASSERT_EQ(objects_.size(), 1u) << "only the door is worked";
  EXPECT_EQ(objects_[0].first, &door_);
  EXPECT_EQ(events_.size(), 2u) << "both switches still end their moves";
}

TEST_F(Switches, GetSwitchRefusesIndicesOutOfRange) {
  AddLever(0, nullptr);
  // With one switch in the table, index 1 is the first one past the end.
  for (int i : {-1, 1, 2, 1 << 30}) EXPECT_EQ(table_.GetSwitch(i), nullptr) << i;
  EXPECT_NE(table_.GetSwitch(0), nullptr);
}

// --- the level section --------------------------------------------------------------

CEnvObject* NewTemplate(const char* name) {
  auto* t = new CEnvObject;
  t->TemplateKind = OTYPE_ENV;
  t->Bounds.Min = {-1, -1, -1};
  t->Bounds.Max = {1, 1, 1};
  t->Sphere.Radius = 1.0f;
  // Template names are hashed without regard to case, while region and switch names in these tests
  // use the plain HashString.
  t->ObjectNameHash = HashStringNoCase(name);
  return t;
}

class SwitchSection : public ::testing::Test {
 protected:
  void SetUp() override {
    SwitchStatsRead(kStats, std::strlen(kStats), 19);
    env_ = new CEnvironment(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &clock_, nullptr);
    // The models named by Lever and Button need templates here, or the section could not make
    // visuals for them. NONE stands for no model and gets none.
    env_->AddObject(NewTemplate("lever_base"));
    env_->AddObject(NewTemplate("lever_arm"));
    env_->AddObject(NewTemplate("button"));
    CRegion r;
    r.Type = REGION_BOX;
    // The section finds its region through this hash, so the name must match the one in the switch
    // text.
    r.NameHash = HashString("by_the_door");
    r.Box.SetFromBoxAndPose({-50, 0, -50}, {50, 200, 50}, {0, 0, 0}, {0, 0, 0});
    regions_.Add(r);
  }
  void TearDown() override {
    delete env_;
    SwitchStatsFree();
  }
  CTimer clock_;
  CEnvironment* env_ = nullptr;
  CRegionList regions_;
  CSwitchTable table_{&clock_};
};

TEST_F(SwitchSection, WithoutTheCountWordTheSectionIsAbsent) {
  EnvTextCursor cursor("ENDC something");
  ASSERT_TRUE(table_.ReadText(cursor, 70, env_, &regions_, nullptr));
  EXPECT_EQ(table_.GetCount(), 0);
  char word[16];
  cursor.Token(word);
  EXPECT_STREQ(word, "ENDC") << "the cursor did not move";
}

TEST_F(SwitchSection, ReadsSwitchesWithTheirVisualsRegionAndLinkValue) {
  // Three position and three rotation numbers come before the type name, and the region name after
  // it. The last number of a switch is its link value. AFTER shows that reading stops right behind
  // the final switch.
  const char text[] =
      "NUMSWITCHES 2\n"
      "SWITCH gate_lever NONE 10 0 20 0 45 0 Lever by_the_door 0 0 3\n"
      "SWITCH bell \"NONE\" 0 0 0 0 0 0 Button nowhere 0 0 -1\n"
      "AFTER";
  EnvTextCursor cursor(text);
  ASSERT_TRUE(table_.ReadText(cursor, 62, env_, &regions_, nullptr));
  ASSERT_EQ(table_.GetCount(), 2);
  char after[8];
  cursor.Token(after);
  EXPECT_STREQ(after, "AFTER");

  const CSwitch* lever = table_.GetSwitch(0);
  EXPECT_EQ(lever->NameHash, HashString("gate_lever"));
  EXPECT_EQ(lever->Index, 0);
  EXPECT_EQ(lever->TravelTime, 2500u);
  EXPECT_EQ(lever->LinkValue, 3);
  EXPECT_TRUE(lever->IsAtRest());
  EXPECT_EQ(lever->Region, regions_.GetRegion(0));
  // The thrown pose is the rest pose plus the type's offsets: position (10, 0, 20) plus (0, 10, 0)
  // gives (10, 10, 20), and rotation z goes from 0 to 90.
  EXPECT_EQ(lever->ThrownPosition.y, 10.0f);
  EXPECT_EQ(lever->ThrownPosition.x, 10.0f);
  EXPECT_EQ(lever->ThrownRotation.z, 90.0f);
  ASSERT_NE(lever->FirstInstance, nullptr);
  ASSERT_NE(lever->SecondInstance, nullptr);
  char visualName[32];
  // A visual's instance name is built from the hexadecimal hash of the switch name, so it can be
  // found without the switch.
  std::snprintf(visualName, sizeof(visualName), "switch_%x", lever->NameHash);
  EXPECT_NE(env_->FindInstanceByName(visualName), nullptr);
  EXPECT_NE(lever->FirstInstance->Flags & INSTF_LIT_ALL, 0u);
  EXPECT_EQ(lever->FirstInstance->Flags & INSTF_DISABLED, 0u) << "at rest the first visual shows";
  EXPECT_NE(lever->SecondInstance->Flags & INSTF_DISABLED, 0u);
  CVector3 p;
  lever->FirstInstance->GetPosition(&p);
  EXPECT_EQ(p.x, 10.0f);
  EXPECT_EQ(p.z, 20.0f);

  const CSwitch* bell = table_.GetSwitch(1);
  EXPECT_NE(bell->FirstInstance, nullptr);
  EXPECT_EQ(bell->SecondInstance, nullptr) << "model NONE";
  EXPECT_EQ(bell->Region, nullptr) << "unknown region: unusable";
  EXPECT_EQ(bell->LinkValue, -1);

  // Throwing the lever moves both visuals in step with the clock.
  SetSwitchClock(&clock_, 0);
  // The region box is centred on the world origin, not on the switch; (10, 0, 20) lies within its
  // 50 units either way.
  ASSERT_TRUE(table_.UseAt({10, 0, 20}, 1));
  // Half of the 2500 travel time gives half of the 10 unit rise, so both visuals stand at y = 5.
  SetSwitchClock(&clock_, 1250);
  table_.Update();
  lever->FirstInstance->GetPosition(&p);
  EXPECT_NEAR(p.y, 5.0f, 1e-4f);
  lever->SecondInstance->GetPosition(&p);
  EXPECT_NEAR(p.y, 5.0f, 1e-4f);
  SetSwitchClock(&clock_, 2500);
  table_.Update();
  EXPECT_EQ(lever->FirstInstance->Flags & INSTF_DISABLED, INSTF_DISABLED) << "thrown shows the second visual";
  EXPECT_EQ(lever->SecondInstance->Flags & INSTF_DISABLED, 0u);
}

TEST_F(SwitchSection, OlderVersionsHaveNoLinkValueAndDamageIsRefused) {
  EnvTextCursor old("NUMSWITCHES 1 SWITCH s NONE 0 0 0 0 0 0 Lever by_the_door 0 0 NEXT");
  // Version 61 ends a switch after the two numbers behind the region name, so the link value takes
  // its default of -1 and NEXT is left unread. Version 62 reads one number more.
  ASSERT_TRUE(table_.ReadText(old, 61, env_, &regions_, nullptr));
  EXPECT_EQ(table_.GetSwitch(0)->LinkValue, -1);
  char next[8];
  old.Token(next);
  EXPECT_STREQ(next, "NEXT");

  // The cases are a negative count, a count too large, no count, a second switch missing, a word
  // in place of a number and a switch cut off before its last fields.
  const char* damaged[] = {
      "NUMSWITCHES -3",
      "NUMSWITCHES 100000",
      "NUMSWITCHES",
      "NUMSWITCHES 2 SWITCH s NONE 0 0 0 0 0 0 Lever by_the_door 0 0 7",
      "NUMSWITCHES 1 SWITCH s NONE 0 0 zero 0 0 0 Lever by_the_door 0 0 7",
      "NUMSWITCHES 1 SWITCH s NONE 0 0 0 0 0 0 Lever by_the_door 0",
  };
  for (const char* text : damaged) {
    EnvTextCursor cursor(text);
    EXPECT_FALSE(table_.ReadText(cursor, 62, env_, &regions_, nullptr)) << text;
    // The table already holds one switch from the read above, and one damaged text contains a
    // complete first switch. A limit of 1 shows that repeated reads do not pile up.
    EXPECT_LE(table_.GetCount(), 1) << text;
  }
}

}  // namespace
