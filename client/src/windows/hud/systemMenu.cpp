/*
 * Runs three settings windows whose controls are form components found by name; the number in a
 * name ("c3", "Size0", "tick15") tells a shared callback which one was hit. The controls of the
 * system window work on SystemConfig, and their draw hooks read the state back. A chat colour
 * takes a longer path: its cell opens the chooser, the chooser only records an answer, and
 * SystemMenu::Update later stores it and closes the chooser. The option window edits a private
 * copy that reaches g_optionSwitches only on apply. Hooks carry a raw pointer to their window, so
 * they are taken off before it is deleted.
 */
#include "client/src/windows/hud/systemMenu.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "client/src/core/Stage.h"
#include "client/src/data/BaseColor.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/map/WeatherSystem.h"
#include "client/src/media/MusicPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/media/WaveSound.h"
#include "client/src/player/Character.h"
#include "client/src/render/Display.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/HudWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/social/MasterMenu.h"
#include "platform/sys/clock.h"

ColorMenu* g_colorMenu = nullptr;

namespace {

constexpr int kConfirmSound = 3;
constexpr int kSystemCancelSound = 4;
constexpr uint32_t kDoubleClickMs = 500;

bool Clicked(const ComponentEvent* e) { return e && e->type == COMPONENT_EVENT_TYPE_CLICK; }

InterfaceManager* Ui() { return InterfaceManager::Instance(); }
void LockUi() {
  if (InterfaceManager* ui = Ui()) ui->Lock();
}
void UnlockUi() {
  if (InterfaceManager* ui = Ui()) ui->Unlock();
}

// The number that follows the prefix in a component's name ("c3" -> 3).
int NumberAfter(const Component* c, const char* prefix) {
  int n = -1;
  if (!c || !c->name) return n;
  const char* name = c->name;
  size_t len = std::strlen(prefix);
  // The digit test comes before sscanf because %d would also take a sign or spaces: "c-3" and
  // "close" stay -1 for prefix "c". With an empty prefix the name itself must start with a digit,
  // so "12" gives 12 and "ok" gives -1.
  if (std::strncmp(name, prefix, len) == 0 && name[len] >= '0' && name[len] <= '9') std::sscanf(name + len, "%d", &n);
  return n;
}

// Binds click and draw hooks on prefix<first>..prefix<last>; missing ones are skipped.
void BindRange(Form* form, const char* prefix, int first, int last, ComponentEventFn click, ComponentDrawFn draw,
               void* user) {
  char name[32];
  for (int n = first; n <= last; ++n) {
    // Both ends are included, and an empty prefix yields bare numbers: "" with 1..28 looks for "1"
    // to "28".
    std::snprintf(name, sizeof name, "%s%d", prefix, n);
    Component* c = form->GetComponent(name);
    if (!c) continue;
    if (click) c->SetEventCallback(click, user);
    if (draw) c->SetDrawCallback(draw, user);
  }
}

// Takes back every hook the window gave the form's components.
void Unbind(Form* form, void* user) {
  if (!form) return;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    Component* c = form->ComponentAt(i);
    // Only hooks carrying this window's pointer are cleared; one set by another owner stays. Click
    // and draw are tested apart because a component may have just one of them from this window.
    if (c->eventUser == user) c->SetEventCallback(nullptr, nullptr);
    if (c->drawUser == user) c->SetDrawCallback(nullptr, nullptr);
  }
}

void OpenChooser() {
  // An open chooser is left alone, since showing it again would wipe the pending choice and lock
  // the interface a second time.
  if (g_colorMenu && !g_colorMenu->IsOpen()) ColorMenu::Show(g_colorMenu, true);
}

// The hot-key editor opens or closes, whichever form its toggle takes.
template <typename T>
auto ToggleEditor(T* editor, int) -> decltype(T::Toggle(editor)) {
  return T::Toggle(editor);
}
// The fallback for an editor type whose Toggle takes no argument. The caller passes a literal 0,
// an int, so the overload above wins whenever T::Toggle(editor) compiles; otherwise it drops out
// of overload resolution and 0 converts to long.
template <typename T>
void ToggleEditor(T*, long) {
  T::Toggle();
}

