/*
 * Runs the quest list window and the two tracking panels it owns, one for quests and one for timed
 * activities. The window owns the Quest objects in its lists; currentList points at the list of
 * the open tab and selected is a 1-based index into it, from which the detail texts are built.
 * Following a quest puts the same pointer into a panel's page, so the panels must never outlive
 * the quests. Form callbacks carry the window or panel as their user pointer, and the hooks are
 * released before that object is deleted. Clicked links become walking orders for the hero.
 */
#include "client/src/windows/npc/QuestMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/data/QuestList.h"
#include "client/src/map/GuideMap.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/CScript.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/ActivityTrack.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/QuestFields.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "platform/sys/clock.h"

// Follows the page of the kind 0 panel; SetPage writes it directly while no such panel exists.
int QuestTrackPanel::page = 0;
int QuestTrackPanel::pageCount = 2;
// Static, because the tab drawing callback reads it without a window pointer.
int NewQuestListMenu::currentTab = 1;

namespace {
// Accepts a null form, so callers can chain it without checking whether the form was found.
Component* Find(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }

// Frame n of a sprite file at a point (nothing while it has no such frame).
void DrawSpriteFrame(const char* file, int frame, int x, int y, int alpha) {
  SpriteHandle h(file, false);
  SpriteResource* s = h.Get();
  if (s && frame >= 0 && frame < s->GetFrameCount()) s->DrawFrame(frame, x, y, alpha, 0);
}

// The hero follows another player or walks the server's guided path: the
// quest links do not walk him.
bool WalkBlocked() { return g_character && (g_character->followTarget || g_character->guidedMove); }

// A place link: the hero walks to its point when it lies on his map.
void WalkToPlace(const HyperTextSegment* s) {
  Character* c = g_character;
  // The link's place holds the map first, then the two coordinates; a place on another map is
  // ignored without a message.
  if (!c || !c->hero || c->mapIndex != s->place[0]) return;
  // Old move and attack targets are dropped before the new order, so they do not compete with it.
  c->ClearMoveTarget();
  c->ClearAttackTarget();
  c->MoveTo(s->place[1], s->place[2], c->IsRunning(), false);
}

// An NPC marker without its flag is the walk's target: the hero speaks to
// the NPC of that name when he arrives.
void TargetMarker(const GuideElement* el) {
  if (g_character && el && el->extra == 0 && el->kind == 0)
    std::snprintf(g_character->npcOrderName, sizeof g_character->npcOrderName, "%s", el->name.c_str());
}

ActionMode* AutoPlayControl() { return g_mainMenu ? g_mainMenu->actionMode : nullptr; }

// The marker of a marker link, or the refusal when the guide map lacks it.
GuideElement* FindMarker(const HyperTextSegment* s, int32_t* mapId) {
  // Callers get the marker's map through mapId and must stop on null; the player has been told by
  // then.
  GuideMap* guide = GuideMap::Instance();
  GuideElement* el = guide ? guide->FindElement(s->markerName, s->markerKind, mapId) : nullptr;
  if (!el) ChatSystem::ShowSystemMessage("对不起，该处无法寻路", 5, 0);
  return el;
}
void Show(Form* f, const char* name, bool visible) {
  if (Component* c = Find(f, name)) c->SetVisible(visible);
}
Form* QuestGetForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
bool Clicked(const ComponentEvent* e) { return e->type == COMPONENT_EVENT_TYPE_CLICK; }
}  // namespace

void QuestMenu::Open() { NewQuestListMenu::Open(); }

// ---- tracking panels ----

QuestTrackPanel* QuestTrackPanel::Create(int maxLines, int kind, int pageCount) {
  // Either panel works without its form: the lookups then give null and the hooks are skipped.
  // Kind 0 is the quest panel and any other kind the activity panel, which gets the lower view of
  // 70 instead of 200.
  auto* p = new QuestTrackPanel();
  p->maxLines = maxLines, p->kind = kind, p->pages = pageCount;
  p->form = QuestGetForm(kind == 0 ? "questtrack" : "activitytrack");
  p->bar = p->form ? CreateScrollBar(p->form, nullptr, nullptr, "bar1", "bar1bak", true, 0, 0) : nullptr;
  if (p->bar) p->bar->step = 10;
  Component* db = Find(p->form, "db");
  p->box = HyperTextBox::Create(db, false, 0);
  p->box->SetView(150, kind == 0 ? 200 : 70);
  // The bar calls back into the text box, so both must live equally long; Destroy frees them
  // together.
  if (p->bar) p->bar->changeCallback = HyperTextBox::OnScroll, p->bar->changeUser = p->box;
  if (db) {
    db->SetDrawCallback(DrawText, p);
    db->SetEventCallback(OnText, p);
    db->SetWheelTarget(p->bar);
  }
  for (const char* n : {"up", "quest", "lock", "rwzhuizong", "rwkejie"})
    if (Component* c = Find(p->form, n)) c->SetEventCallback(OnButton, p);
  if (Component* c = Find(p->form, "lock")) c->SetDrawCallback(DrawLock, p);
  // The button that brings a collapsed panel back sits on the map form, not on the panel's own. It
  // starts hidden because the panel starts expanded.
  if (Form* map = QuestGetForm("map"))
    if (Component* c = map->GetComponent(kind == 0 ? "down1" : "down2")) {
      c->SetEventCallback(OnButton, p);
      c->SetVisible(false);
    }
  p->SelectPage(0);
  if (p->form) p->form->Open(false);
  return p;
}

