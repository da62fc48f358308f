/*
 * Routes file calls through a replaceable table of functions: kHost goes to the platform, while
 * kHooked first looks for a registered memory file and otherwise calls g_real. Registering copies
 * the bytes into a MemoryFile listed in g_registry; opening it by name adds an entry with its own
 * position to g_open, which reads and seeks then use. Deleting the MemoryFile removes it from the
 * registry and drops its handles. The hooks can come off again only once the registry is empty.
 */
#include "client/src/media/MemoryFiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/fs/file.h"
#include "platform/text/codepage.h"

namespace {

// ---- host functions ----

std::string ToGbk(const char16_t* name) {
  if (!name) return {};
  std::u16string_view w(name);
  std::string bytes;
  // Each UTF-16 unit is written low byte first, whatever the machine's own order, to match
  // kUtf16Le: 0x4E2D becomes the bytes 2D 4E.
  for (char16_t c : w) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return plat::text::Convert(bytes, plat::text::kUtf16Le, plat::text::kCp936);
}

// Host handles are the platform's small file numbers.
FileHandle HostCreateFileW(const char16_t* name, uint32_t access, uint32_t, uint32_t creation, uint32_t) {
  using plat::fs::Access;
  using plat::fs::Create;
  const bool r = access & kGenericRead, w = access & kGenericWrite;
  // Access with neither the read nor the write bit opens for reading.
  const Access a = w ? (r ? Access::kReadWrite : Access::kWrite) : Access::kRead;
  Create c = Create::kMustExist;
  switch (creation) {
    case kCreateNew: c = Create::kOnlyNew; break;
    case kCreateAlways: c = Create::kTruncate; break;
    case kOpenAlways: c = Create::kIfMissing; break;
    default: break;
  }
  int fd = plat::fs::OpenHandle(ToGbk(name), a, c);
  // Host numbers must stay below the memory range, because the hooked functions look a handle up
  // in g_open before they pass it on.
  if (fd < 0 || static_cast<FileHandle>(fd) >= kMemoryHandleFirst) {
    if (fd >= 0) plat::fs::CloseFile(fd);
    return kInvalidFileHandle;
  }
  // Truncating an existing file has no create mode of its own: it opens as kMustExist, so a
  // missing file fails, and is then cut to length 0.
  if (creation == kTruncateExisting) plat::fs::TruncateHandle(fd, 0);
  return static_cast<FileHandle>(fd);
}

bool HostReadFile(FileHandle file, void* buffer, uint32_t n, uint32_t* read) {
  int64_t got = plat::fs::ReadSome(static_cast<int>(file), buffer, n);
  // A count of 0 is still success; a failure also reports 0 bytes read, so the caller must look at
  // the result to tell them apart.
  if (read) *read = got > 0 ? static_cast<uint32_t>(got) : 0;
  return got >= 0;
}

uint32_t HostSetFilePointer(FileHandle file, int32_t distance, int32_t* high, uint32_t method) {
  // With high given, the two halves form one signed 64-bit distance: high -1 and distance -10 make
  // -10. The cast to uint32_t keeps the sign of the low half from overwriting the high half.
  // Without high, distance is sign-extended by itself.
  int64_t delta = high ? (static_cast<int64_t>(*high) << 32) | static_cast<uint32_t>(distance) : distance;
  int64_t at = plat::fs::SeekHandleFrom(static_cast<int>(file), delta, static_cast<int>(method));
  if (at < 0) return kInvalidSetFilePointer;
  if (high) *high = static_cast<int32_t>(at >> 32);
  return static_cast<uint32_t>(at);
}

uint32_t HostGetFileSize(FileHandle file, uint32_t* high) {
  int64_t n = plat::fs::HandleLength(static_cast<int>(file));
  if (n < 0) return kInvalidFileSize;
  if (high) *high = static_cast<uint32_t>(n >> 32);
  return static_cast<uint32_t>(n);
}

uint32_t HostGetFileAttributesW(const char16_t* name) {
  switch (plat::fs::PathKind(ToGbk(name))) {
    case 1: return kFileAttributeNormal;
    case 2: return kFileAttributeDirectory;
    default: return kInvalidFileAttributes;
  }
}

bool HostCloseHandle(FileHandle file) { return plat::fs::CloseFileChecked(static_cast<int>(file)); }

// Gives the name back as it stands, without resolving it against a folder. When the buffer is
// missing or too short the result is the length needed with the terminator, otherwise the length
// without it: "a\b.txt" needs 8 and returns 7, with filePart at "b.txt".
uint32_t HostGetFullPathNameW(const char16_t* name, uint32_t length, char16_t* buffer, char16_t** filePart) {
  if (!name) return 0;
  std::u16string full(name);
  if (full.size() + 1 > length || !buffer) return static_cast<uint32_t>(full.size() + 1);
  std::copy(full.begin(), full.end(), buffer);
  buffer[full.size()] = 0;
  if (filePart) {
    size_t cut = full.find_last_of(u"\\/");
    *filePart = buffer + (cut == std::u16string::npos ? 0 : cut + 1);
  }
  return static_cast<uint32_t>(full.size());
}

// Host folders are not listed through this table.
FileHandle HostFindFirstFileW(const char16_t*, FindData*) { return kInvalidFileHandle; }
bool HostFindNextFileW(FileHandle, FindData*) { return false; }
bool HostFindClose(FileHandle) { return false; }

// The entries are matched to the FileApi fields by position. CloseHandle and FindClose share a
// signature, so swapping those two would still compile.
const FileApi kHost = {HostCreateFileW,    HostReadFile,   HostSetFilePointer,   HostGetFileSize,
                       HostGetFileAttributesW, HostCloseHandle, HostGetFullPathNameW, HostFindFirstFileW,
                       HostFindNextFileW,  HostFindClose};

// ---- memory files ----

struct OpenFile {
  // Not owned: the destructor of MemoryFile removes the entries that point to it.
  MemoryFile* file;
  // Stays within 0 and the file's size, which the subtraction in HookedReadFile relies on.
  uint32_t position;
};

// One lock over the registry and the open handles: every walk, reads and
// seeks included, happens under it, so a close can never free what a read
// is copying from.
std::mutex g_mu;
std::vector<MemoryFile*> g_registry;
std::map<FileHandle, OpenFile> g_open;
// Where both locks are needed, g_findMu is taken before g_mu; the opposite order elsewhere could
// deadlock.
std::mutex g_findMu;
std::map<FileHandle, MemoryFile*> g_finds;
// Shared by file and find handles, and changed only with g_mu held.
FileHandle g_nextHandle = kMemoryHandleFirst;

std::atomic<const FileApi*> g_currentFileApi{&kHost};
FileApi g_real = kHost;  // where requests on other names go while installed

// A handle no live handle uses; caller holds the lock of `used`.
template <typename Map>
FileHandle NewHandle(const Map& used) {
  for (;;) {
    FileHandle h = g_nextHandle;
    // Counting onward instead of restarting at the first free number delays the reuse of a closed
    // handle. The wrap at kMemoryHandleLast keeps kInvalidFileHandle from being handed out.
    g_nextHandle = h >= kMemoryHandleLast ? kMemoryHandleFirst : h + 1;
    if (!used.count(h)) return h;
  }
}

// Caller holds g_mu, as the registry is walked here.
MemoryFile* FindLocked(std::u16string_view name) {
  for (MemoryFile* f : g_registry) {
    if (f->name() == name) return f;
  }
  return nullptr;
}

}  // namespace

