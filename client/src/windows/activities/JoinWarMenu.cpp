/*
 * Turns 108/7 and 108/19 frames into a paged list and an invitation box, and answers both through
 * one 9-byte request. OnPacket appends records to entries and calls RefreshPage, which sets the
 * index range firstShown..endShown; RowEntry resolves a row number against that range for the
 * tooltips and logos. The row callbacks learn their row and force by parsing the component's name,
 * so the form's names must keep their patterns. The invitation lives in the statics s_pending and
 * s_box, apart from a window instance. The interface lock taken when the list opens is released by
 * CloseWindow or, if still held, by Destroy.
 */
#include "client/src/windows/activities/JoinWarMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/data/BaseColor.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/hud/MsgBox.h"

JoinWarMenu::PendingSignUp* JoinWarMenu::s_pending = nullptr;
MsgBox* JoinWarMenu::s_box = nullptr;

namespace {
// One instance record: sequence at 0, battlefield id at 4, then the creator's name, 4 + 4 + 64 =
// 72.
constexpr size_t kEntryBytes = 72;
constexpr const char* kButtons[] = {"close", "left", "right"};

// Shared by the force buttons and the invitation's answer. The character id fills bytes 0..3, the
// sequence 4..5, the battlefield 6..7 and the side byte 8; without a character the id goes out as
// 0.
void SendSignUp(uint16_t sequence, uint16_t battlefield, uint8_t side) {
  uint8_t body[9] = {};
  PutU32(body, g_character ? g_character->id : 0);
  PutU16(body + 4, sequence);
  PutU16(body + 6, battlefield);
  body[8] = side;
  war::Send(108, 6, body, sizeof body);
}
}  // namespace

JoinWarMenu* JoinWarMenu::Create() {
  auto* w = new JoinWarMenu();
  w->form = war::FindForm("war");
  if (!w->form) return w;
  for (const char* name : kButtons)
    if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnButton, w);
  if (Component* c = w->form->GetComponent("enter")) c->SetEventCallback(OnEnterButtonEvent, w);
  if (Component* c = w->form->GetComponent("page")) c->SetDrawCallback(DrawPageCounter, w);
  for (int r = 1; r <= kRowsPerPage; ++r) {
    if (Component* c = war::Findf(w->form, "warinfo%d", r)) c->SetTipCallback(RowTip, w);
    if (Component* c = war::Findf(w->form, "warname%d", r)) c->SetDrawCallback(DrawLogo, w);
    for (int f = 1; f <= 5; ++f)
      for (int k = 1; k <= 2; ++k)
        if (Component* c = war::Findf(w->form, "btjoin%d-%d-%d", r, f, k)) {
          c->SetEventCallback(OnForceButton, w);
          c->SetTipCallback(ForceTip, w);
          // Both buttons of a slot start hidden; RefreshPage shows one of them once the row holds
          // a known battlefield.
          c->SetVisible(false);
        }
  }
  return w;
}

bool JoinWarMenu::OnPacket(JoinWarMenu* w, const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 108) return false;
  const uint8_t sub = FrameSub(frame);
  if (sub != 7 && sub != 19) return false;
  size_t length = FrameLength(frame);
  // The header's length may exceed what arrived; cutting it to the bytes behind the header keeps
  // the reads below inside the frame.
  if (length > size - kFrameHeaderSize) length = size - kFrameHeaderSize;
  const uint8_t* body = FrameBody(frame);
  // This must stay ahead of the null test on w, since the invitation works on static state alone.
  if (sub == 19) {
    Invite(body, length);
    return true;
  }
  if (!w) return true;
  // The lock is taken only on the step from closed to open, so a further list arriving while the
  // form is open does not lock twice.
  if (w->form && !w->form->open) {
    w->form->Open(false);
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
    w->locked = true;
  }
  if (length >= 4) {
    // A count larger than the records present reads only those present.
    uint32_t count = GetU32(body);
    // With a length of 150, (150 - 4) / 72 gives 2 whole records: a count of 5 is cut to 2 and the
    // 2 spare bytes are ignored.
    size_t present = (length - 4) / kEntryBytes;
    if (count > present) count = static_cast<uint32_t>(present);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* r = body + 4 + i * kEntryBytes;
      Entry e;
      e.sequence = static_cast<int32_t>(GetU32(r));
      e.battlefieldId = static_cast<int32_t>(GetU32(r + 4));
      // A name may fill all 64 bytes without a terminator; the 65th byte stays zero and ends the
      // string for the copy.
      char creator[65] = {};
      std::memcpy(creator, r + 8, 64);
      SafeCopyString(e.creator, creator, sizeof e.creator);
      w->entries.push_back(e);
    }
  }
  w->RefreshPage();
  return true;
}

