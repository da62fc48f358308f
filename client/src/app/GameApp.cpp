/*
 * Takes the client from process start to exit code. WinMain sets the strings and limits, opens the
 * window through CreateGameWindow, runs InitGame, hands control to the message loop and, when that
 * returns, calls ShutdownGame. Each stage of the start can refuse, and a refusal skips both the
 * loop and the shutdown and leaves the exit code at 1. The steps share the program's globals, so
 * their order matters: the window comes before the sound and music that are given its handle, the
 * file system before the packs, and the TCP client before the UDP start that may set a proxy on
 * it. The helpers read the server settings, the pack list, the desktop proxy and the running
 * processes.
 */
#include "client/src/app/GameApp.h"
#include "client/src/app/DataHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/ProgramIcon.h"
#include "client/src/core/DamagedFiles.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/InputDevice.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/checksum.h"
#include "client/src/core/crashHandler.h"
#include "client/src/core/xnThread.h"
#include "client/src/app/FrameScheduler.h"
#include "platform/window/window.h"
#include "client/src/app/logo.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/Holders.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/map/PathWorldRead.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/Font.h"
#include "client/src/render/SecondarySpriteCaches.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/GameScriptState.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MouseTip.h"
#include "client/src/windows/hud/LagMonitor.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/sys/proxy.h"
#include "platform/sys/shell.h"

const char* const kGameTitle = "Tessaly游戏";

namespace {

// Window placement computed before the window exists.
struct Placement {
  WindowRect windowed{};
  // Starts at 0,0, so right and bottom are also the width and height; CreateGameWindow relies on
  // this when the window has a parent.
  WindowRect child{};
};
Placement g_placement;

// Kept here so that ShutdownGame can free the sprite InitGame loaded.
Sprite* g_cursorSprite = nullptr;

// The text goes through "%s" so that a percent sign in it is printed and not taken as a format.
void SystemLog(const char* line) { LogFile::Printf(g_systemLog, "%s", line); }

// Gives the default when the file, its "Main" section or the key is missing. The value is copied
// into a string before the file is closed, so the caller may keep it.
std::string ServersCfgValue(const char* key, const char* defaultValue) {
  IniFile* ini = IniFile::Open(".\\Servers.cfg");
  std::string value = defaultValue;
  if (ini && IniFile::SelectSectionByName(ini, "Main")) value = IniFile::GetValue(ini, key, defaultValue);
  IniFile::Close(ini);
  return value;
}

void OpenWebPage(const std::string& address) { plat::sys::OpenUrl(address); }

// A line of "datapak.lst" names a pack file inside the game folder:
// printable characters, no drive, no leading separator, no "..".
bool PlausiblePackName(const char* line) {
  if (line[0] == '\\' || line[0] == '/' || std::strchr(line, ':')) return false;
  // The casts matter where char is signed: a byte such as 0xB0 would be negative and could not be
  // compared with 0x7E as intended. Any non-ASCII name is refused here.
  for (const char* p = line; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) > 0x7E) return false;
  // Two dots count only when they fill a whole path part: "..\x.pak" and "a\..\x.pak" are refused,
  // while "a..b.pak" passes because letters touch the dots. The test p == line comes first so that
  // p[-1] is not read before the buffer.
  for (const char* p = line; (p = std::strstr(p, "..")); p += 2) {
    bool startsPart = p == line || p[-1] == '\\' || p[-1] == '/';
    bool endsPart = p[2] == '\0' || p[2] == '\\' || p[2] == '/';
    if (startsPart && endsPart) return false;
  }
  return true;
}

