/*
 * Runs two finder windows over the guide map, each ending in a walk of the hero to a chosen
 * marker. Clicks arrive in OnEvent, which turns a component's name plus the scroll position into a
 * list index; the draw callbacks use the same sum to fill captions and place the highlight, so
 * both must change together. The NPC window looks its entries up in the guide map at each use,
 * while the monster window works on a list that Refresh must build first.
 */
#include "client/src/windows/activities/CheckNPCMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/GuideMap.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {

// A selection made before the HUD's window exists (the big map's) waits here.
int g_pendingMap = -1;

// A null name is refused here because the handlers pass the name straight to strcmp and atoi.
bool CheckNpcClicked(ComponentEvent* e) { return e && e->type == COMPONENT_EVENT_TYPE_CLICK && e->component && e->component->name; }
bool Named(const Component* c, const char* prefix) {
  return std::strncmp(c->name, prefix, std::strlen(prefix)) == 0;
}
// The row number: the last character of the name ("mapname7" gives 7).
int LastDigit(const Component* c) {
  size_t n = std::strlen(c->name);
  return n ? c->name[n - 1] - '0' : 0;
}
int Pos(const ScrollBar* bar) { return bar ? bar->position : 0; }
void SetMax(ScrollBar* bar, int most) {
  if (bar) bar->SetMax(most);  // a negative range is raised to the minimum
}

// An id holds the map in its upper part: 120034 / 10000 gives 12 for TravelTo, and the remainder
// 34 is the marker's number on that map.
void Walk(const GuideElement* m) {
  if (m && g_character) g_character->TravelTo(m->id / 10000, m->x, m->y, nullptr, true);
}

}  // namespace

// Shows the refusal itself, so callers just return. Without a hero only auto-play can refuse.
bool LocatorMayWalk() {
  Character* ch = g_character;
  if (AutoFight::IsRunning() || (ch && (ch->followTarget || ch->guidedMove))) {
    ChatSystem::ShowSystemMessage("当前不可自动寻路", 5, 1);
    return false;
  }
  return true;
}

void LocatorHighlight::Place(Component* highlight, Component* firstRow, int selected, int scroll, int visibleRows) {
  if (!highlight) return;
  if (!measured) {
    measured = true;
    top = highlight->y;
    rowHeight = firstRow ? firstRow->height : 0;
  }
  // With top 40, row height 18 and 7 visible rows, selection 9 at scroll 5 is shown row 4 and y
  // 112; at scroll 10 it is row -1 and y becomes 1000.
  const int shown = selected - scroll;
  highlight->y = selected >= 0 && shown >= 0 && shown < visibleRows ? top + shown * rowHeight : 1000;
}

// ---------------------------------------------------------------- NPC locator

LocatorHighlight CheckNPCMenu::mapMark, CheckNPCMenu::npcMark, CheckmonsterMenu::mark;

CheckNPCMenu* CheckNPCMenu::Instance() { return g_mainMenu ? g_mainMenu->checkNPCMenu : nullptr; }

// Without a window the index is stored unchecked; Create copies it and MapAt tests the range at
// each use.
void CheckNPCMenu::SetSelectedMap(int index) {
  if (CheckNPCMenu* w = Instance())
    w->SelectMap(index);
  else
    g_pendingMap = index;
}

CheckNPCMenu* CheckNPCMenu::Create() {
  auto* w = new CheckNPCMenu();
  w->guide = GuideMap::Instance();
  Form* f = w->form = hud::FindForm("checkNPC");
  if (f) {
    w->mapBar = CreateScrollBar(f, "up2", "down2", "bar2", "barbak2", true, 0, 0);
    w->npcBar = CreateScrollBar(f, "up1", "down1", "bar1", "barbak1", true, 0, 0);
    // The row names end in one digit and LastDigit reads just that one, so kRows cannot pass 9
    // without another way of reading the number.
    for (int n = 1; n <= kRows; ++n) {
      if (Component* c = hud::FindComponentF(f, "mapname%d", n)) {
        c->SetEventCallback(OnEvent, w), c->SetDrawCallback(DrawCaption, w);
        if (w->mapBar) c->SetWheelTarget(w->mapBar);
      }
      if (Component* c = hud::FindComponentF(f, "npcname%d", n)) {
        c->SetEventCallback(OnEvent, w), c->SetDrawCallback(DrawCaption, w);
        if (w->npcBar) c->SetWheelTarget(w->npcBar);
      }
    }
    for (const char* n : {"mapname", "npcname", "mapxuanzhong1", "mapxuanzhong2"})
      if (Component* c = f->GetComponent(n)) c->SetDrawCallback(DrawCaption, w);
    for (const char* n : {"menu1", "menu2", "xunlu", "close"}) activity::Hook(f, n, OnEvent, w);
    w->ShowMapList(false);
    w->ShowNpcList(false);
  }
  w->selectedMap = g_pendingMap;
  return w;
}

