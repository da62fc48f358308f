/*
 * Lists the current map's guide elements in a two-column grid and walks the hero to the chosen
 * one. The type buttons pick the list, which ShownList fetches from the big map's entry on each
 * use, so nothing is copied here. Update carries the scroll bar's position into firstRow, and both
 * drawing and clicking turn a cell number into a list index from it. A click goes through
 * ClickCell to Select or, when repeated in time on the same entry, to GoToSelection, which "btgo"
 * calls directly. One instance at a time is reachable through g_search.
 */
#include "client/src/windows/npc/SearchNPCMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/map/GuideMap.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"

namespace {
SearchNPCMenu* g_search = nullptr;
constexpr uint32_t kSearchNPCDoubleClickMs = 500;
}  // namespace

SearchNPCMenu* SearchNPCMenu::Instance() { return g_search; }

// The object is returned even when the form is missing; form and bar then stay null, which the
// other methods test for. Cells are the components named "1" to "28", and the name is what later
// tells OnCell and RefreshCell which cell is meant.
SearchNPCMenu* SearchNPCMenu::Create(void* owner) {
  auto* m = new SearchNPCMenu();
  m->owner = owner;
  g_search = m;
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("searchNPC") : nullptr;
  if (f) {
    m->bar = CreateScrollBar(f, "up", "down", "bar", "area", true, 1, 0);
    char name[8];
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "%d", n);
      if (Component* c = f->GetComponent(name)) {
        c->SetEventCallback(OnCell, m);
        c->SetDrawCallback(DrawCell, m);
        if (m->bar) c->SetWheelTarget(m->bar);
      }
    }
    for (const char* b : {"btgo", "type1", "type2", "type3", "close"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
  }
  m->Reset();
  return m;
}

void SearchNPCMenu::Destroy(SearchNPCMenu* m) {
  if (!m) return;
  if (m->bar) m->bar->Free();
  if (m->form) m->form->Close(true);
  // Cleared only if it still points at this menu, so destroying an older one does not hide a newer
  // one.
  if (g_search == m) g_search = nullptr;
  delete m;
}

// firstRow -1 makes the index of the first two cells negative, so they stay blank until the first
// Update. The visible "type32" matches listKind 2.
void SearchNPCMenu::Reset() {
  firstRow = -1;
  selected = -1;
  listKind = 2;
  deadline = 0;
  if (bar) bar->SetPos(0);
  if (!form) return;
  for (const char* n : {"type12", "type22"})
    if (Component* c = form->GetComponent(n)) c->SetVisible(false);
  if (Component* c = form->GetComponent("type32")) c->SetVisible(true);
}

void SearchNPCMenu::Toggle() {
  SearchNPCMenu* m = g_search;
  if (!m || !m->form) return;
  if (m->form->open) {
    m->form->Close(true);
  } else {
    m->form->Open(true);
    m->SetScrollRange();
  }
}

// Null without a big map, without a map entry or for listKind 0; callers must test for it. The
// pointer leads into the big map's entry and is meant for use at once, not for keeping.
const std::vector<GuideElement*>* SearchNPCMenu::ShownList() const {
  auto* big = static_cast<BigMapMenu*>(owner);
  GuideMapEntry* e = big ? big->entry : nullptr;
  if (!e || listKind == 0) return nullptr;
  // "type2" the map's second list (monster areas), "type3" its first (NPCs).
  return &e->byId[listKind == 1 ? 1 : 0];
}

void SearchNPCMenu::SetScrollRange() {
  const std::vector<GuideElement*>* list = ShownList();
  // One scroll step is one row of two entries. With 40 entries the maximum is 40 / 2 - 12 = 8;
  // cell 1 then shows index 16 and cell 28 would show index 43, so the end of the list is in view.
  // Short lists give a negative value, which becomes 0.
  int most = list ? static_cast<int>(list->size()) / 2 - 12 : 0;
  if (bar) bar->SetMax(most > 0 ? most : 0);
}

void SearchNPCMenu::Update(int mouseX, int mouseY) {
  if (!g_character || g_character->mapIndex < 0 || !bar) return;
  // The position is read before the bar is stepped, so a scroll made in this call reaches the
  // cells at the next one.
  firstRow = bar->position;
  bar->Update(mouseX, mouseY);
}