// Gives the hooked functions the private bytes of a MemoryFile. It has to stand outside the
// unnamed namespace to be the struct that the header names as a friend.
struct MemoryFileAccess {
  static const std::vector<uint8_t>& Data(const MemoryFile* f) { return f->data_; }
};

namespace {

FileHandle HookedCreateFileW(const char16_t* name, uint32_t access, uint32_t share, uint32_t creation,
                             uint32_t flags) {
  if (name) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (MemoryFile* f = FindLocked(name)) {
      FileHandle h = NewHandle(g_open);
      // Each open starts at 0 with a position of its own, so two readers of one file don't disturb
      // each other. Access and creation values play no part for a registered name.
      g_open[h] = {f, 0};
      return h;
    }
  }
  return g_real.CreateFileW(name, access, share, creation, flags);
}

bool HookedReadFile(FileHandle file, void* buffer, uint32_t n, uint32_t* read) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_open.find(file);
    if (it != g_open.end()) {
      const auto& data = MemoryFileAccess::Data(it->second.file);
      const uint32_t left = static_cast<uint32_t>(data.size()) - it->second.position;
      // With 10 bytes, position 8 and n 4, left is 2 and 2 bytes are copied; the next read
      // succeeds with 0, which marks the end. A null buffer also takes 0 and leaves the position
      // alone.
      const uint32_t take = buffer ? std::min(n, left) : 0;
      if (take) std::memcpy(buffer, data.data() + it->second.position, take);
      it->second.position += take;
      if (read) *read = take;
      return true;
    }
  }
  // The lock's scope has ended by now, so a slow host read doesn't hold up the memory files.
  return g_real.ReadFile(file, buffer, n, read);
}

