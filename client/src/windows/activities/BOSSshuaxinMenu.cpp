/*
 * Lists respawning bosses, NPCs and monsters on three tabs and sends the hero to the chosen one.
 * Tab 0 joins the server's timers with the guide map's elements; tabs 1 and 2 list the elements of
 * the map picked in the second list. A change of tab, map or timers clears the rows and then calls
 * Refresh, which only appends. Each row carries a number that WalkTo resolves later: an index into
 * the timers on tab 0, an element id on the others. Update rewrites just the status cells of tab
 * 0.
 */
#include "client/src/windows/activities/BOSSshuaxinMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/map/GuideMap.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

// Static, so the tab outlives the window; Create reads it to preselect the tab button.
int BOSSshuaxinMenu::lastTab = 0;

namespace {

// A timer record is three 32-bit values: marker, map id and milliseconds until the respawn.
constexpr size_t kRecord = 12;
#define CAPTION_INK "\x01(219,201,141)"

// Captions by tab: "chaxunxinxi", "title1".."title5", "dituname".
const char* const kCaptions[3][7] = {
    {CAPTION_INK "BOSS信息", CAPTION_INK "名称", CAPTION_INK "等级", CAPTION_INK "地图", CAPTION_INK "坐标", CAPTION_INK "状态",
     CAPTION_INK ""},
    {CAPTION_INK "NPC信息", CAPTION_INK "名称", CAPTION_INK "", CAPTION_INK "地图", CAPTION_INK "", CAPTION_INK "坐标",
     CAPTION_INK "选择地图"},
    {CAPTION_INK "怪物信息", CAPTION_INK "名称", CAPTION_INK "等级", CAPTION_INK "地图", CAPTION_INK "", CAPTION_INK "坐标",
     CAPTION_INK "选择地图"}};
const char* const kCaptionNames[7] = {"chaxunxinxi", "title1", "title2", "title3", "title4", "title5", "dituname"};

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

// Country 0 is open to everyone. Without a character only those maps pass, and a null map is
// refused, so callers can hand in a FindMap result directly.
bool OpenToPlayer(const GuideMapEntry* m) {
  return m && (m->country == 0 || (g_character && m->country == g_character->country));
}

// Clears the callbacks on the list's components, which belong to the form and remain after the
// list is deleted.
void Unhook(ListBox* list) {
  if (!list) return;
  for (Component* c : list->rowComponents)
    if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr), c->SetWheelTarget(nullptr);
  for (Component* c : list->headers)
    if (c) c->SetEventCallback(nullptr, nullptr);
}

}  // namespace

BOSSshuaxinMenu* BOSSshuaxinMenu::Instance() { return g_mainMenu ? g_mainMenu->bossShuaxinMenu : nullptr; }

// Without the form a bare window is returned, with its lists, tabs and bars unset; the other
// methods therefore test these pointers before use.
BOSSshuaxinMenu* BOSSshuaxinMenu::Create() {
  auto* w = new BOSSshuaxinMenu();
  Form* f = w->form = hud::FindForm("BOSSshuaxin");
  if (!f) return w;
  w->bar = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
  w->mapBar = CreateScrollBar(f, "up2", "down2", "bar2", "area2", true, 0, 0);
  Component* rows[kRows] = {};
  for (int n = 1; n <= kRows; ++n) rows[n - 1] = hud::FindComponentF(f, "x%d", n);
  w->list = new ListBox(kRows, rows, w);
  Component* titles[5] = {};
  for (int n = 1; n <= 5; ++n) titles[n - 1] = hud::FindComponentF(f, "title%d", n);
  w->list->SetColumns(5, titles);
  w->list->SetSortHeaders(5, titles);
  w->list->SetNumericColumn(1);
  w->list->selectionSprite.Load("MB_BOSSSHUAXIN.spr", false);
  w->list->doubleClickCallback = OnDoubleClick;
  if (w->bar) w->list->SetScrollBar(w->bar);

  Component* mapRows[kMapRows] = {};
  for (int n = 1; n <= kMapRows; ++n) mapRows[n - 1] = hud::FindComponentF(f, "ditu%d", n);
  w->maps = new ListBox(kMapRows, mapRows, w);
  Component* mapColumn[1] = {f->GetComponent("dituname")};
  w->maps->SetColumns(1, mapColumn);
  w->maps->SetSortHeaders(1, mapColumn);
  w->maps->selectionSprite.Load("MB_MAP_XUANZHONG.spr", false);
  w->maps->selectCallback = OnMapSelect;
  if (w->mapBar) w->maps->SetScrollBar(w->mapBar);

  Component* normal[3] = {}, *chosen[3] = {};
  for (int n = 1; n <= 3; ++n) {
    normal[n - 1] = hud::FindComponentF(f, "xinxi0%da", n);
    chosen[n - 1] = hud::FindComponentF(f, "xinxi0%db", n);
  }
  w->tabs = new PageGroup(3, normal, chosen);
  // The initial selection is made before the callback is set, so it can't run OnTabChange on a
  // half-built window.
  w->tabs->Select(lastTab, false);
  w->tabs->SetCallback(OnTabChange, w);
  w->SetCaptions(0);
  for (const char* b : {"close", "zoudaocichu", "sousuo"}) activity::Hook(f, b, OnButton, w);
  return w;
}

