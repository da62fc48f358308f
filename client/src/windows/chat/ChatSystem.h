// The in-game chat: one record, made when the game stage starts and freed
// when it ends (g_chatSystem in between), owning the chat view with its two
// panes, the input form "Chat1" and its pickers, and the notice panels. It
// is also the one way every subsystem reports a text to the player:
// ShowSystemMessage sends a formatted text, by kind, to one of the HUD's
// logs, a notice panel or, as a shout, to the chat.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/CacheMessage.h"
#include "client/src/windows/chat/NoticePanel.h"
#include "client/src/windows/chat/ChatGroups.h"
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct Sprite;
struct InputEvent;
struct ChatLine;
class ChatView;
class EmotePanel;
class MagicFacePanel;
// The traffic half of the chat (input, invitations, links, whisper targets).
class ChannelMenu;
class InviteBox;
class NameMenu;
struct WhisperTarget;

// Chat channels: one byte on the wire and in every line.
enum ChatChannel : uint8_t {
  kChannelCountry = 0,
  kChannelFamily = 1,
  kChannelTeam = 2,
  kChannelWhisper = 3,
  kChannelSay = 4,
  kChannelBattle = 5,
  kChannelWorld = 6,
  kChannelSystem = 7,
  kChannelSystem2 = 8,
  kChannelShout = 9,
  kChannelGroup = 10,
  kChannelHall = 11,
  kChannelHidden = 128,
};
// The name on the channel button ("" for 8, 9, 10 and channels past 11).
const char* ChatChannelName(int channel);

// One system line as it was asked for (what reached the player).
struct SystemLine {
  int kind;
  bool force;
  std::string text;
};

// System message kinds.
enum SystemMessageKind : uint8_t {
  kSystemLog = 0,
  kItemLog = 1,
  kSystemNotice = 2,
  kWarLog = 3,
  kCentreLog = 4,
  kCentreLogRed = 5,
  kShout = 6,
};

class ChatSystem {
 public:
  // A formatted system message fits this buffer (longer ones are cut).
  static constexpr size_t kMessageBuffer = 4362;

  // The game stage's init and exit (which keep and clear g_chatSystem).
  static ChatSystem* Create();
  static void Destroy(ChatSystem* chat);
  // Each logic step; true when the mouse event fell on a link of the main
  // pane (the stage then drops it).
  bool Update(int mouseX, int mouseY, InputEvent* mouseEvent);
  // The stage's draw step: the panes before the HUD, the link tooltip after.
  void Draw();
  void LayoutMainPane();

  // A printf-style system text by kind (SystemMessageKind); kind 0 is
  // dropped while auto-play runs unless force is set. Outside text goes in
  // as a "%s" argument, never as the format. Nothing without g_chatSystem.
  static void ShowSystemMessage(const char* format, int kind, int force, ...) __attribute__((format(printf, 1, 4)));
  static void ShowSystemMessageV(const char* format, int kind, int force, va_list args);
  // The same with a server time stamp (seconds) and a badge for shouts;
  // kind 3 (not 0) is the one dropped under auto-play.
  static void ShowTimedMessage(const char* format, int kind, uint32_t time, int badge, int force, ...)
      __attribute__((format(printf, 1, 6)));
  // A fixed text by number (5..215; others empty), kinds 0..5.
  static void ShowPresetMessage(int id, int kind);
  static void ShowServerPresetMessage(int id, int kind);

  // Every system text that reached a destination (the last 1000), and the
  // ones asked for while there was no chat: what the player was told.
  static const std::vector<SystemLine>& SystemLines();
  static void ClearSystemLines();

  // The chat's input edit box ("chatArea"), null while there is no chat.
  static Component* InputBox();
  static void SetInputBox(Component* box);
  // true opens "Chat1"; false closes "chats1" and "Chat1" when open.
  static void Show(bool flag);
  // How often Show(false) was asked.
  static int HideRequests();
  // Gives the edit focus to "chatArea" and opens "Chat1".
  static void FocusInput();

