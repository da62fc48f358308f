/*
 * Shows equipment rankings page by page, with a small second window that registers an item for
 * them. Choosing tabs sends a request; the entries arrive one at a time through AddEntry and are
 * stored by rank in one map for each pair of tabs. Update waits until they stop coming, then
 * ShowPage fills the list and asks for the item details of the visible entries. OnPacket attaches
 * each detail to its entry, where the icon and tip callbacks find it. The registration window
 * sends only the serial of the item in its slot.
 */
#include "client/src/windows/activities/ZhuangbeipaihangMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/DetailItemTip.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTip.h"
#include "client/src/data/PackedItem.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/RankText.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

namespace {

// Open and AddEntry are static and reach the window through this pointer; both do nothing while it
// is null.
ZhuangbeipaihangMenu* g_zhuangbeipaihangCurrent = nullptr;

void ZhuangbeipaihangSend(uint8_t main, uint8_t sub, const uint8_t* payload, uint16_t length) { hud::Send(main, sub, payload, length); }

// Looks only at what follows the last underscore: "form_ico7" with the prefix "ico" gives 7, as
// does plain "ico7". No match gives 0, which callers turn into row -1 and so into no entry.
int NumberAfter(const Component* c, const char* prefix) {
  if (!c || !c->name) return 0;
  const char* n = c->name;
  if (const char* u = std::strrchr(n, '_')) n = u + 1;
  size_t len = std::strlen(prefix);
  return std::strncmp(n, prefix, len) == 0 ? std::atoi(n + len) : 0;
}

// Strips the name as NumberAfter does, but the rest must match in full.
bool ZhuangbeipaihangNamed(const Component* c, const char* name) {
  if (!c || !c->name) return false;
  const char* n = c->name;
  if (const char* u = std::strrchr(n, '_')) n = u + 1;
  return std::strcmp(n, name) == 0;
}

// Only hooks registered with this user are removed, so those of other owners on the same form
// survive.
void ZhuangbeipaihangReleaseHooks(Form* f, const void* user) {
  if (!f) return;
  for (int i = 0; i < f->ComponentCount(); ++i) {
    Component* c = f->ComponentAt(i);
    if (c->eventUser == user) c->SetEventCallback(nullptr, nullptr);
    if (c->drawUser == user) c->SetDrawCallback(nullptr, nullptr);
    if (c->tipUser == user) c->SetTipCallback(nullptr, nullptr);
  }
}

}  // namespace

// ---- registration

ZbdengluMenu* ZbdengluMenu::Create() {
  auto* w = new ZbdengluMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("zbdenglu") : nullptr;
  if (!w->form) return w;
  if (Component* icon = w->form->GetComponent("icon")) {
    w->slot = new SlotBox(icon, 1);
    w->slot->eventHook = OnSlot;
  }
  for (const char* name : {"start", "close"})
    if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnButton, w);
  return w;
}

void ZbdengluMenu::Destroy(ZbdengluMenu* w) {
  if (!w) return;
  ZhuangbeipaihangReleaseHooks(w->form, w);
  // The sweep above matches only hooks whose user is the window. The slot's component is therefore
  // cleared by itself, before the slot is deleted.
  if (w->slot && w->slot->component) {
    w->slot->component->SetEventCallback(nullptr, nullptr);
    w->slot->component->SetDrawCallback(nullptr, nullptr);
    w->slot->component->SetTipCallback(nullptr, nullptr);
  }
  delete w->slot;
  delete w;
}

void ZbdengluMenu::Open() {
  if (!form) return;
  form->Open(false);
  // Each opening starts with an empty slot, so an item from an earlier visit cannot be registered
  // by mistake.
  if (slot) slot->SetContent(0, 0, -1);
  if (slot) slot->itemSerial = -1;
}

// Content kind 1 marks an item; Register accepts no other kind.
void ZbdengluMenu::Put(uint32_t serial, uint16_t templateId) {
  if (slot) slot->SetContent(templateId, 1, static_cast<int>(serial));
}