// Callbacks are detached first, because they hold this window or its lists as raw pointers. The
// lists go before the scroll bars they are attached to, and the timers are owned here and deleted
// last.
void BOSSshuaxinMenu::Destroy(BOSSshuaxinMenu* w) {
  if (!w) return;
  if (w->form) {
    activity::Unhook(w->form, w);
    for (int n = 1; n <= 3; ++n) {
      for (const char* fmt : {"xinxi0%da", "xinxi0%db"})
        if (Component* c = hud::FindComponentF(w->form, fmt, n)) c->SetEventCallback(nullptr, nullptr);
    }
  }
  Unhook(w->list);
  Unhook(w->maps);
  delete w->list;
  delete w->maps;
  delete w->tabs;
  if (w->bar) w->bar->Free();
  if (w->mapBar) w->mapBar->Free();
  for (BossTimer* t : w->timers) delete t;
  delete w;
}

int BOSSshuaxinMenu::Tab() const { return tabs && tabs->current >= 0 ? tabs->current : 0; }

void BOSSshuaxinMenu::SetCaptions(int tab) {
  if (!form || tab < 0 || tab > 2) return;
  for (int i = 0; i < 7; ++i) activity::Caption(form, kCaptionNames[i], kCaptions[tab][i]);
}

void BOSSshuaxinMenu::Toggle() {
  BOSSshuaxinMenu* w = Instance();
  if (!w || !w->form) return;
  if (w->form->open)
    w->Close();
  else
    w->Open();
}

// The form must be open before the tab is selected, because Refresh does nothing on a closed form.
// Opening starts on tab 0 whatever was shown before.
void BOSSshuaxinMenu::Open() {
  if (!form) return;
  form->Open(false);
  SelectTab(0);
}

void BOSSshuaxinMenu::Close() {
  if (form) form->Close(true);
  if (list) list->Clear();
  if (maps) maps->Clear();
}

// Rows of tab 0 hold indexes into the timers, so the lists are emptied along with them.
void BOSSshuaxinMenu::Reset() {
  for (BossTimer* t : timers) delete t;
  timers.clear();
  if (list) list->Clear();
  if (maps) maps->Clear();
}

// Runs the tab handler directly, so the lists are rebuilt even when the tab was already current.
void BOSSshuaxinMenu::SelectTab(int tab) {
  if (tabs) tabs->Select(tab, false);
  OnTabChange(tab, this);
}

// Starts the tab afresh: captions, empty lists and a search from the top. Tab 0 leaves the map
// list empty, since its rows come from the timers.
void BOSSshuaxinMenu::OnTabChange(int tab, void* user) {
  auto* w = static_cast<BOSSshuaxinMenu*>(user);
  if (tab < 0 || tab > 2) return;
  lastTab = tab;
  w->SetCaptions(tab);
  if (w->list) w->list->Clear();
  if (w->maps) w->maps->Clear();
  w->searchPos = 0;
  if (tab != 0 && w->maps) {
    GuideMap* guide = GuideMap::Instance();
    const int current = g_character ? g_character->mapIndex : -1;
    for (GuideMapEntry* m : guide ? guide->maps() : std::vector<GuideMapEntry*>{}) {
      if (!OpenToPlayer(m)) continue;
      int row = w->maps->AddRow(m->name.c_str());
      w->maps->SetRowData(row, static_cast<uint32_t>(m->mapId));
      // Preselects the hero's own map. If it isn't among the open maps nothing is selected here,
      // and Refresh has no map to list.
      if (m->mapId == current) w->maps->Select(row);
    }
  }
  w->Refresh();
}

const GuideMapEntry* BOSSshuaxinMenu::SelectedMap() const {
  GuideMap* guide = GuideMap::Instance();
  if (!maps || !guide || maps->GetSelected() < 0) return nullptr;
  return guide->FindMap(static_cast<int32_t>(maps->GetRowData(maps->GetSelected())));
}

