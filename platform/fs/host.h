// Files and folders by host path (no resolver): what the launcher's file
// utilities and download engine need of the host's file system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat::fs {

struct HostEntry {
  bool exists = false;
  bool folder = false;
  bool regular = false;
  bool link = false;  // only seen with followLinks false
  bool ownerWritable = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
  unsigned mode = 0;     // permission bits
};
// What a host path names; with followLinks false a link is taken as itself.
HostEntry HostInfo(const std::string& host, bool followLinks = true);
// The names in a folder other than "." and "..".
bool ListHostFolder(const std::string& host, std::vector<std::string>* names);
// Creates one folder; false (with errno) when it cannot, an existing one included.
bool MakeHostFolder(const std::string& host);
bool RemoveHostFolder(const std::string& host);  // an empty one
bool RemoveHostFile(const std::string& host);
bool RenameHost(const std::string& from, const std::string& to, bool replace);
bool SetHostMode(const std::string& host, unsigned mode);
bool SetHostModified(const std::string& host, int64_t seconds);
bool HostReadable(const std::string& host);

// Creates a new, empty file next to target (its name followed by a dot and
// a unique ending), exclusively and never through a link; the handle, with
// its path in *tempPath, or -1.
int CreateHostTemp(const std::string& target, std::string* tempPath, unsigned mode = 0644);

// Handles of host files. Opening gives -1 (with errno) on failure. Opening
// for writing never follows a link in the last part of the path.
enum class HostOpen {
  kRead,            // an existing file
  kReadWrite,       // created when missing
  kAppend,          // created when missing; every write at the end
  kCreateNew,       // write only, must not exist
  kCreateTruncate,  // write only, emptied
};
int OpenHostFile(const std::string& host, HostOpen how, unsigned mode = 0644);
// The same as a stdio stream (binary); null when it cannot be opened.
FILE* OpenHostStream(const std::string& host, HostOpen how, unsigned mode = 0644);
long ReadFile(int file, void* out, size_t n);           // read(2)
long WriteFile(int file, const void* data, size_t n);   // write(2)
bool WriteAt(int file, const void* data, size_t n, uint64_t at);
bool TruncateFile(int file, int64_t length);
bool TruncateStream(FILE* stream, int64_t length);
// A handle's size, whether it is a regular file, and whether its file still
// has a name (not deleted or replaced while open).
int64_t OpenFileSize(int file);
bool OpenFileIsRegular(int file);
bool OpenFileLinked(int file);
// Whether the handle and the host path are one file.
bool SameOpenFile(int file, const std::string& host);

}  // namespace plat::fs
