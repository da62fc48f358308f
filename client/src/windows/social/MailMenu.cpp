/*
 * Runs the mail windows on top of MailBox, which holds the mails and sends the requests. Create
 * hooks callbacks onto the forms, and control enters through them: a click in the list leads to
 * Show, which closes the write window, sets its mode and mail, then calls Bind and Fill. Sending,
 * deleting, returning and paying wait for a message box, whose answer Update picks up before it
 * makes the request and closes the window. The write window points at mails the box owns, so it
 * has to be closed before the box is freed.
 */
#include "client/src/windows/social/MailMenu.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "client/src/map/DragItem.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/MailBox.h"

namespace {

MailMenu* g_mailMenu = nullptr;
constexpr int kUnreadSound = 61;

MailBox* Box() { return MailBox::Instance(); }
Form* MapForm() { return hud::FindForm("map"); }
Form* Main1() { return hud::FindForm("Main1"); }

int32_t BagMoney() { return g_character && g_character->bag ? g_character->bag->m_money : 0; }

std::string MailCaption(Form* f, const char* name) {
  Component* c = hud::FindComponent(f, name);
  return c && c->Caption() ? c->Caption() : "";
}

void SetText(Form* f, const char* name, const std::string& text) {
  if (Component* c = hud::FindComponent(f, name)) c->SetCaption(text.c_str(), c->alignment);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts are needed because tolower is undefined for negative char values, which the bytes of
  // a Chinese name can have.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// "%d天", "%d时", "%d分" or "%d秒" of the time left.
std::string TimeLeft(int32_t seconds) {
  char text[16];
  // Only the largest whole unit is shown and the rest is dropped: 90000 s gives 1天, 7199 s gives
  // 1时, 59 s gives 59秒.
  if (seconds >= 86400)
    std::snprintf(text, sizeof text, "%d天", seconds / 86400);
  else if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%d时", seconds / 3600);
  else if (seconds >= 60)
    std::snprintf(text, sizeof text, "%d分", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%d秒", seconds);
  return text;
}

void TickHook(Form*, int, int, void*, InputEvent*) {
  if (MailBox* b = Box()) b->Tick();
}

void WriterHook(Form*, int, int, void* user, InputEvent*) { static_cast<MailWriteWindow*>(user)->Update(); }

}  // namespace

MailMenu* MailMenu::Instance() { return g_mailMenu; }

MailMenu* MailMenu::Create() {
  auto* m = new MailMenu();
  g_mailMenu = m;
  MailBox::Instance(g_character ? g_character->id : 0, g_character ? g_character->name : "");
  m->list = hud::FindForm("mailface");
  char name[16];
  for (int n = 1; n <= kRows; ++n) {
    // Row 3 gives the component 030 and the buttons write013 and del013. DrawRow and OnListEvent
    // read the digit back from its place in the name, so formats and offsets must change together.
    std::snprintf(name, sizeof name, "0%d0", n);
    if (Component* c = hud::FindComponent(m->list, name)) c->SetDrawCallback(&DrawRow, m);
    for (const char* format : {"write01%d", "del01%d"}) {
      std::snprintf(name, sizeof name, format, n);
      if (Component* c = hud::FindComponent(m->list, name)) c->SetEventCallback(&OnListEvent, m);
    }
  }
  for (const char* b : {"close", "left", "right"})
    if (Component* c = hud::FindComponent(m->list, b)) c->SetEventCallback(&OnListEvent, m);
  if (Component* c = hud::FindComponent(MapForm(), "mail")) {
    c->SetDrawCallback(&DrawMailIcon, m);
    c->SetEventCallback(&OnListEvent, m);
    c->SetVisible(true);
  }
  if (Form* main1 = Main1()) {
    m->notice = main1->GetComponent("youjiantishi");
    if (m->notice) {
      m->notice->SetEventCallback(&OnListEvent, m);
      m->notice->SetDrawCallback(&DrawNotice, m);
    }
    main1->SetUpdateCallback(&TickHook, m);
  }
  m->writer.owner = m;
  m->writer.form = hud::FindForm("readsend");
  return m;
}

// The order matters: the writer's Close still needs the box to reset the outgoing mail, so
// MailBox::Free comes later. The hook on Main1 was registered with this menu and has to go before
// the menu is deleted.
void MailMenu::Destroy(MailMenu* m) {
  if (!m) return;
  m->writer.Close();
  if (m->list) m->list->Close(true);
  if (Form* main1 = Main1()) main1->SetUpdateCallback(nullptr, nullptr);
  if (g_mailMenu == m) g_mailMenu = nullptr;
  MailBox::Free();
  delete m;
}

// The form must be open as well, because Close leaves mode at its last value.
bool MailMenu::IsWriting() {
  return g_mailMenu && g_mailMenu->writer.mode == 0 && g_mailMenu->writer.form && g_mailMenu->writer.form->open;
}

uint32_t MailMenu::CarrierSerial() { return g_mailMenu ? g_mailMenu->writer.carrier : 0; }

bool MailMenu::HasMapIcon() { return hud::FindComponent(MapForm(), "mail") != nullptr; }

void MailMenu::CloseWriteWindow() {
  if (g_mailMenu) g_mailMenu->writer.Close();
}

// Closing the list this way also closes the write window and drops a mail being written; the
// list's own close button leaves that window alone.
void MailMenu::Toggle() {
  MailMenu* m = g_mailMenu;
  if (!m || !m->list) return;
  if (!m->list->open) {
    m->list->Open(false);
    RefreshList();
  } else {
    m->writer.Close();
    m->list->Close(false);
  }
}

void MailMenu::OpenList() {
  MailMenu* m = g_mailMenu;
  if (!m || !m->list) return;
  m->list->Open(false);
  RefreshList();
}

Mail* MailMenu::RowMail(int row) const {
  MailBox* b = Box();
  size_t index = static_cast<size_t>(page) * kRows + static_cast<size_t>(row - 1);
  return b && row >= 1 && row <= kRows && index < b->list.size() ? b->list[index] : nullptr;
}

void MailMenu::RefreshList() {
  MailMenu* m = g_mailMenu;
  MailBox* b = Box();
  if (!m || !b) return;
  int count = static_cast<int>(b->list.size());
  // Rounds up: 12 mails make 2 pages and 13 make 3, while an empty list still counts as one page,
  // shown as 1/1.
  int pages = count > 0 ? (count - 1) / kRows + 1 : 1;
  if (m->page > pages - 1) m->page = static_cast<uint8_t>(pages - 1);
  char text[16];
  std::snprintf(text, sizeof text, "%d/%d", m->page + 1, pages);
  SetText(m->list, "page", text);
  char name[16];
  for (int n = 1; n <= kRows; ++n) {
    Mail* mail = m->RowMail(n);
    for (const char* format : {"0%d0", "0%d1", "0%d2", "0%d3", "write01%d", "del01%d"}) {
      std::snprintf(name, sizeof name, format, n);
      if (Component* c = hud::FindComponent(m->list, name)) c->SetEnable(mail != nullptr);
    }
    std::snprintf(name, sizeof name, "0%d2", n);
    SetText(m->list, name, mail ? mail->title : "");
    std::snprintf(name, sizeof name, "0%d3", n);
    SetText(m->list, name, mail ? mail->senderName : "");
  }
}

void MailMenu::Show(int mode, Mail* mail, uint32_t carrier) {
  MailMenu* m = g_mailMenu;
  MailBox* b = Box();
  if (!m || !b) return;
  MailWriteWindow& w = m->writer;
  // Close has to come before the new state is set: on an open window it clears carrier and resets
  // the outgoing mail, which would wipe what is set below.
  w.Close();
  w.mode = static_cast<uint8_t>(mode ? 1 : 0);
  if (w.mode == 1) {
    w.mail = mail;
  } else {
    w.mail = &b->outgoing;
    w.carrier = carrier;
    if (g_character) b->SetOutgoingSender(g_character->id, g_character->name);
  }
  w.Bind();
  if (w.form && !w.form->open) {
    w.form->Open(false);
    w.Fill();
  }
}

void MailMenu::OnListEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<MailMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  MailBox* b = Box();
  if (name == "mail" || name == "youjiantishi") {
    Toggle();
  } else if (name == "close") {
    if (m->list) m->list->Close(false);
  } else if (name == "left") {
    if (m->page > 0) --m->page;
    RefreshList();
  } else if (name == "right") {
    int count = b ? static_cast<int>(b->list.size()) : 0;
    // With no mails (0 - 1) / 6 truncates to 0, so page stays at 0; with 13 mails the last page is
    // 2.
    if (m->page < (count - 1) / kRows) ++m->page;
    RefreshList();
  } else if (name.compare(0, 7, "write01") == 0 || name.compare(0, 5, "del01") == 0) {
    bool del = name[0] == 'd';
    Mail* mail = m->RowMail(name[del ? 5 : 7] - '0');
    if (!mail || !b) return;
    // A mail whose content is not loaded is only asked for here; it takes another click to open it
    // once it is.
    if (!mail->loaded) {
      b->RequestContent(mail);
      return;
    }
    Show(1, mail, 0);
    if (del) m->writer.OnDelete();
  }
}

void MailMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<MailMenu*>(user);
  Mail* mail = m->RowMail(c->name[1] - '0');
  if (!mail) return;
  if (Sprite* s = c->sprite; s && s->frameCount > 2) DrawSpriteFrame(s, mail->read ? 2 : 1, formX + c->x, formY + c->y, 255, 0);
  if (Font* font = g_mainMenu ? g_mainMenu->font : nullptr) {
    // The font belongs to the main menu, so its colour is put back after the white text.
    uint16_t ink = font->color;
    font->color = MakeColor(255, 255, 255);
    DrawText(font, formX + c->x, formY + c->y + c->height - 12, c->width, "%s", TimeLeft(mail->remainingSeconds).c_str());
    font->color = ink;
  }
}

