/*
 * Keeps two vectors of map players, pending and listed, and shows the listed ones as rows of a
 * list box. AddPlayer puts a player into the pending vector, Update moves it to the listed one and
 * adds its row once a name can be read, and RemovePlayer takes it out of whichever vector holds
 * it. Both vectors are function statics instead of window members, so they outlive a window and
 * Create can rebuild the rows from them. A player's index in the listed vector is its row number,
 * so a change to one must be matched in the other.
 */
#include "client/src/windows/social/DuiyousouxunMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/ContextMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/RelationList.h"

namespace {

// The players the map handed over: still nameless, and listed (in the
// window's row order).
std::vector<MapObj*>& PendingList() {
  // Built on the first call, so the map can add players before a window exists. The pointers are
  // not owned: an object has to go through RemovePlayer or Clear before it is freed, or Update
  // would read a dead one.
  static std::vector<MapObj*> players;
  return players;
}
std::vector<MapObj*>& ListedPlayers() {
  static std::vector<MapObj*> players;
  return players;
}

// The cast is unchecked. It relies on AddPlayer letting in only objects with m_kind 1.
const char* NameOf(const MapObj* o) { return static_cast<const MapObj_Player*>(o)->m_name; }

// Without a character or its list 0 the answer is false, which leaves the row's add button
// visible.
bool IsFriend(uint32_t id) {
  RelationList* friends = g_character ? g_character->relationLists[0] : nullptr;
  return friends && friends->Find(static_cast<int32_t>(id));
}

// The number after the component name's prefix ("duiyou3" -> 3), 0 without one.
int NumberAfter(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  // 0 can stand for "no match" because the component numbers start at 1; callers reject anything
  // below 1. A tail that is not a number also ends up as 0 through atoi.
  if (!name || std::strncmp(name, prefix, n) != 0 || !name[n]) return 0;
  return std::atoi(name + n);
}

}  // namespace

DuiyousouxunMenu* DuiyousouxunMenu::Instance() { return g_mainMenu ? g_mainMenu->duiyousouxunMenu : nullptr; }

DuiyousouxunMenu* DuiyousouxunMenu::Create() {
  auto* m = new DuiyousouxunMenu();
  m->form = hud::FindForm("duiyousouxun");
  Component* rows[kLines] = {};
  char name[24];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(name, sizeof name, "duiyou%d", i + 1);
    rows[i] = hud::FindComponent(m->form, name);
    std::snprintf(name, sizeof name, "jiahaoyou%d", i + 1);
    m->addButtons[i] = hud::FindComponent(m->form, name);
    if (m->addButtons[i]) {
      // Hidden until Update finds a player on this line who is not a friend yet.
      m->addButtons[i]->SetVisible(false);
      m->addButtons[i]->SetEventCallback(&OnEvent, m);
    }
  }
  m->list = new ListBox(kLines, rows, m);
  m->list->selectionSprite.Load("MB_MAP_XUANZHONG.spr", false);
  m->list->eventHook = &OnRowEvent;
  if (m->form) {
    m->scroll = CreateScrollBar(m->form, "up1", "dwon1", "bar1", "bar1bak", true, 0, 0);
    m->list->SetScrollBar(m->scroll);
  }
  for (const char* b : {"up", "autoteam"})
    if (Component* c = hud::FindComponent(m->form, b)) c->SetEventCallback(&OnEvent, m);
  m->counter = hud::FindComponent(m->form, "cnt");
  if (m->counter) m->counter->SetDrawCallback(&DrawCounter, m);
  // This button sits on another form, so it can still be clicked while this window is closed.
  m->down3 = hud::FindComponent(hud::FindForm("map"), "down3");
  if (m->down3) {
    m->down3->SetEventCallback(&OnEvent, m);
    m->down3->SetVisible(true);
  }
  // Players listed under an earlier window keep their rows.
  for (MapObj* o : ListedPlayers()) m->AddRow(o);
  return m;
}

void DuiyousouxunMenu::Destroy(DuiyousouxunMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  // The list box was handed the scroll bar in Create, so it goes before the bar does.
  delete m->list;
  if (m->scroll) m->scroll->Free();  // frees itself
  delete m;
}

// The two searches make a repeated call harmless. A duplicate would give one player two rows, and
// RemovePlayer would take out just the first of them.
void DuiyousouxunMenu::AddPlayer(MapObj* object) {
  if (!object || object->m_kind != 1) return;
  if (g_character && object->m_id == g_character->id) return;
  std::vector<MapObj*>& pending = PendingList();
  if (std::find(pending.begin(), pending.end(), object) != pending.end()) return;
  if (std::find(ListedPlayers().begin(), ListedPlayers().end(), object) != ListedPlayers().end()) return;
  pending.push_back(object);
}

void DuiyousouxunMenu::RemovePlayer(MapObj* object) {
  if (!object || object->m_kind != 1) return;
  std::vector<MapObj*>& pending = PendingList();
  auto p = std::find(pending.begin(), pending.end(), object);
  // A pending player has no row yet, so erasing the entry is enough.
  if (p != pending.end()) {
    pending.erase(p);
    return;
  }
  std::vector<MapObj*>& listed = ListedPlayers();
  auto l = std::find(listed.begin(), listed.end(), object);
  if (l == listed.end()) return;
  // The row number has to be taken before the erase, which invalidates the iterator. Taking index
  // 2 out of the vector and row 2 out of the list box keeps the two in step.
  int row = static_cast<int>(l - listed.begin());
  listed.erase(l);
  DuiyousouxunMenu* m = Instance();
  if (m && m->list) m->list->RemoveRow(row);
}

