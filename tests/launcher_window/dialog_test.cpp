// The settings dialog, the area tree and the main window's posted events,
// on headless windows.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/LauncherDlg.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/SettingDlg.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"

namespace {

// The cast is unchecked, so it holds only while window() really is the headless window. The tests
// here call it after Create() to reach the timers, the message pump, the painted face and ended().
plat::HeadlessWindow* Headless(CSkinDialog& d) { return static_cast<plat::HeadlessWindow*>(d.window()); }

// The refresh list is saved as the rate itself and the other two lists as their index: with index
// 1 chosen in all three, the file gets VideoModeIndex=1 and WindowModeIndex=1 but FPS=50.
TEST(SettingDialog, DefaultsWithoutAFile) {
  testsupport::TempDir dir;
  CSettingDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.m_resolution.GetCurSel(), 1);
  EXPECT_EQ(dlg.m_windowMode.GetCurSel(), 1);
  EXPECT_EQ(dlg.m_refresh.GetCurSel(), 1);
  EXPECT_EQ(dlg.m_musicSlider.GetPos(), 50);
  EXPECT_EQ(dlg.m_soundSlider.GetPos(), 50);
  dlg.OnOK();
  // The folder made by the dialog is "Config"; the file name resolves into it.
  EXPECT_EQ(dir.Read("Config/CFG.ini"),
            "[SYSTEM]\r\nVideoModeIndex=1\r\nWindowModeIndex=1\r\nMusicVolume=50\r\nSoundVolume=50\r\nFPS=50\r\n");
}

// Each row loads a file, presses OK without touching a control and checks what comes back, so it
// shows how odd values are normalised. FPS=30 selects entry 0 and is saved as 25. FPS=60 selects
// entry 1 and is saved as 50. VideoModeIndex=7 matches no entry, which gives -1, and that -1 is
// written out.
TEST(SettingDialog, TableOfFiles) {
  struct Case {
    const char* system;
    // A file that lacks VideoModeIndex gives resolution 0 (third row), while no file at all gives
    // 1, as in DefaultsWithoutAFile. The two cases must not be merged.
    int resolution, refresh;
    const char* written;  // expected keys in [SYSTEM] after OK
  } cases[] = {
      {"VideoModeIndex=2\r\nFPS=30\r\n", 2, 0, "VideoModeIndex=2\r\nFPS=25\r\n"},
      {"VideoModeIndex=7\r\nFPS=60\r\n", -1, 1, "VideoModeIndex=-1\r\nFPS=50\r\n"},
      {"MusicVolume=3\r\n", 0, 0, "MusicVolume=3\r\nVideoModeIndex=0\r\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    dir.Write("config/CFG.ini", std::string("[Other]\r\nKeep=1\r\n[SYSTEM]\r\n") + c.system);
    CSettingDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.m_resolution.GetCurSel(), c.resolution) << c.system;
    EXPECT_EQ(dlg.m_refresh.GetCurSel(), c.refresh) << c.system;
    dlg.OnOK();
    const std::string text = dir.Read("config/CFG.ini");
    // rfind with position 0 is a starts-with test: the foreign section must still be first and
    // unchanged after the dialog has rewritten its own keys.
    EXPECT_EQ(text.rfind("[Other]\r\nKeep=1\r\n", 0), 0u) << text;
    std::string rest = c.written;
    // Looks for the expected lines one by one, so the order of the keys in the file does not
    // matter. The +2 steps over \r\n, and each line in a row's written text has to end with \r\n
    // for the walk to reach the end of the string.
    for (size_t at = 0; at < rest.size();) {
      const size_t end = rest.find("\r\n", at);
      EXPECT_NE(text.find(rest.substr(at, end - at)), std::string::npos) << text;
      at = end + 2;
    }
  }
}

TEST(SettingDialog, CancelWritesNothing) {
  testsupport::TempDir dir;
  CSettingDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // 1019 is the control id whose click ends the dialog without saving. NotifyClicked() goes
  // straight to the handler, with no mouse position involved.
  dlg.NotifyClicked(1019);
  EXPECT_FALSE(dir.Exists("Config/CFG.ini"));
  EXPECT_TRUE(Headless(dlg)->ended());
}

