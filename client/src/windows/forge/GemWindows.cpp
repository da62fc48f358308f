/*
 * Runs the four gem windows on one shared base. An item picked in the bag panel arrives as a
 * pending serial; Update has the window classify it and place it in a slot. "start" runs Check,
 * which either refuses with a text or fills the question of a confirm box. Update then polls the
 * box, runs the progress bar, sends the request and hands the materials back. Materials are either
 * taken out of the bag or only reserved in it, and each must be undone in its own way. The
 * equipment stays in the window, where idle updates show what the server changed.
 */
#include "client/src/windows/forge/GemWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/forge/GemRules.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

// Each window's slots share one double-click deadline.
forge::DoubleClick g_burrowClick;      // socket punching
forge::DoubleClick g_enchaseClick;     // gem inlay
forge::DoubleClick g_extirpateClick;   // gem removal
forge::DoubleClick g_changeClick;      // gem replacement

// Tabs 7, 8 and 9 are matched by number; the remaining gem window, tab 12, takes the last timer.
forge::DoubleClick& ClickOf(int tab) {
  return tab == 7 ? g_burrowClick : tab == 8 ? g_enchaseClick : tab == 9 ? g_extirpateClick : g_changeClick;
}
constexpr int kShownSockets = 5;
constexpr int kLevelGate = 30;
// This is bit 19 of ReadyTime, above the highest equipment bit (18) in GemRules, so the two uses
// of the field do not overlap.
constexpr uint32_t kNoGem = 0x80000;  // a gem that cannot be inlaid
constexpr uint32_t kChangeToken = 43010;  // 宝石替换符
constexpr int kRemovalTool = 40;

// The item's own template wins; otherwise the id, cut to 16 bits, is looked up. A null item gives
// null, so callers test only the result.
const ItemTemplate* GemTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}


bool GemIsEquipment(const Item* item) {
  const ItemTemplate* t = GemTemplateOf(item);
  return t && t->Slot >= 1 && t->Slot <= 15;
}

// A lucky stone needs both Type 13 and bit 15 of ReadyTime; other Type 13 items are turned away.
bool IsLuckyStone(const ItemTemplate* t) { return t && t->Type == 13 && (static_cast<uint32_t>(t->ReadyTime) & 0x8000); }

int Opened(const Item* item) { return item ? item->GetSocketCount() : 0; }
// An item without a socket record counts as having no gems.
int Filled(const Item* item) { return item && item->m_sockets ? item->m_sockets->slots.m_filled : 0; }
// 0 stands for an empty socket as well as for a missing item or socket record.
uint32_t GemAt(const Item* item, int socket) { return item && item->m_sockets ? item->m_sockets->slots.GetGem(socket) : 0; }

const char* NameOf(const Item* item) {
  const ItemTemplate* t = GemTemplateOf(item);
  return t && t->Name ? t->Name : "";
}

}  // namespace

// ---- shared

Item* GemWindow::Find(uint32_t serial) const {
  // Serial 0 means an empty slot. Looking the serial up on each use means that an item that has
  // left the list reads as null, where a stored pointer would dangle.
  ItemList* list = forge::ActiveList();
  return serial && list ? list->FindBySerial(serial) : nullptr;
}

bool GemWindow::HasGem() const { return punchGem || (gem && Find(gem)); }

// The request has no optional fields, so all bits set stands for "no lucky item", also when the
// stored serial no longer resolves.
uint32_t GemWindow::LastField() const { return lucky && Find(lucky) ? lucky : 0xFFFFFFFFu; }

void GemWindow::PlaceEquipment(Item* item) {
  ItemList* list = forge::ActiveList();
  // The old equipment goes back before the pointer is overwritten, since the window holds the only
  // record that it was taken out.
  if (equipment) forge::GiveBack(list, equipment, false);
  forge::TakeOut(list, item, false);
  equipment = item;
  RefreshSockets();
}

int GemWindow::Luck() const {
  const Item* item = Find(lucky);
  // Integer division: a maximum durability of 1250 gives 12 points of luck.
  return item ? item->m_maxDura / 100 : 0;
}

