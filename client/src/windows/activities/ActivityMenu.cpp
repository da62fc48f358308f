/*
 * Shows a table of activities on the "activity" form and lets the player switch tabs, sort, select
 * a row and walk to an NPC. Create hooks the form's components with the window as user pointer,
 * then Load fills the records and the id lists of the tabs. ShowTab turns a tab and a key into
 * shown, a list of borrowed pointers into records, which SortBy reorders. The row callbacks index
 * shown by row number plus scroll position, so drawing and clicking agree on the record. Destroy
 * has to unhook the form before the window is deleted.
 */
#include "client/src/windows/activities/ActivityMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/src/core/IniFile.h"
#include "client/src/map/GuideMap.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

// Shared by the class: 1 sorts ascending, -1 descending. SortBy flips it after sorting, so a
// second click on a header reverses the order, and ShowTab resets it.
int ActivityMenu::sortDirection = 1;

namespace {

constexpr const char* kHeaders[5] = {"name", "npc", "adress", "needlvl", "needteam"};
constexpr size_t kForumSize = 1024;

bool Clicked(ComponentEvent* e) { return e && e->type == COMPONENT_EVENT_TYPE_CLICK && e->component; }

// The number ending a component's name ("p10" gives 10).
int NameNumber(const Component* c, size_t prefix) {
  // A name no longer than its prefix gives 0, which the callers turn into a row or tab number that
  // their range checks handle.
  return c && c->name && std::strlen(c->name) > prefix ? std::atoi(c->name + prefix) : 0;
}

std::string Value(IniFile* ini, const char* key) { return IniFile::GetValue(ini, key, "0"); }

// Every backslash followed by "n" becomes one newline.
std::string Unescape(std::string text) {
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
  return text;
}

bool IsWebAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

}  // namespace

ActivityMenu* ActivityMenu::Instance() { return g_mainMenu ? g_mainMenu->activityMenu : nullptr; }

ActivityMenu* ActivityMenu::Create() {
  auto* w = new ActivityMenu();
  Form* f = w->form = hud::FindForm("activity");
  if (f) {
    w->bar = CreateScrollBar(f, "up", "down", "bar", "barbak", true, 0, 0);
    // Rows must be named p1, p2 and so on without a gap, because the first missing one ends the
    // hooking.
    for (int n = 1; n <= kRows; ++n) {
      Component* c = hud::FindComponentF(f, "p%d", n);
      if (!c) break;
      c->SetDrawCallback(DrawRow, w);
      c->SetEventCallback(OnRow, w);
      if (w->bar) c->SetWheelTarget(w->bar);
    }
    w->nameColumn = f->GetComponent("name");
    // Load, called at the end, hands this column to HyperTextBox::Create, so it has to be looked
    // up before then.
    w->npcColumn = f->GetComponent("npc");
    for (int n = 1; n <= 7; ++n)
      if (Component* c = hud::FindComponentF(f, "tag%d", n)) {
        c->SetEventCallback(OnTag, w);
        c->SetDrawCallback(DrawTag, w);
      }
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
    if (Component* c = f->GetComponent("txt")) c->SetDrawCallback(DrawDesc, w);
    for (const char* h : kHeaders)
      if (Component* c = f->GetComponent(h)) c->SetEventCallback(OnHeader, w);
  }
  // The forum page: the first section of the server list, when it is "Main".
  if (IniFile* servers = IniFile::Open("servers.cfg")) {
    if (IniFile::SelectSection(servers, 0) && servers->sectionName && std::strcmp(servers->sectionName, "Main") == 0) {
      w->forum = IniFile::GetValue(servers, "BBSURL", "about:blank");
      if (w->forum.size() > kForumSize - 1) w->forum.resize(kForumSize - 1);
      w->hasForum = true;
      if (Component* c = f ? f->GetComponent("talk") : nullptr) c->SetEventCallback(OnTalk, w);
    }
    IniFile::Close(servers);
  }
  // Without a server list the table still loads (nothing of it needs the forum).
  w->Load("Data\\activity.ini");
  return w;
}

// shown points into records, so both are emptied together, and the links are freed while their
// records still exist.
void ActivityMenu::Clear() {
  for (auto& l : ids) l.clear();
  for (auto& g : groups) g.clear();
  for (ActivityRecord* r : records) {
    HyperTextBox::Free(r->link);
    delete r;
  }
  records.clear();
  shown.clear();
  tab = 0, selected = 0;
}

