#include "platform/win32/win_stdio.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/win_path.h"

std::FILE* WinFopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string p = ResolveWindowsPath(path);
  if (p.empty()) return nullptr;
  std::FILE* f = std::fopen(p.c_str(), mode);
  // A folder opens as a stream here but not as a file on the system the game
  // was written for, and its "size" is the largest offset there is: a reader
  // that loads a file whole would ask for gigabytes. Refused as Windows does.
  struct stat st {};
  if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    errno = EACCES;
    return nullptr;
  }
  return f;
}

int WinRemove(const char* path) {
  if (!path) return -1;
  std::string p = ResolveWindowsPath(path);
  return std::remove(p.c_str()) == 0 ? 0 : -1;
}