// Drawing the icon also drives the notice, which is shown and hidden from here. With nothing
// unread the icon rests on frame 0 for an empty list and frame 1 otherwise; unread mail makes it
// flip on every 16th draw.
void MailMenu::DrawMailIcon(Component* c, int, int, int, void* user) {
  auto* m = static_cast<MailMenu*>(user);
  MailBox* b = Box();
  if (!b) return;
  if (b->unread <= 0) {
    c->frameIndex = b->list.empty() ? 0 : 1;
    if (m->notice) m->notice->SetVisible(false);
    return;
  }
  if (++m->blinkFrames >= 16) {
    m->blinkFrames = 0;
    c->frameIndex = c->frameIndex ? 0 : 1;
  }
  // The sound goes with the step from hidden to visible, so it does not repeat on each draw.
  if (m->notice && !m->notice->visible) {
    hud::PlaySound(kUnreadSound);
    m->notice->SetVisible(true);
  }
}

void MailMenu::DrawNotice(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<MailMenu*>(user);
  if (!c->visible) return;
  Sprite* s = ChatSprite("BT3_YOUJIAN1.spr");
  if (!s || s->frameCount <= 0) return;
  if (++m->noticeFrames >= 6) {
    m->noticeFrames = 0;
    m->noticeFrame = (m->noticeFrame + 1) % s->frameCount;
  }
  DrawSpriteFrame(s, m->noticeFrame % s->frameCount, formX + c->x, formY + c->y, 255, 0);
}

