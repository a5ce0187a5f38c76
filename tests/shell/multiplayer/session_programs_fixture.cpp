/*
 * Launches the program through shell command lines and follows it from outside, by its process id,
 * its log and the report files it leaves in a folder made for the test. SetUp prepares that folder
 * and the host port first, as every later command line points into it. Start records process ids
 * and log names, TearDown kills by the former and Said collects lines by the latter. The waiting
 * methods poll through WaitFor against one shared deadline, cap_, so time spent in one wait is
 * gone for the next.
 */
#include "shell/multiplayer/session_programs_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/system/registry_key.h"
#include "net/mp_layer.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/win32/registry.h"

#ifndef HALBERD_PROGRAM_DIR
#error "the program's folder is given by the build"
#endif

namespace {

const std::string kProgram = std::string(HALBERD_PROGRAM_DIR) + "/halberd";

}  // namespace

void SessionPrograms::SetUp() {
  folder_ = std::filesystem::temp_directory_path() /
            ("halberd_session_programs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Leftovers of an earlier run must go: Start would take an old pid file for the new run's id.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  port_ = DPlay8FindFreePort();
  ASSERT_NE(port_, 0);
  // From here this process's registry calls work in the test's folder, so the port written below
  // lands where Start and Run point their programs.
  SetRegistryFolder(folder_.c_str());
  CRegistryKey key;
  ASSERT_NE(key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey), 0);
  ASSERT_NE(key.SetString("HostPort", std::to_string(port_).c_str()), 0);
}

void SessionPrograms::TearDown() {
  // A run that has already ended makes kill complain, hence the discarded error output.
  for (long pid : started_) std::system(("kill -9 " + std::to_string(pid) + " 2>/dev/null").c_str());
  SetRegistryFolder(nullptr);
}

// Call this before Start, which copies runSeconds_ into the command line. With 600, the runs get
// 600 seconds each from their own start and the waits end 590 seconds after this call.
void SessionPrograms::SetCap(int seconds) {
  runSeconds_ = seconds;
  cap_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds - 10);
}

std::string SessionPrograms::RegistryOf(const std::string& name, const std::map<std::string, std::string>& values,
                                        const std::map<std::string, std::uint32_t>& numbers) {
  const std::filesystem::path registry = folder_ / (name + "_registry");
  std::filesystem::create_directories(registry);
  SetRegistryFolder(registry.c_str());
  {
    // The inner block destroys the key before the registry folder is switched back.
    CRegistryKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, kMultiplayerRegistryKey) != 0) {
      for (const auto& [value, text] : values) key.SetString(value.c_str(), text.c_str());
      for (const auto& [value, number] : numbers) key.SetDword(value.c_str(), number);
    }
  }
  SetRegistryFolder(folder_.c_str());
  return registry.string();
}

long SessionPrograms::Start(const std::string& options, const std::string& name, const std::string& registry) {
  const std::string pidFile = (folder_ / (name + ".pid")).string();
  // The shell that writes its id becomes the program.  The runs draw frames
  // as fast as they can and go by the time (their rounds, time-outs and
  // joins are timed, never counted in frames), so they run at a lower
  // priority: on a machine of few cores the computing tests beside them keep
  // their cores, and the runs take what is left (at the same priority the
  // three suites' runs took some 800 processor-seconds, a quarter of the
  // whole suite's time on two cores).
  const std::string command = "HALBERD_REGISTRY_DIR='" + (registry.empty() ? folder_.string() : registry) +
                              "' timeout " + std::to_string(runSeconds_) + " nice -n 5 sh -c 'echo $$ > \"" + pidFile +
                              "\"; exec \"" + kProgram + "\" " + options + "' > '" +
                              (folder_ / (name + ".log")).string() + "' 2>&1 &";
  // The command ends in "&", so a zero status says merely that the shell put the run in the
  // background. The pid file is the proof that it started, and exec keeps that id for the program
  // itself, so signals reach it and not timeout.
  if (std::system(command.c_str()) != 0) return 0;
  logs_.push_back(name + ".log");
  // The shell writes its id once it runs: wait for it, bounded.
  long pid = 0;
  WaitFor([&] {
    std::ifstream in(pidFile);
    return static_cast<bool>(in >> pid) && pid > 0;
  });
  if (pid > 0) started_.push_back(pid);
  return pid;
}

int SessionPrograms::Run(const std::string& options, const std::string& name, int seconds) {
  const std::string command = "HALBERD_REGISTRY_DIR='" + folder_.string() + "' timeout " + std::to_string(seconds) +
                              " \"" + kProgram + "\" " + options + " > '" + (folder_ / (name + ".log")).string() +
                              "' 2>&1";
  logs_.push_back(name + ".log");
  const int status = std::system(command.c_str());
  // The shell's wait status has to be unpacked: an exit code of 3 arrives as 768 and is returned
  // as 3.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Signal 0 delivers nothing and just tests that the process exists. Ids of 0 or less are refused
// first, since kill would take them for process groups.
bool SessionPrograms::Alive(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

bool SessionPrograms::WaitFor(const std::function<bool()>& done) const {
  while (std::chrono::steady_clock::now() < cap_) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for a condition that came true during the final sleep or a call made after the
  // deadline.
  return done();
}

bool SessionPrograms::Said(const std::string& name, const std::string& line) const {
  return !Lines(Read(name + ".log"), line).empty();
}

std::string SessionPrograms::Snapshot(const std::string& name, long pid) {
  const std::filesystem::path file = folder_ / (name + ".txt");
  // With the old report removed, the file's existence means that this request was answered.
  std::filesystem::remove(file);
  if (::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return "";
  if (!WaitFor([&] { return std::filesystem::exists(file) || !Alive(pid); })) return "";
  return Read(name + ".txt");
}

bool SessionPrograms::StartHostAndPlayer(const std::string& script) {
  hostRun_ = Start("--host 127.0.0.1 --frames 1000000 --report '" + (folder_ / "host.txt").string() + "'", "host");
  // The client starts only after the host's log says it is hosting, so the join finds a session to
  // reach.
  if (hostRun_ <= 0 || !WaitFor([&] { return Said("host", "halberd: hosting"); })) return false;
  clientRun_ = Start("--join 127.0.0.1:" + std::to_string(port_) + " --frames 1000000 --input '" +
                         (folder_ / script).string() + "' --report '" + (folder_ / "client.txt").string() + "'",
                     "client");
  return clientRun_ > 0;
}

bool SessionPrograms::Waits(std::size_t n) const {
  return WaitFor([&] { return Lines(Read("client.log"), "halberd: input script waits at frame").size() >= n; });
}

bool SessionPrograms::End(long pid) {
  // A process that is already gone makes kill fail, so ending a run twice gives false the second
  // time.
  if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) return false;
  return WaitFor([&] { return !Alive(pid); });
}

std::string SessionPrograms::Said() const {
  std::string said;
  for (const std::string& log : logs_)
    for (const std::string& line : Lines(Read(log), "halberd:")) said += log + ": " + line + "\n";
  return said;
}

std::string SessionPrograms::Read(const std::string& file) const {
  std::ifstream in(folder_ / file);
  // A file that is missing yields an empty string, which lets callers poll a log before it exists.
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SessionPrograms::Lines(const std::string& report, const std::string& word) {
  std::vector<std::string> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(word, 0) == 0) out.push_back(line);
  return out;
}
