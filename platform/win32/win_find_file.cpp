#include "platform/win32/win_find_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win_file_attributes.h"
#include "platform/win32/win_path.h"

namespace {

// One match as the scan found it: the few fields a find record is made of,
// with the name kept in the scan's name buffer.  A whole find record is
// several hundred bytes (most of it the name arrays); folders of a thousand
// files were spending their time growing and sorting those, so the scan keeps
// these small records, sorts their order, and fills a caller's record only
// when it is handed out.
struct FoundFile {
  DWORD attributes;
  FILETIME written, accessed, created;
  unsigned long long size;
  std::size_t name;  // offset into FindScan::names
};

struct FindScan {
  std::vector<FoundFile> files;
  std::string names;  // the names, each ending in a zero
  std::vector<std::uint32_t> order;
  std::size_t next = 0;

  const char* Name(const FoundFile& f) const { return names.data() + f.name; }
  void Fill(std::size_t i, WIN32_FIND_DATAA* data) const {
    const FoundFile& f = files[order[i]];
    WIN32_FIND_DATAA out{};
    out.dwFileAttributes = f.attributes;
    out.ftLastWriteTime = f.written;
    out.ftLastAccessTime = f.accessed;
    out.ftCreationTime = f.created;
    out.nFileSizeHigh = static_cast<DWORD>(f.size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(f.size & 0xFFFFFFFFu);
    const char* name = Name(f);
    std::memcpy(out.cFileName, name, std::strlen(name) + 1);
    *data = out;
  }
};

bool Match(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (const char* s = n; *s; ++s)
        if (Match(p, s)) return true;
      return Match(p, n + std::strlen(n));
    }
    if (!*n) return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
      return false;
    ++p;
    ++n;
  }
  return *n == 0;
}

}  // namespace

bool MatchWildcard(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  return Match(pattern, name);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return INVALID_HANDLE_VALUE;
  std::string p = TranslateWindowsPath(pattern);
  std::size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string real_dir = dir.empty() ? "." : ResolveWindowsPath(dir.c_str());
  DIR* d = opendir(real_dir.c_str());
  if (!d) return INVALID_HANDLE_VALUE;
  auto* scan = new FindScan;
  const int folder = dirfd(d);
  while (dirent* e = readdir(d)) {
    const std::size_t length = std::strlen(e->d_name);
    if (length >= MAX_PATH || !MatchWildcard(mask.c_str(), e->d_name)) continue;
    // Looked up beside the open folder: the same entry a path through the
    // folder's name would reach, without walking that path again per file.
    struct stat st;
    if (fstatat(folder, e->d_name, &st, 0) != 0) continue;
    FoundFile f{};
    f.attributes = FileAttributesFromMode(st.st_mode);
    f.written = FileTimeFromUnixTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    f.accessed = FileTimeFromUnixTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    f.created = FileTimeFromUnixTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
    f.name = scan->names.size();
    scan->names.append(e->d_name, length + 1);
    scan->files.push_back(f);
  }
  closedir(d);
  if (scan->files.empty()) {
    delete scan;
    return INVALID_HANDLE_VALUE;
  }
  // Directory order differs between file systems; a sorted scan is repeatable.
  scan->order.resize(scan->files.size());
  for (std::size_t i = 0; i < scan->order.size(); ++i) scan->order[i] = static_cast<std::uint32_t>(i);
  std::sort(scan->order.begin(), scan->order.end(), [scan](std::uint32_t a, std::uint32_t b) {
    return std::strcmp(scan->Name(scan->files[a]), scan->Name(scan->files[b])) < 0;
  });
  scan->Fill(0, data);
  scan->next = 1;
  return scan;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  if (!find || find == INVALID_HANDLE_VALUE || !data) return FALSE;
  auto* scan = static_cast<FindScan*>(find);
  if (scan->next >= scan->order.size()) return FALSE;
  scan->Fill(scan->next++, data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<FindScan*>(find);
  return TRUE;
}