// ---- the read-and-write window

void MailWriteWindow::Bind() {
  if (!form) return;
  bool reading = mode == 1;
  for (const char* n : {"title2", "del", "06", "goods", "gold"}) hud::SetVisible(form, n, reading);
  for (const char* n : {"title3", "send", "05"}) hud::SetVisible(form, n, !reading);
  hud::SetVisible(form, "07", false);
  for (const char* n : {"03", "04", "08"})
    if (Component* c = form->GetComponent(n)) c->SetEnable(!reading);
  for (const char* n : {"del", "send", "close", "gold", "goods"})
    if (Component* c = form->GetComponent(n)) c->SetEventCallback(&MailMenu::OnWriterEvent, this);
  char name[8];
  for (int i = 1; i <= 6; ++i) {
    std::snprintf(name, sizeof name, "p%d", i);
    if (Component* c = form->GetComponent(name)) {
      c->SetEventCallback(&MailMenu::OnWriterEvent, this);
      c->SetDrawCallback(&MailMenu::DrawSlot, this);
      c->SetTipCallback(&MailMenu::TipSlot, this);
    }
  }
  form->SetUpdateCallback(&WriterHook, this);
}

void MailWriteWindow::Fill() {
  if (!form || !mail) return;
  SetText(form, "03", mail->title);
  if (mode == 1) {
    char date[32] = "";
    time_t t = static_cast<time_t>(mail->sendTime);
    struct tm parts;
    if (gmtime_r(&t, &parts)) std::strftime(date, sizeof date, "%Y-%m-%d", &parts);
    std::string text = std::string("发送于：") + date + "\n" + (mail->hasBody ? mail->body : "未读取的邮件！");
    SetText(form, "06", text);
    SetText(form, "04", mail->senderName);
  } else {
    SetText(form, "05", mail->body);
    SetText(form, "04", mail->recipientName);
  }
  SetText(form, "08", std::to_string(mail->money));
  paidOption = mail->paid ? 1 : 0;
}

