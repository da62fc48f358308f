/*
 * Keeps two counts per pill kind, toUse and toBuy, and turns them into requests once a message box
 * confirms. Create binds the form's buttons to Hook records that name an action and a target;
 * OnButton dispatches them to Step, Use or Buy. Use and Buy only open a box: Update must run
 * regularly, since its Poll reads the answer and sends, after which Refresh clamps the counts and
 * rewrites the texts. CharTransferQuery follows the same pattern with an input box, opened by a
 * packet and read in its own Update.
 */
#include "client/src/windows/activities/LixianjingyanMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/HudCommon.h"

// Before C++17 a static constexpr array indexed at run time needs this definition outside the
// class to link.
constexpr int LixianjingyanMenu::kPrices[LixianjingyanMenu::kKinds];

namespace {

// Kinds count from 1, so kind 1 is template 35241 and kind 4 is 35244, which still fits 16 bits.
uint16_t PillOf(int kind) { return static_cast<uint16_t>(LixianjingyanMenu::kFirstPill + kind - 1); }

int Held(int kind) {
  ItemList* bag = g_character ? g_character->bag : nullptr;
  return bag ? bag->CountByTemplate(PillOf(kind), true) : 0;
}

const ItemTemplate* PillTemplate(int kind) { return g_itemTemplates ? g_itemTemplates->Find(PillOf(kind)) : nullptr; }

// A missing character and level 255 both count as level 0, which makes the experience figures 0.
int Level() { return g_character && g_character->level != 255 ? g_character->level : 0; }
int32_t Ingots() { return g_character ? g_character->goldIngots : 0; }

void LixianjingyanSend(uint8_t main, uint8_t sub, const uint8_t* payload, uint16_t length) { hud::Send(main, sub, payload, length); }

}  // namespace

LixianjingyanMenu* LixianjingyanMenu::Create() {
  auto* w = new LixianjingyanMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("lixianjingyan") : nullptr;
  Form* f = w->form;
  if (!f) return w;
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  for (int n = 1; n <= kKinds; ++n) {
    char name[32];
    // Each kind owns six consecutive hooks: use and icon, buy, the two arrows of toUse, the two
    // arrows of toBuy. Kind 2 has hooks 6..11, and its last two carry n = 6, which Step maps to
    // toBuy[1]. The components keep these addresses, so the array must live as long as they are
    // bound.
    Hook* h = &w->hooks_[(n - 1) * 6];
    h[0] = {w, n, 0};
    h[1] = {w, n, 1};
    h[2] = {w, n, 2};
    h[3] = {w, n, 3};
    h[4] = {w, n + 4, 2};
    h[5] = {w, n + 4, 3};
    std::snprintf(name, sizeof name, "lxICON0%d", n);
    if (Component* c = f->GetComponent(name)) {
      c->SetDrawCallback(DrawPill, &h[0]);
      c->SetTipCallback(TipPill, &h[0]);
    }
    std::snprintf(name, sizeof name, "use%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[0]);
    std::snprintf(name, sizeof name, "buy%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[1]);
    std::snprintf(name, sizeof name, "left%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[2]);
    std::snprintf(name, sizeof name, "right%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[3]);
    std::snprintf(name, sizeof name, "left%d", n + 4);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[4]);
    std::snprintf(name, sizeof name, "right%d", n + 4);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, &h[5]);
  }
  Component* rows[kKinds];
  for (int n = 1; n <= kKinds; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "lx0%d", n);
    rows[n - 1] = f->GetComponent(name);
  }
  w->list = new ListBox(kKinds, rows, w);
  Component* columns[5];
  for (int i = 1; i <= 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "title%d", i);
    columns[i - 1] = f->GetComponent(name);
  }
  w->list->SetColumns(5, columns);
  for (int n = 1; n <= kKinds; ++n) {
    const ItemTemplate* t = PillTemplate(n);
    // A kind without a template gets no row; its rowOfKind stays -1 and Refresh skips its cells.
    if (!t) continue;
    int row = w->list->AddRow(t->Name ? t->Name : "");
    char price[32];
    std::snprintf(price, sizeof price, "%d 元宝", kPrices[n - 1]);
    w->list->SetCell(row, 1, price);
    w->rowOfKind[n - 1] = row;
  }
  return w;
}

