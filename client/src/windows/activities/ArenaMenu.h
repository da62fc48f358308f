// The arena (form "tournament"): the signed-up players the server sends
// (86/1 count, 86/2 entries) on pages of nine, sign-up (86/3) and the
// request for the betting window (86/7). The betting window ("leitai")
// shows the coming match (86/8) and bets on a side (86/9).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;

struct ArenaEntry {
  uint32_t first = 0, second = 0;  // stored as received
  uint8_t number = 0;              // shown as number + 1
  std::string name;
};

class ArenaBetWindow {
 public:
  static ArenaBetWindow* Create();
  // 86/8: two names of 20 bytes, two levels, then four unaligned int32.
  void Fill(const uint8_t* body, size_t length);
  static void Destroy(ArenaBetWindow* w);
  Form* form = nullptr;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  void Bet(uint8_t side, const char* amountName);
};

class ArenaMenu : public HolderWindow {
 public:
  static constexpr int kRows = 9;
  ArenaMenu() : HolderWindow("ArenaMenu") {}
  ~ArenaMenu() override;
  static ArenaMenu* Create();
  // The messages of main 86 other than sub 1 (the holder hands 86/1 to SetCount).
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Take(const uint8_t* frame, size_t size) override { return OnPacket(frame, size); }
  bool Update() override { return !closed; }
  void SetCount(uint32_t count);
  void SetPage(int page);
  int LastPage() const;
  static void Destroy(ArenaMenu* w) { delete w; }

  Form* form = nullptr;
  std::vector<ArenaEntry> entries;
  uint32_t count = 0;
  int page = 0;
  bool closed = false;
  ArenaBetWindow* bet = nullptr;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
};
