// The main HUD's windows as the hot keys and the scripts reach them. Until
// the HUD itself is built they record what they were asked and answer
// neutrally.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ShortCutMenu {
 public:
  // Slot 0..9 of the lower row, or of the upper row; cast when asked.
  static void UseSlot(int slot, int cast, int upperRow);
  // Puts an id of a kind (2 skill) into a slot of the bar.
  static void UseShortcut(int slot, int id, int kind);
  // The bar's contents from the server (64/21).
  static void OnPacket(const uint8_t* payload, size_t size);
};

class MainMenu {
 public:
  static void SetCurrentSkill(int slot, int slot2);
  // The relations page switcher: page 2 friends, -1 the current page.
  static void ShowRelationPage(int page);
  // Asks the server for the making window of a category (65/77 {byte}).
  static void RequestMakeWindow(int category);
  // The two auto-play skills that scripts set through slots 12 and 11.
  static int autoSkill1;
  static int autoSkill2;

  // The HUD's own message handler (the game stage's third step): nothing
  // is taken until the HUD is built.
  static bool OnPacket(const uint8_t* frame, size_t size);
  // The HUD's single box titled "系统提示" with a new text.
  static void ShowSystemTip(const char* text);
  static const char* SystemTip();
  // A timed notice whose click sends 64/161 with the character's map index.
  static void ShowTimedNotice(const char* text, int value);
  // The HUD's components by name ("wangzhi", "bp", "jin", ...): shown or
  // hidden, and their captions. An unknown name reads hidden and empty.
  static void ShowComponent(const char* name, bool shown);
  static bool IsComponentShown(const char* name);
  static void SetCaption(const char* name, const char* text);
  static std::string Caption(const char* name);
  // The double-mount invitation box and the rename dialog the HUD answers itself.
  static void OpenDoubleMountBox(const char* title, const char* text, uint32_t userValue);
  static void OpenRenameDialog(const char* prompt);
  // The level-goal flags (64/153, 64/154) and the reminder list.
  static uint8_t levelGoals[76];
  static std::vector<int>& Reminders();
  // Forgets what the HUD was given (a new game stage).
  static void ResetState();
};

// The message log: lines with their kinds (0 palette colour, 1 green, 2 red).
class MessageLog {
 public:
  static void AddLine(const char* text, int kind, int flag);
  static std::vector<std::string>& Lines();
};

// The system-message window.
class SysxiaoxiMenu {
 public:
  static void AddLine(const char* text);
  static std::vector<std::string>& Lines();
};

// Help topics shown once per character.
class HelpSetting {
 public:
  static void MarkShown(int topic);
};

// The mini-map panel.
class MiniMap {
 public:
  static void SetRegion(int region);
};

// The level-up tips window and the level-cap window.
class LvluptishiMenu {
 public:
  static void SetLevel(int level);
};
class DengjifengdingMenu {
 public:
  static void SetValues(int32_t a, int32_t b, int level);
  static void SetLevel(int level);
};

// The right-click menu on other players, owned by the character.
class ContextMenu {
 public:
  static ContextMenu* Create();
  static void Destroy(ContextMenu* menu);
};

// The HUD's windows that take a message's values (64/122, 64/134).
class HudFeeds {
 public:
  static void OnlineTime(int32_t a, int32_t b);
  static void TargetRecord(const uint8_t* payload, size_t size);
  static void ClockStamp(uint32_t seconds);
};

class InformationMenu {
 public:
  static void Toggle();
  static void Show(int flag);
};

class ReadmeMenu {
 public:
  static void Toggle();
};

class SkillsMenu {
 public:
  static void Toggle();
  static void ShowPage(int page, int flag);
  static void Refresh();
};

class ObjInfoMenu {
 public:
  static bool IsOpen() { return false; }  // the target frame
  static void SetTarget(void* object);
};

// The script-opened tip windows; -1 without the tip list.
class TipMenuList {
 public:
  static int Add(const char* text, int a, int b, const char* text2, int c, int flag);
  static int AddAnimated(const char* text, int a, int b, const char* text2, const char* text3, int c);
  static void Remove(int number);
};

class NpcFigure {
 public:
  static void Show(const char* form, int x, int y, const char* sprite);
  static void Hide();
};
