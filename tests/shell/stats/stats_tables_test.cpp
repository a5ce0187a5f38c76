// The soldier, vehicle, item, world-object, name and character tables
// through whole loads of the generated set with one file changed, and the
// driver: missing files, a failing loader, damaged rows in every table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/text/hash.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "shell/stats/world_object_stats.h"
#include "world/switches/switch_stats.h"

namespace {

using stats_test::BoxRecorder;
using stats_test::FreeStatsAfter;
using stats_test::Row;
using stats_test::StatsFolder;
using stats_test::Values;

// One whole load with a single file replaced. EachCaseLoadsOrFailsWithItsExactMessages writes the
// text, loads the set and compares the result and the boxes. A case starts from a fresh folder, so
// the order of the cases carries no meaning.
struct TableCase {
  const char* label;
  const char* file;
  // A function rather than a string, because most cases build on the generated text, which can be
  // read only once the test has made its StatsFolder.
  std::function<std::string(const StatsFolder&)> text;  // the file's new text
  bool loads;
  // The whole list is compared, in order and with tabs and line feeds. An empty list therefore
  // demands a load without a single box, and a case that expects success may still list warnings.
  std::vector<std::string> boxes;
  // Run after a successful load, while the tables are still filled. It is nullptr where the load
  // must fail or where the result and boxes say enough.
  std::function<void()> check;
};

std::string Append(const StatsFolder& f, const char* file, const std::string& rows) { return f.Text(file) + rows; }

// The cast holds because the same call asks for STATS_HUMAN. A name that is not loaded gives
// nullptr, so a check may read through the result only for a kind that its case is sure to have
// loaded.
const HumanStats* Human(const char* name) { return static_cast<const HumanStats*>(FindStats(name, STATS_HUMAN)); }

// Builds the cases by value. Their lambdas run after this function has returned, so a lambda must
// not refer to a local of it.
std::vector<TableCase> Cases() {
  // Used by a lambda below, which captures it by value, since this string is gone by the time the
  // lambda is called. Having no item slots is accepted as long as nothing is handed to the kind;
  // AKindWithoutItemSlotsFailsAtItsFirstItem covers the other half.
  const std::string guard = Row("Units.txt", "Slotless", {{"characterType", "SOLDIER"}, {"base", "BaseSoldier"},
                                                          {"experienceLevel", "Green"}, {"itemSlots", "0"}});
  return {
      {"crew 9 becomes 8", "VStat.txt",
       [](const StatsFolder& f) {
         // A crew above 8 is a warning: the value is cut to 8 and the load goes on. A negative
         // crew size is refused instead, as OutOfRangeNumbersOfNarrowFieldsAreRefused shows.
         return Append(f, "VStat.txt", Row("VStat.txt", "BigBoat", {{"crewSize", "9"}, {"propulsion", "BoatProp"}}));
       },
       true, {"loadBaseVehicleStats: Unhandled crew size for vehicle\t\t\t\tstat BigBoat - limiting to 8\nVStat.txt, line 8"},
       [] { EXPECT_EQ(FindBaseVehicleStats("BigBoat")->CrewSize, 8); }},
      {"unknown propulsion", "VStat.txt",
       [](const StatsFolder& f) {
         // A name that leads to no propulsion record cannot be replaced by a limit, so it ends the
         // load at the row that used it.
         return Append(f, "VStat.txt", Row("VStat.txt", "Hover", {{"propulsion", "AirCushion"}}));
       },
       false, {"loadBaseVehicleStats: Invalid propulsion name AirCushion\nVStat.txt, line 8"}, nullptr},
      {"invalid propulsion type", "Props.txt",
       [](const StatsFolder& f) { return Append(f, "Props.txt", Row("Props.txt", "Hover", {{"type", "wheels"}})); },
       false, {"loadPropulsionStats: Invalid Prop type for Hover\nProps.txt, line 7"}, nullptr},
      {"vehicle without a model", "Vehicle.txt",
       [](const StatsFolder& f) {
         // The base is a known one, so the model left out is the reason for the refusal.
         return Append(f, "Vehicle.txt", Row("Vehicle.txt", "Ghost", {{"base", "BaseJeep"}}));
       },
       false, {"loadVehicleStats: vehicle Ghost has no model\nVehicle.txt, line 11"}, nullptr},
      {"vehicle of an unknown base", "Vehicle.txt",
       [](const StatsFolder& f) {
         // Here the model is given and the base is the unknown part, the reverse of the case
         // before.
         return Append(f, "Vehicle.txt", Row("Vehicle.txt", "Tank", {{"model", "Tank01"}, {"base", "BaseTank"}}));
       },
       false, {"loadVehicleStats: Invalid base stat BaseTank for Vehicle Tank\nVehicle.txt, line 11"}, nullptr},
      {"30 weapon slots become 25", "Vehicle.txt",
       [](const StatsFolder& f) {
         // Slot counts above 25 are cut with a warning, where an unknown name in the same row
         // would fail the load. The count actually used is part of the message.
         return Append(f, "Vehicle.txt", Row("Vehicle.txt", "Tank", {{"model", "Tank01"}, {"base", "BaseJeep"},
                                                                     {"weaponSlots", "30"}}));
       },
       true, {"loadVehicleStats: weapon slot count 30 of vehicle Tank is more than 25; 25 are used\nVehicle.txt, line 11"},
       [] { EXPECT_EQ(static_cast<const VehicleStats*>(FindStats("Tank", STATS_MACHINE))->WeaponSlotCount, 25); }},
      {"soldier of an unknown base", "Units.txt",
       [](const StatsFolder& f) {
         return Append(f, "Units.txt", Row("Units.txt", "Ghost", {{"characterType", "SOLDIER"}, {"base", "BaseGhost"},
                                                                  {"experienceLevel", "Green"}}));
       },
       false, {"loadHumanStats: Invalid base stat BaseGhost for Human Ghost\nUnits.txt, line 7"}, nullptr},
      {"soldier of an unknown experience level", "Units.txt",
       [](const StatsFolder& f) {
         // Differs from an accepted level by the case of one letter: "Green" loads in the next
         // case and "green" does not, so the names are matched case-sensitively.
         return Append(f, "Units.txt", Row("Units.txt", "Ghost", {{"characterType", "SOLDIER"}, {"base", "BaseSoldier"},
                                                                  {"experienceLevel", "green"}}));
       },
       false, {"loadHumanStats:Invalid Experience Level green\nUnits.txt, line 7"}, nullptr},
      {"40 item slots become 25", "Units.txt",
       [](const StatsFolder& f) {
         // The same limit of 25 as for a vehicle's weapon slots, also with a warning and a load
         // that goes on. CIVILIAN is used here, so the limit is not tied to the SOLDIER type.
         return Append(f, "Units.txt", Row("Units.txt", "Porter", {{"characterType", "CIVILIAN"}, {"base", "BaseSoldier"},
                                                                   {"experienceLevel", "Green"}, {"itemSlots", "40"}}));
       },
       true, {"loadHumanStats: item slot count 40 of Human Porter is more than 25; 25 are used\nUnits.txt, line 7"},
       [] { EXPECT_EQ(Human("Porter")->ItemSlotCount, 25); }},
      {"a kind with no item slots takes no item", "Units.txt",
       [guard](const StatsFolder& f) { return Append(f, "Units.txt", guard); }, true, {}, nullptr},
      {"skill level 7 loads as 0", "HSkills.txt",
       [](const StatsFolder& f) {
         // A bad level is less serious than a bad skill name: the first is a warning and loads as
         // 0, the second fails the load two cases further down.
         return Append(f, "HSkills.txt", Row("HSkills.txt", "EnemyGuard", {{"skill", "STEALTH"}, {"level", "7"}}));
       },
       true, {"loadHumanSkills:Invalid Skill level for EnemyGuard\nHSkills.txt, line 7"},
       [] {
         // STEALTH has index 7 in SkillLevels, and its bit in SkillMask is 1 << 7 = 128. The kind
         // still has the skill although its level was rejected, so code that reads the mask alone
         // sees it.
         EXPECT_EQ(Human("EnemyGuard")->SkillLevels[7], 0);
         EXPECT_NE(Human("EnemyGuard")->SkillMask & 128u, 0u);
       }},
      {"forward observer is skill 10", "HSkills.txt",
       [](const StatsFolder& f) {
         // The level lands at index 10, which ties the skill's name to its place in SkillLevels.
         // Inserting a skill before it would break this case.
         return Append(f, "HSkills.txt",
                       Row("HSkills.txt", "EnemyGuard", {{"skill", "FORWARD OBSERVER"}, {"level", "4"}}));
       },
       true, {}, [] { EXPECT_EQ(Human("EnemyGuard")->SkillLevels[10], 4); }},
      {"unknown skill", "HSkills.txt",
       [](const StatsFolder& f) {
         return Append(f, "HSkills.txt", Row("HSkills.txt", "EnemyGuard", {{"skill", "JUGGLING"}}));
       },
       false, {"loadHumanSkills:Invalid Skill JUGGLING\nHSkills.txt, line 7"}, nullptr},
      {"skills of an unknown kind", "HSkills.txt",
       [](const StatsFolder& f) {
         // The skill is a valid one, so the unknown kind in the first column is what stops the
         // load.
         return Append(f, "HSkills.txt", Row("HSkills.txt", "Nobody", {{"skill", "MEDIC"}}));
       },
       false, {"loadHumanSkills:Invalid Human Stat Nobody\nHSkills.txt, line 7"}, nullptr},
      {"a role without a kind", "Units.txt",
       [](const StatsFolder& f) {
         // Takes the role away from the kind that held it by changing the text in place, so the
         // number of lines stays the same. The find must succeed: with npos as its position,
         // replace would throw.
         std::string text = f.Text("Units.txt");
         const auto at = text.find("HEAVY WEAPONS");
         // 13 is the length of "HEAVY WEAPONS". The box has no file and line, because what is
         // wrong is a gap in the finished set and not one row.
         return text.replace(at, 13, "-1");
       },
       false, {"loadHumanSkills:Invalid US Skin Type 2"}, nullptr},
      {"unknown experience level name", "ExMods.txt",
       [](const StatsFolder& f) { return Append(f, "ExMods.txt", Row("ExMods.txt", "Legend")); }, false,
       {"loadExperienceModifiers:Invalid Experience Level Legend\nExMods.txt, line 16"}, nullptr},
      {"binoculars of zoom 0 to 0", "Inven.txt",
       [](const StatsFolder& f) {
         // Leaves out roundsPerPack and damage, which for binoculars hold the widest and the
         // narrowest view, as the messages say. Both read as 0 and are reported separately, the
         // widest first.
         return Append(f, "Inven.txt", Row("Inven.txt", "Binos", {{"type", "BINOCULARS"}, {"model", "Binos01"}}));
       },
       true,
       {"loadInventoryStats:invalid maxFOV(roundsPerPack) 0 for item Binos\nInven.txt, line 14",
        "loadInventoryStats:invalid minFOV(damage) 0 for item Binos\nInven.txt, line 14"},
       [] {
         // The rejected values are replaced by the ends of the range: 0 becomes 70 for the widest
         // view and 1 for the narrowest.
         const auto* b = static_cast<const InventoryStats*>(FindStats("Binos", STATS_BINOCULARS));
         EXPECT_EQ(b->roundsPerPack, 70);
         EXPECT_EQ(b->damage, 1);
       }},
      {"an inverted designator zoom is reported and kept as written", "Inven.txt",
       [](const StatsFolder& f) {
         // Both numbers are acceptable by themselves, 10 and 20, but the narrowest view is larger
         // than the widest.
         return Append(f, "Inven.txt", Row("Inven.txt", "Laser", {{"type", "LASER DESIGNATOR"}, {"model", "Laser01"},
                                                                  {"roundsPerPack", "10"}, {"damage", "20"}}));
       },
       true,
       {"loadInventoryStats:minFOV(damage) is greater \t\t\t\t\tthan maxFOV (roundsPerPack) for item Laser\n"
        "Inven.txt, line 14"},
       [] {
         // The pair is neither swapped nor reset, so code that reads an item's zoom can meet a
         // damage above roundsPerPack. The weapon table treats such a pair differently and resets
         // it to 70 and 1.
         const auto* b = static_cast<const InventoryStats*>(FindStats("Laser", STATS_LASER_DESIGNATOR));
         EXPECT_EQ(b->roundsPerPack, 10);
         EXPECT_EQ(b->damage, 20);
       }},
      {"binoculars whose widest view is clamped below their narrowest keep both", "Inven.txt",
       [](const StatsFolder& f) {
         // Shows the order of the checks. 90 is first cut to 70, and then 75 is compared with that
         // 70. Compared with the 90 in the file, 75 would have passed and the second box would be
         // missing.
         return Append(f, "Inven.txt", Row("Inven.txt", "Binos", {{"type", "BINOCULARS"}, {"model", "Binos01"},
                                                                  {"roundsPerPack", "90"}, {"damage", "75"}}));
       },
       true,
       {"loadInventoryStats:invalid maxFOV(roundsPerPack) 90 for item Binos\nInven.txt, line 14",
        "loadInventoryStats:minFOV(damage) is greater \t\t\t\t\tthan maxFOV (roundsPerPack) for item Binos\n"
        "Inven.txt, line 14"},
       [] {
         const auto* b = static_cast<const InventoryStats*>(FindStats("Binos", STATS_BINOCULARS));
         EXPECT_EQ(b->roundsPerPack, 70);
         EXPECT_EQ(b->damage, 75);
       }},
      {"ammunition of a missing weapon", "Inven.txt",
       [](const StatsFolder& f) {
         // An ammunition item that names a weapon must find it among the loaded weapons, or the
         // load stops at the item's row.
         return Append(f, "Inven.txt", Row("Inven.txt", "MGAmmo", {{"type", "AMMO"}, {"model", "Belt01"},
                                                                   {"weapon", "MachineGun"}}));
       },
       false, {"loadInventoryStats: Unable to find weapon for ammo item MGAmmo\nInven.txt, line 14"}, nullptr},
      {"invalid item type", "Inven.txt",
       [](const StatsFolder& f) {
         return Append(f, "Inven.txt", Row("Inven.txt", "Thing", {{"type", "GADGET"}, {"model", "Thing01"}}));
       },
       false, {"Invalid item type for record Thing\nInven.txt, line 14"}, nullptr},
      {"an item row naming a kind that is no item (a weapon's)", "Inven.txt",
       [](const StatsFolder& f) {
         // WEAPON is a valid type in the files that hand out equipment, but the item table refuses
         // it with the same message as a made-up word, so a weapon cannot be defined here.
         return Append(f, "Inven.txt", Row("Inven.txt", "Rifle", {{"type", "WEAPON"}, {"model", "Rifle01"}}));
       },
       false, {"Invalid item type for record Rifle\nInven.txt, line 14"}, nullptr},
      {"300 rounds a pack", "Inven.txt",
       [](const StatsFolder& f) {
         // A number too large for its field fails the load, unlike the slot counts and zooms,
         // which are cut to a limit.
         return Append(f, "Inven.txt", Row("Inven.txt", "Box", {{"type", "AMMO"}, {"model", "Box01"},
                                                                {"roundsPerPack", "300"}}));
       },
       false, {"loadInventoryStats: roundsPerPack is outside of limits for item Box\nInven.txt, line 14"}, nullptr},
      {"door without a sound", "Doors.txt", [](const StatsFolder& f) { return f.Text("Doors.txt"); }, true, {},
       [] {
         // The file is left as generated. A door without a sound has an empty string and not
         // nullptr, so SoundBank can be read as a string for both doors.
         EXPECT_STREQ(static_cast<const DoorStats*>(FindStats("Gate", STATS_DOOR))->SoundBank, "");
         EXPECT_STREQ(static_cast<const DoorStats*>(FindStats("CellDoor", STATS_DOOR))->SoundBank, "CellDoor.sbk");
       }},
      {"structure of unknown object stats", "Structs.txt",
       [](const StatsFolder& f) {
         // The damage record is looked up while the row is read, so the box names the line of the
         // structure that asked for it.
         return Append(f, "Structs.txt", Row("Structs.txt", "Hut", {{"model", "Hut01"}, {"objectStats", "HutDamage"}}));
       },
       false, {"Invalid Object Stat HutDamage for Structure Hut\nStructs.txt, line 3"}, nullptr},
      {"invalid feature type", "Feats.txt",
       [](const StatsFolder& f) {
         // CrateDamage is a known record, which leaves SHRUB as the one thing wrong in the row.
         return Append(f, "Feats.txt", Row("Feats.txt", "Bush", {{"model", "Bush01"}, {"objectStats", "CrateDamage"},
                                                                 {"featureType", "SHRUB"}}));
       },
       false, {"Invalid Feature type for record Bush\nFeats.txt, line 6"}, nullptr},
      {"target without a model", "Targets.txt", [](const StatsFolder&) { return Row("Targets.txt", "Board"); },
       false, {"Target Stats: Board has no model\nTargets.txt, line 1"}, nullptr},
      {"three multiplayer characters", "MPSkins.txt",
       [](const StatsFolder& f) {
         // Drops the last of the four lines. The text ends with a line feed, so the search starts
         // one character before it and finds the end of the line above. For "a\nb\n" it finds
         // position 1 and keeps "a\n". The number of rows must be exactly four: three and five
         // give the same box.
         const std::string t = f.Text("MPSkins.txt");
         return t.substr(0, t.rfind('\n', t.size() - 2) + 1);
       },
       false, {"loadMPCharStats: Too many MP Character records"}, nullptr},
      {"five multiplayer characters", "MPSkins.txt",
       [](const StatsFolder& f) { return Append(f, "MPSkins.txt", Row("MPSkins.txt", "SNIPER")); }, false,
       {"loadMPCharStats: Too many MP Character records"}, nullptr},
      {"a role named twice keeps the later text", "MPSkins.txt",
       [](const StatsFolder&) {
         // Four rows satisfy the count even though they name three roles, so the count is one of
         // lines and not of distinct roles. The second SNIPER row overwrites the first.
         return Row("MPSkins.txt", "SNIPER", {{"text", "First"}}) + Row("MPSkins.txt", "SNIPER", {{"text", "Later"}}) +
                Row("MPSkins.txt", "RIFLEMAN", {{"text", "R"}}) + Row("MPSkins.txt", "HEAVY WEAPONS", {{"text", "H"}});
       },
       true, {}, [] { EXPECT_STREQ(FindMPCharStats(ROLE_SNIPER)->Text, "Later"); }},
      {"an invalid multiplayer role", "MPSkins.txt",
       [](const StatsFolder& f) {
         std::string t = f.Text("MPSkins.txt");
         // Overwrites the role at the start of the first line. The 8 characters must be exactly
         // that name, the length of RIFLEMAN; if the generated file began with another role, this
         // number would have to follow.
         return t.replace(0, 8, "MEDIC");
       },
       false, {"loadMPCharStats - Invalid skin Type\nMPSkins.txt, line 1"}, nullptr},
      {"multiplayer item of an unknown nationality fills the SAS slots", "MPSkinItems.txt",
       [](const StatsFolder&) {
         // An unknown nationality is not an error: FRENCH is filed under SAS without a box. The US
         // row for the same role shows that the two nationalities fill separate lists.
         return Row("MPSkinItems.txt", "SNIPER", {{"item", "Sniper"}, {"type", "WEAPON"}, {"nationality", "FRENCH"},
                                                  {"quantity", "1"}}) +
                Row("MPSkinItems.txt", "SNIPER", {{"item", "Medikit"}, {"type", "MEDI KIT"}, {"nationality", "US"},
                                                  {"quantity", "3"}});
       },
       true, {},
       [] {
         // Both items sit at index 0, as the slots are counted for each nationality by itself. The
         // entries point at the records of the weapon and item tables, so they are good only while
         // those tables are loaded.
         const MPCharStats* c = FindMPCharStats(ROLE_SNIPER);
         EXPECT_EQ(c->Items[NATIONALITY_SAS][0], FindStats("Sniper", STATS_WEAPON));
         EXPECT_EQ(c->Items[NATIONALITY_US][0], FindStats("Medikit", STATS_MEDI_KIT));
         EXPECT_EQ(c->Counts[NATIONALITY_US][0], 3);
       }},
      {"multiplayer item of an invalid type", "MPSkinItems.txt",
       [](const StatsFolder&) { return Row("MPSkinItems.txt", "SNIPER", {{"item", "Sniper"}, {"type", "GUN"}}); },
       false, {"loadMPCharItems:Invalid unit type\nMPSkinItems.txt, line 1"}, nullptr},
      {"unknown multiplayer item", "MPSkinItems.txt",
       [](const StatsFolder&) {
         // Sniper exists, but as a weapon. The search goes by name and type together, so the wrong
         // type makes it an unknown item.
         return Row("MPSkinItems.txt", "SNIPER", {{"item", "Sniper"}, {"type", "MEDI KIT"}});
       },
       false, {"loadMPCharItems:Invalid Item Stat Sniper\nMPSkinItems.txt, line 1"}, nullptr},
      {"26 multiplayer items", "MPSkinItems.txt",
       [](const StatsFolder&) {
         std::string t;
         // 25 rows fit and the 26th is refused, which is why the expected line number equals the
         // number of rows.
         for (int i = 0; i < 26; ++i) t += Row("MPSkinItems.txt", "RIFLEMAN", {{"item", "Rifle"}, {"type", "WEAPON"}});
         return t;
       },
       false, {"loadMPCharItems:Trying to allocate too many Items for SkinType RIFLEMAN\nMPSkinItems.txt, line 26"},
       nullptr},
      {"a seventh connector object", "ConnObjs.txt",
       [](const StatsFolder&) {
         std::string t;
         for (int i = 0; i < 7; ++i)
           t += Row("ConnObjs.txt", "SNIPER", {{"connector", "C" + std::to_string(i)}, {"object", "Hat"},
                                               {"nationality", "US"}});
         return t;
       },
       false, {"loadConnectorObjectsStats: Not enough space\t\t\t\tallocated for Connectors\nConnObjs.txt, line 7"},
       nullptr},
      {"connector objects by nationality and role", "ConnObjs.txt",
       [](const StatsFolder&) {
         // DUTCH is again an unknown nationality that ends up under SAS, as in the multiplayer
         // items. The two rows also differ in role, so a mix-up of either index would show.
         return Row("ConnObjs.txt", "SNIPER", {{"connector", "BIP01 HAT CONNECTOR"}, {"object", "US_HELMET"},
                                               {"nationality", "US"}}) +
                Row("ConnObjs.txt", "RIFLEMAN", {{"connector", "BIP01 FACE CONNECTOR"}, {"object", "Goggles"},
                                                 {"nationality", "DUTCH"}});
       },
       true, {},
       [] {
         // The connector's name is kept as a hash and the object's as text. The entry after the
         // last one filled has hash 0, which tells a used place from a free one.
         const ConnectorObjectStats* us = ConnectorObjects(NATIONALITY_US, ROLE_SNIPER);
         EXPECT_EQ(us[0].ConnectorHash, HashString("BIP01 HAT CONNECTOR"));
         EXPECT_STREQ(us[0].Object, "US_HELMET");
         EXPECT_EQ(us[1].ConnectorHash, 0u);
         EXPECT_STREQ(ConnectorObjects(NATIONALITY_SAS, ROLE_RIFLEMAN)[0].Object, "Goggles");
       }},
      {"a connector of an invalid role", "ConnObjs.txt",
       [](const StatsFolder&) { return Row("ConnObjs.txt", "PILOT", {{"connector", "C"}, {"object", "Hat"}}); },
       false, {"loadConnectorObjectsStats: Invalid role PILOT for connector C\nConnObjs.txt, line 1"}, nullptr},
      {"skins by name, nationality and role", "CSkins_US_S.txt",
       [](const StatsFolder&) {
         // One skin has a first name and the other a surname, so the check sees both the filled
         // and the missing form of each.
         return Row("CSkins_US_S.txt", "Desert", {{"texture", "US_Desert"}, {"texture2", "US_Desert_Head"},
                                                  {"firstName", "Alan"}}) +
                Row("CSkins_US_S.txt", "Woodland", {{"texture", "US_Wood"}, {"surname", "Carter"}});
       },
       true, {},
       [] {
         // The rows of CSkins_US_S.txt are found under US and sniper. The nationality and role are
         // part of the search and do not come from the row.
         const CharSkinStats* desert = FindCharSkin(HashString("Desert"), NATIONALITY_US, ROLE_SNIPER);
         ASSERT_NE(desert, nullptr);
         EXPECT_STREQ(desert->Texture, "US_Desert");
         EXPECT_STREQ(desert->FirstName->Name, "Alan");
         // A name left out of the row is nullptr and not an empty record, so a reader must test
         // FirstName and Surname before using them.
         EXPECT_EQ(desert->Surname, nullptr);
         const CharSkinStats* wood = FindCharSkin(HashString("Woodland"), NATIONALITY_US, ROLE_SNIPER);
         ASSERT_NE(wood, nullptr);
         EXPECT_EQ(wood->FirstName, nullptr);
         EXPECT_STREQ(wood->Surname->Name, "Carter");
         // The same hash finds nothing under another nationality, nor under ROLE_NONE, and hash 0
         // finds nothing even where skins are loaded.
         EXPECT_EQ(FindCharSkin(HashString("Desert"), NATIONALITY_SAS, ROLE_SNIPER), nullptr);
         EXPECT_EQ(FindCharSkin(HashString("Desert"), NATIONALITY_US, ROLE_NONE), nullptr);
         EXPECT_EQ(FindCharSkin(0, NATIONALITY_US, ROLE_SNIPER), nullptr);
       }},
      {"interface ids in line order", "intIDs.txt",
       [](const StatsFolder&) {
         // The unknown name stands between two known ones, to show what happens to the ids after
         // it.
         return Row("intIDs.txt", "IMAGE_KEY2") + Row("intIDs.txt", "IMAGE_NOTHING") + Row("intIDs.txt", "IMAGE_NSV");
       },
       true, {"Warning - unable to find interface ID IMAGE_NOTHING"},
       [] {
         // Asserted first, so that the records below are not read past the end. The unknown name
         // keeps its place as 0xFFFF with just a warning; were it dropped, IMAGE_NSV would move
         // from index 2 to index 1 and whatever uses the line order would get the wrong id.
         ASSERT_EQ(InterfaceIdTable().Count, 3);
         EXPECT_EQ(InterfaceIdTable().Records[0], 40);
         EXPECT_EQ(InterfaceIdTable().Records[1], 0xFFFF);
         EXPECT_EQ(InterfaceIdTable().Records[2], 55);
       }},
      {"vehicle weapons", "VehWpns.txt",
       [](const StatsFolder&) {
         return Row("VehWpns.txt", "DemoJeep", {{"item", "Rifle"}, {"type", "WEAPON"}, {"quantity", "200"}});
       },
       true, {},
       [] {
         const auto* jeep = static_cast<const VehicleStats*>(FindStats("DemoJeep", STATS_MACHINE));
         ASSERT_NE(jeep, nullptr);
         EXPECT_EQ(jeep->Weapons[0], FindStats("Rifle", STATS_WEAPON));
         EXPECT_EQ(jeep->WeaponCounts[0], 200);
       }},
      {"more vehicle weapons than slots", "VehWpns.txt",
       [](const StatsFolder&) {
         return Row("VehWpns.txt", "DemoJeep", {{"item", "Rifle"}, {"type", "WEAPON"}}) +
                Row("VehWpns.txt", "DemoJeep", {{"item", "LAW"}, {"type", "WEAPON"}});
       },
       false, {"loadUnitItems:Trying to allocate too many Weapons for Vehicle DemoJeep\nVehWpns.txt, line 2"}, nullptr},
      {"a vehicle given an item", "VehWpns.txt",
       [](const StatsFolder&) { return Row("VehWpns.txt", "DemoJeep", {{"item", "Medikit"}, {"type", "MEDI KIT"}}); },
       false, {"loadUnitItems:Trying to assign non-weapon to vehicle DemoJeep\nVehWpns.txt, line 1"}, nullptr},
      {"items of an unknown soldier kind", "UnitWpns.txt",
       [](const StatsFolder&) { return Row("UnitWpns.txt", "Nobody", {{"item", "Rifle"}, {"type", "WEAPON"}}); },
       false, {"loadUnitItems:Invalid Human Stat Nobody\nUnitWpns.txt, line 1"}, nullptr},
      {"items of an invalid type", "UnitWpns.txt",
       [](const StatsFolder&) { return Row("UnitWpns.txt", "EnemyGuard", {{"item", "Rifle"}, {"type", "GUN"}}); },
       false, {"loadUnitItems:Invalid unit type\nUnitWpns.txt, line 1"}, nullptr},
      {"a weapon named as an item", "UnitWpns.txt",
       [](const StatsFolder&) { return Row("UnitWpns.txt", "EnemyGuard", {{"item", "Rifle"}, {"type", "AMMO"}}); },
       false, {"loadUnitItems:Invalid Item Stat Rifle\nUnitWpns.txt, line 1"}, nullptr},
      {"more items than slots", "UnitWpns.txt",
       [](const StatsFolder&) {
         std::string t;
         // The guard has four item slots, so the fifth of five equal rows is refused. Repeating
         // the same weapon does not merge into one slot.
         for (int i = 0; i < 5; ++i) t += Row("UnitWpns.txt", "EnemyGuard", {{"item", "Rifle"}, {"type", "WEAPON"}});
         return t;
       },
       false, {"loadUnitItems:Trying to allocate too many Items for Human EnemyGuard\nUnitWpns.txt, line 5"}, nullptr},
  };
}

TEST(StatsTables, EachCaseLoadsOrFailsWithItsExactMessages) {
  for (const TableCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // Declared before the folder and the recorder, so it is destroyed after them and the tables
    // last until the check has run.
    FreeStatsAfter free;
    StatsFolder folder;
    // The new text is worked out from the folder before the write replaces the file, so a case may
    // read the very file it changes.
    folder.Write(c.file, c.text(folder));
    BoxRecorder boxes;
    EXPECT_EQ(folder.Load(), c.loads);
    EXPECT_EQ(boxes.texts, c.boxes);
    // The first test keeps a check from reading tables that a failed load left half filled; the
    // second is needed because calling an empty std::function throws.
    if (c.loads && c.check) c.check();
  }
}

TEST(StatsTables, AKindWithoutItemSlotsFailsAtItsFirstItem) {
  FreeStatsAfter free;
  StatsFolder folder;
  folder.Write("Units.txt", folder.Text("Units.txt") +
                                Row("Units.txt", "Slotless", {{"characterType", "SOLDIER"}, {"base", "BaseSoldier"},
                                                              {"experienceLevel", "Green"}, {"itemSlots", "0"}}));
  folder.Write("UnitWpns.txt", Row("UnitWpns.txt", "Slotless", {{"item", "Knife"}, {"type", "WEAPON"}}));
  BoxRecorder boxes;
  EXPECT_FALSE(folder.Load());
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"loadUnitItems:Trying to allocate too many Items for Human Slotless\n"
                                     "UnitWpns.txt, line 1"});
}

