// The game update, repair and START flows: the chosen area's version against
// the update server, the comparison of file lists, the client backups and
// the queue of files to fetch.
#include <cstdio>
#include <cstring>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "platform/fs/path.h"

namespace {

// _GetUpdateGameInfo writes the received list here and _LoadFilterUpdateFile parses it back. The
// flows make resource\temp before the first step, since a missing folder would fail the write, and
// remove it once nothing is left to fetch.
constexpr const char* kNewListFile = "resource\\temp\\UpdateFile.cfg";

}  // namespace

// Hands the chosen area's branch to the shared comparer, null when there is none. The button
// handlers call it before RunFlow, so a flow starts with its branch and localVersion_ in place.
// Without a chosen area localVersion_ keeps its value.
void CLauncherFlows::ChooseBranch() {
  BranchEntry* branch = serverList_ ? serverList_->CurrentBranchFolder() : nullptr;
  CUpdateListComparer::Instance()->SetBranch(branch);
  // The local version shown while the buttons were enabled.
  if (serverList_ && serverList_->chosenArea()) localVersion_ = branch ? branch->version : std::string();
}

void CLauncherFlows::OnBtnStart() {
  g_xDebugLog.Write("OnBtnStart");
  if (!serverList_ || !serverList_->chosenArea()) {
    view_->ShowBox(u"请选择服务器!", u"提示", false);
    return;
  }
  ChooseBranch();
  RunFlow(&CLauncherFlows::StartGameFlow, "_ThreadProc_StartGame");
}

void CLauncherFlows::OnBtnUpd() {
  g_xDebugLog.Write("OnBtnUpd");
  ChooseBranch();
  RunFlow(&CLauncherFlows::UpdateGameFlow, "_ThreadProc_UpdateGame");
}

void CLauncherFlows::OnBtnClickedBtnRepair() {
  g_xDebugLog.Write("OnBtnClickedBtnRepair");
  // Clears what an earlier run left behind; the repair flow makes the folder again before it
  // writes the new list.
  RemoveWholeDir("resource\\temp");
  ChooseBranch();
  RunFlow(&CLauncherFlows::RepairGameFlow, "_ThreadProc_RepairGame");
}

// These wrappers take no arguments, so RunFlow can be given each flow as the same kind of member
// pointer; the flag tells repair (true) from update (false).
void CLauncherFlows::StartGameFlow() { Update_StartGame(); }
void CLauncherFlows::UpdateGameFlow() { Update_UpdateOrRepairGame(false); }
void CLauncherFlows::RepairGameFlow() { Update_UpdateOrRepairGame(true); }

// Fetches the list, compares it with the branch and then either hands over to a download run or
// finishes here. A repair skips the version check, so it also runs when local and server versions
// are equal.
void CLauncherFlows::Update_UpdateOrRepairGame(bool repair) {
  g_xDebugLog.Write("Update_UpdateOrRepairGame");
  if (!serverList_ || !serverList_->chosenArea()) {
    view_->ShowBox(u"请选择服务器!", u"错误", false);
    return;
  }
  if (!repair && _IsSameVersionWithCS()) return;
  view_->EnableButtons(false);
  MakeFolderPath("resource\\temp");
  if (!_GetUpdateGameInfo(repair)) {
    Status(u"");
    view_->ShowBox(u"连接游戏更新服务器失败!", u"错误", false);
    view_->EnableButtons(true);
    return;
  }
  const int count = _LoadFilterUpdateFile(repair);
  g_xDebugLog.Write("UpdateCnt:%d", count);
  // When the list could not be loaded, _LoadFilterUpdateFile has already shown its box and enabled
  // the buttons, so nothing is left to do but leave.
  if (count < 0) {
    g_xDebugLog.Write("Update_UpdateOrRepairGame fail return");
    return;
  }
  if (count > 0) {
    // Set before the run begins, because _EndDoSomethingByType picks its closing steps by this
    // value.
    taskKind_ = repair ? kTaskRepair : kTaskGameUpdate;
    // False means that nothing was queued, for example when the one file to fetch was the client
    // and its backup could be put back. The flow then finishes as if the count had been 0.
    if (_BuildDownloadList()) return;
  }
  g_xDebugLog.Write("Update_UpdateOrRepairGame to STARTGAME");
  Status(u"");
  view_->SetStatusText(false, repair ? u"修复完成" : u"更新完成");
  RemoveWholeDir("resource\\temp");
  BranchEntry* branch = serverList_->CurrentBranchFolder();
  if (branch && branch->files) branch->files->Save();
  // A repair restores files of the version already installed, so the stored and the shown version
  // stay as they are.
  if (!repair) {
    localVersion_ = serverList_->ServerVersion();
    serverList_->SaveBranchVersion(branch, localVersion_, false);
    view_->ShowLocalVersion(localVersion_);
  }
  view_->EnableButtons(true);
}

