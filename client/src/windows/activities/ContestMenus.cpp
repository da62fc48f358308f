/*
 * Runs a ranking window with two tabs, together with the entry view and the search-or-vote box it
 * creates and destroys. Choosing a tab or page draws the cached entries at once and asks the
 * server for that page; replies come in through OnEntry, are parsed and go to Add, which either
 * shows the entry as the answer to a pending look-up or stores it by rank. Look-ups search the
 * current tab's cache before they send. The static entry points reach the list through g_current
 * and do nothing while it is null.
 */
#include "client/src/windows/activities/ContestMenus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/RankText.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

namespace {

Order2Menu* g_current = nullptr;
Sprite* g_searchTitle = nullptr;
Sprite* g_voteTitle = nullptr;

constexpr const char* kJobs[5] = {"无职业", "将", "侠", "道", "药"};
constexpr const char* kCountries[5] = {"无国籍", "天瑞", "万梁", "大乾", "周武"};
constexpr uint16_t kVoteItem = 37221;  // 37220 for the entries of a non-zero list flag
constexpr size_t kPendingLimit = 19;

void Send(uint8_t main, uint8_t sub, const uint8_t* payload, uint16_t length) { hud::Send(main, sub, payload, length); }

uint32_t OwnId() { return g_character ? g_character->id : 0; }

const char* BaseName(const Component* c) {
  // Keeps what follows the last '_', so "a_b_close" gives "close"; a missing name gives an empty
  // text that matches no button.
  if (!c || !c->name) return "";
  const char* n = c->name;
  if (const char* u = std::strrchr(n, '_')) n = u + 1;
  return n;
}

void SetVisible(Form* f, const char* name, bool visible) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetVisible(visible);
}

void SetCaption(Form* f, const char* name, const std::string& text, int alignment) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetCaption(text.c_str(), alignment);
}

void Close(Form* f) {
  if (f) f->Close(true);
}

// Removes just the callbacks that carry this window as user pointer. Must run before the window is
// deleted, since the form lives on in the interface manager.
void ReleaseHooks(Form* f, const void* user) {
  if (!f) return;
  for (int i = 0; i < f->ComponentCount(); ++i) {
    Component* c = f->ComponentAt(i);
    if (c->eventUser == user) c->SetEventCallback(nullptr, nullptr);
    if (c->drawUser == user) c->SetDrawCallback(nullptr, nullptr);
  }
}

// A text of the payload cut whole to a field of `size` bytes with its terminator.
std::string Field(const uint8_t* body, size_t length, size_t* offset, size_t size) {
  // The offset advances by the uncut length plus the terminator, so the next text is found even
  // when this one was shortened.
  std::string text = rankings::TextAt(body, length, *offset);
  *offset += text.size() + 1;
  return rankings::CutText(text, size - 1);
}

// The pending look-up read as a decimal id: 0 for an empty text or one that is no number.
uint32_t PendingId(const std::string& text) {
  if (text.empty()) return 0;
  // "123" gives 123, but "12a" stops at the 'a' and gives 0.
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 10);
  return end && *end == 0 ? static_cast<uint32_t>(v) : 0;
}

}  // namespace

// Reads a fixed head of 15 bytes and then four terminated texts in a set order: name, family,
// show, web. The head has the id at offset 0, effort at 4, level at 8, job at 9, rank at 10,
// country at 11, list flag at 12 and colour at 13. A shorter body fails before anything is written
// to out.
bool ParseContestEntry(const uint8_t* body, size_t length, ContestEntry* out) {
  if (!body || !out || length < 15) return false;
  ContestEntry& e = *out;
  char text[32];
  e.id = GetU32(body);
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(GetU32(body + 4)));
  e.effort = rankings::CutText(text, 14);
  std::snprintf(text, sizeof text, "%d", body[8]);
  e.level = text;
  // Values above 4 take the last name instead of reading past the table; country does the same.
  e.job = kJobs[body[9] > 4 ? 4 : body[9]];
  e.rank = body[10];
  std::snprintf(text, sizeof text, "%d", body[10]);
  e.rankText = text;
  e.country = kCountries[body[11] > 4 ? 4 : body[11]];
  e.listFlag = body[12];
  // The window has four colours; an index beyond them takes the standard one.
  e.colour = body[13] > 3 ? 0 : body[13];
  size_t offset = 15;
  e.name = Field(body, length, &offset, 30);
  e.family = Field(body, length, &offset, 50);
  e.show = Field(body, length, &offset, 255);
  e.web = Field(body, length, &offset, 255);
  return true;
}

