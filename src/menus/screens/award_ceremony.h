// The award ceremony behind pseudo screen 59: the game shell's end-of-level
// sequence shows each squad soldier's awards; the menus start it when 59 is
// entered, step it each frame until it reports the end (then the mission
// review, 16, follows) and draw it.  The shell installs the three routines
// at game initialise; until it does, the ceremony says so and is over at
// once.  Main thread only.
#pragma once

struct AwardCeremonyHooks {
  int (*Start)() = nullptr;  // non-zero when a soldier is shown
  int (*Step)() = nullptr;   // 1 once every soldier has been shown
  void (*Draw)() = nullptr;  // the caption and pictures of the moment
};

// Installs the routines (all null: none).
void SetAwardCeremonyHooks(const AwardCeremonyHooks& hooks);
// Entering 59: the sequence starts.
void StartAwardCeremony();
// Each frame while 59 is current: the sequence steps; at its end the review
// (16) follows.  Answers 0 (the screen driver's "stay").
int UpdateAwardCeremony();
// The draw pass while 59 is current.
void DrawAwardCeremony();