// The item is looked up again by serial, as it may have left the list since it was put into the
// slot.
void ZbdengluMenu::Register() {
  ItemList* items = g_character ? g_character->activeList : nullptr;
  Item* item = items && slot && slot->contentKind == 1 && slot->itemSerial != -1
                   ? items->FindBySerial(static_cast<uint32_t>(slot->itemSerial))
                   : nullptr;
  const ItemTemplate* t = item ? item->m_template : nullptr;
  // Only templates with a Slot from 1 to 15 count as equipment here; 0 and 16 upwards are refused.
  if (!item || !t || t->Slot == 0 || t->Slot >= 16) {
    ChatSystem::ShowSystemMessage("请放入装备", 5, 0);
  } else if (t->HoldDays != 0) {
    ChatSystem::ShowSystemMessage("期限物品不可上榜", 5, 0);
  } else {
    uint8_t body[4];
    PutU32(body, item->m_serial);
    ZhuangbeipaihangSend(73, 96, body, sizeof body);
  }
  // Reached on refusal as well as on success, so another try needs the window opened again.
  if (form) form->Close(true);
}

void ZbdengluMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<ZbdengluMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (ZhuangbeipaihangNamed(e->component, "start"))
    w->Register();
  else if (w->form)
    w->form->Close(true);
}

// A press on the slot takes the item selected in the bag window.
void ZbdengluMenu::OnSlot(ComponentEvent* e, void* control) {
  // The hook receives the SlotBox and not the window, so the content is set directly on it.
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  auto* s = static_cast<SlotBox*>(control);
  BagMenu* bag = BagMenu::Main();
  ItemList* list = BagMenu::List();
  // Cells count from 1; a lower value means that nothing is selected in the bag.
  if (!bag || !list || !list->m_slots || bag->selectedCell < 1) return;
  // The cell's slot, then where the list keeps that slot's item.
  int index = list->m_slots->IndexOfSlot(BagMenu::SlotOfCell(bag->selectedCell));
  if (index < 0 || index >= list->m_slots->GetCount()) return;
  if (Item* item = list->m_slots->GetAt(index))
    s->SetContent(static_cast<int>(item->m_templateId), 1, static_cast<int>(item->m_serial));
}

// ---- ranking

ZhuangbeipaihangMenu* ZhuangbeipaihangMenu::Current() { return g_zhuangbeipaihangCurrent; }

ZhuangbeipaihangMenu* ZhuangbeipaihangMenu::Create() {
  auto* w = new ZhuangbeipaihangMenu();
  g_zhuangbeipaihangCurrent = w;
  // Made before the form is looked up, so it exists even if the ranking form is missing.
  w->registration = ZbdengluMenu::Create();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("zhuangbeipaihang") : nullptr;
  Form* f = w->form;
  if (!f) return w;
  char name[16];
  Component* rows[kRows] = {};
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "zb%d", d);
    rows[d - 1] = f->GetComponent(name);
  }
  w->list = new ListBox(kRows, rows, w);
  Component* columns[5] = {};
  for (int d = 1; d <= 5; ++d) {
    std::snprintf(name, sizeof name, "title%d", d);
    columns[d - 1] = f->GetComponent(name);
  }
  w->list->SetColumns(5, columns);
  w->list->centreText = 1;
  // Both tab groups are gathered in these arrays: the first fills two entries, the second then
  // overwrites all five.
  Component* normal[5] = {};
  Component* selected[5] = {};
  for (int d = 1; d <= 2; ++d) {
    std::snprintf(name, sizeof name, "apage%da", d);
    normal[d - 1] = f->GetComponent(name);
    std::snprintf(name, sizeof name, "apage%db", d);
    selected[d - 1] = f->GetComponent(name);
  }
  w->listTabs = new PageGroup(2, normal, selected);
  w->listTabs->SetCallback(OnListTab, w);
  for (int d = 1; d <= 5; ++d) {
    std::snprintf(name, sizeof name, "page%da", d);
    normal[d - 1] = f->GetComponent(name);
    std::snprintf(name, sizeof name, "page%db", d);
    selected[d - 1] = f->GetComponent(name);
  }
  w->categoryTabs = new PageGroup(5, normal, selected);
  w->categoryTabs->SetCallback(OnCategoryTab, w);
  // The icons are numbered from 1 and the rows from 0, so the callbacks subtract one.
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "ico%d", d);
    if (Component* c = f->GetComponent(name)) {
      c->SetDrawCallback(DrawIcon, w);
      c->SetTipCallback(IconTip, w);
    }
  }
  for (const char* button : {"left", "right", "close", "denglu", "gengxin"})
    if (Component* c = f->GetComponent(button)) c->SetEventCallback(OnButton, w);
  if (Component* c = f->GetComponent("num")) c->SetDrawCallback(DrawNumber, w);
  return w;
}