void GemWindow::Build() {
  hint.caption = nullptr;
  if (form) {
    for (int n = 1; n <= kShownSockets; ++n) {
      if (Component* c = hud::FindComponentF(form, "open%d", n)) {
        c->SetDrawCallback(DrawSocket, this);
        c->SetTipCallback(SocketTip, this);
        // The replacement and removal windows choose a socket by a double click.
        if (tab == 9 || tab == 12) c->SetEventCallback(OnSocket, this);
      }
      // The covers start visible; RefreshSockets hides those over opened sockets.
      if (Component* c = hud::FindComponentF(form, "close%d", n)) c->SetVisible(true);
    }
    for (const char* n : {"gongju", "xingyun", "zhuangbei", "baoshi"})
      if (Component* c = form->GetComponent(n)) {
        c->SetEventCallback(OnSlot, this);
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    for (const char* n : {"esc", "start"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("upmsg")) c->SetDrawCallback(DrawHint, this);
  }
  if (tab == 8 || tab == 12) strip.Bind(form, {43009, 42904, 42922, 42931});
  else if (tab == 9) strip.Bind(form, {43006, 43007, 0, 0});
  else strip.Bind(form, {0, 0, 0, 0});
  progress.Build(form, 3000, false);
  // The lock taken here is given up in Close, Dismiss and the destructor, and also while a confirm
  // box is open.
  forge::LockOn(form);
  RefreshHint();
}

GemWindow::~GemWindow() {
  // The derived part is already destroyed here, so only code that calls no virtual method may run;
  // GiveBackAll keeps to that. After a Close it finds the fields cleared and has nothing left to
  // return.
  GiveBackAll();
  forge::DropBox(confirm);
  strip.Free();
  progress.Free();
  // The callbacks hooked in Build carry this record's pointer, so they must be gone before the
  // record is.
  if (form) ReleaseFormHooks(form, this);
  forge::Unlock();
}

void GemWindow::GiveBackAll() {
  ItemList* list = forge::ActiveList();
  if (equipment) forge::GiveBack(list, equipment, false);
  equipment = nullptr;
  GiveBackMaterials();
}

void GemWindow::GiveBackMaterials() {
  ItemList* list = forge::ActiveList();
  // The punch gem, the removal tool and the replacement token were taken out, so they are given
  // back. The gem and the lucky item stayed in the bag with one unit reserved, so that hold is
  // only released.
  if (punchGem) forge::GiveBack(list, punchGem, false);
  if (remover) forge::GiveBack(list, remover, false);
  if (Item* token = Find(toolGem)) forge::GiveBack(list, token, false);
  punchGem = remover = nullptr;
  toolGem = 0;
  forge::Release(Find(gem));
  forge::Release(Find(lucky));
  gem = lucky = 0;
  chosen = -1;
}

bool GemWindow::ReturnItem() {
  GiveBackAll();
  return true;
}

void GemWindow::Close() {
  // The next Update returns false because of this flag, while the record itself lives on until it
  // is freed.
  closed = true;
  GiveBackAll();
  progress.Stop();
  if (form) form->Close(true);
  // The replacement window's own close message.
  if (tab == 12) hud::Send(154, 108, nullptr, 0);
  else hud::Send(140, 81, nullptr, 0);
  forge::Unlock();
}

void GemWindow::Dismiss() {
  // The held items are not returned here; the destructor does that when the record is freed.
  if (form) form->Close(true);
  // The holder's close-all tells the server of each gem window, closed before or not.
  if (freeingAll) hud::Send(140, 81, nullptr, 0);
  forge::Unlock();
}

void GemWindow::RefreshSockets() {
  shownSockets = Opened(equipment);
  for (int i = 0; i < kShownSockets; ++i) {
    // With three opened sockets, covers 1 to 3 are hidden and 4 and 5 stay visible with their gem
    // ids at 0. The item may have more sockets than the five shown.
    const bool open = equipment && i < shownSockets;
    shownGems[i] = open ? GemAt(equipment, i) : 0;
    if (Component* c = form ? hud::FindComponentF(form, "close%d", i + 1) : nullptr) c->SetVisible(!open);
  }
}

void GemWindow::SendRequest() {
  uint8_t payload[12];
  // The caller must have checked that equipment is set. The fields are the equipment's serial, the
  // serial from GemSerial, and the lucky item or chosen socket. The replacement token is not named
  // in the message.
  PutU32(payload, equipment->m_serial);
  PutU32(payload + 4, GemSerial());
  PutU32(payload + 8, LastField());
  hud::Send(73, sub_, payload, sizeof payload);
}

bool GemWindow::Update() {
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  Component* start = form ? form->GetComponent("start") : nullptr;
  // Level 30 itself passes. Without a character the gate is off.
  const bool gated = g_character && g_character->level < kLevelGate;
  if (start) start->SetEnable(!gated);
  if (gated) hint.Set("等级不足30级,无法使用此功能");
  if (progress.running) {
    if (progress.Tick()) {
      // The items are tested again at the end of the run, because a material held by serial may
      // have left the bag meanwhile; then nothing is sent.
      if (equipment && Ready()) {
        // The request must go first: returning the materials clears the serials and the chosen
        // socket it is built from.
        SendRequest();
        // The materials go back; the equipment waits for the server's change.
        GiveBackMaterials();
        RefreshHint();
      }
    }
  } else {
    progress.Tick();
    // Sockets are read again on each idle frame, which is how the server's change to the equipment
    // becomes visible without a message handler here.
    RefreshSockets();
  }
  // The result stays -1 until the player answers; answer 0 is the one that starts the work.
  if (confirm && confirm->GetResult() != -1) {
    const int answer = forge::PollBox(confirm);
    if (form) form->Open(false);
    if (answer == 0 && confirmPending) {
      // The items may have been given back while the box was open, so the run starts only if they
      // are still held.
      if (equipment && Ready()) progress.Start();
      hint.Set(working_);
    }
    confirmPending = false;
    // StartClick released the lock for the box; it is taken again here, except in the punch window
    // (tab 7).
    if (tab != 7) forge::LockOn(form);
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    if (!gated) {
      // The kind returned by ClassifyItem selects the slot in Place, so the two methods of a
      // window must agree on their numbers.
      if (Item* item = Find(bag->pendingSerial)) Place(ClassifyItem(item), item);
    }
    // Cleared even when the level gate or a failed lookup ignored the pick; otherwise the same
    // serial would be handled again on the next frame.
    bag->pendingSerial = BagMenu::kNone;
  }
  return !closed;
}

void GemWindow::StartClick() {
  // A second click while the box is open or the bar is running must not create another box.
  if (!equipment || progress.running || confirmPending) return;
  char question[256];
  // Check does two jobs: it returns a refusal text, or returns null after writing the question.
  // The buffer is filled only in the null case, so it must not be read before this return.
  if (const char* refusal = Check(question, sizeof question)) {
    hint.Set(refusal);
    return;
  }
  confirmPending = true;
  forge::Unlock();
  confirm = MsgBox::Create(ConfirmTitle(), question, 2, 0);
}

void GemWindow::CancelClick() {
  // Cancelling empties the slots even when nothing runs, but the cancelled text appears only if a
  // run was stopped. The window itself stays open.
  GiveBackAll();
  RefreshSockets();
  if (progress.running) {
    hint.Set(cancelled_);
    progress.Stop();
  }
}

void GemWindow::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<GemWindow*>(user);
  if (!e || !e->component || !e->component->name || e->type != COMPONENT_EVENT_TYPE_CLICK || w->progress.running) return;
  // A slot is emptied by a double click; a single click falls through to the hint refresh.
  if (ClickOf(w->tab).Click(forge::Now())) {
    const char* n = e->component->name;
    ItemList* list = forge::ActiveList();
    if (!std::strcmp(n, "zhuangbei")) {
      if (w->equipment) forge::GiveBack(list, w->equipment, false);
      w->equipment = nullptr;
      // The chosen index belongs to the equipment that just left, so it must not carry over to the
      // next one.
      w->chosen = -1;
      w->RefreshSockets();
    } else if (!std::strcmp(n, "gongju")) {
      if (w->punchGem) forge::GiveBack(list, w->punchGem, false);
      if (w->remover) forge::GiveBack(list, w->remover, false);
      // Only the punch window sets punchGem and only the removal window sets remover, so at most
      // one of them was held.
      w->punchGem = w->remover = nullptr;
    } else if (!std::strcmp(n, "xingyun") && w->tab == 12) {
      // In the replacement window this slot holds a token that was taken out, so it is given back;
      // in the other windows the same slot holds a reserved unit, which is released below.
      if (Item* token = w->Find(w->toolGem)) forge::GiveBack(list, token, false);
      w->toolGem = 0;
    } else if (!std::strcmp(n, "xingyun")) {
      forge::Release(w->Find(w->lucky));
      w->lucky = 0;
    } else if (!std::strcmp(n, "baoshi")) {
      forge::Release(w->Find(w->gem));
      w->gem = 0;
      w->RefreshSockets();
    }
  }
  // Runs for single clicks too, so a click on a slot replaces a refusal text left by StartClick
  // with the current state.
  w->RefreshHint();
}

void GemWindow::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<GemWindow*>(user);
  if (!std::strcmp(e->component->name, "start")) w->StartClick();
  else w->CancelClick();
}

