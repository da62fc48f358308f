/*
 * Runs the arena's player list and its betting window on messages of main 86. OnPacket appends
 * entries, turns refusals into chat lines and builds a fresh betting window for each sub 8. The
 * player count comes separately through SetCount and bounds the pages, while DrawRow reads the
 * entries themselves. Button clicks send requests, turn pages or set the closed flag that Update
 * reports. Both windows pass themselves to form callbacks as raw user pointers, so the callbacks
 * are detached before the window is deleted.
 */
#include "client/src/windows/activities/ArenaMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/BaseColor.h"
#include "client/src/net/protocol.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/chat/ChatSystem.h"

using activity::Find;

// ---------------------------------------------------------------- betting window

namespace {
constexpr const char* kBetCaptions[] = {"showname",  "showname1", "showlevel", "showlevel1", "showjifen",
                                        "showjifen1", "showtotal", "showtotal1", "showmoney", "showmoney1"};
}

// Without the form the window is still returned, with a null form and nothing hooked. The captions
// are blanked first so that no names or amounts from an earlier match remain.
ArenaBetWindow* ArenaBetWindow::Create() {
  auto* w = new ArenaBetWindow();
  w->form = activity::FindForm("leitai");
  if (!w->form) return w;
  for (const char* name : {"close", "hv", "sv"}) activity::Hook(w->form, name, OnButton, w);
  for (const char* name : kBetCaptions) activity::Caption(w->form, name, "");
  w->form->Open(false);
  return w;
}

void ArenaBetWindow::Fill(const uint8_t* body, size_t length) {
  activity::Caption(form, "showname", activity::Text(body, length, 0, 20).c_str());
  activity::Caption(form, "showname1", activity::Text(body, length, 20, 20).c_str());
  auto number = [&](const char* name, int32_t v) {
    if (Component* c = Find(form, name)) c->SetCaptionF(1, "%d", v);
  };
  // Reads at unaligned offsets and gives 0 for a field the payload doesn't fully hold: with 48
  // bytes the value at 42 is read (46 <= 48), but the one at 46 would end at 50 and becomes 0.
  auto i32 = [&](size_t at) { return at + 4 <= length ? static_cast<int32_t>(GetU32(body + at)) : 0; };
  number("showlevel", length > 40 ? body[40] : 0);
  number("showlevel1", length > 41 ? body[41] : 0);
  number("showjifen", i32(42));
  number("showjifen1", i32(46));
  number("showtotal", i32(50));
  number("showtotal1", i32(54));
}

void ArenaBetWindow::Destroy(ArenaBetWindow* w) {
  if (!w) return;
  activity::Unhook(w->form, w);
  delete w;
}

// Side 0 takes its amount from "showmoney", side 1 from "showmoney1". An empty, zero or
// non-numeric amount sends nothing and puts the focus back in the box.
void ArenaBetWindow::Bet(uint8_t side, const char* amountName) {
  Component* box = Find(form, amountName);
  if (!box) return;
  const char* text = box->Caption();
  long long amount = std::atoll(text);
  if (!*text || amount == 0) {
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(box);
    return;
  }
  int32_t money = activity::CarriedMoney();
  // The stake is capped at the money carried and the box shows the capped value: 800 typed with
  // 500 carried sends 500. The cap comes before the narrowing to 32 bits, so a huge number can't
  // wrap.
  if (amount >= money) {
    amount = money;
    box->SetCaptionF(1, "%d", money);
  }
  uint8_t body[5];
  body[0] = side;
  PutU32(body + 1, static_cast<uint32_t>(amount));
  activity::Send(86, 9, body, sizeof body);
  form->Close(true);
}

void ArenaBetWindow::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<ArenaBetWindow*>(user);
  const char* name = e->component->name;
  if (!std::strcmp(name, "hv"))
    w->Bet(0, "showmoney");
  else if (!std::strcmp(name, "sv"))
    w->Bet(1, "showmoney1");
  else if (w->form)
    w->form->Close(true);
}

// ---------------------------------------------------------------- the arena