void QuestTrackPanel::Destroy(QuestTrackPanel* p) {
  if (!p) return;
  // The map form outlives the panel, so its button must let go of it. The user check leaves the
  // button alone when another panel has hooked it since.
  if (Form* map = QuestGetForm("map"))
    if (Component* c = map->GetComponent(p->kind == 0 ? "down1" : "down2"))
      if (c->eventUser == p) c->SetEventCallback(nullptr, nullptr);
  // Hooks go before the box, the bar and the panel are freed, so that no callback reaches a
  // deleted object.
  ReleaseFormHooks(p->form, p);
  if (p->form) p->form->Close(true);
  HyperTextBox::Free(p->box);
  if (p->bar) p->bar->Free();
  delete p;
}

// Rebuilds the text of the page on show; 255 stands for that page. A request for a different page
// does nothing, since SelectPage builds the text when the page is opened.
void QuestTrackPanel::Refresh(int pg) {
  if (pg == 255) pg = current;
  if (pg < 0 || pg >= pages || pg != current) return;
  text[0] = 0;
  const auto& list = lists[pg];
  // Lists are kept newest first, so the oldest entries are the ones that fall outside maxLines.
  size_t n = std::min<size_t>(static_cast<size_t>(maxLines), list.size());
  static char line[8191];
  for (size_t i = 0; i < n; ++i) {
    // Page 1 uses the wording for quests that can be taken, the others the wording for quests in
    // progress.
    bool ok = pg == 1 ? QuestText::AvailableTrackLine(list[i], line, sizeof line) : QuestText::TrackLine(list[i], line, sizeof line);
    // A line that does not fit whole is left out, so no link is cut in two.
    if (ok && std::strlen(text) + std::strlen(line) < sizeof text) std::strcat(text, line);
  }
  // Activities get the lines the quests leave free: with maxLines 5 and 3 quests at most 2 are
  // written, and with 7 quests the negative rest becomes 0.
  int a = std::max(0, std::min(maxLines - static_cast<int>(list.size()), static_cast<int>(activities.size())));
  for (int i = 0; i < a; ++i) {
    const TrackedActivity* t = activities[static_cast<size_t>(i)];
    const ActivityTimeSpan* span = ActivityTrack::FindCurrentSpan(t, -1, -1, nullptr);
    // An activity without a matching time span is skipped, yet still uses up one of the free
    // lines.
    if (!span) continue;
    char buf[256];
    // Times are padded to two digits, so a span from 9:05 to 10:30 reads 09:05~10:30. The NPC name
    // goes in twice because the link text needs it in both places.
    std::snprintf(buf, sizeof buf, "\x01(255,255,0)%02d:%02d~%02d:%02d %s/*13_%s<0_%s>*/", span->startHour, span->startMinute,
                  span->endHour, span->endMinute, t->name, t->npc, t->npc);
    if (std::strlen(text) + std::strlen(buf) < sizeof text) std::strcat(text, buf);
  }
  box->Clear();
  box->Parse(text);
  box->SyncScrollBar(bar);
  // The clickable area shrinks with the text and stops growing at the view height; the extra 10
  // makes up for the inset at which DrawText starts the text.
  if (Component* db = Find(form, "db")) db->height = std::min(box->contentHeight(), box->viewHeight()) + 10;
}

void QuestTrackPanel::SelectPage(int pg) {
  if (pg < 0 || pg >= pages) return;
  // Set before Refresh, which ignores every page but the current one.
  current = pg;
  if (kind == 0) page = pg;
  Refresh(pg);
  // Each page button is hidden while its own page is on show, leaving the one that leads to the
  // other page.
  Show(form, "rwzhuizong", pg != 0);
  Show(form, "rwkejie", pg != 1);
}

// Puts a quest at the head of a page, moving it there if it is already listed, so one page never
// holds it twice. With maxLines 5 a sixth quest pushes the oldest out of sight, but that one stays
// in the list and keeps its tracked flag.
void QuestTrackPanel::PushQuest(Quest* q, int pg) {
  if (!q || pg < 0 || pg >= pages) return;
  auto& list = lists[pg];
  auto it = std::find(list.begin(), list.end(), q);
  if (it == list.end()) {
    list.insert(list.begin(), q);
    q->tracked = 1;
  } else {
    list.erase(it);
    list.insert(list.begin(), q);
  }
  Refresh(pg);
}

