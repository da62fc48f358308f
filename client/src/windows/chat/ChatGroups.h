// Chat groups: server-kept circles of up to twenty players talking on chat
// channel 10. The list (owned by the main HUD) keeps the groups the player
// belongs to, each with its window "qunliao%d" (members, chat pane, input,
// emotes, history file ".\Chat\Group_%d") and the member popup "pop5". The
// server drives it with main 153; group lines reach it from the chat.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ChatLine;
struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
class RichTextBox;
class EmotePanel;
class DialogHelper;
class PopupMenu;
class InputDialog;
class MsgBox;
class ChatGroupMenu;

struct ChatGroupMember {
  uint32_t id = 0;
  char name[16] = {};
  uint8_t online = 0;
};

struct ChatGroup {
  uint32_t id = 0;  // the creator's id
  std::vector<ChatGroupMember*> members;
  char name[16] = {};
  ChatGroupMenu* window = nullptr;
  uint8_t newMessage = 0;
  uint8_t blocked = 0;
};

class ChatGroupMemberMenu {
 public:
  static ChatGroupMemberMenu* Create();
  static void Destroy(ChatGroupMemberMenu* m);
  void Open(ChatGroupMenu* window, int member);
  void Close();
  void OnItem(int index);
  void Update();
  bool IsOpen() const { return list != nullptr; }

  Form* form = nullptr;
  ChatGroupMenu* window = nullptr;
  int member = -1;
  PopupMenu* list = nullptr;
  InputDialog* pendingInput = nullptr;
  MsgBox* pendingConfirm = nullptr;
  uint32_t confirmGroup = 0, confirmMember = 0;
  uint32_t inputGroup = 0;
};

class ChatGroupMenu {
 public:
  static constexpr int kMemberRows = 15;
  static ChatGroupMenu* Create(const char* formName);
  static void Destroy(ChatGroupMenu* w);
  static void Open(ChatGroupMenu* w, uint32_t groupId);
  void AddLine(const ChatLine* line);
  void UpdateScrollBars(int mouseX, int mouseY);
  void Send();
  void ToggleHistory();

  DialogHelper* dialog = nullptr;
  ChatGroup* group = nullptr;
  Component* memberSlots[kMemberRows] = {};
  Component* historyParts[6] = {};
  Form* form = nullptr;
  Component* input = nullptr;
  Component* chatPane = nullptr;
  EmotePanel* emotePanel = nullptr;
  RichTextBox* chatText = nullptr;
  RichTextBox* historyText = nullptr;
  ScrollBar* chatScroll = nullptr;
  ScrollBar* memberScroll = nullptr;
  ScrollBar* historyScroll = nullptr;
  int selectedMember = -1;
  uint8_t historyShown = 0;
  uint32_t groupId = 0;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnMemberEvent(ComponentEvent* e, void* user);
  static void DrawPane(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawMember(Component* c, int formX, int formY, int alpha, void* user);
};

class ChatGroupList {
 public:
  static constexpr size_t kMaxMembers = 20;

  static ChatGroupList* Create();
  static void Destroy(ChatGroupList* list);
  void Init() {}
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's list, or null outside the game stage.
  static ChatGroupList* Instance();
  // Main 153 (the character's chain): true for subs 0..4 and 6..8.
  static bool OnPacket(const uint8_t* frame, size_t size);
  // A channel-10 line for its group (the list takes the line).
  static void AddMessage(ChatLine* line, int32_t senderId, int32_t groupId);
  static void OpenWindow(ChatGroup* group);
  // Every group freed and its row dropped (a line change).
  static void Clear();
  static const std::vector<ChatGroup*>& Groups();
  static ChatGroup* Find(uint32_t id);
  static int IndexOf(const ChatGroup* group);

  ChatGroupMemberMenu* memberMenu = nullptr;
  std::vector<ChatGroup*> groups;

 private:
  ChatGroup* NewGroup(uint32_t id, const char* name);
  void RemoveGroup(ChatGroup* group);
};