ArenaMenu* ArenaMenu::Create() {
  auto* w = new ArenaMenu();
  w->form = activity::FindForm("tournament");
  if (!w->form) return w;
  for (const char* name : {"close", "left", "right", "sign", "yazhu"}) activity::Hook(w->form, name, OnButton, w);
  for (int n = 0; n < kRows; ++n)
    if (Component* c = activity::Findf(w->form, "name%d", n)) c->SetDrawCallback(DrawRow, w);
  activity::Caption(w->form, "title", "擂台");
  activity::Show(w->form, "left", false);
  activity::Show(w->form, "right", false);
  w->form->Open(false);
  return w;
}

ArenaMenu::~ArenaMenu() {
  activity::Unhook(form, this);
  ArenaBetWindow::Destroy(bet);
}

// Zero is handled apart because count is unsigned and count - 1 would wrap. Nine players give last
// page 0, ten give 1.
int ArenaMenu::LastPage() const { return count == 0 ? 0 : static_cast<int>((count - 1) / kRows); }

void ArenaMenu::SetCount(uint32_t n) {
  count = n;
  SetPage(page);
}

// Clamps the page, so callers may pass page - 1 or page + 1 unchecked; SetCount also comes through
// here to pull the page back when the count shrinks.
void ArenaMenu::SetPage(int p) {
  const int last = LastPage();
  page = p < 0 ? 0 : p > last ? last : p;
  activity::Show(form, "left", page != 0);
  activity::Show(form, "right", page != last);
}

bool ArenaMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 86) return false;
  const uint8_t* body = FrameBody(frame);
  const size_t length = activity::PayloadLength(frame, size);
  switch (FrameSub(frame)) {
    case 2: {
      if (length < 9) return true;  // too short to be an entry
      ArenaEntry e;
      e.first = GetU32(body), e.second = GetU32(body + 4), e.number = body[8];
      e.name = activity::Text(body, length, 9, length);
      entries.push_back(e);
      return true;
    }
    case 4: ChatSystem::ShowSystemMessage("等级或金钱不够，报名失败。", 5, 0); return true;
    case 5: ChatSystem::ShowSystemMessage("一分钟后比赛开始,请赶快下注。", 4, 0); return true;
    // The old betting window is destroyed before the new one hooks the same form, since unhooking
    // afterwards could strip the new window's callbacks.
    case 8:
      ArenaBetWindow::Destroy(bet);
      bet = ArenaBetWindow::Create();
      bet->Fill(body, length);
      return true;
    case 10: ChatSystem::ShowSystemMessage("金钱不够，请重新押注。", 5, 0); return true;
    default: return false;
  }
}

void ArenaMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<ArenaMenu*>(user);
  const char* name = e->component->name;
  if (!std::strcmp(name, "close")) {
    if (w->bet && w->bet->form) w->bet->form->Close(true);
    // The window isn't deleted inside its own callback; Update returns false from now on.
    w->closed = true;
  } else if (!std::strcmp(name, "left")) {
    w->SetPage(w->page - 1);
  } else if (!std::strcmp(name, "right")) {
    w->SetPage(w->page + 1);
  } else if (!std::strcmp(name, "sign")) {
    activity::Send(86, 3, nullptr, 0);
  } else if (!std::strcmp(name, "yazhu")) {
    activity::Send(86, 7, nullptr, 0);
  }
}

void ArenaMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ArenaMenu*>(user);
  c->SetHint(nullptr);
  int n = 0;
  if (!c->name || std::sscanf(c->name, "name%d", &n) != 1) return;
  // Row "name4" on page 2 shows entry 4 + 2 * 9 = 22. Rows past the received entries stay blank,
  // even when the count promises more.
  const size_t index = static_cast<size_t>(n + w->page * kRows);
  Font* font = g_smallFont;
  if (index >= w->entries.size() || !font) return;
  const ArenaEntry& e = w->entries[index];
  // The font is shared, so its colour and outline are saved here and put back after drawing.
  uint16_t oldColor = font->color;
  uint8_t oldOutline = font->outline;
  font->color = g_defaultTextColor;
  font->outline = 0;
  const int y = formY + c->y + (c->height - MeasureTextHeight(font, 0, "1")) / 2;
  DrawText(font, formX + c->x, y, 0, "%d", e.number + 1);
  const int width = MeasureTextWidth(font, "%s", e.name.c_str());
  DrawText(font, formX + c->x + (c->width - width) / 2, y, 0, "%s", e.name.c_str());
  font->color = oldColor;
  font->outline = oldOutline;
}
