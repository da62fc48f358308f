// The recall window (form "zhaohui"): the player drops a bag item into its
// slot, picks one of two pages and types a number, and the client sends the
// recall request (65/112). The HUD makes it with itself; the server opens it
// with 65/113. The chosen item and page survive a close.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class ZhaohuiMenu {
 public:
  static ZhaohuiMenu* Create();
  static void Destroy(ZhaohuiMenu* w);
  void Show();
  void Update() {}
  bool OnPacket(const uint8_t*) { return false; }
  void SelectPage(int page);
  // The "ok" button: checks the number and sends the request.
  void Submit();

  Form* form = nullptr;
  int32_t serial = -1;  // the chosen bag item; -1 none
  uint8_t page = 0;
  Component* number = nullptr;  // "num"

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawItem(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipItem(Component* c, int rightX, int topY, int alpha, void* user);
};