Item* GemWindow::SlotItem(const char* n) const {
  if (!std::strcmp(n, "zhuangbei")) return equipment;
  if (!std::strcmp(n, "gongju")) return punchGem ? punchGem : remover;
  // One component serves two fields: the token in the replacement window, the lucky item
  // elsewhere.
  if (!std::strcmp(n, "xingyun")) return Find(tab == 12 ? toolGem : lucky);
  return Find(gem);
}

void GemWindow::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  const Item* item = static_cast<GemWindow*>(user)->SlotItem(c->name ? c->name : "");
  if (item) item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool GemWindow::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  const Item* item = static_cast<GemWindow*>(user)->SlotItem(c->name ? c->name : "");
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void GemWindow::DrawSocket(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<GemWindow*>(user);
  // The socket index comes from the last character of the name: "open3" gives '3' - '1' = 2. Names
  // that end otherwise fall outside 0 to 4 and are skipped.
  const int n = c->name ? c->name[std::strlen(c->name) - 1] - '1' : -1;
  if (n < 0 || n >= kShownSockets) return;
  if (w->shownGems[n] && g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(w->shownGems[n]), formX + c->x, formY + c->y, 256, c->width,
                              c->height, false, false, false);
  // With nothing chosen the field is -1, which no socket index equals, so no frame is drawn.
  if (n == w->chosen) DrawSelectFrame(formX + c->x, formY + c->y, 3, 255);
}