// The chat's first six colours follow the settings.
void ApplyChatColour(int index, uint16_t pixel) {
  if (ChatView* view = CurrentChatView()) {
    // The index counts from 0, one less than the number in the cell's name: "c3" is index 2.
    view->colors[index] = pixel;
    if (view->mainPane) view->mainPane->Layout();
    if (view->systemPane) view->systemPane->Layout();
  }
}

void RefreshChatPanes() {
  if (ChatView* view = CurrentChatView()) {
    if (view->mainPane) view->mainPane->Layout();
    if (view->systemPane) view->systemPane->Layout();
  }
}

// Set by Open and cleared in Release before the window is deleted, so it does not point at a freed
// window.
OptionMenu* g_optionMenu = nullptr;

}  // namespace

// ---- the colour chooser

ColorMenu* ColorMenu::Create(int x, int y) {
  InterfaceManager* ui = Ui();
  Form* form = ui ? ui->GetForm("color") : nullptr;
  if (!form) return nullptr;
  // The caller keeps the returned pointer; g_colorMenu is not set here, although
  // SystemMenu::Update and OpenChooser look only there.
  auto* m = new ColorMenu();
  m->form = form;
  if (x || y) form->SetPosition(x, y);
  // Cells are named from 1 but colors counts from 0: cell "5" shows colors[4].
  for (int i = 0; i < kCells; ++i) m->colors[i] = BaseColor::GetPixel(i);
  for (const char* name : {"ok", "close"})
    if (Component* c = form->GetComponent(name)) c->SetEventCallback(OnButton, m);
  BindRange(form, "", 1, kCells, OnCell, DrawCell, m);
  return m;
}

void ColorMenu::Show(ColorMenu* m, bool open) {
  if (!m || !m->form) return;
  if (open) {
    // Both resets matter for a reused chooser. SystemMenu::Update takes a result other than -1 as
    // an answer and would close the window on its next call, and 255 fails its 1..28 test, so OK
    // without a chosen cell changes no colour.
    m->result = -1;
    m->chosen = 255;
    m->form->Open(false);
    LockUi();
  } else {
    m->form->Close(true);
    UnlockUi();
  }
}

void ColorMenu::Free(ColorMenu* m) {
  if (!m) return;
  if (m->form) {
    Unbind(m->form, m);
    m->form->Close(true);
  }
  // Cleared before the delete because OpenChooser and SystemMenu::Update test this pointer before
  // using the chooser.
  if (g_colorMenu == m) g_colorMenu = nullptr;
  delete m;
}

bool ColorMenu::IsOpen() const { return form && form->open; }

void ColorMenu::OnButton(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  auto* m = static_cast<ColorMenu*>(user);
  // "ok" and "close" share this callback. It only sets the result; the form stays open and the
  // interface locked until SystemMenu::Update has read the answer.
  if (e->component == m->form->GetComponent("ok")) {
    hud::PlaySound(kConfirmSound);
    m->result = 1;
  } else {
    hud::PlaySound(kSystemCancelSound);
    m->result = 0;
  }
}

void ColorMenu::OnCell(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  int n = NumberAfter(e->component, "");
  // A click only remembers the cell, so the player may change his mind and the last cell before OK
  // counts.
  if (n >= 1 && n <= kCells) static_cast<ColorMenu*>(user)->chosen = static_cast<uint8_t>(n);
}

void ColorMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  int n = NumberAfter(c, "");
  // The number guards the index into colors, and the size test keeps the reduced width and height
  // from going negative.
  if (n < 1 || n > kCells || c->width < 3 || c->height < 3) return;
  FillRectAlpha(formX + c->x + 1, formY + c->y + 1, c->width - 3, c->height - 2,
                static_cast<ColorMenu*>(user)->colors[n - 1], 256);
}

// ---- the system settings

