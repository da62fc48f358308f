/*
 * Splits, cleans and converts Windows-style paths holding double-byte characters, and does file
 * work on the converted result. Separator searches run on a masked copy of the same length, so a
 * position found there is also valid in the original text. File operations take an engine path and
 * pass it through ToHostPath before they touch the disk. Several operations that create or remove
 * entries call ClearPathCache afterwards, so new lookup code should come after that call.
 */
#include "launcher/download/PathUtil.h"

#include <cerrno>
#include <vector>

#include "launcher/download/DownloadLog.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"
#include "platform/sock/sync.h"

namespace {

bool IsLead(unsigned char c) { return c >= 0x80; }

// Components of a path split at '\' and '/' outside double-byte characters.
std::vector<std::string> Components(std::string_view path, bool* absolute) {
  std::vector<std::string> parts;
  std::string current;
  *absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = path[i];
    // The trail byte may equal a separator or be 0x80 or above itself, so both bytes are taken in
    // one step. A high byte at the end of the text, or before a zero byte, counts as a single
    // character.
    if (IsLead(c) && i + 1 < path.size() && path[i + 1] != 0) {
      current += path[i];
      current += path[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      // Empty components are dropped, so "a\\\\b" and "a\\b" give the same two parts; a leading
      // separator survives only in the absolute flag.
      if (!current.empty()) parts.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next component
      // is collected.
      current.clear();
      continue;
    }
    current += path[i];
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

}  // namespace

void MaskDoubleByteChars(std::string& text, char mask) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLead(text[i]) && i + 1 < text.size() && text[i + 1] != 0) {
      text[i] = mask;
      text[++i] = mask;
    }
  }
}

// The mask is a neighbour of the sought character and so can never be found by mistake: a search
// for '\\' masks with ']'. From 127 up it steps down instead, because 0xFF plus one would wrap to
// zero.
static std::string Masked(std::string_view text, char sought) {
  std::string copy(text);
  unsigned char s = static_cast<unsigned char>(sought);
  MaskDoubleByteChars(copy, static_cast<char>(s >= 127 ? s - 1 : s + 1));
  return copy;
}

size_t FindCharFirst(std::string_view text, char c) { return Masked(text, c).find(c); }
size_t FindCharLast(std::string_view text, char c) { return Masked(text, c).rfind(c); }

// One '/' anywhere outside a double-byte character makes '/' the only separator of the path, so
// "a\\b/c" splits into "a\\b/" and "c".
static char SeparatorOf(std::string_view path) { return FindCharFirst(path, '/') != std::string::npos ? '/' : '\\'; }

bool SplitPath(std::string_view path, std::string* name, std::string* folder, size_t size) {
  const char sep = SeparatorOf(path);
  name->clear();
  folder->clear();
  if (!path.empty() && IsFolder(path)) {
    std::string f(path);
    NormalizeFolderPath(f, size, sep);
    // NormalizeFolderPath cuts at size characters, so a length equal to size means the text
    // reached the limit and is refused.
    if (f.size() >= size) return false;
    *folder = f;
    return true;
  }
  size_t pos = FindCharLast(path, sep);
  if (pos == std::string::npos) {
    *name = std::string(path.substr(0, size - 1));
    return true;
  }
  // The folder takes pos + 1 characters with its separator and must stay below size, while a name
  // that is too long is cut to size - 1.
  if (pos + 1 >= size) return false;
  *folder = std::string(path.substr(0, pos + 1));
  *name = std::string(path.substr(pos + 1, size - 1));
  return true;
}

bool SplitExtension(std::string_view name, std::string* base, std::string* extension, size_t size) {
  const char sep = SeparatorOf(name);
  base->clear();
  extension->clear();
  size_t dot = FindCharLast(name, '.');
  size_t slash = FindCharLast(name, sep);
  // A dot before the last separator belongs to a folder: in "v1.2\\setup" the whole text becomes
  // the base and the extension stays empty.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    if (name.size() >= size) return false;
    *base = std::string(name);
    return true;
  }
  // A name ending with '.' keeps the dot in its base.
  std::string_view b = dot + 1 == name.size() ? name : name.substr(0, dot);
  if (b.size() >= size) return false;
  *base = std::string(b);
  *extension = std::string(name.substr(dot + 1, size - 1));
  return true;
}

bool SplitPathParts(std::string_view path, std::string* folder, std::string* name, std::string* extension) {
  std::string full;
  if (!SplitPath(path, &full, folder)) return false;
  return SplitExtension(full, name, extension);
}

