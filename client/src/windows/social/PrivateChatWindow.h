// The private chat window "chatWindow": every whisper the chat shows, sent
// or received, is filed under the other player; four tabs show the
// conversations (most recent first), the selected one fills the chat pane,
// a second pane shows the conversation's history file ".\Chat\Private_%d",
// and text typed in "input" goes out as a whisper to the partner.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ConversationHistory.h"
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ChatLine;
struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
class RichTextBox;
class EmotePanel;
class DialogHelper;

// The spaces of a chat text trimmed (see ChatTraffic::TrimInput): null when
// nothing is left, else a new copy the caller frees with delete[].
char* TrimChatText(const char* text);

class PrivateChatWindow {
 public:
  static constexpr int kTabs = 4;
  static constexpr uint32_t kDoubleClickMs = 500;
  // At most as many conversations as the Chat folder keeps history files:
  // a new partner beyond them closes the conversation spoken in longest
  // ago (never the one on show). Each conversation's text keeps what its
  // box shows and scrolls back to (the box drops its oldest lines).
  static constexpr int kMaxConversations = 1000;

  static PrivateChatWindow* Create();
  static void Destroy(PrivateChatWindow* w);
  void Init() {}
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's window (none outside the game stage).
  static PrivateChatWindow* Instance();
  static bool IsOpen();
  static void FocusEdit();
  // A whisper waits in the closed window (the chat's whisper icon).
  static bool Waiting();
  static void Toggle();
  // A private chat line, received or sent, for the conversation with the
  // partner (the window takes the line).
  static void OnMessage(ChatLine* line, const char* partnerName, int32_t recvId);
  // The friend list's "chat": opens the window when closed and starts or
  // brings forward the conversation.
  static void OpenFromFriends(int32_t id, const char* name);

  void OpenConversation(const char* name, int32_t id);
  void CloseAt(int index);
  void UpdateArrows();

  Form* form = nullptr;
  DialogHelper* dialog = nullptr;
  Component* input = nullptr;
  Component* leftArrow = nullptr;
  Component* rightArrow = nullptr;
  Component* chatPane = nullptr;
  Component* tabs[kTabs] = {};
  ScrollBar* chatScroll = nullptr;
  EmotePanel* emotePanel = nullptr;
  std::vector<PrivateConversation*> conversations;
  PrivateConversation* current = nullptr;
  int tabOffset = 0;
  int32_t lastRecvId = 0;
  int waiting = 0;
  Component* historyParts[6] = {};
  RichTextBox* historyBox = nullptr;
  ScrollBar* historyScroll = nullptr;
  uint8_t historyShown = 0;
  // The conversation of the last tab clicked: the first until a tab is
  // clicked, so "记录" shows the front conversation's history at once.
  int clickedTab = 0;
  uint32_t lastTabClick = 0;
  bool tabClicked = false;

 private:
  // The conversations by partner id (for equal ids, the front-most).
  std::unordered_map<int32_t, PrivateConversation*> byPartner_;

  void MakeCurrent(PrivateConversation* c);
  void CloseCurrent();
  void Send();
  void ToggleHistory();
  int IndexOf(const PrivateConversation* c) const;
  // The conversation with that partner taken out of the list (found through
  // the index), or null.
  PrivateConversation* Take(int32_t partnerId);
  // The conversation put first (and indexed); past the bound the last one
  // but the current goes.
  void PutFirst(PrivateConversation* c);
  // Takes the conversation at index out of the list and the index and frees it.
  void FreeAt(int index);
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawTab(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPane(Component* c, int formX, int formY, int alpha, void* user);
};