void ActivityMenu::Destroy(ActivityMenu* w) {
  if (!w) return;
  w->Clear();
  // The rows still hold the bar as their wheel target and Unhook clears callbacks alone, so this
  // has to run before the bar is freed.
  for (int n = 1; w->form && n <= kRows; ++n)
    if (Component* c = hud::FindComponentF(w->form, "p%d", n)) c->SetWheelTarget(nullptr);
  if (w->form) activity::Unhook(w->form, w);
  if (w->bar) w->bar->Free();
  delete w;
}

// A section's position decides its meaning: 0 and 3 hold id groups chosen by a key, 1, 2, 4 and 5
// plain id lists, and those from 6 on one activity record whose id is the section name. If the
// file does not open, the table stays empty.
void ActivityMenu::Load(const char* path) {
  Clear();
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int s = 0; IniFile::SelectSection(ini, s); ++s) {
    if (s == 1 || s == 2 || s == 4 || s == 5) {
      for (int i = 0; i < ini->entryCount; ++i) ids[s].push_back(std::atoi(IniFile::GetValueAt(ini, i, "0")));
    } else if (s == 0 || s == 3) {
      int count = std::atoi(IniFile::GetValueAt(ini, 0, "0"));
      int j = 1;
      // Entry 0 gives the number of groups. A group is one entry of key and member count, followed
      // by its members: with 1=2 at entry 1, entries 2 and 3 are the ids of group 1 and the next
      // group starts at entry 4.
      for (int g = 0; g < count && j < ini->entryCount; ++g) {
        ActivityGroup group;
        group.key = std::atoi(IniFile::GetKeyAt(ini, j, "0"));
        int members = std::atoi(IniFile::GetValueAt(ini, j, "0"));
        for (int m = 1; m <= members && j + m < ini->entryCount; ++m)
          group.ids.push_back(std::atoi(IniFile::GetValueAt(ini, j + m, "0")));
        groups[s].push_back(std::move(group));
        // A negative member count is taken as 0, so j still moves past the group's own entry.
        j += std::max(members, 0) + 1;
      }
      // ShowTab finds groups by binary search and needs them in key order. The stable sort keeps
      // file order among equal keys, so the first such group in the file is the one found.
      std::stable_sort(groups[s].begin(), groups[s].end(),
                       [](const ActivityGroup& a, const ActivityGroup& b) { return a.key < b.key; });
    } else {
      auto* r = new ActivityRecord();
      r->id = std::atoi(ini->sectionName ? ini->sectionName : "0");
      r->level = std::atoi(Value(ini, "levlel").c_str());
      r->icon = std::atoi(Value(ini, "ico").c_str());
      r->team = std::atoi(Value(ini, "team").c_str()) != 0 ? 1 : 0;
      r->name = Value(ini, "name");
      r->npc = Value(ini, "npc");
      r->place = Value(ini, "place");
      r->desc = Unescape(Value(ini, "desc"));
      if (!r->npc.empty()) {
        r->link = HyperTextBox::Create(npcColumn, false, 0);
        char markup[160];
        std::snprintf(markup, sizeof markup, "/*13_%s<%d_%s>*/", r->npc.c_str(), 0, r->npc.c_str());
        r->link->Parse(markup);
      }
      records.push_back(r);
    }
  }
  std::stable_sort(records.begin(), records.end(), [](const ActivityRecord* a, const ActivityRecord* b) { return a->id < b->id; });
  IniFile::Close(ini);
}

// Relies on Load having sorted records by id. If an id occurs twice, the record that came first in
// the file is returned.
const ActivityRecord* ActivityMenu::FindRecord(int32_t id) const {
  auto it = std::lower_bound(records.begin(), records.end(), id, [](const ActivityRecord* r, int32_t v) { return r->id < v; });
  return it != records.end() && (*it)->id == id ? *it : nullptr;
}

// Returns 1 for Monday to 7 for Sunday, turning tm_wday's 0 for Sunday into 7. The server's time
// is preferred, and this machine's clock is the fallback.
int ActivityMenu::Weekday() {
  int64_t seconds = 0;
  int32_t micro = 0;
  std::tm t{};
  MainMenu* hud = g_mainMenu;
  if (hud && hud->serverTime > 0) {
    std::time_t stamp = static_cast<std::time_t>(hud->serverTime);
    localtime_r(&stamp, &t);
  } else {
    plat::WallTime(&seconds, &micro);
    std::time_t stamp = static_cast<std::time_t>(seconds);
    gmtime_r(&stamp, &t);
  }
  return t.tm_wday == 0 ? 7 : t.tm_wday;
}