void JoinWarMenu::Destroy(JoinWarMenu* w) {
  if (!w) return;
  {
    if (w->form) {
      for (int i = 0; i < w->form->ComponentCount(); ++i) {
        Component* c = w->form->ComponentAt(i);
        // The hooks carry w as a raw pointer, so they are cleared before the delete. Comparing the
        // user leaves hooks set by somebody else in place.
        if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
        if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
        if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      }
      w->form->Close(true);
    }
    // The lock the list took goes with the window, or the forms stay deaf.
    if (w->locked)
      if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
    delete w;
  }
  delete s_pending;
  s_pending = nullptr;
  if (s_box) MsgBox::Destroy(s_box);
  s_box = nullptr;
}

int JoinWarMenu::PageCount() const {
  // Division rounds towards zero, so an empty list gives -1 / 4 + 1 = 1; 4 entries give 1 page and
  // 5 give 2.
  return (static_cast<int>(entries.size()) - 1) / kRowsPerPage + 1;
}

void JoinWarMenu::RowCaption(const Entry& e, char* out, size_t size) {
  out[0] = 0;
  const BattleRecord* r = war::FindBattle(static_cast<uint16_t>(e.battlefieldId));
  if (!r) return;
  const char* name = r->name ? r->name : "";
  // The limit counts bytes, not characters. The 21st byte of the short copy stays zero and
  // terminates it.
  if (std::strlen(e.creator) > 20) {
    char first[21] = {};
    std::memcpy(first, e.creator, 20);
    std::snprintf(out, size, "战场名称: %s (%d)\n 创建者 : %s...", name, e.sequence, first);
  } else {
    std::snprintf(out, size, "战场名称: %s (%d)\n 创建者 : %s", name, e.sequence, e.creator);
  }
}

// Empties all four rows before filling any, so a short last page keeps nothing of the previous
// one. With 6 entries and page 1, firstShown is 4 and endShown 6, and only rows 1 and 2 are
// filled.
void JoinWarMenu::RefreshPage() {
  firstShown = page * kRowsPerPage;
  endShown = static_cast<int>(entries.size());
  if (endShown > firstShown + kRowsPerPage) endShown = firstShown + kRowsPerPage;
  for (int r = 1; r <= kRowsPerPage; ++r) {
    if (Component* c = war::Findf(form, "warinfo%d", r)) c->SetCaption("", 1);
    for (int f = 1; f <= 5; ++f)
      for (int k = 1; k <= 2; ++k) war::Show(war::Findf(form, "btjoin%d-%d-%d", r, f, k), false);
  }
  for (int i = firstShown, r = 1; i < endShown; ++i, ++r) {
    const Entry& e = entries[i];
    const BattleRecord* def = war::FindBattle(static_cast<uint16_t>(e.battlefieldId));
    // A battlefield the table lacks leaves its row empty, without buttons.
    if (!def) continue;
    char caption[256];
    RowCaption(e, caption, sizeof caption);
    if (Component* c = war::Findf(form, "warinfo%d", r)) c->SetCaption(caption, 1);
    // Of a slot's two buttons, "-2" shows for a force the battlefield has and "-1" for a slot
    // beyond them: with forceCount 3, slots 1..3 show "-2" and slots 4..5 show "-1".
    for (int f = 1; f <= 5; ++f) war::Show(war::Findf(form, "btjoin%d-%d-%d", r, f, f <= def->forceCount ? 2 : 1), true);
  }
}

const JoinWarMenu::Entry* JoinWarMenu::RowEntry(int row) const {
  // Row 2 of page 1 is index 4 + 2 - 1 = 5. The range dates from the last RefreshPage, so the
  // index is also checked against the list's present size.
  const int i = firstShown + row - 1;
  if (row < 1 || i < firstShown || i >= endShown || i >= static_cast<int>(entries.size())) return nullptr;
  return &entries[i];
}

void JoinWarMenu::DrawPageCounter(Component* c, int, int, int, void* user) {
  auto* w = static_cast<JoinWarMenu*>(user);
  // Set on each draw, so the counter follows the page and the list without being told of changes.
  c->SetCaptionF(1, "%d/%d", w->page + 1, w->PageCount());
}

void JoinWarMenu::OnEnterButtonEvent(ComponentEvent*, void*) {}

void JoinWarMenu::CloseWindow() {
  page = 0;
  if (form) form->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  // Cleared after the unlock so that Destroy does not unlock a second time.
  locked = false;
  if (g_tcpClient) g_tcpClient->sendCommand(108, 8, true, true);
}

void JoinWarMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<JoinWarMenu*>(user);
  bool left = e->component == w->form->GetComponent("left");
  if (left || e->component == w->form->GetComponent("right")) {
    int next = w->page + (left ? -1 : 1);
    // A step past either end is ignored. RefreshPage has to follow the change, because the rows
    // and RowEntry go by the range it computes.
    if (next >= 0 && next < w->PageCount()) {
      w->page = next;
      w->RefreshPage();
    }
    return;
  }
  // "close": the page starts again, the server hears the window went.
  w->CloseWindow();
}

