/*
 * Wraps POSIX descriptors for game files. Functions taking a game path send it through ResolvePath
 * first, while those taking a host path use it as given. The open functions accept regular files
 * only and return a descriptor that the caller must close. ReadAt works at an explicit offset;
 * ReadSome, WriteSome and the seek functions share the descriptor's own position.
 */
#include "platform/fs/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/fs/path.h"

namespace plat::fs {

int OpenForReading(std::string_view gamePath, uint64_t* size) {
  std::string host = ResolvePath(gamePath);
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // A folder can be opened read-only, so the type is checked, on the open descriptor rather than
  // by path, which could name another file by now.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

// pread may return less than asked, so the loop continues: 100 bytes wanted and 60 received leaves
// 40 at offset + 60. The descriptor's position does not move. On false the buffer may be partly
// filled.
bool ReadAt(int file, void* out, size_t n, uint64_t at) {
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    ssize_t got = ::pread(file, p, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    at += static_cast<uint64_t>(got);
  }
  return true;
}

bool SeekTo(int file, uint64_t at) { return ::lseek(file, static_cast<off_t>(at), SEEK_SET) >= 0; }

void CloseFile(int file) {
  if (file >= 0) ::close(file);
}

int64_t HostFileSize(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ChangeFolder(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0; }

// Inode numbers are unique only within one device, so both numbers must match. A path that cannot
// be examined gives false.
bool SameFile(const std::string& hostA, const std::string& hostB) {
  struct stat a {}, b {};
  return stat(hostA.c_str(), &a) == 0 && stat(hostB.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CloseFileChecked(int file) { return file >= 0 && ::close(file) == 0; }

int OpenHandle(std::string_view gamePath, Access access, Create create) {
  int flags = O_CLOEXEC;
  flags |= access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  switch (create) {
    case Create::kMustExist: break;
    case Create::kIfMissing: flags |= O_CREAT; break;
    case Create::kTruncate: flags |= O_CREAT | O_TRUNC; break;
    case Create::kOnlyNew: flags |= O_CREAT | O_EXCL; break;
  }
  const std::string host = ResolvePath(gamePath);
  // The process umask reduces 0666.
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // A new file can make earlier path lookups stale. The flag only says that creation was allowed,
  // so the cache is cleared even when the file already existed.
  if (flags & O_CREAT) ClearPathCache();
  return fd;
}

// Makes one successful read, which may be short; 0 means the end of the file.
int64_t ReadSome(int file, void* out, size_t n) {
  for (;;) {
    ssize_t got = ::read(file, out, n);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

int64_t WriteSome(int file, const void* in, size_t n) {
  const auto* p = static_cast<const uint8_t*>(in);
  size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(file, p + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // Bytes already written take precedence over the error: if 60 of 100 go out before a failure,
    // the result is 60, not -1.
    if (put <= 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    done += static_cast<size_t>(put);
  }
  return static_cast<int64_t>(done);
}

int64_t SeekHandle(int file, int64_t at) { return ::lseek(file, static_cast<off_t>(at), SEEK_SET); }

int64_t SeekHandleFrom(int file, int64_t delta, int origin) {
  // Any origin other than 1 or 2 counts from the start. Origin 2 with delta -16 in a 100-byte file
  // gives 84.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return ::lseek(file, static_cast<off_t>(delta), whence);
}

// Links are followed, and anything that exists but is not a folder counts as 1.
int PathKind(std::string_view gamePath) {
  struct stat st {};
  if (stat(ResolvePath(gamePath).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

int64_t HandleLength(int file) {
  struct stat st {};
  if (fstat(file, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool TruncateHandle(int file, uint64_t length) { return ::ftruncate(file, static_cast<off_t>(length)) == 0; }

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return {};
  return cwd;
}

}  // namespace plat::fs
