/*
 * Reads lists of game files from INI data and compares a server's new list with the records of an
 * installed branch to decide what to download. UpdateFileList turns sections into owned entries,
 * while CUpdateListComparer holds a borrowed branch and an owned new list that its steps edit in
 * place. DropCommonFiles and MarkKnownFiles prepare the two lists before Compare, which takes
 * settled entries out of the new list and flags the ones to fetch.
 */
#include "launcher/app/UpdateFileList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/HttpQuery.h"
#include "launcher/app/IniFile.h"
#include "launcher/app/ServerList.h"
#include "platform/fs/path.h"

namespace {

std::string UpdateFileListText(const char* value) {
  std::string text = value ? value : "";
  if (text.size() > 259) text.resize(259);
  return text;
}

// The number a crc text stands for, read as a signed 32-bit decimal.
uint32_t CrcNumber(const std::string& text) {
  // "-1" becomes 4294967295, so a signed record can be compared with the unsigned checksum of a
  // file. Text that does not start with a number gives 0.
  long long value = strtoll(text.c_str(), nullptr, 10);
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace

bool IsSafeServerPath(const std::string& path) {
  if (path.empty() || path.size() > 259) return false;
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return plat::fs::IsSafeRelativePath(path);
}

void CutAtPatch(std::string* name) {
  // The search heeds case and is not tied to the end of the name: "a.patch.bin" becomes "a".
  const size_t at = name->find(".patch");
  if (at != std::string::npos) name->resize(at);
}

bool UpdateFileList::Parse(const char* fileName) {
  // The name is stored before loading, so Save still has its target after a failed Parse.
  fileName_ = fileName ? fileName : "";
  entries_.Clear();
  refused_ = 0;
  CIniFile ini;
  if (!ini.Load(fileName_.c_str())) return false;
  AddEntries(ini);
  return true;
}

// Adds to what the list already holds: unlike Parse it clears neither the entries nor the refused
// count, and it leaves the file name alone.
void UpdateFileList::ParseBytes(const char* data, size_t size) {
  CIniFile ini;
  ini.LoadFromBytes(data, size);
  AddEntries(ini);
}

void UpdateFileList::AddEntries(CIniFile& ini) {
  for (bool more = ini.FirstSection(); more; more = ini.NextSection()) {
    auto entry = std::make_unique<UpdateFileEntry>();
    entry->name = ini.CurrentSectionName();
    entry->size = ini.GetInt("size", 0);
    entry->crc = UpdateFileListText(ini.GetString("crc", ""));
    entry->type = ini.GetInt("type", 0);
    entry->path = UpdateFileListText(ini.GetString("path", ""));
    // An empty path is accepted because lists written by Save carry none. An empty name is
    // refused.
    if (!IsSafeServerPath(entry->name) || (!entry->path.empty() && !IsSafeServerPath(entry->path))) {
      g_xDebugLog.Write("refused list entry [%s] path(%s)", entry->name.c_str(), entry->path.c_str());
      ++refused_;
      continue;
    }
    entries_.Add(std::move(entry));
  }
}

bool UpdateFileList::Save() const {
  std::string text;
  for (int i = 0; i < entries_.Count(); ++i) {
    const UpdateFileEntry* e = entries_.At(i);
    text += "[" + e->name + "]\r\nsize=" + std::to_string(e->size) + "\r\ncrc=" + e->crc +
            "\r\ntype=" + std::to_string(e->type) + "\r\n";
  }
  return WriteWholeFile(fileName_.c_str(), text.data(), text.size());
}

namespace {

// The file an entry name stands for, as the game resolves it.
std::string FileKey(const std::string& name) {
  std::string key = name;
  CutAtPatch(&key);
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // The second byte of such a character can equal a backslash or a capital letter. Without the
    // skip the pair 0x81 0x5C would become 0x81 0x2F, a different name.
    if (c >= 0x81 && c <= 0xFE && i + 1 < key.size()) {
      ++i;  // a double-byte character is matched as it is
    } else if (c == '\\') {
      key[i] = '/';
    } else if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

}  // namespace

const UpdateFileEntry* UpdateFileList::FirstCollision() const {
  std::set<std::string> seen;
  for (int i = 0; i < entries_.Count(); ++i) {
    // insert reports false for a key already present, so the later entry of the pair is returned:
    // with "A\b.dat" and then "a/b.dat.patch" it is the second.
    if (!seen.insert(FileKey(entries_.At(i)->name)).second) return entries_.At(i);
  }
  return nullptr;
}

int UpdateFileList::IndexOf(const std::string& name) const {
  for (int i = 0; i < entries_.Count(); ++i) {
    if (plat::fs::EqualNoCase(entries_.At(i)->name, name)) return i;
  }
  return -1;
}

// A missing name passes -1 to At. Callers test the result for null, so At has to answer null for
// that index.
UpdateFileEntry* UpdateFileList::Find(const std::string& name) const { return entries_.At(IndexOf(name)); }

std::unique_ptr<UpdateFileEntry> UpdateFileList::Take(const std::string& name) {
  return entries_.TakeAt(IndexOf(name));
}

void UpdateFileList::Update(const std::string& name, const UpdateFileEntry& entry) {
  if (UpdateFileEntry* found = Find(name)) {
    found->crc = entry.crc;
    found->size = entry.size;
    found->type = entry.type;
    return;
  }
  auto fresh = std::make_unique<UpdateFileEntry>();
  // The new entry takes its name from entry, not from the name searched for, and keeps the default
  // path and fetch flag.
  fresh->name = entry.name;
  fresh->crc = entry.crc;
  fresh->size = entry.size;
  fresh->type = entry.type;
  entries_.Add(std::move(fresh));
}

CUpdateListComparer* CUpdateListComparer::Instance() {
  static CUpdateListComparer comparer;
  return &comparer;
}

std::optional<std::string> CUpdateListComparer::QueryUpdateInfo(bool repair) const {
  CServerList* servers = CServerList::Instance();
  if (!branch_ || !servers || !servers->chosenArea()) return std::nullopt;
  const std::string target = repair ? branch_->version : servers->ServerVersion();
  char query[1024];
  // With 1.2 installed and 1.5 on the server this gives "gv=1.2&sv=1.5", or "gv=1.2&sv=1.2" for a
  // repair.
  snprintf(query, sizeof query, "gv=%s&sv=%s", branch_->version.c_str(), target.c_str());
  std::vector<std::string> urls;
  const AreaEntry* area = servers->chosenArea();
  for (int i = 0; i < area->updateUrls.Count(); ++i) urls.push_back(*area->updateUrls.At(i));
  return HttpQueryServers(urls, query);
}

void CUpdateListComparer::DropCommonFiles() {
  CServerList* servers = CServerList::Instance();
  if (!branch_ || branch_->common || !newList_ || !servers) return;
  UpdateFileList* common = servers->commonBranch()->files.get();
  if (!common) return;
  for (int i = 0; i < common->Count(); ++i) {
    UpdateFileEntry* e = common->At(i);
    CutAtPatch(&e->name);
    if (e->name == "Client.ocx") continue;
    // The type tested is that of the common record, not that of the new list's entry.
    if (newList_->Find(e->name) && e->type == kUpdateFileOrdinary) newList_->Take(e->name);
  }
}

void CUpdateListComparer::MarkKnownFiles() {
  if (!branch_ || !branch_->files || !newList_) return;
  for (int i = 0; i < branch_->files->Count(); ++i) {
    UpdateFileEntry* e = branch_->files->At(i);
    CutAtPatch(&e->name);
    if (e->name == "Client.bin") continue;
    // Compare sets the type back to 0 when an ordinary or when-changed entry matches the record.
    if (newList_->Find(e->name)) e->type = kUpdateFileNotCompared;
  }
}

// Settles each entry from the branch record and the file on disk. The result can be lower than the
// number of entries left, since a not-compared or unknown type can stay in the list without being
// fetched.
int CUpdateListComparer::Compare(bool repair) {
  if (!branch_ || !newList_) return 0;
  if (!branch_->files) branch_->files = std::make_unique<UpdateFileList>();
  UpdateFileList& records = *branch_->files;
  GrowArray<UpdateFileEntry>& entries = newList_->entries();
  int count = 0;
  // i advances only when the entry stays, because after RemoveAt the next entry is at the same
  // index.
  for (int i = 0; i < entries.Count();) {
    UpdateFileEntry* e = entries.At(i);
    CutAtPatch(&e->name);
    const std::string local = branch_->folder + e->name;
    // A file reached through a link is not the branch's own: it is fetched
    // and placed in its own right.
    if (e->type != kUpdateFileNotCompared && !OwnFileExists(local.c_str())) {
      e->fetch = true;
      ++count;
      ++i;
      continue;
    }
    UpdateFileEntry* r = nullptr;
    if (std::unique_ptr<UpdateFileEntry> taken = records.Take(e->name)) {
      // r is used after ownership has gone back to the list, so Add must keep the object itself in
      // place.
      r = taken.get();
      records.Add(std::move(taken));  // the branch list follows the new list's order
    }
    if (repair) {
      // crc stays 1 when the branch has no own file, which only a not-compared entry can reach
      // here. A record with another number is then fetched.
      uint32_t crc = 1, size = 0;
      if (OwnFileExists(local.c_str())) FileCrc32(local.c_str(), &crc, &size);
      if (r && CrcNumber(r->crc) != crc) {
        e->fetch = true;
        ++count;
        ++i;
        continue;
      }
    }
    // Both sides are list data. The crc texts are compared as strings, so "7" and "07" differ.
    const bool same = r && r->size == e->size && r->crc == e->crc;
    bool removed = false;
    switch (e->type) {
      case kUpdateFileOrdinary:
        if (same) {
          r->type = e->type;
          removed = true;
        } else {
          e->fetch = true;
          ++count;
        }
        break;
      case kUpdateFileNotCompared:
        // A record that already has type 1 leaves the entry in the list, unfetched.
        if (same && r->type != e->type) {
          r->type = kUpdateFileNotCompared;
          removed = true;
        }
        break;
      case kUpdateFileAlways:
        // The entry goes on as ordinary, so an Update made from it stores type 0 and not 2.
        e->type = kUpdateFileOrdinary;
        e->fetch = true;
        ++count;
        break;
      case kUpdateFileWhenChanged:
        if (same) {
          r->type = kUpdateFileOrdinary;
          removed = true;
        } else {
          e->type = kUpdateFileOrdinary;
          e->fetch = true;
          ++count;
        }
        break;
      default:
        break;
    }
    if (removed) {
      entries.RemoveAt(i);
    } else {
      ++i;
    }
  }
  return count;
}