void CheckNPCMenu::Destroy(CheckNPCMenu* w) {
  if (!w) return;
  if (w->form) {
    // Wheel targets point at the scroll bars freed below, so they are cleared first; the callbacks
    // hold w and must go before the delete.
    for (int i = 0; i < w->form->ComponentCount(); ++i) w->form->ComponentAt(i)->SetWheelTarget(nullptr);
    activity::Unhook(w->form, w);
  }
  if (w->mapBar) w->mapBar->Free();
  if (w->npcBar) w->npcBar->Free();
  delete w;
}

// The one range check for map indices: -1, an index past the end or a missing guide map all give
// null. The singleton is asked again when none existed at creation.
GuideMapEntry* CheckNPCMenu::MapAt(int index) const {
  GuideMap* guide = this->guide ? this->guide : GuideMap::Instance();
  if (!guide || index < 0 || index >= static_cast<int>(guide->maps().size())) return nullptr;
  return guide->maps()[static_cast<size_t>(index)];
}

const std::vector<GuideElement*>* CheckNPCMenu::Entries() const {
  GuideMapEntry* m = MapAt(selectedMap);
  return m ? &m->byId[0] : nullptr;
}

void CheckNPCMenu::Toggle() {
  CheckNPCMenu* w = Instance();
  if (!w || !w->form) return;
  if (w->form->open)
    w->Close();
  else
    w->Open();
}

void CheckNPCMenu::Open() {
  if (!form) return;
  form->Open(false);
  GuideMap* maps = guide ? guide : GuideMap::Instance();
  // The last scroll position is the count less the visible rows: 20 maps give 13. Ranges are set
  // at each opening from the guide map's present size.
  SetMax(mapBar, maps ? static_cast<int>(maps->maps().size()) - kRows : 0);
  const std::vector<GuideElement*>* list = Entries();
  SetMax(npcBar, list ? static_cast<int>(list->size()) - kRows : 0);
}

void CheckNPCMenu::Close() {
  if (form) form->Close(true);
}

void CheckNPCMenu::ShowMapList(bool show) {
  mapListOpen = show;
  if (!form) return;
  for (int n = 1; n <= kRows; ++n)
    if (Component* c = hud::FindComponentF(form, "mapname%d", n)) c->SetVisible(show);
  hud::SetVisible(form, "mapdi2", show);
  hud::SetVisible(form, "mapxuanzhong2", show);
  if (mapBar) mapBar->SetVisible(show);
}

void CheckNPCMenu::ShowNpcList(bool show) {
  npcListOpen = show;
  if (!form) return;
  for (int n = 1; n <= kRows; ++n)
    if (Component* c = hud::FindComponentF(form, "npcname%d", n)) c->SetVisible(show);
  hud::SetVisible(form, "mapdi1", show);
  hud::SetVisible(form, "mapxuanzhong1", show);
  if (npcBar) npcBar->SetVisible(show);
}

// A click on a row past the end of the list ends here as well: it drops the selected map and
// closes both lists.
void CheckNPCMenu::SelectMap(int index) {
  if (!MapAt(index)) {
    selectedMap = -1;
    ShowMapList(false);
    ShowNpcList(false);
    return;
  }
  selectedMap = index;
  ShowMapList(false);
  ShowNpcList(false);
  selectedNpc = -1;
  // DrawCaption leaves rows beyond the end of the list untouched, so names of a longer previous
  // list would stay without this blanking.
  for (int n = 1; form && n <= kRows; ++n)
    if (Component* c = hud::FindComponentF(form, "npcname%d", n)) c->SetCaption("", 1);
  SetMax(npcBar, static_cast<int>(Entries()->size()) - kRows);
}

void CheckNPCMenu::SelectNpc(int index) {
  const std::vector<GuideElement*>* list = Entries();
  if (!list) {
    selectedMap = selectedNpc = -1;
  } else {
    selectedNpc = index >= 0 && index < static_cast<int>(list->size()) ? index : -1;
  }
  ShowMapList(false);
  ShowNpcList(false);
}

