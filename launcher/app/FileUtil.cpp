#include "launcher/app/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/fs/path.h"

namespace {

// Guards the functions that walk whole trees so two of them never interleave.
std::recursive_mutex g_folderLock;

std::string Host(const char* gamePath) { return plat::fs::ResolvePath(gamePath ? gamePath : ""); }

bool IsDir(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a folder other than "." and "..".
bool ListFolder(const std::string& host, std::vector<std::string>* names) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
  }
  closedir(dir);
  return true;
}

bool CopyHost(const std::string& source, const std::string& target, bool failIfExists) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  struct stat tst {};
  if (stat(target.c_str(), &tst) == 0 && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino) {
    close(in);  // copying a file onto itself would empty it
    return false;
  }
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC),
                 st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}

bool MoveHost(const std::string& source, const std::string& target, bool replace) {
  if (replace) return rename(source.c_str(), target.c_str()) == 0;
  return renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

// A file without its owner's write permission is read-only: like the
// desktop's read-only attribute, it is not deleted.
bool DeleteHost(const std::string& host) {
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
  return unlink(host.c_str()) == 0;
}

void DeleteTree(const std::string& host) {
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  std::vector<std::string> names;
  if (!ListFolder(host, &names)) return;
  for (const std::string& name : names) {
    const std::string child = host + "/" + name;
    struct stat st {};
    if (lstat(child.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      DeleteTree(child);
    } else {
      DeleteHost(child);
    }
  }
  rmdir(host.c_str());  // stays when something inside could not go
}

void CopyInto(const std::string& source, const std::string& target, const char* skip) {
  std::vector<std::string> names;
  if (!ListFolder(source, &names)) return;
  for (const std::string& name : names) {
    if (skip && name == skip) continue;
    const std::string from = source + "/" + name;
    const std::string to = target + "/" + name;
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      mkdir(to.c_str(), 0777);
      CopyInto(from, to, skip);
    } else if (S_ISREG(st.st_mode)) {
      CopyHost(from, to, false);
    }
  }
}

std::string DropTrailingSeparator(const char* folder) {
  char buf[260];
  CopyText(buf, folder ? folder : "", sizeof buf);
  size_t n = strlen(buf);
  if (n > 0 && (buf[n - 1] == '\\' || buf[n - 1] == '/') && !IsTrailByte(buf, n - 1)) buf[n - 1] = 0;
  return buf;
}

const char* SkipDot(const char* ext) {
  if (ext && *ext == '.') ++ext;
  return ext;
}

enum class Walk { kCopy, kMove, kDelete };

void WalkFolder(Walk kind, const std::string& source, const std::string& target, bool flag, bool recursive,
                const char* ext) {
  std::vector<std::string> names;
  if (!ListFolder(Host(source.c_str()), &names)) return;
  for (const std::string& name : names) {
    const std::string from = source + "\\" + name;
    const std::string to = target + "\\" + name;
    const std::string fromHost = Host(from.c_str());
    struct stat st {};
    if (lstat(fromHost.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!recursive) continue;
      if (kind != Walk::kDelete) plat::fs::MakeDirectory(to);
      WalkFolder(kind, from, to, flag, recursive, ext);
      if (kind == Walk::kDelete && flag) rmdir(fromHost.c_str());  // stays unless empty
      continue;
    }
    if (ext) {
      const char* last = LastExtension(name.c_str());
      if (!last || strcmp(last, ext) != 0) continue;
    }
    switch (kind) {
      case Walk::kCopy: CopyHost(fromHost, Host(to.c_str()), !flag); break;
      case Walk::kMove: MoveHost(fromHost, Host(to.c_str()), flag); break;
      case Walk::kDelete: DeleteHost(fromHost); break;
    }
  }
}

}  // namespace

bool IsTrailByte(const char* text, size_t index) {
  size_t i = 0;
  while (i < index && text[i]) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && text[i + 1]) {
      if (i + 1 == index) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

bool HasSeparator(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size() && text[i + 1]) {
      ++i;
    } else if (c == '\\' || c == '/') {
      return true;
    }
  }
  return false;
}

void CopyText(char* dest, const char* src, size_t size) {
  if (!dest || size == 0) return;
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) memcpy(dest, src, n);
  dest[n] = 0;
}

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    const uInt step = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    value = crc32(value, p, step);
    p += step;
    size -= step;
  }
  return static_cast<uint32_t>(value);
}