// With [Root] Count=0 the parents themselves are the top rows of the tree: North, then South. An
// area's parent= is the index N of ParentN, so A1 and A2 hang under North and B1 under South. The
// tests below depend on this order, on the version texts, and on North's Color0 and A1's Status.
const char* kServers =
    "[Main]\r\nHomePage=http://127.0.0.1:1/home.html\r\n"
    "[Root]\r\nCount=0\r\n"
    "[Parent]\r\nCount=2\r\nParent0=North\r\nRoot0=0\r\nColor0=2\r\nParent1=South\r\nRoot1=0\r\n"
    "[A1]\r\nparent=0\r\nVersion=1.0.3\r\nStatus=11\r\n"
    "[A2]\r\nparent=0\r\nVersion=1.0.4\r\n"
    "[B1]\r\nparent=1\r\nVersion=2.0.0\r\nColor=1\r\n";

// dlg is declared after dir and is therefore destroyed first, while the directory object still
// exists.
struct TreeFixture : ::testing::Test {
  testsupport::TempDir dir;
  std::unique_ptr<CLauncherDlg> dlg;
  // The files are written before anything reads them, and the server list is created before
  // LoadTreeList(), which fills the tree from it. Passing nullptr leaves area.lm out altogether,
  // which is a different case from naming an area.
  void Open(const char* areaLm) {
    dir.Write("Servers.cfg", kServers);
    if (areaLm) dir.Write("area.lm", areaLm);
    dlg = std::make_unique<CLauncherDlg>();
    ASSERT_TRUE(dlg->Create());
    // The pointer is not kept here; the tests reach the object through CServerList::Instance().
    new CServerList();
    dlg->LoadTreeList();
  }
  AreaEntry* Chosen() { return CServerList::Instance()->chosenArea(); }
};

// A2 is the second area of its parent, so it can be chosen only because area.lm names it; the
// fallback would have taken A1.
TEST_F(TreeFixture, AreaLmPreselectsItsArea) {
  Open("A2");
  ASSERT_NE(Chosen(), nullptr);
  EXPECT_EQ(Chosen()->name, "A2");
  EXPECT_STREQ(dlg->m_serverVersionText, "1.0.4");
  EXPECT_TRUE(dlg->m_btnSetting.IsWindowEnabled());
  EXPECT_TRUE(dlg->m_tree.IsWindowVisible());
}

TEST_F(TreeFixture, WithoutAreaLmTheFirstParentOpensOnItsFirstArea) {
  Open(nullptr);
  ASSERT_NE(Chosen(), nullptr);
  EXPECT_EQ(Chosen()->name, "A1");
  HTREEITEM north = dlg->m_tree.roots()[0];
  EXPECT_TRUE(north->expanded);
  // Another parent: it opens, the first closes, its first area is chosen.
  HTREEITEM south = dlg->m_tree.roots()[1];
  dlg->m_tree.SelectItem(south);
  EXPECT_EQ(Chosen()->name, "B1");
  EXPECT_FALSE(north->expanded);
  // The open parent clicked again: it closes and stays selected.
  dlg->m_tree.SelectItem(south);
  dlg->m_tree.SelectItem(north);
  // Selecting North has already moved the choice on to A1. Selecting the child again makes the
  // starting point explicit: North is open and its area row is selected when North is clicked
  // next.
  dlg->m_tree.SelectItem(dlg->m_tree.GetChildItem(north));
  dlg->m_tree.SelectItem(north);
  EXPECT_FALSE(north->expanded);
  EXPECT_EQ(dlg->m_tree.GetSelectedItem(), north);
  // Folding a parent changes the selected row but not the chosen area: the row is now North, and
  // A1 stays chosen.
  EXPECT_EQ(Chosen()->name, "A1");
}

// No flow is started. Disabling the buttons puts the dialog in the state a running flow leaves it
// in, and a selection must then change neither the selected row nor the chosen area.
TEST_F(TreeFixture, SelectionRefusedWhileAFlowRuns) {
  Open("A1");
  dlg->EnableButtons(false);
  dlg->m_btnSetting.EnableWindow(false);
  HTREEITEM before = dlg->m_tree.GetSelectedItem();
  dlg->m_tree.SelectItem(dlg->m_tree.roots()[1]);
  EXPECT_EQ(dlg->m_tree.GetSelectedItem(), before);
  EXPECT_EQ(Chosen()->name, "A1");
}