// Takes a quest off a page without deleting it, since the window's lists own it. A quest that is
// not on the page is left untouched, flag included.
void QuestTrackPanel::PopQuest(Quest* q, int pg) {
  if (!q || pg < 0 || pg >= pages) return;
  auto& list = lists[pg];
  auto it = std::find(list.begin(), list.end(), q);
  if (it == list.end()) return;
  list.erase(it);
  q->tracked = 0;
  Refresh(pg);
}

// Picks the activities running now that suit the hero's level; panels of another kind return at
// once.
void QuestTrackPanel::UpdateActivities() {
  if (kind != 1) return;
  int hour = -1, minute = -1, second = 0;
  Form* map = QuestGetForm("map");
  Component* clock = map ? map->GetComponent("time") : nullptr;
  // The clock shown on the map form comes first. Hour and minute are enough; with fewer than two
  // numbers read, the local clock is used instead.
  if (!clock || std::sscanf(clock->Caption(), "%d:%d:%d", &hour, &minute, &second) < 2) {
    plat::LocalTime now = plat::LocalNow();
    hour = now.hour, minute = now.minute;
  }
  std::vector<const TrackedActivity*> today, found;
  // The weekday is taken from the local clock even when the hour came from the map form.
  ActivityTrack::Instance().FilterByWeekday(plat::LocalNow().dayOfWeek, &today);
  int level = g_character ? g_character->level : 0;
  // Both level limits are inclusive: an activity for levels 30 to 50 is kept at 30 and at 50 but
  // not at 51. Without a hero the level counts as 0.
  for (const TrackedActivity* t : today)
    if (ActivityTrack::FindCurrentSpan(t, hour, minute, nullptr) && t->startLevel <= level && level <= t->endLevel)
      found.push_back(t);
  // The text is parsed again only when the set of activities or its order changed, which keeps
  // frequent calls cheap.
  if (found != activities) {
    activities = found;
    Refresh(255);
  }
}

void QuestTrackPanel::Collapse() {
  // OnText checks this flag and ignores link clicks while the panel is collapsed.
  collapsed = 1;
  Show(form, "db", false);
  if (bar) bar->SetVisible(false);
  // The map form's button has to appear as the panel closes, as it is what calls Expand.
  if (Form* map = QuestGetForm("map")) Show(map, kind == 0 ? "down1" : "down2", true);
  if (form) form->Close(true);
}

void QuestTrackPanel::Expand() {
  collapsed = 0;
  Show(form, "db", true);
  if (bar) bar->SetVisible(true);
  if (Form* map = QuestGetForm("map")) Show(map, kind == 0 ? "down1" : "down2", false);
  if (form) form->Open(false);
}

// Switches the live quest panel when there is one; otherwise it only stores the page, and only
// when it is below the static pageCount.
void QuestTrackPanel::SetPage(int pg) {
  NewQuestListMenu* w = NewQuestListMenu::Instance();
  if (w && w->questPanel)
    w->questPanel->SelectPage(pg);
  else if (pg >= 0 && pg < pageCount)
    page = pg;
}

void QuestTrackPanel::Refresh255() {
  NewQuestListMenu* w = NewQuestListMenu::Instance();
  if (w && w->questPanel) w->questPanel->Refresh(255);
}

// Serves the panel's own buttons and also the map form's down1 and down2, which Create hooks to
// the same function.
void QuestTrackPanel::OnButton(ComponentEvent* e, void* user) {
  auto* p = static_cast<QuestTrackPanel*>(user);
  if (!Clicked(e) || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (std::strcmp(n, "up") == 0) {
    p->Collapse();
  } else if (std::strcmp(n, "down1") == 0 || std::strcmp(n, "down2") == 0) {
    p->Expand();
  } else if (std::strcmp(n, "quest") == 0) {
    NewQuestListMenu::Toggle();
  } else if (std::strcmp(n, "lock") == 0) {
    // Flips between 0 and 1, and the form gets the same value so that both agree.
    p->locked ^= 1;
    if (p->form) p->form->Lock = p->locked;
  } else if (std::strcmp(n, "rwzhuizong") == 0) {
    p->SelectPage(0);
  } else if (std::strcmp(n, "rwkejie") == 0) {
    p->SelectPage(1);
  }
}

void QuestTrackPanel::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* p = static_cast<QuestTrackPanel*>(user);
  // The bar's maximum is 0 when the text fits, and then both the dark background and the bar stay
  // away.
  bool scrolls = p->bar && p->bar->maximum != 0;
  // A text taller than the panel stands on the dark background.
  if (scrolls) DrawSpriteFrame(p->kind == 0 ? "DB_ZHUIZONG_HEI1.spr" : "DB_ZHUIZONG_HEI2.spr", 0, formX + c->x, formY + c->y, 256);
  if (p->bar) p->bar->SetVisible(scrolls);
  p->box->Draw(formX + c->x + 10, formY + c->y + 10);
}