int FileCrc32(const char* path, uint32_t* crc, uint32_t* size) {
  if (!path) return 1;
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return 1;
  std::vector<unsigned char> block(1 << 16);
  uint32_t value = 0;
  uint64_t total = 0;
  for (;;) {
    size_t n = fread(block.data(), 1, block.size(), f);
    if (n == 0) break;
    value = Crc32(block.data(), n, value);
    total += n;
  }
  fclose(f);
  if (crc) *crc = value;
  if (size) *size = static_cast<uint32_t>(total);
  return 0;
}

bool FileExists(const char* path) { return path && plat::fs::FileExists(path); }

const char* LastExtension(const char* name) {
  if (!name) return nullptr;
  const char* dot = strrchr(name, '.');
  return dot ? dot + 1 : nullptr;
}

void MakeFolderPath(const char* path) {
  char buf[260];
  CopyText(buf, path, sizeof buf - 1);
  size_t n = strlen(buf);
  if (n == 0) return;
  if (buf[n - 1] != '\\' || IsTrailByte(buf, n - 1)) {
    buf[n] = '\\';
    buf[n + 1] = 0;
  }
  for (char* p = buf; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x81 && c <= 0xFE && p[1]) {
      ++p;  // a double-byte character: its trail byte is no separator
      continue;
    }
    if (*p != '\\') continue;
    if (p == buf) continue;  // a path beginning with '\' has no first name
    *p = 0;
    plat::fs::MakeDirectory(buf);
    *p = '\\';
  }
}

void CopyAllFiles(const char* source, const char* target, bool overwrite, bool recursive, const char* ext) {
  WalkFolder(Walk::kCopy, DropTrailingSeparator(source), DropTrailingSeparator(target), overwrite, recursive,
             SkipDot(ext));
}

void MoveAllFiles(const char* source, const char* target, bool keep, bool recursive, const char* ext) {
  WalkFolder(Walk::kMove, DropTrailingSeparator(source), DropTrailingSeparator(target), !keep, recursive,
             SkipDot(ext));
}

void DeleteAllFiles(const char* folder, const char* ext, bool recursive, bool removeFolder) {
  const std::string dir = DropTrailingSeparator(folder);
  WalkFolder(Walk::kDelete, dir, dir, removeFolder, recursive, SkipDot(ext));
  if (removeFolder) rmdir(Host(dir.c_str()).c_str());
}

void CopyAllFilesIfExists(const char* source, const char* target, const char* ext, bool overwrite, bool recursive) {
  if (!FileExists(source)) return;
  plat::fs::MakeDirectory(DropTrailingSeparator(target));
  CopyAllFiles(source, target, overwrite, recursive, ext);
}

void MoveAllFilesIfExists(const char* source, const char* target, const char* ext, bool keep, bool recursive) {
  if (!FileExists(source)) return;
  plat::fs::MakeDirectory(DropTrailingSeparator(target));
  MoveAllFiles(source, target, keep, recursive, ext);
}

void DeleteAllFilesIfExists(const char* folder, const char* ext, bool recursive, bool removeFolder) {
  if (!FileExists(folder)) return;
  DeleteAllFiles(folder, ext, recursive, removeFolder);
}

void RemoveWholeDir(const char* folder) {
  if (!folder || !*folder) return;
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  const std::string host = Host(folder);
  if (IsDir(host)) DeleteTree(host);
}

void CopyFolderTree(const char* source, const char* target, const char* skip) {
  if (!source || !target) return;
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  const std::string from = Host(source);
  if (!IsDir(from)) return;
  const std::string to = Host(target);
  mkdir(to.c_str(), 0777);
  CopyInto(from, to, skip);
}

void ResolvePath(const char* relative, char* out) {
  if (!relative || !out || !*relative) return;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return;
  std::string result;
  if (strcmp(relative, ".") == 0) {
    result = cwd;
  } else if (strncmp(relative, "..", 2) == 0) {
    std::string c = cwd;
    size_t cut = c.find_last_of("/\\");
    result = cut == std::string::npos ? c : c.substr(0, cut);
    if (relative[2]) result += relative + 2;
  } else if (relative[0] == '\\') {
    result = std::string(cwd) + relative;
  } else {
    result = std::string(cwd) + "\\" + relative;
  }
  CopyText(out, result.c_str(), 260);
}

bool CopyOneFile(const char* source, const char* target, bool failIfExists) {
  return source && target && CopyHost(Host(source), Host(target), failIfExists);
}

bool MoveOneFile(const char* source, const char* target, bool replace) {
  return source && target && MoveHost(Host(source), Host(target), replace);
}

bool DeleteOneFile(const char* path) { return path && DeleteHost(Host(path)); }

bool SetRunBit(const char* path) {
  if (!path || !*path) return false;
  return chmod(Host(path).c_str(), 0755) == 0;
}