void LixianjingyanMenu::Destroy(LixianjingyanMenu* w) {
  if (!w) return;
  if (Form* f = w->form) {
    for (int i = 0; i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      // The close button carries w itself, the other buttons the address of a hook inside the
      // array, so both forms of user are recognised as this window's.
      bool ours = c->eventUser == w || (c->eventUser >= static_cast<void*>(&w->hooks_[0]) &&
                                        c->eventUser < static_cast<void*>(&w->hooks_[kKinds * 6]));
      bool drawn = c->drawUser >= static_cast<void*>(&w->hooks_[0]) &&
                   c->drawUser < static_cast<void*>(&w->hooks_[kKinds * 6]);
      if (ours) c->SetEventCallback(nullptr, nullptr);
      // The pill icons get their draw and tip callbacks together in Create with the same hook, so
      // the draw user is enough to clear both.
      if (drawn) {
        c->SetDrawCallback(nullptr, nullptr);
        c->SetTipCallback(nullptr, nullptr);
      }
    }
    if (f->open) f->Close(true);
  }
  MsgBox::Destroy(w->buyBox);
  MsgBox::Destroy(w->useBox);
  delete w->list;
  delete w;
}

bool LixianjingyanMenu::IsOpen() const { return form && form->open; }

void LixianjingyanMenu::SetTimes(uint32_t offline, uint32_t today) {
  offlineSeconds = offline;
  todaySeconds = today;
}

void LixianjingyanMenu::Show() {
  if (form) form->Open(false);
  for (int n = 1; n <= kKinds; ++n) {
    // One pill per 18000 seconds: 60000 seconds allow 3. With 1 held, the proposal is to use 1 and
    // buy the missing 2.
    int32_t allowed = static_cast<int32_t>(offlineSeconds / kSecondsPerPill);
    int held = Held(n);
    toUse[n - 1] = allowed;
    if (held < allowed) {
      toBuy[n - 1] = allowed - held;
      toUse[n - 1] = held;
    }
  }
}

void LixianjingyanMenu::Update() {
  if (!IsOpen()) return;
  // Answers are taken before Refresh, so the texts written afterwards already reflect this round.
  Poll();
  Refresh();
}

void LixianjingyanMenu::Poll() {
  // Result 0 is the confirmation. The box is destroyed and its pointer cleared right after
  // sending, so one answer sends one request.
  if (buyBox && buyBox->GetResult() == 0) {
    SendPurchase(buyKind);
    MsgBox::Destroy(buyBox);
    buyBox = nullptr;
  }
  if (useBox && useBox->GetResult() == 0) {
    SendUse(useKind);
    MsgBox::Destroy(useBox);
    useBox = nullptr;
  }
}

uint32_t LixianjingyanMenu::TodaySeconds() const {
  // The daily cap of 126000 seconds is 35 hours. With 100000 seconds stored, 26000 are left, which
  // wins over a server value of 50000.
  uint32_t left = kDailyCap - offlineSeconds;  // unsigned: past the cap it wraps above the server's value
  return left < todaySeconds ? left : todaySeconds;
}

