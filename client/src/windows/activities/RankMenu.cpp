/*
 * Shows the ranking lists, one grid of categories by lists, and asks the server for the one in
 * view. Choosing a list or a tab sends a throttled request; the reply comes as a start message
 * that empties the named list, then one message for each record, which is appended. Drawing reads
 * straight from that store, so rows appear as they arrive and old ones stay until a new start
 * message. A single current window, set by Create and cleared by Destroy, receives the static
 * calls. Visible rows and list buttons turn into indexes by adding their scroll position.
 */
#include "client/src/windows/activities/RankMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/helpers.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/activities/RankText.h"
#include "client/src/windows/activities/ZhuangbeipaihangMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"

namespace {

// Toggle and the static OnPacket work through this pointer and do nothing while it is null.
RankMenu* g_rankCurrent = nullptr;

// The position in the table is the list number used in requests and in the store, so entries
// cannot be reordered freely. The lists marked second, 0 and 3 to 11, must match the test in
// DrawRow that prints the extra column.
struct ListInfo {
  const char* name;
  const char* header;
  bool second;  // the meridian column
};
constexpr ListInfo kListInfo[RankMenu::kNamedLists] = {
    {"等级排行榜", "等级", true},       {"财富排行榜", "财富", false},     {"恶人排行榜", "罪恶值", false},
    {"新手等级榜", "等级", true},       {"武将等级榜", "等级", true},      {"侠客等级榜", "等级", true},
    {"道士等级榜", "等级", true},       {"药师等级榜", "等级", true},      {"弓箭手等级榜", "等级", true},
    {"新手上旬榜", "等级", true},       {"新手中旬榜", "等级", true},      {"新手下旬榜", "等级", true},
    {"家族排行榜", "荣誉值", false},    {"国家排行榜", "国家实力", false}, {"官阶排行榜", "数值", false},
};

// In falling order: index 0 belongs to value 10000 and index 19 to 9981.
constexpr const char* kTitles[20] = {"平民",     "一等护国公", "二等武德公", "三等禄鼎公", "一等冠军侯",
                                     "二等忠烈侯", "三等凤舞侯", "一等忠勇伯", "二等信义伯", "三等勇武伯",
                                     "大将军",   "骠骑将军",   "车骑将军",   "卫将军",     "平远将军",
                                     "武卫将军", "骁骑将军",   "虎贲中郎将", "督军校尉",   "偏将"};

// Records returns a reference, so the empty answer for a bad index has to outlive the call.
const RankMenu::List kEmpty;

Component* RankFind(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }

// The index a numbered component carries after its prefix ("order12" -> 12).
int NumberOf(const Component* c, const char* prefix) {
  // Gives 0 for a missing component, another prefix or no digits, which is why the form's
  // components are numbered from 1.
  if (!c || !c->name) return 0;
  const char* n = c->name;
  // Names read from the interface file may keep the form's prefix.
  if (const char* u = std::strrchr(n, '_')) n = u + 1;
  size_t len = std::strlen(prefix);
  if (std::strncmp(n, prefix, len) != 0) return 0;
  return std::atoi(n + len);
}

uint32_t RankOwnId() { return g_character ? g_character->id : 0; }

}  // namespace

const char* RankMenu::OfficialTitle(int32_t value) {
  // The range check also guards the table: 9990 gives index 10, while 9980 would give 20, one past
  // the end.
  if (value < 9981 || value > 10000) return "";
  return kTitles[10000 - value];
}