bool MakeParentFolders(std::string_view path, std::string* name) {
  std::string text(path);
  // The masked copy serves only to find separators; folder names are cut from text, which keeps
  // its double-byte characters.
  std::string masked = Masked(text, '\\');
  size_t last = std::string::npos;
  for (size_t i = 0; i < masked.size(); ++i) {
    if (masked[i] != '\\') continue;
    last = i;
    // Each '\\' yields the prefix before it: "C:\\a\\b\\f.txt" gives "C:", which is skipped as a
    // bare drive, then "C:\\a" and "C:\\a\\b". The text after the last '\\' is never created as a
    // folder.
    std::string folder = text.substr(0, i < 255 ? i : 255);
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) continue;
    if (IsFolder(folder)) continue;
    // EEXIST is accepted because the folder can appear between the IsFolder check and this call.
    if (!plat::fs::MakeHostFolder(ToHostPath(folder)) && errno != EEXIST) return false;
    plat::fs::ClearPathCache();
  }
  if (name) *name = last == std::string::npos ? text : text.substr(last + 1);
  return true;
}

void NormalizeFolderPath(std::string& path, size_t size, char separator) {
  if (path.empty()) return;
  size_t last = FindCharLast(path, separator);
  if (last == std::string::npos || last + 1 != path.size()) path += separator;
  std::string clean = SanitizePath(path, false);
  path = clean.substr(0, size);
}

std::string SanitizePath(std::string_view path, bool nameMode) {
  std::string text(path);
  std::string front, back;
  // Decisions are made on mask and changes on text, so a trail byte that equals '\\' or '|' is not
  // replaced. Both strings must lose the same characters at the same time, or the indexes stop
  // matching.
  std::string mask = text;
  MaskDoubleByteChars(mask, 'A');
  if (nameMode) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (mask[i] == '\\' || mask[i] == '/') text[i] = '_';
    }
  } else {
    // The trailing separator, the drive and the leading separator are set aside in turn so that
    // the loop below cannot change the drive's colon. For "C:\\a?b\\", back is "\\", front is
    // "C:\\" and text "a?b" becomes "a_b".
    if (!text.empty() && (mask.back() == '\\' || mask.back() == '/')) {
      back = text.substr(text.size() - 1);
      text.pop_back();
      mask.pop_back();
    }
    if (text.size() >= 2 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':') {
      front = text.substr(0, 2);
      text.erase(0, 2);
      mask.erase(0, 2);
    }
    if (!text.empty() && (mask[0] == '\\' || mask[0] == '/')) {
      front += text[0];
      text.erase(0, 1);
      mask.erase(0, 1);
    }
  }
  for (size_t i = 0; i < text.size(); ++i) {
    switch (mask[i]) {
      case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        text[i] = '_';
        break;
      default:
        break;
    }
  }
  return front + text + back;
}

bool IsAcceptableFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The bytes must be unsigned: as signed char, double-byte characters would be negative and fail
  // the test below 0x20. Separators are not tested here, so the name should already have gone
  // through SanitizePath in name mode.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string ToHostPath(std::string_view path) {
  bool absolute = false;
  std::vector<std::string> parts = Components(path, &absolute);
  std::string joined = absolute ? "/" : "";
  bool hasTrailByteSlash = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += '/';
    joined += parts[i];
    // Components has removed the real separators, so a '\\' left inside a part can only be a trail
    // byte.
    hasTrailByteSlash = hasTrailByteSlash || parts[i].find('\\') != std::string::npos;
  }
  if (joined.empty()) return ".";
  // The resolver matches names ignoring case but would take a '\' trail
  // byte for a separator; such names keep their spelling.
  if (hasTrailByteSlash) return joined;
  return plat::fs::ResolvePath(joined);
}

FILE* OpenHostFile(std::string_view path, const char* mode) {
  FILE* f = fopen(ToHostPath(path).c_str(), mode);
  // Modes other than those starting with 'r' may have created the file, so the path cache is
  // cleared.
  if (f && mode[0] != 'r') plat::fs::ClearPathCache();
  return f;
}

bool PathExists(std::string_view path) { return plat::fs::HostInfo(ToHostPath(path)).exists; }

bool IsFolder(std::string_view path) { return plat::fs::HostInfo(ToHostPath(path)).folder; }