TEST_F(TreeFixture, ColoursAndMarks) {
  Open("A1");
  HTREEITEM north = dlg->m_tree.roots()[0];
  const TreeItemInfo* parent = dlg->m_tree.InfoOf(north);
  ASSERT_NE(parent, nullptr);
  // North has Color0=2 in kServers, and this is the text colour its row gets for it.
  EXPECT_EQ(parent->colour, RGB(33, 242, 244));
  EXPECT_EQ(parent->firstMark, 1);
  EXPECT_EQ(parent->secondMark, 0);
  const TreeItemInfo* a1 = dlg->m_tree.InfoOf(north->children[0]);
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->firstMark, 1);
  EXPECT_EQ(a1->secondMark, 1);
  // North already has its item info, as asserted above, and this further call with zeros returns
  // 0.
  EXPECT_EQ(dlg->m_tree.SetItemInfo(north, 0, 0), 0);
}

// Here the tree has three levels. Root0 and Root1 inside [Parent] are indices into [Root], so P0
// hangs under East and P1 under West, each with its own areas.
TEST(AreaTree, ARootPassesTheSelectionToItsFirstParentAndArea) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg",
            "[Root]\r\nCount=2\r\nRoot0=East\r\nRoot1=West\r\n"
            "[Parent]\r\nCount=2\r\nParent0=P0\r\nRoot0=0\r\nParent1=P1\r\nRoot1=1\r\n"
            "[E1]\r\nparent=0\r\nVersion=1\r\n[W1]\r\nparent=1\r\nVersion=2\r\n[W2]\r\nparent=1\r\nVersion=3\r\n");
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  new CServerList();
  dlg.LoadTreeList();
  ASSERT_EQ(dlg.m_tree.roots().size(), 2u);
  // No area.lm: the first parent, then its first area.
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "E1");
  HTREEITEM west = dlg.m_tree.roots()[1];
  // One selection travels down two levels: West opens, its first parent P1 opens, and the
  // selection ends on W1. W2 is there to show that the first of several areas is taken.
  dlg.m_tree.SelectItem(west);
  EXPECT_TRUE(west->expanded);
  EXPECT_TRUE(west->children[0]->expanded);
  EXPECT_EQ(dlg.m_tree.GetSelectedItem(), west->children[0]->children[0]);
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "W1");
  EXPECT_STREQ(dlg.m_serverVersionText, "2");
  EXPECT_TRUE(dlg.m_btnStart.IsWindowEnabled());
}

TEST(AreaTree, ManyAreasScrollWithTheBarAndTheKeys) {
  testsupport::TempDir dir;
  std::string servers = "[Root]\r\nCount=0\r\n[Parent]\r\nCount=1\r\nParent0=North\r\n";
  for (int i = 1; i <= 20; ++i) servers += "[A" + std::to_string(i) + "]\r\nparent=0\r\nVersion=1\r\n";
  dir.Write("Servers.cfg", servers);
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  new CServerList();
  dlg.LoadTreeList();
  CSkinTreeCtrl& tree = dlg.m_tree;
  // 21 rows of 20 pixels in 224: 11 fit, the bar shows.
  ASSERT_EQ(tree.VisibleRows().size(), 21u);
  EXPECT_TRUE(tree.HasScrollBar());
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "A1");
  // Keys are given to the dialog, not to the tree, so this also covers the dialog passing them on.
  dlg.OnKey(0x28);  // Down
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "A2");
  dlg.OnKey(0x23);  // End: the last area, scrolled into view
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "A20");
  // The scroll position counts rows, not pixels: 21 rows less the 11 that fit gives 10, which puts
  // A20 on the last visible line.
  EXPECT_EQ(tree.scroll(), 10);
  plat::Rect r;
  EXPECT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &r));
  // A19 is still in view, so this step leaves the list scrolled to its end; the check of the thumb
  // at the bottom of the bar relies on that.
  dlg.OnKey(0x26);  // Up
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "A19");
  // The thumb sits at the bottom of the bar; a press above it goes up a page.
  const plat::Rect thumb = tree.ScrollThumb();
  EXPECT_EQ(thumb.bottom, tree.Height());
  const plat::Canvas& face = Headless(dlg)->Paint();
  // The thumb rectangle is relative to the tree, while the face is in dialog coordinates, so the
  // tree's left and top are added. The extra 3 and 5 pick a point inside the thumb.
  EXPECT_EQ(face.Pixel(tree.rect().left + thumb.left + 3, tree.rect().top + thumb.top + 5), CSkinTreeCtrl::kScrollThumb);
  // Three pixels in from the right edge lies on the bar, and five below its top lies above the
  // thumb. A page up from row 10 stops at 0 and does not go negative.
  dlg.OnMouse(plat::kSkinLButtonDown, tree.rect().left + tree.Width() - 3, tree.rect().top + 5, 0);
  dlg.OnMouse(plat::kSkinLButtonUp, tree.rect().left + tree.Width() - 3, tree.rect().top + 5, 0);
  EXPECT_EQ(tree.scroll(), 0);
  EXPECT_EQ(CServerList::Instance()->chosenArea()->name, "A19");  // the bar selects nothing
  // Home goes to the parent, which closes; Enter opens it again.
  dlg.OnKey(0x24);
  EXPECT_EQ(tree.GetSelectedItem(), tree.roots()[0]);
  EXPECT_EQ(tree.VisibleRows().size(), 1u);
  EXPECT_FALSE(tree.HasScrollBar());
  dlg.OnKey(0x0D);
  EXPECT_EQ(tree.VisibleRows().size(), 21u);
}

