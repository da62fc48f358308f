/*
 * Thin wrappers over POSIX calls that take host paths as they are, with no resolver. Path
 * functions look up, list, create, rename and remove entries; the open functions return a
 * descriptor or a stdio stream that the caller must close. The remaining functions work on open
 * descriptors, so they keep referring to the same file even if its path is renamed or replaced.
 */
#include "platform/fs/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs/file.h"

namespace plat::fs {

HostEntry HostInfo(const std::string& host, bool followLinks) {
  HostEntry e;
  struct stat st {};
  // A dangling link yields exists false when links are followed, but a link entry when they are
  // not.
  if ((followLinks ? stat(host.c_str(), &st) : lstat(host.c_str(), &st)) != 0) return e;
  e.exists = true;
  e.folder = S_ISDIR(st.st_mode);
  e.regular = S_ISREG(st.st_mode);
  e.link = S_ISLNK(st.st_mode);
  // This is the owner's permission bit, not whether the current process may write.
  e.ownerWritable = (st.st_mode & S_IWUSR) != 0;
  e.size = static_cast<int64_t>(st.st_size);
  e.modified = static_cast<int64_t>(st.st_mtime);
  e.mode = static_cast<unsigned>(st.st_mode & 07777);
  return e;
}

// Names are appended in directory order, unsorted, and whatever *names already holds stays.
bool ListHostFolder(const std::string& host, std::vector<std::string>* names) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
  }
  closedir(dir);
  return true;
}

bool MakeHostFolder(const std::string& host) { return mkdir(host.c_str(), 0777) == 0; }
bool RemoveHostFolder(const std::string& host) { return rmdir(host.c_str()) == 0; }
bool RemoveHostFile(const std::string& host) { return unlink(host.c_str()) == 0; }

bool RenameHost(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0;
  // The kernel checks for the target and renames in one step, so no file created in between can be
  // overwritten.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool SetHostMode(const std::string& host, unsigned mode) { return chmod(host.c_str(), mode) == 0; }

bool SetHostModified(const std::string& host, int64_t seconds) {
  // The first entry is the access time and the second the modification time; both get the same
  // whole second.
  timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  return utimes(host.c_str(), times) == 0;
}

bool HostReadable(const std::string& host) { return access(host.c_str(), R_OK) == 0; }

int OpenHostFile(const std::string& host, HostOpen how, unsigned mode) {
  int flags = O_CLOEXEC;
  switch (how) {
    case HostOpen::kRead: flags |= O_RDONLY; break;
    case HostOpen::kReadWrite: flags |= O_RDWR | O_CREAT | O_NOFOLLOW; break;
    case HostOpen::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW; break;
    // O_EXCL with O_CREAT already refuses a link as the last part, so O_NOFOLLOW is not needed
    // here.
    case HostOpen::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    case HostOpen::kCreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
  }
  return ::open(host.c_str(), flags, static_cast<mode_t>(mode));
}

FILE* OpenHostStream(const std::string& host, HostOpen how, unsigned mode) {
  const int file = OpenHostFile(host, how, mode);
  if (file < 0) return nullptr;
  // fdopen does not truncate for "wb"; emptying is done by O_TRUNC in OpenHostFile. The kind must
  // agree with the descriptor's access mode.
  const char* kind = "wb";
  if (how == HostOpen::kRead) kind = "rb";
  if (how == HostOpen::kReadWrite) kind = "r+b";
  if (how == HostOpen::kAppend) kind = "ab";
  FILE* stream = fdopen(file, kind);
  // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
  // here.
  if (!stream) ::close(file);
  return stream;
}

int CreateHostTemp(const std::string& target, std::string* tempPath, unsigned mode) {
  std::string name = target + ".XXXXXX";
  // mkostemp replaces the six X characters in place, so name then holds the real path. Being in
  // the target's folder, the file can normally be renamed over the target without crossing file
  // systems.
  const int file = mkostemp(name.data(), O_CLOEXEC);
  if (file < 0) return -1;
  // mkostemp creates the file with mode 0600; fchmod sets the requested bits unaffected by the
  // umask.
  fchmod(file, static_cast<mode_t>(mode & 0777));
  if (tempPath) *tempPath = name;
  return file;
}

long ReadFile(int file, void* out, size_t n) { return static_cast<long>(::read(file, out, n)); }
long WriteFile(int file, const void* data, size_t n) { return static_cast<long>(::write(file, data, n)); }

// Makes a single attempt: a short write counts as failure, though some bytes may have been stored.
bool WriteAt(int file, const void* data, size_t n, uint64_t at) {
  return ::pwrite(file, data, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
}

bool TruncateFile(int file, int64_t length) { return ftruncate(file, static_cast<off_t>(length)) == 0; }
// This acts beneath stdio's buffer, so pending writes need an fflush first.
bool TruncateStream(FILE* stream, int64_t length) { return stream && TruncateFile(fileno(stream), length); }

int64_t OpenFileSize(int file) {
  struct stat st {};
  return fstat(file, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool OpenFileIsRegular(int file) {
  struct stat st {};
  return fstat(file, &st) == 0 && S_ISREG(st.st_mode);
}

// The link count drops to 0 once the last name is gone, while the open descriptor keeps the data
// alive.
bool OpenFileLinked(int file) {
  struct stat st {};
  return fstat(file, &st) == 0 && st.st_nlink > 0;
}

// Compares device and inode, so it turns false once another file has taken over the path.
bool SameOpenFile(int file, const std::string& host) {
  struct stat a {}, b {};
  return fstat(file, &a) == 0 && stat(host.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace plat::fs
