/*
 * Reads the server list into roots, parents and areas, and keeps the installed version and file
 * list of the common folder and of each data folder. Opening first gathers loose files into the
 * common folder and loads that branch, then parses the list, then reads the last saved area. The
 * tree is linked by position: a parent holds the index of its root, an area the indexes of its
 * parent and branch. The chosen area and the common version together decide which branch is
 * current and what is written for the game client.
 */
#include "launcher/app/ServerList.h"

#include <cstdio>
#include <cstring>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "platform/fs/path.h"

namespace {

CServerList* g_serverList = nullptr;

// Buffers of this length plus one hold the terminator; the width in ReadFirstWord's scan format
// must stay equal to it.
constexpr size_t kTextMax = 259;

std::string Text(const char* value) {
  std::string text = value ? value : "";
  if (text.size() > kTextMax) text.resize(kTextMax);
  return text;
}

// A count read from the file, kept to what the section can hold: every
// counted item needs a key of its own.
int CountOf(CIniFile& ini, const char* key) {
  int count = ini.GetInt(key, 0);
  // For example, Count=5000 in a section with 7 keys gives 7, and Count=-1 gives 0, so a bad count
  // cannot make the readers loop for long.
  if (count < 0) return 0;
  return count > ini.KeyCount() ? ini.KeyCount() : count;
}

// The first whitespace-delimited word of a small file; false when it does not open.
bool ReadFirstWord(const std::string& path, std::string* word) {
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return false;
  char buf[kTextMax + 1] = {};
  // An empty file gives an empty word and still returns true. When the file does not open, the
  // caller's word is left untouched.
  if (fscanf(f, "%259s", buf) != 1) buf[0] = 0;
  fclose(f);
  *word = buf;
  return true;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path.c_str(), text.data(), text.size());
}

void AppendPacks(std::string* out, const BranchEntry& branch) {
  if (!branch.files) return;
  for (int i = 0; i < branch.files->Count(); ++i) {
    const UpdateFileEntry* e = branch.files->At(i);
    if (e->type == kUpdateFileNotCompared || e->name.find(".pak") == std::string::npos) continue;
    *out += branch.folder + e->name + "\r\n";
  }
}

}  // namespace

BranchEntry::~BranchEntry() { Release(); }

void BranchEntry::Release() {
  // An empty folder marks an entry that was never loaded or is already released, so an explicit
  // Release followed by the destructor writes only once.
  if (folder.empty()) return;
  if (WriteText(folder + "GameVersion.cfg", version) && files) files->Save();
  files.reset();
  folder.clear();
}

CServerList* CServerList::Instance() { return g_serverList; }

CServerList::CServerList() {
  g_serverList = this;
  Open();
}

CServerList::~CServerList() {
  areaLm_.reset();
  branches_.Clear();
  common_.Release();
  // Cleared only if it still points here, so that an instance registered later stays registered.
  if (g_serverList == this) g_serverList = nullptr;
}

bool CServerList::Open() {
  MoveLooseFiles();
  // The common branch is already loaded at this point, so it is available even when the server
  // list cannot be read.
  if (!Load()) return false;
  LoadDxxLm();
  return true;
}

void CServerList::MoveLooseFiles() {
  MakeFolderPath(kCommonFolder);
  for (const char* name : {"UpdateFile.cfg", "GameVersion.cfg"}) {
    if (!FileExists(name)) continue;
    const std::string target = std::string(kCommonFolder) + name;
    CopyOneFile(name, target.c_str(), true);
    DeleteOneFile(name);
  }
  MoveAllFilesIfExists(".", kCommonFolder, ".pak", false, false);
  CopyAllFilesIfExists(".", kCommonFolder, ".bin", false, false);
  DeleteAllFilesIfExists(".", ".pak", false, false);
  DeleteAllFilesIfExists(".", ".bin", false, false);
  // Comes last because it reads the GameVersion.cfg and UpdateFile.cfg that the steps above may
  // just have put in the folder.
  LoadCommonBranch();
}

void CServerList::LoadCommonBranch() {
  common_.Release();
  common_.number = 0;
  common_.folder = kCommonFolder;
  common_.common = true;
  LoadBranchFiles(&common_);
}

bool CServerList::Load() {
  areas_.Clear();
  // Points into areas_, which was just emptied, so it must be reset along with it.
  chosen_ = nullptr;
  ini_.Clear();
  if (!ini_.Load("Servers.cfg")) return false;
  // The readers below use the current section's keys and never move the cursor.
  for (bool more = ini_.FirstSection(); more; more = ini_.NextSection()) {
    const std::string section = ini_.CurrentSectionName();
    if (section == "Main") {
      ReadMain();
    } else if (section == "Root") {
      roots_.Clear();
      ReadRoots();
    } else if (section == "Parent") {
      parents_.Clear();
      ReadParents();
    } else if (section == "Common") {
      ReadCommon();
    } else if (section != "OtherUpdateURL") {
      // Any section name not handled above is taken as the name of an area.
      ReadArea(section);
    }
  }
  return true;
}

