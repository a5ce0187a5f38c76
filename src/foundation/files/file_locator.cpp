/*
 * Turns a file name into a path that can be opened, and keeps the last result in one static
 * buffer. LocateFileIn picks one source: the catalog when catalogs are being read, else the file
 * database when one is loaded and the name has no colon, else the name as given followed by the
 * folder list. The first two sources give a final answer and do not fall through to the folders. A
 * failed look-up leaves the previous path in the buffer, so callers should test the returned
 * pointer and copy a path they want to keep.
 */
#include "foundation/files/file_locator.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/files/catalog.h"
#include "foundation/files/file_database.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/message_box.h"
#include "foundation/files/path_helpers.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_directory.h"
#include "platform/win32/win_stdio.h"

namespace {

char g_workDirectory[512];
bool g_workDirectorySet = false;
const char* const* g_searchFolders = nullptr;
// Index of the folder that answered last, or -1; it is tried first because successive files often
// share a folder.
int g_lastHitFolder = -1;
bool g_searchEnabled = true;
char g_locatedPath[1024];
CFileDatabase* g_fileDatabase = nullptr;

// Stores a result.  A path too long for the buffer is no result: cut short, it
// would name another file (or none).
const char* SetLocated(const std::string& path) {
  // The buffer holds 1023 characters and the terminator, so a path of 1024 is refused and the old
  // contents stay.
  if (path.size() >= sizeof g_locatedPath) return nullptr;
  std::snprintf(g_locatedPath, sizeof g_locatedPath, "%s", path.c_str());
  return g_locatedPath;
}

// Whether a path opens for reading; the probe is closed again.
bool Opens(const std::string& path) {
  std::FILE* f = WinFopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Builds the path to try for one folder. With working directory "C:\game\", folder "@\Data" and
// name "x\Weaps.txt" give "C:\game\Data\Weaps.txt": the name's own folders are dropped. Folder "#"
// keeps them and removes just the drive, so "D:\art\a.txt" becomes "\art\a.txt".
std::string Candidate(const char* folder, const char* name) {
  if (std::strcmp(folder, "#") == 0) {
    const char* n = name;
    if (n[0] && n[1] == ':') n += 2;
    return n;
  }
  std::string base = GetPathFileName(name);
  if (folder[0] == '@') {
    const char* rest = folder + 1;
    if (*rest == '\\') ++rest;
    return std::string(GetWorkDirectory()) + rest + "\\" + base;
  }
  return std::string(folder) + "\\" + base;
}

}  // namespace

void SetWorkDirectory() {
  // One byte shorter than the target, which leaves room for the added separator: 510 characters,
  // "\" and the terminator fill 512 bytes.
  char cwd[sizeof g_workDirectory - 1];
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  // When the buffer is too small the call answers the size it needs, not 0, so both cases have to
  // be tested.
  if (n == 0 || n >= sizeof cwd) cwd[0] = 0;
  std::snprintf(g_workDirectory, sizeof g_workDirectory, "%s\\", cwd);
  g_workDirectorySet = true;
}

const char* GetWorkDirectory() {
  if (!g_workDirectorySet) MessageBoxA(GetActiveWindow(), "No Working Directory Set\nSetWorkDirectory() # called\n", "Error", MB_OK);
  return g_workDirectory;
}

int IsWorkDirectorySet() { return g_workDirectorySet ? 1 : 0; }

void SetSearchFolders(const char* const* folders) {
  g_searchFolders = folders;
  g_lastHitFolder = -1;
}

const char* const* GetSearchFolders() { return g_searchFolders; }
void SetSearchEnabled(int enabled) { g_searchEnabled = enabled != 0; }

const char* LocateFile(const char* name, int flags) { return LocateFileIn(name, g_searchFolders, flags); }

const char* LocateFileIn(const char* name, const char* const* folders, int flags) {
  if (!name) return nullptr;
  // While catalogs are read, the disk is not probed, and the name itself is the result.
  if (GetCatalogMode() & CATALOG_MODE_READ) return IsFileInCatalog(name) ? SetLocated(name) : nullptr;

  if (g_searchEnabled && !std::strchr(name, ':') && g_fileDatabase) {
    int i = g_fileDatabase->Find(GetPathFileName(name));
    if (i >= 0) {
      const FileDatabaseEntry* e = g_fileDatabase->GetEntry(i);
      // A database hit is answered without opening the file, and with the letter case stored in
      // the database.
      return SetLocated(std::string(e->folder) + e->name);
    }
    if (Opens(name)) return SetLocated(name);
    std::string data = std::string("Data\\") + name;
    if (Opens(data)) return SetLocated(data);
    return nullptr;
  }

  if (!g_searchEnabled) flags |= LOCATE_NO_SEARCH;
  if (flags & LOCATE_NO_SEARCH) return SetLocated(name);

  // Called for its message box when no working directory has been set; the result is not needed
  // here.
  GetWorkDirectory();
  if (!(flags & LOCATE_SKIP_NAME_AS_GIVEN) && Opens(name)) return SetLocated(name);
  if (!folders) return nullptr;

  int count = 0;
  while (folders[count]) ++count;
  // The index may stem from a search of a different list, hence the check against this list's
  // count. A hit here wins over earlier folders: after a hit in folder 5, a file present in
  // folders 2 and 5 comes from 5.
  if (g_lastHitFolder >= 0 && g_lastHitFolder < count) {
    std::string c = Candidate(folders[g_lastHitFolder], name);
    if (Opens(c)) return SetLocated(c);
  }
  for (int i = 0; i < count; ++i) {
    std::string c = Candidate(folders[i], name);
    if (Opens(c)) {
      g_lastHitFolder = i;
      return SetLocated(c);
    }
  }
  return nullptr;
}

BufferedFile* FileOpenOnSearchPath(const char* name, int flags) {
  const char* path = LocateFile(name, flags);
  if (!path) return nullptr;
  return FileOpen(path, "rb");
}

int FileExists(const char* name) {
  // Catalog contents answer this directly; otherwise the test really opens the file and so also
  // replaces the located path.
  if (GetCatalogMode() & CATALOG_MODE_READ) return IsFileInCatalog(name);
  BufferedFile* h = FileOpenOnSearchPath(name, 0);
  if (!h) return 0;
  FileClose(h);
  return 1;
}

int LocatedPathContains(const char* text) { return text && std::strstr(g_locatedPath, text) != nullptr; }
const char* GetLocatedPath() { return g_locatedPath; }

int LoadFileDatabase(const char* fileName) {
  // The old database goes first, so a failed load leaves none in use and look-ups return to the
  // folder list.
  FreeFileDatabase();
  CFileDatabase* db = MEM_NEW(2) CFileDatabase;
  if (db && db->Read(fileName)) {
    g_fileDatabase = db;
    return 1;
  }
  if (db) MEM_DELETE db;
  ErrorBox("Failed to load file database \"%s\"", fileName ? fileName : "");
  return 0;
}

void FreeFileDatabase() {
  if (g_fileDatabase) MEM_DELETE g_fileDatabase;
  g_fileDatabase = nullptr;
}

CFileDatabase* GetFileDatabase() { return g_fileDatabase; }
