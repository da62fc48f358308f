// The battle windows' owner: the battle of main command 108 (battlefield,
// in-battle flag, the banner the map shows for the next player it creates),
// the battle menu "waresc" and the countdown "wartime" with its resource
// rows. Its children are the rules window, the participant lists and the
// battle chat. It reads every 108 message and consumes none, so the
// sign-up window behind it sees them too.
#pragma once
#include <cstddef>
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
class WarChatMenu;
class WarExplainMenu;
class WarListMenu;

class WarSystemMenu {
 public:
  static WarSystemMenu* Create();
  static void Destroy(WarSystemMenu* w);
  // Opens the battle menu of the current owner, or closes it when open.
  static void Toggle();

  Form* form = nullptr;

 private:
  static void OnButton(ComponentEvent* e, void* user);
};

class WarTimeMenu {
 public:
  static WarTimeMenu* Create();
  static void Destroy(WarTimeMenu* w);
  // The battlefield's resource names fill the rows from the first.
  void SetBattle(uint16_t battlefield);
  // Kind 0 opening, 1 preparation, 2 ending, 4 closing (others keep the title).
  void Start(int kind, uint32_t seconds);
  void Step();       // counts down; closes at 0
  void DrawLabel();  // "time" from what remains
  void Close();
  bool OnPacket(const uint8_t* frame);  // 108/11: the resource counts
  // "%02d:%02d:%02d" of whole seconds.
  static void FormatTime(int32_t milliseconds, char* out, size_t size);

  Form* form = nullptr;
  int32_t remaining = 0;  // milliseconds
  uint32_t lastTick = 0;
  Component* rowTitle[5] = {};
  Component* rowCount[5] = {};
  Component* rowBack[5] = {};
};

class WarMenu {
 public:
  static WarMenu* Create();
  static void Destroy(WarMenu* w);
  // The HUD's battle owner, or null.
  static WarMenu* Current() { return s_current; }
  static bool InBattle() { return s_current && s_current->inBattle; }

  bool Update(int mouseX = 0, int mouseY = 0);
  void Draw();
  // Main command 108 to this owner and its children; always false.
  bool OnPacket(const uint8_t* frame);
  void Init() {}

  WarSystemMenu* systemMenu = nullptr;
  WarExplainMenu* explainMenu = nullptr;
  WarListMenu* listMenu = nullptr;
  WarChatMenu* chatMenu = nullptr;
  WarTimeMenu* timeMenu = nullptr;
  uint16_t battlefield = 0;
  bool inBattle = false;

  // 0 start, 1 over, -1 none: read and reset by the next player the map creates.
  static int pendingBanner;

 private:
  static WarMenu* s_current;
};