// Same path as an update, but without the version check and with the game run at the end. With
// files to fetch it returns early, and the kTaskStartGame case of _EndDoSomethingByType runs the
// game instead.
void CLauncherFlows::Update_StartGame() {
  g_xDebugLog.Write("Update_StartGame ");
  if (!serverList_) return;
  view_->EnableButtons(false);
  MakeFolderPath("resource\\temp");
  if (!_GetUpdateGameInfo(false)) {
    Status(u"");
    view_->ShowBox(u"连接游戏更新服务器失败!", u"错误", false);
    view_->EnableButtons(true);
    return;
  }
  const int count = _LoadFilterUpdateFile(false);
  g_xDebugLog.Write("UpdateCnt:%d", count);
  if (count < 0) return;
  if (count > 0) {
    taskKind_ = kTaskStartGame;
    if (_BuildDownloadList()) return;
  }
  RemoveWholeDir("resource\\temp");
  BranchEntry* branch = serverList_->CurrentBranchFolder();
  localVersion_ = serverList_->ServerVersion();
  serverList_->SaveBranchVersion(branch, localVersion_, false);
  if (branch && branch->files) branch->files->Save();
  view_->ShowLocalVersion(localVersion_);
  // The version and file list are stored by now; a launcher that is stopping must not run the game
  // any more.
  if (stopping()) return;
  _RunGame();
}

// Compares the versions as text, so any difference counts as an update, even a local version that
// is higher than the server's. When they are equal it tells the player and enables the buttons,
// and the caller just returns.
bool CLauncherFlows::_IsSameVersionWithCS() {
  g_xDebugLog.Write("_IsSameVersionWithCS");
  if (!serverList_ || !serverList_->chosenArea() || serverList_->ServerVersion() != localVersion_) return false;
  view_->ShowBox(u"没有新的版本更新!", u"提示", false);
  view_->EnableButtons(true);
  return true;
}

// Reads a reply of the form result, an optional ver, then server addresses each ended by a comma,
// then the list. For "resultveru1,u2,list" reading starts at 9, u1 and u2 become servers and
// "list" goes to the file. The last comma ends the addresses, so the list itself must hold no
// comma.
bool CLauncherFlows::_GetUpdateGameInfo(bool repair) {
  g_xDebugLog.Write("_GetUpdateGameInfo");
  Status(u"获取更新信息...");
  std::optional<std::string> reply = CUpdateListComparer::Instance()->QueryUpdateInfo(repair);
  if (!reply) return false;
  Status(u"读取下载列表...");
  // Shows no box of its own: the calling flow reports the failed connection when it gets false.
  auto fail = [this] {
    Status(u"");
    view_->EnableButtons(true);
    return false;
  };
  if (reply->empty()) return fail();
  if (reply->compare(0, 13, "Error Version") == 0) {
    Status(u"");
    view_->ShowBox(u"错误的版本升级!", u"错误", false);
    view_->EnableButtons(true);
    return false;
  }
  if (reply->compare(0, 6, "result") != 0) {
    Status(u"");
    view_->ShowBox(u"连接游戏更新服务器失败!", u"错误", false);
    view_->EnableButtons(true);
    return false;
  }
  size_t at = 6;
  // The match above proves at least 6 characters, so comparing from position 6 cannot throw, even
  // when the reply is just "result".
  if (reply->compare(at, 3, "ver") == 0) at += 3;
  // Checked before ClearAll, so a reply without any server address leaves the manager as it was.
  if (reply->find(',', at) == std::string::npos) return fail();
  manager_.ClearAll();
  size_t comma;
  while ((comma = reply->find(',', at)) != std::string::npos) {
    manager_.AddServerUrl(reply->substr(at, comma - at).c_str());
    at = comma + 1;
  }
  std::string list = reply->substr(at);
  // The zero byte is counted in size() and written too: a list "ab" makes a file of three bytes.
  list.push_back('\0');
  if (!WriteWholeFile(kNewListFile, list.data(), list.size())) {
    view_->SetStatusText(false, u"打开文件失败!");
    view_->EnableButtons(true);
    return false;
  }
  return true;
}