void CServerList::ReadMain() {
  registerUrl_ = Text(ini_.GetString("RegisterURL", ""));
  const std::string second = Text(ini_.GetString("RegisterURL1", ""));
  // The second address wins only when it is set and this pack is installed.
  if (!second.empty() && FileExists("resource\\common\\nb.pak")) registerUrl_ = second;
  accountUrl_ = Text(ini_.GetString("AccountManageURL", ""));
  fillMoneyUrl_ = Text(ini_.GetString("FillMoneyURL", ""));
  officialUrl_ = Text(ini_.GetString("OfficalURL", ""));
}

void CServerList::ReadRoots() {
  const int count = CountOf(ini_, "Count");
  char key[32];
  for (int i = 0; i < count; ++i) {
    snprintf(key, sizeof key, "Root%d", i);
    // Empty names are added too: the position in the list must equal the number in the key,
    // because ParentEntry::root is used as an index.
    roots_.Add(std::make_unique<std::string>(Text(ini_.GetString(key, ""))));
  }
}

void CServerList::ReadParents() {
  const int count = CountOf(ini_, "Count");
  char key[32];
  for (int i = 0; i < count; ++i) {
    auto parent = std::make_unique<ParentEntry>();
    snprintf(key, sizeof key, "Parent%d", i);
    parent->caption = Text(ini_.GetString(key, ""));
    snprintf(key, sizeof key, "Root%d", i);
    parent->root = ini_.GetInt(key, 0);
    snprintf(key, sizeof key, "Color%d", i);
    parent->color = ini_.GetInt(key, 0);
    parents_.Add(std::move(parent));
  }
}

void CServerList::ReadCommon() {
  commonVersion_ = Text(ini_.GetString("Version", ""));
  branchCount_ = ini_.GetInt("BranchCount", 0);
  // A count of 1 is treated like 0: the common folder then serves every area, and no data folders
  // are created.
  multiBranch_ = branchCount_ > 1;
}

void CServerList::ReadArea(const std::string& section) {
  auto area = std::make_unique<AreaEntry>();
  area->name = Text(section.c_str());
  area->parent = ini_.GetInt("parent", 0);
  area->updateUrl = Text(ini_.GetString("UpdateURL", ""));
  if (!area->updateUrl.empty()) area->updateUrls.Add(std::make_unique<std::string>(area->updateUrl));
  const int count = CountOf(ini_, "Count");
  char key[32];
  for (int i = 0; i < count; ++i) {
    snprintf(key, sizeof key, "UpdateURL%d", i);
    std::string url = Text(ini_.GetString(key, ""));
    // Empty addresses are skipped, so positions need not match the key numbers: UpdateURL=a, an
    // empty UpdateURL0 and UpdateURL1=b give the list a, b.
    if (!url.empty()) area->updateUrls.Add(std::make_unique<std::string>(std::move(url)));
  }
  area->version = Text(ini_.GetString("Version", ""));
  area->title = Text(ini_.GetString("LancherTitle", ""));
  area->branch = ini_.GetInt("BranchNO", 0);
  area->status = ini_.GetInt("Status", 0);
  area->color = ini_.GetInt("Color", 0);
  // Integer division picks the tens: 10 to 19 give 1, while 9 gives 0 and 20 gives 2. The parent
  // is found only if its section came earlier in the file than this area.
  if (area->status / 10 == 1) {
    if (ParentEntry* parent = ParentOf(*area)) parent->mark = 10;
  }
  areas_.Add(std::move(area));
}

// Each list has one shared cursor, so two walks over the same list cannot be nested. A walk ends
// when the lookup past the last item gives null.
const std::string* CServerList::FirstRoot() {
  rootPos_ = 0;
  return roots_.At(rootPos_);
}
const std::string* CServerList::NextRoot() { return roots_.At(++rootPos_); }
ParentEntry* CServerList::FirstParent() {
  parentPos_ = 0;
  return parents_.At(parentPos_);
}
ParentEntry* CServerList::NextParent() { return parents_.At(++parentPos_); }
AreaEntry* CServerList::FirstArea() {
  areaPos_ = 0;
  return areas_.At(areaPos_);
}
AreaEntry* CServerList::NextArea() { return areas_.At(++areaPos_); }

const std::string* CServerList::RootOf(const ParentEntry& parent) const { return roots_.At(parent.root); }
ParentEntry* CServerList::ParentOf(const AreaEntry& area) const { return parents_.At(area.parent); }

AreaEntry* CServerList::FindArea(const std::string& name) const {
  for (int i = 0; i < areas_.Count(); ++i) {
    if (areas_.At(i)->name == name) return areas_.At(i);
  }
  return nullptr;
}