void LixianjingyanMenu::Refresh() {
  if (!form) return;
  uint32_t today = TodaySeconds();
  int level = Level();
  uint32_t pills = offlineSeconds / kSecondsPerPill;
  // Widened to 64 bits before multiplying, as the level enters squared. Three pills at level 50
  // give 3 * 5 * 150 * 2500 = 5625000.
  long long base = static_cast<long long>(pills) * 5 * 150 * level * level;
  if (Component* c = form->GetComponent("msg")) {
    // Dividing by 360 counts tenths of an hour, and the remainder by 10 is the digit after the
    // point: 60000 seconds give 16 and 166 % 10 = 6, shown as 16.6.
    c->SetCaptionF(c->alignment,
                   "你已离线 %u.%u 小时,今天还可以获得%u.%u 小时离线时间。\n当前可使用 %u 颗离线经验丹,获得以 %lld "
                   "为基准的离线经验。\n购买离线经验丹可获得对应倍率的经验。\n点击下面的购买可获得离线经验丹,也可在商城"
                   "直接购买。\n有离线经验丹后,设定数量后可连续使用,也可在包裹中双击使用。",
                   offlineSeconds / 3600, offlineSeconds / 360 % 10, today / 3600, today / 360 % 10, pills, base);
  }
  if (Component* c = form->GetComponent("lvl")) c->SetCaptionF(c->alignment, "%d", level);
  if (Component* c = form->GetComponent("jin")) c->SetCaptionF(c->alignment, "%d", Ingots());
  for (int n = 1; n <= kKinds; ++n) {
    // References, so the clamps below write back into the counts that Use, Buy and the send
    // methods read. Step bounds them only at 0; the upper limits are applied here.
    int32_t& use = toUse[n - 1];
    int32_t& buy = toBuy[n - 1];
    if (use < 0) use = 0;
    if (buy < 0) buy = 0;
    // Each kind is measured against the whole purse on its own: 500 ingots at a price of 199 allow
    // 2.
    int32_t affordable = Ingots() / kPrices[n - 1];
    if (affordable < 0) affordable = 0;
    if (buy > affordable) buy = affordable;
    int held = Held(n);
    if (use > held) use = held;
    if (static_cast<uint32_t>(use) > pills) use = static_cast<int32_t>(pills);
    int row = rowOfKind[n - 1];
    if (row < 0 || !list) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", held);
    list->SetCell(row, 2, text);
    std::snprintf(text, sizeof text, "%d", use);
    list->SetCell(row, 3, text);
    std::snprintf(text, sizeof text, "%d", buy);
    list->SetCell(row, 4, text);
  }
}

void LixianjingyanMenu::Step(int n, int delta) {
  if (n < 1 || n > 2 * kKinds) return;
  // Targets 1..4 address toUse and 5..8 address toBuy, so 7 reaches toBuy[7 - 4 - 1], the third
  // kind.
  int32_t& value = n <= kKinds ? toUse[n - 1] : toBuy[n - kKinds - 1];
  value += delta;
  if (value < 0) value = 0;
}

void LixianjingyanMenu::Use(int kind) {
  if (kind < 1 || kind > kKinds || !g_character) return;
  int32_t count = toUse[kind - 1];
  const ItemTemplate* t = PillTemplate(kind);
  if (Held(kind) < count || count == 0 || offlineSeconds / 3600 < static_cast<uint32_t>(count) || !t ||
      !g_character->CanAct())
    return;
  long long level = Level();
  // The experience grows with the kind: at level 50, 2 pills of kind 3 give 2500 * 75 * 2 * 5 * 3
  // = 5625000. The 64-bit level comes first, so the whole product is computed in 64 bits.
  long long experience = level * level * 75 * count * 5 * kind;
  char text[512];
  std::snprintf(text, sizeof text, "使用 %s %d 个,将扣除 %d 小时离线时间, 一共可获得 %lld 离线经验. 确定使用?",
                t->Name ? t->Name : "", count, count * 5, experience);
  MsgBox::Destroy(useBox);
  useBox = MsgBox::Create("操作提示", text, 2, 0);
  // The box knows nothing of the pill, so the kind is kept for Poll to hand to SendUse.
  useKind = kind;
}

void LixianjingyanMenu::Buy(int kind) {
  if (kind < 1 || kind > kKinds) return;
  int32_t count = toBuy[kind - 1];
  // Computed in 64 bits so that a large count cannot overflow before the comparison with the
  // purse; 3 pills of kind 2 cost 597.
  long long cost = static_cast<long long>(count) * kPrices[kind - 1];
  const ItemTemplate* t = PillTemplate(kind);
  if (Ingots() < cost || count == 0 || !t) return;
  char text[256];
  std::snprintf(text, sizeof text, "花费 %lld 元宝 \n购买 %d 个 %s\n 确定?", cost, count, t->Name ? t->Name : "");
  MsgBox::Destroy(buyBox);
  buyBox = MsgBox::Create("操作提示", text, 2, 0);
  buyKind = kind;
}

void LixianjingyanMenu::SendUse(int kind) {
  if (kind < 1 || kind > kKinds) return;
  uint8_t body[3];
  PutU16(body, PillOf(kind));
  body[2] = static_cast<uint8_t>(toUse[kind - 1]);
  LixianjingyanSend(73, 95, body, sizeof body);
}