TEST(StatsTables, AMissingFileSkipsOnlyItsTable) {
  FreeStatsAfter free;
  StatsFolder folder;
  // Removed, not emptied: a file that cannot be opened is reported, and the load still succeeds
  // with that table at count 0. Damaged content in the same file would fail the load.
  folder.Remove("Doors.txt");
  BoxRecorder boxes;
  EXPECT_TRUE(folder.Load());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Couldn't open Doors.txt"});
  EXPECT_EQ(DoorStatsTable().Count, 0);
  EXPECT_EQ(FindStats("Gate", STATS_DOOR), nullptr);
  EXPECT_NE(FindStats("Lever", STATS_SWITCH), nullptr);  // the tables after it loaded
  EXPECT_NE(FindMPCharStats(ROLE_SNIPER), nullptr);
}

TEST(StatsTables, AFailingLoaderStopsTheLoadAndFreeAllStatsFreesWhatWasLoaded) {
  FreeStatsAfter free;
  StatsFolder folder;
  // A single vehicle without a model makes this loader fail. The checks below rest on the load
  // order: weapons and soldiers come before vehicles, object stats and switches after.
  folder.Write("Vehicle.txt", Row("Vehicle.txt", "Ghost", {{"base", "BaseJeep"}}));
  BoxRecorder boxes;
  EXPECT_FALSE(folder.Load());
  EXPECT_GT(WeaponStatsTable().Count, 0);   // loaded before
  EXPECT_GT(HumanStatsTable().Count, 0);
  EXPECT_EQ(ObjectStatsTable().Count, 0);   // after: never read
  EXPECT_EQ(SwitchStatsCount(), 0);
  // A failed load keeps what it had read, so the caller has to free it. Freeing is called here and
  // not left to the guard, to let the counts be checked afterwards.
  FreeAllStats();
  EXPECT_EQ(WeaponStatsTable().Count, 0);
  EXPECT_EQ(VehicleStatsTable().Count, 0);
}