// The key matters to tab 0, which gets the player's level from OnTag, and to tab 3, where the
// weekday replaces whatever was passed. An invalid tab changes nothing. The scroll position is
// left to the caller, as OnTag shows by resetting it afterwards.
void ActivityMenu::ShowTab(int newTab, int key) {
  if (newTab < 0 || newTab >= kTabs) return;
  tab = newTab;
  selected = 0;
  sortDirection = 1;
  if (tab == 3) key = Weekday();
  shown.clear();
  const std::vector<int32_t>* list = &ids[tab];
  if (tab == 0 || tab == 3) {
    const auto& g = groups[tab];
    auto it = std::lower_bound(g.begin(), g.end(), key, [](const ActivityGroup& a, int v) { return a.key < v; });
    // The key must match exactly: with groups 20 and 30, a key of 25 finds 30, fails the
    // comparison and leaves the table empty.
    list = it != g.end() && it->key == key ? &it->ids : nullptr;
  }
  if (!list) return;
  for (int32_t id : *list)
    if (const ActivityRecord* r = FindRecord(id)) shown.push_back(const_cast<ActivityRecord*>(r));
}

void ActivityMenu::Toggle(int tab, int key) {
  ActivityMenu* w = Instance();
  if (!w || !w->form) return;
  if (w->form->open) {
    w->form->Close(true);
    return;
  }
  w->ShowTab(tab, key);
  w->form->Open(false);
}

int ActivityMenu::ScrollPos() const { return bar ? bar->position : 0; }

// Runs on row drawing, so the range follows shown without ShowTab having to touch the bar. SetMax
// is called when the maximum differs, not on each draw.
void ActivityMenu::SyncScrollRange() {
  int most = static_cast<int>(shown.size()) - kRows;
  if (bar && bar->maximum != std::max(most, 0)) bar->SetMax(std::max(most, 0));
}

void ActivityMenu::SortBy(const char* column) {
  int c = 0;
  while (c < 5 && std::strcmp(kHeaders[c], column) != 0) ++c;
  if (c == 5) return;
  const int dir = sortDirection;
  auto compare = [c](const ActivityRecord* a, const ActivityRecord* b) {
    switch (c) {
      case 0: return std::strcmp(a->name.c_str(), b->name.c_str());
      case 1: return std::strcmp(a->npc.c_str(), b->npc.c_str());
      case 2: return std::strcmp(a->place.c_str(), b->place.c_str());
      case 3: return a->level < b->level ? -1 : a->level > b->level ? 1 : 0;
      default: return a->team - b->team;
    }
  };
  // Multiplying by dir reverses the order without a second comparator: for levels 10 and 30
  // compare gives -1, which becomes 1 when dir is -1, so 30 comes first. Equal records give 0 and
  // keep their present order in both directions.
  std::stable_sort(shown.begin(), shown.end(),
                   [&](const ActivityRecord* a, const ActivityRecord* b) { return compare(a, b) * dir < 0; });
  if (bar) bar->SetPos(0);
  sortDirection = -sortDirection;
}

void ActivityMenu::ClickRow(int n, int x, int y) {
  // Row names count from 1 and shown from 0: row 3 with the bar at 5 selects index 7.
  selected = n - 1 + ScrollPos();
  if (selected < 0 || selected >= static_cast<int>(shown.size())) return;
  const ActivityRecord* r = shown[static_cast<size_t>(selected)];
  if (!r->link) return;
  HyperTextSegment* s = r->link->HitTest(HyperTextBox::kLinks, x, y);
  if (!s || s->kind != 13 || !s->markerName) return;
  int32_t mapId = 0;
  GuideMap* guide = GuideMap::Instance();
  GuideElement* marker = guide ? guide->FindElement(s->markerName, s->markerKind, &mapId) : nullptr;
  if (!marker) {
    ChatSystem::ShowSystemMessage("对不起，该处无法寻路", 5, 0);
    return;
  }
  // While auto fight runs, the click starts no walk. The marker becomes the action mode's start
  // position instead, if there is an action mode.
  if (AutoFight::IsRunning()) {
    if (g_mainMenu && g_mainMenu->actionMode) g_mainMenu->actionMode->SetStartPosition(mapId, marker->x, marker->y);
    return;
  }
  // A guide-map marker is a point, never a map object: the walk has no target object.
  if (g_character) g_character->AutoPathTo(mapId, marker->x, marker->y, nullptr);
}