// The column layout depends on the tab: tab 1 leaves the level column empty, and the position goes
// in column 3 on tab 0, where column 4 is the status, but in column 4 on the others. Positions are
// shown in units of 64, so x 640 and y 1300 give "(10,20)".
void BOSSshuaxinMenu::AddMarkerRow(const GuideElement* m, const GuideMapEntry* map, int tab) {
  int row = list->AddRow(m->name.c_str());
  char text[32];
  if (tab != 1) {
    std::snprintf(text, sizeof text, "%d", m->extra);
    list->SetCell(row, 1, text);
  }
  list->SetCell(row, 2, map->name.c_str());
  std::snprintf(text, sizeof text, "(%d,%d)", m->x / 64, m->y / 64);
  list->SetCell(row, tab == 0 ? 3 : 4, text);
}

// Appends rows without clearing, so callers empty the list first or rows would double. A closed
// form is left alone; Open fills it later.
void BOSSshuaxinMenu::Refresh() {
  if (!form || !form->open || !list) return;
  GuideMap* guide = GuideMap::Instance();
  if (!guide) return;
  const int tab = Tab();
  if (tab == 0) {
    for (size_t t = 0; t < timers.size(); ++t) {
      const GuideMapEntry* map = guide->FindMap(timers[t]->mapId);
      if (!OpenToPlayer(map)) continue;
      // An element id holds the map in its upper digits and the marker in the last four: 120034 is
      // marker 34 of map 12. The timer's marker is compared with that remainder.
      for (const GuideElement* m : map->byId[1])
        if (m->id % 10000 == timers[t]->marker) {
          AddMarkerRow(m, map, 0);
          // The row keeps the timer's index, not its pointer, so Update and WalkTo can check it
          // against the current size.
          list->SetRowData(list->RowCount() - 1, static_cast<uint32_t>(t));
        }
    }
    // Fills the status cells at once instead of leaving them blank until the next update.
    Update();
    return;
  }
  const GuideMapEntry* map = SelectedMap();
  if (!map) return;
  for (const GuideElement* m : map->byId[tab == 1 ? 0 : 1]) {
    // Tab 2 leaves out markers from 4000 up: id 123999 is listed, 124000 is not.
    if (tab == 2 && m->id % 10000 >= 4000) continue;
    AddMarkerRow(m, map, tab);
    list->SetRowData(list->RowCount() - 1, static_cast<uint32_t>(m->id));
  }
}

// Times are in seconds. A respawn of 0 or one already reached counts as alive; the signed
// difference keeps a past time from turning into a huge remainder. Whole minutes are shown from 60
// seconds on, so 125 left reads as 2 minutes and 59 as seconds. The text may lie in a static
// buffer that the next call overwrites, so use it before calling again.
const char* BOSSshuaxinMenu::StatusText(uint32_t respawn, uint32_t now, bool* alive) {
  static char text[48];
  *alive = respawn == 0 || static_cast<int32_t>(respawn - now) <= 0;
  if (*alive) return "活跃";
  const uint32_t left = respawn - now;
  if (left >= 60)
    std::snprintf(text, sizeof text, "剩余%u分钟复活", left / 60);
  else
    std::snprintf(text, sizeof text, "剩余%u秒复活", left);
  return text;
}

void BOSSshuaxinMenu::Update() {
  if (!form || !form->open || Tab() != 0 || !list) return;
  const uint32_t now = plat::TimeGetTime() / 1000;
  for (int row = 0; row < list->RowCount(); ++row) {
    const uint32_t t = list->GetRowData(row);
    // Skips a row whose index no longer names a timer.
    if (t >= timers.size()) continue;
    bool alive = false;
    const char* text = StatusText(timers[t]->respawn, now, &alive);
    char cell[64];
    std::snprintf(cell, sizeof cell, "%s%s", alive ? "\x01(0,255,0)" : CAPTION_INK, text);
    list->SetCell(row, 4, cell);
  }
}

