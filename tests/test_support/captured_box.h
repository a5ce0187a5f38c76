// A message box the tests caught instead of showing: its text, caption and
// type flags.  One definition for every test program that catches them.
#pragma once

#include <string>

struct CapturedBox {
  std::string text;
  std::string caption;
  unsigned type;
};
