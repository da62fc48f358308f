// The big-or-small dice table (form "gamble", main command 81): the banker
// stakes ("start", 81/5), the others bet on big or small ("bonbig",
// "bonsmall", 81/9); the server rolls two dice (81/8) and settles. The
// window shows what the server sends and forwards stakes and bets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct ComponentEvent;
class MsgBox;

class Gamblememu : public HolderWindow {
 public:
  Gamblememu() : HolderWindow("Gamblememu") {}
  ~Gamblememu() override;
  // The record without a form; the message goes to OnPacket.
  static Gamblememu* Create(const uint8_t* frame, size_t size);
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Take(const uint8_t* frame, size_t size) override { return OnPacket(frame, size); }
  bool Update() override { return !done; }
  static void Destroy(Gamblememu* w) { delete w; }

  Form* form = nullptr;  // null while not shown
  uint32_t created = 0;
  bool done = false;
  MsgBox* box = nullptr;

 private:
  void Seat(bool banker);
  // The reset of the form; buttons: also show "bonbig" and "bonsmall".
  void Reset(bool showStart, bool buttons);
  // Reset, close, forget the form and set the done flag.
  void End(bool buttons);
  void Reveal(int32_t first, int32_t second);
  void Stake(int sub, int side);
  void ShowBox(const char* title, const char* text);
  static void OnButton(ComponentEvent* e, void* user);
};