// The sweep catches only hooks whose user is the window. Row and tab components are cleared
// separately, before the list and the tab groups are deleted.
void ZhuangbeipaihangMenu::Destroy(ZhuangbeipaihangMenu* w) {
  if (!w) return;
  ZhuangbeipaihangReleaseHooks(w->form, w);
  if (w->list) {
    for (Component* c : w->list->rowComponents)
      if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
    delete w->list;
  }
  for (PageGroup* g : {w->listTabs, w->categoryTabs}) {
    if (!g) continue;
    for (int i = 0; i < g->count; ++i)
      if (g->normalTabs[i]) g->normalTabs[i]->SetEventCallback(nullptr, nullptr);
    delete g;
  }
  ZbdengluMenu::Destroy(w->registration);
  if (g_zhuangbeipaihangCurrent == w) g_zhuangbeipaihangCurrent = nullptr;
  delete w;
}

void ZhuangbeipaihangMenu::Open() {
  ZhuangbeipaihangMenu* w = g_zhuangbeipaihangCurrent;
  if (!w || !w->form) return;
  w->form->Open(false);
  w->ThrottledRequest();
}

// Each pair of tabs has its own time stamp, so switching to another pair can ask at once while
// repeating the same one must wait. A stamp of 0 means never asked. The unsigned difference stays
// right when the clock wraps.
void ZhuangbeipaihangMenu::ThrottledRequest() {
  uint32_t now = plat::TimeGetTime();
  uint32_t& stored = requestTimes[MapIndex()];
  if (stored != 0 && now - stored <= kRequestInterval) return;
  stored = now;
  uint8_t body[8] = {};
  PutU32(body, g_character ? g_character->id : 0);
  // The list goes out as 17 or 18, the same numbers that Add expects back in byte 13.
  PutU16(body + 4, static_cast<uint16_t>(17 + listTab));
  body[6] = static_cast<uint8_t>(categoryTab);
  ZhuangbeipaihangSend(82, 2, body, sizeof body);
  // The count restarts for the new answer. The map is not emptied: new entries overwrite the old
  // ones rank by rank.
  page = 1, pageCount = 1, received = 0;
}

void ZhuangbeipaihangMenu::SelectTabs(int l, int c) {
  if (l < 0 || l > 1 || c < 0 || c > 4) return;
  listTab = l, categoryTab = c;
  ThrottledRequest();
  // Needed although the request sets it too, because a throttled request returns before doing so.
  page = 1;
  // Shows at once what the map already holds; Update draws the page again when an answer has come.
  ShowPage(0);
}

void ZhuangbeipaihangMenu::AddEntry(const uint8_t* body, size_t length) {
  if (g_zhuangbeipaihangCurrent) g_zhuangbeipaihangCurrent->Add(body, length);
}