bool CServerList::IsCommonCurrent() const { return common_.version == commonVersion_; }

// Until the installed common version equals the one in the server list, the common branch is
// current, whatever area is chosen. After that the chosen area's branch number selects the data
// folder: with 3 branches, 2 gives the last one and 3 gives null.
BranchEntry* CServerList::CurrentBranchFolder() {
  if (multiBranch_ && IsCommonCurrent()) {
    if (!chosen_ || chosen_->branch < 0 || chosen_->branch >= branchCount_) return nullptr;
    return branches_.At(chosen_->branch);
  }
  return &common_;
}

std::string CServerList::ServerVersion() const {
  // Follows the same rule as CurrentBranchFolder, so the version returned is the target for the
  // branch that is current.
  if (multiBranch_ && !IsCommonCurrent()) return commonVersion_;
  return chosen_ ? chosen_->version : std::string();
}

void CServerList::SaveBranchVersion(BranchEntry* branch, const std::string& version, bool rebuild) {
  if (!branch) return;
  branch->version = Text(version.c_str());
  WriteText(branch->folder + "GameVersion.cfg", branch->version);
  // The version file must be written before this, since the recreated data folders start with a
  // copy of the common one.
  if (rebuild && branch == &common_) ResetBranches();
}

void CServerList::CreateBranches() {
  if (!multiBranch_) return;
  // Added in order from 0, because CurrentBranchFolder uses the branch number as the index.
  for (int n = 0; n < branchCount_; ++n) branches_.Add(CreateBranch(n));
  RemoveDataFoldersFrom(branchCount_);
}

std::unique_ptr<BranchEntry> CServerList::CreateBranch(int n) {
  auto branch = std::make_unique<BranchEntry>();
  char folder[64];
  snprintf(folder, sizeof folder, "resource\\data%d\\", n);
  branch->number = n;
  branch->folder = folder;
  // Only a new folder gets the common version; an existing one keeps its own.
  if (!FileExists(folder)) {
    MakeFolderPath(folder);
    const std::string target = branch->folder + "GameVersion.cfg";
    CopyOneFile("resource\\common\\GameVersion.cfg", target.c_str(), true);
  }
  LoadBranchFiles(branch.get());
  return branch;
}

void CServerList::LoadBranchFiles(BranchEntry* branch) {
  // Cleared first because ReadFirstWord leaves the string alone when the file is missing.
  branch->version.clear();
  ReadFirstWord(branch->folder + "GameVersion.cfg", &branch->version);
  branch->files = std::make_unique<UpdateFileList>();
  branch->files->Parse((branch->folder + "UpdateFile.cfg").c_str());
}

// Stops at the first number without a folder: from 3, with data3, data4 and data6 present, it
// removes 3 and 4 and leaves 6.
void CServerList::RemoveDataFoldersFrom(int n) {
  char folder[64];
  for (;; ++n) {
    snprintf(folder, sizeof folder, "resource\\data%d\\", n);
    if (!FileExists(folder)) break;
    DeleteAllFilesIfExists(folder, nullptr, true, true);
  }
}

// Deleting the folders first makes CreateBranch treat each one as new and seed it from the common
// version. Branch pointers obtained earlier are invalid afterwards.
void CServerList::ResetBranches() {
  RemoveDataFoldersFrom(0);
  branches_.Clear();  // their folders are gone: only the lists are freed
  if (!multiBranch_) return;
  for (int n = 0; n < branchCount_; ++n) branches_.Add(CreateBranch(n));
}

void CServerList::LoadDxxLm() {
  FILE* f = plat::fs::OpenFile("area.lm", "rb");
  if (!f) return;
  char line[kTextMax + 1] = {};
  // An empty file yields an empty string, while a missing file returns above and leaves areaLm_ as
  // it was.
  if (!fgets(line, sizeof line, f)) line[0] = 0;
  fclose(f);
  areaLm_ = std::make_unique<std::string>(line);
}

bool CServerList::SaveDxxLm() {
  if (!chosen_) return true;
  if (!WriteText("area.lm", chosen_->name)) {
    g_xDebugLog.Write("%s", kAreaSaveError);
    return false;
  }
  return true;
}

// The numbered packs are probed from data0.pak up to the first gap. After them come the packs from
// the common file list, then those of the given branch.
void CServerList::SaveDataPakList(const BranchEntry* branch) {
  std::string text = "resource\\common\\data.pak\r\n";
  char pack[64];
  for (int n = 0;; ++n) {
    snprintf(pack, sizeof pack, "resource\\common\\data%d.pak", n);
    if (!FileExists(pack)) break;
    text += std::string(pack) + "\r\n";
  }
  AppendPacks(&text, common_);
  // The common branch was listed just above, so passing it here must not list its packs twice.
  if (branch && !branch->common) AppendPacks(&text, *branch);
  WriteText("datapak.lst", text);
}
