#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole of a file the program wrote, as text; empty when it is missing.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