// ---------------------------------------------------------------- hooks

void ActivityMenu::OnRow(ComponentEvent* e, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  if (!Clicked(e)) return;
  // The link box lies at the "npc" column within the row.
  int dx = e->component->x - (w->npcColumn ? w->npcColumn->x : e->component->x);
  w->ClickRow(NameNumber(e->component, 1), e->x + dx, e->y);
}

void ActivityMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  w->SyncScrollRange();
  const int i = NameNumber(c, 1) - 1 + w->ScrollPos();
  Font* font = g_smallFont;
  if (i < 0 || i >= static_cast<int>(w->shown.size()) || !font) return;
  const ActivityRecord* r = w->shown[static_cast<size_t>(i)];
  // g_smallFont is shared, so its colour, outline and shadow are saved here and put back once the
  // texts are drawn.
  const uint16_t colour = font->color;
  const uint8_t outline = font->outline, shadow = font->shadow;
  const int level = g_character ? g_character->level : 0;
  if (level < r->level)
    Font::SetColor(font, 255, 74, 74);
  else
    Font::SetColor(font, 0, 255, 0);
  const int y = formY + c->y + (c->height - FontLineHeight(font)) / 2;
  // Columns line up with the header component of that name, or with the row's own left edge if the
  // header is missing.
  auto column = [&](const char* name) {
    Component* k = w->form ? w->form->GetComponent(name) : nullptr;
    return formX + (k ? k->x : c->x);
  };
  DrawText(font, column("name"), y, 0, "%s", r->name.c_str());
  if (r->link) r->link->Draw(column("npc"), formY + c->y);
  DrawText(font, column("adress"), y, 0, "%s", r->place.c_str());
  DrawText(font, column("needlvl"), y, 0, "%d", r->level);
  DrawText(font, column("needteam"), y, 0, "%s", r->team ? "组队" : "否");
  font->color = colour, font->outline = outline, font->shadow = shadow;
  if (i == w->selected) FillRectAlpha(formX + c->x, formY + c->y, c->width, c->height, MakeColor(255, 255, 255), 80);
}

void ActivityMenu::OnTag(ComponentEvent* e, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  if (!Clicked(e)) return;
  const int n = NameNumber(e->component, 3);
  // Tag n stands for tab n - 1. The first tab is keyed by the player's level, or 0 without a
  // character; the others get 0.
  if (n >= 1 && n <= kTabs) w->ShowTab(n - 1, n == 1 && g_character ? g_character->level : 0);
  if (w->bar) w->bar->SetPos(0);
}

// Draws nothing itself: the draw callback is used to keep the marker of the current tab in step
// with tab. For tag 3 the marker is the component "tag32", visible while tab is 2.
void ActivityMenu::DrawTag(Component* c, int, int, int, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  const int n = NameNumber(c, 3);
  if (n < 1 || n > kTabs || !w->form) return;
  if (Component* on = hud::FindComponentF(w->form, "tag%d2", n)) on->SetVisible(w->tab == n - 1);
}

void ActivityMenu::OnClose(ComponentEvent* e, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  if (Clicked(e) && w->form) w->form->Close(true);
}

void ActivityMenu::DrawDesc(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  Font* font = g_smallFont;
  // An empty table has selected at 0 and a size of 0, so this test also keeps the lookup below
  // within shown.
  if (!font || w->selected < 0 || w->selected >= static_cast<int>(w->shown.size())) return;
  const uint16_t colour = font->color;
  const uint8_t outline = font->outline, shadow = font->shadow;
  Font::SetColor(font, 0, 255, 0);
  font->outline = 0, font->shadow = 0;
  DrawText(font, formX + c->x, formY + c->y, c->width, "%s", w->shown[static_cast<size_t>(w->selected)]->desc.c_str());
  font->color = colour, font->outline = outline, font->shadow = shadow;
}

void ActivityMenu::OnHeader(ComponentEvent* e, void* user) {
  if (Clicked(e) && e->component->name) static_cast<ActivityMenu*>(user)->SortBy(e->component->name);
}

void ActivityMenu::OnTalk(ComponentEvent* e, void* user) {
  auto* w = static_cast<ActivityMenu*>(user);
  // Only a web address is handed to the desktop's opener ("about:blank" opens nothing).
  if (Clicked(e) && w->hasForum && IsWebAddress(w->forum)) plat::sys::OpenUrl(w->forum);
}
