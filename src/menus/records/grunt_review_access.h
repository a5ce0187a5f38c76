// The mission review's access to a squad soldier's own record (his
// counters, names, medals, class, skills, experience and rank badge), read
// from the soldier: the menus' service ReviewSoldiers.  Main thread only.
#pragma once

class CReviewSoldierAccess;

// The access (one for the program's life).
CReviewSoldierAccess* GruntReviewAccess();