// Does nothing when the form is not open, so Show and Destroy may call it in either state. Open
// questions go with the window, as an answer given later would be applied to whatever mail is
// shown then.
void MailWriteWindow::Close() {
  if (!form || !form->open) return;
  form->Close(false);
  for (MsgBox** box : {&deleteBox, &returnBox, &payBox, &sendBox}) {
    MsgBox::Destroy(*box);
    *box = nullptr;
  }
  if (MailBox* b = Box()) b->ResetOutgoing();
  form->SetUpdateCallback(nullptr, nullptr);
  carrier = 0;
}

void MailWriteWindow::Update() {
  if (!form || !mail) return;
  if (mode == 1) {
    if (MailCaption(form, "08") != std::to_string(mail->money)) SetText(form, "08", std::to_string(mail->money));
    if (Component* c = form->GetComponent("goods")) c->SetEnable(mail->itemCount > 0);
    if (Component* c = form->GetComponent("gold")) c->SetEnable(!mail->paid && mail->money > 0);
  } else {
    // Money sent along cannot exceed what the bag holds: with 300 in the bag a typed 500 becomes
    // 300. With paidOption set the amount is what the recipient has to pay, so this limit does not
    // apply.
    if (!paidOption) {
      long typed = std::atol(MailCaption(form, "08").c_str());
      if (typed > BagMoney()) SetText(form, "08", std::to_string(BagMoney()));
    }
    // A charge needs goods to be charged for, so a mail without attachments switches it off.
    if (mail->itemCount == 0) paidOption = 0;
    if (Component* c = form->GetComponent("tick2")) c->SetEnable(mail->itemCount > 0);
  }
  MailBox* b = Box();
  struct Poll {
    MsgBox** box;
    int which;
  } polls[4] = {{&sendBox, 0}, {&deleteBox, 1}, {&returnBox, 2}, {&payBox, 3}};
  for (const Poll& p : polls) {
    MsgBox* box = *p.box;
    // A result of -1 means not answered yet and 0 means confirmed; with any other result the box
    // is dropped below and no request is made.
    if (!box || box->result == -1) continue;
    if (box->result == 0 && b) {
      switch (p.which) {
        case 0:
          if (!b->SendOutgoing(carrier)) ChatSystem::ShowSystemMessage("邮件发送失败，请写全邮件信息!", 5, 0);
          break;
        case 1: b->RequestDelete(mail); break;
        case 2: b->RequestReturn(mail); break;
        case 3: b->RequestTakeItems(mail); break;
      }
      // The request is made before this, because Close resets the outgoing mail and clears
      // carrier, both of which sending needs. Close also destroys all four boxes, so the loop must
      // not go on with its pointers.
      Close();
      MailMenu::RefreshList();
      return;
    }
    MsgBox::Destroy(box);
    *p.box = nullptr;
  }
}

