// The soldier's side of the end of a won mission: the operations the game
// shell's end-of-level sequence calls (which squad soldiers it may show,
// what each has to tell, his place and the cameras), and the soldier record
// the mission review reads.  Installed by SetupHLOCallbacks.  Main thread
// only.
#pragma once

struct EndOfLevelSoldierRecord;
class CHLOGrunt;

// Installs both (the end-of-level operations and the review's access).
void InstallGruntEndOfLevelOps();

// What the sequence tells of a soldier: promotion and rank, the skill he
// gained (the first held now that he lacked at the mission's start), the
// highest medal won in this mission, the skills that rose, his name.
void DescribeSoldierResults(CHLOGrunt* soldier, EndOfLevelSoldierRecord* out);
