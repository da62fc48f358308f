// The whisper popup "chatm": a small window just above the chat panes that
// keeps whisper conversations, the most recent first, three tabs in view.
// A tab click shows its conversation and starts a whisper to its partner;
// "closeb" ends the shown conversation; "suoding" locks the form in place.
// The private chat window does this job in the game, so the HUD does not
// make one; an owner would offer it every whisper line.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/windows/chat/ConversationHistory.h"

struct ChatLine;
struct Component;
struct ComponentEvent;
struct Form;
struct ScrollBar;
class RichTextBox;

class PrivateChatMenu {
 public:
  static constexpr int kTabs = 3;

  static PrivateChatMenu* Create();
  static void Destroy(PrivateChatMenu* menu);
  // One whisper line (the menu keeps a copy of what it shows; the caller
  // keeps the line). id: the addressee given with the line.
  static void AddMessage(PrivateChatMenu* menu, const ChatLine* line, const char* name, int32_t id);
  // "close": closes the form, or opens it and clears the unread mark.
  static void Toggle(PrivateChatMenu* menu);

  Form* form = nullptr;
  Component* tabLeft = nullptr;   // "z"
  Component* tabRight = nullptr;  // "y"
  Component* logArea = nullptr;   // "chatlog"
  Component* tabs[kTabs] = {};    // "man1".."man3"
  Component* lockButton = nullptr;  // "suoding"
  ScrollBar* scroll = nullptr;
  std::vector<PrivateConversation*> conversations;
  PrivateConversation* current = nullptr;
  int32_t tabOffset = -1;  // -1 until the first message
  uint8_t unread = 0;
  int32_t lastPeerId = 0;

 private:
  void MakeCurrent(PrivateConversation* c);
  void CloseCurrent();
  void SelectTab(int n);
  void UpdateArrows();
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawTab(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawLog(Component* c, int formX, int formY, int alpha, void* user);
};
