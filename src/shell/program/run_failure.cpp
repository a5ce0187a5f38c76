/*
 * Keeps two texts, the failure and the start-up problem, in which empty means nothing noted.
 */
#include "shell/program/run_failure.h"

namespace {
std::string& Failure() {
  static std::string failure;
  return failure;
}
std::string& Problem() {
  static std::string problem;
  return problem;
}
}  // namespace

void NoteRunFailure(const std::string& what) {
  // An empty text becomes "a failure", since storing it as it is would read as none.
  if (Failure().empty()) Failure() = what.empty() ? std::string("a failure") : what;
}

const std::string& RunFailure() { return Failure(); }

void ClearRunFailure() {
  Failure().clear();
  Problem().clear();
}

void NoteStartProblem(const std::string& what) {
  if (Problem().empty()) Problem() = what;
}

const std::string& StartProblem() { return Problem(); }
