// The received-notes window "getface": six notes a page, each with its
// item's icon, its text and two answer buttons.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class GetfaceMenu {
 public:
  static constexpr int kRows = 6;
  static GetfaceMenu* Create();
  static void Destroy(GetfaceMenu* m);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle();
  static void Refresh();

  uint8_t page = 0;
  Form* form = nullptr;
  uint8_t open = 0;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipIcon(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
};