void JoinWarMenu::OnForceButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<JoinWarMenu*>(user);
  int r = 0, f = 0, k = 0;
  // Only the "-2" buttons stand for a real force; a click on a "-1" button ends here.
  if (std::sscanf(e->component->name, "btjoin%d-%d-%d", &r, &f, &k) != 3 || k != 2) return;
  const int i = w->page * kRowsPerPage + r - 1;
  if (r < 1 || r > kRowsPerPage || f < 1 || f > 5 || i >= static_cast<int>(w->entries.size())) return;
  const Entry& entry = w->entries[i];
  // Slots count from 1 and sides from 7, so slot 1 sends 7 and slot 5 sends 11. The request goes
  // out before CloseWindow, which also resets the page.
  SendSignUp(static_cast<uint16_t>(entry.sequence), static_cast<uint16_t>(entry.battlefieldId),
             static_cast<uint8_t>(6 + f));
  w->CloseWindow();
}

bool JoinWarMenu::RowTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JoinWarMenu*>(user);
  int r = 0;
  if (!c->name || std::sscanf(c->name, "warinfo%d", &r) != 1) return false;
  const Entry* e = w->RowEntry(r);
  const BattleRecord* def = e ? war::FindBattle(static_cast<uint16_t>(e->battlefieldId)) : nullptr;
  if (!def) return false;
  char text[1024];
  std::snprintf(text, sizeof text, "战场名称:\n%s (%d)\n创建者:\n%s\n战场详细说明:\n%s", def->name ? def->name : "",
                e->sequence, e->creator, def->description ? def->description : "");
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

bool JoinWarMenu::ForceTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JoinWarMenu*>(user);
  int r = 0, f = 0, k = 0;
  if (!c->name || std::sscanf(c->name, "btjoin%d-%d-%d", &r, &f, &k) != 3) return false;
  const Entry* e = w->RowEntry(r);
  const BattleRecord* def = e ? war::FindBattle(static_cast<uint16_t>(e->battlefieldId)) : nullptr;
  // The slot number counts from 1 and the force index from 0. A slot beyond forceCount yields no
  // force and so no tip.
  const BattleForce* force = def && f <= def->forceCount ? war::Force(def, f - 1) : nullptr;
  if (!force) return false;
  char text[512];
  std::snprintf(text, sizeof text, "%s报名说明:\n等级限制: level %d ～ level %d\n人数要求: %d ～ %d\n",
                force->name ? force->name : "", force->minLevel, force->maxLevel, force->minPlayers, force->maxPlayers);
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

void JoinWarMenu::DrawLogo(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JoinWarMenu*>(user);
  int r = 0;
  if (!c->name || std::sscanf(c->name, "warname%d", &r) != 1) return;
  const Entry* e = w->RowEntry(r);
  const BattleRecord* def = e ? war::FindBattle(static_cast<uint16_t>(e->battlefieldId)) : nullptr;
  if (!def || !def->logoName || !def->logoName[0]) return;
  char name[260];
  FormatIntegers(name, sizeof name, def->logoName, def->id);  // the table's "%d" pattern
  SpriteHandle logo(name, true);
  if (const SpriteResource* res = logo.Get())
    if (const Sprite* s = res->GetSprite()) DrawSpriteFrame(s, 0, formX + c->x, formY + c->y, 256, 0);
  (void)alpha;
}

void JoinWarMenu::Invite(const uint8_t* body, size_t length) {
  if (length < 5) return;
  const uint16_t sequence = GetU16(body), battlefield = GetU16(body + 2);
  const uint8_t side = body[4];
  const BattleRecord* def = war::FindBattle(battlefield);
  // Sides below 7 are refused before the subtraction is used as an index; with forceCount 2, only
  // 7 and 8 pass.
  if (!def || side < 7 || side - 7 >= def->forceCount) return;
  const BattleForce* force = war::Force(def, side - 7);
  const int level = g_character ? static_cast<uint8_t>(g_character->level) : 0;
  // A character outside the force's level range is not asked at all: the invitation is dropped
  // without a message.
  if (!force || level < force->minLevel || level > force->maxLevel) return;
  // One record is reused, so a newer invitation overwrites an unanswered one, and its box is
  // replaced below to match.
  if (!s_pending) s_pending = new PendingSignUp();
  s_pending->sequence = sequence, s_pending->battlefield = battlefield, s_pending->side = side;
  if (s_box) MsgBox::Destroy(s_box);
  char text[512];
  std::snprintf(text, sizeof text, "%s即将开始,是否报名参加?\n(战场序列:%d 势力序列:%d)", def->name ? def->name : "",
                sequence, side - 7);
  s_box = MsgBox::Create("提示", text, 2, 0);
  if (s_box) s_box->SetCallback(OnInvitationAnswer, 0);
}

void JoinWarMenu::OnInvitationAnswer(int32_t result, int32_t) {
  if (result != 0 && result != 1) return;
  // Result 0 signs up and 1 merely drops the invitation. The values come from the stored record,
  // so it is freed only after sending.
  if (result == 0 && s_pending) SendSignUp(s_pending->sequence, s_pending->battlefield, s_pending->side);
  delete s_pending;
  s_pending = nullptr;
  s_box = nullptr;  // the box frees itself
}
