/*
 * Checks the steps around start-up: the limit on running copies, the window's answers to close,
 * key, size and focus messages, the reading of proxy text and area versions, and the network
 * status log. The window tests put canned answers in place of the process list and the message
 * box, then drive the window and look at g_window and g_stageSwitch. These globals outlive a test,
 * so the fixture destroys the window and resets its state, log and queue afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/app/FrameScheduler.h"
#include "client/src/app/GameApp.h"
#include "platform/sys/process.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"

namespace {

struct Box {
  std::string text, caption;
};

// Answers every message box and remembers it.
class BoxRecorder {
 public:
  // The policy keeps a pointer to this recorder until the destructor removes it. Two recorders
  // must not overlap, because the first to go would clear the other's policy; hence the inner
  // blocks in the tests below.
  explicit BoxRecorder(int answer) {
    plat::SetMessageBoxPolicy([this, answer](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
      boxes.push_back({text, caption});
      return answer;
    });
  }
  ~BoxRecorder() { plat::SetMessageBoxPolicy(nullptr); }
  std::vector<Box> boxes;
};

// Entries with this program's own path count as copies and the /bin/sh entry must not, so
// ReportCopies(5) stays within a limit of 5 although it lists six processes.
void ReportCopies(int n) {
  plat::sys::SetProcessListSource([n] {
    std::vector<plat::sys::ProcessInfo> list;
    for (int i = 0; i < n; ++i) list.push_back({100 + i, plat::sys::SelfExePath()});
    list.push_back({1, "/bin/sh"});  // another program
    return list;
  });
}

class GameWindowTest : public ::testing::Test {
 protected:
  // dir_ is destroyed only after TearDown, so the system log is closed while its directory still
  // exists.
  void TearDown() override {
    plat::sys::SetProcessListSource(nullptr);
    plat::Window::Destroy(g_window.window);
    g_window = GameWindowState{};
    CloseSystemLog();
    plat::ResetMessageQueue();
  }
  testsupport::TempDir dir_;
};

TEST_F(GameWindowTest, SixthCopyIsRefusedFifthStarts) {
  SetAppString(kAppTooManyCopies, "游戏客户端打开过多，请关闭过多的客户端再重新开始游戏！");
  // The limit itself is allowed: 6 copies exceed 5 and are refused, 5 start.
  SetAppInt(kAppInstanceLimit, 5);
  {
    BoxRecorder boxes(plat::kIdOk);
    ReportCopies(6);
    EXPECT_FALSE(CreateGameWindow());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "游戏客户端打开过多，请关闭过多的客户端再重新开始游戏！");
    EXPECT_EQ(boxes.boxes[0].caption, "提示");
    EXPECT_EQ(g_window.window, nullptr);
  }
  BoxRecorder boxes(plat::kIdOk);
  ReportCopies(5);
  ASSERT_TRUE(CreateGameWindow());
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_NE(dir_.Read("system.log").find(" create window end.\n"), std::string::npos);
}

TEST_F(GameWindowTest, CloseAsksAndOnlyYesLeavesThroughTheLogoStage) {
  SetAppString(kAppCloseQuestion, "退出游戏?");
  SetAppString(kAppCloseCaption, "提示");
  ReportCopies(1);
  ASSERT_TRUE(CreateGameWindow());
  g_stageSwitch = StageSwitch{};
  {
    BoxRecorder no(plat::kIdNo);
    EXPECT_EQ(plat::SendMessage(g_window.window, plat::kMsgClose, 0, 0), 0);
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(no.boxes[0].text, "退出游戏?");
    EXPECT_FALSE(g_stageSwitch.pending);
  }
  BoxRecorder yes(plat::kIdYes);
  // Alt+F4 reaches the close question through the desktop's system command.
  plat::SendMessage(g_window.window, plat::kMsgSysKeyDown, plat::kVkF4, plat::kKeyAltHeld);
  plat::Message m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  ASSERT_EQ(yes.boxes.size(), 1u);
  EXPECT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_logoStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 2);
  g_stageSwitch = StageSwitch{};
}

// Global because the window procedure is a plain function and can't capture a local.
std::vector<uint32_t> g_reached;

// The game's procedure, recording every message that reaches the window.
intptr_t RecordedGameProc(plat::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_reached.push_back(message);
  return GameWndProc(w, message, wParam, lParam);
}

TEST_F(GameWindowTest, AltAndF10OpenNoMenuAndWindowStateDrivesDrawing) {
  ReportCopies(1);
  ASSERT_TRUE(CreateGameWindow());
  // Releasing Alt or F10 would open the window menu (a system command sent
  // back to the window) if the game let the desktop's handling run.
  plat::WindowParams params;
  params.title = "recorded";
  params.width = 64;
  params.height = 48;
  plat::Window* recorded = plat::Window::Create(params, RecordedGameProc);
  ASSERT_NE(recorded, nullptr);
  for (uintptr_t key : {plat::kVkF10, plat::kVkMenu}) {
    // Window creation or the previous key may have left messages here; after the clear, the key
    // release must be the sole entry.
    g_reached.clear();
    plat::SendMessage(recorded, plat::kMsgSysKeyUp, key, 0);
    EXPECT_EQ(g_reached, std::vector<uint32_t>{plat::kMsgSysKeyUp}) << key;
  }
  plat::Window::Destroy(recorded);
  plat::ResetMessageQueue();

  GameWndProc(g_window.window, plat::kMsgSize, plat::kSizeMinimized, 0);
  EXPECT_FALSE(g_window.active);
  GameWndProc(g_window.window, plat::kMsgSize, plat::kSizeRestored, plat::MakeLParam(800, 600));
  EXPECT_TRUE(g_window.active);
  GameWndProc(g_window.window, plat::kMsgShowWindow, 0, 0);
  EXPECT_FALSE(g_window.active);
  // Showing the window sets active again, so the checks after it prove that losing the focus
  // clears focus alone.
  GameWndProc(g_window.window, plat::kMsgShowWindow, 1, 0);
  GameWndProc(g_window.window, plat::kMsgKillFocus, 0, 0);
  EXPECT_FALSE(g_window.focus);
  EXPECT_TRUE(g_window.active);
}

TEST(Covering, OnlyAWindowContainingTheWholeRectangleCovers) {
  WindowRect game{100, 100, 900, 700};
  EXPECT_FALSE(IsRectCovered(game, {}));
  // Together they span the game's area, but the first ends at x 500 and the second starts at x
  // 400, so neither contains 100 to 900.
  EXPECT_FALSE(IsRectCovered(game, {{0, 0, 500, 1000}, {400, 0, 1000, 1000}}));  // two halves
  EXPECT_TRUE(IsRectCovered(game, {{100, 100, 900, 700}}));
}

// A socks entry supplies host and port, with 1080 when it names no port. An entry without a scheme
// supplies its host but not its port, so proxy.example:3128 gives 1080. The http and https entries
// are skipped, and with enable 0 host and port stay as they were.
TEST(Proxy, ServerTextGivesHostAndPort) {
  struct Case {
    const char* server;
    uint32_t enable;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"http=web.example:8080;socks=10.1.2.3:1081", 1, "10.1.2.3", 1081},
      {"SOCKS=sox:99 proxy.example:3128", 1, "proxy.example", 1080},  // the later entry wins
      {"proxy.example:3128", 1, "proxy.example", 1080},
      {"http=a:1;https=b:2", 1, "", 0},
      {"socks=10.1.2.3:1081", 0, "", 0},
      {"socks=host-without-port", 1, "host-without-port", 1080},
      {"socks=aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd:5", 1, "aaaaaaaaaabbbbbbbbbbccccccccccd", 5},
  };
  for (const Case& c : cases) {
    // Room for 31 characters and the terminator: the 40-character host loses its last nine, while
    // its port 5 is still read.
    char host[32] = {};
    uint16_t port = 0;
    ParseProxyServer(c.server, c.enable, host, &port);
    EXPECT_STREQ(host, c.host) << c.server;
    EXPECT_EQ(port, c.port) << c.server;
  }
}

// Version 3 selects section [3]. Its paths go to the front in turn, A and then B, which leaves B
// first; the empty path comes from InitFileSystem.
TEST(AreaVersion, ListedPathsGoInFrontLastFirst) {
  testsupport::TempDir dir;
  dir.Write("servers.cfg", "[Main]\nAreaVersion=3\n");
  dir.Write("areaversion.cfg", "[2]\npath1=X\n[3]\npath1=A\npath2=B\n");
  InitFileSystem();
  AddSearchPath("Data\\", false);
  ApplyAreaVersion();
  std::vector<std::string> paths;
  for (int i = 0; i < g_searchPaths->count; ++i) paths.push_back(static_cast<const char*>(g_searchPaths->items[i]));
  ShutdownFileSystem();
  EXPECT_EQ(paths, (std::vector<std::string>{"B\\", "A\\", "", "Data\\"}));
}

TEST(AreaVersion, VersionZeroOrNoFilesKeepThePaths) {
  testsupport::TempDir dir;
  InitFileSystem();
  ApplyAreaVersion();  // no servers.cfg
  dir.Write("servers.cfg", "[Main]\nAreaVersion=0\n");
  dir.Write("areaversion.cfg", "[0]\npath1=A\n");
  ApplyAreaVersion();
  EXPECT_EQ(g_searchPaths->count, 1);
  ShutdownFileSystem();
}

// Percent signs must come through unread: taken as a format, %s and %n would reach for arguments
// that aren't there.
TEST(NetStatusLog, TextIsWrittenAsData) {
  testsupport::TempDir dir;
  g_netStatusLog = new DailyLog(60000, nullptr, true);
  ASSERT_TRUE(g_netStatusLog->Open("net_status"));
  LogNetStatus("shutdown reason %s %n %d\n");
  delete g_netStatusLog;
  g_netStatusLog = nullptr;
  LogNetStatus("ignored without a log\n");
  std::string all;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) all += dir.Read(e.path().filename());
  EXPECT_NE(all.find(" shutdown reason %s %n %d\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("ignored"), std::string::npos);
}

}  // namespace
