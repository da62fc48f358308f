/*
 * Keeps two sets of auction records, the search results and the player's own lots, and shows one
 * of them at a time as rows of a list box. A search, tab change or button sends a request;
 * OnPacket stores the answers as raw listing bytes and FillList rebuilds the rows from them. Each
 * row carries its listing's id, so clicks, icons and tips find their record by id even after the
 * rows are sorted. Item details arrive separately, requested for the rows of the current page that
 * lack them. A smaller dialog composes an advertising line for one of the player's own items and
 * sends it.
 */
#include "client/src/windows/npc/PaimaihangMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/DetailItemTip.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/PaimaiMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/PayloadCursor.h"

namespace {
constexpr uint8_t kAuctionHouseMain = 144;
constexpr const char* kSoldIcon = "BT_PMH_YIPAIMAI.spr";
// The position of an entry is the type number Search sends, so the order must match what the
// server expects.
const char* const kTypes[] = {"武器", "防具", "首饰", "坐骑", "材料", "药品", "其他"};
// The position is the number Search puts into the name filter; entry 0 means no restriction and
// adds nothing.
const char* const kProfessions[] = {"不限", "将", "侠", "道", "药", "弓"};
// Each text is used as a printf format with the item's name as its one argument, so it must hold
// exactly one %s and no other percent sign.
const char* const kHawkTexts[5] = {
    "跳楼吐血大甩卖了，[%s]极品中的极品正在拍卖行拍卖，大家不买也来看一看啊！",
    "看一看，瞧一瞧，不看不知道一看吓一跳。[%s]低价处理，正在拍卖行拍卖。",
    "甩了，甩了。[%s]大甩卖了，要的快去拍卖行看看了。",
    "失去你，我的心很痛。可是……再见了老友，[%s]你就到拍卖行找能够给你幸福的人吧！",
    "什么商场打折，什么跳楼吐血！什么赔本大甩卖，都不及我亏的多，[%s]正在拍卖行拍卖。",
};

// A name that fills its whole field has no NUL, so the width ends the scan as well.
std::string PaimaihangField(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
std::string MyName() { return g_character ? std::string(g_character->name) : std::string(); }
int32_t Money() {
  ItemList* list = g_character ? g_character->activeList : nullptr;
  return list ? list->m_money : 0;
}
std::string Thousands(int value) {
  char out[32];
  FormatThousands(value, out);
  return out;
}
// Reads the number after the prefix in a component's name: "ic3" with prefix "ic" gives 3. A
// missing component, a missing name or another prefix gives 0; since lines count from 1, callers
// subtract 1 to get the list line.
int LineOf(const Component* c, const char* prefix) {
  size_t n = std::strlen(prefix);
  return c && c->name && !std::strncmp(c->name, prefix, n) ? std::atoi(c->name + n) : 0;
}
}  // namespace

std::string AuctionRecord::Seller() const { return PaimaihangField(bytes, 16); }
std::string AuctionRecord::Bidder() const { return PaimaihangField(bytes + 16, 16); }
int32_t AuctionRecord::Price() const { return static_cast<int32_t>(GetU32(bytes + 32)); }
int32_t AuctionRecord::BuyOut() const { return static_cast<int32_t>(GetU32(bytes + 36)); }
uint32_t AuctionRecord::Id() const { return GetU32(bytes + 40); }
int32_t AuctionRecord::SecondsLeft() const { return static_cast<int32_t>(GetU32(bytes + 44)); }
uint16_t AuctionRecord::TemplateId() const { return GetU16(bytes + 50); }
// True when the player is the seller or the current bidder. The test for an empty name matters:
// without a character, an empty name would equal the empty bidder field of a lot nobody has bid
// on.
bool AuctionRecord::Mine() const {
  std::string me = MyName();
  return !me.empty() && (Seller() == me || Bidder() == me);
}

// ---------------------------------------------------------------- hawking

PmhjiaomaiMenu* PmhjiaomaiMenu::Create() {
  auto* w = new PmhjiaomaiMenu();
  Form* f = w->form = hud::FindForm("pmhjiaomai");
  if (!f) return w;
  Component* normal[5] = {};
  Component* chosen[5] = {};
  for (int n = 1; n <= 5; ++n) {
    normal[n - 1] = hud::FindComponentF(f, "muban%db", n);
    chosen[n - 1] = hud::FindComponentF(f, "muban%da", n);
  }
  w->tabs = new PageGroup(5, normal, chosen);
  w->tabs->SetCallback(OnTab, w);
  for (const char* b : {"yes", "close"})
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, w);
  if (Component* c = f->GetComponent("wenzi")) c->SetDrawCallback(DrawText, w);
  return w;
}