// ---- entry view

ContestViewMenu* ContestViewMenu::Create() {
  auto* w = new ContestViewMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("show2") : nullptr;
  if (w->form)
    for (const char* name : {"toupiao", "bianji", "chakan", "close"})
      if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnButton, w);
  return w;
}

void ContestViewMenu::Destroy(ContestViewMenu* w) {
  if (!w) return;
  ReleaseHooks(w->form, w);
  Close(w->form);
  delete w;
}

void ContestViewMenu::View(const ContestEntry& e) {
  entry = e;
  shown = true;
  Form* f = form;
  if (!f) return;
  f->Open(false);
  SetCaption(f, "pm", e.rankText, 1);
  SetCaption(f, "jz", e.family, 1);
  SetCaption(f, "show", e.show, 0);
  SetCaption(f, "cj", e.effort, 1);
  SetCaption(f, "gj", e.country, 1);
  SetCaption(f, "zy", e.job, 1);
  SetCaption(f, "lvl", e.level, 1);
  SetCaption(f, "name", e.name, 1);
  // The hero's own entry gets an editable text with the focus and the save button; any other entry
  // gets the vote button instead.
  bool own = e.id == OwnId();
  Component* edit = f->GetComponent("show");
  if (edit) edit->SetEnable(own);
  SetVisible(f, "toupiao", !own);
  SetVisible(f, "bianji", own);
  if (own && edit)
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(edit);
}

// Works only on the hero's own entry. The message is the id, the text and two zero bytes from the
// cleared buffer, so "abc" sends 4 + 3 + 2 = 9 bytes. Success is reported on sending, without
// waiting for a reply.
void ContestViewMenu::SaveText() {
  if (!shown || entry.id != OwnId()) return;
  Component* edit = form ? form->GetComponent("show") : nullptr;
  // 254 bytes and a terminator fill the 255-byte field that ParseContestEntry allows for this
  // text.
  std::string text = rankings::CutText(edit ? edit->Caption() : "", 254);
  uint8_t body[kSendBufferSize - kFrameOverhead] = {};
  PutU32(body, OwnId());
  std::memcpy(body + 4, text.data(), text.size());
  Send(65, 81, body, static_cast<uint16_t>(text.size() + 6));
  ChatSystem::ShowSystemMessage("修改成功", 4, 0);
  Close(form);
  entry.show = text;
  if (Order2Menu* list = Order2Menu::Current())
    for (auto* map : {&list->mapA, &list->mapB})
      for (auto& [rank, e] : *map)
        if (e->id == entry.id) e->show = text;
}

void ContestViewMenu::OpenPage() {
  // Another player's address goes to the browser only as an http or https
  // address, as one argument; the opener refuses every other kind.
  if (shown && !entry.web.empty()) plat::sys::OpenUrl(entry.web);
}

void ContestViewMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<ContestViewMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  std::string name = BaseName(e->component);
  if (name == "toupiao") {
    Order2Menu* list = Order2Menu::Current();
    if (w->shown && w->entry.id != OwnId() && list && list->box) list->box->OpenVote(w->entry);
  } else if (name == "bianji") {
    w->SaveText();
  } else if (name == "chakan") {
    w->OpenPage();
  } else if (name == "close") {
    Close(w->form);
  }
}

// ---- search-or-vote box

ContestBoxMenu* ContestBoxMenu::Create() {
  auto* w = new ContestBoxMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("enterbox2") : nullptr;
  if (!w->form) return w;
  for (const char* name : {"chazhao", "yes", "no", "close"})
    if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnButton, w);
  if (Component* c = w->form->GetComponent("title")) c->SetDrawCallback(DrawTitle, w);
  if (!g_searchTitle) g_searchTitle = LoadSprite("TXT_YULE_CHAZHAO.spr", false);
  if (!g_voteTitle) g_voteTitle = LoadSprite("TXT_YULE_TOUPIAO.spr", false);
  return w;
}

void ContestBoxMenu::Destroy(ContestBoxMenu* w) {
  if (!w) return;
  ReleaseHooks(w->form, w);
  Close(w->form);
  for (Sprite** s : {&g_searchTitle, &g_voteTitle}) {
    if (*s) FreeSprite(*s);
    *s = nullptr;
  }
  delete w;
}