void CheckNPCMenu::Walk() {
  const std::vector<GuideElement*>* list = Entries();
  if (!list || selectedNpc < 0 || selectedNpc >= static_cast<int>(list->size())) return;
  ::Walk((*list)[static_cast<size_t>(selectedNpc)]);
}

// A refusal leaves the window open; otherwise it closes even when nothing was selected and Walk
// did nothing.
void CheckNPCMenu::PressGo() {
  if (!LocatorMayWalk()) return;
  Walk();
  Close();
}

void CheckNPCMenu::Update(int mouseX, int mouseY) {
  if (!g_character || g_character->mapIndex < 0) return;
  if (mapBar) mapBar->Update(mouseX, mouseY);
  if (npcBar) npcBar->Update(mouseX, mouseY);
}

void CheckNPCMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<CheckNPCMenu*>(user);
  if (!CheckNpcClicked(e)) return;
  const Component* c = e->component;
  if (!std::strcmp(c->name, "menu1")) {
    // Opening one drop-down closes the other, and a second click on the same button closes it,
    // because the new state is the inverse of the flag.
    const bool show = !w->mapListOpen;
    w->ShowNpcList(false);
    w->ShowMapList(show);
  } else if (!std::strcmp(c->name, "menu2")) {
    const bool show = !w->npcListOpen;
    w->ShowMapList(false);
    w->ShowNpcList(show);
  } else if (Named(c, "mapname")) {
    // "mapname3" at scroll position 5 selects index 3 - 1 + 5 = 7.
    w->SelectMap(LastDigit(c) - 1 + Pos(w->mapBar));
  } else if (Named(c, "npcname")) {
    w->SelectNpc(LastDigit(c) - 1 + Pos(w->npcBar));
  } else if (!std::strcmp(c->name, "xunlu")) {
    w->PressGo();
  } else if (!std::strcmp(c->name, "close")) {
    w->Close();
  }
}

// Runs as each component is drawn, so captions follow scrolling and selection without a separate
// refresh. The exact names are tested before the prefixes, otherwise "mapname" would be taken for
// a list row.
void CheckNPCMenu::DrawCaption(Component* c, int, int, int, void* user) {
  auto* w = static_cast<CheckNPCMenu*>(user);
  const std::vector<GuideElement*>* list = w->Entries();
  if (!std::strcmp(c->name, "mapxuanzhong2")) {
    w->mapMark.Place(c, w->form->GetComponent("mapname1"), w->selectedMap, Pos(w->mapBar), kRows);
  } else if (!std::strcmp(c->name, "mapxuanzhong1")) {
    w->npcMark.Place(c, w->form->GetComponent("npcname1"), w->selectedNpc, Pos(w->npcBar), kRows);
  } else if (!std::strcmp(c->name, "mapname")) {
    GuideMapEntry* m = w->MapAt(w->selectedMap);
    c->SetCaption(m ? m->name.c_str() : "", 1);
  } else if (!std::strcmp(c->name, "npcname")) {
    const bool has = list && w->selectedNpc >= 0 && w->selectedNpc < static_cast<int>(list->size());
    c->SetCaption(has ? (*list)[static_cast<size_t>(w->selectedNpc)]->name.c_str() : "", 1);
  } else if (Named(c, "mapname")) {
    GuideMapEntry* m = w->MapAt(LastDigit(c) - 1 + Pos(w->mapBar));
    if (m) c->SetCaption(m->name.c_str(), 1);
  } else if (Named(c, "npcname")) {
    const int i = LastDigit(c) - 1 + Pos(w->npcBar);
    if (list && i >= 0 && i < static_cast<int>(list->size())) c->SetCaption((*list)[static_cast<size_t>(i)]->name.c_str(), 1);
  }
}

// ---------------------------------------------------------------- monster locator

CheckmonsterMenu* CheckmonsterMenu::Instance() { return g_mainMenu ? g_mainMenu->checkmonsterMenu : nullptr; }

CheckmonsterMenu* CheckmonsterMenu::Create() {
  auto* w = new CheckmonsterMenu();
  Form* f = w->form = hud::FindForm("checkmonster");
  if (!f) return w;
  w->bar = CreateScrollBar(f, "up", "down", "bar", "barbak", true, 0, 0);
  // These names lead with the number ("14x"), so atoi can read two digits, which LastDigit could
  // not.
  for (int n = 1; n <= kRows; ++n)
    if (Component* c = hud::FindComponentF(f, "%dx", n)) {
      c->SetEventCallback(OnEvent, w), c->SetDrawCallback(DrawCaption, w);
      if (w->bar) c->SetWheelTarget(w->bar);
    }
  // The highlight lies at the selected row's height, so it takes clicks itself and passes them to
  // ClickHighlight.
  if (Component* c = f->GetComponent("xuanzhong")) c->SetEventCallback(OnEvent, w), c->SetDrawCallback(DrawCaption, w);
  for (const char* n : {"xunlu", "close"}) activity::Hook(f, n, OnEvent, w);
  return w;
}