// Hooks were registered under two owners, the window and its PageGroup, so both are released
// before either object is deleted; a callback left on the form would point at freed memory.
void PmhjiaomaiMenu::Destroy(PmhjiaomaiMenu* w) {
  if (!w) return;
  if (w->form) {
    ReleaseFormHooks(w->form, w);
    ReleaseFormHooks(w->form, w->tabs);
    w->form->Close(true);
  }
  delete w->tabs;
  delete w;
}

// The name is set before the first tab is selected, because SelectTemplate does nothing while the
// name is empty.
void PmhjiaomaiMenu::Open(const char* itemName) {
  name = itemName ? itemName : "";
  if (tabs) tabs->Select(0, true);
  if (form) form->Open(false);
}

void PmhjiaomaiMenu::Close() {
  text.clear();
  name.clear();
  if (form) form->Close(true);
}

// Builds the finished line in `text`, which DrawText shows and the confirm button sends. A result
// longer than the buffer is cut to 4003 bytes.
void PmhjiaomaiMenu::SelectTemplate(int k) {
  if (name.empty() || k < 0 || k >= 5) return;
  char buffer[4004];
  std::snprintf(buffer, sizeof buffer, kHawkTexts[k], name.c_str());
  text = buffer;
}

void PmhjiaomaiMenu::OnTab(int tab, void* user) { static_cast<PmhjiaomaiMenu*>(user)->SelectTemplate(tab); }

// Create hooks two buttons to this handler, so whatever is not "close" is the confirm button.
// Without the card in the bag the dialog stays open and nothing is sent.
void PmhjiaomaiMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<PmhjiaomaiMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  if (!std::strcmp(e->component->name, "close")) return w->Close();
  ItemList* list = g_character ? g_character->activeList : nullptr;
  if (!list || !list->FindByTemplate(PaimaihangMenu::kHawkingCard)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "缺少道具--叫卖卡");
    return;
  }
  // The size counts the terminating NUL, so the text goes out as a complete C string.
  if (!w->text.empty())
    SendCharacterRequest(kAuctionHouseMain, 12, w->text.c_str(), w->text.size() + 1);
  w->Close();
}

void PmhjiaomaiMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PmhjiaomaiMenu*>(user);
  if (w->text.empty()) return;
  UiTextStyle style;
  style.colour = MakeColor(255, 255, 255);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(formX + c->x, formY + c->y, 270, w->text.c_str(), style, kUiFontDefault);
}

// ---------------------------------------------------------------- the house

PaimaihangMenu* PaimaihangMenu::Current() { return g_mainMenu ? g_mainMenu->paimaihangMenu : nullptr; }

void PaimaihangMenu::Open() {
  if (PaimaihangMenu* w = Current()) w->OpenHouse();
}

