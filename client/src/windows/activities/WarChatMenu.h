// The battle's scrolling texts: WarChatLog (a chat text box drawn in one
// colour with the middle font), the battle chat "warchat" fed by 108/1 and
// the rules window "warexplain" with the battlefield's description, its
// victory and defeat conditions and its encouragement.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/render/ChatTextBox.h"

struct ComponentEvent;
struct Component;
struct Form;
struct ScrollBar;

class WarChatLog : public ChatTextBox {
 public:
  void DrawElement(const ChatTextElement& element, int x, int y, int width, int colour, int) override;
  int ElementWidth(const ChatTextElement& element) override;
  int ElementHeight(const ChatTextElement& element) override;
};

// The battle chat's lines and the three rules texts live for the client's run.
extern WarChatLog g_warChatLog;
extern WarChatLog g_warExplainTexts[3];

// Adds a chat text to a log: links show their text, inline icons and
// links' hidden blocks are left out; reads stop at the text's length.
void AddWarChatText(ChatTextBox& log, const char* text, size_t length);

class WarChatMenu {
 public:
  static WarChatMenu* Create();
  static void Destroy(WarChatMenu* w);
  void Open();
  bool OnPacket(const uint8_t* frame);  // 108/1; always false

  Form* form = nullptr;
  ScrollBar* bar = nullptr;

 private:
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawLog(Component* c, int formX, int formY, int alpha, void* user);
};

class WarExplainMenu {
 public:
  static WarExplainMenu* Create();
  static void Destroy(WarExplainMenu* w);
  void Toggle();
  // Replaces the texts by the battlefield's; 0 clears them.
  void SetBattle(uint16_t battlefield);
  void Update(int mouseX, int mouseY);

  Form* form = nullptr;
  ScrollBar* bars[3] = {};

 private:
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
};