bool CreateFileOfLength(std::string_view path, int64_t length) {
  const std::string host = ToHostPath(path);
  plat::fs::RemoveHostFile(host);
  FILE* f = fopen(host.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok && length > 0) ok = plat::fs::TruncateStream(f, length);
  // Saved before fclose and the cache call, which may change errno before the message is built.
  int error = errno;
  if (f) fclose(f);
  plat::fs::ClearPathCache();
  if (!ok) {
    DownloadLogGeneral(LOG_WARNING, "Create file [%s] failed. %s", std::string(path).c_str(), FormatSystemError(error).c_str());
  }
  return ok;
}

bool WaitThreadOrTerminate(const plat::sock::Thread* thread, uint32_t ms) {
  if (!thread) return true;
  return thread->Wait(ms);
}

bool CopyFileInto(std::string_view source, std::string_view target, int64_t offset) {
  const std::string src = ToHostPath(source);
  const plat::fs::HostEntry e = plat::fs::HostInfo(src);
  // A missing or empty source counts as done, and the target is neither created nor changed.
  if (!e.exists || e.size == 0) return true;
  FILE* in = fopen(src.c_str(), "rb");
  if (!in) return false;
  const std::string dst = ToHostPath(target);
  // "r+b" keeps the bytes the target already has; "w+b" would empty it, so it is used only when
  // the first open fails. A negative offset then appends.
  FILE* out = fopen(dst.c_str(), "r+b");
  if (!out) out = fopen(dst.c_str(), "w+b");
  if (!out) {
    fclose(in);
    return false;
  }
  bool ok = offset < 0 ? fseeko(out, 0, SEEK_END) == 0 : fseeko(out, offset, SEEK_SET) == 0;
  std::vector<char> block(1048576);
  while (ok) {
    size_t n = fread(block.data(), 1, block.size(), in);
    if (n == 0) {
      ok = !ferror(in);
      break;
    }
    ok = fwrite(block.data(), 1, n, out) == n;
  }
  fclose(in);
  // Buffered bytes may reach the disk only at fclose, so its result decides success too.
  if (fclose(out) != 0) ok = false;
  return ok;
}

// Walks the tree with an explicit stack instead of recursion, deleting files on the way and
// leaving the folders for the end.
bool DeleteFolderTree(std::string_view path) {
  const std::string root = ToHostPath(path);
  std::vector<std::string> folders{root};
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    std::string dir = pending.back();
    pending.pop_back();
    std::vector<std::string> names;
    if (!plat::fs::ListHostFolder(dir, &names)) continue;
    for (const std::string& name : names) {
      std::string full = dir + "/" + name;
      const plat::fs::HostEntry e = plat::fs::HostInfo(full, false);
      if (!e.exists) continue;
      if (e.folder) {
        folders.push_back(full);
        pending.push_back(full);
      } else {
        // The owner's write bit is added before the file is removed.
        plat::fs::SetHostMode(full, e.mode | 0200);
        plat::fs::RemoveHostFile(full);
      }
    }
  }
  bool ok = true;
  // A folder is listed before its subfolders, so the reverse order removes children first. The
  // root comes last and its result is the one returned.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) ok = plat::fs::RemoveHostFolder(*it);
  plat::fs::ClearPathCache();
  return ok;
}

int WriteFileAt(std::string_view path, const void* bytes, int count, const char* mode, int64_t offset) {
  FILE* f = OpenHostFile(path, mode);
  if (!f) return -1;
  // A negative offset leaves the position where the open mode put it.
  if (offset >= 0 && fseeko(f, offset, SEEK_SET) != 0) {
    fclose(f);
    return -1;
  }
  size_t n = count > 0 ? fwrite(bytes, 1, count, f) : 0;
  bool ok = fclose(f) == 0 && static_cast<int>(n) == (count > 0 ? count : 0);
  return ok ? count : -1;
}

int ReadFileAt(std::string_view path, void* buffer, int count, int64_t offset) {
  FILE* f = OpenHostFile(path, "rb");
  if (!f) return -1;
  if (offset >= 0 && fseeko(f, offset, SEEK_SET) != 0) {
    fclose(f);
    return -1;
  }
  // Fewer bytes than asked for, down to 0 at the end of the file, are returned as the count; -1 is
  // kept for a failed open or seek.
  size_t n = count > 0 ? fread(buffer, 1, count, f) : 0;
  fclose(f);
  return static_cast<int>(n);
}
