// The bounty board (form "xuanshang"): players post a bounty on another
// player by name, see the open bounties ten to a page (highest first),
// accept a hunt or raise a bounty. The NPC-service holder makes it when the
// server opens the board, offers it main 84, steps it each frame and frees
// it once its update reports it closed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
class MsgBox;
class InputDialog;

struct WantedEntry {
  uint32_t targetId = 0;
  uint32_t bounty = 0;
  uint32_t elapsed = 0;  // 40-ms units since posting
  uint8_t online = 0;
  std::string name;
};

class WantedMenu {
 public:
  static constexpr int kRows = 10;
  static WantedMenu* Create();
  static void Destroy(WantedMenu* w);
  // False once "close" was clicked.
  static bool Update(WantedMenu* w);
  // Main 84; 84/6 shows its box and is left for the holder's chain.
  static bool OnPacket(WantedMenu* w, const uint8_t* frame, size_t size);

  // "%d天%d小时%d分%d秒" left of the seven days, and the detail text.
  static std::string TimeLeft(uint32_t elapsed);
  static std::string Detail(const WantedEntry& e);
  // The money of the bag and the warehouse.
  static int64_t PlayerMoney();

  const std::vector<WantedEntry>& entries() const { return entries_; }
  int page() const { return page_; }
  uint32_t selectedId() const { return selectedId_; }
  MsgBox* box() const { return box_; }
  InputDialog* raiseInput() const { return raiseInput_; }
  Form* form() const { return form_; }

 private:
  void SetPage(int n);
  void Post();
  void ShowNotice(const char* title, const char* text);
  void OnRow(int row);
  const WantedEntry* RowEntry(int row) const;
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawMoney(Component* c, int formX, int formY, int alpha, void* user);
  Form* form_ = nullptr;
  MsgBox* box_ = nullptr;
  InputDialog* raiseInput_ = nullptr;
  uint32_t selectedId_ = 0;
  std::vector<WantedEntry> entries_;
  int32_t page_ = 0;
  uint8_t closed_ = 0;
  int32_t canAccept_ = 1;
};
