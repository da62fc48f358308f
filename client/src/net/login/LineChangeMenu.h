// Moving to another line of the same area while in the game (form
// "xuanxianbate2"): the line list, a five-second countdown, a second
// connection to the new line, the old server's consent (64/46), the swap of
// the two connections, the new line's queue (111/1, 64/43), then 111/3 to
// the old line and 111/4 to the new one. The same path follows the server
// into an instance on another line (108/15) or to a line it names (111/2).
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
class CountdownBar;
class ITCPClient;
class LoginQueueMenu;
class MsgBox;
struct ServerLine;

class LineChangeMenu {
 public:
  static constexpr uint32_t kBoxAutoCloseMs = 20000;
  static constexpr uint32_t kConnectLimitMs = 10000;

  LineChangeMenu();  // registers itself in g_lineChangeMenu
  ~LineChangeMenu();
  void Toggle();
  void Open();
  void Close();
  void Refresh();
  void Confirm();
  void Step();
  bool OnPacket(const uint8_t* frame);
  void BeginChange(int line, bool byId, uint8_t entry);
  void ChangeTo(uint8_t entry);
  void CloseQueue();

  // Run when the new line has let the player in, after the old line's
  // state is dropped (the game reloads the map).
  void (*onChanged)() = nullptr;

  bool isOpen() const { return open_ != 0; }
  bool idle() const { return idle_ != 0; }
  bool swapped() const { return swapped_ != 0; }
  MsgBox* box() const { return box_; }
  LoginQueueMenu* queue() const { return queue_; }
  ServerLine* target() const { return target_; }
  int rememberedLine() const { return rememberedId_; }
  ITCPClient* secondClient() const { return second_; }
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static bool OnTip(Component* c, int x, int y, int alpha, void* user);
  static void OnDrawBar(Component* c, int formX, int formY, int alpha, void* user);
  static void OnQueueBack(ComponentEvent* e, void* user);
  static void OnQueueDone();
  static void OnCountdownEnd(CountdownBar* bar);
  void ShowBox(const char* title, const char* text, int style);
  void SendMove(int lineId);
  void SendArrive();
  void Swap();
  void TransferLost();
  void QueueBack();
  void QueueDone();
  int RowIndex(const Component* c) const;

  CountdownBar* countdown_ = nullptr;
  bool countdownEnded_ = false;
  int selected_ = 0;
  Form* form_ = nullptr;
  LoginQueueMenu* queue_ = nullptr;
  Component* buttons_[10] = {};
  Component* markers_[10] = {};
  Component* bars_[10] = {};
  Sprite* barSprites_[4] = {};
  uint8_t open_ = 0;
  uint8_t idle_ = 1;
  MsgBox* box_ = nullptr;
  int boxStyle_ = 0;
  uint32_t boxCreated_ = 0;
  ITCPClient* second_ = nullptr;
  ServerLine* target_ = nullptr;
  int rememberedId_ = -1;
  uint32_t connectStart_ = 0;
  uint8_t swapped_ = 0;
  uint8_t entry_ = 0;
};
extern LineChangeMenu* g_lineChangeMenu;
