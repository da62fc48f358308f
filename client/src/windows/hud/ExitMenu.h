// The exit window: the player confirms leaving the game (mode 0 quit, 1 back
// to the login screen, 2 back to the character selection) and a five-second
// countdown, still cancellable, then leaves that way. While the player
// decides it shows the game's activities of "data\ActTrack.ini": the form
// "exit" a grid of today's or tomorrow's activities, the form
// "dangqianhuodong" the activities running now, one per page. Mode 3 only
// browses (no "exit" or "back"); the HUD opens it for characters of level 30
// or more entering the game.
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct TrackedActivity;
class CountdownBar;
class PageGroup;

// Whether leaving the game stage closes the connection to the game server;
// the back-to-character-selection countdown clears it (the server answers
// over the open connection with the character list).
extern uint8_t& g_disconnectOnLeave;

class ExitMenu {
 public:
  static constexpr int kGridIcons = 9;

  // The HUD's window: made with the HUD (reading the activity table),
  // freed with it. Open, Update and Free act on it; without one they do
  // nothing.
  static ExitMenu* Create();
  static ExitMenu* Current();
  static void Open(int mode, int tab);
  // The leaving the player already confirmed elsewhere (the close question
  // of the game window): the window in that mode with its "exit" pressed.
  static void OpenConfirmed(int mode);
  // Once a frame in the game: the countdown, and the leaving when it ends.
  static void Update();
  static void Free();
  // The window or its countdown is on show.
  static bool IsOpen();
  static int OpenKind();
  // When the last 64/143 went out (the process clock; 0: none yet).
  static uint32_t lastLeaveNotice;

  void OpenWindow(int mode, int tab);
  void CloseCurrent();
  void FillDayList(bool tomorrow);
  void FillRunningList();
  void SetGridPage(int page);
  void ShowActivityPage(int page);
  void SelectIcon(int index);
  int GridPageCount() const { return static_cast<int>(dayList.size()) / kGridIcons + 1; }
  Form* ShownForm() const { return showActivities ? activityForm : scheduleForm; }
  // The window's hour and minute: the HUD clock's caption, else the local clock.
  static void CurrentTime(int* hour, int* minute);

  Form* scheduleForm = nullptr;
  Form* activityForm = nullptr;
  std::vector<const TrackedActivity*> dayList;
  std::vector<const TrackedActivity*> runningList;
  PageGroup* dayTabs = nullptr;
  Component* nameText = nullptr;
  Component* timeText = nullptr;
  Component* descText = nullptr;
  Component* npcText = nullptr;
  Component* activityPageText = nullptr;
  Component* gridPageText = nullptr;
  int32_t selected = -1;
  CountdownBar* countdown = nullptr;
  uint8_t mode = 0;
  int32_t gridPage = 1;
  int32_t activityPage = 1;
  uint8_t showActivities = 1;
  uint8_t countdownEnded = 0;
  uint32_t countdownStartedAt = 0;

 private:
  void Destroy();
  void OnExitClick();
  void OnCloseClick();
  void StopCountdown();
  void Step();
  static void SendLeaveNotice();
  static void SendCloseNotice();
  static void OnCountdownEnd(CountdownBar* bar);
  static void Leave(int mode);
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnIconEvent(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int x, int y, int alpha, void* user);
  static void DrawDescription(Component* c, int formX, int formY, int alpha, void* user);
  static void OnTabChanged(int page, void* user);
  int IconIndex(Component* c) const;
};
