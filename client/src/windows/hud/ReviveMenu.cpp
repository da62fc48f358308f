/*
 * Runs the revive window: two buttons, a countdown bar and a price question. The buttons send a
 * request at once, except that reviving on the spot without the item first opens a question, whose
 * answer Update picks up later. Update must therefore be called regularly, both for the countdown
 * and for that answer. Nothing here revives the hero; the code only sends commands.
 */
#include "client/src/windows/hud/ReviveMenu.h"

#include <cstdio>

#include "client/src/data/IniKeyMap.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

ReviveMenu* ReviveMenu::Create() {
  auto* w = new ReviveMenu();
  w->form = hud::FindForm("siwangmsg");
  w->returnButton = hud::FindComponent(w->form, "bt1");
  w->reviveHereButton = hud::FindComponent(w->form, "bt2");
  w->barHost = hud::FindComponent(w->form, "times");
  if (w->returnButton) w->returnButton->SetEventCallback(OnReturn, w);
  if (w->reviveHereButton) w->reviveHereButton->SetEventCallback(OnReviveHere, w);
  if (w->form && w->barHost) {
    w->bar = CreateProgressBarOn(w->form, w->barHost, MakeColor(0, 0, 255), false);
    // The bar is given the addresses of these members, so Destroy frees it before the object.
    if (w->bar) w->bar->Bind(&w->barMaximum, &w->barValue);
  }
  w->lastTick = plat::TimeGetTime();
  w->settings = new IniKeyMap("ReviveSet.txt");
  return w;
}

void ReviveMenu::Destroy(ReviveMenu* w) {
  if (!w) return;
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (w->bar) w->bar->Free();
  MsgBox::Destroy(w->priceBox);
  delete w->settings;
  if (w->returnButton) w->returnButton->SetEventCallback(nullptr, nullptr);
  if (w->reviveHereButton) w->reviveHereButton->SetEventCallback(nullptr, nullptr);
  if (w->form) w->form->Close(true);
  delete w;
}

void ReviveMenu::Open() {
  if (form) form->Open(false);
}

void ReviveMenu::Close() {
  if (form) form->Close(true);
}

namespace {
// The requests are bare commands (ten zero bytes after the header).
void SendBare(uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(64, sub, true, true);
}
}  // namespace

int ReviveMenu::Price() const { return settings ? settings->GetInt("Revive_RMB", kDefaultPrice) : kDefaultPrice; }

void ReviveMenu::Update(int, int) {
  const uint32_t now = plat::TimeGetTime();
  // Takes off at most one second per call, so after a five-second stall the countdown drops by
  // one. The unsigned difference stays right when the clock wraps.
  if (now - lastTick > 1000) {
    lastTick = now;
    --remaining;
    // remaining may fall below zero, while the unsigned bar value must stop at 0.
    barValue = remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
    if (bar) bar->Bind(&barMaximum, &barValue);
  }
  // -1 means still unanswered. Button 0 confirms the payment; another result just closes the
  // question.
  if (priceBox && priceBox->result != -1) {
    if (priceBox->result == 0) SendBare(126);
    MsgBox::Destroy(priceBox);
    priceBox = nullptr;
  }
}

void ReviveMenu::ReviveHere() {
  ItemList* items = g_character ? g_character->activeList : nullptr;
  // The item goes first, so ingots are not offered while the bag holds one.
  if (items && items->FindByType(kReviveItemType, false)) {
    SendBare(42);
    return;
  }
  const int price = Price();
  // With a price of 45, 44 ingots are refused and 45 lead to the question. Without a character the
  // amount counts as 0.
  if (price > (g_character ? g_character->goldIngots : 0)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "缺少金元宝");
    return;
  }
  // A second click replaces the open question instead of stacking another on it.
  MsgBox::Destroy(priceBox);
  char text[128];
  std::snprintf(text, sizeof text, "九转还魂丹已用完,是否消耗 %d 金元宝复活?", price);
  priceBox = MsgBox::Create("原地复活", text, 2, 0);
}

void ReviveMenu::OnReturn(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) SendBare(20);
}

void ReviveMenu::OnReviveHere(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ReviveMenu*>(user)->ReviveHere();
}
