// Files by name served from memory. Components that insist on opening
// files by name reach files through the table of file functions below
// (`Files()`); while the memory-file functions are installed, a registered
// wide name (the host registers "m:\<file>") is served from its buffer and
// every other request goes on to the host's file functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using FileHandle = uint32_t;
constexpr FileHandle kInvalidFileHandle = 0xFFFFFFFFu;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFFu;
constexpr uint32_t kInvalidFileSize = 0xFFFFFFFFu;
// Memory handles come from this range; host handles never reach it.
constexpr FileHandle kMemoryHandleFirst = 0xC0000000u;
constexpr FileHandle kMemoryHandleLast = 0xFFFFFFF0u;

// File access and creation values of the file functions.
enum : uint32_t { kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u };
enum : uint32_t { kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4, kTruncateExisting = 5 };
enum : uint32_t { kFileAttributeDirectory = 0x10, kFileAttributeNormal = 0x80 };

struct FindData {
  uint32_t attributes = 0;
  uint32_t sizeHigh = 0;
  uint32_t sizeLow = 0;
  std::u16string name;
};

struct FileApi {
  FileHandle (*CreateFileW)(const char16_t* name, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags);
  bool (*ReadFile)(FileHandle file, void* buffer, uint32_t n, uint32_t* read);
  uint32_t (*SetFilePointer)(FileHandle file, int32_t distance, int32_t* high, uint32_t method);
  uint32_t (*GetFileSize)(FileHandle file, uint32_t* high);
  uint32_t (*GetFileAttributesW)(const char16_t* name);
  bool (*CloseHandle)(FileHandle file);
  uint32_t (*GetFullPathNameW)(const char16_t* name, uint32_t length, char16_t* buffer, char16_t** filePart);
  FileHandle (*FindFirstFileW)(const char16_t* name, FindData* data);
  bool (*FindNextFileW)(FileHandle find, FindData* data);
  bool (*FindClose)(FileHandle find);
};

// The file functions every caller goes through.
const FileApi& Files();
// The host's own file functions (game paths in GBK through the resolver).
const FileApi& HostFiles();

// Registration errors are thrown as these codes.
constexpr unsigned kMemoryFileBadArgument = 1;
constexpr unsigned kMemoryFileTaken = 2;
constexpr unsigned kMemoryFileBadName = 1113;

class MemoryFile {
 public:
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // Unregisters; handles still open on it are forgotten.
  virtual ~MemoryFile();

  const std::u16string& name() const { return name_; }
  uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
  uint32_t attributes() const { return attributes_; }

 private:
  friend MemoryFile* RegisterMemoryFileW(std::u16string_view, const void*, uint32_t, uint32_t);
  friend struct MemoryFileAccess;
  MemoryFile(std::u16string name, const void* bytes, uint32_t size, uint32_t attributes);

  std::u16string name_;
  std::vector<uint8_t> data_;
  uint32_t attributes_;
};

// Registers a copy of the bytes under a GBK name; throws the codes above.
MemoryFile* RegisterMemoryFile(std::string_view name, const void* bytes, uint32_t size, uint32_t attributes);
MemoryFile* RegisterMemoryFileW(std::u16string_view name, const void* bytes, uint32_t size, uint32_t attributes);
// Exact comparison, letter case included.
MemoryFile* FindMemoryFile(std::u16string_view name);

// Switches `Files()` to the memory-file functions.
bool InstallFileHooks();
// Back to the host's functions; refused while files remain registered.
bool RemoveFileHooks();
