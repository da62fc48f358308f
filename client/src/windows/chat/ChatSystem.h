// The chat as the interface toolkit sees it: its input edit box, the
// operation that hides its input forms and the system lines. Only that much
// exists so far.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Component;

// One system line as it was asked for.
struct SystemLine {
  int kind;
  bool force;
  std::string text;
};

class ChatSystem {
 public:
  // The chat's input edit box, null while the chat has none.
  static Component* InputBox();
  static void SetInputBox(Component* box);
  // Shows or hides the chat forms; false closes the input forms at once.
  static void Show(bool flag);
  // How often Show(false) was asked (the input forms do not exist yet).
  static int HideRequests();

  // The game stage's fourth step: nothing is taken until the chat is built.
  static bool OnChatPacket(const uint8_t* frame, size_t size);
  // A system text by kind (0 plain, 1 chat line, 3 screen notice, 4 notice,
  // 5 big screen notice); force shows it past the player's filter. Outside
  // text goes in as a "%s" argument, never as the format. The lines are
  // kept (the last 1000) until the chat panes exist.
  static void ShowSystemMessage(const char* format, int kind, int force, ...) __attribute__((format(printf, 1, 4)));
  static const std::vector<SystemLine>& SystemLines();
  static void ClearSystemLines();
};

// The chat-group list of the main HUD (main 153).
class ChatGroupList {
  INERT_WINDOW(ChatGroupList)

 public:
  static bool OnPacket(const uint8_t* frame, size_t size);
};

// The title list window (64/66..68).
class TitleListMenu {
  INERT_WINDOW(TitleListMenu)

 public:
  static void TakeList(const uint8_t* payload, size_t size);
  static void SetTitle(uint16_t id, int32_t value);
  static void RemoveTitle(uint16_t id);
};

// The timed system-notice loop: learns the level at each level-up.
class SystemNoticeLoop {
 public:
  static void SetLevel(int level);
};