// Each branch copies its text into the returned string, so the local buffer does not escape. List
// 1 gets grouped digits and list 14 a title, empty for a value outside the title range.
std::string rankings::ValueText(int list, int32_t value) {
  char text[64];
  if (list == 1) return FormatThousands(value, text);
  if (list == 14) return RankMenu::OfficialTitle(value);
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

const char* RankMenu::ListName(int list) { return list >= 0 && list < kNamedLists ? kListInfo[list].name : ""; }

RankMenu* RankMenu::Current() { return g_rankCurrent; }

RankMenu* RankMenu::Create() {
  auto* w = new RankMenu();
  g_rankCurrent = w;
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("order") : nullptr;
  std::memset(w->requestTimes, 0, sizeof w->requestTimes);
  Form* f = w->form;
  // Without the form the window still exists and is current, so incoming records are stored all
  // the same.
  if (!f) return w;
  w->listBar = CreateScrollBar(f, "up1", "down1", "bar1", "area1", true, 0, 0);
  w->secondBar = CreateScrollBar(f, "up2", "down2", "bar2", "area2", true, 0, 0);
  w->rowBar = CreateScrollBar(f, "up3", "down3", "bar3", "area3", true, 0, 0);
  w->highlight = LoadSprite("MB_TASK_LINE.spr", false);
  char name[16];
  for (int d = 1; d <= kListButtons; ++d) {
    std::snprintf(name, sizeof name, "order%d", d);
    if (Component* c = RankFind(f, name)) {
      c->SetEventCallback(OnListButton, w);
      c->SetDrawCallback(DrawListButton, w);
      c->SetWheelTarget(w->listBar);
    }
  }
  // The "a" and "b" components are the normal and selected looks of the same tab; sharing an index
  // is what pairs them.
  Component* normal[5] = {};
  Component* selected[5] = {};
  for (int d = 1; d <= 5; ++d) {
    std::snprintf(name, sizeof name, "page%da", d);
    normal[d - 1] = RankFind(f, name);
    std::snprintf(name, sizeof name, "page%db", d);
    selected[d - 1] = RankFind(f, name);
  }
  w->tabs = new PageGroup(5, normal, selected);
  w->tabs->SetCallback(OnTab, w);
  // Tabs 1 to 4 are hidden when their country's flag is 0. Tab 0 is not touched, and without the
  // flags object every tab stays.
  for (int country = 1; country <= 4; ++country)
    if (CountryFlags* flags = CountryFlags::Instance(); flags && flags->Get(country) == 0) w->tabs->ShowTab(country, false);
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "p%d", d);
    if (Component* c = RankFind(f, name)) {
      c->SetDrawCallback(DrawRow, w);
      c->SetWheelTarget(w->rowBar);
    }
    std::snprintf(name, sizeof name, "b%d", d);
    if (Component* c = RankFind(f, name)) c->SetEventCallback(OnQuery, w);
  }
  if (Component* c = RankFind(f, "close")) c->SetEventCallback(OnClose, w);
  f->Close(true);
  return w;
}

void RankMenu::Destroy(RankMenu* w) {
  if (!w) return;
  if (w->form) {
    w->form->Close(true);
    // The form is not freed here, so its components must lose their links to this window and its
    // scroll bars before those are deleted.
    for (int i = 0; i < w->form->ComponentCount(); ++i) {
      Component* c = w->form->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->wheelTarget == w->listBar || c->wheelTarget == w->rowBar) c->SetWheelTarget(nullptr);
    }
  }
  for (int c = 0; c < kCategories; ++c)
    for (int l = 0; l < kLists; ++l) w->EmptyList(c, l);
  for (ScrollBar* bar : {w->listBar, w->secondBar, w->rowBar})
    if (bar) bar->Free();
  if (w->highlight) FreeSprite(w->highlight);
  delete w->tabs;
  // Cleared only if it still points here, since a later Create may have put another window in its
  // place.
  if (g_rankCurrent == w) g_rankCurrent = nullptr;
  delete w;
}

// The lists own their records through raw pointers, so each is deleted before the vector is
// emptied.
void RankMenu::EmptyList(int category, int list) {
  for (Record* r : lists[category][list]) delete r;
  lists[category][list].clear();
}

const RankMenu::List& RankMenu::Records(int category, int list) const {
  // currentList is checked here rather than by the callers, so drawing with no valid list simply
  // finds no records.
  if (category < 0 || category >= kCategories || list < 0 || list >= kLists) return kEmpty;
  return lists[category][list];
}

void RankMenu::Toggle() {
  RankMenu* w = g_rankCurrent;
  if (!w || !w->form) return;
  if (w->form->open) {
    w->form->Close(true);
    return;
  }
  // The first opening falls back to list 0. Opening asks the server directly, past the throttle,
  // so the list is refreshed each time.
  if (w->currentList < 0) w->currentList = 0;
  w->Request();
  w->form->Open(false);
}

bool RankMenu::Update() {
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  if (listBar) listBar->Update(mx, my);
  if (secondBar) secondBar->Update(mx, my);
  return true;
}

void RankMenu::Request() {
  if (currentList < 0 || !g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, RankOwnId());
  PutU16(body + 4, static_cast<uint16_t>(currentList));
  body[6] = static_cast<uint8_t>(currentCategory);
  // The message is 8 bytes long, of which 7 are written: id, list and category. The last stays 0
  // because the buffer starts zeroed.
  WriteFrameHeader(frame, 8, 82, 2);
  g_tcpClient->sendPacket(frame, true, true);
}