SystemMenu* SystemMenu::Create() {
  InterfaceManager* ui = Ui();
  Form* form = ui ? ui->GetForm("systems") : nullptr;
  // Without its form the record still polls the colour chooser.
  auto* m = new SystemMenu();
  m->form = form;
  // The bars stay null in this case; Update and SetBarsFromSettings skip null bars, and Show
  // returns early without a form.
  if (!form) return m;
  for (const char* name : {"close", "complete"})
    if (Component* c = form->GetComponent(name)) c->SetEventCallback(OnClose, m);
  if (Component* c = form->GetComponent("default")) c->SetEventCallback(OnDefault, m);
  if (Component* c = form->GetComponent("gaijian")) c->SetEventCallback(OnHotKeys, m);
  BindRange(form, "c", 1, 6, OnColorCell, DrawColorCell, m);
  BindRange(form, "Mode", 0, 1, OnWindowMode, DrawWindowMode, m);
  VideoModeConfig* modes = VideoModeConfig::Instance();
  // Rows count from 0, so three modes bind "Size0" to "Size2".
  if (int rows = modes ? modes->Count() : 0) BindRange(form, "Size", 0, rows - 1, OnVideoSize, DrawVideoSize, m);
  BindRange(form, "shuaxin", 1, 2, OnFrameRate, DrawFrameRate, m);
  BindRange(form, "font", 1, 6, OnFontSwitch, DrawFontSwitch, m);
  BindRange(form, "weather", 0, 1, OnWeather, DrawWeather, m);
  struct BarSpec {
    const char *minus, *plus, *thumb, *track;
    int minimum, maximum, step;
  };
  // The order must match enum Bar and the value lists in SetBarsFromSettings and Update, because
  // all of them share one index. The last two bars, for the alpha values, have a range that starts
  // at 96 instead of 0.
  static const BarSpec kBarSpecs[kBars] = {{"z1", "y1", "glide1", "barlong1", 0, 100, 15},
                                           {"z2", "y2", "glide2", "barlong2", 0, 100, 10},
                                           {"z3", "y3", "glide3", "barlong3", 96, 255, 16},
                                           {"z4", "y4", "glide4", "barlong4", 96, 255, 16}};
  for (int i = 0; i < kBars; ++i) {
    const BarSpec& s = kBarSpecs[i];
    m->bars[i] = CreateScrollBar(form, s.minus, s.plus, s.thumb, s.track, false, s.minimum, s.maximum);
    if (m->bars[i]) m->bars[i]->step = s.step;
  }
  // The window steps all four bars itself every frame.
  form->SetUpdateCallback(nullptr, nullptr);
  // Has to happen before the first Update, which takes any difference between bar and setting as a
  // move by the player and would write the bar's starting position over the saved value.
  m->SetBarsFromSettings();
  return m;
}

void SystemMenu::Destroy(SystemMenu* m) {
  if (!m) return;
  for (ScrollBar*& bar : m->bars) {
    if (bar) bar->Free();
    bar = nullptr;
  }
  if (m->form) {
    Unbind(m->form, m);
    m->form->Close(true);
  }
  delete m;
}

void SystemMenu::Show(SystemMenu* m, bool open) {
  if (!m || !m->form) return;
  // DrawColorCell paints only while this is set.
  m->shown = open ? 1 : 0;
  if (open) {
    m->SetBarsFromSettings();
    m->form->Open(false);
  } else {
    m->form->Close(true);
  }
}

void SystemMenu::SetBarsFromSettings() {
  SystemConfig* cfg = SystemConfig::Instance();
  if (!cfg) return;
  // Listed in the order of enum Bar.
  const int values[kBars] = {cfg->soundVolume, cfg->musicVolume, cfg->interfaceAlpha, cfg->mapAlpha};
  for (int i = 0; i < kBars; ++i)
    if (bars[i]) bars[i]->SetPos(values[i]);
}