// Mounts the packs of "datapak.lst"; false stops the start.
bool MountListedPacks() {
  const std::string cwd = plat::fs::CurrentFolder();
  FILE* list = plat::fs::OpenFile("datapak.lst", "r");
  // A missing list is no failure: the start goes on with no packs mounted.
  if (!list) return true;
  char line[128];
  while (std::fgets(line, sizeof line, list)) {
    size_t n = std::strlen(line);
    // fgets stores at most 127 characters. A full buffer without a newline means the line goes on,
    // unless the end of the file was reached, which is how a last line without a newline looks.
    if (n > 0 && line[n - 1] != '\n' && !std::feof(list)) {
      // A line longer than a pack name can be: take its first part, skip the rest.
      int c;
      // Without this the remainder would come back from the next fgets as a pack name of its own.
      // The int holds EOF apart from a byte of 0xFF.
      while ((c = std::fgetc(list)) != EOF && c != '\n') {
      }
    }
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    // Blank lines are allowed, including those that held only a carriage return and newline.
    if (n == 0) continue;
    if (!PlausiblePackName(line)) {
      // Not a pack name: the list itself is damaged, and its bytes are no text to show.
      std::fclose(list);
      plat::MessageBox(nullptr, DamagedFileMessage("datapak.lst").c_str(), "错误", plat::MsgBoxButtons::kOk);
      // InitGame fails after this and ShutdownGame is not reached, so each refusal here closes the
      // file system itself.
      ShutdownFileSystem();
      SystemLog("load 'datapak.lst' failed.");
      return false;
    }
    std::string path = cwd + "\\" + line;
    // Only a mounted pack continues the loop. Everything below is the failure path and ends the
    // start at the first bad entry.
    if (MountPack(path.c_str(), false)) continue;
    char text[512];
    std::fclose(list);
    // Tells a damaged pack from one that failed for another reason; the latter is reported as not
    // found.
    if (LastPackError() == PackError::kDamaged) {
      std::string report = ServersCfgValue("ReportURL", "");
      // Matches "data" anywhere in the line, so "data.pak" and "data2.pak" both ask for a
      // reinstall and report data.pak under ID 0. Other packs point to the repair button and
      // report their own name under ID 1.
      if (std::strstr(line, "data")) {
        std::snprintf(text, sizeof text, "数据包%s已损坏, 请重新安装客户端！", line);
        if (!report.empty()) OpenWebPage(report + "?ID=0&Desc=data.pak");
      } else {
        std::snprintf(text, sizeof text, "数据包%s已损坏, 请重启游戏点击“游戏修复”按钮修复客户端！", line);
        if (!report.empty()) OpenWebPage(report + "?ID=1&Desc=" + line);
      }
      plat::MessageBox(nullptr, text, "错误", plat::MsgBoxButtons::kOk);
      ShutdownFileSystem();
      return false;
    }
    std::snprintf(text, sizeof text, "找不到数据包%s", line);
    plat::MessageBox(nullptr, text, "错误", plat::MsgBoxButtons::kOk);
    ShutdownFileSystem();
    SystemLog("load 'datapak.lst' failed.");
    return false;
  }
  std::fclose(list);
  return true;
}

// Needs g_tcpClient to exist, because a desktop proxy is set on both clients. Each client gets its
// proxy before it is opened; the numbered log lines show how far a hanging start came.
void StartUdpClient() {
  SystemLog("udp host start begin 1.");
  char host[32] = {};
  // Must start at 0: ReadProxySettings may return without writing, and 0 then means no proxy.
  uint16_t port = 0;
  ReadProxySettings(host, &port);
  SystemLog("udp host start begin 2.");
  if (port != 0) g_tcpClient->setProxy(host, port);
  SystemLog("udp host start begin 3.");
  g_udpClient = INetClientMgr::getInstance().createUDPClient();
  SystemLog("udp host start begin 4.");
  if (port != 0) {
    g_udpClient->setProxy(host, port, "", "");
    g_udpClient->open(0, true);
    SystemLog("udp host start begin 5.");
  } else {
    g_udpClient->open(0, false);
    SystemLog("udp host start begin 6.");
  }
  SystemLog("udp host start begin 7.");
  SystemLog("udp host start end.");
}

// Compares content and not names, so a renamed copy of the executable still counts. The cheap size
// test comes first, and only files of equal size are read for their CRC.
int CountCopies() {
  std::string self = plat::sys::SelfExePath();
  const int64_t ownSize = plat::fs::HostFileSize(self);
  // When its own file cannot be measured there is nothing to compare with, so only this process is
  // counted.
  if (ownSize < 0) return 1;
  uint32_t ownCrc = Crc32OfFile(self.c_str());
  int copies = 0;
  for (const plat::sys::ProcessInfo& p : plat::sys::ListProcesses()) {
    // Files of another size cannot be this program; skip reading them.
    if (plat::fs::HostFileSize(p.exePath) != ownSize) continue;
    if (Crc32OfFile(p.exePath.c_str()) == ownCrc) ++copies;
  }
  return copies;
}

}  // namespace

// Feeds the file in blocks of 8192 bytes, each continuing from the CRC of those before, so the
// file's size does not matter for memory. An empty file gives 0.
uint32_t Crc32OfFile(const char* hostPath) {
  FILE* f = std::fopen(hostPath, "rb");
  if (!f) return 0xFFFFFFFFu;
  uint32_t crc = 0;
  unsigned char block[8192];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) crc = Crc32Update(crc, block, n);
  std::fclose(f);
  return crc;
}

