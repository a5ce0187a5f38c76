// The alias table of the units' animations: one line per animation slot,
//   <slot name> <file> <clip>
// giving the file a level loads into the slot (ANIM lines of its load list)
// and the clip of the skeleton's description whose keys make_anims writes
// under that file name.  The slot "-" marks a file that no slot loads (an
// animation a weapon record names, loaded by its file name): it is written
// like the others but gets no ANIM line.  A file name with a blank is
// written in double quotes; a file is a ".prs" text or a name without an
// extension, which the engine reads as it is named (its events and its
// cache then take ".aed" and ".prb" after the name).  Several slots may
// share a file when they name the same clip.  '#' starts a comment.
#pragma once

#include <string>
#include <vector>

struct AnimAlias {
  std::string Slot;  // "-" for none
  std::string File;  // as the slot loads it: with its ".prs" extension, or none
  std::string Clip;
  int Line = 0;
};

// Parses the table; false with a message naming the line for a line that is
// not three words (or whose quote is not closed), a slot name the program's
// slot table does not hold (nor "-"), a slot given twice, a file of another
// extension than ".prs", or a file given again with another clip or on a
// line without a slot.
bool ReadAnimAliases(const std::string& text, std::vector<AnimAlias>* out, std::string* error);

// Whether the alias loads into a slot (its slot is not "-").
inline bool HasAnimSlot(const AnimAlias& alias) { return alias.Slot != "-"; }
// The file's name without its ".prs" extension: the events and the cache
// are this name with ".aed" and ".prb".
std::string AnimAliasBase(const AnimAlias& alias);