// The hawking dialog is made before the form is looked up, so it exists even when this window has
// no form. In that case the list, boxes and tabs stay null, which is why the other methods test
// them.
PaimaihangMenu* PaimaihangMenu::Create() {
  auto* w = new PaimaihangMenu();
  w->hawking = PmhjiaomaiMenu::Create();
  Form* f = w->form = hud::FindForm("paimaihang");
  if (!f) return w;
  Component* rows[kLines] = {};
  for (int n = 1; n <= kLines; ++n) rows[n - 1] = hud::FindComponentF(f, "pm%d", n);
  w->list = new ListBox(kLines, rows, w);
  Component* titles[8] = {};
  for (int n = 1; n <= 8; ++n) titles[n - 1] = hud::FindComponentF(f, "title%d", n);
  w->list->SetColumns(7, titles);
  w->list->SetSortHeaders(7, titles);
  // Columns 1 to 3 are the level, the price and the buy-out price, as FillList writes them.
  for (int c : {1, 2, 3}) w->list->SetNumericColumn(c);
  w->list->centreText = 1;
  w->list->selectionSprite.Load("BT_PMH_XUANZHONGTIAO.spr", false);
  // Sorting brings other records onto the visible page, and their details may not have been
  // fetched yet.
  w->list->sortCallback = OnSorted;

  // Builds a drop-down with four visible lines; longer lists, such as the seven types, are reached
  // through the scroll bar passed in.
  auto combo = [f](const char* caption, const char* opener, const char* panel, const char* rowFormat,
                   ScrollBar* bar) {
    Component* lines[4] = {};
    for (int n = 1; n <= 4; ++n) lines[n - 1] = hud::FindComponentF(f, rowFormat, n);
    auto* box = new ComboBox(f->GetComponent(caption), f->GetComponent(opener), bar, 4, lines, f->GetComponent(panel));
    if (box->list) box->list->selectionSprite.Load("BT3_CHOOSE1.spr", false);
    return box;
  };
  w->typeBar = CreateScrollBar(f, "pmup", "pmdown", "bar", "area", true, 0, 0);
  w->typeBox = combo("wupinleixing", "pmzkai", "pmlist", "pmlx%d", w->typeBar);
  for (int i = 0; i < 7; ++i) w->typeBox->AddItem(kTypes[i], i, "");
  w->typeBox->Select(0);
  w->professionBar = CreateScrollBar(f, "pmup1", "pmdown1", "bar1", "area1", true, 0, 0);
  w->professionBox = combo("sousuotiaojian", "sskai", "sslist", "pmss%d", w->professionBar);
  for (int i = 0; i < 6; ++i) w->professionBox->AddItem(kProfessions[i], i, "");
  w->professionBox->Select(0);

  Component* normal[3] = {};
  Component* chosen[3] = {};
  for (int n = 1; n <= 3; ++n) {
    normal[n - 1] = hud::FindComponentF(f, "page%db", n);
    chosen[n - 1] = hud::FindComponentF(f, "page%da", n);
  }
  w->tabs = new PageGroup(3, normal, chosen);
  // The first tab is selected before the callback is set, so OnTab does not run while the window
  // is still being built.
  w->tabs->Select(0, false);
  w->tabs->SetCallback(OnTab, w);

  for (int n = 1; n <= kLines; ++n) {
    if (Component* c = hud::FindComponentF(f, "ic%d", n)) {
      c->SetEventCallback(OnIcon, w);
      c->SetDrawCallback(DrawIcon, w);
      c->SetTipCallback(IconTip, w);
    }
    if (Component* c = hud::FindComponentF(f, "jiaomai%d", n)) c->SetEventCallback(OnHawk, w);
  }
  for (const char* b : {"sousuo", "left", "right", "close", "jingjia", "yikoujia", "woyaopaimai", "quchuwupin"})
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, w);
  for (const char* b : {"jinyuanbao", "jinbi"})
    if (Component* c = f->GetComponent(b)) c->numeric = 1;
  return w;
}

void PaimaihangMenu::Destroy(PaimaihangMenu* w) {
  if (!w) return;
  // Close empties both record sets and may clear the list box through Empty, so it has to run
  // before the list is deleted.
  w->Close();
  if (w->form) {
    ReleaseFormHooks(w->form, w);
    ReleaseFormHooks(w->form, w->tabs);
  }
  delete w->tabs;
  delete w->list;
  delete w->typeBox;
  delete w->professionBox;
  PmhjiaomaiMenu::Destroy(w->hawking);
  if (w->typeBar) w->typeBar->Free();
  if (w->professionBar) w->professionBar->Free();
  delete w;
}

// Resets the window to the search tab and starts a new search. showMine is cleared before SetPage
// because the page count comes from Shown(). The item type and the typed fields are not reset
// here, so the search uses what they hold.
void PaimaihangMenu::OpenHouse() {
  if (!form) return;
  form->Open(false);
  if (professionBox) professionBox->Select(0);
  if (tabs) tabs->Select(0, false);
  showMine = false;
  hud::SetVisible(form, "quchuwupin", false);
  hud::SetVisible(form, "jingjia", true);
  hud::SetVisible(form, "woyaopaimai", false);
  hud::SetVisible(form, "sousuo", true);
  page = 0;
  SetPage(0);
  Search(false);
}