// Both names scan anew at each call. Startup scans twice: CreateGameWindow for the limit, InitGame
// for the recorded client count.
int CountRunningClients() { return CountCopies(); }
int CountRunningCopies() { return CountCopies(); }

// Walks the entries split at spaces and semicolons; a later usable entry overwrites an earlier
// one. "http=a:80;socks=b:1081" skips the first entry and gives host "b", port 1081. If no entry
// is usable, host and port keep what the caller put there. The host buffer must hold 32
// characters.
void ParseProxyServer(const char* server, uint32_t enable, char* host, uint16_t* port) {
  if (enable != 1) {
    host[0] = '\0';
    *port = 0;
    return;
  }
  std::string text = server ? server : "";
  size_t pos = 0;
  // The end position may equal the size, where substr gives an empty part; pos then becomes size +
  // 1 and the loop ends. An empty text takes this way at once.
  while (pos <= text.size()) {
    size_t end = text.find_first_of(" ;", pos);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    // The prefix is matched without regard to case; any other entry with an equals sign names
    // another protocol and is skipped.
    bool socks = part.size() >= 6 && plat::fs::CompareNoCaseN(part.c_str(), "socks=", 6) == 0;
    if (socks)
      part.erase(0, 6);
    else if (part.find('=') != std::string::npos)
      continue;
    size_t colon = part.find(':');
    // Without a colon the count is npos, which takes the whole part as the name.
    std::string name = part.substr(0, colon);
    // The host field holds 31 characters and its terminator.
    std::snprintf(host, 32, "%s", name.c_str());
    // The written port is used only after "socks="; every other accepted entry gets 1080.
    if (socks && colon != std::string::npos)
      *port = static_cast<uint16_t>(std::atoi(part.c_str() + colon + 1));
    else
      *port = 1080;
  }
}

void ReadProxySettings(char* host, uint16_t* port) {
  std::string server;
  uint32_t enable = 0;
  // Nothing is written when the setting cannot be read, so callers initialise host and port first.
  if (!plat::sys::ReadProxySetting(&server, &enable)) return;
  ParseProxyServer(server.c_str(), enable, host, port);
}

void ApplyAreaVersion() {
  IniFile* servers = IniFile::Open("servers.cfg");
  if (!servers) return;
  int version = 0;
  // Text that is no number becomes 0, which means no area version.
  if (IniFile::SelectSectionByName(servers, "Main")) version = std::atoi(IniFile::GetValue(servers, "AreaVersion", "0"));
  IniFile::Close(servers);
  // The title is set before the version test, so it applies with version 0 too.
  if (g_window.window) g_window.window->SetTitle(kGameTitle);
  if (version == 0) return;
  IniFile* areas = IniFile::Open("areaversion.cfg");
  if (!areas) return;
  char section[16];
  // Version 3 reads section "3", with its keys path1, path2 and so on.
  std::snprintf(section, sizeof section, "%d", version);
  if (IniFile::SelectSectionByName(areas, section)) {
    for (int i = 1;; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "path%d", i);
      // The null default tells a missing key from an empty one. Numbering must have no gap: with
      // path1 and path3 alone, path3 is never reached.
      const char* value = IniFile::GetValue(areas, key, nullptr);
      if (!value) break;
      AddSearchPath(value, true);
    }
  }
  IniFile::Close(areas);
}

void ComputeWindowPlacement(int width, int height) {
  int screenW, screenH;
  plat::GetDesktopSize(&screenW, &screenH);
  // The desktop draws the frame and caption itself; the client area is the game.
  g_placement.windowed.left = (screenW - width) / 2;
  g_placement.windowed.top = (screenH - height) / 2;
  g_placement.windowed.right = g_placement.windowed.left + width;
  g_placement.windowed.bottom = g_placement.windowed.top + height;
  g_placement.child = {0, 0, width, height};
}

bool CreateGameWindow() {
  // The count includes this process, so a limit of 5 lets the fifth copy start and refuses the
  // sixth.
  if (CountRunningCopies() > g_instanceLimit) {
    plat::MessageBox(nullptr, GetAppString(kAppTooManyCopies), "提示", plat::MsgBoxButtons::kOk);
    return false;
  }
  ComputeWindowPlacement(g_screenWidth, g_screenHeight);
  plat::WindowParams params;
  params.title = GetAppString(kAppTitle);
  params.visible = true;
  params.borderless = g_window.parent == nullptr;
  if (g_window.parent) {
    params.width = g_placement.child.right;
    params.height = g_placement.child.bottom;
  }
  plat::Window* window = plat::Window::Create(params, GameWndProc);
  if (!window) return false;
  g_window.window = window;
  window->SetIcon(ProgramIcon());
  window->Show(true);
  // Opened only now, so a start refused above writes no line through it.
  g_systemLog = LogFile::Open("system.log");
  SystemLog("create window end.");
  g_systemLanguage = 0x0804;  // Chinese (PRC): the language the game is made for
  g_flashPlayerWindow.Create(window);
  return true;
}

