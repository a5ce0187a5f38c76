// The soldier's side of the end of a won mission: the operations the game
// shell's end-of-level sequence calls (which squad soldiers it may show,
// what each has to tell, his place and the cameras).  Main thread only.
#pragma once

#include "shell/endlevel/end_of_level.h"

class CHLOGrunt;

// The squad soldiers' operations of the end-of-level sequence.
EndOfLevelSoldierOps GruntEndOfLevelOps();

// What the sequence tells of a soldier: promotion and rank, the skill he
// gained (the first held now that he lacked at the mission's start), the
// highest medal won in this mission, the skills that rose, his name.
void DescribeSoldierResults(CHLOGrunt* soldier, EndOfLevelSoldierRecord* out);