void RankMenu::ThrottledRequest() {
  // The bounds protect the index into requestTimes, which has one slot for each pair of category
  // and list.
  if (currentList < 0 || currentList >= kLists || currentCategory < 0 || currentCategory >= kCategories) return;
  uint32_t now = plat::TimeGetTime();
  uint32_t& stored = requestTimes[currentCategory * kLists + currentList];
  // A stored 0 means never asked. The unsigned difference stays right when the clock wraps.
  if (stored != 0 && now - stored < kRequestInterval) return;
  stored = now;
  Request();
}

void RankMenu::SelectList(int list) {
  if (list < 0 || list >= kNamedLists) return;
  currentList = list;
  // Back to the top, since the old position belongs to another list.
  SetRowScrollPos(0);
  Form* f = form;
  Component* header = RankFind(f, "attribute");
  Component* second = RankFind(f, "attribute2");
  if (second) second->SetVisible(false);
  if (header) header->SetCaption(kListInfo[list].header, 1);
  // The second heading is hidden first and shown again just for lists that have the extra value.
  if (second && kListInfo[list].second) {
    second->SetVisible(true);
    second->SetCaption("通穴", 1);
  }
  char name[16];
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "b%d", d);
    if (Component* c = RankFind(f, name)) c->SetVisible(list <= 11);
  }
  ThrottledRequest();
}

void RankMenu::SelectCategory(int category) {
  // A tab has no effect until a list has been chosen, as there would be nothing to ask for.
  if (currentList < 0 || category < 0 || category >= kCategories) return;
  currentCategory = category;
  SetRowScrollPos(0);
  ThrottledRequest();
}

int RankMenu::RowScrollMax() const { return rowBar ? rowBar->maximum : 0; }
int RankMenu::RowScrollPos() const { return rowBar ? rowBar->position : 0; }
void RankMenu::SetRowScrollPos(int position) {
  if (rowBar) rowBar->SetPos(position);
}

void RankMenu::FitRowScroll() {
  const List& l = Records(currentCategory, currentList);
  // The maximum is the number of rows that do not fit: with kRows + 5 records it is 5, which puts
  // the last record on the last row.
  if (rowBar && static_cast<int>(l.size()) > kRows) rowBar->SetMax(static_cast<int>(l.size()) - kRows);
}

std::string RankMenu::OwnRankText() const {
  const List& l = Records(currentCategory, currentList);
  // The place told to the player is the position in the received list, counted from 1, not the
  // record's own rank field.
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i]->id == RankOwnId()) {
      char text[96];
      std::snprintf(text, sizeof text, "您目前的排名为 %d ，请继续努力！", static_cast<int>(i + 1));
      return text;
    }
  return "您目前还未能进排行榜 ，请继续努力！";
}

bool RankMenu::OnPacket(const uint8_t* frame, size_t size) {
  RankMenu* w = g_rankCurrent;
  return w && w->Handle(frame, size);
}

bool RankMenu::Handle(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 82) return false;
  // The payload ends at the message: the header's length, never past what arrived.
  size_t length = FrameLength(frame);
  // The size test above makes this subtraction safe from wrapping. A header that claims 100 bytes
  // when 60 arrived gives 60.
  if (length > size - kFrameHeaderSize) length = size - kFrameHeaderSize;
  const uint8_t* body = FrameBody(frame);
  switch (FrameSub(frame)) {
    case 0: {
      if (length < 3) return true;
      int list = body[1], category = body[2];
      // Lists the store has no place for are not taken.
      if (category >= kCategories || list >= kLists) {
        // With no target, the records that follow are dropped by sub 1 instead of landing in the
        // previous list.
        targetCategory = -1, targetList = -1;
        return true;
      }
      targetCategory = category, targetList = list;
      EmptyList(category, list);
      return true;
    }
    case 1: {
      // Records carry no list number; they go to the list named by the last start message. The
      // fixed fields take 14 bytes and the name follows.
      if (targetCategory < 0 || targetList < 0 || length < 14) return true;
      List& l = lists[targetCategory][targetList];
      // The country list takes at most four records; further ones are ignored.
      if (targetList == kCountryList && l.size() >= 4) return true;
      auto* r = new Record();
      r->id = GetU32(body);
      r->value = static_cast<int32_t>(GetU32(body + 4));
      r->value2 = static_cast<int32_t>(GetU32(body + 8));
      r->rank = body[12];
      r->online = body[13];
      r->name = rankings::TextAt(body, length, 14);
      l.push_back(r);
      return true;
    }
    // Subs 3 and 6 belong to other windows and are passed on, but since OnPacket needs a current
    // RankMenu, this happens only while one exists.
    case 3:
      Order2Menu::OnEntry(body, length);
      return true;
    case 6:
      ZhuangbeipaihangMenu::AddEntry(body, length);
      return true;
    default:
      return false;
  }
}

