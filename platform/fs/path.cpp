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
#include <unordered_map>
#include <vector>

namespace plat::fs {
namespace {

// A directory's names as read, valid while the directory is the same one
// with the same modification time.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::vector<std::string> names;  // sorted, so ties between spellings resolve the same way
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, Listing> g_cache;  // keyed by the directory's absolute host path

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// A listing read within a couple of seconds of the directory's last change
// may miss a change made in the same clock tick (file times are coarse);
// such a listing is used once and not kept.
bool RecentlyChanged(const timespec& mtime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - mtime.tv_sec < 2;
}

bool ReadListing(const std::string& hostDir, Listing* listing) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return false;
  listing->names.clear();
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    listing->names.emplace_back(name);
  }
  closedir(dir);
  std::sort(listing->names.begin(), listing->names.end());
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
  const Listing* listing = nullptr;
  auto it = key.empty() ? g_cache.end() : g_cache.find(key);
  if (it != g_cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim)) {
    listing = &it->second;
  } else {
    if (it != g_cache.end()) g_cache.erase(it);
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    fresh.mtime = st.st_mtim;
    if (!ReadListing(hostDir, &fresh)) return false;
    if (!key.empty() && !RecentlyChanged(st.st_mtim)) {
      listing = &(g_cache[key] = std::move(fresh));
    } else {
      listing = &fresh;
    }
  }

  if (std::binary_search(listing->names.begin(), listing->names.end(), name)) {
    *found = name;
    return true;
  }
  for (const std::string& entry : listing->names) {
    if (EqualNoCase(entry, name)) {
      *found = entry;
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

// Forgets the listing of the directory holding hostPath (it just changed).
void ForgetParent(const std::string& hostPath) {
  const std::string key = CacheKey(ParentOf(hostPath), CurrentDirectory());
  if (key.empty()) return;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.erase(key);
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
  FILE* f = std::fopen(host.c_str(), mode);
  if (f && mode[0] != 'r') ForgetParent(host);
  return f;
}

bool MakeDirectory(std::string_view gamePath) {
  const std::string host = ResolvePath(gamePath);
  if (mkdir(host.c_str(), 0777) == 0) {
    ForgetParent(host);
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
