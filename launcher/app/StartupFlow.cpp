// The start-up: update-server addresses, the one-run redirect, the launcher's
// and the server list's versions and the self update.
#include <cstdio>
#include <cstring>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/HttpQuery.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/SignatureCheck.h"
#include "platform/fs/path.h"
#include "platform/sys/process.h"
#include "platform/sys/spawn.h"

namespace {

constexpr size_t kTextField = 259;  // the longest address a field holds
constexpr int kQueryTries = 6;

// Null becomes an empty text, and a longer one is cut to its first 259 bytes.
std::string Field(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > kTextField) s.resize(kTextField);
  return s;
}

// A program path for posix_spawn: a bare name runs from the current folder.
std::string ProgramPath(const char* gamePath) {
  std::string host = plat::fs::ResolvePath(gamePath);
  if (host.find('/') == std::string::npos) host = "./" + host;
  return host;
}

}  // namespace

bool CUpdateServerUrls::Load(const char* fileName) {
  ini.Clear();
  if (!ini.Load(fileName)) return false;
  uint32_t crc = 0, size = 0;
  // A set programPath_ takes the place of the running program's own path. When a file cannot be
  // read, its checksum member keeps the value it had.
  const std::string self = programPath_.empty() ? plat::sys::SelfExePath() : programPath_;
  // The program file is a host path, read as it is.
  if (FileCrc32(self.c_str(), &crc, &size) == 0) programCrc = static_cast<int32_t>(crc);
  crc = 0;
  if (FileCrc32("Servers.cfg", &crc, &size) == 0) listCrc = static_cast<int32_t>(crc);
  UpdateServerUrl = Field(ini.GetString("Main", "UpdateServerUrl", ""));
  DownLoadServerUrl = Field(ini.GetString("Main", "DownLoadServerUrl", ""));
  HomePage = Field(ini.GetString("Main", "HomePage", ""));
  if (ini.FindSection("OtherUpdateURL")) {
    const int count = ini.GetInt("OtherUpdateURL", "Count", 0);
    char key[64];
    // The cap bounds the loop whatever Count the file gives. Numbers without an entry are skipped,
    // so gaps in the numbering do no harm.
    for (int i = 0; i < count && i < 1024; ++i) {
      snprintf(key, sizeof key, "UpdateServerURL%d", i);
      std::string update = Field(ini.GetString("OtherUpdateURL", key, ""));
      if (!update.empty()) updateUrls.Add(std::make_unique<std::string>(update));
      snprintf(key, sizeof key, "DownLoadServerURL%d", i);
      std::string download = Field(ini.GetString("OtherUpdateURL", key, ""));
      if (!download.empty()) downloadUrls.Add(std::make_unique<std::string>(download));
    }
  }
  // The main address goes in after the others, so with two further addresses it is the third in
  // the list that Ask passes on.
  updateUrls.Add(std::make_unique<std::string>(UpdateServerUrl));
  downloadUrls.Add(std::make_unique<std::string>(DownLoadServerUrl));
  loaded = true;
  return true;
}

std::optional<std::string> CUpdateServerUrls::Ask(const char* query) {
  if (!loaded) Load("Servers.cfg");
  std::vector<std::string> urls;
  for (int i = 0; i < updateUrls.Count(); ++i) urls.push_back(*updateUrls.At(i));
  return HttpQueryServers(urls, query);
}

std::optional<std::string> CUpdateServerUrls::IsGameUpdate() {
  // Loaded here and not left to Ask, because the query text below already needs the checksum that
  // Load computes.
  if (!loaded) Load("Servers.cfg");
  char query[64];
  // The CRC-32 is sent as a signed number: 0xFFFFFFFE goes out as "pv=-2".
  snprintf(query, sizeof query, "pv=%d", programCrc);
  return Ask(query);
}

std::optional<std::string> CUpdateServerUrls::IsListUpdate() {
  if (!loaded) Load("Servers.cfg");
  char query[64];
  snprintf(query, sizeof query, "lv=%d", listCrc);
  return Ask(query);
}