// Works without a window too: the vectors are emptied in any case, the list box when there is one.
void DuiyousouxunMenu::Clear() {
  PendingList().clear();
  ListedPlayers().clear();
  DuiyousouxunMenu* m = Instance();
  if (m && m->list) m->list->Clear();
}

const std::vector<MapObj*>& DuiyousouxunMenu::Pending() { return PendingList(); }
const std::vector<MapObj*>& DuiyousouxunMenu::Listed() { return ListedPlayers(); }

// Returns a copy, pending players first, so the caller can walk it while the vectors change. The
// pointers in it are still those of the map's objects.
std::vector<MapObj*> DuiyousouxunMenu::Players() {
  std::vector<MapObj*> all = PendingList();
  all.insert(all.end(), ListedPlayers().begin(), ListedPlayers().end());
  return all;
}

// Has to run once per entry of the listed vector and in the same order, or PlayerOnLine would
// match a line with the wrong player. Level 5 and the name Li give "   Lv:05  Li".
void DuiyousouxunMenu::AddRow(MapObj* player) {
  char text[64];
  std::snprintf(text, sizeof text, "   Lv:%02d  %s", player->m_level, NameOf(player));
  int row = list->AddRow(text);
  char icon[32];
  // The first look value picks the badge: 3 loads BOX_JOB_3.spr.
  std::snprintf(icon, sizeof icon, "BOX_JOB_%d.spr", static_cast<const MapObj_Player*>(player)->m_looks[0]);
  list->SetRowIcon(row, icon);
  list->SetRowData(row, player->m_id);
}

void DuiyousouxunMenu::Update(int, int) {
  if (!list) return;
  std::vector<MapObj*>& pending = PendingList();
  // Runs from the back so that erasing entry i does not move the entries still to be visited.
  // Players named in the same call are therefore listed in reverse: pending A, B becomes rows B,
  // A. The test comes before the decrement, so the unsigned index ends cleanly at 0 and an empty
  // list does nothing.
  for (size_t i = pending.size(); i-- > 0;) {
    MapObj* o = pending[i];
    const char* name = NameOf(o);
    if (!name || !name[0]) continue;
    ListedPlayers().push_back(o);
    AddRow(o);
    pending.erase(pending.begin() + static_cast<long>(i));
  }
  // Worked out anew on each call, because scrolling, a removed row or a new friend can all change
  // who stands on a line.
  for (int n = 0; n < kLines; ++n) {
    if (!addButtons[n]) continue;
    MapObj* o = PlayerOnLine(n);
    addButtons[n]->SetVisible(o && !IsFriend(o->m_id));
  }
}

// RowAt turns a line on screen into a row. A row outside the listed vector, such as the -1 used
// without a list box, gives null, which callers treat as an empty line.
MapObj* DuiyousouxunMenu::PlayerOnLine(int line) const {
  int row = list ? list->RowAt(line) : -1;
  const std::vector<MapObj*>& listed = ListedPlayers();
  return row >= 0 && row < static_cast<int>(listed.size()) ? listed[row] : nullptr;
}

std::string DuiyousouxunMenu::CounterText() const {
  char text[48];
  // Counts rows, so players still waiting for a name are left out.
  std::snprintf(text, sizeof text, "附近玩家数:%d", list ? list->RowCount() : 0);
  return text;
}

void DuiyousouxunMenu::OnRowPress(int line, Component* row) {
  MapObj* o = PlayerOnLine(line);
  if (!o || !g_character) return;
  g_character->SelectObject(o);
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  ContextMenu* menu = frame ? frame->contextMenu : nullptr;
  if (!menu) return;
  // The menu goes 90 pixels left of the pressed row: form x 300 and row x 10 put it at x 220.
  if (menu->form && form && row) menu->form->SetPosition(form->x + row->x - 90, form->y + row->y);
  ContextMenu::ShowButtons(menu, true);
  const char* shown = frame->nameText ? frame->nameText->Caption() : nullptr;
  ContextMenu::SetTarget(menu, shown, o->m_id);
}

void DuiyousouxunMenu::OnRowEvent(ComponentEvent* e, void*) {
  DuiyousouxunMenu* m = Instance();
  if (!m || !e || !e->component) return;
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN && e->type != COMPONENT_EVENT_TYPE_RIGHT_DOWN) return;
  int n = NumberAfter(e->component->name, "duiyou");
  if (n >= 1 && n <= kLines) m->OnRowPress(n - 1, e->component);
}

void DuiyousouxunMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<DuiyousouxunMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* name = e->component->name;
  if (int n = NumberAfter(name, "jiahaoyou"); n >= 1 && n <= kLines) {
    if (MapObj* o = m->PlayerOnLine(n - 1)) FriendForm::SendAddRelation(0, NameOf(o), o->m_id);
  } else if (std::strcmp(name, "up") == 0) {
    // Folding and unfolding mirror each other: down3 is visible while the form is closed and
    // hidden while it is open, so there is a way back from either state.
    if (m->down3) m->down3->SetVisible(true);
    if (m->form) m->form->Close(true);
  } else if (std::strcmp(name, "down3") == 0) {
    if (m->down3) m->down3->SetVisible(false);
    if (m->form) m->form->Open(false);
  } else if (std::strcmp(name, "autoteam") == 0) {
    if (ActionMode* a = ActionMode::Instance()) a->ShowPage(2);
  }
}

void DuiyousouxunMenu::DrawCounter(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<DuiyousouxunMenu*>(user);
  Font* font = g_mainMenu ? g_mainMenu->font : nullptr;
  if (!font) return;
  // The font belongs to the main menu and is shared, so its colour is put back after drawing;
  // otherwise later text would come out in this one.
  uint16_t ink = font->color;
  font->color = g_defaultTextColor;
  DrawText(font, formX + c->x, formY + c->y, c->width, "%s", m->CounterText().c_str());
  font->color = ink;
}