void QuestTrackPanel::DrawLock(Component* c, int formX, int formY, int alpha, void* user) {
  auto* p = static_cast<QuestTrackPanel*>(user);
  SpriteHandle h("BT3_LOCK1.spr", false);
  SpriteResource* s = h.Get();
  // Frame 0 is the locked picture and frame 1 the open one. The form's own alpha is preferred, so
  // the lock fades along with the panel.
  if (s && s->GetFrameCount() >= 2) s->DrawFrame(p->locked ? 0 : 1, formX + c->x, formY + c->y, p->form ? p->form->alpha : alpha, 0);
}

void QuestTrackPanel::OnText(ComponentEvent* e, void* user) {
  auto* p = static_cast<QuestTrackPanel*>(user);
  InterfaceManager* ui = InterfaceManager::Instance();
  // Lets go of the mouse when there is nothing to scroll, so a short panel does not hold it while
  // no link is hit. With a scrollable text the form keeps it.
  auto forget = [&] {
    if (ui && p->bar && p->bar->maximum == 0) ui->formUnderMouse = nullptr;
  };
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    forget();
    return;
  }
  if (p->collapsed || !e->component) return;
  // Takes off the same 10 pixels that DrawText adds, so a click at 25, 40 is tested at 15, 30 of
  // the text.
  HyperTextSegment* s = p->box->HitTest(HyperTextBox::kLinks, e->x - 10, e->y - 10);
  if (!s) {
    forget();
    return;
  }
  NewQuestListMenu* w = NewQuestListMenu::Instance();
  bool autoPlay = AutoFight::IsRunning();
  // A quest link carries the quest id in extra. The lists and their tab numbers are paired by
  // position: a hit on the third entry of special[1] opens tab 5 and selects 3.
  if (s->kind == 99) {
    if (autoPlay || WalkBlocked() || !w) return;
    std::vector<Quest*>* lists[] = {&w->acceptedMain, &w->acceptedOther, &w->special[0], &w->special[1], &w->special[2]};
    int tabs[] = {1, 2, 4, 5, 6};
    for (int l = 0; l < 5; ++l)
      for (size_t i = 0; i < lists[l]->size(); ++i)
        if ((*lists[l])[i]->record->id == static_cast<uint32_t>(s->extra)) {
          // Opening comes first because it makes a selection of its own, which the next two calls
          // then replace.
          NewQuestListMenu::Open();
          w->SelectTab(tabs[l]);
          w->Select(static_cast<int>(i) + 1);
          return;
        }
  } else if (s->kind == 13) {
    if (WalkBlocked()) return;
    // The script hears of the click before the marker is looked up, so it is told even when the
    // guide map has no such marker.
    if (CScript* script = CScript::Current()) script->OnClickQuestLinkText(s->markerName);
    int32_t mapId = 0;
    GuideElement* el = FindMarker(s, &mapId);
    if (!el || !g_character) return;
    // The walk aims at a free spot near the marker rather than at the marker's own point.
    GeoPoint spot{el->x, el->y};
    g_character->FindFreeSpotNear(mapId, &spot);
    // While auto fight runs the hero is not sent off; only the start position of the automatic
    // play is moved.
    if (autoPlay) {
      if (ActionMode* control = AutoPlayControl()) control->SetStartPosition(mapId, spot.x, spot.y);
      return;
    }
    // The NPC to speak to is noted only once a path was found, so a failed attempt leaves the
    // earlier name in place.
    if (g_character->AutoPathTo(mapId, spot.x, spot.y, nullptr)) TargetMarker(el);
  } else if (s->kind == 12) {
    if (autoPlay || WalkBlocked()) return;
    WalkToPlace(s);
  }
}

// ---- the quest list window ----

NewQuestListMenu* NewQuestListMenu::Instance() { return g_mainMenu ? g_mainMenu->newQuestListMenu : nullptr; }