void PaimaihangMenu::Close() {
  if (form) form->Close(true);
  Empty(results);
  Empty(mine);
}

// The list box is cleared too when this set is the one on display, so no row is left pointing at
// an id whose record is gone. The sets are told apart by address, not by content.
void PaimaihangMenu::Empty(std::vector<std::unique_ptr<AuctionRecord>>& l) {
  if (list && &l == &Shown()) list->Clear();
  l.clear();
}

void PaimaihangMenu::Update(int, int) {
  if (!form) return;
  if (Component* c = form->GetComponent("jinyuanbao")) c->SetCaptionF(1, "%d", g_character ? g_character->goldIngots : 0);
  if (Component* c = form->GetComponent("jinbi")) c->SetCaptionF(1, "%d", Money());
}

// Drops the old records at once and sends the request; the rows come back later through OnPacket.
// The player's own lots need no criteria, so that request is a single zero byte.
void PaimaihangMenu::Search(bool forMine) {
  if (forMine) {
    Empty(mine);
    uint8_t body[1] = {0};
    SendCharacterRequest(kAuctionHouseMain, 4, body, sizeof body);
    return;
  }
  Empty(results);
  // Bytes 0 to 7 stay zero, byte 8 is the type, 9 and 10 are the level bounds, and the filter text
  // starts at 11.
  uint8_t body[47] = {};
  body[8] = static_cast<uint8_t>(typeBox && typeBox->selected >= 0 ? typeBox->selected : 0);
  Component* low = form ? form->GetComponent("dengji1") : nullptr;
  Component* high = form ? form->GetComponent("dengji2") : nullptr;
  body[9] = static_cast<uint8_t>(low ? std::atoi(low->Caption()) : 0);
  body[10] = static_cast<uint8_t>(high ? std::atoi(high->Caption()) : 0);
  Component* input = form ? form->GetComponent("sousuoshuru") : nullptr;
  std::string typed = input ? input->Caption() : "";
  std::string text;
  // The typed name is wrapped in asterisks and the profession follows between # marks: "abc" with
  // profession 2 gives "*abc*#*2*#". A name of 24 bytes or more is left out entirely, and the
  // search runs without it.
  if (typed.size() < 24) text = "*" + typed + "*";
  int p = professionBox ? professionBox->selected : 0;
  if (p > 0) text += "#*" + std::to_string(p) + "*#";
  // Copying at most 35 of the 36 remaining bytes keeps the last one zero, so the text stays
  // terminated.
  std::memcpy(body + 11, text.data(), std::min<size_t>(text.size(), 35));
  SendCharacterRequest(kAuctionHouseMain, 2, body, sizeof body);
}

AuctionRecord* PaimaihangMenu::Find(std::vector<std::unique_ptr<AuctionRecord>>& l, uint32_t id) {
  for (auto& r : l)
    if (r->Id() == id) return r.get();
  return nullptr;
}

// Files one listing into the sets it belongs to, replacing a record with the same id instead of
// adding a second. `listing` must hold kAuctionListingSize bytes. The player's own lots go into
// `mine` whatever their status, and a lot can be in both sets at once. Overwriting just the bytes
// keeps details already fetched.
void PaimaihangMenu::StoreLot(const uint8_t* listing) {
  auto fresh = std::make_unique<AuctionRecord>();
  std::memcpy(fresh->bytes, listing, kAuctionListingSize);
  uint32_t id = fresh->Id();
  if (fresh->Mine()) {
    if (AuctionRecord* r = Find(mine, id))
      std::memcpy(r->bytes, listing, kAuctionListingSize);
    else {
      auto copy = std::make_unique<AuctionRecord>();
      std::memcpy(copy->bytes, listing, kAuctionListingSize);
      mine.push_back(std::move(copy));
    }
  }
  // A status of 2 or more marks a lot still running. A finished one leaves the search results,
  // though it stays in `mine` if it is the player's.
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i]->Id() != id) continue;
    if (fresh->Status() >= 2)
      std::memcpy(results[i]->bytes, listing, kAuctionListingSize);
    else
      results.erase(results.begin() + static_cast<long>(i));
    return;
  }
  // New lots join the results just while the search tab is selected, so the answer to a request
  // for the player's own lots does not mix into them.
  if (fresh->Status() >= 2 && tabs && tabs->current == 0) results.push_back(std::move(fresh));
}