// A first line for each table that is empty in the description.
std::string FirstRow(const StatsFolder& folder, const std::string& file) {
  const std::string text = folder.Text(file);
  // Includes the line feed, which the damage functions expect. A generated text without one would
  // give an empty row, since npos + 1 wraps to 0.
  if (!text.empty()) return text.substr(0, text.find('\n') + 1);
  // From here on the rows are valid ones made up for empty tables, so that the damage done to them
  // is the sole cause of a failure. A new table that is empty in the generated set needs its own
  // line here, or it gets the skin row at the end.
  if (file == "Targets.txt") return Row(file, "Board", {{"model", "Board01"}});
  if (file == "intIDs.txt") return Row(file, "IMAGE_KEY1");
  if (file == "ConnObjs.txt") return Row(file, "SNIPER", {{"connector", "C"}, {"object", "Hat"}});
  if (file == "VehWpns.txt") return Row(file, "DemoJeep", {{"item", "Rifle"}, {"type", "WEAPON"}});
  if (file == "MPSkinItems.txt") return Row(file, "SNIPER", {{"item", "Rifle"}, {"type", "WEAPON"}});
  return Row(file, "Skin", {{"texture", "T"}, {"texture2", "U"}});  // a skin table
}

// Crosses the stats files with four kinds of damage. Every pair gets its own folder and load, so
// one refusal cannot hide another.
TEST(StatsTables, DamagedRowsOfEveryTableAreRefusedWithFileAndLine) {
  struct Damage {
    const char* label;
    std::function<std::string(const std::string& row)> apply;  // row ends with its line feed
  } damages[] = {
      {"over-long first text", [](const std::string& row) { return std::string(70, 'Z') + row.substr(row.find(',')); }},
      {"NUL byte", [](const std::string& row) { return row.substr(0, 2) + std::string(1, '\0') + row.substr(2); }},
      {"only commas", [](const std::string& row) {
         // Keeps the number of columns and empties their content: "a,b,c\n" becomes ",,\n". This
         // separates the check for empty fields from the check for missing columns, which the next
         // damage covers.
         std::string commas;
         for (char ch : row) commas += ch == ',' ? "," : "";
         return commas + "\n";
       }},
      {"cut after the first column", [](const std::string& row) { return row.substr(0, row.find(',')) + "\n"; }},
  };
  for (int i = 0; i < kStatsFileCount; ++i) {
    const std::string file = StatsFileName(i);
    if (file == "Switches.txt") continue;  // the world library leaves damaged switch lines out
    for (const Damage& d : damages) {
      SCOPED_TRACE(file + ": " + d.label);
      FreeStatsAfter free;
      StatsFolder folder;
      const std::string row = FirstRow(folder, file);
      // What follows the first line. The minimum is needed for tables that are empty in the
      // generated set: there the made-up row is longer than the text, and substr would throw for a
      // start past the end. With an empty text the start is 0 and the rest is empty too.
      const std::string rest = folder.Text(file).substr(std::min(row.size(), folder.Text(file).size()));
      folder.Write(file, d.apply(row) + rest);
      BoxRecorder boxes;
      EXPECT_FALSE(folder.Load());
      ASSERT_FALSE(boxes.texts.empty());
      // MPSkins.txt counts its lines before reading any.
      const std::string where = file + ", line 1";
      bool named = false;
      for (const std::string& t : boxes.texts) named = named || t.find(where) != std::string::npos;
      EXPECT_TRUE(named) << boxes.Joined();
    }
  }
}

