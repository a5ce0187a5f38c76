/*
 * Keeps a registry in memory and mirrors it to one text file. Each Reg call takes the lock, loads
 * the file if that has not been done yet, and resolves its handle to a root and path, from which
 * the entry in the store is looked up. A call that changes something saves the whole store before
 * it reports success. Open handles are records of their own and survive a change of folder, which
 * only makes the next call load afresh.
 */
#include "platform/win32/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/win32/registry_store.h"

namespace {

// A handle is the address of one of these. It holds the key's place and not a pointer to its
// entry, because a reload replaces the store and would leave such a pointer dangling.
struct OpenKey {
  std::string root;
  std::string path;
};

// Guards all the variables below. The helpers in this namespace expect it to be held already;
// since it is not recursive, they must not call the public functions.
std::mutex gRegistryLock;
// Plain pointers filled on first use: they work from static constructors, and the store and the
// handle set are never destroyed at exit.
RegistryStore* gStore = nullptr;
std::set<OpenKey*>* gOpen = nullptr;
std::string* gFolderOverride = nullptr;
bool gLoaded = false;

// Where the file lives: the test folder, else $HALBERD_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/halberd, else ~/.config/halberd.  Test runs without a
// folder keep the registry in memory only, so they never touch the user's.
std::string Folder() {
  if (gFolderOverride) return *gFolderOverride;
  if (const char* dir = std::getenv("HALBERD_REGISTRY_DIR"); dir && *dir) return dir;
  // "0" counts as off. The explicit directory is tested earlier, so it also holds in a test run.
  // An empty result means memory only: EnsureLoaded reads nothing and Save reports success.
  if (const char* test = std::getenv("HALBERD_TEST"); test && *test && std::strcmp(test, "0") != 0) return {};
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/halberd";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/halberd";
  return {};
}

std::string FilePath(const std::string& folder) { return folder + "/registry.txt"; }

void EnsureLoaded() {
  if (!gStore) gStore = new RegistryStore();
  if (!gOpen) gOpen = new std::set<OpenKey*>();
  if (gLoaded) return;
  // Set before the file is tried, so a missing file counts as loaded and is not looked for again
  // on every call.
  gLoaded = true;
  *gStore = RegistryStore{};
  std::string folder = Folder();
  if (folder.empty()) return;
  std::FILE* fp = std::fopen(FilePath(folder).c_str(), "rb");
  if (!fp) return;
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
  std::fclose(fp);
  int bad = 0;
  ParseRegistryText(text.data(), text.size(), gStore, &bad);
  if (bad) std::fprintf(stderr, "registry: %d damaged line(s) in %s kept unread\n", bad, FilePath(folder).c_str());
}

bool MakeFolders(const std::string& folder) {
  std::string path;
  for (std::size_t i = 0; i <= folder.size(); ++i) {
    // Makes each prefix in turn: "/a/b" makes "/a", then "/a/b". The empty prefix before a leading
    // slash is skipped, and a folder that already exists is no error.
    if (i == folder.size() || folder[i] == '/') {
      if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < folder.size()) path += folder[i];
  }
  return true;
}

// Writes the whole store to a temporary file and renames it over the old.
bool Save() {
  std::string folder = Folder();
  if (folder.empty()) return true;
  if (!MakeFolders(folder)) {
    std::fprintf(stderr, "registry: cannot create %s\n", folder.c_str());
    return false;
  }
  std::string text = SerializeRegistry(*gStore);
  // The temporary file lies in the same folder so that the rename stays within one file system and
  // replaces the old file in one step. The process id keeps two processes from writing the same
  // temporary file.
  std::string temp = FilePath(folder) + ".tmp." + std::to_string(::getpid());
  std::FILE* fp = std::fopen(temp.c_str(), "wb");
  if (!fp) {
    std::fprintf(stderr, "registry: cannot write %s\n", temp.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  // `ok` stands last in each test so that every step runs even after a failure; fclose above all
  // must run. The fsync comes before the rename, so the final name is not given to data still
  // waiting to be written.
  ok = std::fflush(fp) == 0 && ok;
  ok = ::fsync(::fileno(fp)) == 0 && ok;
  ok = std::fclose(fp) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), FilePath(folder).c_str()) != 0) {
    // The old registry file is still in place at this point; only the temporary one goes.
    std::remove(temp.c_str());
    std::fprintf(stderr, "registry: cannot save %s\n", FilePath(folder).c_str());
    return false;
  }
  return true;
}

const char* PredefinedRoot(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKCR";
  if (key == HKEY_CURRENT_USER) return "HKCU";
  if (key == HKEY_LOCAL_MACHINE) return "HKLM";
  if (key == HKEY_USERS) return "HKU";
  return nullptr;
}

// Resolves a handle (predefined or opened) plus a sub-key to a root and path.
bool Resolve(HKEY key, const char* subKey, std::string* root, std::string* path) {
  std::string base;
  if (const char* r = PredefinedRoot(key)) {
    *root = r;
  } else {
    auto* open = reinterpret_cast<OpenKey*>(key);
    // Membership is checked by address before the record is read, so a closed or made-up handle is
    // refused without being dereferenced.
    if (!gOpen->count(open)) return false;
    *root = open->root;
    base = open->path;
  }
  // An open key "Software\Foo" with sub-key "Bar" gives "Software\Foo\Bar"; an empty sub-key gives
  // the key itself.
  std::string sub = NormaliseRegistryPath(subKey);
  *path = base.empty() ? sub : (sub.empty() ? base : base + "\\" + sub);
  return true;
}