void GemWindow::OnSocket(ComponentEvent* e, void* user) {
  auto* w = static_cast<GemWindow*>(user);
  if (!e || !e->component || !e->component->name || e->type != COMPONENT_EVENT_TYPE_CLICK || w->progress.running)
    return;
  const char* name = e->component->name;
  const int n = name[std::strlen(name) - 1] - '1';
  if (n < 0 || n >= kShownSockets) return;
  // The choice is stored without looking at what the socket holds; Check judges it when "start" is
  // clicked.
  if (ClickOf(w->tab).Click(forge::Now())) w->chosen = n;
}

bool GemWindow::SocketTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<GemWindow*>(user);
  const int n = c->name ? c->name[std::strlen(c->name) - 1] - '1' : -1;
  if (n < 0 || n >= kShownSockets || !w->shownGems[n] || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(w->shownGems[n]), rightX, topY, 0, 0, 1, nullptr);
  return true;
}

void GemWindow::DrawHint(Component* c, int formX, int formY, int, void* user) {
  static_cast<GemWindow*>(user)->hint.Draw(c, formX, formY);
}

// ---- socket punching

int EquitBurrow::ClassifyItem(Item* item) const {
  const ItemTemplate* t = GemTemplateOf(item);
  // Equipment is recognised by its template Slot before any Type is looked at, so a wearable item
  // goes to the equipment slot whatever its Type.
  if (GemIsEquipment(item)) return 0;
  if (t && t->Type == 32) return 1;
  if (IsLuckyStone(t)) return 2;
  return 3;
}

void EquitBurrow::Place(int kind, Item* item) {
  ItemList* list = forge::ActiveList();
  if (kind == 0) {
    if (equipment) forge::GiveBack(list, equipment, false);
    forge::TakeOut(list, item, false);
    equipment = item;
    RefreshSockets();
  } else if (kind == 1) {
    if (punchGem) forge::GiveBack(list, punchGem, false);
    forge::TakeOut(list, item, false);
    punchGem = item;
  } else if (kind == 2) {
    // The previous lucky item's hold is released before the serial is overwritten, since that
    // serial is the only way to find it again.
    forge::Release(Find(lucky));
    lucky = item->m_serial;
    forge::Reserve(item);
  } else {
    hint.Set("该物品不可用于打孔");
    // Returning here skips RefreshHint, which would overwrite the refusal text at once.
    return;
  }
  RefreshHint();
}