void ZhuangbeipaihangMenu::Add(const uint8_t* body, size_t length) {
  // The fixed part takes 15 bytes: id, score, template, rank, list and category. The owner's name
  // follows from byte 15.
  if (!body || length < 15) return;
  int listNumber = body[13], category = body[14];
  // Only the two equipment lists in five categories have a map.
  if (listNumber < 17 || listNumber > 18 || category > 4) return;
  // Ten maps, five for each list: list 18 with category 3 gives (18 - 17) * 5 + 3 = 8.
  EntryMap& map = maps[(listNumber - 17) * 5 + category];
  uint8_t rank = body[12];
  // A rank that is already known keeps its Entry object, so pointers to it in rowEntries stay
  // valid while its fields change.
  std::unique_ptr<Entry>& slot = map[rank];
  if (!slot) slot = std::make_unique<Entry>();
  Entry& e = *slot;
  e.entryId = GetU32(body);
  e.score = static_cast<int32_t>(GetU32(body + 4));
  e.templateId = GetU16(body + 8);
  e.rank = rank;
  rankings::CopyField(e.owner, sizeof e.owner, rankings::TextAt(body, length, 15));
  ++received;
  // Every entry pushes the deadline back, so the page is drawn once after the last one and not
  // once for each.
  deadline = plat::TimeGetTime() + kSettleMs;
  // 0 is reserved for "nothing pending", so a sum that wraps to exactly 0 is moved on by a
  // millisecond.
  if (deadline == 0) deadline = 1;
}

// Does nothing until the entries have stopped for kSettleMs. The page count then comes from the
// number received: 23 entries give (23 - 1) / 10 + 1 = 3 pages.
void ZhuangbeipaihangMenu::Update() {
  if (deadline == 0) return;
  uint32_t now = plat::TimeGetTime();
  // Compared as a signed difference, so a deadline beyond the clock's wrap is not taken as already
  // passed.
  if (static_cast<int32_t>(now - deadline) < 0) return;
  deadline = 0;
  ShowPage(page - 1);
  // One byte of rank: at most 26 pages of ten.
  pageCount = std::min((received - 1) / 10 + 1, 26);
}

// Takes the page from 0, while the page field counts from 1. Page 2 here covers the ranks 21 to
// 30.
void ZhuangbeipaihangMenu::ShowPage(int a) {
  if (list) list->Clear();
  // Filled in step with the list rows, so index i is the entry shown in row i.
  rowEntries.clear();
  const EntryMap& map = maps[MapIndex()];
  // Room for the count byte, one 32-bit id for each row and the four closing bytes.
  uint8_t ids[1 + 4 * kRows + 4] = {};
  int n = 0;
  char text[16];
  for (int j = 0; j < kRows; ++j) {
    // Ranks are one byte: no page past rank 255 shows the first ones again.
    const int rank = a * 10 + j + 1;
    // On the last page, a = 25, the ranks 251 to 255 are shown and 256 ends the loop.
    if (rank < 1 || rank > 255) break;
    auto it = map.find(static_cast<uint8_t>(rank));
    // A missing rank leaves no empty row: the entries after it move up, so a row number does not
    // give the rank.
    if (it == map.end()) continue;
    const Entry* e = it->second.get();
    PutU32(ids + 1 + 4 * n, e->entryId);
    ++n;
    rowEntries.push_back(e);
    if (!list) continue;
    std::snprintf(text, sizeof text, "%d", e->rank);
    int row = list->AddRow(text);
    // Cell 1 is never filled. An unknown template leaves the name cell unset as well.
    if (const ItemTemplate* t = FindItemTemplate(e->templateId)) list->SetCell(row, 2, t->Name);
    std::snprintf(text, sizeof text, "%d", e->score);
    list->SetCell(row, 3, text);
    list->SetCell(row, 4, e->owner);
    list->SetRowData(row, e->entryId);
  }
  // Sent even when the page is empty, with a count of 0 and a length of 5. Three entries give 5 +
  // 12 = 17 bytes.
  ids[0] = static_cast<uint8_t>(n);
  // The length counts four bytes after the ids, sent as zeros.
  ZhuangbeipaihangSend(144, 15, ids, static_cast<uint16_t>(5 + 4 * n));
}

