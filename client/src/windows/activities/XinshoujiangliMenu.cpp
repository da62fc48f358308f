/*
 * Keeps the current newbie gift in static fields and shows it with its countdown and the gift that
 * follows. SetGift stores a gift and starts the clock; drawing the countdown turns the remaining
 * time into text. Once the gift is ready the buttons are enabled, and a click sends a request but
 * changes nothing locally. Take then disables the buttons and stores the next gift. The static
 * functions reach the form through g_rewardWindow, so they do nothing to it while no window
 * exists.
 */
#include "client/src/windows/activities/XinshoujiangliMenu.h"

#include <cstdio>

#include "client/src/core/AppState.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/NewbieGiftTable.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

uint8_t XinshoujiangliMenu::giftIndex = 0;
int32_t XinshoujiangliMenu::giftItem = 0, XinshoujiangliMenu::waitSeconds = 0;
uint32_t XinshoujiangliMenu::startTime = 0;
// True also stands for "no countdown running": RemainingMs then returns 0 without reading
// startTime.
bool XinshoujiangliMenu::ready = true;
bool XinshoujiangliMenu::claimable = false;

namespace {
XinshoujiangliMenu* g_rewardWindow = nullptr;
constexpr const char* kXinshoujiangliButtons[] = {"close", "lingqu1", "del01"};
constexpr const char* kEnded = "新手奖励到此结束!";

using hud::FindForm;
// Null before Create and after Destroy; the callers test for that.
Form* WindowForm() { return g_rewardWindow ? g_rewardWindow->form : nullptr; }
void CloseForm(Form* f) {
  if (f && f->open) f->Close(true);
}
// The range is checked before the cast, or an id such as 65537 would be cut to 16 bits and find
// template 1. A non-null result also proves that g_itemTemplates is set, which the draw and tip
// callbacks rely on.
const ItemTemplate* Template(int32_t id) {
  return g_itemTemplates && id > 0 && id <= 0xFFFF ? g_itemTemplates->Find(static_cast<uint16_t>(id)) : nullptr;
}
// Hours are not folded into days: 30 hours print as "30:00:00".
void FormatHms(char* out, int size, int64_t h, int64_t m, int64_t s) {
  std::snprintf(out, static_cast<size_t>(size), "%02d:%02d:%02d", static_cast<int>(h), static_cast<int>(m),
                static_cast<int>(s));
}
}  // namespace

// A new window starts without a gift. startTime keeps its old value, which does no harm because
// ready is true until SetGift writes both.
XinshoujiangliMenu* XinshoujiangliMenu::Create() {
  auto* w = new XinshoujiangliMenu();
  g_rewardWindow = w;
  w->form = FindForm("xinshoujiangli");
  ready = true;
  claimable = false;
  giftIndex = 0, giftItem = 0, waitSeconds = 0;
  if (!w->form) return w;
  Form* f = w->form;
  w->icon = f->GetComponent("w1");
  w->countdown = f->GetComponent("s01");
  if (w->icon) {
    w->icon->SetDrawCallback(DrawIcon, w);
    w->icon->SetTipCallback(TipIcon, w);
  }
  if (w->countdown) w->countdown->SetDrawCallback(DrawCountdown, w);
  if (Component* c = f->GetComponent("w2")) {
    c->SetDrawCallback(DrawNextIcon, w);
    c->SetTipCallback(TipNextIcon, w);
  }
  if (Component* c = f->GetComponent("s02")) c->SetDrawCallback(DrawNextTime, w);
  for (const char* name : kXinshoujiangliButtons)
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, w);
  // SetButtons finds the form through g_rewardWindow, so this works only after the pointer and its
  // form were set above.
  SetButtons(false);
  f->Close(true);
  return w;
}