// Asks the two redirect servers in turn. The first that replies settles the matter: an empty reply
// counts as no redirect and the second server is then not asked.
std::optional<std::string> CUpdateServerUrls::AskBuiltinServers() const {
  for (const std::string* server : {&redirect1_, &redirect2_}) {
    if (server->empty()) continue;
    std::string url = *server;
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::optional<std::string> reply = HttpGetText(url + "/gm01/cmp.php");
    if (reply) return reply->empty() ? std::nullopt : reply;
  }
  return std::nullopt;
}

void CLauncherFlows::StartStartup() {
  std::lock_guard<std::mutex> guard(threadLock_);
  // A thread that has finished but was not joined is still joinable, so a second call starts
  // nothing.
  if (stopping() || startup_.joinable()) return;
  startup_ = std::thread([this] {
    g_xDebugLog.Write("_ThreadProc_TheAppStart");
    Update_TheAppStart();
  });
}

// Runs on the start-up thread. The configuration comes first because the later steps use its
// addresses, and UpdateUrl.upd is read before _DelAllBak is told to delete upd files. A download
// run starts only when _GetMySelfFile has queued something; a stop request is looked for between
// the steps.
void CLauncherFlows::Update_TheAppStart() {
  g_xDebugLog.Write("Update_TheAppStart");
  view_->EnableButtons(false);
  if (!LoadServersCfg()) return;
  if (stopping()) return;
  CreateServerList();
  CheckUpdateUrlFile();
  _DelAllBak();
  if (stopping()) return;
  if (_GetMySelfFile()) {
    Status(u"下载更新文件...");
    view_->StartDownloadRun();
  }
}

void CLauncherFlows::CreateServerList() {
  // Destroys the old list before the new one is built; the assignment alone would have both alive
  // for a moment.
  serverList_.reset();
  serverList_ = std::make_unique<CServerList>();
  serverList_->CreateBranches();
}

bool CLauncherFlows::LoadServersCfg() {
  Status(u"读取配置文件...");
  g_xDebugLog.Write("load servers.cfg");
  // The launcher's folder is its current folder for the whole run.
  if (!urls_.Load("Servers.cfg")) {
    g_xDebugLog.Write("load servers.cfg fail");
    Status(u"");
    view_->ShowBox(u"读取更新配置文件失败!", u"错误", false);
    g_xDebugLog.Write("OnCancel");
    view_->CloseWindow();
    return false;
  }
  return true;
}

// Without UpdateUrl.upd a second thread asks the redirect servers while the start-up goes on. With
// the file, its address replaces the configured ones for this run and no thread is started.
void CLauncherFlows::CheckUpdateUrlFile() {
  g_xDebugLog.Write("_ThreadProc_CheckUpdateServer");
  FILE* f = plat::fs::OpenFile("UpdateUrl.upd", "rb");
  if (!f) {
    g_xDebugLog.Write("no UpdateUrl.upd  to _ThreadProc_CheckUpdateServer");
    // Under the lock: a Stop that has taken the threads already sees no new one.
    std::lock_guard<std::mutex> guard(threadLock_);
    if (!stopping() && !redirect_.joinable()) redirect_ = std::thread([this] { _ThreadProc_CheckUpdateServer(); });
    return;
  }
  g_xDebugLog.Write("have UpdateUrl.upd");
  char word[1024] = {};
  // Reads one word up to white space; 1023 characters leave room for the closing zero. An empty
  // file gives an empty text, which is ignored below.
  const int got = fscanf(f, "%1023s", word);
  fclose(f);
  const std::string text = got == 1 ? word : "";
  const size_t at = text.find("/cmp.php");
  // An address too long for the field is ignored like a malformed one.
  if (text == urls_.UpdateServerUrl || at == std::string::npos || text.size() > kTextField) return;
  urls_.UpdateServerUrl = text;
  // The part before "/cmp.php" is the download address: "S/cmp.php" gives "S".
  urls_.DownLoadServerUrl = text.substr(0, at);
  // Both lists are emptied so that the queries and downloads of this run use the redirected
  // address alone.
  urls_.updateUrls.Clear();
  urls_.downloadUrls.Clear();
  urls_.updateUrls.Add(std::make_unique<std::string>(urls_.UpdateServerUrl));
  urls_.downloadUrls.Add(std::make_unique<std::string>(urls_.DownLoadServerUrl));
}