void ContestBoxMenu::OpenSearch() {
  mode = 0;
  hasTarget = false;
  Form* f = form;
  if (!f) return;
  if (Component* bar = f->GetComponent("bar")) {
    bar->SetEnable(true);
    bar->SetCaption("", 0);
  }
  SetVisible(f, "chazhao", true);
  SetVisible(f, "yes", false);
  f->Open(false);
}

// Uses the same form as the search: the input line is locked and shows the target's name, and
// "yes" replaces "chazhao". The target is copied, so it outlives changes in the list.
void ContestBoxMenu::OpenVote(const ContestEntry& entry) {
  mode = 1;
  target = entry;
  hasTarget = true;
  Form* f = form;
  if (!f) return;
  if (Component* bar = f->GetComponent("bar")) {
    bar->SetEnable(false);
    bar->SetCaption(entry.name.c_str(), 0);
  }
  SetVisible(f, "chazhao", false);
  SetVisible(f, "yes", true);
  f->Open(false);
}

void ContestBoxMenu::Search(const char* text) {
  if (!text) text = "";
  // The first character decides: "123" looks up id 123, "12ab" id 12, and "ab12" goes by name.
  if (text[0] >= '0' && text[0] <= '9')
    Order2Menu::ViewPlayer(static_cast<int32_t>(std::strtoul(text, nullptr, 10)));
  else
    Order2Menu::ViewByName(text);
  Close(form);
}

void ContestBoxMenu::Vote() {
  if (!hasTarget) return;
  // Any non-zero flag counts as 1 here, for the item number and the message shown, while the
  // packet below carries the flag as it came.
  uint8_t flag = target.listFlag ? 1 : 0;
  uint16_t item = static_cast<uint16_t>(kVoteItem - flag);
  ItemList* items = g_character ? g_character->activeList : nullptr;
  if (!items || !items->FindByTemplate(item)) {
    ChatSystem::ShowSystemMessage(flag ? "缺少投票所需物品英雄令" : "缺少投票所需物品美人花", 5, 0);
    return;
  }
  uint8_t body[5] = {};
  PutU32(body, target.id);
  body[4] = target.listFlag;
  Send(65, 80, body, sizeof body);
  Close(form);
}

void ContestBoxMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<ContestBoxMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  std::string name = BaseName(e->component);
  if (name == "chazhao") {
    Component* bar = w->form ? w->form->GetComponent("bar") : nullptr;
    std::string text = bar ? bar->Caption() : "";
    w->Search(text.c_str());
  } else if (name == "yes") {
    w->Vote();
  } else {
    Close(w->form);
  }
}

void ContestBoxMenu::DrawTitle(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<ContestBoxMenu*>(user);
  Sprite* s = w->mode == 0 ? g_searchTitle : g_voteTitle;
  // Scales alpha from 0..255 to 0..256: 255 becomes 256 and 128 stays 128.
  if (s) DrawSpriteFrame(s, 0, formX + c->x, formY + c->y, alpha * 256 / 255, 0);
}

// ---- list

Order2Menu* Order2Menu::Current() { return g_current; }

Order2Menu* Order2Menu::Create() {
  auto* w = new Order2Menu();
  g_current = w;
  w->view = ContestViewMenu::Create();
  w->box = ContestBoxMenu::Create();
  w->colours[0] = g_defaultTextColor;
  w->colours[1] = MakeColor(240, 217, 171);
  w->colours[2] = MakeColor(231, 108, 177);
  w->colours[3] = MakeColor(244, 246, 34);
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("order2") : nullptr;
  Form* f = w->form;
  if (!f) return w;
  char name[16];
  Component* rows[kRows] = {};
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "p%d", d);
    rows[d - 1] = f->GetComponent(name);
  }
  w->list = new ListBox(kRows, rows, w);
  const char* columnNames[9] = {"order", "name", "head", "job", "lvl", "country", "family", "effort", "show"};
  Component* columns[9] = {};
  for (int i = 0; i < 9; ++i) columns[i] = f->GetComponent(columnNames[i]);
  w->list->SetColumns(9, columns);
  w->list->selectionSprite.Load("MB_YULE_XUANZHONG.spr", false);
  if (Component* look = f->GetComponent("look")) {
    w->list->marker = look;
    look->SetVisible(false);
  }
  const char* buttons[] = {"btn12", "btn22", "btn3", "btn4", "close", "look"};
  for (const char* b : buttons)
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, w);
  for (int d = 1; d <= kPages; ++d) {
    std::snprintf(name, sizeof name, "page%d", d);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, w);
  }
  return w;
}

