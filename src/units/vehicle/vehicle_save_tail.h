// The vehicles' part of a saved game (52 words: the crew by id, the state,
// throttle, damage levels, weapon aims, convoy links, the wreck).  A loaded
// vehicle takes its crew back into their seats quietly, and a saved wreck is
// a wreck again without a blast.  Game initialise installs it with the
// saved-game records.  Main thread only.
#pragma once

class ByteReader;
class ByteWriter;
class CHLO;

inline constexpr int kVehicleTailWords = 52;

void InstallVehicleSaveTail();
// The tail itself: written as exactly `words` words (zeros for an object that
// is not a vehicle or a size that is not the tail's), read back word for
// word; false when the input is cut short.
void WriteVehicleSaveTail(CHLO* object, ByteWriter& out, int words);
bool ReadVehicleSaveTail(CHLO* object, ByteReader& in, int words);
