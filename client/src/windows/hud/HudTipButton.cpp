/*
 * Attaches a hover picture, a blink and a tip to an existing component. Create passes the button
 * itself as the user pointer of the component's hooks, and each static hook casts it back. Destroy
 * therefore unhooks the component before the button is freed.
 */
#include "client/src/windows/hud/HudTipButton.h"

#include <cstdio>

#include "client/src/core/InputDevice.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

HudTipButton* HudTipButton::Create(Component* component, const char* spriteFile, void (*toggle)()) {
  auto* b = new HudTipButton();
  b->component = component;
  b->toggle = toggle;
  b->sprite = new SpriteHandle(spriteFile, false);
  if (component) {
    component->SetEventCallback(&OnEvent, b);
    component->SetDrawCallback(&OnDraw, b);
  }
  return b;
}

void HudTipButton::Destroy(HudTipButton* b) {
  if (!b) return;
  if (b->component) {
    b->component->SetEventCallback(nullptr, nullptr);
    b->component->SetDrawCallback(nullptr, nullptr);
    b->component->SetTipCallback(nullptr, nullptr);
  }
  delete b->sprite;
  delete b;
}

void HudTipButton::SetText(const char* text) {
  if (!component) return;
  if (!text) {
    tipText[0] = '\0';
    component->SetTipCallback(nullptr, nullptr);
    return;
  }
  std::snprintf(tipText, sizeof tipText, "%s", text);
  component->SetTipCallback(&OnTip, this);
}

void HudTipButton::OnEvent(ComponentEvent* e, void* user) {
  auto* b = static_cast<HudTipButton*>(user);
  if (!b || !e) return;
  // The action below also receives the click that ran toggle, and runs after it, so toggle must
  // not destroy the button.
  if (b->toggle && e->type == COMPONENT_EVENT_TYPE_CLICK) {
    hud::PlaySound(hud::kClickSound);
    b->toggle();
  }
  if (b->action) b->action(e, b);
}

void HudTipButton::OnDraw(Component* c, int formX, int formY, int, void* user) {
  auto* b = static_cast<HudTipButton*>(user);
  const Sprite* s = b && b->sprite && b->sprite->Get() ? b->sprite->Get()->GetSprite() : nullptr;
  if (!s) return;
  int x = formX + c->x, y = formY + c->y;
  int frame = 0;
  bool held = g_mouseDevice && g_mouseDevice->IsDown(kMouseLeft);
  // The hover picture is frame 2, hence the test for 3 frames. At rest, or with the left button
  // down, only the blink is drawn here.
  if (c->hovered && !held && s->frameCount >= 3) {
    frame = 2;
    DrawSpriteFrame(s, frame, x, y, 256, 0);
  }
  // The blink switches every 500 ms: at 1200 ms the quotient is 2 and nothing is added, at 1700 ms
  // it is 3 and the frame is drawn additively.
  if (b->blinking && (plat::TimeGetTime() / 500) % 2 == 1 && frame < s->frameCount)
    DrawSpriteFrameAdditive(s, frame, x, y, 256, 0);
}

bool HudTipButton::OnTip(Component*, int rightX, int topY, int, void* user) {
  auto* b = static_cast<HudTipButton*>(user);
  if (!b || !b->tipText[0]) return false;
  ShowItemTip(rightX, topY, b->tipText, 0, true);
  return true;
}
