// Run options that do what the connection, set-up and lobby screens will:
//   --host [ADDRESS]     host a session with the registry's settings (on the
//                        interface of that dotted address alone, or on every
//                        interface), load the multiplayer level and go on as
//                        the session's state machine says
//   --join ADDRESS:PORT  find that host, join it and declare ready; a host
//                        that has not answered within 15 s ends the run
//   --report FILE        at the last frame, write a text report of the
//                        session (state, player table, the players' soldiers
//                        and how they move, replicated objects, the respawn
//                        queues' blocks, the shared random table, the
//                        rounds fired and the blows dealt on this machine,
//                        the pace of its game clock)
// With --input, the player's script starts when the player comes into play,
// and a script standing at a wait goes on when the program gets SIGUSR2.
// A session run writes its report whenever it gets SIGUSR1, and on SIGTERM
// or SIGINT writes it and ends as at its last frame.  The log says when the
// player came into play, when its script waits, goes on and played out, and
// each report.
//
// A run with --report but neither --host nor --join is a watched run: it
// goes through the screens as its input script says (the script starts at
// once) and takes the same signals.  Every watched or session run also says
// each screen it comes to (once the change to it is over), its report names
// the screen and what the session browser and the score table show, and
// with --screenshot the frame of each report is saved there too.  A
// single-player run's report ends with the level's soldiers, vehicles and
// objectives (shell/program/level_report.h).
// Main thread only.
#pragma once

#include <string>

class CMultiplayer;

// Takes the options (`hostAddress` null: every interface); false (with the
// reason) for a malformed one.
bool SetSessionRunOptions(bool host, const char* hostAddress, const char* join, const char* report,
                          std::string* error);
bool SessionRunOptionsActive();
// Whether the session could not be hosted or joined: the run said why, wrote
// its report and ends, and the program's exit status is 1.
bool SessionRunFailed();
// A session run or a watched run (see above).
bool RunIsWatched();
// The program's signals of a session run (see above), taken by the next frame.
void CatchSessionRunSignals();
// Once a frame, before the network update: starts, joins and declares ready
// as the options say.
void SessionRunOptionsStep();
// The host's side of a late join: while the round runs, a player that is
// ready but has not spawned hears the round's state again (at most once a
// second), so that it loads the level from the client-load state.
void ResendRoundToLateJoiners(CMultiplayer* host);
// The session report of the current layer, as --report writes it.
std::string SessionReportText();
// Writes the report; false when the file cannot be written.
bool WriteSessionReport(const char* path);
