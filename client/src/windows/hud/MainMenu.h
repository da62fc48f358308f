// The main HUD's windows as the hot keys and the scripts reach them. Until
// the HUD itself is built they record what they were asked and answer
// neutrally.
#pragma once

class ShortCutMenu {
 public:
  // Slot 0..9 of the lower row, or of the upper row; cast when asked.
  static void UseSlot(int slot, int cast, int upperRow);
  // Puts an id of a kind (2 skill) into a slot of the bar.
  static void UseShortcut(int slot, int id, int kind);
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