TEST(StatsTables, OutOfRangeNumbersOfNarrowFieldsAreRefused) {
  // A number that does not fit its field. The values lie just past an end of the range, such as
  // 65536 or 256, or below zero, so a loader that simply cut them down would store a wrong but
  // harmless-looking number.
  struct NumberCase {
    const char* file;
    const char* key;
    const char* value;
    std::string box;
  } cases[] = {
      {"HStat.txt", "v5", "65536", "loadBaseHumanStats: column 5 is outside of limits for BaseSoldier"},
      {"HStat.txt", "v9", "-1", "loadBaseHumanStats: column 9 is outside of limits for BaseSoldier"},
      {"HStat.txt", "duration18", "-2", "loadBaseHumanStats: column 18 is outside of limits for BaseSoldier"},
      {"VStat.txt", "v8", "70000", "loadBaseVehicleStats: column 8 is outside of limits for BaseBoat"},
      {"VStat.txt", "crewSize", "-1", "loadBaseVehicleStats: column 12 is outside of limits for BaseBoat"},
      {"Units.txt", "v9", "65536", "loadHumanStats: column 9 is outside of limits for SquadRifleman"},
      {"Units.txt", "itemSlots", "-3", "loadHumanStats: column 14 is outside of limits for SquadRifleman"},
      {"Vehicle.txt", "v6", "-1", "loadVehicleStats: column 6 is outside of limits for DemoBoat"},
      {"Vehicle.txt", "weaponSlots", "-1", "loadVehicleStats: column 26 is outside of limits for DemoBoat"},
      {"Inven.txt", "damage", "65536", "loadInventoryStats: damage is outside of limits for item CellKey"},
      {"Inven.txt", "roundsPerPack", "-1", "loadInventoryStats: roundsPerPack is outside of limits for item CellKey"},
      {"Inven.txt", "flag12", "256", "loadInventoryStats: the flag of column 12 is outside of limits for item CellKey"},
      {"featStat.txt", "v2", "65536", "loadObjectStats: column 2 is outside of limits for DumpDamage"},
      {"Structs.txt", "v7", "-1", "Structure Stats: column 7 is outside of limits for AmmoDump"},
      {"Feats.txt", "byte9", "256", "Feature Stats: column 9 is outside of limits for Bird"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.key + " " + c.value);
    FreeStatsAfter free;
    StatsFolder folder;
    // A copy of the description for this case, so the bad value does not carry over into the next
    // one.
    auto tables = stats_test::RepositoryDescription();
    make_stats::Table& table = tables.at(c.file);
    ASSERT_FALSE(table.records.empty());
    table.records[0].values[c.key] = c.value;
    folder.Write(c.file, make_stats::TableText(table));
    BoxRecorder boxes;
    EXPECT_FALSE(folder.Load());
    // One box exactly: the loader stops at the first bad number and does not go on to report later
    // rows.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box + "\n" + c.file + ", line 1"});
  }
}

}  // namespace