uint32_t HookedSetFilePointer(FileHandle file, int32_t distance, int32_t* high, uint32_t method) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_open.find(file);
    if (it != g_open.end()) {
      const int64_t size = it->second.file->size();
      int64_t at = it->second.position;
      if (method == 0) at = distance;
      if (method == 1) at += distance;
      if (method == 2) at = size + distance;
      // Targets outside the file are pulled to its ends: in a file of 100 bytes, method 2 with -30
      // gives 70, and with 5 gives 100. An unknown method keeps the position.
      it->second.position = static_cast<uint32_t>(std::clamp<int64_t>(at, 0, size));
      return it->second.position;
    }
  }
  return g_real.SetFilePointer(file, distance, high, method);
}

uint32_t HookedGetFileSize(FileHandle file, uint32_t* high) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_open.find(file);
    if (it != g_open.end()) {
      if (high) *high = 0;
      return it->second.file->size();
    }
  }
  return g_real.GetFileSize(file, high);
}

uint32_t HookedGetFileAttributesW(const char16_t* name) {
  if (name) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (MemoryFile* f = FindLocked(name)) return f->attributes();
  }
  return g_real.GetFileAttributesW(name);
}

bool HookedCloseHandle(FileHandle file) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // Ends this one open; the file stays registered and can be opened again.
    if (g_open.erase(file)) return true;
  }
  return g_real.CloseHandle(file);
}

uint32_t HookedGetFullPathNameW(const char16_t* name, uint32_t length, char16_t* buffer, char16_t** filePart) {
  if (name) {
    std::u16string copy;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      // The name is copied under the lock so that the rest can work without it. An empty copy
      // means no match, since registration refuses empty names.
      if (MemoryFile* f = FindLocked(name)) copy = f->name();
    }
    if (!copy.empty()) {
      if (!buffer || length < 2 * (copy.size() + 1)) return 0;
      std::copy(copy.begin(), copy.end(), buffer);
      buffer[copy.size()] = 0;
      if (filePart) {
        size_t cut = copy.rfind(u'\\');
        *filePart = buffer + (cut == std::u16string::npos ? 0 : cut + 1);
      }
      return static_cast<uint32_t>(copy.size());
    }
  }
  return g_real.GetFullPathNameW(name, length, buffer, filePart);
}

// Caller holds g_mu, so the file can't finish its destructor while its fields are copied.
void FillFind(const MemoryFile* f, FindData* data) {
  if (!data) return;
  data->attributes = f->attributes();
  data->sizeHigh = 0;
  data->sizeLow = f->size();
  data->name = f->name();
}

// A find on a registered name matches that one file: the first call fills
// its data, the next call ends the listing.
FileHandle HookedFindFirstFileW(const char16_t* name, FindData* data) {
  if (name) {
    MemoryFile* f;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      f = FindLocked(name);
      if (f) FillFind(f, data);
    }
    if (f) {
      std::lock_guard<std::mutex> lock(g_findMu);
      // NewHandle advances g_nextHandle and the loop below reads g_open, and both belong to g_mu.
      // The loop skips numbers of open files, because file and find handles come from one range.
      std::lock_guard<std::mutex> handles(g_mu);
      FileHandle h = NewHandle(g_finds);
      while (g_open.count(h)) h = NewHandle(g_finds);
      g_finds[h] = f;
      return h;
    }
  }
  return g_real.FindFirstFileW(name, data);
}

