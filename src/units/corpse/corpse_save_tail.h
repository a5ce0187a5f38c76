// The corpses' part of a saved game: 6 words after the object block (links
// as object ids, -1 none):
//
//   0  the soldier it was made from          1  who killed the soldier
//   2  the death state (bits 0-15, signed), the stats kind (bits 16-23), a
//      blood pool under it (bit 24), the soldier's side + 1 (bits 25-27)
//   3  when it was made                      4  the hold time (0 none)
//   5  when its fade began (0 not fading)
//
// A corpse that lay in the level when it was saved freezes its soldier's
// body again once the soldier has been read (its death animation at its
// end), and keeps its times, so it fades when it would have.  When it was
// found by a comrade is not carried (it was found: its killer word is -1).
// Game initialise installs it with the saved-game records.  Main thread
// only.
#pragma once

#include <cstdint>

class ByteReader;
class ByteWriter;
class CHLO;

inline constexpr int kCorpseTailWords = 6;

void InstallCorpseSaveTail();
void WriteCorpseSaveTail(CHLO* object, ByteWriter& out, int words);
bool ReadCorpseSaveTail(CHLO* object, ByteReader& in, int words);
void SettleCorpseSaveTail(CHLO* object);