// Gives the detail to each set that knows the id and returns whether one did. `detail` must not be
// null: when both sets hold the lot, the first takes the object and the second gets its own copy,
// made by dereferencing it. If no record matches, the caller keeps ownership.
bool PaimaihangMenu::AttachDetail(uint32_t id, std::unique_ptr<ItemDetail>& detail) {
  bool taken = false;
  if (AuctionRecord* r = Find(mine, id)) {
    r->detail = std::move(detail);
    taken = true;
  }
  if (AuctionRecord* r = Find(results, id)) {
    if (taken)
      r->detail = std::make_unique<ItemDetail>(*Find(mine, id)->detail);
    else
      r->detail = std::move(detail);
    taken = true;
  }
  return taken;
}

// Updates the visible row first, then the records. On the player's own tab the row disappears;
// elsewhere it gets the sold icon.
void PaimaihangMenu::Sold(uint32_t id) {
  if (list) {
    for (int row = 0; row < list->RowCount(); ++row) {
      // Removing a row changes the numbering, so the loop stops after the first match.
      if (list->GetRowData(row) != id) continue;
      if (tabs && tabs->current == 2)
        list->RemoveRow(row);
      else
        list->SetRowIcon(row, kSoldIcon);
      break;
    }
  }
  for (size_t i = 0; i < mine.size(); ++i)
    if (mine[i]->Id() == id) {
      if (showMine && list) list->RemoveRowByData(id);
      mine.erase(mine.begin() + static_cast<long>(i));
      break;
    }
  // The record stays in the results with status 1, so the next FillList still shows it as sold.
  if (AuctionRecord* r = Find(results, id)) r->SetStatus(1);
}

void PaimaihangMenu::SetPageCaption(int pages) {
  if (Component* c = form ? form->GetComponent("dangqianyeshu") : nullptr) c->SetCaptionF(1, "%d/%d", page + 1, pages);
}

// Wraps around at both ends. With 21 records there are 3 pages: going left from page 0 gives -1,
// which becomes page 2, and going right from page 2 gives 3, which becomes 0. With no records the
// caption reads "1/0".
void PaimaihangMenu::SetPage(int n) {
  int pages = (static_cast<int>(Shown().size()) + 9) / 10;
  if (pages == 0) {
    page = 0;
  } else {
    // In C++ the remainder of a negative number is negative or zero, which is why the sign is
    // tested below. With a single page, -1 becomes 0 and equals the current page, so nothing
    // happens.
    n %= pages;
    if (n == page) return;
    page = n < 0 ? pages - 1 : n;
  }
  SetPageCaption(pages);
  if (list) list->firstRowOffset = page * kLines;
  RequestDetails();
}