void AddGameSearchPaths() {
  for (const char* path : {"Data\\", "Data\\Effect\\", "Data\\Help\\", "Data\\Item", "Data\\Sound\\", "Data\\Music\\",
                           "Data\\Interface\\", "Data\\Player"})
    AddSearchPath(path, false);
}

bool InitGame() {
  g_runningClientCount = CountRunningClients();
  InstallCrashHandler();
  SystemLog("install except handle end.");
  int desktopHeight;
  plat::GetDesktopSize(&g_desktopWidth, &desktopHeight);
  // Called for its side effect; the count is not used.
  DataHolderCount();  // the static table holders are built
  std::srand(plat::TimeGetTime());
  InitFileSystem();
  SystemLog("file init end.");
  if (!MountListedPacks()) return false;
  SystemLog("load 'datapak.lst' successful.");
  g_netStatusLog = new DailyLog(60000, nullptr, true);
  plat::fs::MakeDirectory("log");
  g_netStatusLog->Open("log\\net_status");
  AddGameSearchPaths();
  SystemLog("create log and add path end.");
  new GameScriptStateManager();
  SystemLog("init lua system end.");
  ApplyAreaVersion();
  SystemLog("set game area version end.");
  SystemLog("coinitialize.");
  StartSoundThread();
  SystemLog("start music thread end.");
  SoundManager::GetInstance()->Init(g_window.window);
  SystemLog("sound3d init end.");
  g_musicPlayer = new MusicPlayer(g_window.window);
  SystemLog("music init end.");
  ItemExpExtendConfig::Instance();
  SystemLog("load itemexpextendconfig end.");
  // A file that fails to load and one that loads with unusable content are told apart by separate
  // messages; both stop the start.
  if (!VideoModeConfig::Instance()->Load("data\\videomodeconfig.ini")) {
    plat::MessageBox(g_window.window, "videomodeconfig.ini not found.", "error", plat::MsgBoxButtons::kOk);
    return false;
  }
  if (!VideoModeConfig::Instance()->Usable()) {
    plat::MessageBox(g_window.window, DamagedFileMessage("videomodeconfig.ini").c_str(), "错误", plat::MsgBoxButtons::kOk);
    return false;
  }
  SystemLog("load videomodeconfig end.");
  ShenQiConfig::Instance()->Load("data\\ShenQiCig.ini");
  SystemConfig::Instance();
  SystemLog("load system setting end.");
  if (!SystemConfig::Instance()->Apply(0)) {
    plat::MessageBox(g_window.window, "init setting failed.", "error", plat::MsgBoxButtons::kOk);
    return false;
  }
  SystemLog("set chunk init end.");
  InitWaveSound();
  SystemLog("snd init end.");
  InitTextInput();
  SetMouseCoordinateMapper(ScreenToGame);
  SystemLog("input init end.");
  // Must succeed before getInstance is used below to create the clients.
  if (!INetClientMgr::init(kProtocolConstant, LogNetStatus)) {
    plat::MessageBox(g_window.window, "network init failed.", "error", plat::MsgBoxButtons::kOk);
    return false;
  }
  // Has to precede StartUdpClient, which may set the proxy on this client.
  g_tcpClient = INetClientMgr::getInstance().createTCPClient();
  SystemLog("create tcp client end.");
  StartUdpClient();
  if (HotKeyManager* keys = HotKeyManager::Create()) keys->Load("config\\hotkey.ini");
  SystemLog("load hotkeyconfig end.");
  GameConfig::GetOrCreate()->Load("Data\\gameconfig.ini");
  SystemLog("load gameconfig end.");
  Character::Create();
  SystemLog("create character end.");
  static const int kMouseCodes[4] = {0, 1, 2, 3};
  g_mouseDevice = CreateInputDevice(4, kMouseCodes, 2);
  SystemLog("alloc input end.");
  g_keyboardDevice = CreateInputDevice(61, kKeyboardCodes, 0);
  SystemLog("create keyboard ctrl end.");
  RequestStage(&g_logoStage, 0);
  // The file name comes from the video mode configuration, so that must be loaded by now.
  g_blankPicture = LoadJpegPicture(VideoModeConfig::Instance()->GetBlankBmp().c_str());
  SystemLog("load blank bmp end.");
  g_cursorSprite = LoadSprite("m.spr", false);
  SetCursorSprite(g_cursorSprite);
  ShowGameCursor();
  SystemLog("init cursor end.");
  ItemUseMode::GetInstance();
  SystemLog("init mouse data event end.");
  // The pointer is not kept here; ShutdownGame deletes the reader through g_pathWorld, as it does
  // the script manager and the reconnector through their own globals.
  new PathWorldRead();
  SystemLog("init pathworldread end.");
  new FontConfig();
  InstallDataServices();
  g_countedSpriteCache = new CountedSpriteCache();
  new Reconnector();
  return true;
}