// Turning wraps around: back from page 1 goes to the last page, and forward from the last to page
// 1.
void ZhuangbeipaihangMenu::Turn(int step) {
  page += step;
  if (page < 1) page = pageCount;
  if (page > pageCount) page = 1;
  ShowPage(page - 1);
}

// Returns null for any row outside the shown entries, including the -1 that comes from an
// unnumbered component.
const ZhuangbeipaihangMenu::Entry* ZhuangbeipaihangMenu::RowEntry(int row) const {
  return row >= 0 && row < static_cast<int>(rowEntries.size()) ? rowEntries[row] : nullptr;
}

// True means the message was of this window's kind, even if it was too short or matched no entry;
// false leaves it to others.
bool ZhuangbeipaihangMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 144 || FrameSub(frame) != 14) return false;
  size_t length = FrameLength(frame);
  // The length stated in the header is cut to the bytes that arrived, so decoding cannot read past
  // the frame.
  if (length > size - kFrameHeaderSize) length = size - kFrameHeaderSize;
  if (length < 4) return true;
  const uint8_t* body = FrameBody(frame);
  uint32_t id = GetU32(body);
  // Only the map of the tabs now chosen is searched, so a detail whose id is not in it is dropped.
  for (auto& [rank, e] : maps[MapIndex()]) {
    if (e->entryId != id) continue;
    // Only the bytes that came are decoded.
    e->detail = DecodeItemData(PackedBytes{body + 4, length - 4});
    break;
  }
  return true;
}

// ---- hooks

void ZhuangbeipaihangMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (ZhuangbeipaihangNamed(e->component, "left"))
    w->Turn(-1);
  else if (ZhuangbeipaihangNamed(e->component, "right"))
    w->Turn(1);
  else if (ZhuangbeipaihangNamed(e->component, "close") && w->form)
    w->form->Close(true);
  else if (ZhuangbeipaihangNamed(e->component, "denglu") && w->registration)
    w->registration->Open();
  else if (ZhuangbeipaihangNamed(e->component, "gengxin"))
    w->ThrottledRequest();
}

// Changes the list and keeps the category; OnCategoryTab does the reverse.
void ZhuangbeipaihangMenu::OnListTab(int p, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  w->SelectTabs(p, w->categoryTab);
}

void ZhuangbeipaihangMenu::OnCategoryTab(int p, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  w->SelectTabs(w->listTab, p);
}

void ZhuangbeipaihangMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  const Entry* e = w->RowEntry(NumberAfter(c, "ico") - 1);
  if (!e || !g_itemTemplates) return;
  int x = formX + c->x, y = formY + c->y;
  // The first attribute shapes the icon once the detail has come; until then, or without
  // attributes, the plain icon is drawn.
  if (e->detail && !e->detail->attributes.empty())
    g_itemTemplates->DrawIconEx(e->templateId, x, y, 256, c->width, c->height, e->detail->attributes[0], false, false);
  else
    g_itemTemplates->DrawIcon(e->templateId, x, y, 256, c->width, c->height, false, false, false);
}

bool ZhuangbeipaihangMenu::IconTip(Component* c, int x, int y, int, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  const Entry* e = w->RowEntry(NumberAfter(c, "ico") - 1);
  const ItemTemplate* t = e ? FindItemTemplate(e->templateId) : nullptr;
  // A known template implies an entry, so e is not null past the first test. Until the detail
  // arrives no tip is drawn.
  if (!t || !e->detail) return true;
  DrawDetailItemTip(t, e->templateId, *e->detail, x, y, true);
  return true;
}

void ZhuangbeipaihangMenu::DrawNumber(Component* c, int, int, int, void* user) {
  auto* w = static_cast<ZhuangbeipaihangMenu*>(user);
  // Written at each draw, so page turns and a new page count show without further calls.
  c->SetCaptionF(1, "%d/%d", w->page, w->pageCount);
}
