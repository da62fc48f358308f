#include "client/src/windows/hud/NewbieGiftButton.h"

#include <cstdio>

#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

Form* NewbieGiftButton::form = nullptr;

namespace {

void DrawChest(Component* c, int formX, int formY, int, void*) {
  if (!XinshoujiangliMenu::ready) return;
  static SpriteHandle* chest = new SpriteHandle("BT_XINSHOUJIANG.spr", false);  // kept to the end of the run
  const Sprite* s = chest->Get() ? chest->Get()->GetSprite() : nullptr;
  if (s && s->frameCount > 0)
    DrawSpriteFrame(s, static_cast<int>(plat::TimeGetTime() / 150 % s->frameCount), formX + c->x, formY + c->y, 256, 0);
}

void OnChest(ComponentEvent* e, void*) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) XinshoujiangliMenu::Toggle();
}

void DrawInfo(Component* c, int, int, int, void*) {
  c->SetCaption(NewbieGiftButton::InfoText(plat::TimeGetTime()).c_str(), c->alignment);
}

}  // namespace

uint32_t NewbieGiftButton::Remaining(uint32_t now) {
  if (XinshoujiangliMenu::ready) return 0;
  uint32_t end = XinshoujiangliMenu::startTime + static_cast<uint32_t>(XinshoujiangliMenu::waitSeconds) * 1000u;
  // Compared as a signed difference: past the end nothing is left (the
  // unsigned difference would wrap to about 49 days).
  int32_t left = static_cast<int32_t>(end - now);
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

std::string NewbieGiftButton::InfoText(uint32_t now) {
  const ItemTemplate* t = g_itemTemplates && XinshoujiangliMenu::giftItem > 0
                              ? g_itemTemplates->Find(static_cast<uint16_t>(XinshoujiangliMenu::giftItem))
                              : nullptr;
  if (!g_mainMenu || !g_mainMenu->xinshoujiangliMenu || !g_character || !t) return "无奖励信息";
  uint32_t left = Remaining(now);
  // The window is marked ready when the countdown meets its end exactly;
  // past it only the server's ready message makes the gift claimable.
  if (!XinshoujiangliMenu::ready && XinshoujiangliMenu::RemainingMs(now) == 0) XinshoujiangliMenu::ready = true;
  char text[256];
  const char* name = t->Name ? t->Name : "";
  if (left > 0) {
    uint32_t seconds = left / 1000;
    std::snprintf(text, sizeof text, "%02u:%02u:%02u您将获得礼物:%s", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  name);
  } else {
    std::snprintf(text, sizeof text, "点击宝箱, 可领取礼物:%s", name);
  }
  return text;
}

void NewbieGiftButton::Create() {
  XinshoujiangliMenu::ResetGift();
  form = hud::FindForm("xinshoujiangdb");
  if (!form) return;
  form->behindWindows = 1;  // the gift row belongs to the HUD, under the windows
  if (Component* c = form->GetComponent("xinshoujiang")) {
    c->SetDrawCallback(&DrawChest, nullptr);
    c->SetEventCallback(&OnChest, nullptr);
  }
  if (Component* c = form->GetComponent("xinshoujianginfo")) c->SetDrawCallback(&DrawInfo, nullptr);
  form->Close(true);
}

void NewbieGiftButton::Destroy() {
  if (form && form->open) form->Close(true);
  form = nullptr;
}