RegistryKeyEntry* FindKey(HKEY key) {
  std::string root, path;
  if (!Resolve(key, nullptr, &root, &path)) return nullptr;
  auto it = gStore->keys.find(RegistryKeyId(root, path));
  if (it != gStore->keys.end()) return &it->second;
  // A root always exists, so its entry is added when first needed. Any other missing key is
  // reported as gone.
  if (path.empty()) return &AddRegistryKey(*gStore, root, path);
  return nullptr;
}

// The entry of an opened or predefined key, for the value calls: ERROR_INVALID_HANDLE
// for a handle that is not open, ERROR_FILE_NOT_FOUND for a key that is gone.
LSTATUS KeyEntry(HKEY key, RegistryKeyEntry** entry) {
  std::string root, path;
  // FindKey returns null both for a bad handle and for a missing key, so the handle is resolved
  // here first to tell them apart.
  if (!Resolve(key, nullptr, &root, &path)) return ERROR_INVALID_HANDLE;
  *entry = FindKey(key);
  return *entry ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Every open makes a new record, even for the same key, and each needs its own RegCloseKey.
HKEY NewHandle(const std::string& root, const std::string& path) {
  auto* open = new OpenKey{root, path};
  gOpen->insert(open);
  return reinterpret_cast<HKEY>(open);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  *result = nullptr;
  std::string r, path;
  if (!Resolve(root, subKey, &r, &path)) return ERROR_INVALID_HANDLE;
  if (!path.empty() && !gStore->keys.count(RegistryKeyId(r, path))) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(r, path);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*, PHKEY result,
                        LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  *result = nullptr;
  std::string r, path;
  if (!Resolve(root, subKey, &r, &path)) return ERROR_INVALID_HANDLE;
  bool existed = path.empty() || gStore->keys.count(RegistryKeyId(r, path));
  if (!existed) {
    AddRegistryKey(*gStore, r, path);
    if (!Save()) {
      // Takes the key out again so that memory does not show a key the file never got.
      gStore->keys.erase(RegistryKeyId(r, path));
      return ERROR_ACCESS_DENIED;
    }
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(r, path);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  if (PredefinedRoot(key)) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(key);
  // Only the address is compared, so closing a handle a second time gives an error and not a
  // double delete.
  if (!gOpen->erase(open)) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  if (data && !size) return ERROR_INVALID_PARAMETER;
  RegistryKeyEntry* entry = nullptr;
  if (LSTATUS status = KeyEntry(key, &entry); status != ERROR_SUCCESS) return status;
  // Values are stored under their lower-case name; a null name means the one stored under "".
  auto it = entry->values.find(RegistryLowerCase(name ? name : ""));
  if (it == entry->values.end()) return ERROR_FILE_NOT_FOUND;
  const RegistryValue& v = it->second;
  if (type) *type = v.type;
  auto needed = static_cast<DWORD>(v.data.size());
  if (!size) return ERROR_SUCCESS;
  // A 10-byte value with a 4-byte buffer sets *size to 10 and copies nothing, so the caller can
  // retry with enough room. A null `data` skips this and just learns the size.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, v.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (size > kRegistryMaxValueSize || (size && !data)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  RegistryKeyEntry* entry = nullptr;
  if (LSTATUS status = KeyEntry(key, &entry); status != ERROR_SUCCESS) return status;
  std::string lowerName = RegistryLowerCase(name ? name : "");
  auto old = entry->values.find(lowerName);
  bool had = old != entry->values.end();
  // Copied in full before the overwrite, to be put back if the save fails. `had` must be settled
  // before the next line, which creates a missing entry.
  RegistryValue previous = had ? old->second : RegistryValue{};
  RegistryValue& v = entry->values[lowerName];
  // The first spelling is kept: setting "Volume" and then "VOLUME" updates one value still named
  // "Volume".
  if (!had) v.name = name ? name : "";
  v.type = type;
  v.data.assign(data, data + size);
  if (!Save()) {
    if (had) {
      v = previous;
    } else {
      entry->values.erase(lowerName);
    }
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
  std::lock_guard<std::mutex> lock(gRegistryLock);
  EnsureLoaded();
  RegistryKeyEntry* entry = nullptr;
  if (LSTATUS status = KeyEntry(key, &entry); status != ERROR_SUCCESS) return status;
  auto it = entry->values.find(RegistryLowerCase(name ? name : ""));
  if (it == entry->values.end()) return ERROR_FILE_NOT_FOUND;
  // Copied first, because the erase destroys the value and a failed save has to restore it.
  RegistryValue previous = it->second;
  entry->values.erase(it);
  if (!Save()) {
    entry->values[RegistryLowerCase(previous.name)] = previous;
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

// Null goes back to the folder the environment gives. The store in memory is dropped at the next
// call without being saved, and handles still open then resolve against the new folder's keys.
void SetRegistryFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(gRegistryLock);
  delete gFolderOverride;
  gFolderOverride = folder ? new std::string(folder) : nullptr;
  gLoaded = false;
}
