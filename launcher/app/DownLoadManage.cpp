#include "launcher/app/DownLoadManage.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/IniFile.h"
#include "launcher/app/LauncherDialogs.h"
#include "launcher/app/Lzari.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"

namespace {

constexpr size_t kUrlMax = 1023;

std::string LastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& host) {
  char buf[PATH_MAX];
  return realpath(host.c_str(), buf) ? std::string(buf) : std::string();
}

// The target's folder, with every link and ".." resolved, lies inside the
// folder (or is it).
bool LiesInside(const std::string& folder, const std::string& target) {
  const std::string inside = RealPath(plat::fs::ResolvePath(folder.empty() ? "." : folder));
  std::string host = plat::fs::ResolvePath(target);
  const size_t slash = host.rfind('/');
  const std::string parent = RealPath(slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash)));
  if (inside.empty() || parent.empty()) return false;
  return parent == inside || (parent.size() > inside.size() && parent.compare(0, inside.size(), inside) == 0 &&
                              (inside == "/" || parent[inside.size()] == '/'));
}

// The list the launcher starts from must name its update and download servers.
bool IsUsableServerList(const char* path) {
  CIniFile ini;
  if (!ini.Load(path)) return false;
  const char* update = ini.GetString("Main", "UpdateServerUrl", "");
  const char* download = ini.GetString("Main", "DownLoadServerUrl", "");
  return update && *update && download && *download;
}

// The file's size and CRC-32 are the ones its list entry gives.
bool MatchesEntry(const std::string& path, const UpdateFileEntry& entry) {
  uint32_t crc = 0, size = 0;
  const bool read = FileCrc32(path.c_str(), &crc, &size) == 0;
  const uint32_t listed = static_cast<uint32_t>(static_cast<int64_t>(strtoll(entry.crc.c_str(), nullptr, 10)));
  if (read && size == static_cast<uint32_t>(entry.size) && crc == listed) return true;
  g_xDebugLog.Write("fetched file %s does not match its list entry (size %u/%d, crc %d/%s)", path.c_str(), size,
                    entry.size, static_cast<int32_t>(crc), entry.crc.c_str());
  return false;
}

}  // namespace

bool MoveFileReplace(const char* source, const char* target) {
  if (MoveOneFile(source, target, true)) return true;
  char aside[600];
  snprintf(aside, sizeof aside, "%s%u.upd", target, static_cast<unsigned>(plat::TimeGetTime()));
  if (FileExists(target) && !MoveOneFile(target, aside, true)) {
    ShowMessageBox(u"更新文件操作失败。可能的原因有：\n1.更新时，您还打开着游戏，请关闭所有正在运行的游戏窗口后重新更新。\n"
                   u"2.你的Vorden令游戏程序被杀毒软件监控，杀毒软件限制了游戏程序的文件操作权限，您可以暂时关闭杀毒软件后再重新更新！\n"
                   u"2.您不是管理员权限进行游戏，您可以切换用户以管理员权限进行游戏！",
                   u"更新文件失败");
    g_xDebugLog.Write("Rename %s>>%s fail ", target, aside);
    return false;
  }
  if (MoveOneFile(source, target, true)) return true;
  ShowMessageBox(u"更新文件移动错误，请关闭所有正在运行的Vorden游戏窗口后重新更新。", u"更新文件失败");
  g_xDebugLog.Write("MoveFileTo %s>>%s fail ", source, target);
  return false;
}

CDownLoadManage::CDownLoadManage() = default;

CDownLoadManage::~CDownLoadManage() {
  if (module_) module_->Stop();
  module_.reset();
}

void CDownLoadManage::AddServerUrl(const char* url) {
  std::string text = url ? url : "";
  if (text.size() > kUrlMax) text.resize(kUrlMax);
  m_httpAddress.m_szDownLoadServerUrls.Add(std::make_unique<std::string>(std::move(text)));
}

void CDownLoadManage::AddFile(const char* path, int32_t size) {
  std::string text = path ? path : "";
  if (text.size() > kUrlMax) text.resize(kUrlMax);
  const bool packed = text.size() >= 6 && plat::fs::EqualNoCase(text.substr(text.size() - 6), ".patch");
  m_httpAddress.m_szDownLoadFiles.Add(std::make_unique<std::string>(std::move(text)));
  if (size > 0) m_httpAddress.totalSize += size;
  fileSizes_.push_back({size < 0 ? kUnknownSize : size, packed});
}

int64_t CDownLoadManage::FetchLimit(int index) const {
  if (index < 0 || index >= static_cast<int>(fileSizes_.size())) return -1;
  const ListedSize listed = fileSizes_[index];
  if (listed.bytes < 0) return -1;
  // Packing adds at most a quarter to data that does not compress, and its head.
  return listed.packed ? int64_t{listed.bytes} + listed.bytes / 4 + 1024 : listed.bytes;
}

void CDownLoadManage::ClearServerUrls() { m_httpAddress.m_szDownLoadServerUrls.Clear(); }