bool HookedFindNextFileW(FileHandle find, FindData* data) {
  {
    std::lock_guard<std::mutex> lock(g_findMu);
    // The single match was already delivered by the first call; the handle stays until
    // HookedFindClose.
    if (g_finds.count(find)) return false;
  }
  return g_real.FindNextFileW(find, data);
}

bool HookedFindClose(FileHandle find) {
  {
    std::lock_guard<std::mutex> lock(g_findMu);
    if (g_finds.erase(find)) return true;
  }
  return g_real.FindClose(find);
}

const FileApi kHooked = {HookedCreateFileW,      HookedReadFile,    HookedSetFilePointer,   HookedGetFileSize,
                         HookedGetFileAttributesW, HookedCloseHandle, HookedGetFullPathNameW, HookedFindFirstFileW,
                         HookedFindNextFileW,    HookedFindClose};

}  // namespace

// Both tables are static, so the reference stays valid, but a caller that keeps it won't notice a
// later switch.
const FileApi& Files() { return *g_currentFileApi.load(std::memory_order_acquire); }
const FileApi& HostFiles() { return kHost; }

MemoryFile::MemoryFile(std::u16string name, const void* bytes, uint32_t size, uint32_t attributes)
    : name_(std::move(name)),
      data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      attributes_(attributes) {}

// The body runs before data_ is destroyed, and taking g_mu waits for any read still copying from
// it. The two locks are taken one after the other, not nested, which respects the order used by
// HookedFindFirstFileW.
MemoryFile::~MemoryFile() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    for (auto it = g_open.begin(); it != g_open.end();) {
      it = it->second.file == this ? g_open.erase(it) : std::next(it);
    }
    g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
  }
  std::lock_guard<std::mutex> lock(g_findMu);
  for (auto it = g_finds.begin(); it != g_finds.end();) {
    it = it->second == this ? g_finds.erase(it) : std::next(it);
  }
}

// The caller owns the result and unregisters it by deleting it; the registry holds a bare pointer.
// A size of 0 is accepted as long as bytes isn't null.
MemoryFile* RegisterMemoryFileW(std::u16string_view name, const void* bytes, uint32_t size, uint32_t attributes) {
  if (name.empty() || !bytes) throw kMemoryFileBadArgument;
  std::lock_guard<std::mutex> lock(g_mu);
  // Checked under the same lock as the insert, so two threads can't both register one name.
  if (FindLocked(name)) throw kMemoryFileTaken;
  auto* f = new MemoryFile(std::u16string(name), bytes, size, attributes);
  g_registry.insert(g_registry.begin(), f);
  return f;
}

MemoryFile* RegisterMemoryFile(std::string_view name, const void* bytes, uint32_t size, uint32_t attributes) {
  if (name.empty() || !bytes) throw kMemoryFileBadArgument;
  std::u16string w;
  // The conversion has to be exact, as lookups compare the wide name unit by unit.
  if (!plat::text::GbkToUtf16Exact(name, &w)) throw kMemoryFileBadName;
  return RegisterMemoryFileW(w, bytes, size, attributes);
}

MemoryFile* FindMemoryFile(std::u16string_view name) {
  std::lock_guard<std::mutex> lock(g_mu);
  return FindLocked(name);
}

bool InstallFileHooks() {
  const FileApi* expected = &kHost;
  // On failure the exchange stores the table it found in expected, so a repeated install also
  // returns true.
  return g_currentFileApi.compare_exchange_strong(expected, &kHooked) || expected == &kHooked;
}

bool RemoveFileHooks() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // An open memory handle exists only while its file is registered, so an empty registry means
    // none is left that would reach the host's functions after the switch.
    if (!g_registry.empty()) return false;
  }
  g_currentFileApi.store(&kHost, std::memory_order_release);
  return true;
}