// Sends nothing itself: the checked texts go into the box's outgoing mail, with forbidden words
// masked in title and body, and Update sends it once the question is confirmed.
void MailWriteWindow::OnSend() {
  MailBox* b = Box();
  if (!b) return;
  std::string to = MailCaption(form, "04"), title = MailCaption(form, "03"), body = MailCaption(form, "05");
  if (to.empty() || title.empty() || body.empty()) {
    ChatSystem::ShowSystemMessage("邮件发送失败，请写全邮件信息!", 5, 0);
    return;
  }
  std::string ownName = g_character ? g_character->name : "";
  uint32_t ownId = g_character ? g_character->id : 0;
  if (SameNameIgnoringCase(to, ownName) || std::to_string(ownId) == to) {
    ChatSystem::ShowSystemMessage("不能给自己发邮件!", 5, 0);
    return;
  }
  b->outgoing.title = ChatTraffic::MaskForbiddenWords(title.c_str());
  b->outgoing.body = ChatTraffic::MaskForbiddenWords(body.c_str());
  b->outgoing.recipientName = to;
  long money = std::atol(MailCaption(form, "08").c_str());
  if (money > 0) {
    b->outgoing.paid = paidOption;
    b->outgoing.money = static_cast<uint32_t>(money);
  }
  if (!sendBox) sendBox = MsgBox::Create("确认发送", "发送邮件將会扣除你的鸽子，确定发送邮件！", 2, 0);
}

// The order of the tests decides the outcome. A mail with a charge can only be returned; otherwise
// items, then money, must be taken out before the delete question is asked. With 2 items and 100
// money the player is told about the items.
void MailWriteWindow::OnDelete() {
  if (!mail) return;
  if (mail->paid) {
    if (!returnBox) returnBox = MsgBox::Create("确认", "这是付费取物邮件,不能刪除只能退回,要退回吗？", 2, 0);
  } else if (mail->itemCount > 0) {
    ChatSystem::ShowSystemMessage("邮件里面包含物品,请先取出", 5, 0);
  } else if (mail->money > 0) {
    ChatSystem::ShowSystemMessage("邮件里面包含金钱,请先取出", 5, 0);
  } else if (!deleteBox) {
    deleteBox = MsgBox::Create("确认刪除", "确定要刪除邮件吗？", 2, 0);
  }
}

// Without a charge the items are requested at once. With one, the bag is checked before the
// question: a charge of 500 with 499 in the bag is refused.
void MailWriteWindow::OnGoods() {
  MailBox* b = Box();
  if (!mail || !b) return;
  if (mail->paid) {
    if (BagMoney() < static_cast<int32_t>(mail->money)) {
      ChatSystem::ShowSystemMessage("金钱不夠,不能支付物品.", 5, 0);
      return;
    }
    if (!payBox) {
      char text[100];
      std::snprintf(text, sizeof text, "这是一封付费邮件,你需要支付%u的金钱來获得邮件中的物品,要继续吗？", mail->money);
      payBox = MsgBox::Create("确认", text, 2, 0);
    }
  } else {
    b->RequestTakeItems(mail);
  }
}