void CDownLoadManage::ClearFiles() {
  m_httpAddress.m_szDownLoadFiles.Clear();
  fileSizes_.clear();
  m_httpAddress.totalSize = 0;
  m_httpAddress.finishedBytes = 0;
}

void CDownLoadManage::ClearAll() {
  ClearServerUrls();
  ClearFiles();
}

bool CDownLoadManage::StartDownload() {
  g_xDebugLog.Write("CDownLoadManage::StartDownload");
  const int urls = m_httpAddress.m_szDownLoadServerUrls.Count();
  const int files = m_httpAddress.m_szDownLoadFiles.Count();
  if (m_bStart || urls == 0 || files == 0) {
    g_xDebugLog.Write(
        "m_bStart(%d) || m_httpAddress.m_szDownLoadServerUrls.m_nCount(%d) == 0 || "
        "m_httpAddress.m_szDownLoadFiles.m_nCount(%d) == 0 -->StartDownload fail",
        m_bStart, urls, files);
    return false;
  }
  current_ = 0;
  if (!ResolveServers()) return false;
  m_bStart = 1;
  _DownLoad(m_httpAddress.m_szDownLoadServerUrls.At(0)->c_str(), kTempFolder,
            m_httpAddress.m_szDownLoadFiles.At(0)->c_str());
  return true;
}

bool CDownLoadManage::ResolveServers() {
  if (module_) {
    module_->Stop();
    module_.reset();  // a module holds the set it was given
  }
  servers_.servers.clear();
  for (int i = 0; i < m_httpAddress.m_szDownLoadServerUrls.Count(); ++i) {
    auto server = std::make_unique<CDownloadServer>(*m_httpAddress.m_szDownLoadServerUrls.At(i));
    if (server->Resolve()) servers_.AddServer(std::move(server));
  }
  return !servers_.servers.empty();
}

void CDownLoadManage::_DownLoad(const char* serverUrl, const char* folder, const char* filePath) {
  const std::string path = filePath ? filePath : "";
  std::string address;
  if (path.find("http://") != std::string::npos) {
    address = path;
  } else {
    address = serverUrl ? serverUrl : "";
    if (address.empty() || address.back() != '/') address += '/';
    address += path;
  }
  const std::string name = LastPart(path);
  if (module_) {
    module_->Stop();
    module_.reset();
  }
  const DownloadServerSet* set = &servers_;
  if (address == path) {
    // A whole address names its own server and folder: the request goes
    // there, not under the download servers' folders.
    wholeAddress_.servers.clear();
    const size_t hostAt = address.find("://");
    const size_t slash = address.rfind('/');
    auto server = std::make_unique<CDownloadServer>(address.substr(0, slash));
    if (hostAt != std::string::npos && slash > hostAt + 2 && server->Resolve()) wholeAddress_.AddServer(std::move(server));
    wholeAddress_.SetCurrentFile(address.substr(slash + 1));
    set = &wholeAddress_;
  } else {
    servers_.SetCurrentFile(path);
  }
  module_ = std::make_unique<CDownloadModule>(set);
  module_->SetThreadCount(threadCount_);
  module_->SetSizeLimit(FetchLimit(current_));
  module_->Download(address.c_str(), folder, name.c_str(), nullptr, nullptr, force_);
  g_xDebugLog.Write("CDownLoadManage::_DownLoad %s, %s, %s", address.c_str(), folder, name.c_str());
}

void CDownLoadManage::StopDownload() {
  g_xDebugLog.Write("CDownLoadManage::StopDownload");
  if (m_bStart) {
    if (module_) module_->Stop();
    m_bStart = 0;
  }
}

void CDownLoadManage::FreeModule() { module_.reset(); }

std::string CDownLoadManage::CurrentTargetName() const {
  const std::string* path = m_httpAddress.m_szDownLoadFiles.At(current_);
  std::string name = path ? LastPart(*path) : std::string();
  CutAtPatch(&name);
  return name;
}