// ---- hooks

void RankMenu::OnListButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<RankMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // The button number plus the scroll position, counted from 1: "order3" with the bar at 2 gives
  // 5, which is list 4.
  int number = NumberOf(e->component, "order") + (w->listBar ? w->listBar->position : 0);
  w->SelectList(number - 1);
}

void RankMenu::DrawListButton(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<RankMenu*>(user);
  if (w->listBar && w->listBar->maximum != 3) w->listBar->SetMax(3);
  int number = NumberOf(c, "order") + (w->listBar ? w->listBar->position : 0);
  if (number - 1 == w->currentList && w->highlight) {
    int x = formX + c->x, y = formY + c->y;
    // The clip keeps the highlight inside a 95 by 40 area. It is shared by all drawing, so it is
    // set back to the whole screen afterwards.
    SetClipRect(x, y, x + 95, y + 40);
    DrawSpriteFrame(w->highlight, 0, x, y + 2, 256, 0);
    SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  }
  const char* caption = ListName(number - 1);
  c->SetCaption(caption, 1);
  // A number past the named lists has an empty caption, and its button is disabled.
  c->SetEnable(caption[0] != 0);
}

void RankMenu::OnTab(int page, void* user) { static_cast<RankMenu*>(user)->SelectCategory(page); }

void RankMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<RankMenu*>(user);
  Form* f = w->form;
  w->FitRowScroll();
  int d = NumberOf(c, "p");
  char name[16];
  std::snprintf(name, sizeof name, "b%d", d);
  Component* query = RankFind(f, name);
  // Hidden first, so that each early return below leaves an empty row without its query button.
  if (query) query->SetVisible(false);
  if (Component* show = RankFind(f, "show")) show->SetCaption(w->OwnRankText().c_str(), 1);
  const List& l = w->Records(w->currentCategory, w->currentList);
  // Row 3 with the bar at 5 shows record 7. QueryRow uses the same sum, so a button asks about the
  // player drawn beside it.
  int index = d + w->RowScrollPos() - 1;
  if (index < 0 || index >= static_cast<int>(l.size())) return;
  const Record* r = l[index];
  if (query && r->online && g_character && r->id != RankOwnId() && w->currentList != 12 && w->currentList != kCountryList)
    query->SetVisible(true);
  Font* font = g_smallFont;
  if (!font) return;
  // The font is shared, so its colour and outline are saved here and must be put back before
  // leaving.
  uint16_t oldColor = font->color;
  uint8_t oldOutline = font->outline;
  font->outline = 0;
  if (r->online)
    font->color = g_defaultTextColor;
  else
    Font::SetColor(font, 209, 160, 14);
  int y = formY + c->y + (c->height - MeasureTextHeight(font, 0, "1")) / 2 + font->lineSpace / 2;
  // Each text takes its x from the heading component of that name, so moving a heading in the form
  // moves its column too. A missing heading drops the column.
  auto column = [&](const char* columnName, const char* text) {
    if (Component* col = RankFind(f, columnName)) DrawText(font, formX + col->x, y, 0, "%s", text);
  };
  char text[32];
  std::snprintf(text, sizeof text, "%d", r->rank);
  column("order", text);
  column("attribute", rankings::ValueText(w->currentList, r->value).c_str());
  if (w->currentList == 0 || (w->currentList >= 3 && w->currentList <= 11)) {
    std::snprintf(text, sizeof text, "%d", r->value2);
    column("attribute2", text);
  }
  column("name", r->name.c_str());
  font->color = oldColor;
  font->outline = oldOutline;
}

void RankMenu::QueryRow(int row) {
  FitRowScroll();
  const List& l = Records(currentCategory, currentList);
  int index = row + RowScrollPos() - 1;
  // The record is checked again at the click, since the list may have changed since the row was
  // drawn. An empty row and an offline player both end in the message below.
  if (index >= 0 && index < static_cast<int>(l.size()) && l[index]->online && g_character) {
    g_character->QueryPlayer(static_cast<int32_t>(l[index]->id));
    return;
  }
  ChatSystem::ShowSystemMessage("您所查询的玩家不在线!", 5, 0);
}

void RankMenu::OnQuery(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  static_cast<RankMenu*>(user)->QueryRow(NumberOf(e->component, "b"));
}

void RankMenu::OnClose(ComponentEvent* e, void* user) {
  auto* w = static_cast<RankMenu*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && w->form) w->form->Close(true);
}