// Rebuilds all rows from the shown set, then asks for the details the current page lacks.
void PaimaihangMenu::FillList() {
  int pages = (static_cast<int>(Shown().size()) + 9) / 10;
  SetPageCaption(pages);
  if (!list) return;
  list->Clear();
  list->firstRowOffset = page * kLines;
  std::string me = MyName();
  for (auto& r : Shown()) {
    const ItemTemplate* t = FindItemTemplate(r->TemplateId());
    // A lot whose item template is unknown gets no row, so there can be fewer rows than records
    // and a row number is not an index into the set.
    if (!t) continue;
    int row = list->AddRow(t->Name ? t->Name : "");
    char text[64];
    std::snprintf(text, sizeof text, "%d", r->Level());
    list->SetCell(row, 1, text);
    // Serves as a format string for both prices, so each variant needs its one %s.
    const char* unit = r->InIngots() ? "%s 元宝" : "%s 金币";
    std::snprintf(text, sizeof text, unit, Thousands(r->Price()).c_str());
    list->SetCell(row, 2, text);
    std::snprintf(text, sizeof text, unit, Thousands(r->BuyOut()).c_str());
    list->SetCell(row, 3, text);
    list->SetCell(row, 4, r->Seller().c_str());
    list->SetCell(row, 5, r->Bidder().c_str());
    bool bidderIsMe = r->Bidder() == me;
    if (r->Status() >= 2) {
      int s = r->SecondsLeft();
      // Whole hours above 3600 seconds, minutes otherwise, both rounded down: 7300 shows 2 hours,
      // 3600 shows 60 minutes and 59 shows 0 minutes.
      std::snprintf(text, sizeof text, s > 3600 ? "%d小时" : "%d分钟", s > 3600 ? s / 3600 : s / 60);
    } else if (r->Mine()) {
      // For a finished lot of the player's, status 1 reads as won for the bidder and sold for the
      // seller. Otherwise the seller sees it as timed out, and the bidder gets an error text.
      std::snprintf(text, sizeof text, "%s",
                    r->Status() == 1 ? (bidderIsMe ? "已竞得" : "已售出") : (bidderIsMe ? "错误信息" : "已超时"));
    } else {
      std::snprintf(text, sizeof text, "%s", "已售出");
      list->SetRowIcon(row, kSoldIcon);
    }
    list->SetCell(row, 6, text);
    // The id is the link back to the record; RecordOfRow and Sold depend on it.
    list->SetRowData(row, r->Id());
  }
  RequestDetails();
}

// Looks the record up by the row's id in the shown set, giving null for a row out of range or a
// record since removed. The pointer belongs to the set and is good until that record is erased.
AuctionRecord* PaimaihangMenu::RecordOfRow(int row) {
  if (!list || row < 0 || row >= list->RowCount()) return nullptr;
  return Find(Shown(), list->GetRowData(row));
}

AuctionRecord* PaimaihangMenu::SelectedRecord() { return list ? RecordOfRow(list->GetSelected()) : nullptr; }

// Collects the ids on the current page that have no detail yet, and sends nothing when there are
// none.
void PaimaihangMenu::RequestDetails() {
  if (!list) return;
  uint8_t body[6 + 4 * kLines] = {};
  int n = 0;
  for (int row = page * kLines; row < page * kLines + kLines; ++row) {
    AuctionRecord* r = RecordOfRow(row);
    if (r && !r->detail) PutU32(body + 2 + 4 * n++, r->Id());
  }
  if (n == 0) return;
  // The message is a 16-bit count, the ids from byte 2, and four zero bytes: three ids make 18
  // bytes, and a full page of ten fills the 46-byte buffer exactly.
  PutU16(body, static_cast<uint16_t>(n));
  SendCharacterRequest(kAuctionHouseMain, 3, body, 6 + 4 * static_cast<size_t>(n));
}

void PaimaihangMenu::Bid(int32_t amount, const AuctionRecord* r) {
  std::string me = MyName();
  if (r->Seller() == me) return ChatSystem::ShowSystemMessage("%s", 5, 0, "不能竞价自己的物品");
  // The leading bidder can't outbid themselves, but may still pay the full buy-out price.
  if (amount < r->BuyOut() && r->Bidder() == me) return ChatSystem::ShowSystemMessage("%s", 5, 0, "当前竞价者为自己");
  // The coin balance is compared for listings in ingots too.
  if (amount > Money()) return ChatSystem::ShowSystemMessage("%s", 5, 0, "游戏币不够");
  uint8_t body[8];
  PutU32(body, r->Id());
  PutU32(body + 4, static_cast<uint32_t>(amount));
  SendCharacterRequest(kAuctionHouseMain, 1, body, sizeof body);
}

// A lot with no time left is ignored without a message. A plain bid raises the price by a tenth,
// rounded down, and is capped at the buy-out: 1055 becomes 1160, or 1100 if that is the buy-out.
void PaimaihangMenu::BidClick(bool buyOut) {
  AuctionRecord* r = SelectedRecord();
  if (!r || r->SecondsLeft() == 0) return;
  if (buyOut) return Bid(r->BuyOut(), r);
  // Computed in 64 bits, since a price near the 32-bit limit would overflow before the cap is
  // applied.
  int64_t amount = static_cast<int64_t>(r->Price()) + r->Price() / 10;
  if (amount > r->BuyOut()) amount = r->BuyOut();
  Bid(static_cast<int32_t>(amount), r);
}