// Sub 0 brings a list of timers and rebuilds the rows; sub 1 changes the time of a known timer.
// Remaining milliseconds become an absolute second on the local clock, so 90500 ms is stored as
// now + 90.
void BOSSshuaxinMenu::HandlePacket(uint8_t sub, const uint8_t* body, size_t length) {
  const uint32_t now = plat::TimeGetTime() / 1000;
  if (sub == 0) {
    if (length < 1) return;
    if (list) list->Clear();
    // At most as many records as the payload holds.
    const size_t count = body[0];
    // The count byte isn't enough by itself: a count of 5 in a 30-byte payload yields two records,
    // as the third would end at byte 37.
    for (size_t i = 0; i < count && 1 + (i + 1) * kRecord <= length; ++i) {
      const uint8_t* r = body + 1 + i * kRecord;
      auto* t = new BossTimer();
      t->marker = I32(r), t->mapId = I32(r + 4);
      const uint32_t ms = GetU32(r + 8);
      t->respawn = ms ? now + ms / 1000 : 0;
      timers.push_back(t);
    }
    Refresh();
  } else if (sub == 1) {
    if (length < kRecord) return;
    const int32_t marker = I32(body), mapId = I32(body + 4);
    const uint32_t ms = GetU32(body + 8);
    // Only the time changes, so the rows stay valid and the next Update shows the new status. A
    // pair that matches no timer is ignored.
    for (BossTimer* t : timers)
      if (t->marker == marker && t->mapId == mapId) t->respawn = now + ms / 1000;
  }
}

// Messages of main 149 count as handled even when no window exists to take them.
bool BOSSshuaxinMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 149) return false;
  if (BOSSshuaxinMenu* w = Instance()) w->HandlePacket(FrameSub(frame), FrameBody(frame), activity::PayloadLength(frame, size));
  return true;
}

// Selects the next row whose name starts with the word; repeated searches step onward from
// searchPos. With three rows of which 0 and 2 match, the first search selects 0, the second 2, and
// the third 0 again. A new word starts at the top, and an empty word matches each name in turn.
void BOSSshuaxinMenu::Search(const char* text) {
  if (!list) return;
  const std::string word = text ? text : "";
  if (word != lastSearch) searchPos = 0, lastSearch = word;
  const int count = list->RowCount();
  for (int row = searchPos; row < count; ++row) {
    const char* cell = list->GetCell(row, 0);
    if (cell && std::strncmp(cell, word.c_str(), word.size()) == 0) {
      list->Select(row);
      searchPos = row + 1 < count ? row + 1 : 0;
      return;
    }
  }
  // Nothing matched down to the end, so the next search begins at the top.
  searchPos = 0;
}

// Resolves the row's number to a guide element and takes the map from the element's id: 120034
// leads to map 12. With travel set the hero uses TravelTo, otherwise AutoPathTo. A row of -1,
// meaning no selection, is ignored.
void BOSSshuaxinMenu::WalkTo(int row, bool travel) {
  Character* ch = g_character;
  GuideMap* guide = GuideMap::Instance();
  if (!ch || !guide || !list || row < 0 || row >= list->RowCount()) return;
  const int tab = Tab();
  auto go = [&](const GuideElement* m) {
    if (travel)
      ch->TravelTo(m->id / 10000, m->x, m->y, nullptr, true);
    else
      ch->AutoPathTo(m->id / 10000, m->x, m->y, nullptr);
  };
  const uint32_t data = list->GetRowData(row);
  if (tab == 0) {
    if (data >= timers.size()) return;
    const GuideMapEntry* map = guide->FindMap(timers[data]->mapId);
    if (!map) return;
    for (const GuideElement* m : map->byId[1])
      if (m->id % 10000 == timers[data]->marker) go(m);
    return;
  }
  // The travel button needs a selected map on tabs 1 and 2; a double click doesn't, as the element
  // is found by its id alone.
  if (travel && !SelectedMap()) return;
  int32_t mapId = 0;
  if (const GuideElement* m = guide->FindElementById(static_cast<int32_t>(data), tab == 1 ? 0 : 1, &mapId)) go(m);
}

// The old map's rows are removed first because Refresh only appends.
void BOSSshuaxinMenu::OnMapSelect(int, void* user) {
  auto* w = static_cast<BOSSshuaxinMenu*>(user);
  if (w->list) w->list->Clear();
  w->Refresh();
}

// A double click walks by AutoPathTo, while the "zoudaocichu" button takes the TravelTo route.
void BOSSshuaxinMenu::OnDoubleClick(void* user) {
  auto* w = static_cast<BOSSshuaxinMenu*>(user);
  if (w->list) w->WalkTo(w->list->GetSelected(), false);
}

void BOSSshuaxinMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<BOSSshuaxinMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "close"))
    w->Close();
  else if (!std::strcmp(n, "zoudaocichu"))
    w->WalkTo(w->list ? w->list->GetSelected() : -1, true);
  else if (!std::strcmp(n, "sousuo"))
    w->Search(activity::CaptionOf(w->form, "tiaojian").c_str());
}
