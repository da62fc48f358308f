// The small status window shown while the client acts for the player:
// mode 0 while auto-play runs, mode 1 while the character follows someone.
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

// Both titles share this counter and its timestamp, so the animation carries on from the same
// index when SetMode swaps them.
int ActivateMenu::frame = 0;
uint32_t ActivateMenu::frameTime = 0;

namespace {
constexpr uint32_t kFrameMs = 500;

void DrawTitle(Component* c, int formX, int formY, int alpha, void*) {
  const uint32_t now = plat::TimeGetTime();
  // Unsigned subtraction stays right when the millisecond clock wraps. A gap of 500 does not
  // advance and 501 does, by one frame however long the gap was.
  if (now - ActivateMenu::frameTime > kFrameMs) {
    ++ActivateMenu::frame;
    ActivateMenu::frameTime = now;
  }
  const Sprite* s = c->sprite;
  if (!s || s->frameCount <= 0) return;
  // The two title sprites may differ in length, so the shared index is checked against the one
  // being drawn: with 4 frames, index 4 becomes 0.
  if (ActivateMenu::frame >= s->frameCount) ActivateMenu::frame = 0;
  DrawSpriteFrame(s, ActivateMenu::frame, formX + c->x, formY + c->y, alpha, 0);
}

void OnExit(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* menu = static_cast<ActivateMenu*>(user);
  // AutoFight::Stop closes this window itself through Close(0); following has no such path, so its
  // branch closes directly.
  if (menu->mode == 0) {
    AutoFight::Stop();
  } else {
    if (g_character) g_character->followTarget = nullptr;
    menu->Close(1);
  }
}
}  // namespace

ActivateMenu* ActivateMenu::Create() {
  auto* m = new ActivateMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  m->form = ui ? ui->GetForm("guaji") : nullptr;
  if (m->form) {
    m->exitButton = m->form->GetComponent("exit");
    m->title = m->form->GetComponent("title");
    m->title2 = m->form->GetComponent("title2");
  }
  for (Component* t : {m->title, m->title2})
    if (t) t->SetDrawCallback(DrawTitle, m);
  if (m->exitButton) m->exitButton->SetEventCallback(OnExit, m);
  return m;
}

void ActivateMenu::Destroy(ActivateMenu* m) {
  if (!m) return;
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (m->form) m->form->Close(true);
  delete m;
}

void ActivateMenu::Toggle() {
  ActivateMenu* m = g_mainMenu ? g_mainMenu->activateMenu : nullptr;
  if (!m || !m->form) return;
  if (m->form->open)
    m->form->Close(false);
  else
    m->form->Open(false);
}

// Any value other than 0 after the cast to a byte shows the follow title. Entering mode 0 also
// ends following, so both states cannot be shown as one.
void ActivateMenu::SetMode(int newMode) {
  mode = static_cast<uint8_t>(newMode);
  if (mode == 0) {
    if (title) title->SetVisible(true);
    if (title2) title2->SetVisible(false);
    if (g_character) g_character->followTarget = nullptr;
  } else {
    if (title) title->SetVisible(false);
    if (title2) title2->SetVisible(true);
  }
  if (form) form->Open(false);
}

// The mode must match, so AutoFight::Stop, which passes 0, leaves a follow window open.
void ActivateMenu::Close(int shownMode) {
  if (mode != shownMode) return;
  mode = 0;
  if (form) form->Close(true);
}
