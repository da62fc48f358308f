// A game window on the dummy video driver with the input layers installed,
// fed by synthetic desktop events (SDL), and a frame step that hands the
// mouse device's events to the interface manager as the stages do.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/TextInput.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"

namespace uitest {

inline intptr_t GameProc(plat::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return plat::DefaultWindowProc(w, m, wp, lp);
}

class Desktop {
 public:
  Desktop() {
    plat::ResetMessageQueue();
    plat::WindowParams p;
    p.title = "ui";
    p.width = 800;
    p.height = 600;
    window_ = plat::Window::Create(p, GameProc);
    g_window.window = window_;
    g_window.active = true;
    plat::ResetMessageQueue();
    InitTextInput();
    static const int kMouse[4] = {0, 1, 2, 3};
    g_mouseDevice = CreateInputDevice(4, kMouse, 2);
    g_keyboardDevice = CreateInputDevice(61, kKeyboardCodes, 0);
  }
  ~Desktop() {
    ShutdownTextInput();
    g_window.window = nullptr;
    plat::Window::Destroy(window_);
    plat::ResetMessageQueue();
  }

  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  void Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_->id();
    e.motion.x = x, e.motion.y = y;
    Push(e);
    mouseX_ = x, mouseY_ = y;
  }
  void Button(int x, int y, bool down, int button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_->id();
    e.button.button = static_cast<uint8_t>(button);
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
    Push(e);
    mouseX_ = x, mouseY_ = y;
  }
  void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window_->id();
    e.wheel.y = notches;
    Push(e);
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_->id();
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  void Type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_->id();
    snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    Push(e);
  }
  // Dispatches every queued message through the window's procedure chain.
  void Pump() {
    plat::Message m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  }
  // One frame: pump, poll, then the interface takes the mouse events one by
  // one (a frame without events still updates it once) and the keys.
  void Frame() {
    Pump();
    PollInput();
    InterfaceManager* m = g_interfaceManager;
    if (!m) return;
    bool any = false;
    while (InputEvent* e = g_mouseDevice->PopEvent()) {
      InputEvent copy = *e;
      m->OnMouse(mouseX_, mouseY_, &copy);
      any = true;
    }
    if (!any) m->OnMouse(mouseX_, mouseY_, nullptr);
    while (InputEvent* k = g_keyboardDevice->PopEvent()) {
      InputEvent copy = *k;
      m->OnKey(&copy);
    }
  }
  void Click(int x, int y) {
    Move(x, y);
    Frame();
    Button(x, y, true);
    Frame();
    Button(x, y, false);
    Frame();
  }

  plat::Window* window() const { return window_; }

 private:
  plat::Window* window_ = nullptr;
  int mouseX_ = 0, mouseY_ = 0;
};

// Events a component received, as "type@x,y".
struct EventLog {
  std::vector<std::string> seen;
  static void Hook(ComponentEvent* e, void* user) {
    static_cast<EventLog*>(user)->seen.push_back(std::to_string(e->type) + "@" + std::to_string(e->x) + "," +
                                                 std::to_string(e->y));
  }
  std::vector<int> Types() const {
    std::vector<int> t;
    for (const std::string& s : seen) t.push_back(std::stoi(s));
    return t;
  }
};

}  // namespace uitest

namespace uitest {

// The fixture forms loaded from a written "Interface.IFP", with a script
// state manager and the desktop above.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    new ScriptStateManager();
  }
  void Load(const std::string& ifpText, int layout = -1) {
    dir_.Write("Interface.IFP", ifpText);
    manager_ = LoadInterface("Interface.IFP");
    ASSERT_NE(manager_, nullptr);
    if (layout != -1) manager_->SetResolution(layout);
  }
  void TearDown() override {
    InterfaceManager::Destroy();
    // The game's script object is program-long; its binding belongs to the
    // states about to go, so the next test's stage makes it anew.
    CScript::Destroy();
    delete g_scriptStateManager;
    ShutdownFileSystem();
  }
  Form* F(const char* name) { return manager_->GetForm(name); }
  Component* C(const char* form, const char* name) { return F(form)->GetComponent(name); }

  testsupport::TempDir dir_;
  Desktop desk_;
  InterfaceManager* manager_ = nullptr;
};

}  // namespace uitest