NewQuestListMenu* NewQuestListMenu::Create() {
  auto* w = new NewQuestListMenu();
  // Points into the window itself; other methods compare this address with the lists to learn
  // which kind of quest is on show.
  w->currentList = &w->acceptedMain;
  currentTab = 1;
  w->form = QuestGetForm("mission2");
  if (Form* f = w->form) {
    w->listBar = CreateScrollBar(f, "up", "down", "bar", "barbak", true, 0, 0);
    w->descBar = CreateScrollBar(f, "up1", "down1", "bar1", "bar1bak", true, 0, 0);
    w->goalBar = CreateScrollBar(f, "up2", "down2", "bar2", "bar2bak", true, 0, 0);
    if (w->descBar) w->descBar->step = 10;
    if (w->goalBar) w->goalBar->step = 10;
    // Row components are named by their number, from "1" up to kRows, and OnRow and DrawRow turn
    // that name back into the row. Each row has a tracking mark named questenter plus the number,
    // which DrawRow switches on when needed.
    for (int n = 1; n <= kRows; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%d", n);
      if (Component* c = f->GetComponent(name)) {
        c->SetDrawCallback(DrawRow, w);
        c->SetEventCallback(OnRow, w);
        c->SetWheelTarget(w->listBar);
      }
      std::snprintf(name, sizeof name, "questenter%d", n);
      Show(f, name, false);
    }
    for (const char* n : {"btn1", "btn2", "btn3", "btn4", "btn5", "close", "close1", "exit", "action", "follow", "nofollow"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    for (const char* n : {"btn1", "btn2", "btn3", "btn4", "btn5"})
      if (Component* c = f->GetComponent(n)) c->SetDrawCallback(DrawTab, w);
    if (Component* c = f->GetComponent("dialogbox")) {
      c->SetDrawCallback(DrawBox, w);
      c->SetEventCallback(OnBoxClick, w);
      c->SetWheelTarget(w->descBar);
    }
    if (Component* c = f->GetComponent("if")) {
      c->SetDrawCallback(DrawBox, w);
      c->SetEventCallback(OnBoxClick, w);
      c->SetWheelTarget(w->goalBar);
    }
  }
  // Both panels show up to 5 lines; the quest panel has two pages, the activity panel one.
  w->questPanel = QuestTrackPanel::Create(5, 0, 2);
  w->activityPanel = QuestTrackPanel::Create(5, 1, 1);
  return w;
}

void NewQuestListMenu::Destroy(NewQuestListMenu* w) {
  if (!w) return;
  if (w->form) w->form->Close(true);
  ReleaseFormHooks(w->form, w);
  // The panels hold plain pointers to the quests deleted below, so they have to go first.
  QuestTrackPanel::Destroy(w->questPanel);
  QuestTrackPanel::Destroy(w->activityPanel);
  // These nine lists own their entries, so a quest may stand in only one of them, or it would be
  // deleted twice.
  for (auto* list : {&w->acceptedMain, &w->acceptedOther, &w->available, &w->special[0], &w->special[1], &w->special[2],
                     &w->pending[0], &w->pending[1], &w->pending[2]})
    for (Quest* q : *list) delete q;
  HyperTextBox::Free(w->descBox);
  HyperTextBox::Free(w->goalBox);
  MsgBox::Destroy(w->abandonBox);
  for (ScrollBar* b : {w->listBar, w->descBar, w->goalBar})
    if (b) b->Free();
  delete w;
}

std::vector<Quest*>* NewQuestListMenu::ListOfTab(int tab) {
  switch (tab) {
    case 1: return &acceptedMain;
    case 2: return &acceptedOther;
    case 3: return &available;
    // Tabs 4, 5 and 6 stand for special[0], special[1] and special[2].
    case 4: case 5: case 6: return &special[tab - 4];
    default: return nullptr;
  }
}

Quest* NewQuestListMenu::SelectedEntry() const {
  // Selections count from 1, so the markers -1 and -2 and a number left over from a longer list
  // give null here.
  if (!currentList || selected < 1 || selected > static_cast<int>(currentList->size())) return nullptr;
  return (*currentList)[static_cast<size_t>(selected - 1)];
}

void NewQuestListMenu::SelectTab(int tab) {
  if (tab < 1 || tab > 6) return;
  currentTab = tab;
  currentList = ListOfTab(tab);
  // Done before Select, which returns early on an empty list and would leave the buttons of the
  // previous tab visible.
  if (tab >= 2) Show(form, "exit", false);
  if (tab >= 3) Show(form, "follow", false), Show(form, "nofollow", false);
  Select(1);
  if (listBar) listBar->SetMax(static_cast<int>(currentList->size()) - kRows);
}

// Shows at most one of follow and nofollow, by the quest's tracked flag. Available quests get
// neither, and special ones only in state 1.
void NewQuestListMenu::SyncDetailButtons(Quest* e) {
  Show(form, "follow", false);
  Show(form, "nofollow", false);
  if (!e) return;
  bool isSpecial = currentList == &special[0] || currentList == &special[1] || currentList == &special[2];
  bool accepted = currentList == &acceptedMain || currentList == &acceptedOther;
  if ((accepted || (isSpecial && e->state == 1))) {
    Show(form, "follow", !e->tracked);
    Show(form, "nofollow", e->tracked != 0);
  }
}

// Selects entry n, counted from 1. An empty list or an n of 0 or less clears the selection to -1,
// and a number past the end becomes the last entry: 5 in a list of 3 selects 3.
void NewQuestListMenu::Select(int n) {
  if (!currentList || currentList->empty() || n <= 0) {
    selected = -1;
    return;
  }
  n = std::min(n, static_cast<int>(currentList->size()));
  selected = n;
  // Position p shows the entries p + 1 to p + kRows. An entry outside that range is scrolled to
  // the top row by setting n - 1; one already visible leaves the list where it is.
  if (listBar && (listBar->position >= n || listBar->position + kRows < n)) listBar->SetPos(n - 1);
  Show(form, "dialogbox", true);
  ShowDetail();
  Show(form, "exit", false);
  Show(form, "follow", false);
  Show(form, "nofollow", false);
  Quest* e = SelectedEntry();
  bool isSpecial = currentList == &special[0] || currentList == &special[1] || currentList == &special[2];
  if (isSpecial) {
    Show(form, "exit", e->state == 1);
    // Abandoning needs state 1, while following is offered in any state but 0.
    if (e->state != 0) Show(form, "follow", !e->tracked), Show(form, "nofollow", e->tracked != 0);
  } else if (currentList == &acceptedMain || currentList == &acceptedOther) {
    Show(form, "exit", true);
    Show(form, "follow", !e->tracked);
    Show(form, "nofollow", e->tracked != 0);
  }
}

// Builds both detail boxes anew for the selected quest, with the scroll bars back at the top.
// Without a selection the old text stays.
void NewQuestListMenu::ShowDetail() {
  Component* dialogbox = Find(form, "dialogbox");
  Quest* e = SelectedEntry();
  if (!dialogbox || !e) return;
  if (Component* t = Find(form, "title")) t->SetCaption(e->record->title ? e->record->title : "", 1);
  // One buffer serves the description and then the goals, so the first text must be parsed before
  // the second overwrites it.
  static char text[8191];
  QuestText::Description(e->record, text, sizeof text);
  HyperTextBox::Free(descBox);
  descBox = HyperTextBox::Create(dialogbox, false, g_pixelOps ? MakeColor(255, 255, 0) : 0);
  descBox->Parse(text);
  if (descBar) {
    descBox->SyncScrollBar(descBar);
    descBar->position = 0;
    // The bar still points at the box just freed, so it has to be given the new one here.
    descBar->changeCallback = HyperTextBox::OnScroll, descBar->changeUser = descBox;
  }
  if (Component* goals = Find(form, "if")) {
    // A quest not yet taken has no progress to show, so the lower box tells where it starts
    // instead.
    if (currentList == &available)
      QuestText::StartNpcLine(e->record, text, sizeof text);
    else
      QuestText::Objectives(e, text, sizeof text);
    HyperTextBox::Free(goalBox);
    goalBox = HyperTextBox::Create(goals, false, g_pixelOps ? MakeColor(255, 255, 0) : 0);
    goalBox->Parse(text);
    if (goalBar) {
      goalBox->SyncScrollBar(goalBar);
      goalBar->position = 0;
      goalBar->changeCallback = HyperTextBox::OnScroll, goalBar->changeUser = goalBox;
    }
  }
}

void NewQuestListMenu::OnQuestChanged(Quest* q) {
  // A closed window needs no update, because opening it selects again and so rebuilds the detail.
  if (open && q && SelectedEntry() == q) ShowDetail();
}

void NewQuestListMenu::SendAbandon(uint32_t questId) {
  // The body has a fixed 10 bytes: the hero's id at 0, the low 16 bits of the quest id at 4, and
  // zeros in the rest.
  uint8_t body[10] = {};
  PutU32(body, g_character ? g_character->id : 0);
  PutU16(body + 4, static_cast<uint16_t>(questId));
  SendCharacterRequest(64, 87, body, sizeof body);
}

void NewQuestListMenu::WalkToNpc(const char* name) {
  if (!name || !*name) return;
  int32_t mapId = 0;
  GuideMap* guide = GuideMap::Instance();
  GuideElement* el = guide ? guide->FindElement(name, 0, &mapId) : nullptr;
  if (!el) {
    ChatSystem::ShowSystemMessage("找不到%s", 5, 0, name);
    return;
  }
  // The NPC's marker is the walk's target: the hero speaks to him on arrival.
  if (g_character && g_character->TravelTo(mapId, el->x, el->y, nullptr, true))
    std::snprintf(g_character->npcOrderName, sizeof g_character->npcOrderName, "%s", el->name.c_str());
  if (form) form->Close(true);
}

void NewQuestListMenu::Update(int mx, int my) {
  if (listBar) listBar->Update(mx, my);
  if (descBar) descBar->Update(mx, my);
  if (activityPanel) activityPanel->UpdateActivities();
  // A result of -1 means the box is still unanswered. Answer 0 confirms; every other answer just
  // closes the box.
  if (abandonBox && abandonBox->result != -1) {
    // The box asks about the quest that was selected when it opened.
    if (abandonBox->result == 0) SendAbandon(abandonQuest);
    MsgBox::Destroy(abandonBox);
    abandonBox = nullptr;
  }
}

void NewQuestListMenu::ToggleWindow() {
  if (!form) return;
  if (open) {
    form->Close(true);
    open = 0;
    return;
  }
  form->Open(false);
  // Holds a 1-based position, so 0 can mean that no main quest is available; the loop ends at the
  // first one found.
  int mainAvailable = 0;
  for (size_t i = 0; i < available.size() && !mainAvailable; ++i)
    if (QuestType(available[i]->record) == 0) mainAvailable = static_cast<int>(i) + 1;
  const bool hint = g_mainMenu && g_mainMenu->QuestHintShown();
  if (hint) g_mainMenu->ShowQuestHint(false);
  // A visible quest hint leads straight to that main quest. Otherwise -2 picks a starting tab, the
  // available quests if no main quest is accepted, and other values restore the last selection.
  if (hint && mainAvailable) {
    SelectTab(3);
    Select(mainAvailable);
  } else if (selected == -2) {
    SelectTab(acceptedMain.empty() ? 3 : 1);
  } else {
    Select(selected);
  }
  open = 1;
}

void NewQuestListMenu::OpenWindow() {
  if (!form) return;
  form->Open(false);
  if (selected == -2)
    SelectTab(acceptedMain.empty() ? 3 : 1);
  else
    Select(selected);
  open = 1;
}

void NewQuestListMenu::Toggle() {
  if (NewQuestListMenu* w = Instance()) w->ToggleWindow();
}

void NewQuestListMenu::Open() {
  if (NewQuestListMenu* w = Instance()) w->OpenWindow();
}

void NewQuestListMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<NewQuestListMenu*>(user);
  if (!Clicked(e) || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (std::strncmp(n, "btn", 3) == 0) {
    // The digit after "btn" is the tab number, and SelectTab ignores anything outside 1 to 6.
    w->SelectTab(n[3] - '0');
    PlayUiSound(2);
  } else if (std::strcmp(n, "close") == 0 || std::strcmp(n, "close1") == 0) {
    w->open = 0;
    if (w->form) w->form->Close(true);
  } else if (std::strcmp(n, "exit") == 0) {
    Quest* q = w->SelectedEntry();
    if (!q) return;
    PlayUiSound(4);
    MsgBox::Destroy(w->abandonBox);
    w->abandonBox = MsgBox::Create("提示", "真的要放弃任务吗？", 2, 0);
    // The id is copied, as the selection may change or the quest may go while the box is open.
    w->abandonQuest = q->record->id;
  } else if (std::strcmp(n, "action") == 0) {
    ActivityMenu::Toggle(4, 0);
  } else if (std::strcmp(n, "follow") == 0) {
    if (Quest* q = w->SelectedEntry(); q && w->questPanel) {
      // PushQuest sets the tracked flag, and the two buttons are then swapped to match it.
      w->questPanel->PushQuest(q, 0);
      Show(w->form, "follow", false);
      Show(w->form, "nofollow", true);
    }
  } else if (std::strcmp(n, "nofollow") == 0) {
    if (Quest* q = w->SelectedEntry(); q && w->questPanel) {
      w->questPanel->PopQuest(q, 0);
      Show(w->form, "follow", true);
      Show(w->form, "nofollow", false);
    }
  }
}

void NewQuestListMenu::OnRow(ComponentEvent* e, void* user) {
  auto* w = static_cast<NewQuestListMenu*>(user);
  if (!Clicked(e) || !e->component || !w->currentList || w->currentList->empty()) return;
  int row = std::atoi(e->component->name);
  int before = w->selected;
  int wanted = (w->listBar ? w->listBar->position : 0) + row;
  int count = static_cast<int>(w->currentList->size());
  // A click below the last entry selects the last one: at scroll position 0, row 6 of a list of 4
  // gives 4.
  w->selected = std::min(wanted, count);
  Show(w->form, "dialogbox", true);
  Quest* q = w->SelectedEntry();
  w->SyncDetailButtons(q);
  w->ShowDetail();
  bool isSpecial = w->currentList == &w->special[0] || w->currentList == &w->special[1] || w->currentList == &w->special[2];
  if (isSpecial) Show(w->form, "exit", q->state == 1);
  uint32_t now = plat::TimeGetTime();
  // A click that changes the selection, or lands below the list, resets the timer and cannot start
  // a walk.
  if (w->selected != before || wanted > count) {
    w->lastRowClick = 0;
    return;
  }
  // Clicks on a selected row more than 500 ms apart only restart the timer. With the row selected
  // at 10000, a click at 10200 starts it and one at 10400 walks to the NPC.
  if (now - w->lastRowClick > 500) {
    w->lastRowClick = now;
    return;
  }
  bool accepted = w->currentList == &w->acceptedMain || w->currentList == &w->acceptedOther;
  // Accepted quests lead to the NPC who ends them, all others to the one who gives them.
  w->WalkToNpc(accepted ? q->record->turnInNpc : q->record->giverNpc);
}

void NewQuestListMenu::DrawTab(Component* c, int formX, int formY, int, void*) {
  // The last test demands a single digit, so a name such as btn10 is not taken for tab 1.
  if (!c || !c->name || std::strncmp(c->name, "btn", 3) != 0 || c->name[3] - '0' != currentTab || c->name[4]) return;
  if (c->sprite && c->sprite->frameCount > 2) ::DrawSpriteFrame(c->sprite, 2, formX + c->x, formY + c->y, 256, 0);
}

void NewQuestListMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<NewQuestListMenu*>(user);
  int row = std::atoi(c->name);
  char mark[16];
  std::snprintf(mark, sizeof mark, "questenter%d", row);
  // The mark is hidden first, so a row that has become empty or untracked does not keep an old
  // one.
  Show(w->form, mark, false);
  if (!w->currentList) return;
  int count = static_cast<int>(w->currentList->size());
  if (count > kRows && w->listBar) w->listBar->SetVisible(true);
  int p = w->listBar ? w->listBar->position : 0;
  if (p + row > count) return;
  Quest* q = (*w->currentList)[static_cast<size_t>(p + row - 1)];
  char title[100];
  // The title style follows the list: 1 for available quests, 3 for special[0], 2 for the other
  // special lists and 0 for accepted ones.
  int kind = w->currentList == &w->available ? 1 : w->currentList == &w->special[0] ? 3
             : (w->currentList == &w->special[1] || w->currentList == &w->special[2]) ? 2 : 0;
  if (p + row == w->selected) {
    // The selected row's bar, clipped to the row raised by two pixels.
    const int x = formX + c->x, y = formY + c->y;
    // For a row at y 100 with height 20 the clip runs from 98 to 117, which is again 20 lines,
    // moved up by 2.
    SetClipRect(x, y - 2, x + c->width - 1, y + c->height - 3);
    DrawSpriteFrame("MB_TASK_LINE.spr", 0, x, y - 2, 125);
    // Clipping is shared by all drawing, so the full screen must be restored before the title is
    // drawn.
    SetClipRect(0, 0, g_screenWidth - 1, g_screenHeight - 1);
  }
  if (g_smallFont && q->GetTitle(kind, title, sizeof title)) {
    if (p + row == w->selected) Font::SetColor(g_smallFont, 255, 255, 255);
    else Font::SetColor(g_smallFont, 255, 255, 0);
    ::DrawText(g_smallFont, formX + c->x, formY + c->y, 0, "%s", title);
  }
  if (q->tracked) Show(w->form, mark, true);
}

void NewQuestListMenu::ShowDetailGroup(bool shown) {
  for (const char* n : {"dialog", "dialogbox", "close1", "bar1", "up1", "down1", "if", "bar2", "up2", "down2"})
    Show(form, n, shown);
}

void NewQuestListMenu::DrawBox(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<NewQuestListMenu*>(user);
  bool isDialog = c->name && std::strcmp(c->name, "dialogbox") == 0;
  // With nothing selected the whole detail side is hidden, dialogbox included; Select and OnRow
  // make dialogbox visible again.
  if (isDialog && w->selected == -1) {
    if (Component* t = Find(w->form, "title")) t->SetCaption("", 1);
    w->ShowDetailGroup(false);
    Show(w->form, "exit", false), Show(w->form, "follow", false), Show(w->form, "nofollow", false);
    return;
  }
  if (isDialog) {
    w->ShowDetailGroup(true);
    // An accepted quest can always be abandoned; the special lists show
    // "exit" by their entry's state (row click, Select).
    const bool isSpecial = w->currentList == &w->special[0] || w->currentList == &w->special[1] ||
                           w->currentList == &w->special[2];
    if (w->currentList != &w->available && !isSpecial) Show(w->form, "exit", true);
  }
  // The same callback draws both boxes, and the component's name decides which text belongs to it.
  HyperTextBox* box = isDialog ? w->descBox : w->goalBox;
  if (box) box->Draw(formX + c->x, formY + c->y);
}

void NewQuestListMenu::OnBoxClick(ComponentEvent* e, void* user) {
  auto* w = static_cast<NewQuestListMenu*>(user);
  if (!e->component) return;
  if (WalkBlocked()) {
    ChatSystem::ShowSystemMessage("当前不可自动寻路", 5, 1);
    return;
  }
  if (!Clicked(e)) return;
  bool isDialog = e->component->name && std::strcmp(e->component->name, "dialogbox") == 0;
  HyperTextBox* box = isDialog ? w->descBox : w->goalBox;
  if (!box) return;
  HyperTextSegment* s = box->HitTest(HyperTextBox::kLinks, e->x, e->y);
  if (!s || !g_character) return;
  if (s->kind == 12) {
    WalkToPlace(s);
  } else if (s->kind == 13) {
    int32_t mapId = 0;
    GuideElement* el = FindMarker(s, &mapId);
    if (!el) return;
    // Markers with a flag are walked to at their exact point and never name an NPC to speak to.
    const bool flagged = el->extra != 0;
    if (AutoFight::IsRunning()) {
      if (ActionMode* control = AutoPlayControl()) control->SetStartPosition(mapId, el->x, el->y);
    } else if (isDialog) {
      // Links in the description use TravelTo, while those in the goals use AutoPathTo. In both
      // cases the NPC is noted only if the trip starts.
      if (g_character->TravelTo(mapId, el->x, el->y, nullptr, true)) TargetMarker(el);
    } else if (flagged) {
      g_character->AutoPathTo(mapId, el->x, el->y, nullptr);
    } else {
      GeoPoint spot{el->x, el->y};
      g_character->FindFreeSpotNear(mapId, &spot);
      if (g_character->AutoPathTo(mapId, spot.x, spot.y, nullptr)) TargetMarker(el);
    }
    // A marker link closes the window, whereas a place link leaves it open. Clearing open makes
    // the next toggle show the window again.
    if (w->form) w->form->Close(true);
    w->open = 0;
  }
}
