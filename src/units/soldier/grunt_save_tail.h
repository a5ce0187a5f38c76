// The soldiers' part of a saved game: 67 words after the object and unit
// blocks (the links as object ids, -1 none):
//
//   0      the squad leader                 1      the vehicle it rides
//   2      the item in hand                 3      the item held before it
//   4-28   the 25 inventory slots           29-31  the squad links
//   32     the face item (goggles)          33-34  crew role and seat
//   35     the movement state               36     the upper-body state
//   37     the squad id                     38     the squad word
//   39-43  the experience (level, pending and total points, medals)
//   44     the rank                         45     the skill mask
//   46-48  the 11 skill levels, four bytes a word
//   49     the soldier flags                50     fire enabled (bit 0), grenades allowed (bit 1),
//                                                  the look pattern's pair (bits 2-3) and the
//                                                  ms until its next turn (bits 4-31)
//   51     the time of death                52     deaths
//   53     the killed flag                  54     medical units
//   55     healing still to come (float)    56     the combat stance
//   57     the stance it started in         58     body armour (low half), head armour (high half)
//   59-66  the eight mission counters
//
// The vehicle's own record seats its crew (vehicles are read first), so the
// vehicle, role and seat words are written for the record's sake and not
// applied.  The item in hand is taken up again once every item has been
// read.  Game initialise installs it with the saved-game records.  Main
// thread only.
#pragma once

class ByteReader;
class ByteWriter;
class CHLO;

inline constexpr int kSoldierTailWords = 67;

void InstallSoldierSaveTail();
// The tail itself: exactly `words` words (zeros for an object that is not a
// soldier or a size that is not the tail's), read back word for word; false
// when the input is cut short (the soldier is then unchanged).
void WriteSoldierSaveTail(CHLO* object, ByteWriter& out, int words);
bool ReadSoldierSaveTail(CHLO* object, ByteReader& in, int words);
// After the whole object section: the item in hand taken up (its model on
// the hand, its animation set), the upper-body state entered.
void SettleSoldierSaveTail(CHLO* object);
