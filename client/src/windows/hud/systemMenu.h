// The settings windows: the system settings "systems" (volumes, transparency,
// frame rate, display and window mode, chat colours, text switches, weather,
// the way to the hot-key editor), the colour chooser "color" of 28 base
// colours and the option switches "option".
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;

// The colour chooser: one for the game stage, open while the player chooses.
class ColorMenu {
 public:
  static constexpr int kCells = 28;
  // Places the form at (x, y) unless both are 0; null without the form.
  static ColorMenu* Create(int x, int y);
  // Open: result pending, nothing chosen, the interface locked. Close: the
  // form closes at once and the interface is unlocked.
  static void Show(ColorMenu* menu, bool open);
  static void Free(ColorMenu* menu);
  bool IsOpen() const;

  int32_t result = -1;   // -1 open, 1 OK, 0 closed
  uint8_t chosen = 255;  // 255 none, else the cell 1..28
  Form* form = nullptr;
  uint16_t colors[kCells] = {};

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void OnCell(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
};
extern ColorMenu* g_colorMenu;  // the game stage's chooser

class SystemMenu {
 public:
  enum Bar { kSoundBar, kMusicBar, kInterfaceBar, kMapBar, kBars };

  // The record always exists; without the form "systems" it shows nothing.
  static SystemMenu* Create();
  static void Destroy(SystemMenu* menu);
  static void Show(SystemMenu* menu, bool open);
  // Every frame, shown or not: the chooser's answer and the sliders.
  void Update(int mouseX, int mouseY);

  Form* form = nullptr;
  uint32_t nextColorTime = 0;  // a click before it opens the chooser
  ScrollBar* bars[kBars] = {};
  uint8_t shown = 0;
  int32_t editedColor = 1;  // the chat colour being chosen, 1..6

 private:
  static void OnClose(ComponentEvent* e, void* user);
  static void OnDefault(ComponentEvent* e, void* user);
  static void OnColorCell(ComponentEvent* e, void* user);
  static void OnWindowMode(ComponentEvent* e, void* user);
  static void OnVideoSize(ComponentEvent* e, void* user);
  static void OnFrameRate(ComponentEvent* e, void* user);
  static void OnFontSwitch(ComponentEvent* e, void* user);
  static void OnWeather(ComponentEvent* e, void* user);
  static void OnHotKeys(ComponentEvent* e, void* user);
  static void DrawColorCell(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawWindowMode(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawVideoSize(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawFrameRate(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawFontSwitch(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawWeather(Component* c, int formX, int formY, int alpha, void* user);
  void SetBarsFromSettings();
};

// The option switches: a window made on demand that frees itself when closed.
class OptionMenu {
 public:
  static constexpr int kTicks = 29;
  // Takes the current switches and binds the form; null without the form.
  static OptionMenu* Create();
  // Create, then open the form (the game menu's "ruturnpart").
  static void Open();
  static OptionMenu* Current();  // the open window, or null
  // Closes the open window as "close" does (the game stage's exit).
  static void CloseCurrent();
  // Switch 12 and switches 13, 16..22 into the player's record.
  static void CopyToCharacter();

  uint8_t copy[kTicks] = {};
  Form* form = nullptr;
  Component* ticks[kTicks] = {};

 private:
  static void OnTick(ComponentEvent* e, void* user);
  static void DrawTick(Component* c, int formX, int formY, int alpha, void* user);
  static void OnApply(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  void Release();
};
