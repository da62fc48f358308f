/*
 * Does the launcher's file work: checksums, whole-file writes, single copies and moves, and walks
 * that copy, move or delete folders. Callers pass game paths, in which '\' separates names; Host
 * turns them into host paths for the platform layer. Relative paths count as the launcher's own,
 * and several helpers look for links on them before touching anything, replacing the link or
 * refusing the work. Text is scanned with two-byte characters in mind, since the second byte of
 * one can equal '\'. Two families of walk exist: WalkFolder builds game paths and filters by
 * extension, while DeleteTree and CopyInto work on host paths under the folder lock.
 */
#include "launcher/app/FileUtil.h"

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "launcher/app/DebugLog.h"
#include "platform/fs/file.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"

namespace {

// Guards the functions that walk whole trees so two of them never interleave.
std::recursive_mutex g_folderLock;

// Helpers with a parameter named host expect this result, not a game path; null is treated as an
// empty path.
std::string Host(const char* gamePath) { return plat::fs::ResolvePath(gamePath ? gamePath : ""); }

bool IsDir(const std::string& host) { return plat::fs::HostInfo(host).folder; }

// Paths inside the launcher's folder are the relative ones; links there are
// never followed. Absolute paths belong to the host and are used as given.
bool InsideOwnFolder(const std::string& game) {
  // "resource\temp" counts as inside; "\data", "/data" and "C:\data" do not, nor does an empty
  // path.
  if (game.empty() || game[0] == '\\' || game[0] == '/') return false;
  return !(game.size() >= 2 && game[1] == ':');
}

// The prefixes of a game path at each separator ('\\' or '/', never a trail
// byte), the whole path last. "." parts are skipped.
std::vector<std::string> Prefixes(const std::string& game) {
  // For "a\.\b.txt" the result is "a" and "a\.\b.txt": the prefixes keep the original text, and
  // only the one ending in "." is left out. A trailing separator adds no entry, so "a\" gives just
  // "a".
  std::vector<std::string> out;
  for (size_t i = 0; i <= game.size(); ++i) {
    const unsigned char c = i < game.size() ? static_cast<unsigned char>(game[i]) : 0;
    // A byte from 0x81 to 0xFE begins a two-byte character. Its second byte is stepped over, or a
    // 0x5C there would split a name in the middle.
    if (c >= 0x81 && c <= 0xFE && i + 1 < game.size()) {
      ++i;
      continue;
    }
    if (i < game.size() && c != '\\' && c != '/') continue;
    const std::string prefix = game.substr(0, i);
    const size_t start = prefix.find_last_of("\\/") == std::string::npos ? 0 : prefix.find_last_of("\\/") + 1;
    const std::string part = prefix.substr(start);
    if (!part.empty() && part != ".") out.push_back(prefix);
  }
  return out;
}

bool IsLink(const std::string& host) { return plat::fs::HostInfo(host, false).link; }

// Removes a link standing where the launcher wants a file or folder of its own.
bool RemovePlantedLink(const std::string& game, const std::string& host) {
  // True only when a link stood there and is now gone, which MakeOwnFolder takes as the sign to
  // put a folder in its place.
  if (!IsLink(host)) return false;
  const bool removed = plat::fs::RemoveHostFile(host);
  g_xDebugLog.Write("link %s %s: the launcher puts its own file or folder there", game.c_str(),
                    removed ? "removed" : "could not be removed");
  // Paths looked up before this point may have been resolved through the link.
  plat::fs::ClearPathCache();
  return removed;
}

// One folder of the launcher's own: a link there is replaced by a folder;
// a missing one is made only when asked.
void MakeOwnFolder(const std::string& game, bool createMissing = true) {
  // A removed link is followed by a new folder even when createMissing is false, since something
  // usable as a folder had stood there. Paths outside the launcher's folder skip the link check.
  const bool replaced = InsideOwnFolder(game) && RemovePlantedLink(game, Host(game.c_str()));
  if (replaced || createMissing) plat::fs::MakeDirectory(game);
}


// The first part of the path (the whole path included when withLast) that
// is a link, or empty.
std::string FirstLink(const std::string& game, bool withLast) {
  // For absolute paths the answer is empty without a look at the disk. For others the shortest
  // prefix is tried first, so a result equal to the whole path means that only its last part is a
  // link.
  if (!InsideOwnFolder(game)) return {};
  const std::vector<std::string> prefixes = Prefixes(game);
  for (size_t i = 0; i < prefixes.size(); ++i) {
    if (!withLast && i + 1 == prefixes.size()) break;
    if (IsLink(Host(prefixes[i].c_str()))) return prefixes[i];
  }
  return {};
}

// The folders above a file's path as MakeOwnFolder leaves them; true when
// they all stand as folders of their own.
bool OwnParentFolders(const char* path, bool createMissing) {
  if (!path) return false;
  const std::vector<std::string> prefixes = Prefixes(path);
  // A bare file name has no folders above it to prepare.
  if (prefixes.size() < 2) return true;
  // Runs from the outermost folder inwards, so each parent stands before its child is made:
  // "a\b\c.txt" handles "a", then "a\b".
  for (size_t i = 0; i + 1 < prefixes.size(); ++i) MakeOwnFolder(prefixes[i], createMissing);
  const std::string& parent = prefixes[prefixes.size() - 2];
  // MakeOwnFolder reports nothing, so the outcome is checked here: a link that would not go, or a
  // file where a folder belongs, makes this false.
  return FirstLink(parent, true).empty() && IsDir(Host(parent.c_str()));
}

// The names in a folder other than "." and "..".
bool ListFolder(const std::string& host, std::vector<std::string>* names) { return plat::fs::ListHostFolder(host, names); }

// A file without its owner's write permission is read-only: like the
// desktop's read-only attribute, it is neither replaced nor deleted.
bool ReadOnlyFile(const std::string& host) {
  const plat::fs::HostEntry e = plat::fs::HostInfo(host, false);
  return e.regular && !e.ownerWritable;
}

bool CopyHost(const std::string& source, const std::string& target, bool failIfExists) {
  int in = plat::fs::OpenHostFile(source, plat::fs::HostOpen::kRead);
  if (in < 0) return false;
  // Checked on the open file, not on the path, so the file that was checked is the one that gets
  // read.
  if (!plat::fs::OpenFileIsRegular(in)) {
    plat::fs::CloseFile(in);
    return false;
  }
  if (plat::fs::SameOpenFile(in, target)) {
    plat::fs::CloseFile(in);  // copying a file onto itself would empty it
    return false;
  }
  // A copy that may replace the target is written next to it and renamed
  // over it: a link at the target is replaced, never written through.
  const unsigned mode = plat::fs::HostInfo(source).mode & 0777;
  // Renaming over a file needs write permission on its folder only, so the target's own read-only
  // state has to be checked by hand.
  if (!failIfExists && ReadOnlyFile(target)) {
    plat::fs::CloseFile(in);
    return false;
  }
  std::string fresh;
  // With failIfExists the target itself is created and fresh stays empty; otherwise the data goes
  // to a temporary file named in fresh, and the target is untouched until the rename.
  int out = failIfExists ? plat::fs::OpenHostFile(target, plat::fs::HostOpen::kCreateNew, mode)
                         : plat::fs::CreateHostTemp(target, &fresh, mode);
  if (out < 0) {
    plat::fs::CloseFile(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    long n = plat::fs::ReadFile(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // One write may take only part of the block: if 40000 of 65536 bytes go out, the next call
    // sends the remaining 25536 from offset 40000.
    for (long done = 0; done < n;) {
      long w = plat::fs::WriteFile(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // Zero counts as failure too; retrying it could loop forever.
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  plat::fs::CloseFile(in);
  // Some write errors show up only at closing, so this result must be known before the rename lets
  // the new file replace the old one.
  if (!plat::fs::CloseFileChecked(out)) ok = false;
  if (!fresh.empty()) {
    if (ok) ok = plat::fs::RenameHost(fresh, target, true);
    if (!ok) plat::fs::RemoveHostFile(fresh);
  }
  return ok;
}

bool MoveHost(const std::string& source, const std::string& target, bool replace) {
  return plat::fs::RenameHost(source, target, replace);
}

bool DeleteHost(const std::string& host) {
  const plat::fs::HostEntry e = plat::fs::HostInfo(host, false);
  if (!e.exists || e.folder) return false;
  if (ReadOnlyFile(host)) return false;
  return plat::fs::RemoveHostFile(host);
}

// Expects a host path. The lock is recursive because every level takes it again, and
// RemoveWholeDir already holds it on entry.
void DeleteTree(const std::string& host) {
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  std::vector<std::string> names;
  if (!ListFolder(host, &names)) return;
  for (const std::string& name : names) {
    const std::string child = host + "/" + name;
    const plat::fs::HostEntry e = plat::fs::HostInfo(child, false);
    if (!e.exists) continue;
    if (e.folder) {
      DeleteTree(child);
    } else {
      DeleteHost(child);
    }
  }
  plat::fs::RemoveHostFolder(host);  // stays when something inside could not go
}

// Existing files in the target are replaced unless read-only, and a file that fails to copy does
// not stop the rest. The skip name is compared exactly and at every depth, so "temp" also leaves
// out "a/temp".
void CopyInto(const std::string& source, const std::string& target, const char* skip) {
  std::vector<std::string> names;
  if (!ListFolder(source, &names)) return;
  for (const std::string& name : names) {
    if (skip && name == skip) continue;
    const std::string from = source + "/" + name;
    const std::string to = target + "/" + name;
    const plat::fs::HostEntry e = plat::fs::HostInfo(from, false);
    if (!e.exists) continue;
    if (e.folder) {
      plat::fs::MakeHostFolder(to);
      CopyInto(from, to, skip);
    } else if (e.regular) {
      CopyHost(from, to, false);
    }
  }
}

// Drops a single separator, so "resource\temp\" becomes "resource\temp". Callers compare the
// result with what FirstLink returns, which never ends in a separator. Text beyond 259 bytes is
// cut off.
std::string DropTrailingSeparator(const char* folder) {
  char buf[260];
  CopyText(buf, folder ? folder : "", sizeof buf);
  size_t n = strlen(buf);
  if (n > 0 && (buf[n - 1] == '\\' || buf[n - 1] == '/') && !IsTrailByte(buf, n - 1)) buf[n - 1] = 0;
  return buf;
}

// Lets callers write ".txt" or "txt"; LastExtension returns the form without the dot. Null stays
// null and means no filter.
const char* SkipDot(const char* ext) {
  if (ext && *ext == '.') ++ext;
  return ext;
}

enum class Walk { kCopy, kMove, kDelete };

// The flag changes meaning with the kind: for a copy or move it allows replacing existing files,
// for a delete it also removes subfolders left empty. Deleting ignores the target. Results of
// single files are dropped, so one failure does not end the walk, and no caller learns of it.
void WalkFolder(Walk kind, const std::string& source, const std::string& target, bool flag, bool recursive,
                const char* ext) {
  std::vector<std::string> names;
  // The names are collected before anything changes, so moving or deleting entries cannot disturb
  // the listing.
  if (!ListFolder(Host(source.c_str()), &names)) return;
  for (const std::string& name : names) {
    const std::string from = source + "\\" + name;
    const std::string to = target + "\\" + name;
    const std::string fromHost = Host(from.c_str());
    const plat::fs::HostEntry e = plat::fs::HostInfo(fromHost, false);
    if (!e.exists) continue;
    if (e.folder) {
      if (!recursive) continue;
      // Made before the files inside are known, so an extension filter can leave empty folders in
      // the target. A move leaves the source folders standing.
      if (kind != Walk::kDelete) MakeOwnFolder(to);
      WalkFolder(kind, from, to, flag, recursive, ext);
      if (kind == Walk::kDelete && flag) plat::fs::RemoveHostFolder(fromHost);  // stays unless empty
      continue;
    }
    // The comparison is case-sensitive, and a name without a dot never matches. Folders are not
    // filtered; they were handled above.
    if (ext) {
      const char* last = LastExtension(name.c_str());
      if (!last || strcmp(last, ext) != 0) continue;
    }
    switch (kind) {
      // CopyHost asks whether to fail on an existing target, the opposite of this flag; MoveHost
      // takes the flag as it is.
      case Walk::kCopy: CopyHost(fromHost, Host(to.c_str()), !flag); break;
      case Walk::kMove: MoveHost(fromHost, Host(to.c_str()), flag); break;
      case Walk::kDelete: DeleteHost(fromHost); break;
    }
  }
}

}  // namespace

// A byte alone does not show whether it is a trail byte, so the text is scanned from its start. In
// 0x95 0x5C 0x5C, index 1 is the second half of a character and gives true, while index 2 is a
// real '\' and gives false.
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

// Finds only real separators: a '\' value inside a two-byte character is stepped over, and a lead
// byte at the very end stands alone.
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

// Size is the whole buffer with its end mark, so "abcdef" into 4 bytes gives "abc". The result is
// always terminated unless dest is null or size is 0; a null source gives an empty string.
void CopyText(char* dest, const char* src, size_t size) {
  if (!dest || size == 0) return;
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) memcpy(dest, src, n);
  dest[n] = 0;
}

// Passing the previous result as crc continues a checksum across blocks, as FileCrc32 does,
// starting from 0.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    // zlib takes the length as uInt, which can be narrower than size_t, so larger data goes in
    // steps of at most 1 GiB.
    const uInt step = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    value = crc32(value, p, step);
    p += step;
    size -= step;
  }
  return static_cast<uint32_t>(value);
}

// Returns 0 on success and 1 when the file cannot be opened, in which case the outputs are left as
// they were. Either output may be null. An empty file gives 0 for both.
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

// Points into the given name, so it lives only as long as that does. "a.tar.gz" gives "gz",
// "name." gives an empty string, and a name without a dot gives null.
const char* LastExtension(const char* name) {
  if (!name) return nullptr;
  const char* dot = strrchr(name, '.');
  return dot ? dot + 1 : nullptr;
}

void MakeFolderPath(const char* path) {
  char buf[260];
  // Copies at most 258 bytes, which keeps room for the separator and end mark that may be added
  // below.
  CopyText(buf, path, sizeof buf - 1);
  size_t n = strlen(buf);
  if (n == 0) return;
  // The loop makes a folder at each separator, so one is added for the last name: "a\b" becomes
  // "a\b\" and yields "a", then "a\b".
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
    // The separator is zeroed for this call only, so buf holds the path up to this folder, and it
    // is put back for the next round.
    MakeOwnFolder(buf);
    *p = '\\';
  }
}

bool MakeParentFolders(const char* path) { return OwnParentFolders(path, true); }

// True only if no part of a relative path is a link; an absolute path is merely checked for
// existence.
bool OwnFileExists(const char* path) { return FileExists(path) && FirstLink(path, true).empty(); }

bool WriteWholeFile(const char* path, const void* data, size_t size) {
  // Missing folders are not created here, so a caller that needs them runs MakeParentFolders
  // first.
  if (!path || !*path || !OwnParentFolders(path, false)) return false;
  const std::string host = Host(path);
  // The rename below would replace a read-only file without complaint, so it is refused here.
  if (ReadOnlyFile(host)) return false;
  if (InsideOwnFolder(path) && IsLink(host)) g_xDebugLog.Write("link %s replaced by the launcher's own file", path);
  std::string fresh;
  // The data goes into a temporary file first, so a write that fails halfway leaves the old file
  // whole. Size 0 skips the loop and produces an empty file.
  const int out = plat::fs::CreateHostTemp(host, &fresh, 0644);
  if (out < 0) return false;
  bool ok = true;
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const long w = plat::fs::WriteFile(out, bytes + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (!plat::fs::CloseFileChecked(out)) ok = false;
  // Reached with ok set only after all bytes were written and the close succeeded. If the rename
  // fails too, the temporary file is removed.
  if (ok) ok = plat::fs::RenameHost(fresh, host, true);
  if (!ok) plat::fs::RemoveHostFile(fresh);
  return ok;
}

// The caller closes the stream. Appending works on the file in place, without the rename used by
// WriteWholeFile, so a link has to be removed first or the text would land in the file it points
// at.
FILE* OpenOwnFileToAppend(const char* path) {
  if (!path || !*path) return nullptr;
  const std::string host = Host(path);
  if (InsideOwnFolder(path) && IsLink(host)) plat::fs::RemoveHostFile(host);
  return plat::fs::OpenHostStream(host, plat::fs::HostOpen::kAppend);
}

// Does not create the top target folder; CopyAllFilesIfExists does that first.
void CopyAllFiles(const char* source, const char* target, bool overwrite, bool recursive, const char* ext) {
  WalkFolder(Walk::kCopy, DropTrailingSeparator(source), DropTrailingSeparator(target), overwrite, recursive,
             SkipDot(ext));
}

// With keep set, a file already in the target stays; the walk expects the opposite sense, hence
// the negation.
void MoveAllFiles(const char* source, const char* target, bool keep, bool recursive, const char* ext) {
  WalkFolder(Walk::kMove, DropTrailingSeparator(source), DropTrailingSeparator(target), !keep, recursive,
             SkipDot(ext));
}

void DeleteAllFiles(const char* folder, const char* ext, bool recursive, bool removeFolder) {
  const std::string dir = DropTrailingSeparator(folder);
  const std::string link = FirstLink(dir, true);
  if (!link.empty()) {
    // What lies behind a link is not the launcher's: only a link standing
    // for the folder itself goes, and only when the folder is to go.
    if (link == dir && removeFolder) RemovePlantedLink(dir, Host(dir.c_str()));
    return;
  }
  // Subfolders are entered only when recursive is set, so without it a folder that has any
  // survives the removal below.
  WalkFolder(Walk::kDelete, dir, dir, removeFolder, recursive, SkipDot(ext));
  if (removeFolder) plat::fs::RemoveHostFolder(Host(dir.c_str()));
}

void CopyAllFilesIfExists(const char* source, const char* target, const char* ext, bool overwrite, bool recursive) {
  // Checked first so that a missing source does not leave an empty target folder behind.
  if (!FileExists(source)) return;
  MakeOwnFolder(DropTrailingSeparator(target));
  CopyAllFiles(source, target, overwrite, recursive, ext);
}

void MoveAllFilesIfExists(const char* source, const char* target, const char* ext, bool keep, bool recursive) {
  if (!FileExists(source)) return;
  MakeOwnFolder(DropTrailingSeparator(target));
  MoveAllFiles(source, target, keep, recursive, ext);
}

void DeleteAllFilesIfExists(const char* folder, const char* ext, bool recursive, bool removeFolder) {
  if (!FileExists(folder)) return;
  DeleteAllFiles(folder, ext, recursive, removeFolder);
}

void RemoveWholeDir(const char* folder) {
  if (!folder || !*folder) return;
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  const std::string game = DropTrailingSeparator(folder);
  const std::string host = Host(game.c_str());
  // Three cases follow: the folder itself is a link, a folder above it is one, or the path is free
  // of links and the tree is deleted.
  const std::string link = FirstLink(game, true);
  if (link == game) {
    RemovePlantedLink(game, host);  // the link goes, what it points at stays
  } else if (!link.empty()) {
    g_xDebugLog.Write("%s lies behind the link %s: left alone", game.c_str(), link.c_str());
  } else if (plat::fs::HostInfo(host, false).folder) {
    DeleteTree(host);
  }
}

// Files already in the target are overwritten, and a null skip copies everything. Nothing happens
// unless the source is a folder.
void CopyFolderTree(const char* source, const char* target, const char* skip) {
  if (!source || !target) return;
  std::lock_guard<std::recursive_mutex> hold(g_folderLock);
  const std::string from = Host(source);
  if (!IsDir(from)) return;
  const std::string to = Host(target);
  plat::fs::MakeHostFolder(to);
  CopyInto(from, to, skip);
}

// The out buffer must hold 260 bytes and is left unchanged when relative is empty or the current
// folder is unknown. With "/opt/game" current, "data" and "\data" both give "/opt/game\data", and
// "..\x" gives "/opt\x". Only a leading ".." is resolved; later ones stay in the text.
void ResolvePath(const char* relative, char* out) {
  if (!relative || !out || !*relative) return;
  const std::string cwd = plat::fs::CurrentFolder();
  if (cwd.empty()) return;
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

// Gives the owner full rights and everyone else read and run. It checks nothing about the file, so
// SaveAndNext calls it only after the size and CRC-32 have matched.
bool SetRunBit(const char* path) {
  if (!path || !*path) return false;
  return plat::fs::SetHostMode(Host(path), 0755);
}