void Order2Menu::Destroy(Order2Menu* w) {
  if (!w) return;
  Close(w->form);
  ReleaseHooks(w->form, w);
  if (w->list) {
    // Row callbacks may carry another user pointer than w, which ReleaseHooks skips, so they are
    // cleared here whatever it is, before the list goes.
    for (Component* c : w->list->rowComponents)
      if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
    delete w->list;
  }
  ContestViewMenu::Destroy(w->view);
  ContestBoxMenu::Destroy(w->box);
  if (g_current == w) g_current = nullptr;
  delete w;
}

void Order2Menu::Open(int t) {
  Order2Menu* w = g_current;
  if (!w) return;
  // Content is chosen before the form opens. A tab outside 0..1 changes nothing, and the form
  // opens on the earlier one.
  w->SelectTab(t);
  if (w->form) w->form->Open(false);
}

void Order2Menu::SelectTab(int t) {
  if (t < 0 || t > 1) return;
  char name[16];
  // For tab 0, "btn11", "eff1" and "btn22" show while "btn21", "eff2" and "btn12" hide, so the
  // button left to click is the other tab's.
  for (int d = 1; d <= 2; ++d) {
    std::snprintf(name, sizeof name, "btn%d1", d);
    SetVisible(form, name, d - 1 == t);
    std::snprintf(name, sizeof name, "eff%d", d);
    SetVisible(form, name, d - 1 == t);
    std::snprintf(name, sizeof name, "btn%d2", d);
    SetVisible(form, name, d - 1 != t);
  }
  // Must be set before SelectPage, which draws and requests by it.
  tab = static_cast<uint8_t>(t);
  SelectPage(0);
}

void Order2Menu::SelectPage(int p) {
  if (p < 0 || p >= kPages) return;
  page = p;
  if (list) list->Clear();
  char name[16];
  std::snprintf(name, sizeof name, "page%d", p + 1);
  Component* button = form ? form->GetComponent(name) : nullptr;
  if (Component* sign = form ? form->GetComponent("pagesign") : nullptr; sign && button) sign->x = button->x + 1;
  for (auto& [rank, e] : TabMap()) ShowRow(*e);
  RequestPage(tab, page);
}

void Order2Menu::RequestPage(int t, int p) {
  if (t < 0 || t > 1 || p < 0 || p >= kPages) return;
  uint32_t now = plat::TimeGetTime();
  uint32_t& next = nextRequest[t][p];
  // Limits requests per tab and page: after one is sent, the same page is not asked for again
  // until kRequestInterval milliseconds have passed. Zero marks a page never asked for, and the
  // signed difference copes with the clock wrapping.
  if (next != 0 && static_cast<int32_t>(next - now) >= 0) return;
  next = now + kRequestInterval;
  uint8_t body[9] = {};
  PutU32(body, OwnId());
  PutU16(body + 4, static_cast<uint16_t>(15 + t));
  body[6] = 0;
  // Ranks count from 1: page 0 asks for kRows entries from rank 1, page 1 from rank kRows + 1, the
  // same window that ShowRow tests.
  body[7] = static_cast<uint8_t>(p * kRows + 1);
  body[8] = kRows;
  Send(82, 4, body, sizeof body);
  // Entries of the requested page will now arrive, and none of them may be mistaken for the answer
  // to an older look-up.
  pending.clear();
}

void Order2Menu::OnEntry(const uint8_t* body, size_t length) {
  ContestEntry e;
  if (g_current && ParseContestEntry(body, length, &e)) g_current->Add(e);
}

void Order2Menu::Add(const ContestEntry& e) {
  // The answer to a look-up opens the view and is not stored in the list; pending is cleared so
  // that the next entry is treated as a list row. A look-up by name compares the text, one by
  // number the id.
  if (!pending.empty() && (pending == e.name || PendingId(pending) == e.id)) {
    pending.clear();
    if (view) view->View(e);
    return;
  }
  EntryMap& map = e.listFlag ? mapA : mapB;
  // Keyed by rank, so a new holder of a rank replaces the old one and frees its entry.
  map[e.rank] = std::make_unique<ContestEntry>(e);
  ShowRow(*map[e.rank]);
}

