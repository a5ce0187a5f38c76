#include "platform/win32/win_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <mutex>
#include <unordered_map>
#include <utility>

std::string TranslateWindowsPath(const char* path) {
  if (!path) return {};
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p.erase(0, 2);
  return p;
}

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The names of the folders looked in, kept while the folder is unchanged: a
// level's load asks for hundreds of names a folder does not hold (each a
// read of a folder of a thousand files).  A listing is trusted only while
// the folder is the same one (device and inode) with the same modification
// time, and only once that time is two seconds older than the listing: a
// name added within the file system's clock tick of the listing would leave
// the time as it was.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  bool settled = false;  // modified two seconds or more before the listing
  std::unordered_map<std::string, std::string> byLowerName;  // first entry of each name
};

std::mutex g_listingsLock;
std::unordered_map<std::string, Listing> g_listings;
constexpr std::size_t kMostListings = 256;

std::string Lower(const char* name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The entry of dir whose name equals name ignoring case; empty when none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  const std::string path = dir.empty() ? "." : dir;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard<std::mutex> hold(g_listingsLock);
  auto kept = g_listings.find(path);
  if (kept != g_listings.end() && kept->second.settled && kept->second.device == st.st_dev &&
      kept->second.inode == st.st_ino && kept->second.modified.tv_sec == st.st_mtim.tv_sec &&
      kept->second.modified.tv_nsec == st.st_mtim.tv_nsec) {
    auto at = kept->second.byLowerName.find(Lower(name.c_str()));
    return at != kept->second.byLowerName.end() ? at->second : std::string();
  }
  DIR* d = opendir(path.c_str());
  if (!d) return {};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  Listing listing;
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.modified = st.st_mtim;
  listing.settled = now.tv_sec - st.st_mtim.tv_sec >= 2;
  while (dirent* e = readdir(d)) listing.byLowerName.emplace(Lower(e->d_name), e->d_name);
  closedir(d);
  auto at = listing.byLowerName.find(Lower(name.c_str()));
  std::string found = at != listing.byLowerName.end() ? at->second : std::string();
  if (g_listings.size() >= kMostListings) g_listings.clear();
  g_listings[path] = std::move(listing);
  return found;
}

}  // namespace

std::string ResolveWindowsPath(const char* path) {
  std::string p = TranslateWindowsPath(path);
  if (p.empty() || Exists(p)) return p;

  std::string out;
  std::size_t i = 0;
  if (p[0] == '/') {
    out = "/";
    while (i < p.size() && p[i] == '/') ++i;
  }
  bool resolving = true;
  while (i < p.size()) {
    std::size_t end = p.find('/', i);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(i, end - i);
    std::size_t next = end;
    while (next < p.size() && p[next] == '/') ++next;
    if (!part.empty()) {
      std::string dir = out;
      std::string candidate = out + part;
      if (resolving && part != "." && part != ".." && !Exists(candidate)) {
        std::string match = FindNoCase(dir, part);
        if (!match.empty())
          candidate = out + match;
        else
          resolving = false;  // the rest does not exist yet: keep it as written
      }
      out = candidate;
      if (end < p.size()) out += '/';
    }
    i = next;
  }
  return out;
}
