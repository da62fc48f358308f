// The chat's traffic with the server and the player: the typed line on its
// way out (trimming, prefixes, debug words, the input history, the world
// channel's confirmation, 68/0 and 68/1), the channel chooser and the filter
// menu, every received message of main 68 (lines, invitations and their
// box, results, broadcasts, timed and preset notices, banner texts), the
// private and group history files, the links of the chat panes with the
// name menu, and the whisper targets.
//
// One record lives with the chat system (`ChatTraffic::Instance()` is null
// outside the in-game stage); the chat system draws, this record talks. The
// state the chat's records hold for it (the view's channel, mask, world box
// and invitations, the chat's input history and whisper targets) stays
// there; what only the traffic needs is here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct InputEvent;
class MsgBox;
class ChatSystem;
class ChatView;
class PopupMenu;

// One queued invitation (68/5).
struct ChatInvite {
  int32_t framesLeft = 250;
  uint8_t kind = 0;
  int32_t inviterId = 0;
  int32_t secondId = 0;
  std::string text;
};

// A player the hero whispers with.
struct WhisperTarget {
  int32_t id = 0;
  char name[20] = {};
};

class ChatTraffic {
 public:
  static constexpr int kWorldChatCost = 10000;
  static constexpr int kInviteFrames = 250;
  static constexpr size_t kMaxWhisperTargets = 100;
  static constexpr size_t kMaxHistory = 5;
  static constexpr size_t kTextBuffer = 4362;  // a typed line, its zero included
  static constexpr uint32_t kAutoReplyGapMs = 60000;
  // The automatic replies' senders are looked over once this many are
  // kept: those answered a minute ago or longer go.
  static constexpr size_t kAutoRepliedLookOver = 1000;
  static constexpr size_t kAutoReplyBuffer = 256;

  static ChatTraffic* Instance();
  // Made and freed with the chat system.
  static void Create(ChatSystem* chat);
  static void Destroy();
  // Once per logic step, before the view's: the invitation box.
  void Update();
  // The view's step: the world-chat box and the first invitation's count.
  void PollWorldChatBox();
  void StepInvitations();

  // --- Input (typed lines, channels, filters) ---
  // A new copy of the text without leading blanks, trailing blanks and runs
  // of 55 blank bytes; empty when nothing is left.
  static std::string TrimInput(const char* text, size_t length);
  // Enter on the chat input: the whole road of a typed line.
  void OnInputEnter(Component* input);
  // Masks and sends 68/1; false for channel 0x80.
  bool SendChat(const char* text, int channel);
  // Every forbidden word of "effect\Forbid.txt" covered by '*'.
  static std::string MaskForbiddenWords(const char* text);
  void ConfirmWorldChat(const char* text);
  // The hot keys' browsing of the typed lines (-1 previous, +1 next).
  void StepHistory(int direction);
  void SendChannelMask();
  void ChooseChannel(int n);                 // component "channle<n>", 1..8
  void ToggleFilterMenu();                   // "screen"
  void ClickFilterCheck(int n);              // "font<n>", 1..9
  static bool FilterCheckOn(int n);          // what check n draws

  // --- Received messages ---
  bool OnChatPacket(const uint8_t* frame, size_t size);
  void SendRequest(int32_t targetId, uint8_t kind);
  void AnswerInvite(uint8_t kind, uint8_t answer, int32_t inviterId);
  void AddInvite(const ChatInvite& invite);
  void OnInviteYes();
  void OnInviteNo();

  // --- History files ---
  // Entries a history file holds at most, and how many of the newest stay
  // when one more comes.
  static constexpr int kHistoryLimit = 2000, kHistoryKept = 1000;
  // History files the ".\\Chat" folder holds at most: a new conversation
  // beyond them deletes the file written to longest ago.
  static constexpr int kHistoryFiles = 1000;
  static void AppendHistory(const char* file, int32_t senderId, int channel, const char* message, int country,
                            const char* senderName, int32_t addresseeId, const char* addresseeName, int width);
  static void AppendPrivateHistory(bool incoming, int32_t senderId, int channel, const char* message, int country,
                                   const char* senderName, int32_t addresseeId, const char* addresseeName,
                                   int width);
  static void AppendGroupHistory(int32_t senderId, int channel, const char* message, int country,
                                 const char* senderName, int32_t addresseeId, const char* addresseeName, int width);

  // --- Links and the name menu ---
  // Mouse events: button 1 left, 0 right; state 0 press.
  bool OnLinkClick(const InputEvent* mouse, const char* data, const char* text);
  bool OnLinkHover(const char* data, int x, int y);
  bool SetNameMenu(int32_t id, const char* name);
  void OnNameMenuItem(int index);

  // --- Whisper targets ---
  void AddWhisperTarget(int32_t id, const char* name);
  void AddWhisperTargetFromLine(const uint8_t* body, size_t size);
  void StartWhisper(const char* name);
  // Focus the input on the private channel (68/0 with the mask) and whisper
  // to the player.
  void WhisperTo(int32_t id, const char* name);

  ChatSystem* chat() const { return chat_; }
  ChatView* view() const;
  int refusals = 0;  // "no" answers this stage; kinds 6 and 7 stop at 5
  std::map<int32_t, uint32_t> autoReplied;  // sender -> time of the last automatic reply
  size_t autoRepliedLookOverAt = kAutoRepliedLookOver;  // twice what a look-over left, at least the constant
  int32_t nameMenuId = 0;
  std::string nameMenuName;
  uint32_t nameMenuTime = 0;
  bool chatClicked = false;  // the mouse is over a chat link this step

 private:
  explicit ChatTraffic(ChatSystem* chat);
  ~ChatTraffic();
  void BindForms();
  void OnLine(const uint8_t* frame, size_t size);
  void OnInvite(const uint8_t* frame, size_t size);
  void UpdateInviteBox();
  void CreateNameMenu();
  void FreeNameMenu();

  ChatSystem* chat_ = nullptr;
  const ChatInvite* shownInvite_ = nullptr;  // the invitation in the box
  bool worldConfirmWanted_ = false;

  Form* channelForm_ = nullptr;  // "chats1"
  Form* inviteForm_ = nullptr;   // "tishikuang"
  Form* nameForm_ = nullptr;     // "pop3"
  PopupMenu* nameMenu_ = nullptr;
};
