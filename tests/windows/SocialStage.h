// The game stage harness with the helpers the team, group and family tests
// share: components of the sample forms by name, clicks and right clicks
// on them, and what the player was told.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "tests/support/GameHarness.h"

namespace testsupport {

class SocialStage : public GameHarness {
 protected:
  Component* C(const char* form, const std::string& name) {
    Form* f = ui_->GetForm(form);
    return f ? f->GetComponent(name.c_str()) : nullptr;
  }
  bool Shown(const char* form, const std::string& name) {
    Component* c = C(form, name);
    return c && c->visible;
  }
  // A left click a few pixels into the component (dy down from its top).
  void ClickOn(const char* form, const std::string& name, int dy = 2) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name.c_str());
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 2, f->y + c->y + dy);
  }
  void RightClickAt(int x, int y) {
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, SDL_BUTTON_RIGHT);
    desk_.Frame();
    desk_.Button(x, y, false, SDL_BUTTON_RIGHT);
    desk_.Frame();
  }
  void RightClickOn(const char* form, const std::string& name) {
    Form* f = ui_->GetForm(form);
    Component* c = f->GetComponent(name.c_str());
    RightClickAt(f->x + c->x + 2, f->y + c->y + 2);
  }
  bool Told(const std::string& text) {
    std::vector<std::string> t = SystemTexts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  std::vector<uint8_t> LastSent(uint8_t main, uint8_t sub) {
    std::vector<gamepeer::Frame> f = Sent(main, sub);
    return f.empty() ? std::vector<uint8_t>() : f.back().body;
  }
};

}  // namespace testsupport
