// The award ceremony behind pseudo screen 59: the game shell's end-of-level
// sequence shows each squad soldier's awards; the menus start it when 59 is
// entered, step it each frame until it reports the end (then the mission
// review, 16, follows) and draw it.  The three routines are the menus'
// services CeremonyStart, CeremonyStep and CeremonyDraw; without them the
// ceremony says so and is over at once.  Main thread only.
#pragma once

// Entering 59: the sequence starts.
void StartAwardCeremony();
// Each frame while 59 is current: the sequence steps; at its end the review
// (16) follows.  Answers 0 (the screen driver's "stay").
int UpdateAwardCeremony();
// The draw pass while 59 is current.
void DrawAwardCeremony();