bool Order2Menu::RowShows(uint32_t id) const {
  if (!list) return false;
  for (int i = 0; i < list->RowCount(); ++i)
    if (list->GetRowData(i) == id) return true;
  return false;
}

void Order2Menu::ShowRow(const ContestEntry& e) {
  if (!list) return;
  int first = page * kRows + 1;
  if (e.rank < first || e.rank > first + kRows - 1) return;
  // Tab 0 shows the entries of a non-zero list flag, tab 1 the others.
  if ((e.listFlag != 0) != (tab == 0)) return;
  // The same player may already be shown under an earlier rank; without this removal the player
  // would appear twice.
  list->RemoveRowByData(e.id);
  int row = list->InsertRow(e.rank - 1, e.rankText.c_str());
  list->SetRowData(row, e.id);
  list->SetRowColor(row, colours[e.colour <= 3 ? e.colour : 0]);
  list->SetCell(row, 1, e.name.c_str());
  list->SetCell(row, 2, e.web.empty() ? "无" : "有");
  list->SetCell(row, 3, e.job.c_str());
  list->SetCell(row, 4, e.level.c_str());
  list->SetCell(row, 5, e.country.c_str());
  list->SetCell(row, 6, e.family.c_str());
  list->SetCell(row, 7, e.effort.c_str());
  list->SetCell(row, 8, e.show.c_str());
}

// Searches the current tab alone. The pointer belongs to the map and dies when Add replaces that
// rank.
const ContestEntry* Order2Menu::FindById(uint32_t id) {
  for (auto& [rank, e] : TabMap())
    if (e->id == id) return e.get();
  return nullptr;
}

void Order2Menu::SendLookUp(const std::string& text) {
  std::string cut = rankings::CutText(text, kPendingLimit);
  // Room for the id, 19 bytes of text and two zero bytes: 25 in all, which equals the largest
  // length sent, 19 + 6.
  uint8_t body[4 + kPendingLimit + 2] = {};
  PutU32(body, OwnId());
  std::memcpy(body + 4, cut.data(), cut.size());
  Send(82, 5, body, static_cast<uint16_t>(cut.size() + 6));
  // The cut text is remembered, not the full one; a later look-up overwrites it, so one answer is
  // awaited at a time.
  pending = cut;
}

void Order2Menu::LookUp(uint32_t id) {
  if (const ContestEntry* e = FindById(id)) {
    if (view) view->View(*e);
    return;
  }
  char text[16];
  // Written as signed; PendingId turns it back into the same 32 bits, so id 4294967291 goes out as
  // "-5" and still matches.
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(id));
  SendLookUp(text);
}

void Order2Menu::LookUp(const char* name) {
  const ContestEntry* found = nullptr;
  for (auto& [rank, e] : TabMap())
    if (e->name == name) found = e.get();
  if (found) {
    if (view) view->View(*found);
    return;
  }
  SendLookUp(name ? name : "");
}

void Order2Menu::ViewPlayer(int32_t id) {
  if (g_current) g_current->LookUp(static_cast<uint32_t>(id));
}

void Order2Menu::ViewByName(const char* name) {
  if (g_current) g_current->LookUp(name);
}

void Order2Menu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<Order2Menu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  std::string name = BaseName(e->component);
  int selected = w->list ? w->list->GetSelected() : -1;
  uint32_t selectedId = selected >= 0 && w->list ? w->list->GetRowData(selected) : 0;
  if (name == "btn12" || name == "btn22") {
    // "btn22" gives '2' - '1' = tab 1.
    w->SelectTab(name[3] - '1');
  } else if (name.rfind("page", 0) == 0) {
    w->SelectPage(std::atoi(name.c_str() + 4) - 1);
  } else if (name == "btn3") {
    if (w->box) w->box->OpenSearch();
  } else if (name == "btn4") {
    // A vote needs an entry cached in the current tab, while "look" can ask the server for one
    // that is not.
    const ContestEntry* entry = selected >= 0 ? w->FindById(selectedId) : nullptr;
    if (entry && w->box) w->box->OpenVote(*entry);
  } else if (name == "look") {
    if (selected >= 0) w->LookUp(selectedId);
  } else if (name == "close") {
    Close(w->form);
  }
}