uint32_t EquitBurrow::GemSerial() const { return punchGem ? punchGem->m_serial : 0; }

void EquitBurrow::RefreshHint() {
  if (!punchGem || !equipment) {
    hint.Set("左空格->打孔宝石,右空格->幸运宝石\n上空格->装备");
    return;
  }
  // Base 75 plus luck, capped at 100: a lucky item of durability 1000 gives 85, one of 3000 would
  // give 105 and shows 100.
  int rate = std::min(75 + Luck(), 100);
  // Check accepts a punch gem only when its ReadyTime equals the opened sockets, so this certain
  // case is the punch of the fourth socket.
  if (const ItemTemplate* t = GemTemplateOf(punchGem); t && t->ReadyTime == 3) rate = 100;
  if (Opened(equipment) >= 8) {
    hint.Set("装备孔数已满");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "预测成功率约为:%d%%", rate);
  hint.Set(text);
}

const char* EquitBurrow::Check(char* question, size_t size) const {
  if (!equipment) return "没有装备";
  if (!punchGem) return "没有打孔宝石";
  if (equipment->GetFlag(23)) return "该装备不能打孔";
  const ItemTemplate* g = GemTemplateOf(punchGem);
  // The gem's ReadyTime must equal the number of sockets already open: equipment with two needs a
  // gem of 2, and a higher gem is refused as well.
  if (!g || g->ReadyTime != Opened(equipment)) return "打孔宝石等级不符";
  const ItemTemplate* t = GemTemplateOf(equipment);
  // Equipment whose template sets this flag must be identified before it can be punched.
  if (t && t->Flag[18] && !equipment->m_identified) return "该装备不能打孔";
  std::snprintf(question, size, "要对物品 %s进行打孔", NameOf(equipment));
  return nullptr;
}

// ---- gem inlay

int EquitEnchase::ClassifyItem(Item* item) const {
  const ItemTemplate* t = GemTemplateOf(item);
  if (GemIsEquipment(item)) return 0;
  // A gem with units already held is reported as full (4), which Place refuses with its own text.
  if (t && t->Type == 31 && !(static_cast<uint32_t>(t->ReadyTime) & kNoGem)) return item->m_heldCount > 0 ? 4 : 1;
  // Type 31 items marked with kNoGem are not inlaid; they share the lucky slot with the lucky
  // stones.
  if ((t && t->Type == 31) || IsLuckyStone(t)) return 2;
  return 3;
}

void EquitEnchase::Place(int kind, Item* item) {
  ItemList* list = forge::ActiveList();
  if (kind == 0) {
    if (equipment) forge::GiveBack(list, equipment, false);
    forge::TakeOut(list, item, false);
    equipment = item;
    RefreshSockets();
  } else if (kind == 1) {
    if (gem && !Find(gem)) return;
    forge::Release(Find(gem));
    gem = item->m_serial;
    forge::Reserve(item);
    RefreshSockets();
  } else if (kind == 2) {
    forge::Release(Find(lucky));
    lucky = item->m_serial;
    forge::Reserve(item);
  } else {
    hint.Set(kind == 4 ? "该物品已满" : "该物品不可用于镶嵌");
    return;
  }
  RefreshHint();
}

void EquitEnchase::RefreshHint() {
  if (!gem || !equipment) {
    hint.Set("左空格->镶嵌宝石,右空格->幸运宝石\n上空格->装备");
    return;
  }
  if (Opened(equipment) <= Filled(equipment)) {
    hint.Set("装备没有空余的镶嵌孔");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "预测成功率约为:%d%%", std::min(75 + Luck(), 100));
  hint.Set(text);
}