  // The game stage's chain: main 68 (defined by the traffic half).
  static bool OnChatPacket(const uint8_t* frame, size_t size);

  // Adds a built line to the view (frees it without a chat).
  static void AddLine(ChatLine* line);

  // The main pane's link operations (defined by the traffic half): a mouse
  // event on a link (its data, its shown text) and the hover of a link.
  // inputState: 0 without a mouse event, else ChatMouseState of the event.
  static int OnLinkClick(int inputState, intptr_t data, const char* text, intptr_t chat, intptr_t unused);
  static void OnLinkHover(intptr_t data, int x, int y, intptr_t chat, intptr_t unused);

  // ---- the record ----
  ChatView* view = nullptr;
  Form* chatForm = nullptr;          // "Chat1"
  Component* channelButton = nullptr;
  int32_t chatFormX = 0;
  uint8_t mainEnlarged = 0;
  uint8_t systemEnlarged = 0;
  int32_t mainPaneDy = 0;            // -94 enlarged
  int32_t systemPaneDy = 0;          // -69 enlarged
  EmotePanel* emotePanel = nullptr;
  MagicFacePanel* magicFacePanel = nullptr;
  Sprite* mainBack = nullptr;        // "MB_CHAT.spr"
  Sprite* mainBackBig = nullptr;     // "MB_CHAT3.spr"
  Sprite* mainBackNow = nullptr;
  Sprite* systemBack = nullptr;      // "MB_CHAT21.spr"
  Sprite* systemBackBig = nullptr;   // "MB_CHAT22.spr"
  Sprite* systemBackNow = nullptr;
  uint8_t mainBackShown = 1;
  uint8_t systemBackShown = 1;
  NoticePanel* systemNotice = nullptr;  // "sysmsg" of "chat"
  NoticePanel* playerNotice = nullptr;  // "playermsg" of "chat"
  TvShowPanel* tvPanel = nullptr;       // "TVshow"
  SystemNoticeLoop* levelNotices = nullptr;  // "SystemMsg.ini"

  // Held for the traffic half (input, invitations, links, whisper targets).
  std::vector<WhisperTarget*> whisperTargets;
  int32_t whisperCursor = 0;
  std::vector<char*> inputHistory;
  int32_t historyCursor = 0;
  ChannelMenu* channelMenu = nullptr;
  InviteBox* inviteBox = nullptr;
  NameMenu* nameMenu = nullptr;

 private:
  static void OnPickerButton(ComponentEvent* e, void* user);
  static void DrawChannelButton(Component* c, int formX, int formY, int alpha, void* user);
  void Route(const char* text, const char* listText, int kind, int badge, bool timed, bool preset);
};

extern ChatSystem* g_chatSystem;

// Plays entry n of "sound\sound.txt" at full volume (nothing for an empty slot).
void PlayChatSound(int slot);

// A mouse event as the link operations get it: (released << 8) | (button
// code + 1), the button codes of the mouse device (0 right, 1 left, ...).
int ChatMouseState(const InputEvent* event);

// Hooks of the traffic half, called by the record's creation, update and
// freeing (defined beside the traffic half; empty until it is built).
void CreateChatTraffic(ChatSystem* chat);
void UpdateChatTraffic(ChatSystem* chat);
void DestroyChatTraffic(ChatSystem* chat);

// What the chat asks of the game (set by the game stage): the hero's id,
// whether auto-play runs, and a player's speech bubble (false when the
// player is not on the map; stall tells whether the player keeps a stall).
struct ChatGameHooks {
  int32_t (*heroId)() = nullptr;
  bool (*autoPlayRunning)() = nullptr;
  bool (*setSpeech)(int32_t playerId, const char* text, bool* stall) = nullptr;
};
extern ChatGameHooks g_chatGameHooks;
