/*
 * Turns the server's table messages into captions and pictures, and the player's clicks into
 * stakes and bets. Seat finds and opens the form for a banker or a player; most later messages are
 * dropped unless that form is open. Clicks pass through OnButton to Stake, which checks the typed
 * amount before sending it. End and message 4 forget the form and set done, which makes Update
 * return false.
 */
#include "client/src/windows/activities/Gamblememu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

using activity::Caption;
using activity::Show;

Gamblememu* Gamblememu::Create(const uint8_t* frame, size_t size) {
  auto* w = new Gamblememu();
  w->created = plat::TimeGetTime();
  // The message that caused the window is also its first input, so a seat message opens the form
  // at once.
  w->OnPacket(frame, size);
  return w;
}

Gamblememu::~Gamblememu() {
  // End and message 4 set form to null after cleaning it, so this runs only for a window destroyed
  // while still seated.
  if (form) {
    Reset(true, true);
    activity::Unhook(form, this);
  }
  MsgBox::Destroy(box);
}

// Puts the form back to its look before a roll: texts empty, "gai1" shown, result pictures hidden.
// The flags only switch buttons on; false leaves them as they are rather than hiding them.
void Gamblememu::Reset(bool showStart, bool buttons) {
  for (const char* name : {"gold", "maxgold", "goldbig", "goldsmall", "message"}) Caption(form, name, "");
  Show(form, "gai1", true);
  for (const char* name : {"gai", "isda", "isxiao"}) Show(form, name, false);
  if (showStart) Show(form, "start", true);
  if (buttons) Show(form, "bonbig", true), Show(form, "bonsmall", true);
}

void Gamblememu::End(bool buttons) {
  if (form) {
    Reset(true, buttons);
    // Needs the form pointer, so it comes before the pointer is cleared.
    activity::Unhook(form, this);
  }
  form = nullptr;
  done = true;
}

void Gamblememu::Seat(bool banker) {
  // A second seat message keeps the form already found and just sets the role again.
  if (!form) form = activity::FindForm("gamble");
  if (!form) return;
  activity::Hook(form, "close", OnButton, this);
  if (banker) {
    activity::Hook(form, "start", OnButton, this);
    activity::Hook(form, "gold", OnButton, this);
  } else {
    activity::Hook(form, "bonbig", OnButton, this);
    activity::Hook(form, "bonsmall", OnButton, this);
  }
  // The roles exclude each other: the banker gets "start" and cannot press the bet buttons, a
  // player gets live bet buttons and no "start".
  for (const char* name : {"bonbig", "bonsmall"})
    if (Component* c = activity::Find(form, name)) c->SetEnable(!banker);
  Show(form, "start", banker);
  for (const char* name : {"gai", "isda", "isxiao"}) Show(form, name, false);
  form->Open(false);
}

void Gamblememu::ShowBox(const char* title, const char* text) {
  MsgBox::Destroy(box);
  box = MsgBox::Create(title, text, 1, 0);
}

// Each die has six pictures, "shaizi1" to "shaizi6" for the first and "saizi1" to "saizi6" for the
// second, and only the one matching the roll stays visible. A value outside 1 to 6 shows no face.
void Gamblememu::Reveal(int32_t first, int32_t second) {
  Show(form, "gai", true);
  Show(form, "gai1", false);
  for (int i = 1; i <= 6; ++i) {
    if (Component* c = activity::Findf(form, "shaizi%d", i)) c->SetVisible(i == first);
    if (Component* c = activity::Findf(form, "saizi%d", i)) c->SetVisible(i == second);
  }
  // 3 and 4 make 7, which is small; 3 and 5 make 8, which is big. The sum is taken in 64 bits
  // because two arbitrary 32-bit values could overflow.
  const bool big = static_cast<int64_t>(first) + second > 7;
  Show(form, "isda", big);
  Show(form, "isxiao", !big);
}