void CLauncherFlows::_ThreadProc_CheckUpdateServer() {
  g_xDebugLog.Write("_ThreadProc_CheckUpdateServer");
  const std::string current = urls_.UpdateServerUrl;
  std::optional<std::string> reply = urls_.AskBuiltinServers();
  if (!reply || stopping()) return;
  // The reply must begin with "gm01", and the rest is the address. A shorter reply compares
  // unequal and is ignored too.
  if (reply->compare(0, 4, "gm01") != 0) return;
  const std::string address = reply->substr(4);
  // Without this test a server naming the address already in use would make the launcher restart
  // for nothing.
  if (address == current) return;
  // Written before the new launcher starts, since that one looks for the file early in its run; a
  // start that finds it does not ask the redirect servers again.
  WriteWholeFile("UpdateUrl.upd", address.data(), address.size());
  StartLauncher();
  g_xDebugLog.Write("OnCancel");
  view_->CloseWindow();
}

void CLauncherFlows::_DelAllBak() {
  g_xDebugLog.Write("_DelAllBak");
  DeleteAllFiles(".", "upd", false, false);
  // Moved after the deletion, because the new name has the very ending that the deletion is given.
  MoveOneFile("_ClientStarter.upd.bak", "_ClientStarter.upd", false);
}

bool CLauncherFlows::_GetMySelfFile() {
  g_xDebugLog.Write("_GetMySelfFile");
  Status(u"验证程序版本...");
  // Both checks run and their results are kept, so a new program and a new list can be queued for
  // the same download run. False means either that nothing is to be fetched, and then the tree is
  // loaded and the state becomes ready, or that a stop was asked for.
  const bool program = _CheckMySelfProgram();
  if (stopping()) return false;
  Status(u"验证列表版本...");
  const bool list = _CheckMySelfList();
  if (stopping()) return false;
  if (program || list) return true;
  Status(u"");
  Status(u"加载数据...");
  view_->LoadTreeAndWeb(false);
  Status(u"");
  startupState_ = kStartupReady;
  return false;
}

namespace {

// Up to six tries per round; Retry on the box runs another round. None when
// the player cancels or the flow is asked to stop.
template <typename Ask>
std::optional<std::string> AskWithRetry(LauncherView* view, const std::atomic<bool>& stop, const char* logFormat,
                                        Ask ask) {
  for (;;) {
    // The stop flag is read before each try; a query already under way runs to its end. An empty
    // text counts as a reply, only a missing one leads to another try.
    for (int i = 0; i < kQueryTries && !stop; ++i) {
      std::optional<std::string> reply = ask();
      g_xDebugLog.Write(logFormat, reply ? reply->c_str() : "");
      if (reply) return reply;
    }
    // The flag is tested first, so a flow that is being stopped shows no box.
    if (stop || !view->ShowBox(u"连接更新服务器失败!", u"错误", true)) return std::nullopt;
  }
}

}  // namespace

bool CLauncherFlows::_CheckMySelfProgram() {
  g_xDebugLog.Write("_CheckMySelfProgram");
  std::optional<std::string> reply =
      AskWithRetry(view_, stop_, "IsGameUpdate return %s", [this] { return urls_.IsGameUpdate(); });
  if (!reply) {
    // A missing reply means a cancel or a stop; only after a cancel must the window still be
    // closed from here.
    if (!stopping()) {
      g_xDebugLog.Write("OnCancel");
      stop_ = true;  // the start-up ends with the window
      view_->CloseWindow();
    }
    return false;
  }
  const int32_t crc = ReplyNumber(*reply);
  // Zero means there is no new program to fetch.
  if (crc == 0) return false;
  // The reply names the new program: "<crc-32>,<size>". Both are checked
  // before the program is put in place.
  newProgramCrc_ = crc;
  // -1 stands for an unknown size, which CheckNewLauncher refuses. "123,2048" gives 2048, while
  // "123" and "123,x" leave -1.
  newProgramSize_ = -1;
  const size_t comma = reply->find(',');
  if (comma != std::string::npos) {
    const std::string size = reply->substr(comma + 1);
    // strtoll would also take leading blanks and a sign, so the first character must be a digit.
    if (!size.empty() && size[0] >= '0' && size[0] <= '9') newProgramSize_ = strtoll(size.c_str(), nullptr, 10);
  }
  taskKind_ = kTaskSelfUpdate;
  for (int i = 0; i < urls_.downloadUrls.Count(); ++i) manager_.AddServerUrl(urls_.downloadUrls.At(i)->c_str());
  manager_.AddFile("Corvane.exe.patch", CDownLoadManage::kUnknownSize);
  ++filesQueued_;
  restartNeeded_ = true;
  return true;
}