const char* EquitEnchase::Check(char* question, size_t size) const {
  if (!equipment) return "没有装备";
  const Item* g = Find(gem);
  if (!g) return "没有镶嵌宝石";
  const int opened = Opened(equipment);
  if (opened == 0 || Filled(equipment) >= opened) return "该装备没有空余的镶嵌孔";
  const ItemTemplate* gt = GemTemplateOf(g);
  const ItemTemplate* et = GemTemplateOf(equipment);
  if (!gt || (static_cast<uint32_t>(gt->ReadyTime) & kNoGem) || !GemFitsEquipment(gt, et)) return "宝石不适用该装备";
  int target = -1;
  bool sameKind = false;
  auto skinAt = [&](int socket) {
    // Skin serves as the gem's kind. An id without a template gives -1.
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(GemAt(equipment, socket)));
    return t ? t->Skin : -1;
  };
  for (int i = 0; i < opened; ++i) {
    // The first empty socket is taken as the target, and the scan stops there, so sameKind covers
    // only the gems before it.
    if (!GemAt(equipment, i)) {
      target = i;
      break;
    }
    if (skinAt(i) == gt->Skin) sameKind = true;
  }
  // Among the first three sockets each kind may appear once. With kinds A and B in sockets 1 and
  // 2, another A is refused for socket 3.
  if (sameKind && target >= 0 && target < 3) return "相同类型宝石已达上限";
  // Sockets 4 and 5 are compared only with each other: with A, B and C in the first three, A may
  // still go into socket 4, but then not into socket 5.
  if (target == 4 && GemAt(equipment, 3) && skinAt(3) == gt->Skin) return "不能与第四孔宝石相同";
  // The scan stopped at socket 4, so a gem already in socket 5 has to be looked at separately.
  if (target == 3 && GemAt(equipment, 4) && skinAt(4) == gt->Skin) return "相同类型宝石已达上限";
  // Inlaying a bound gem binds the equipment, so the player is told before agreeing.
  if (g->IsBound())
    std::snprintf(question, size, "要对物品 %s进行镶嵌, 使用绑定宝石镶嵌将使装备绑定", NameOf(equipment));
  else
    std::snprintf(question, size, "要对物品 %s进行镶嵌", NameOf(equipment));
  return nullptr;
}

// ---- gem replacement

int EquitChange::ClassifyItem(Item* item) const {
  const ItemTemplate* t = GemTemplateOf(item);
  if (GemIsEquipment(item)) return 0;
  if (t && t->Type == 31 && !(static_cast<uint32_t>(t->ReadyTime) & kNoGem)) return item->m_heldCount > 0 ? 4 : 1;
  // Type 31 items marked with kNoGem also land in the token slot, but Check then accepts only the
  // replacement token.
  if ((t && t->Type == 31) || item->m_templateId == kChangeToken) return 2;
  return 3;
}

void EquitChange::Place(int kind, Item* item) {
  ItemList* list = forge::ActiveList();
  if (kind == 0) {
    PlaceEquipment(item);
  } else if (kind == 1) {
    if (gem && !Find(gem)) return;
    forge::Release(Find(gem));
    gem = item->m_serial;
    forge::Reserve(item);
    RefreshSockets();
  } else if (kind == 2) {
    if (Item* old = Find(toolGem)) forge::GiveBack(list, old, false);
    forge::TakeOut(list, item, false);
    // Although taken out, the token is kept by serial, so Check sees through Find whether it is
    // still there.
    toolGem = item->m_serial;
  } else {
    hint.Set(kind == 4 ? "该物品已满" : "该物品不可用于镶嵌");
    return;
  }
  RefreshHint();
}

void EquitChange::RefreshHint() {
  if (!gem || !equipment) {
    hint.Set("左空格->镶嵌宝石,右空格->道具宝石\n上空格->装备");
    return;
  }
  hint.Set(Opened(equipment) > Filled(equipment) ? "预测成功率约为:100%" : "装备没有空余的镶嵌孔");
}