void PaimaihangMenu::WithdrawClick() {
  AuctionRecord* r = SelectedRecord();
  if (!r) return ChatSystem::ShowSystemMessage("%s", 5, 0, "未选择物品");
  // Room is checked for this particular item, and before ownership and status, so a full bag is
  // the first thing reported.
  ItemList* items = g_character ? g_character->activeList : nullptr;
  if (!items || !items->CanTake(r->TemplateId(), false)) return ChatSystem::ShowSystemMessage("%s", 5, 0, "包裹已满");
  if (!r->Mine() || r->Status() >= 2) return ChatSystem::ShowSystemMessage("%s", 5, 0, "拍卖过程中的物品不能取出");
  uint8_t body[4];
  PutU32(body, r->Id());
  SendCharacterRequest(kAuctionHouseMain, 5, body, sizeof body);
}

// Counts the player's lots in `mine` and stops at five. As seller a lot counts unless it is sold
// (status 1); as bidder it counts unless its status is 2. The count reflects the records received
// so far.
void PaimaihangMenu::NewAuctionClick() {
  std::string me = MyName();
  int held = 0;
  for (auto& r : mine)
    held += (r->Seller() == me && r->Status() != 1) || (r->Bidder() == me && r->Status() != 2);
  if (held >= 5) return ChatSystem::ShowSystemMessage("%s", 5, 0, "寄售物品达到上限");
  if (g_mainMenu && g_mainMenu->paimaiMenu) g_mainMenu->paimaiMenu->ShowPage(1, true);
}

// Each group's value is an auction id and its first item describes the lot. An empty group or an
// item that doesn't decode is skipped, while an unreadable group ends the loop.
void PaimaihangMenu::ReadDetails(const uint8_t* payload, size_t size) {
  PackedBytes listBytes{payload, size};
  int groups = ItemListGroupCount(listBytes);
  for (int i = 0; i < groups; ++i) {
    PackedBytes group = ItemListGroupAt(listBytes, i);
    if (!group) break;
    PackedBytes item = ItemGroupItemAt(group, 0);
    if (!item) continue;
    std::unique_ptr<ItemDetail> detail = DecodeItemData(item);
    if (detail) AttachDetail(ItemGroupValue(group), detail);
  }
}

// Takes the size from the frame's own header, so the buffer must really hold that many bytes.
bool PaimaihangMenu::OnPacket(const uint8_t* frame) {
  return frame && OnPacket(frame, kFrameHeaderSize + FrameLength(frame));
}

// Returns true for each message of the auction house, including sub-types it does nothing with;
// false leaves the message to others.
bool PaimaihangMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != kAuctionHouseMain) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  PayloadCursor in(p.bytes, p.size);
  switch (FrameSub(frame)) {
    case 6: {
      // Skips one byte that stands before the count.
      in.U8();
      int n = in.U16();
      // The count ends where the message ends.
      for (int i = 0; i < n; ++i) {
        const uint8_t* r = in.Take(kAuctionListingSize);
        if (!r) break;
        StoreLot(r);
      }
      FillList();
      break;
    }
    case 7:
      ReadDetails(p.bytes, p.size);
      break;
    case 8:
      if (const uint8_t* r = in.Take(kAuctionListingSize)) {
        StoreLot(r);
        // FillList clears the list and adds its rows anew, so the selection is remembered and put
        // back by row number.
        int chosen = list ? list->GetSelected() : -1;
        FillList();
        if (list && chosen >= 0) list->Select(chosen);
      }
      break;
    case 9:
      if (in.Has(4)) Sold(in.U32());
      break;
    default:
      break;
  }
  return true;
}

