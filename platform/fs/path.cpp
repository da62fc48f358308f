#include "platform/fs/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::fs {
namespace {

// A directory's names, valid while the directory is the same one with the
// same modification time. The names are kept by their ASCII-folded
// spelling, each with its spellings in byte order, so an exact name and a
// name of any case are found at once, and ties between spellings resolve
// the same way every time.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  // Read while the directory had changed within the file times' resolution:
  // a change in the same tick would not show in the time. Such a listing is
  // read again once the directory has been left alone for a while.
  bool settled = false;
  std::unordered_map<std::string, std::vector<std::string>> byFolded;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, Listing> g_cache;  // keyed by the directory's absolute host path

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

// The cache key of a host directory; empty when it cannot be made absolute.
std::string CacheKey(const std::string& hostDir, const std::string& cwd) {
  if (!hostDir.empty() && hostDir[0] == '/') return hostDir;
  if (cwd.empty()) return {};
  if (hostDir == ".") return cwd;
  return cwd == "/" ? "/" + hostDir : cwd + "/" + hostDir;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the directory changed within the last couple of seconds (file
// times are coarse on some file systems).
bool RecentlyChanged(const timespec& mtime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - mtime.tv_sec < 2;
}

void AddName(Listing* listing, const std::string& name) {
  std::vector<std::string>& spellings = listing->byFolded[Folded(name)];
  auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
  if (at == spellings.end() || *at != name) spellings.insert(at, name);
}

void RemoveName(Listing* listing, const std::string& name) {
  auto it = listing->byFolded.find(Folded(name));
  if (it == listing->byFolded.end()) return;
  std::vector<std::string>& spellings = it->second;
  auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
  if (at != spellings.end() && *at == name) spellings.erase(at);
  if (spellings.empty()) listing->byFolded.erase(it);
}

bool ReadListing(const std::string& hostDir, Listing* listing) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return false;
  listing->byFolded.clear();
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    AddName(listing, std::string(name));
  }
  closedir(dir);
  return true;
}

// The directory entry spelled like name: the exact spelling when it exists,
// otherwise the first one equal to it ignoring ASCII case.
bool FindEntry(const std::string& hostDir, const std::string& cwd, const std::string& name, std::string* found) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;

  const std::string key = CacheKey(hostDir, cwd);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  Listing fresh;
  Listing* listing = nullptr;
  auto it = key.empty() ? g_cache.end() : g_cache.find(key);
  if (it != g_cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim) && (it->second.settled || RecentlyChanged(st.st_mtim))) {
    listing = &it->second;
  } else {
    // Not known, changed, or an unsettled listing of a directory that has
    // been quiet since: read it (again).
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    fresh.mtime = st.st_mtim;
    fresh.settled = !RecentlyChanged(st.st_mtim);
    if (!ReadListing(hostDir, &fresh)) return false;
    if (key.empty()) {
      listing = &fresh;
    } else {
      listing = &(g_cache[key] = std::move(fresh));
    }
  }

  auto spellings = listing->byFolded.find(Folded(name));
  if (spellings != listing->byFolded.end()) {
    const std::vector<std::string>& names = spellings->second;
    *found = std::binary_search(names.begin(), names.end(), name) ? name : names.front();
    return true;
  }
  if (!listing->settled) {
    // Another program may have made the name in the listing's last tick:
    // the exact spelling is looked for (any other shows once settled).
    struct stat entry {};
    const std::string path = hostDir == "/" ? "/" + name : hostDir + "/" + name;
    if (lstat(path.c_str(), &entry) == 0) {
      AddName(listing, name);
      *found = name;
      return true;
    }
  }
  return false;
}

std::string ParentOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// A directory's time before the client changes it; {-1, -1} when it
// cannot be read.
timespec TimeOf(const std::string& hostDir) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) return timespec{-1, -1};
  return st.st_mtim;
}

