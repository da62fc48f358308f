// The four gem windows: socket punching ("zhuangbeidakong"), gem inlay
// ("baoshixiangqian"), gem replacement ("baoshitihuan") and gem removal
// ("baoshizhaichu"). Equipment in "zhuangbei", the punch gem or removal tool
// ("gongju") or the gem ("baoshi"), a lucky item or the replacement token
// ("xingyun"); the replacement and removal windows choose a socket by a
// double click on it. The request is an item message of main 73 and the
// server answers with the items' changes, which the sockets "open1".."open5"
// show on every idle update. The character runs their updates; below level
// 30 "start" is disabled.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

struct ComponentEvent;

class GemWindow : public ForgeWindow {
 public:
  ~GemWindow() override;
  void Build() override;
  bool Update() override;
  void Close() override;
  void Dismiss() override;
  bool ReturnItem() override;
  // 0 equipment, 1 the gem or punch gem, 2 lucky item, 3 not usable, 4 full.
  virtual int ClassifyItem(Item* item) const = 0;
  virtual void RefreshHint() = 0;
  // The refusal text, or null when the confirm box may open.
  virtual const char* Check(char* question, size_t size) const = 0;
  void GiveBackAll();
  // Everything but the equipment goes back, and the socket choice is reset.
  void GiveBackMaterials();
  void RefreshSockets();
  void StartClick();
  void CancelClick();
  // The luck of the lucky item: its maximum durability / 100.
  int Luck() const;

  Item* equipment = nullptr;
  Item* punchGem = nullptr;  // the socket window's punch gem (taken out)
  uint32_t gem = 0;          // the inlay window's gem (one unit reserved)
  uint32_t lucky = 0;        // one unit reserved
  Item* remover = nullptr;   // the removal window's tool (taken out)
  uint32_t toolGem = 0;      // the replacement window's token (taken out of the cells)
  int chosen = -1;           // the socket chosen by a double click, 0-based
  forge::ProgressTimer progress;
  forge::Hint hint;
  bool confirmPending = false;
  MsgBox* confirm = nullptr;
  int shownSockets = 0;
  uint32_t shownGems[5] = {};
  forge::MallStrip strip;

 protected:
  GemWindow(int ownTab, uint8_t requestSub, const char* working, const char* cancelled)
      : ForgeWindow(ownTab), sub_(requestSub), working_(working), cancelled_(cancelled) {}
  Item* Find(uint32_t serial) const;
  bool HasGem() const;
  // The materials the request needs besides the equipment are held.
  virtual bool Ready() const { return HasGem(); }
  virtual void Place(int kind, Item* item) = 0;
  virtual uint32_t GemSerial() const = 0;
  // The request's third field: the lucky item, or the chosen socket.
  virtual uint32_t LastField() const;
  virtual const char* ConfirmTitle() const { return "确定镶嵌"; }
  // Puts an equipment into "zhuangbei", the old one going back.
  void PlaceEquipment(Item* item);
  uint8_t sub_;
  const char* working_;
  const char* cancelled_;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawSocket(Component* c, int formX, int formY, int alpha, void* user);
  static bool SocketTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawHint(Component* c, int formX, int formY, int alpha, void* user);
  static void OnSocket(ComponentEvent* e, void* user);
  Item* SlotItem(const char* name) const;
  void SendRequest();
};

class EquitBurrow : public GemWindow {
 public:
  EquitBurrow() : GemWindow(7, 74, "正在打孔,请等待...", "打孔已经取消") {}
  int ClassifyItem(Item* item) const override;
  void RefreshHint() override;
  const char* Check(char* question, size_t size) const override;

 private:
  void Place(int kind, Item* item) override;
  uint32_t GemSerial() const override;
  const char* ConfirmTitle() const override { return "确定打孔"; }
};

class EquitEnchase : public GemWindow {
 public:
  EquitEnchase() : GemWindow(8, 73, "正在镶嵌,请等待...", "镶嵌已经取消") {}
  int ClassifyItem(Item* item) const override;
  void RefreshHint() override;
  const char* Check(char* question, size_t size) const override;

 private:
  void Place(int kind, Item* item) override;
  uint32_t GemSerial() const override { return gem; }
};

class EquitChange : public GemWindow {
 public:
  EquitChange() : GemWindow(12, 107, "正在镶嵌,请等待...", "镶嵌已经取消") {}
  int ClassifyItem(Item* item) const override;
  void RefreshHint() override;
  const char* Check(char* question, size_t size) const override;

 private:
  void Place(int kind, Item* item) override;
  uint32_t GemSerial() const override { return gem; }
  uint32_t LastField() const override { return static_cast<uint32_t>(chosen); }
};

class EquitExtirpate : public GemWindow {
 public:
  EquitExtirpate() : GemWindow(9, 82, "正在摘除,请等待...", "摘除已经取消") {}
  int ClassifyItem(Item* item) const override;
  void RefreshHint() override;
  const char* Check(char* question, size_t size) const override;

 private:
  bool Ready() const override { return remover != nullptr; }
  void Place(int kind, Item* item) override;
  uint32_t GemSerial() const override;
  uint32_t LastField() const override { return static_cast<uint32_t>(chosen); }
  const char* ConfirmTitle() const override { return "确定摘除"; }
};