const char* EquitChange::Check(char* question, size_t size) const {
  if (!equipment) return "没有装备";
  const Item* g = Find(gem);
  if (!g) return "没有镶嵌宝石";
  const Item* token = Find(toolGem);
  if (!token || token->m_templateId != kChangeToken) return "请放入宝石替换符";
  const int opened = Opened(equipment);
  if (opened == 0) return "选择要替换的宝石";
  const ItemTemplate* gt = GemTemplateOf(g);
  if (!gt || (static_cast<uint32_t>(gt->ReadyTime) & kNoGem) || !GemFitsEquipment(gt, GemTemplateOf(equipment)))
    return "宝石不适用该装备";
  // Only indexes below the gem count can be chosen: with two gems, sockets 1 and 2.
  if (chosen < 0 || chosen >= Filled(equipment)) return "请选择要替换的宝石";
  // A gem's level is its place in its run of nine ids; a new gem below the
  // level of the one it would replace is refused.
  auto level = [](uint32_t id) { return ((static_cast<int64_t>(id) - 42890) % 9 + 9) % 9; };
  // Id 42895 has level 5 and 42893 level 3, so the second cannot replace the first; 42904 is 14
  // past the base, again level 5, and can. Adding 9 before the last remainder keeps ids below the
  // base from giving a negative level.
  if (const uint32_t old = GemAt(equipment, chosen); old && level(g->m_templateId) < level(old)) return "宝石等级过低";
  // One gem of a kind among the first three sockets, and never a weaker one
  // in place of a gem of its kind.
  for (int i = 0; i < opened && i < 8; ++i) {
    const uint32_t id = GemAt(equipment, i);
    const ItemTemplate* t = id ? FindItemTemplate(static_cast<uint16_t>(id)) : nullptr;
    if (!t || t->Skin != gt->Skin) continue;
    // Choosing socket 1 while socket 3 holds the same kind is refused; choosing socket 4 in that
    // case passes this test.
    if (i != chosen && i < 3 && chosen < 3) return "请选择要替换的宝石";
    // This comparison is made with each gem of the same kind that the loop reaches, not only with
    // the one in the chosen socket.
    if (gt->GroupID < t->GroupID) return "请选择要替换的宝石";
  }
  std::snprintf(question, size, "要对物品 %s 上的 %d 号宝石进行替换", NameOf(equipment), chosen + 1);
  return nullptr;
}

// ---- gem removal

int EquitExtirpate::ClassifyItem(Item* item) const {
  const ItemTemplate* t = GemTemplateOf(item);
  if (GemIsEquipment(item)) return 0;
  // There is no kind 2 here: the removal window takes no lucky item, and its third request field
  // carries the chosen socket.
  if (t && t->Type == kRemovalTool) return 1;
  return 3;
}

void EquitExtirpate::Place(int kind, Item* item) {
  ItemList* list = forge::ActiveList();
  if (kind == 0) {
    // Tested before PlaceEquipment, so equipment already in the slot stays there when the new item
    // is refused.
    if (Opened(item) < 1) {
      hint.Set("无镶嵌孔");
      return;
    }
    PlaceEquipment(item);
  } else if (kind == 1) {
    if (remover) forge::GiveBack(list, remover, false);
    forge::TakeOut(list, item, false);
    remover = item;
  } else {
    hint.Set("该物品不可用于摘除");
    return;
  }
  RefreshHint();
}

// The tool travels in the request field that the inlay window uses for its gem.
uint32_t EquitExtirpate::GemSerial() const { return remover ? remover->m_serial : 0; }

void EquitExtirpate::RefreshHint() {
  if (!remover || !equipment) {
    hint.Set("左空格->装备,右空格->摘除工具\r\n双击选择要摘除的宝石");
    return;
  }
  const ItemTemplate* t = GemTemplateOf(remover);
  // The tool's ReadyTime decides the gem's fate: nonzero keeps the removed gem, 0 destroys it.
  hint.Set(t && t->ReadyTime != 0 ? "摘除后宝石保留" : "摘除后宝石损毁");
}

const char* EquitExtirpate::Check(char* question, size_t size) const {
  if (!equipment) return "没有放置装备";
  if (!remover) return "请放入正确的摘除工具";
  if (equipment->GetBindType() == 3) return "绑定装备不能摘除";
  const ItemTemplate* t = GemTemplateOf(remover);
  if (!t || t->Type != kRemovalTool) return "请放入正确的摘除工具";
  if (Opened(equipment) == 0 || Filled(equipment) == 0) return "该装备没有镶嵌宝石";
  if (chosen < 0) return "请选择需要摘除的宝石";
  // The player sees sockets counted from 1, while the request sends the 0-based index: chosen 2 is
  // shown as 3.
  std::snprintf(question, size, "要对物品 %s 上的 %d 号宝石进行摘除", NameOf(equipment), chosen + 1);
  return nullptr;
}