void LixianjingyanMenu::SendPurchase(int kind) {
  if (kind < 1 || kind > kKinds || !g_character) return;
  uint8_t body[64] = {};
  // The head is the value every item-mall purchase carries: the character id.
  PutU32(body, g_character->id);
  PutU32(body + 4, PillOf(kind));
  body[8] = 1;
  PutU32(body + 9, static_cast<uint32_t>(toBuy[kind - 1]));
  PutU32(body + 13, 0);
  int length = std::snprintf(reinterpret_cast<char*>(body + 17), sizeof body - 17, "%u", g_character->id);
  // The payload ends with the id as decimal text: 17 fixed bytes, the digits and the terminating
  // zero. The id 12345 makes 18 + 5 = 23 bytes; ten digits, the longest, make 28 of the 64.
  LixianjingyanSend(65, 55, body, static_cast<uint16_t>(18 + length));
}

void LixianjingyanMenu::OnClose(ComponentEvent* e, void* user) {
  auto* w = static_cast<LixianjingyanMenu*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && w->form) w->form->Close(false);
}

void LixianjingyanMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* h = static_cast<Hook*>(user);
  // For the two arrow actions n is a Step target (1..8), for use and buy it is a kind (1..4).
  switch (h->action) {
    case 0: h->w->Use(h->n); break;
    case 1: h->w->Buy(h->n); break;
    case 2: h->w->Step(h->n, -1); break;
    default: h->w->Step(h->n, 1); break;
  }
}

void LixianjingyanMenu::DrawPill(Component* c, int formX, int formY, int, void* user) {
  auto* h = static_cast<Hook*>(user);
  if (PillTemplate(h->n))
    g_itemTemplates->DrawIcon(PillOf(h->n), formX + c->x, formY + c->y, 256, c->width, c->height, false, false, false);
}

bool LixianjingyanMenu::TipPill(Component*, int rightX, int topY, int, void* user) {
  auto* h = static_cast<Hook*>(user);
  if (!PillTemplate(h->n)) return false;
  g_itemTemplates->DrawTip(PillOf(h->n), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

// ---------------------------------------------------------------- the transfer query

void CharTransferQuery::Destroy(CharTransferQuery* q) {
  if (!q) return;
  InputDialog::Destroy(q->box);
  delete q;
}

bool CharTransferQuery::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 148) return false;
  switch (FrameSub(frame)) {
    case 4:
      // A repeated request replaces the box, so a half-typed id is lost and only one box exists.
      InputDialog::Destroy(box);
      box = InputDialog::Create("请输入待转移角色的角色ID：", "", 5);
      return false;
    case 6: {
      // A message without its result changes nothing.
      if (FrameLength(frame) < 4) return true;
      int32_t result = static_cast<int32_t>(GetU32(FrameBody(frame)));
      if (result == -2) {
        ChatSystem::ShowSystemMessage("扣除所需物品失败", 5, 0);
      } else if (result == -1) {
        // Both failures only report; the box pointer is touched on success alone. Other results
        // pass silently, yet the message still counts as taken.
        ChatSystem::ShowSystemMessage("您要查询的角色不存在", 5, 0);
      } else if (result == 0) {
        ChatSystem::ShowSystemMessage("查询成功", 4, 0);
        InputDialog::Destroy(box);
        box = nullptr;
      }
      return true;
    }
    default:
      return false;
  }
}

void CharTransferQuery::Update() {
  if (!box) return;
  // The results differ from the message boxes above: here 0 closes without sending and 1 submits
  // the text.
  if (box->GetResult() == 0) {
    InputDialog::Destroy(box);
    box = nullptr;
  } else if (box->GetResult() == 1) {
    const char* text = InputDialog::GetText(box);
    // Text that does not start with a number parses as 0, and that 0 is sent like another id.
    int32_t id = static_cast<int32_t>(std::strtol(text ? text : "0", nullptr, 10));
    uint8_t body[4];
    PutU32(body, static_cast<uint32_t>(id));
    LixianjingyanSend(148, 5, body, sizeof body);
    InputDialog::Destroy(box);
    box = nullptr;
  }
}
