// The visible chat on the form "chat": the main pane (players' channels)
// and the system pane (channels 7 and 8) with their scroll bars, the buttons
// that collapse, expand, enlarge and shrink them, the background toggles,
// the group-chat, system-message and whisper buttons, and the channel
// colours. Lines reach the panes through ChatView::AddLine, which keeps at
// most 99 per pane.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/render/RichText.h"

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
struct Sprite;
struct ChatLine;
struct ChatInvite;
class MsgBox;

class ChatView {
 public:
  static constexpr int kPaneWidth = 366;
  static constexpr int kMainHeight = 94, kMainHeightBig = 188;
  static constexpr int kSystemHeight = 69, kSystemHeightBig = 138;
  static constexpr int kVisibleLines = 20;

  static ChatView* Create(int lineLimit);
  static void Destroy(ChatView* view);
  // Takes the line (shows it, or frees it); a null view frees it.
  static void AddLine(ChatView* view, ChatLine* line);
  void Update();
  void ShowMainPane(bool shown);
  void ShowSystemPane(bool shown);
  // "chatBackground3"/"4" and "33"/"44": false when there was nothing to do.
  bool EnlargeMainPane(bool big);
  bool EnlargeSystemPane(bool big);
  // Entries 0..5 from the settings (the defaults written back when all are
  // 0), 6..11 fixed.
  void LoadColours();
  uint16_t ColourOf(int channel) const;
  // The conversation windows' panes (private and group chat): a box drawn
  // with the chat's font and emotes, and a line shown as "[name]说: text"
  // in its channel's colour, ended by a line break (the whisper popup
  // closes the header with "]悄悄的说: " instead).
  static void SetupConversationBox(RichTextBox* box, int height);
  // Any other window's box in the chat's font: width and height in pixels, at most that many lines.
  static void SetupTextBox(RichTextBox* box, int width, int height, int lines);
  static void AddConversationLine(RichTextLayout& layout, const ChatLine* line, const char* headerEnd = "]说: ");

  // Pieces owned by the traffic half of the chat (input, world chat,
  // invitations); defined beside it.
  void PollWorldChatBox();
  void StepInvitations();
  void FreeInvitations();

  ScrollBar* mainScroll = nullptr;
  ScrollBar* systemScroll = nullptr;
  int32_t mainScrollMove = 0;
  Component* input = nullptr;             // "chatArea" of "Chat1"
  Component* backgroundToggles[8] = {};   // 2, 1, 3, 4, 22, 11, 33, 44
  Component* screenButton = nullptr;      // "screen"
  Component* filterRows[9] = {};          // "1x".."9x"
  Component* filterChecks[9] = {};        // "font1".."font9"
  Form* chatForm = nullptr;
  int32_t maxLines = 100;
  uint8_t channelMask = 63;
  int32_t selectedChannel = 4;
  std::vector<ChatLine*> systemLines;
  std::vector<ChatLine*> mainLines;
  std::vector<ChatInvite*> invitations;
  Component* expandButton = nullptr;      // "zoomout"
  Component* collapseButton = nullptr;    // "zoomin"
  Component* systemButton = nullptr;      // "chatsys"
  Component* mainTrack = nullptr;         // "barlong"
  Component* backFrame = nullptr;         // "mb"
  Component* whisperIcon = nullptr;       // "miyutishi" of "main1"
  Component* expandButton1 = nullptr;     // "zoomout1"
  Component* collapseButton1 = nullptr;   // "zoomin1"
  Component* groupButton = nullptr;       // "qunliao"
  char lastSentText[4096] = {};
  int32_t linesAtCollapse = -1;
  Sprite* expandBlink = nullptr;
  Sprite* systemBlink = nullptr;
  uint8_t expandBlinkAlpha = 0, systemBlinkAlpha = 0;
  bool expandBlinkFalling = false, systemBlinkFalling = false;
  uint16_t colors[12] = {};
  int32_t paneX = 0, paneY = 0;
  uint8_t mainShown = 1;
  uint8_t systemShown = 1;
  MsgBox* worldConfirm = nullptr;
  char* pendingWorldText = nullptr;
  RichTextBox* mainPane = nullptr;
  RichTextBox* systemPane = nullptr;

  // Pane items: the sprite files of icon items, by the index an item holds.
  std::vector<std::string> iconNames;
  // The pane's object value of an icon: 1 and up (an object value of 0
  // would be a line break).
  int IconIndex(const char* name);
  // Left edge and base line of the panes from "barlong" and "up".
  void ComputePanePosition();

 private:
  void AddToPane(RichTextBox* pane, ScrollBar* bar, const ChatLine* line, bool mainPane);
  void FollowEnd(RichTextBox* pane, ScrollBar* bar, bool wasAtEnd);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawExpand(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawSystemButton(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawWhisperIcon(Component* c, int formX, int formY, int alpha, void* user);
};

// The view the chat system owns (null outside the game).
ChatView* CurrentChatView();