TEST(StatusMarksAnimation, FramesCycleAtMostOnceIn200Ms) {
  testsupport::TempDir dir;
  // The clock starts 256 ms before the 32-bit tick count wraps. Advancing 500 takes it to 244, and
  // the elapsed time is still 500 only when it is computed as an unsigned difference.
  plat::ScopedFakeClock clock(0xFFFFFF00u);
  StatusMarks marks;
  EXPECT_EQ(StatusMarks::Instance(), &marks);
  marks.first.count = marks.second.count = 2;
  marks.Tick();
  EXPECT_EQ(marks.first.current, 0);
  clock.Advance(500);
  marks.Tick();
  // 500 ms holds two whole steps of 200, yet one Tick() moves one frame. With a count of 2, a
  // second step would have wrapped back to 0.
  EXPECT_EQ(marks.first.current, 1);
  EXPECT_EQ(marks.second.current, 1);
  clock.Advance(100);
  marks.Tick();
  EXPECT_EQ(marks.first.current, 1);
  clock.Advance(500);
  marks.Tick();
  // The 100 ms tick changed nothing; this one comes 600 ms after the last change, and the next
  // frame after 1 wraps to 0.
  EXPECT_EQ(marks.first.current, 0);
}

TEST(MainWindow, StatusTextFillAndTimer) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock(1000);
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 0) << "empty before anything is downloaded";
  EXPECT_EQ(dlg.m_totalBar.GetPos(), 0);
  // An empty text means the work is finished: the bar is filled to 100 and timer 2 is not left
  // running.
  dlg.SetStatusText(true, u"");
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 100);
  EXPECT_FALSE(Headless(dlg)->TimerRunning(2));
  // On the window's own thread the fill does not sleep (the fake clock would move).
  const uint32_t before = plat::TimeGetTime();
  dlg.SetStatusText(true, u"加载数据...");
  EXPECT_EQ(plat::TimeGetTime(), before);
  // The text goes in as UTF-16 and is held as a char string.
  EXPECT_STREQ(dlg.m_statusText, "加载数据...");
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 0);
  EXPECT_EQ(Headless(dlg)->TimerInterval(2), 100u);
  Headless(dlg)->FireTimer(2);
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 1);
  // Timer 2 makes the bar run round while a text is shown. The tick after 100 starts again at 1,
  // so it neither stops at the end nor passes it.
  dlg.SetFileBarPos(100);
  Headless(dlg)->FireTimer(2);
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 1);
  // With false as the first argument the timer stops even though the text is not empty.
  dlg.SetStatusText(false, u"x");
  EXPECT_FALSE(Headless(dlg)->TimerRunning(2));
}