// Returns the comparer's count, or -1 after telling the player that the list could not be used.
int CLauncherFlows::_LoadFilterUpdateFile(bool repair) {
  g_xDebugLog.Write("_LoadFilterUpdateFile");
  Status(repair ? u"修复中..." : u"对比更新列表...");
  CUpdateListComparer* comparer = CUpdateListComparer::Instance();
  auto list = std::make_unique<UpdateFileList>();
  // The comparer takes ownership in SetNewList; this plain pointer is kept to fill and check the
  // list there, and must not be used once another list replaces it.
  UpdateFileList* parsed = list.get();
  comparer->SetNewList(std::move(list));
  comparer->SetBranch(serverList_ ? serverList_->CurrentBranchFolder() : nullptr);
  // A list without entries (a page in place of the list), with refused
  // entries or with two entries for one file (names that differ only in
  // case) cannot bring the branch to the new version: the update fails.
  const bool read = parsed->Parse(kNewListFile);
  const UpdateFileEntry* twice = read ? parsed->FirstCollision() : nullptr;
  if (twice) g_xDebugLog.Write("list names the file [%s] twice", twice->name.c_str());
  if (read && parsed->Count() > 0 && parsed->Refused() == 0 && !twice) {
    comparer->DropCommonFiles();
    comparer->MarkKnownFiles();
    return comparer->Compare(repair);
  }
  Status(u"");
  view_->ShowBox(u"加载列表失败!", u"错误", false);
  view_->EnableButtons(true);
  return -1;
}

// Queues the entries marked for fetching and starts the run. Returns false when the queue stays
// empty, which tells the flow to finish by itself.
bool CLauncherFlows::_BuildDownloadList() {
  g_xDebugLog.Write("_BuildDownloadList");
  Status(u"添加下载列表...");
  int64_t total = 0;
  CUpdateListComparer* comparer = CUpdateListComparer::Instance();
  UpdateFileList* newList = comparer->newList();
  BranchEntry* branch = comparer->branch();
  for (int i = 0; newList && i < newList->Count(); ++i) {
    UpdateFileEntry* entry = newList->At(i);
    if (!entry->fetch) continue;
    // Case matters and eight characters are compared: "Client.ocx" matches, "client.ocx" does not.
    if (entry->name.compare(0, 8, "Client.o") == 0) {
      // The present client is saved first, because a successful restore on the next line replaces
      // it.
      AddClientBinToBak(entry->name);
      if (LoadClientBinFromBak(entry->path, entry->crc)) {
        if (branch && branch->files) {
          // The restored client needs no download, so no later step would record it; its entry is
          // stored in the branch's list at once.
          branch->files->Update(entry->name, *entry);
          branch->files->Save();
        }
        continue;
      }
    }
    const std::string& queued = entry->path.empty() ? entry->name : entry->path;
    manager_.AddFile(queued.c_str(), entry->size);
    total += entry->size;
    ++filesQueued_;
    g_xDebugLog.Write("Has One Mission------%s", queued.c_str());
  }
  g_xDebugLog.Write("_BuildDownloadList %d Mission", manager_.FileCount());
  if (manager_.FileCount() == 0) return false;
  progress_.totalSize = SizeText(total);
  view_->ShowDownloadProgress(progress_);
  view_->StartDownloadRun();
  return true;
}

// Copies the branch's client.ocx to resource\bak, under the local version: with version 1.2 and
// name Client.ocx the copy is resource\bak\1.2\Client.ocx. It must run while localVersion_ still
// names the installed version, before a flow sets it to the server's.
void CLauncherFlows::AddClientBinToBak(const std::string& name) {
  g_xDebugLog.Write("AddClientBinToBak");
  BranchEntry* branch = serverList_ ? serverList_->CurrentBranchFolder() : nullptr;
  // The version folder and the name come from files the server wrote.
  if (!IsSafeServerPath(localVersion_) || !IsSafeServerPath(name) ||
      name.find_first_of("\\/") != std::string::npos) {
    return;
  }
  MakeFolderPath("resource\\bak\\");
  const std::string folder = "resource\\bak\\" + localVersion_;
  MakeFolderPath(folder.c_str());
  const std::string backup = folder + "\\" + name;
  if (FileExists(backup.c_str())) DeleteOneFile(backup.c_str());
  serverList_->SaveDataPakList(branch);
  const std::string client = (branch ? branch->folder : std::string()) + "client.ocx";
  CopyOneFile(client.c_str(), backup.c_str(), false);
}