// The search results survive a visit to the player's own lots: returning to the first tab refills
// the rows from them without a new request.
void PaimaihangMenu::OnTab(int tab, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  if (w->list) w->list->Clear();
  w->page = 0;
  Form* f = w->form;
  if (tab == 0) {
    w->showMine = false;
    hud::SetVisible(f, "quchuwupin", false);
    hud::SetVisible(f, "jingjia", true);
    hud::SetVisible(f, "woyaopaimai", false);
    hud::SetVisible(f, "sousuo", true);
  } else if (tab == 2) {
    // The old own lots are dropped here, so the list stays empty until the answer arrives and
    // OnPacket fills it.
    w->Search(true);
    w->showMine = true;
    hud::SetVisible(f, "quchuwupin", true);
    hud::SetVisible(f, "jingjia", false);
    hud::SetVisible(f, "woyaopaimai", true);
    hud::SetVisible(f, "sousuo", false);
  }
  w->FillList();
}

void PaimaihangMenu::OnSorted(void* user) { static_cast<PaimaihangMenu*>(user)->RequestDetails(); }

void PaimaihangMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "sousuo")) {
    w->Search(false);
  } else if (!std::strcmp(n, "left")) {
    w->SetPage(w->page - 1);
  } else if (!std::strcmp(n, "right")) {
    w->SetPage(w->page + 1);
  } else if (!std::strcmp(n, "close")) {
    w->Close();
  } else if (!std::strcmp(n, "jingjia")) {
    w->BidClick(false);
  } else if (!std::strcmp(n, "yikoujia")) {
    w->BidClick(true);
  } else if (!std::strcmp(n, "woyaopaimai")) {
    w->NewAuctionClick();
  } else if (!std::strcmp(n, "quchuwupin")) {
    w->WithdrawClick();
  }
}

void PaimaihangMenu::OnIcon(ComponentEvent* e, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !w->list) return;
  // The icon's number is a line on screen; RowAt turns it into a row of the list, which differs on
  // later pages.
  int row = w->list->RowAt(LineOf(e->component, "ic") - 1);
  if (row >= 0) w->list->Select(row);
}

// Also decides whether the line's hawking button is visible. It is hidden first on each draw, so a
// line that is now empty or shows someone else's lot doesn't keep the button from before.
void PaimaihangMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  int line = LineOf(c, "ic");
  Component* hawk = w->form ? hud::FindComponentF(w->form, "jiaomai%d", line) : nullptr;
  if (hawk) hawk->SetVisible(false);
  AuctionRecord* r = w->list ? w->RecordOfRow(w->list->RowAt(line - 1)) : nullptr;
  if (!r) return;
  if (hawk && r->Seller() == MyName()) hawk->SetVisible(true);
  int x = formX + c->x, y = formY + c->y;
  if (g_itemTemplates) {
    if (r->detail && !r->detail->attributes.empty())
      g_itemTemplates->DrawIconEx(r->TemplateId(), x, y, 256, c->width, c->height, r->detail->attributes[0], false, false);
    else
      g_itemTemplates->DrawIcon(r->TemplateId(), x, y, 256, c->width, c->height, false, false, false);
  }
  if (r->detail && r->detail->CountWord()) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", r->detail->CountWord());
    DrawCellText(x + 2, y + 2, text);
  }
}

bool PaimaihangMenu::IconTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  AuctionRecord* r = w->list ? w->RecordOfRow(w->list->RowAt(LineOf(c, "ic") - 1)) : nullptr;
  const ItemTemplate* t = r ? FindItemTemplate(r->TemplateId()) : nullptr;
  // Until the details have arrived there is nothing to describe, so no tip is drawn.
  if (!t || !r->detail) return true;
  DrawDetailItemTip(t, r->TemplateId(), *r->detail, rightX, topY, false);
  return true;
}

// Checks the seller again instead of relying on the button being hidden, and passes the template's
// name to the dialog.
void PaimaihangMenu::OnHawk(ComponentEvent* e, void* user) {
  auto* w = static_cast<PaimaihangMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !w->list) return;
  AuctionRecord* r = w->RecordOfRow(w->list->RowAt(LineOf(e->component, "jiaomai") - 1));
  const ItemTemplate* t = r ? FindItemTemplate(r->TemplateId()) : nullptr;
  if (t && r->Seller() == MyName() && w->hawking) w->hawking->Open(t->Name ? t->Name : "");
}