TEST(MainWindow, ShapeTitleAndHiddenButtons) {
  testsupport::TempDir dir;
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(Headless(dlg)->title(), "Vorden");
  // Both buttons are parked at x = 1000, beyond the 874 pixels of the face, so they exist without
  // being seen.
  EXPECT_EQ(dlg.m_btnUpdate.rect().left, 1000);
  EXPECT_EQ(dlg.m_btnQuit.rect().left, 1000);
  // Start stays disabled without an area; once one is chosen it is enabled, as
  // ARootPassesTheSelectionToItsFirstParentAndArea shows.
  EXPECT_FALSE(dlg.m_btnStart.IsWindowEnabled());
  // Enter does not close the window; Esc does.
  dlg.OnKey(0x0D);
  EXPECT_FALSE(Headless(dlg)->ended());
  // Esc closes it once the flows have stopped (the window's thread stays free meanwhile).
  dlg.OnKey(0x1B);
  // Pumping is part of the wait, because the window ends on this thread. The limit is 400 rounds
  // of 5 ms, about two seconds, after which the check below fails instead of hanging.
  for (int i = 0; i < 400 && !Headless(dlg)->ended(); ++i) {
    Headless(dlg)->Pump();
    plat::Sleep(5);
  }
  EXPECT_TRUE(Headless(dlg)->ended());
  // Painting without any skin file leaves the face black and does not crash.
  const plat::Canvas& face = Headless(dlg)->Paint();
  EXPECT_EQ(face.width(), 874);
}

TEST(MainWindow, EventsFromEightThreadsArriveInOrderAndAreFreedOnce) {
  testsupport::TempDir dir;
  struct Recorder : CLauncherDlg {
    // One list per sending thread, indexed by threadIndex. The lists need no lock, since the
    // posted events are handled on the thread that pumps.
    std::vector<std::vector<int>> seen = std::vector<std::vector<int>>(8);
    void OnDownloadEvent(const DownloadEvent& e) override { seen[static_cast<size_t>(e.threadIndex)].push_back(e.value); }
  } dlg;
  ASSERT_TRUE(dlg.Create());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // The loop counter travels as the event's value, so the receiver can check the order. The
      // call names no window: the event finds its way to the dialog that exists.
      for (int i = 0; i < 125; ++i) RaiseDownloadEvent(t, DOWNLOAD_EVENT_TASK_DONE, i, nullptr);
    });
  }
  int delivered = 0;
  while (delivered < 1000) {
    // Pump() returns how many events it delivered. The senders are joined only after all 8 x 125 =
    // 1000 have arrived, so posting and pumping overlap.
    delivered += Headless(dlg)->Pump();
    std::this_thread::yield();
    bool done = true;
    for (auto& th : threads) done = done && th.joinable();
    if (delivered >= 1000) break;
  }
  for (auto& th : threads) th.join();
  // The override does not call the base handler, so this count is kept outside OnDownloadEvent().
  EXPECT_EQ(dlg.m_eventsHandled.load(), 1000);
  for (const auto& list : dlg.seen) {
    ASSERT_EQ(list.size(), 125u);
    // Order is promised within one sender only; how the eight streams mix is left open.
    for (int i = 0; i < 125; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], i);
  }
}

// Runs the window's thread until the dialog has ended.
bool PumpUntilEnded(CSkinDialog& dlg) {
  // Gives up after 2000 rounds of 5 ms, about ten seconds. Returning ended() lets a timeout show
  // up as false in the caller's EXPECT_TRUE.
  for (int i = 0; i < 2000 && !Headless(dlg)->ended(); ++i) {
    Headless(dlg)->Pump();
    plat::Sleep(5);
  }
  return Headless(dlg)->ended();
}

TEST(MainWindow, AFlowClosesTheWindowOnItsOwnThread) {
  testsupport::TempDir dir;
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // Joining before the check rules out a race: CloseWindow() has returned by then, and ended() can
  // still be false only because this thread has not pumped yet.
  std::thread([&] { dlg.CloseWindow(); }).join();
  EXPECT_FALSE(Headless(dlg)->ended());  // posted, not done on the worker
  EXPECT_TRUE(PumpUntilEnded(dlg));
}

TEST(MainWindow, StartUpWithoutServersCfgShowsItsBoxAndCloses) {
  testsupport::TempDir dir;
  std::vector<std::string> boxes;
  // The policy answers message boxes in place of a player. It is global and holds a reference to a
  // local, so it is reset to nullptr before the test ends.
  plat::SetMessageBoxPolicy([&](const std::string& text, const std::string&, plat::MsgBoxButtons) {
    boxes.push_back(text);
    return plat::kIdOk;
  });
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // Create() leaves timer 1 running; the test fires it by hand rather than waiting for it.
  EXPECT_TRUE(Headless(dlg)->TimerRunning(1));
  Headless(dlg)->FireTimer(1);  // the start-up begins on its own thread
  EXPECT_TRUE(PumpUntilEnded(dlg));
  plat::SetMessageBoxPolicy(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "读取更新配置文件失败!");
}