// An index outside the list leaves the old selection in place. For listKind 0 the index is taken
// unchecked, which GoToSelection makes up for by refusing that kind.
void SearchNPCMenu::Select(int index) {
  const std::vector<GuideElement*>* list = ShownList();
  if (listKind == 0 || (list && index >= 0 && index < static_cast<int>(list->size()))) selected = index;
}

void SearchNPCMenu::ClickCell(int cell) {
  // Cells count from 1 and run two to a row: with firstRow 3, cell 5 is index 5 - 1 + 6 = 10.
  int i = cell - 1 + 2 * firstRow;
  uint32_t now = plat::TimeGetTime();
  // The signed difference keeps the comparison right when the millisecond clock wraps. A click
  // after the deadline or on another entry starts a new double click; one on the selected entry
  // before it starts the walk.
  if (static_cast<int32_t>(now - deadline) >= 0 || i != selected) {
    Select(i);
    deadline = now + kSearchNPCDoubleClickMs;
  } else {
    GoToSelection();
  }
}

// k is the digit of the button, 1 to 3, and listKind is one less. The selection is dropped because
// an index into the old list would name a different entry in the new one, and the scroll range is
// set again for the new length.
void SearchNPCMenu::ClickType(int k) {
  char name[8];
  for (int i = 1; i <= 3; ++i) {
    std::snprintf(name, sizeof name, "type%d2", i);
    if (Component* c = form ? form->GetComponent(name) : nullptr) c->SetVisible(i == k);
  }
  listKind = k - 1;
  selected = -1;
  SetScrollRange();
}

void SearchNPCMenu::GoToSelection() {
  Character* ch = g_character;
  if (!ch) return;
  // A running auto fight, a followed target or a guided move already steers the hero, so the walk
  // is refused with a message.
  if (AutoFight::IsRunning() || ch->followTarget || ch->guidedMove) {
    ChatSystem::ShowSystemMessage("当前不可自动寻路", 5, 1);
    return;
  }
  const std::vector<GuideElement*>* list = ShownList();
  if (selected < 0 || listKind == 0 || !list || selected >= static_cast<int>(list->size())) return;
  const GuideElement* g = (*list)[static_cast<size_t>(selected)];
  // Skill and attack targets are dropped before the new order is given.
  ch->ClearSkillTarget();
  ch->ClearAttackTarget();
  // An NPC is the walk's target: the hero speaks to it on arrival.
  if (g->kind == 0) std::snprintf(ch->npcOrderName, sizeof ch->npcOrderName, "%s", g->name.c_str());
  ch->MoveTo(g->x, g->y, ch->IsRunning(), true);
}

void SearchNPCMenu::OnCell(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && e->component && e->component->name)
    static_cast<SearchNPCMenu*>(user)->ClickCell(std::atoi(e->component->name));
}

void SearchNPCMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<SearchNPCMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "btgo")) m->GoToSelection();
  else if (!std::strcmp(n, "close")) m->form->Close(true);
  else if (!std::strncmp(n, "type", 4)) m->ClickType(std::atoi(n + 4));
}

void SearchNPCMenu::RefreshCell(Component* c) {
  int i = std::atoi(c->name) - 1 + 2 * firstRow;
  const std::vector<GuideElement*>* list = ShownList();
  // Cells past the end of the list are blanked, which also removes names left from a longer list
  // or another scroll position.
  if (listKind == 0 || !list || i < 0 || i >= static_cast<int>(list->size())) {
    c->SetCaption("", 1);
    return;
  }
  const std::string& name = (*list)[static_cast<size_t>(i)]->name;
  if (i == selected) {
    // The two forms alternate, each for 11 draws.
    std::string shown = (toggle ? "︱" : "★") + name + (toggle ? "︱" : "★");
    // The counter belongs to the window, not to the cell, so the pace holds as long as one cell
    // shows the selection.
    if (++drawCounter > 10) drawCounter = 0, toggle = !toggle;
    c->SetCaption(shown.c_str(), 1);
    c->SetCaptionColor(0, 255, 0);
  } else {
    c->SetCaption(name.c_str(), 1);
    c->SetCaptionColor(255, 255, 255);
  }
}

void SearchNPCMenu::DrawCell(Component* c, int, int, int, void* user) { static_cast<SearchNPCMenu*>(user)->RefreshCell(c); }
