// The reward draws of main 126, opened by the server and animated here
// while the server decides: the lucky wheel (form "jiangli", 25 cells, up to
// 16 of them closed for gold ingots before the spin; the pointer runs until
// stopped and slows down onto the cell the server names) and the dice
// (form "xingyun", a runner on a track of 20 or 12 places that slows down
// onto the server's place and closes the window). Both live in slots of the
// NPC-service holder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;

struct LotteryReward {
  uint16_t kind = 0;  // 1 item, 2 experience, 3 skill experience, 4 money, 5 prestige, 6 merit
  uint32_t value = 0;
  uint32_t extra = 100;
};

class JiangliMenu : public HolderWindow {
 public:
  static constexpr int kCells = 25;
  static constexpr int kMostClosed = 16;
  static constexpr float kStartSpeed = 0.015f;  // cells per millisecond
  static constexpr float kRunSpeed = 0.03f;

  // From the 126/4 payload.
  static JiangliMenu* Create(const uint8_t* payload, size_t size);
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~JiangliMenu() override;

  // The ingots closing one more cell costs in all, with n cells closed.
  static int CostWith(int closedCount);
  int ClosedCount() const;
  void OnCloseCell();
  void OnReset();
  void OnStart();
  void OnStop();
  // The pointer has stopped: 126/6 and "close" shown.
  void Stop();
  void Close();

  Form* form = nullptr;
  int state = 0;  // 0 idle, 1 spinning, 3 slowing, 2 stopped
  double position = 1.0;
  double remaining = 0;
  double speed = kStartSpeed;
  double rate = 0;  // the slowing down per millisecond
  uint32_t lastUpdate = 0;
  int selected = -1;
  bool closed[kCells] = {};
  MsgBox* box = nullptr;
  LotteryReward rewards[kCells];

 private:
  JiangliMenu() : HolderWindow("JiangliMenu") {}
  void SetYuanbao(int value);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnCell(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawLabel(Component* c, int formX, int formY, int alpha, void* user);
  static bool ShowTip(Component* c, int rightX, int topY, int alpha, void* user);
};

class XingyunMenu : public HolderWindow {
 public:
  // From the 126/0 payload.
  static XingyunMenu* Create(const uint8_t* payload, size_t size);
  bool Update() override;
  bool Take(const uint8_t* frame, size_t size) override;
  ~XingyunMenu() override;

  void OnRoll();
  // The run has ended: 126/2, the form closed, the interface unlocked, 126/3.
  void Finish();
  void Close();

  Form* form = nullptr;
  int runnerA = 1;   // 1..20
  int runnerB = 21;  // 21..32
  int stepsToGo = 0;
  int state = 1;  // 0 free run, 1 ready, 2 free run after asking, 3 slowing
  bool done = false;
  bool open = false;
  uint8_t kind = 0;  // 1 runner A, 2 or 6 runner B
  LotteryReward rewards[12];
  // The slowing down: frames since the last step, steps taken, frames per step.
  int framesSinceStep = 0;
  int stepsTaken = 0;
  int framesPerStep = 1;

 private:
  XingyunMenu() : HolderWindow("XingyunMenu") {}
  void StepA() { runnerA = runnerA >= 20 ? 1 : runnerA + 1; }
  void StepB() { runnerB = runnerB >= 32 ? 21 : runnerB + 1; }
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool ShowTip(Component* c, int rightX, int topY, int alpha, void* user);
};
