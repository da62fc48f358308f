// The newbie reward window (form "xinshoujiangli"): the gift the server
// holds for a new character, the countdown until it may be taken, and the
// claim (64/136) and discard (64/137) buttons, enabled once the server says
// the gift is ready. The HUD makes it with itself; the character's messages
// feed it; the HUD's countdown button (form "xinshoujiangdb") goes with it.
// The gift in hand is kept once per process, so the countdown button reads
// it too.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class XinshoujiangliMenu {
 public:
  static XinshoujiangliMenu* Create();
  static void Destroy(XinshoujiangliMenu* w);
  void Update() {}
  bool OnPacket(const uint8_t*) { return false; }
  // Opens the form when it is closed, closes it when open (the chest button).
  static void Toggle();
  // Closes the form when it is open (the game menu and the line change do).
  static void Close();

  // The server's gift (index, item template, seconds to wait): stored, the
  // countdown button shown, the HUD's "takegoosTime" closed.
  static void Open(uint8_t index, int32_t item, int32_t seconds);
  // The gift may be taken: both buttons enabled, a sound, the window flashes.
  static void MakeReady();
  // The server's next gift after a claim: buttons disabled, the countdown anew.
  static void Take(uint8_t index, int32_t item, int32_t seconds);
  // All three zero close the form; otherwise the countdown starts.
  static void SetGift(uint8_t index, int32_t item, int32_t seconds);
  // As SetGift, but an all-zero gift also closes the countdown button and
  // the values are stored in any case.
  static void Reset(uint8_t index, int32_t item, int32_t seconds);
  // Forgets the gift (a new game stage).
  static void ResetGift();
  // Milliseconds until the gift may be taken (0 once ready, negative past
  // the deadline).
  static int64_t RemainingMs(uint32_t now);
  // The countdown's caption at this moment.
  static void CountdownText(uint32_t now, char* out, int size);

  static uint8_t giftIndex;
  static int32_t giftItem, waitSeconds;
  static uint32_t startTime;  // the clock's milliseconds
  static bool ready;
  static bool claimable;

  Form* form = nullptr;
  Component* icon = nullptr;       // "w1"
  Component* countdown = nullptr;  // "s01"

 private:
  static void SetButtons(bool enabled);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipIcon(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawCountdown(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawNextIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipNextIcon(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawNextTime(Component* c, int formX, int formY, int alpha, void* user);
};