void SystemMenu::Update(int mouseX, int mouseY) {
  SystemConfig* cfg = SystemConfig::Instance();
  // A result of -1 means the player is still choosing. The open test keeps an answer already
  // handled from being applied again, since closing does not reset the result.
  if (g_colorMenu && g_colorMenu->IsOpen() && g_colorMenu->result != -1) {
    uint8_t cell = g_colorMenu->chosen;
    if (g_colorMenu->result == 1 && cell >= 1 && cell <= ColorMenu::kCells && editedColor >= 1 && editedColor <= 6 &&
        cfg) {
      // Both numbers count from 1 and both arrays from 0: cell 5 chosen for "c3" copies colors[4]
      // of the chooser into cfg->colors[2].
      uint16_t pixel = g_colorMenu->colors[cell - 1];
      cfg->colors[editedColor - 1] = pixel;
      ApplyChatColour(editedColor - 1, pixel);
      cfg->Apply(3);
      cfg->Save(false);
    }
    // Runs for OK and cancel alike, and before the return on a missing config, so an answered
    // chooser cannot keep the interface locked.
    ColorMenu::Show(g_colorMenu, false);
  }
  if (!cfg) return;
  int* settings[kBars] = {&cfg->soundVolume, &cfg->musicVolume, &cfg->interfaceAlpha, &cfg->mapAlpha};
  for (int i = 0; i < kBars; ++i) {
    ScrollBar* bar = bars[i];
    if (!bar) continue;
    bar->Update(mouseX, mouseY);
    // Settings are compared with the bars on each call, so no drag event is needed and an unmoved
    // bar costs nothing more.
    if (bar->position == *settings[i]) continue;
    int value = *settings[i] = bar->position;
    // Heard and seen at once; the file follows at the next save.
    if (i == kSoundBar) {
      if (SoundManager* sound = SoundManager::GetInstance()) sound->SetChannelVolume(value, 0);
      SetWaveVolume(value);
    } else if (i == kMusicBar) {
      if (g_musicPlayer) g_musicPlayer->SetVolume(value, 0);
    } else if (i == kInterfaceBar) {
      // The map bar has no branch in this chain: its value is only stored in mapAlpha.
      if (InterfaceManager* ui = Ui()) ui->SetAlpha(value);
    }
  }
}

void SystemMenu::OnClose(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  auto* m = static_cast<SystemMenu*>(user);
  hud::PlaySound(kConfirmSound);
  m->shown = 0;
  m->form->Close(true);
}

void SystemMenu::OnDefault(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  if (SystemConfig* cfg = SystemConfig::Instance()) {
    cfg->RestoreDefaults();
    // The chat view holds its own copy of the six colours, so the restored ones have to be pushed
    // into it.
    for (int i = 0; i < 6; ++i) ApplyChatColour(i, cfg->colors[i]);
  }
  // Without this the next Update would see the old bar positions as moves and write them back over
  // the restored volumes and alphas.
  static_cast<SystemMenu*>(user)->SetBarsFromSettings();
}

void SystemMenu::OnColorCell(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  auto* m = static_cast<SystemMenu*>(user);
  uint32_t now = plat::TimeGetTime();
  // The first click of a double click only starts the wait.
  if (static_cast<int32_t>(now - m->nextColorTime) >= 0) {
    // A click at 1000 ms sets the limit to 1500. One at 1300 gives -200 in the test above and goes
    // on to open the chooser; one at 1600 gives 100 and starts a new wait. The signed difference
    // keeps this working when the 32-bit clock wraps. The cells share one limit, and the cell of
    // the second click is the one edited.
    m->nextColorTime = now + kDoubleClickMs;
    return;
  }
  OpenChooser();
  // Kept until the chooser is answered; Update checks it for 1..6 before using it as an index.
  m->editedColor = NumberAfter(e->component, "c");
}

void SystemMenu::DrawColorCell(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<SystemMenu*>(user);
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(c, "c");
  if (!m->shown || !cfg || n < 1 || n > 6) return;
  uint16_t pixel = cfg->colors[n - 1];
  // When a chat view exists its colour replaces the saved one, so the cell shows what the chat
  // uses.
  if (ChatView* view = CurrentChatView()) pixel = view->ColourOf(n - 1);
  FillRectAlpha(formX + c->x, formY + c->y, c->width - 1, c->height, pixel, 256);
}