void CheckmonsterMenu::Destroy(CheckmonsterMenu* w) {
  if (!w) return;
  if (w->form) {
    for (int i = 0; i < w->form->ComponentCount(); ++i) w->form->ComponentAt(i)->SetWheelTarget(nullptr);
    activity::Unhook(w->form, w);
  }
  if (w->bar) w->bar->Free();
  delete w;
}

void CheckmonsterMenu::Toggle() {
  CheckmonsterMenu* w = Instance();
  if (!w || !w->form) return;
  if (w->form->open)
    w->Close();
  else
    w->Open();
}

void CheckmonsterMenu::Open() {
  if (form) form->Open(false);
}

void CheckmonsterMenu::Close() {
  if (form) form->Close(true);
}

// Holds pointers into the guide map, so the list must be built again if those elements are
// replaced. The selection is dropped because indices change with the new order.
void CheckmonsterMenu::Refresh(GuideMap* guide) {
  monsters.clear();
  selected = -1;
  if (guide)
    for (GuideMapEntry* m : guide->maps()) {
      // Country 0 passes for everyone; without a hero no other country does.
      if (m->country != 0 && !(g_character && m->country == g_character->country)) continue;
      // Marker numbers from 4000 up are left out: id 123999 is kept, 124000 is not.
      for (GuideElement* g : m->byId[1])
        if (g->id % 10000 < 4000) monsters.push_back(g);
    }
  // Sorted by the number that DrawCaption shows as the level; the stable sort keeps the guide
  // map's order among equals.
  std::stable_sort(monsters.begin(), monsters.end(), [](const GuideElement* a, const GuideElement* b) { return a->extra < b->extra; });
  SetMax(bar, static_cast<int>(monsters.size()) - kRows);
}

void CheckmonsterMenu::Walk() {
  if (selected >= 0 && selected < static_cast<int>(monsters.size())) ::Walk(monsters[static_cast<size_t>(selected)]);
}

void CheckmonsterMenu::PressGo() {
  if (!LocatorMayWalk()) return;
  Walk();
  Close();
}

void CheckmonsterMenu::SelectRow(int n) {
  // Empty rows leave the selection as it was.
  const int i = n - 1 + Pos(bar);
  if (i >= 0 && i < static_cast<int>(monsters.size())) selected = i;
}

// The first click at 1000 sets the deadline 1500. A click at 1400 walks and clears it, so a third
// click starts a new pair; one at 1600 is too late and sets 2100. The signed difference keeps this
// right when the millisecond clock wraps.
void CheckmonsterMenu::ClickHighlight() {
  const uint32_t now = plat::TimeGetTime();
  if (deadline && static_cast<int32_t>(deadline - now) > 0) {
    deadline = 0;
    Walk();
    return;
  }
  deadline = now + kDoubleClickMs;
}

void CheckmonsterMenu::Update(int mouseX, int mouseY) {
  if (g_character && g_character->mapIndex >= 0 && bar) bar->Update(mouseX, mouseY);
}

void CheckmonsterMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<CheckmonsterMenu*>(user);
  if (!CheckNpcClicked(e)) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "xunlu"))
    w->PressGo();
  else if (!std::strcmp(n, "close"))
    w->Close();
  else if (!std::strcmp(n, "xuanzhong"))
    w->ClickHighlight();
  else
    w->SelectRow(std::atoi(n));
}

void CheckmonsterMenu::DrawCaption(Component* c, int, int, int, void* user) {
  auto* w = static_cast<CheckmonsterMenu*>(user);
  if (!std::strcmp(c->name, "xuanzhong")) {
    w->mark.Place(c, w->form->GetComponent("1x"), w->selected, Pos(w->bar), kRows);
    return;
  }
  const int i = std::atoi(c->name) - 1 + Pos(w->bar);
  // Rows past the end are blanked at each draw, so a shorter list after Refresh leaves no old
  // names.
  if (i < 0 || i >= static_cast<int>(w->monsters.size())) {
    c->SetCaption("", 1);
    return;
  }
  const GuideElement* m = w->monsters[static_cast<size_t>(i)];
  c->SetCaptionF(1, "%d级 %s", m->extra, m->name.c_str());
}
