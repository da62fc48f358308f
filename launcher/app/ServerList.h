// The launcher's model of "Servers.cfg" (roots, parents and areas of the
// area tree, the four web pages, [Common]) and of the branch folders
// ("resource\common\", "resource\data%d\") with their installed version and
// file list; it writes "area.lm" and "datapak.lst" for the game client.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "launcher/app/GrowArray.h"
#include "launcher/app/IniFile.h"
#include "launcher/app/UpdateFileList.h"

struct ParentEntry {
  std::string caption;
  int32_t root = 0;
  int32_t mark = 0;  // 10 when one of its areas has a Status from 10 to 19
  int32_t color = 0;
};

struct AreaEntry {
  int32_t parent = 0;
  int32_t branch = 0;  // BranchNO
  std::string name;    // the section name
  std::string updateUrl;
  std::string version;
  std::string title;   // LancherTitle
  GrowArray<std::string> updateUrls;  // UpdateURL, then the non-empty UpdateURL%d
  int32_t status = 0;
  int32_t color = 0;
};

struct BranchEntry {
  BranchEntry() = default;
  // Writes the version back to the folder's "GameVersion.cfg" and, when that
  // could be written, saves the file list.
  ~BranchEntry();
  BranchEntry(const BranchEntry&) = delete;
  BranchEntry& operator=(const BranchEntry&) = delete;
  void Release();  // the same writes, then the list is freed

  int32_t number = 0;
  std::string folder;   // ends in '\'
  std::string version;  // from "GameVersion.cfg"
  std::unique_ptr<UpdateFileList> files;
  bool common = false;
};

inline constexpr const char* kCommonFolder = "resource\\common\\";
inline constexpr const char* kAreaSaveError = "保存area.lm文件失败!";

class CServerList {
 public:
  static CServerList* Instance();

  CServerList();  // registers the singleton, then Open
  ~CServerList();
  CServerList(const CServerList&) = delete;
  CServerList& operator=(const CServerList&) = delete;

  bool Open();
  bool Load();
  void MoveLooseFiles();
  void LoadCommonBranch();
  void LoadDxxLm();
  bool SaveDxxLm();  // false (with the error logged) when "area.lm" cannot be written
  void SaveDataPakList(const BranchEntry* branch);

  const std::string* FirstRoot();
  const std::string* NextRoot();
  ParentEntry* FirstParent();
  ParentEntry* NextParent();
  AreaEntry* FirstArea();
  AreaEntry* NextArea();

  // Bounds-checked lookups: null for an index outside its list.
  const std::string* RootOf(const ParentEntry& parent) const;
  ParentEntry* ParentOf(const AreaEntry& area) const;
  AreaEntry* FindArea(const std::string& name) const;

  bool IsCommonCurrent() const;
  BranchEntry* CurrentBranchFolder();
  std::string ServerVersion() const;
  void SaveBranchVersion(BranchEntry* branch, const std::string& version, bool rebuild);
  void CreateBranches();
  std::unique_ptr<BranchEntry> CreateBranch(int n);
  void LoadBranchFiles(BranchEntry* branch);
  void RemoveDataFoldersFrom(int n);
  void ResetBranches();

  void SetChosenArea(AreaEntry* area) { chosen_ = area; }
  AreaEntry* chosenArea() const { return chosen_; }
  const std::string* areaLm() const { return areaLm_ ? &*areaLm_ : nullptr; }

  const std::string& registerUrl() const { return registerUrl_; }
  const std::string& accountUrl() const { return accountUrl_; }
  const std::string& fillMoneyUrl() const { return fillMoneyUrl_; }
  const std::string& officialUrl() const { return officialUrl_; }
  int32_t branchCount() const { return branchCount_; }
  const std::string& commonVersion() const { return commonVersion_; }
  bool multiBranch() const { return multiBranch_; }
  BranchEntry* commonBranch() { return &common_; }
  BranchEntry* DataBranch(int number) const { return branches_.At(number); }
  int DataBranchCount() const { return branches_.Count(); }
  int AreaCount() const { return areas_.Count(); }
  int ParentCount() const { return parents_.Count(); }
  int RootCount() const { return roots_.Count(); }

 private:
  void ReadMain();
  void ReadRoots();
  void ReadParents();
  void ReadCommon();
  void ReadArea(const std::string& section);

  std::unique_ptr<std::string> areaLm_;
  AreaEntry* chosen_ = nullptr;
  int rootPos_ = -1, parentPos_ = -1, areaPos_ = -1;
  CIniFile ini_;
  std::string registerUrl_, accountUrl_, fillMoneyUrl_, officialUrl_;
  int32_t branchCount_ = 0;
  std::string commonVersion_;
  GrowArray<std::string> roots_;
  GrowArray<ParentEntry> parents_;
  GrowArray<AreaEntry> areas_;
  BranchEntry common_;
  GrowArray<BranchEntry> branches_;
  bool multiBranch_ = false;
};