// Runs only after a complete InitGame. The order below is part of the contract: users of an object
// are released or detached before the object itself.
void ShutdownGame() {
  FreeLoadedData();
  GameConfig::Destroy();
  // Detaches the sprite from the cursor first, so that the cursor does not keep a sprite that is
  // about to be freed.
  SetCursorSprite(nullptr);
  FreeSprite(g_cursorSprite);
  TipBorder::FreeStyles();
  MouseTip::DestroyInstance();
  g_cursorSprite = nullptr;
  SoftKeyboard::Destroy();
  Character::Destroy();
  InterfaceManager::Destroy();
  if (g_musicPlayer) {
    // The thread is stopped before the player is stopped and deleted.
    StopSoundThread();
    g_musicPlayer->StopAll();
    delete g_musicPlayer;
    g_musicPlayer = nullptr;
  }
  SoundManager::DestroyInstance();
  HotKeyManager::Destroy();
  // Both clients go back to the manager that made them, so this must come before
  // INetClientMgr::uninit below.
  if (INetClientMgr* net = INetClientMgr::getInstancePtr()) {
    net->releaseUDPClient(g_udpClient);
    net->releaseTCPClient(g_tcpClient);
  }
  g_udpClient = nullptr;
  g_tcpClient = nullptr;
  ItemExpExtendConfig::Free();
  // Saved before the Free that follows, while the settings still exist.
  SystemConfig::Instance()->Save(false);
  SystemConfig::Free();
  LagMonitor::DestroyInstance();
  FreeInputDevice(g_mouseDevice);
  g_mouseDevice = nullptr;
  FreeInputDevice(g_keyboardDevice);
  g_keyboardDevice = nullptr;
  ItemUseMode::Destroy();
  FreeBitmap16(g_blankPicture);
  g_blankPicture = nullptr;
  delete g_pathWorld;
  INetClientMgr::uninit();
  ShutdownTextInput();
  FreeCursor();
  ShutdownWaveSound();
  ShutdownDisplay();
  ShutdownFileSystem();
  delete g_netStatusLog;
  g_netStatusLog = nullptr;
  SpriteTipManager::Free();
  SpriteTipTable::Free();
  CScript::Destroy();
  delete g_scriptStateManager;
  // The global fonts are cleared before FontConfig is deleted further down.
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  delete g_countedSpriteCache;
  g_countedSpriteCache = nullptr;
  delete FontConfig::Instance();
  delete g_reconnector;
}

int WinMain() {
  // The strings come first because CreateGameWindow already reads the title and the "too many
  // copies" text.
  SetAppString(kAppClassName, "Tessaly游戏");
  SetAppString(kAppTitle, "Tessaly游戏");
  SetAppString(kAppCloseQuestion, "退出游戏?");
  SetAppString(kAppCloseCaption, "提示");
  SetAppString(kAppRunning, "程序正在运行中！");
  SetAppString(kAppTooManyCopies, "游戏客户端打开过多，请关闭过多的客户端再重新开始游戏！");
  SetAppInt(kAppInstanceLimit, 5);
  RegisterStages();
  plat::CatchTerminationSignals();
  int exitCode = 1;
  // The short circuit keeps InitGame from running without a window.
  if (CreateGameWindow() && InitGame()) {
    RunMessageLoop();
    ShutdownGame();
    exitCode = 0;
  }
  CloseSystemLog();
  std::string exitUrl = ServersCfgValue("ExitGameUrl", "");
  // Also reached after a refused start. Text of four characters or fewer, such as "http", is not
  // taken for an address.
  if (exitUrl.size() > 4) OpenWebPage(exitUrl);
  return exitCode;
}