bool CLauncherFlows::_CheckMySelfList() {
  g_xDebugLog.Write("_CheckMySelfList");
  std::optional<std::string> reply =
      AskWithRetry(view_, stop_, "IsListUpdate return %s", [this] { return urls_.IsListUpdate(); });
  if (!reply) {
    if (!stopping()) {
      g_xDebugLog.Write("OnCancel");
      stop_ = true;
      view_->CloseWindow();
    }
    return false;
  }
  if (ReplyNumber(*reply) == 0) return false;
  taskKind_ = kTaskSelfUpdate;
  // _CheckMySelfProgram may have added the same addresses just before; clearing keeps them from
  // standing in the list twice.
  manager_.ClearServerUrls();
  if (urls_.downloadUrls.Count() == 0) {
    manager_.AddServerUrl(urls_.DownLoadServerUrl.c_str());
  } else {
    for (int i = 0; i < urls_.downloadUrls.Count(); ++i) manager_.AddServerUrl(urls_.downloadUrls.At(i)->c_str());
  }
  manager_.AddFile("Servers.cfg", CDownLoadManage::kUnknownSize);
  // restartNeeded_ is left alone here; of the two checks only the program's sets it.
  ++filesQueued_;
  return true;
}

// Returns true once the placed file has passed the checks below and its run bit is set. Size and
// checksum are compared with what _CheckMySelfProgram took from the reply, so that must have run
// before.
bool CLauncherFlows::CheckNewLauncher(const char* placedFile) {
  uint32_t crc = 0, size = 0;
  if (FileCrc32(placedFile, &crc, &size) != 0) return false;
  if (newProgramSize_ < 0 || static_cast<int64_t>(size) != newProgramSize_ ||
      static_cast<int32_t>(crc) != newProgramCrc_) {
    g_xDebugLog.Write("new launcher %s: size %u crc %d, expected %lld and %d", placedFile, size,
                      static_cast<int32_t>(crc), static_cast<long long>(newProgramSize_), newProgramCrc_);
    return false;
  }
  if (settings_.launcherPublicKey.empty()) {
    g_xDebugLog.Write("warning: no launcher public key set, the new launcher's signature is not checked");
  } else {
    bool good = false;
    // Tries the download servers until one supplies a signature that fits; a missing or wrong one
    // from a server just leads to the next.
    for (int i = 0; i < manager_.address().m_szDownLoadServerUrls.Count() && !good; ++i) {
      std::string url = *manager_.address().m_szDownLoadServerUrls.At(i);
      if (url.empty()) continue;
      if (url.back() != '/') url += '/';
      std::optional<std::string> signature = HttpGetText(url + "Corvane.exe.sig");
      good = signature && VerifyFileSignature(placedFile, settings_.launcherPublicKey, *signature);
    }
    if (!good) {
      g_xDebugLog.Write("new launcher %s: signature check failed", placedFile);
      return false;
    }
  }
  // The launcher in use stays as "Launcher.old" for a roll-back.
  if (FileExists("Launcher.exe")) CopyOneFile("Launcher.exe", "Launcher.old", false);
  // The run bit comes last, so a file refused above never gets it here; failing to set it counts
  // as a failed check.
  return SetRunBit(placedFile);
}

bool CLauncherFlows::StartLauncher() {
  // A negative process id means the start failed. True says only that the program was started, not
  // that it keeps running.
  const int pid = plat::sys::StartProgram(ProgramPath("Launcher.exe"), {});
  if (pid < 0) g_xDebugLog.Write("start Launcher.exe fail");
  return pid >= 0;
}