bool Gamblememu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 81) return false;
  const uint8_t sub = FrameSub(frame);
  const uint8_t* body = FrameBody(frame);
  const size_t length = activity::PayloadLength(frame, size);
  // A field that does not fit in the payload reads as 0, so a short message never reads past its
  // end.
  auto i32 = [&](size_t at) { return at + 4 <= length ? static_cast<int32_t>(GetU32(body + at)) : 0; };
  char text[160];
  auto set = [&](const char* name, const char* format, auto value) {
    std::snprintf(text, sizeof text, format, value);
    Caption(form, name, text);
  };
  switch (sub) {
    case 0: Seat(true); return true;
    case 1: Seat(false); return true;
    case 2: End(false); return true;
    // Answered with the same sub command and a single zero byte; the form is not touched.
    case 3: {
      uint8_t zero = 0;
      activity::Send(81, 3, &zero, 1);
      return true;
    }
    // Leaves the table like End does, but does not switch the buttons back on, and reports it with
    // 81/2, the message the "close" button also sends.
    case 4: {
      if (form) {
        Reset(false, false);
        activity::Unhook(form, this);
      }
      form = nullptr;
      done = true;
      uint8_t zero = 0;
      activity::Send(81, 2, &zero, 1);
      return true;
    }
    case 20: ShowBox("赌金不足", "荘家赌金不足,赌局结束"); return true;
    default: break;
  }
  // The messages above work without a form. Those below write to it, so they are reported as not
  // handled when it is missing or closed.
  if (!form || !form->open || sub == 9 || sub == 10 || sub > 21) return false;
  switch (sub) {
    case 5: set("maxgold", "荘家注金:%d", i32(0)); break;
    case 6: set("goldbig", "%d", i32(0)); break;
    case 7: set("goldsmall", "%d", i32(0)); break;
    case 8: Reveal(i32(0), i32(4)); break;
    case 11: set("showmsg", "恭喜您赢了%d金钱", i32(0)); break;
    case 12: set("showmsg", "您输了%d金钱", i32(0)); break;
    case 13: set("message", "%d", i32(0)); break;
    case 14: set("showmsg", "荘家加注%d金钱", i32(0)); break;
    case 15: Caption(form, "showmsg", "下注时间已过"); break;
    // The temporary string lives until the whole call has finished, so its pointer is still good
    // when set formats it.
    case 16: set("showmsg", "玩家%s来了", activity::Text(body, length, 0, length).c_str()); break;
    case 17: set("showmsg", "玩家%s离开了", activity::Text(body, length, 0, length).c_str()); break;
    case 18: Caption(form, "showmsg", "请停止下注"); break;
    // Opens a new betting round by undoing what Reveal showed: the result pictures and all twelve
    // die faces are hidden and "gai1" returns.
    case 19:
      Show(form, "gai", false);
      Show(form, "gai1", true);
      Show(form, "isda", false);
      Show(form, "isxiao", false);
      for (int i = 1; i <= 6; ++i) {
        if (Component* c = activity::Findf(form, "shaizi%d", i)) c->SetVisible(false);
        if (Component* c = activity::Findf(form, "saizi%d", i)) c->SetVisible(false);
      }
      Caption(form, "showmsg", "请开始下注");
      break;
    case 21: ShowBox("荘家通吃", "1:1!荘家通吃"); break;
    default: return false;
  }
  return true;
}

void Gamblememu::Stake(int sub, int side) {
  Caption(form, "message", "");
  const std::string typed = activity::CaptionOf(form, "gold");
  // A negative amount counts as a huge unsigned one: more than any purse.
  const uint32_t amount = static_cast<uint32_t>(std::strtoll(typed.c_str(), nullptr, 10));
  // The purse is checked before the minimum: with 500 in the bag, typing 800 gives the message
  // about too little money, not the one about 1000.
  if (amount > static_cast<uint32_t>(activity::BagMoney())) {
    ShowBox("赌金不足", "您的金钱不够");
    return;
  }
  if (amount < 1000) {
    ShowBox("赌金不足", "您的赌金或者加注必须在1000以上");
    return;
  }
  uint8_t body[5] = {};
  PutU32(body, amount);
  // A banker's stake is the amount alone, 4 bytes. A bet adds a fifth byte for the side, 1 for big
  // and 0 for small.
  if (sub == 5) {
    activity::Send(81, 5, body, 4);
  } else {
    body[4] = static_cast<uint8_t>(side);
    activity::Send(81, 9, body, 5);
  }
  // Emptying the field also stops a repeated click from staking again: empty text counts as 0,
  // which is below the minimum.
  Caption(form, "gold", "");
}

void Gamblememu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<Gamblememu*>(user);
  if (!w->form || !w->form->open) return;
  const char* name = e->component->name;
  if (!std::strcmp(name, "start")) {
    w->Stake(5, 0);
  } else if (!std::strcmp(name, "bonbig")) {
    w->Stake(9, 1);
  } else if (!std::strcmp(name, "bonsmall")) {
    w->Stake(9, 0);
  } else if (!std::strcmp(name, "close")) {
    w->End(true);
    uint8_t zero = 0;
    activity::Send(81, 2, &zero, 1);
  }
}