// Puts a backed-up client in place when its checksum equals the one in the list. The backup is
// moved, not copied, so a later restore needs a new one.
bool CLauncherFlows::LoadClientBinFromBak(const std::string& path, const std::string& crc) {
  g_xDebugLog.Write("LoadClientBinFromBak");
  std::string rel = path;
  for (char& c : rel) {
    // Backup paths are built with '\', so "a/b" from the list becomes "a\b".
    if (c == '/') c = '\\';
  }
  CutAtPatch(&rel);
  if (rel.empty() || !IsSafeServerPath(rel)) return false;
  const std::string backup = "resource\\bak\\" + rel;
  g_xDebugLog.Write("CrcClientBinInBak");
  uint32_t value = 0, size = 0;
  const int32_t backupCrc = FileCrc32(backup.c_str(), &value, &size) == 0 ? static_cast<int32_t>(value) : 1;
  char text[32];
  // The checksum is compared as signed decimal text: a CRC of 0xFFFFFFFF gives "-1", not
  // "4294967295".
  snprintf(text, sizeof text, "%d", backupCrc);
  if (crc != text) return false;
  BranchEntry* branch = serverList_ ? serverList_->CurrentBranchFolder() : nullptr;
  serverList_->SaveDataPakList(branch);
  const std::string client = (branch ? branch->folder : std::string()) + "client.ocx";
  MoveFileReplace(backup.c_str(), client.c_str());
  return true;
}

// Tries up to 11 times to start, then asks the player; yes begins another round, no closes the
// window. Returns false when the download was refused or the launcher is stopping before it
// started.
bool CLauncherFlows::_download() {
  Status(u"连接下载服务器...");
  for (;;) {
    for (int i = 0; i < 11 && !stopping(); ++i) {
      g_xDebugLog.Write("_download");
      if (manager_.StartDownload()) break;
    }
    if (manager_.started() || stopping()) break;
    if (!view_->ShowBox(u"连接下载服务器超时!", u"提示", true)) {
      g_xDebugLog.Write("_download fail");
      g_xDebugLog.Write("OnCancel");
      view_->CloseWindow();
      break;
    }
  }
  if (!manager_.started()) {
    g_xDebugLog.Write("_download no start");
    return false;
  }
  ShowTotalBar();
  view_->EnableButtons(false);
  g_xDebugLog.Write("_download start");
  return true;
}

// Closes a task according to taskKind_, doing for downloaded files what the flows do themselves
// when nothing had to be fetched.
void CLauncherFlows::_EndDoSomethingByType() {
  g_xDebugLog.Write("_EndDoSomethingByType");
  if (!serverList_) return;
  BranchEntry* branch = serverList_->CurrentBranchFolder();
  switch (taskKind_) {
    case kTaskGameUpdate:
      Status(u"");
      localVersion_ = serverList_->ServerVersion();
      serverList_->SaveBranchVersion(branch, localVersion_, true);
      view_->ShowLocalVersion(localVersion_);
      view_->ShowBox(u"更新完成", u"提示", false);
      break;
    case kTaskSelfUpdate:
      Status(u"");
      Status(u"加载数据...");
      Status(u"");
      startupState_ = kStartupListReloaded;
      serverList_->Load();
      view_->LoadTreeAndWeb(true);
      break;
    case kTaskStartGame:
      g_xDebugLog.Write("go to game!");
      // The temporary files go and the new version is stored before the game is run.
      RemoveWholeDir("resource\\temp");
      localVersion_ = serverList_->ServerVersion();
      serverList_->SaveBranchVersion(branch, localVersion_, false);
      _RunGame();
      break;
    case kTaskRepair:
      // A repair stores the file list but leaves the version alone.
      if (branch && branch->files) branch->files->Save();
      Status(u"");
      break;
    default:
      break;
  }
}