bool CDownLoadManage::SaveDownloadResult(const UpdateFileEntry* expected) {
  g_xDebugLog.Write("_Save download result");
  placedPath_.clear();
  const std::string* path = m_httpAddress.m_szDownLoadFiles.At(current_);
  if (!path) return false;
  const std::string name = LastPart(*path);
  // The name comes from the server: it must name a file of its own folder.
  if (!IsSafeServerPath(name) || HasSeparator(name)) {
    g_xDebugLog.Write("refused file name %s", name.c_str());
    return false;
  }
  const std::string fetched = std::string(kTempFolder) + "\\" + name;
  std::string leaf = name;
  std::string placed = fetched;
  if (name.find(".patch") != std::string::npos) {
    CutAtPatch(&leaf);
    if (leaf.empty()) return false;
    const std::string unpacked = std::string(kTempFolder) + "\\" + leaf;
    // The unpacked file is written in place: nothing planted there is written through.
    if (plat::fs::HostInfo(plat::fs::ResolvePath(unpacked), false).link) {
      g_xDebugLog.Write("link %s removed before unpacking", unpacked.c_str());
      plat::fs::RemoveHostFile(plat::fs::ResolvePath(unpacked));
    }
    g_xDebugLog.Write("decompress %s", unpacked.c_str());
    if (!UnpackPatchFile(fetched.c_str(), unpacked.c_str())) {
      ShowMessageBox(u"更新文件解压错误，请点击【游戏修复】按钮修复游戏！", u"更新文件失败");
      g_xDebugLog.Write("decompress failed");
      return false;
    }
    placed = unpacked;
  }
  // Only a file of the launcher's own is placed, never a link.
  if (!plat::fs::HostInfo(plat::fs::ResolvePath(placed), false).regular) {
    g_xDebugLog.Write("fetched %s is no file of its own", placed.c_str());
    return false;
  }
  // Nothing replaces an installed file before it is known to be the listed one.
  if (expected && !MatchesEntry(placed, *expected)) {
    ShowMessageBox(u"更新文件解压错误，请点击【游戏修复】按钮修复游戏！", u"更新文件失败");
    return false;
  }
  // A file of the list goes where its entry names it, folders included,
  // where the comparison looks for it; without an entry, by its last part.
  std::string target = leaf;
  if (expected) {
    target = expected->name;
    CutAtPatch(&target);
    for (char& c : target) {
      if (c == '/') c = '\\';
    }
    if (target.empty() || !IsSafeServerPath(target)) {
      g_xDebugLog.Write("refused target %s", expected->name.c_str());
      return false;
    }
  }

  if (plat::fs::EqualNoCase(target, "Corvane.exe")) {
    // A downloaded program is never put where it will be run unchecked.
    if (!programCheck_ || !programCheck_(placed.c_str())) {
      g_xDebugLog.Write("new launcher %s refused by its check", placed.c_str());
      return false;
    }
    MoveOneFile("Launcher.exe", "_ClientStarter.upd.bak", true);
    const bool moved = MoveFileReplace(placed.c_str(), "Launcher.exe");
    if (moved) {
      g_xDebugLog.Write("%s>>%s", placed.c_str(), "Launcher.exe");
      placedPath_ = "Launcher.exe";
    }
    return moved;
  }
  std::string destination;
  if (plat::fs::EqualNoCase(target, "Servers.cfg")) {
    // A page or a damaged file in place of the list would stop the launcher
    // from starting: the list in use stays, and a good new one keeps it as
    // "Servers.cfg.bak".
    if (!IsUsableServerList(placed.c_str())) {
      g_xDebugLog.Write("fetched %s is no server list; the one in use stays", placed.c_str());
      return false;
    }
    if (FileExists("Servers.cfg")) CopyOneFile("Servers.cfg", "Servers.cfg.bak", false);
    destination = "Servers.cfg";
  } else {
    CServerList* list = CServerList::Instance();
    BranchEntry* branch = list ? list->CurrentBranchFolder() : nullptr;
    const std::string folder = branch ? branch->folder : std::string();
    destination = folder + target;
    // The entry's folders are made inside the branch folder (links planted
    // on the way replaced by folders of our own) before the file goes there.
    if (!MakeParentFolders(destination.c_str()) || !LiesInside(folder, destination)) {
      g_xDebugLog.Write("refused target %s outside %s", destination.c_str(), folder.c_str());
      return false;
    }
  }
  if (!MoveFileReplace(placed.c_str(), destination.c_str())) return false;
  g_xDebugLog.Write("%s>>%s", placed.c_str(), target.c_str());
  placedPath_ = destination;
  return true;
}

UpdateFileEntry* CDownLoadManage::EntryOfCurrentFile(UpdateFileList* newList) const {
  const std::string* path = m_httpAddress.m_szDownLoadFiles.At(current_);
  if (!newList || !path) return nullptr;
  for (int i = 0; i < newList->Count(); ++i) {
    UpdateFileEntry* e = newList->At(i);
    if (e->fetch && (e->path.empty() ? e->name : e->path) == *path) return e;
  }
  return newList->Find(CurrentTargetName());
}

bool CDownLoadManage::SaveAndNext(UpdateFileList* branchList, UpdateFileList* newList) {
  if (module_) return true;
  UpdateFileEntry* entry = branchList && newList ? EntryOfCurrentFile(newList) : nullptr;
  if (!SaveDownloadResult(entry)) return false;
  if (entry) {
    // The client program may run only once it is known to be the listed one.
    if (plat::fs::EqualNoCase(entry->name, "client.ocx")) SetRunBit(placedPath_.c_str());
    branchList->Update(entry->name, *entry);
    branchList->Save();
  }
  ++current_;
  return StartNext();
}

bool CDownLoadManage::StartNext() {
  if (current_ >= m_httpAddress.m_szDownLoadFiles.Count()) {
    ClearAll();
    current_ = 0;
    m_bStart = 0;
    return false;
  }
  const std::string* server = m_httpAddress.m_szDownLoadServerUrls.At(0);
  _DownLoad(server ? server->c_str() : "", kTempFolder, m_httpAddress.m_szDownLoadFiles.At(current_)->c_str());
  return true;
}