void SystemMenu::OnWindowMode(ComponentEvent* e, void*) {
  if (!Clicked(e)) return;
  SystemConfig* cfg = SystemConfig::Instance();
  int mode = NumberAfter(e->component, "Mode");
  if (!cfg || mode < 0 || mode > 1 || mode == cfg->appliedWindowMode) return;
  // The settings change only after the switch has succeeded; a refused mode leaves both fields and
  // the file as they were. The current row is passed along so that only the window mode changes.
  if (!ApplyVideoMode(cfg->AppliedRow(), mode)) return;
  cfg->appliedWindowMode = cfg->windowModeIndex = mode;
  cfg->Save(false);
}

void SystemMenu::DrawWindowMode(Component* c, int formX, int formY, int, void*) {
  int mode = NumberAfter(c, "Mode");
  // The mark follows the display's real state, not the setting: "Mode1" is ticked in full screen,
  // "Mode0" otherwise.
  int current = GetWindowMode() == kDisplayFullScreen ? 1 : 0;
  DrawCheckMark(formX, formY, c, mode == current);
}

void SystemMenu::OnVideoSize(ComponentEvent* e, void*) {
  if (!Clicked(e)) return;
  if (SystemConfig* cfg = SystemConfig::Instance()) cfg->SetVideoMode(NumberAfter(e->component, "Size"), true);
}

void SystemMenu::DrawVideoSize(Component* c, int formX, int formY, int, void*) {
  SystemConfig* cfg = SystemConfig::Instance();
  DrawCheckMark(formX, formY, c, cfg && NumberAfter(c, "Size") == cfg->videoModeIndex);
}

void SystemMenu::OnFrameRate(ComponentEvent* e, void*) {
  if (!Clicked(e)) return;
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(e->component, "shuaxin");
  if (!cfg || (n != 1 && n != 2)) return;
  // "shuaxin1" means 50 frames and "shuaxin2" 25. The rate takes effect at once, but nothing is
  // saved here.
  cfg->fps = n == 1 ? 50 : 25;
  SetFrameRate(cfg->fps);
  RefreshChatPanes();
}

void SystemMenu::DrawFrameRate(Component* c, int formX, int formY, int, void*) {
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(c, "shuaxin");
  // Tested as a range so that one box is ticked for any rate: 60 ticks the first, 30 the second.
  DrawCheckMark(formX, formY, c, cfg && (n == 1 ? cfg->fps >= 50 : cfg->fps < 50));
}

void SystemMenu::OnFontSwitch(ComponentEvent* e, void*) {
  if (!Clicked(e)) return;
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(e->component, "font");
  if (cfg && n >= 1 && n <= 6) cfg->fontSwitch[n - 1] = cfg->fontSwitch[n - 1] ? 0 : 1;
}

void SystemMenu::DrawFontSwitch(Component* c, int formX, int formY, int, void*) {
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(c, "font");
  DrawCheckMark(formX, formY, c, cfg && n >= 1 && n <= 6 && cfg->fontSwitch[n - 1]);
}

void SystemMenu::OnWeather(ComponentEvent* e, void*) {
  if (!Clicked(e)) return;
  SystemConfig* cfg = SystemConfig::Instance();
  if (!cfg) return;
  cfg->weatherShown = NumberAfter(e->component, "weather") == 1 ? 1 : 0;
  if (WeatherSystem* weather = WeatherSystem::Instance()) weather->SetEnabled(cfg->weatherShown != 0);
}

void SystemMenu::DrawWeather(Component* c, int formX, int formY, int, void*) {
  SystemConfig* cfg = SystemConfig::Instance();
  int n = NumberAfter(c, "weather");
  // Two truths are compared: "weather1" is ticked while weather is shown and "weather0" while it
  // is hidden, never both.
  DrawCheckMark(formX, formY, c, cfg && (n == 1) == (cfg->weatherShown != 0));
}

void SystemMenu::OnHotKeys(ComponentEvent* e, void*) {
  if (!Clicked(e) || !g_mainMenu) return;
  ToggleEditor(g_mainMenu->gaijianMenu, 0);
}

// ---- the option switches