// The client added (added) or removed an entry of the directory holding
// hostPath, whose time was `before` just before. A kept listing that was
// current then takes the change and the directory's new time, so that
// adding files does not make the resolver read the directory again; any
// other kept listing is dropped.
void KeepInStep(const std::string& hostPath, const timespec& before, bool added) {
  const std::string parent = ParentOf(hostPath);
  const std::string key = CacheKey(parent, CurrentDirectory());
  if (key.empty()) return;
  struct stat st {};
  const bool seen = stat(parent.c_str(), &st) == 0;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto it = g_cache.find(key);
  if (it == g_cache.end()) return;
  Listing& listing = it->second;
  if (!seen || listing.dev != st.st_dev || listing.ino != st.st_ino || !SameTime(listing.mtime, before)) {
    g_cache.erase(it);
    return;
  }
  if (added) {
    AddName(&listing, NameOf(hostPath));
  } else {
    RemoveName(&listing, NameOf(hostPath));
  }
  listing.mtime = st.st_mtim;
  if (RecentlyChanged(st.st_mtim)) listing.settled = false;
}

bool Exists(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0;
}

}  // namespace

std::string ResolvePath(std::string_view gamePath) {
  // Backslashes become slashes, except a trail byte of a double-byte GBK
  // character ("表" is B1 ED, "\x81\x5C" holds a 0x5C). A slash is never a
  // trail byte, so splitting at slashes afterwards is safe.
  std::string path(gamePath);
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size() && path[i + 1] != '\0') {
      ++i;
    } else if (c == '\\') {
      path[i] = '/';
    }
  }
  const bool absolute = !path.empty() && path[0] == '/';

  std::vector<std::string> components;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    if (!part.empty() && part != ".") components.push_back(std::move(part));
    pos = end + 1;
  }

  const std::string cwd = absolute ? std::string() : CurrentDirectory();
  std::string result = absolute ? "/" : "";
  bool matching = true;
  for (const std::string& component : components) {
    std::string name = component;
    if (matching && component != "..") {
      std::string found;
      if (FindEntry(result.empty() ? "." : result, cwd, component, &found)) {
        name = std::move(found);
      } else {
        matching = false;  // this and every later component keep their spelling
      }
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
  }
  if (result.empty()) return std::string(".");
  return result;
}

FILE* OpenFile(std::string_view gamePath, const char* mode) {
  if (!mode) return nullptr;
  const std::string host = ResolvePath(gamePath);
  if (mode[0] == 'r') return std::fopen(host.c_str(), mode);  // never creates
  // Writing: a file made here joins its directory's listing.
  const timespec before = TimeOf(ParentOf(host));
  const bool existed = Exists(host);
  FILE* f = std::fopen(host.c_str(), mode);
  if (f && !existed) KeepInStep(host, before, true);
  return f;
}

bool MakeDirectory(std::string_view gamePath) {
  const std::string host = ResolvePath(gamePath);
  const timespec before = TimeOf(ParentOf(host));
  if (mkdir(host.c_str(), 0777) == 0) {
    KeepInStep(host, before, true);
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view gamePath) {
  const std::string host = ResolvePath(gamePath);
  const timespec before = TimeOf(ParentOf(host));
  if (unlink(host.c_str()) != 0) return false;
  KeepInStep(host, before, false);
  return true;
}

bool FileExists(std::string_view gamePath) {
  const std::string host = ResolvePath(gamePath);
  struct stat st {};
  return stat(host.c_str(), &st) == 0;
}

void ClearPathCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.clear();
}

bool IsSafeRelativePath(std::string_view gamePath) {
  if (gamePath.empty()) return false;
  if (gamePath[0] == '/' || gamePath[0] == '\\') return false;
  if (gamePath.size() >= 2 && gamePath[1] == ':' &&
      ((gamePath[0] >= 'A' && gamePath[0] <= 'Z') || (gamePath[0] >= 'a' && gamePath[0] <= 'z'))) {
    return false;
  }
  size_t pos = 0;
  while (pos <= gamePath.size()) {
    size_t end = gamePath.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = gamePath.size();
    if (gamePath.substr(pos, end - pos) == "..") return false;
    pos = end + 1;
  }
  return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

int CompareNoCase(const char* a, const char* b) { return strcasecmp(a, b); }
int CompareNoCaseN(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }

}  // namespace plat::fs
