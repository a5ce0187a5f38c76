// Runs of the program itself in multiplayer sessions on 127.0.0.1, headless:
// each run started in the background with its own log, registry folder and
// report, bounded by a wall-time cap; the test goes by what the runs say and
// report (never by their frame counts or the time).  A run writes its report
// on SIGUSR1, lets its input script go on from a wait on SIGUSR2 and ends
// (its report written) on SIGTERM.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SessionPrograms : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The runs' cap (420 s unless set before the first Start); the waits end
  // 10 s before it.  The cap only bounds a hung run: two programs that each
  // load the front end's level and the round's under the sanitizers need
  // over 230 s where two cores are shared by several such runs.
  void SetCap(int seconds);
  // Starts a run in the background (its log is NAME.log in the test's
  // folder); the program's process id, 0 when it could not be started.  The
  // run's registry is the test's own folder unless `registry` names another.
  long Start(const std::string& options, const std::string& name, const std::string& registry = "");
  // Runs the program to its end with `options` (its log is NAME.log), at
  // most `seconds`; its exit status (124 when the cap ended it, -1 when it
  // could not be run).
  int Run(const std::string& options, const std::string& name, int seconds);
  // A registry folder of its own for a run, in the test's folder, holding
  // the "Multiplayer" values given (texts, and numbers as DWORD values).
  std::string RegistryOf(const std::string& name, const std::map<std::string, std::string>& values,
                         const std::map<std::string, std::uint32_t>& numbers = {});
  // Whether the run's process is still there.
  static bool Alive(long pid);
  // Waits (bounded by the runs' cap) until `done`; false if it never came.
  bool WaitFor(const std::function<bool()>& done) const;
  // Whether the run's log has a line beginning with `line`.
  bool Said(const std::string& name, const std::string& line) const;
  // The report the running program writes when asked (empty when it ended
  // or never wrote one).
  std::string Snapshot(const std::string& name, long pid);
  // A hosting program, and once it says it hosts a joining one whose player
  // plays the input script `script` (a file of the folder), each reporting
  // to "host.txt" and "client.txt"; false when either could not start.
  bool StartHostAndPlayer(const std::string& script);
  // Whether the joining player's script has come to its n-th wait (bounded).
  bool Waits(std::size_t n) const;
  // Asks the run to end (it writes its report first) and waits until it has.
  bool End(long pid);
  // What the programs said of themselves (their "halberd:" lines).
  std::string Said() const;
  std::string Read(const std::string& file) const;
  // The report's lines that begin with `word`.
  static std::vector<std::string> Lines(const std::string& report, const std::string& word);

  std::filesystem::path folder_;
  std::uint16_t port_ = 0;
  long hostRun_ = 0, clientRun_ = 0;
  std::vector<long> started_;
  std::vector<std::string> logs_;
  int runSeconds_ = 420;
  // Within the runs' own cap.
  std::chrono::steady_clock::time_point cap_ = std::chrono::steady_clock::now() + std::chrono::seconds(410);
};
