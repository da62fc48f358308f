// A branch folder's list of game files, "UpdateFile.cfg" (one INI section
// per file: size, crc, type and, on the server's list, path), and the
// comparison that decides which files an update fetches.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "launcher/app/GrowArray.h"

struct BranchEntry;

// Types of an entry.
enum UpdateFileType : int32_t {
  kUpdateFileOrdinary = 0,
  kUpdateFileNotCompared = 1,
  kUpdateFileAlways = 2,
  kUpdateFileWhenChanged = 3,
};

struct UpdateFileEntry {
  std::string name;  // the file's name inside the branch folder
  int32_t size = 0;
  std::string crc;   // signed 32-bit decimal text, at most 259 characters
  int32_t type = 0;
  bool fetch = false;
  std::string path;  // where the file lies on the download servers
};

// A name or path given by a server that stays inside the install folder:
// relative, no drive, no "..", no control characters, at most 259 bytes.
bool IsSafeServerPath(const std::string& path);
// Cuts a name at its first ".patch".
void CutAtPatch(std::string* name);

class CIniFile;

class UpdateFileList {
 public:
  // Remembers the file name and reads one entry per section. Entries whose
  // name or path would leave the install folder are refused. False (no
  // entries, name kept) when the file cannot be opened.
  bool Parse(const char* fileName);
  void ParseBytes(const char* data, size_t size);
  // Writes "[name]", "size=", "crc=" and "type=" lines; no path.
  bool Save() const;

  UpdateFileEntry* Find(const std::string& name) const;
  std::unique_ptr<UpdateFileEntry> Take(const std::string& name);
  // Copies crc, size and type into the entry of that name, or appends one.
  void Update(const std::string& name, const UpdateFileEntry& entry);
  void Add(std::unique_ptr<UpdateFileEntry> entry) { entries_.Add(std::move(entry)); }

  int Count() const { return entries_.Count(); }
  // Entries of the file that were refused (their name or path would leave the folder).
  int Refused() const { return refused_; }
  // The first entry whose file is another entry's too: names equal without
  // regard to case, with a trailing ".patch" cut and '\\' taken as '/'
  // (the names the game resolves to one file); null when there is none.
  const UpdateFileEntry* FirstCollision() const;
  UpdateFileEntry* At(int index) const { return entries_.At(index); }
  GrowArray<UpdateFileEntry>& entries() { return entries_; }
  const std::string& fileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }

 private:
  int IndexOf(const std::string& name) const;
  void AddEntries(CIniFile& ini);

  std::string fileName_;
  GrowArray<UpdateFileEntry> entries_;
  int refused_ = 0;
};

class CUpdateListComparer {
 public:
  static CUpdateListComparer* Instance();

  void SetBranch(BranchEntry* branch) { branch_ = branch; }
  BranchEntry* branch() const { return branch_; }
  void SetNewList(std::unique_ptr<UpdateFileList> list) { newList_ = std::move(list); }
  UpdateFileList* newList() const { return newList_.get(); }
  void FreeNewList() { newList_.reset(); }

  // Asks the chosen area's update servers "gv=<installed>&sv=<target>" (sv
  // the installed version again when repairing); the first reply wins.
  std::optional<std::string> QueryUpdateInfo(bool repair) const;
  // A data branch does not fetch again what the common branch holds as
  // ordinary files.
  void DropCommonFiles();
  // Branch records that the new list holds become type 1 until compared.
  void MarkKnownFiles();
  // Flags the entries to fetch and returns their number.
  int Compare(bool repair);

 private:
  BranchEntry* branch_ = nullptr;
  std::unique_ptr<UpdateFileList> newList_;
};
