// The items' and weapons' part of a saved game (links as object ids, -1
// none).  An item writes 5 words:
//
//   0  quantity                  1  the time of the last use (1: never)
//   2  the fire mode (bits 0-15), trigger held (bit 16), fired or armed (bit 17)
//   3  the holder                4  the hash of its record's name
//
// and a weapon 6 more:
//
//   5  the launcher's rounds (a charge's timer)   6  rounds spent
//   7  loose rounds                               8  the launcher's spent (low half) and loose (high half)
//      rounds, bit 31 planted by a friend
//   9  the time it is ready again                 10 who planted it
//
// An item of the record that the freshly loaded level does not hold (one
// made during play) is made again from its record's name with its id; an
// armed timed charge takes its entry in the armed-charge table again.  Game
// initialise installs both with the saved-game records.  Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class ByteWriter;
class CHLO;

inline constexpr int kItemTailWords = 5;
inline constexpr int kWeaponTailWords = 11;

void InstallItemSaveTails();
// Exactly `words` words (zeros for an object that is not an item of the
// kind, or a size that is not the kind's); the reader mirrors the writer and
// answers false when the input is cut short (the item is then unchanged).
void WriteItemSaveTail(CHLO* object, ByteWriter& out, int words);
bool ReadItemSaveTail(CHLO* object, ByteReader& in, int words);
// Makes the item of a record the level lacks (null when its record's name
// names no item or weapon of the kind, or the id is taken).
CHLO* RemakeSavedItem(std::int32_t id, std::uint8_t side, ByteReader& tail, int words);