OptionMenu* OptionMenu::Create() {
  InterfaceManager* ui = Ui();
  Form* form = ui ? ui->GetForm("option") : nullptr;
  if (!form) return nullptr;
  auto* m = new OptionMenu();
  m->form = form;
  // Ticks change this copy only, so leaving through "close" or "bt2" drops them. Values are folded
  // to 0 or 1.
  for (int i = 0; i < kTicks; ++i) m->copy[i] = g_optionSwitches[i] ? 1 : 0;
  char name[16];
  for (int n = 1; n <= kTicks; ++n) {
    std::snprintf(name, sizeof name, "tick%d", n);
    if (Component* c = form->GetComponent(name)) {
      m->ticks[n - 1] = c;
      c->SetEventCallback(OnTick, m);
      c->SetDrawCallback(DrawTick, m);
    }
  }
  if (Component* c = form->GetComponent("bt1")) c->SetEventCallback(OnApply, m);
  for (const char* n : {"close", "bt2"})
    if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnClose, m);
  return m;
}

void OptionMenu::Open() {
  // One window at a time: a second request keeps the open one.
  if (g_optionMenu) return;
  // Without the form this stays null, and a later request simply tries again.
  g_optionMenu = Create();
  if (g_optionMenu) g_optionMenu->form->Open(false);
}

OptionMenu* OptionMenu::Current() { return g_optionMenu; }

void OptionMenu::CloseCurrent() {
  if (g_optionMenu) g_optionMenu->Release();
}

void OptionMenu::CopyToCharacter() {
  if (!g_character) return;
  Character* c = g_character;
  c->autoRepeatOn = g_optionSwitches[12] ? 1 : 0;
  int32_t* hides[8] = {&c->hideOtherPlayers, &c->hideMonsters,     &c->hideHpBars,   &c->hidePets,
                       &c->hideTeamMembers,  &c->hideFamilyMembers, &c->hideSameCamp, &c->hideSameCountry};
  // Paired with hides by position, and counted from 0 while the ticks count from 1: hides[2],
  // hideHpBars, takes switch 17, which is the box "tick18".
  static const int kSwitches[8] = {13, 16, 17, 18, 19, 20, 21, 22};
  for (int i = 0; i < 8; ++i) *hides[i] = g_optionSwitches[kSwitches[i]];
}

void OptionMenu::OnTick(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  auto* m = static_cast<OptionMenu*>(user);
  int n = NumberAfter(e->component, "tick");
  if (n < 1 || n > kTicks) return;
  uint8_t& value = m->copy[n - 1];
  value = value ? 0 : 1;
  // Ticks 15 and 8 hand on their new value at the click instead of waiting for apply, so closing
  // the window does not take that back.
  if (n == 15) SystemConfig::SendOptionSwitch(value);
  if (n == 8) MasterMenu::SendQuery(value);
}

void OptionMenu::DrawTick(Component* c, int formX, int formY, int, void* user) {
  int n = NumberAfter(c, "tick");
  if (n >= 1 && n <= kTicks) DrawCheckMark(formX, formY, c, static_cast<OptionMenu*>(user)->copy[n - 1] != 0);
}

void OptionMenu::OnApply(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  auto* m = static_cast<OptionMenu*>(user);
  // Copies the 29 bytes of copy, so g_optionSwitches must hold one byte per switch and at least
  // that many.
  std::memcpy(g_optionSwitches, m->copy, sizeof m->copy);
  hud::PlaySound(kConfirmSound);
  // The window is deleted here, so m must not be used afterwards. CopyToCharacter can still follow
  // because it is static and reads the global switches filled above.
  m->Release();
  CopyToCharacter();
}

void OptionMenu::OnClose(ComponentEvent* e, void* user) {
  if (!Clicked(e)) return;
  hud::PlaySound(kConfirmSound);
  static_cast<OptionMenu*>(user)->Release();
}

// Closes the form and frees the window; its hooks go with it.
void OptionMenu::Release() {
  // Unbinding needs the form and this pointer, so it comes first; the delete must stay last, and
  // callers may not touch the window after the call.
  Unbind(form, this);
  form->Close(true);
  if (g_optionMenu == this) g_optionMenu = nullptr;
  delete this;
}