// All three hooks are cleared on each component by name, whichever of them was set, before the
// object they point to is deleted.
void XinshoujiangliMenu::Destroy(XinshoujiangliMenu* w) {
  if (!w) return;
  if (Form* f = w->form) {
    for (const char* name : {"w1", "w2", "s01", "s02", "close", "lingqu1", "del01"})
      if (Component* c = f->GetComponent(name)) {
        c->SetDrawCallback(nullptr, nullptr);
        c->SetTipCallback(nullptr, nullptr);
        c->SetEventCallback(nullptr, nullptr);
      }
    CloseForm(f);
  }
  if (g_rewardWindow == w) g_rewardWindow = nullptr;
  delete w;
}

void XinshoujiangliMenu::Toggle() {
  Form* f = WindowForm();
  if (!f) return;
  if (f->open)
    f->Close(false);
  else
    f->Open(false);
}

void XinshoujiangliMenu::Close() {
  Form* f = WindowForm();
  if (f && f->open) f->Close(false);
}

// "close" is left out on purpose of the list, so the window can be closed while no gift can be
// claimed.
void XinshoujiangliMenu::SetButtons(bool enabled) {
  Form* f = WindowForm();
  for (const char* name : {"lingqu1", "del01"})
    if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetEnable(enabled);
}

// An all-zero gift is the end signal: it closes the form and leaves the stored gift and clock
// alone. Any other gift starts its wait from the local clock at this moment.
void XinshoujiangliMenu::SetGift(uint8_t index, int32_t item, int32_t seconds) {
  if (index == 0 && item == 0 && seconds == 0) {
    CloseForm(WindowForm());
    return;
  }
  giftIndex = index, giftItem = item, waitSeconds = seconds;
  startTime = plat::TimeGetTime();
  ready = false;
}

void XinshoujiangliMenu::Reset(uint8_t index, int32_t item, int32_t seconds) {
  if (index == 0 && item == 0 && seconds == 0) {
    // SetGift would leave the old values in place, so they are zeroed here before both forms
    // close.
    giftIndex = 0, giftItem = 0, waitSeconds = 0;
    CloseForm(WindowForm());
    CloseForm(FindForm("xinshoujiangdb"));
    return;
  }
  SetGift(index, item, seconds);
}

void XinshoujiangliMenu::Open(uint8_t index, int32_t item, int32_t seconds) {
  // SetGift returns early on an all-zero gift, so storing index and item first makes them take
  // effect in that case too.
  giftIndex = index, giftItem = item;
  SetGift(index, item, seconds);
  if (Form* f = FindForm("xinshoujiangdb")) f->Open(false);
  CloseForm(FindForm("takegoosTime"));
}

// With ready set, RemainingMs gives 0 and the countdown reads 00:00:00; claimable is what lets
// OnButton send.
void XinshoujiangliMenu::MakeReady() {
  SetButtons(true);
  ready = true;
  claimable = true;
  hud::PlaySound(hud::kNoticeSound);
  FlashGameWindow();
}

void XinshoujiangliMenu::Take(uint8_t index, int32_t item, int32_t seconds) {
  SetButtons(false);
  Reset(index, item, seconds);
  // From here a further click on either gift button sends nothing until claimable is set again.
  claimable = false;
}

void XinshoujiangliMenu::ResetGift() {
  giftIndex = 0, giftItem = 0, waitSeconds = 0, startTime = 0;
  ready = true;
  claimable = false;
}

int64_t XinshoujiangliMenu::RemainingMs(uint32_t now) {
  // The product is made in 64 bits, since in 32 bits it would overflow above 2,147,483 seconds.
  // With a wait of 60 seconds and 15,000 ms passed, 45,000 remain.
  if (ready) return 0;
  // The clock is compared as a signed difference, so a wrap is no jump.
  return static_cast<int64_t>(waitSeconds) * 1000 - static_cast<int32_t>(now - startTime);
}