// A refused item stays on the cursor, as those paths return without clearing the drag. An accepted
// item, one already in the mail and one not found in the bag all end it.
void MailWriteWindow::OnSlotDrop(int slot, uint32_t serial) {
  MailBox* b = Box();
  if (!b || slot < 1 || slot > 6 || !serial) return;
  Item* item = g_character && g_character->bag ? g_character->bag->FindBySerial(serial) : nullptr;
  if (!item) {
    DragItem::Clear();
    return;
  }
  if (item->GetFlag(4) || item->m_templateId == 65496) {
    ChatSystem::ShowSystemMessage("此物品不能邮寄!", 5, 0);
    return;
  }
  if (item->m_template && item->m_template->RMB && g_character->level < 30) {
    ChatSystem::ShowSystemMessage("你的等级未到30，不能邮寄元宝物品!", 5, 0);
    return;
  }
  if (!MailBox::IsItemAttached(serial) && serial != carrier) {
    // An occupied slot just takes the new serial and the mail's item count is not touched; for an
    // empty one Attach is called without the slot number.
    if (b->outgoing.slots[slot - 1].serial)
      b->outgoing.slots[slot - 1].serial = serial;
    else
      b->Attach(serial);
  }
  DragItem::Clear();
}

void MailMenu::OnWriterEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<MailWriteWindow*>(user);
  if (!e || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  bool click = e->type == COMPONENT_EVENT_TYPE_CLICK;
  // Slots are handled before the click test because a drop arrives as a button release; the other
  // buttons react only to clicks.
  if (name.size() == 2 && name[0] == 'p' && name[1] >= '1' && name[1] <= '6') {
    int slot = name[1] - '0';
    MailBox* b = Box();
    if (w->mode == 1) {
      if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) w->OnGoods();
    } else if (b && (click || e->type == COMPONENT_EVENT_TYPE_RIGHT_UP)) {
      // A click during a drag from the bag must not remove what the slot holds; the drop itself
      // comes with the left release below. Detach counts slots from 0, hence slot - 1.
      if (!(g_dragItem.dragging && g_dragItem.source == 1)) b->Detach(slot - 1);
    } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP && g_dragItem.dragging && g_dragItem.source == 1) {
      w->OnSlotDrop(slot, static_cast<uint32_t>(g_dragItem.sourceId));
    }
    return;
  }
  if (!click) return;
  if (name == "close") {
    w->Close();
  } else if (name == "send" && w->mode == 0) {
    w->OnSend();
  } else if (name == "del" && w->mode == 1) {
    w->OnDelete();
  } else if (name == "goods" && w->mode == 1) {
    w->OnGoods();
  } else if (name == "gold" && w->mode == 1) {
    if (MailBox* b = Box()) b->RequestTakeMoney(w->mail);
  }
}

const Item* MailWriteWindow::SlotItem(int slot) const {
  if (!mail || slot < 0 || slot > 5) return nullptr;
  if (mode == 1) return mail->slots[slot].item;
  // Looked up by serial on each call, so an item that has left the bag shows as an empty slot and
  // no old pointer is kept.
  if (g_character && g_character->bag && mail->slots[slot].serial)
    return g_character->bag->FindBySerial(mail->slots[slot].serial);
  return nullptr;
}

// The attachment: its icon, the stack's count and the uses left of a counted item.
void MailMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  const Item* item = static_cast<MailWriteWindow*>(user)->SlotItem(c->name[1] - '1');
  if (!item) return;
  const int x = formX + c->x, y = formY + c->y;
  item->DrawIcon(x, y, 256, c->width, c->height, false);
  const ItemTemplate* t = item->m_template;
  // Without a template the type is -1: a stack count is still drawn, the uses left are not.
  const int type = t ? t->Type : -1;
  char text[16];
  if (item->m_count > 1 && type != 21 && type != 34) {
    std::snprintf(text, sizeof text, "%d", item->m_count);
    hud::DrawSlotNumber(x, y - 18, text);  // at (2, 2)
  }
  if (type == 35 || type == 37 || (t && t->Flag[15])) {
    std::snprintf(text, sizeof text, "%d次", item->m_dura);
    hud::DrawSlotNumber(x, y, text);  // at (2, 20)
  }
}

bool MailMenu::TipSlot(Component* c, int x, int y, int, void* user) {
  const Item* item = static_cast<MailWriteWindow*>(user)->SlotItem(c->name[1] - '1');
  if (!item) return false;
  item->DrawTip(x, y, 0);
  return true;
}
