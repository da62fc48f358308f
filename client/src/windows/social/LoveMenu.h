// The partner list "love": players the server proposes (65/86), one row
// each (level, name, job, sex); "ok" asks the chosen one to be a friend.
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
struct ComponentEvent;
struct ScrollBar;
class ListBox;

class LoveMenu {
 public:
  static constexpr int kRows = 12;
  static constexpr size_t kEntrySize = 23;
  static LoveMenu* Create();
  static void Destroy(LoveMenu* m);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's window (the map's player messages reach it through these).
  static void SetCandidates(const uint8_t* payload, size_t size);
  static void Open();
  static void Fill(LoveMenu* m, const uint8_t* payload, size_t size);
  static void Open(LoveMenu* m);
  static void Close(LoveMenu* m);
  static void Toggle(LoveMenu* m);

  Form* form = nullptr;
  ListBox* list = nullptr;
  ScrollBar* scroll = nullptr;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
};