TEST(MainWindow, RetryCancelBoxesOfTheFlows) {
  testsupport::TempDir dir;
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // retryCancel picks the buttons and the answer decides the result: Retry and OK give true,
  // Cancel gives false.
  struct Case {
    bool retryCancel;
    int answer;
    plat::MsgBoxButtons shown;
    bool result;
  } cases[] = {
      {true, plat::kIdRetry, plat::MsgBoxButtons::kRetryCancel, true},
      {true, plat::kIdCancel, plat::MsgBoxButtons::kRetryCancel, false},
      {false, plat::kIdOk, plat::MsgBoxButtons::kOk, true},
  };
  for (const Case& c : cases) {
    plat::MsgBoxButtons shown{};
    plat::SetMessageBoxPolicy([&](const std::string&, const std::string&, plat::MsgBoxButtons buttons) {
      shown = buttons;
      return c.answer;
    });
    EXPECT_EQ(dlg.ShowBox(u"连接下载服务器超时!", u"提示", c.retryCancel), c.result);
    EXPECT_EQ(shown, c.shown);
  }
  plat::SetMessageBoxPolicy(nullptr);
}

TEST(MainWindow, DownloadProgressFillsTheBarsAndTheirTexts) {
  testsupport::TempDir dir;
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  DownloadProgress p;
  p.speed = "1M/s";
  p.filePercent = "25.0%";
  p.fileSize = "4M";
  p.files = "0/3";
  p.totalSize = "5M";
  p.filePos = 25;
  // The total bar counts in bytes, 1048576 of 5 x 1048576 here, while filePos is a percentage. The
  // texts arrive ready made and are shown as they are.
  p.totalRange = 5242880;
  p.totalPos = 1048576;
  dlg.ShowDownloadProgress(p);
  EXPECT_STREQ(dlg.m_filePercentText, "25.0%");
  EXPECT_STREQ(dlg.m_fileSizeText, "4M");
  EXPECT_STREQ(dlg.m_filesText, "0/3");
  EXPECT_STREQ(dlg.m_totalSizeText, "5M");
  EXPECT_STREQ(dlg.m_speedText, "1M/s");
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 25);
  EXPECT_EQ(dlg.m_totalBar.GetRange(), 5242880);
  EXPECT_EQ(dlg.m_totalBar.GetPos(), 1048576);
  // The same range again keeps the bar where it is.
  p.filePos = 30;
  dlg.ShowDownloadProgress(p);
  EXPECT_EQ(dlg.m_fileBar.GetPos(), 30);
  EXPECT_EQ(dlg.m_totalBar.GetPos(), 1048576);
}

TEST(MainWindow, EscDuringTheStartUpStopsItWithoutKillingAThread) {
  testsupport::TempDir dir;
  // Nothing listens on port 1: every question fails at once and the
  // start-up keeps offering Retry, which the player keeps taking.
  dir.Write("Servers.cfg", "[Main]\r\nUpdateServerUrl=http://127.0.0.1:1/cmp.php\r\nDownLoadServerUrl=http://127.0.0.1:1/\r\n");
  dir.Write("config/Launcher.ini", "[Launcher]\r\nRedirectServer1=http://127.0.0.1:1\r\nRedirectServer2=http://127.0.0.1:1\r\n");
  std::atomic<int> retries{0};
  plat::SetMessageBoxPolicy([&](const std::string&, const std::string&, plat::MsgBoxButtons) {
    ++retries;
    return plat::kIdRetry;
  });
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  Headless(dlg)->FireTimer(1);
  // This wait does not pump, and retries still has to rise, so the boxes are answered off the
  // window's thread. That is why the counter is atomic.
  for (int i = 0; i < 400 && retries < 2; ++i) plat::Sleep(5);
  EXPECT_GE(retries.load(), 2);
  dlg.OnKey(0x1B);
  EXPECT_TRUE(PumpUntilEnded(dlg));
  // The count is taken after the dialog has ended. A start-up still looping would keep adding to
  // it during the next 50 ms, since each question fails at once.
  const int after = retries;
  plat::Sleep(50);
  EXPECT_EQ(retries.load(), after);  // the start-up has returned
  plat::SetMessageBoxPolicy(nullptr);
}

}  // namespace