// Writes the caption, but also enables the buttons: a ready gift gives 0 here, so drawing the
// countdown keeps them enabled. Without a character the closing text is written instead.
void XinshoujiangliMenu::CountdownText(uint32_t now, char* out, int size) {
  if (!g_character) {
    std::snprintf(out, static_cast<size_t>(size), "%s", kEnded);
    return;
  }
  int64_t left = RemainingMs(now);
  if (left == 0) {
    SetButtons(true);
    claimable = true;
  }
  // 3,725,000 ms splits into 1 hour, 2 minutes and 5 seconds, written "01:02:05".
  FormatHms(out, size, left / 3600000, left % 3600000 / 60000, left % 60000 / 1000);
}

void XinshoujiangliMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<XinshoujiangliMenu*>(user);
  Form* f = w->form;
  if (e->component == f->GetComponent("close")) {
    CloseForm(f);
    return;
  }
  // Checked after "close", which must work without a gift or a connection.
  if (!claimable || !g_tcpClient) return;
  // Three buttons share this hook and "close" has already returned, so what is not "lingqu1" is
  // "del01".
  uint8_t sub = e->component == f->GetComponent("lingqu1") ? 136 : 137;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  // The body is five bytes, the index and then the 32-bit item, matching the length 5 in the
  // header.
  body[0] = giftIndex;
  PutU32(body + 1, static_cast<uint32_t>(giftItem));
  WriteFrameHeader(frame, 5, 64, sub);
  g_tcpClient->sendPacket(frame, true, true);
}

void XinshoujiangliMenu::DrawIcon(Component* c, int formX, int formY, int, void*) {
  if (Template(giftItem))
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(giftItem), formX + c->x, formY + c->y, 256, c->width, c->height,
                              false, false, false);
}

bool XinshoujiangliMenu::TipIcon(Component*, int rightX, int topY, int, void*) {
  if (!Template(giftItem)) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(giftItem), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

void XinshoujiangliMenu::DrawCountdown(Component* c, int, int, int, void*) {
  char text[64];
  CountdownText(plat::TimeGetTime(), text, sizeof text);
  c->SetCaption(text, c->alignment);
}

// Three outcomes: a table entry with a known template draws its icon, an entry with an unknown one
// draws nothing, and no entry at all draws the sprite for the end of the rewards.
void XinshoujiangliMenu::DrawNextIcon(Component* c, int formX, int formY, int, void*) {
  const NewbieGiftTable::Gift* g = g_newbieGiftTable ? g_newbieGiftTable->At(giftIndex) : nullptr;
  if (g) {
    if (Template(g->item))
      g_itemTemplates->DrawIcon(static_cast<uint16_t>(g->item), formX + c->x, formY + c->y, 256, c->width, c->height,
                                false, false, false);
    return;
  }
  static SpriteHandle* ended = new SpriteHandle("ZHOU2_XIAOLIAN.spr", false);  // kept to the end of the run
  const Sprite* s = ended->Get() ? ended->Get()->GetSprite() : nullptr;
  if (s && s->frameCount > 0) DrawSpriteFrame(s, 0, formX + c->x, formY + c->y, 256, 0);
}

bool XinshoujiangliMenu::TipNextIcon(Component*, int rightX, int topY, int, void*) {
  const NewbieGiftTable::Gift* g = g_newbieGiftTable ? g_newbieGiftTable->At(giftIndex) : nullptr;
  if (!g || !Template(g->item)) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(g->item), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

void XinshoujiangliMenu::DrawNextTime(Component* c, int, int, int, void*) {
  const NewbieGiftTable::Gift* g = g_newbieGiftTable ? g_newbieGiftTable->At(giftIndex) : nullptr;
  // A missing entry and a negative time both mean that no further gift follows.
  if (!g || g->seconds < 0) {
    c->SetCaption(kEnded, c->alignment);
    return;
  }
  char text[32];
  // This is the fixed wait of the table entry and does not count down: 5400 seconds show as
  // "01:30:00".
  FormatHms(text, sizeof text, g->seconds / 3600, g->seconds % 3600 / 60, g->seconds % 60);
  c->SetCaption(text, c->alignment);
}
