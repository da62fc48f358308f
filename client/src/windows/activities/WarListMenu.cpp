/*
 * Keeps one participant list per battle force from the 108 messages and shows one of them at a
 * time as scrollable name rows. OnPacket edits the lists and redraws through RefreshNames, which
 * the tabs and the scroll bar also use, so the shared tab and position decide what the rows show.
 * SetBattle has to run before 108/9 records arrive, because forceCount is 0 until then and records
 * for a force outside it are dropped. The static functions reach the lists through
 * WarMenu::Current.
 */
#include "client/src/windows/activities/WarListMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/data/BaseColor.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/chat/ChatTraffic.h"

WarListMenu* WarListMenu::Create() {
  auto* w = new WarListMenu();
  w->form = war::FindForm("warlist");
  if (!w->form) return w;
  w->bar = CreateScrollBar(w->form, "up", "down", "bar", "barbak", true, 0, 10);
  if (w->bar) {
    w->bar->changeCallback = OnScroll;
    w->bar->changeUser = w;
  }
  if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(OnButton, w);
  for (int d = 1; d <= 5; ++d)
    if (Component* c = war::Findf(w->form, "list%d-%d", d, 2)) c->SetEventCallback(OnButton, w);
  for (int d = 1; d <= kRows; ++d)
    if (Component* c = war::Findf(w->form, "name%d", d)) {
      c->SetEventCallback(OnButton, w);
      c->SetWheelTarget(w->bar);
    }
  for (int d = 1; d <= 5; ++d)
    for (int k = 1; k <= 2; ++k) war::Show(war::Findf(w->form, "list%d-%d", d, k), false);
  return w;
}

// The form is closed rather than deleted here, so callbacks that still point at this window are
// cleared before the delete.
void WarListMenu::Destroy(WarListMenu* w) {
  if (!w) return;
  if (w->form) {
    w->form->Close(true);
    for (int i = 0; i < w->form->ComponentCount(); ++i) {
      Component* c = w->form->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
    }
  }
  if (w->bar) w->bar->Free();
  delete w;
}

// Camps 7 to 11 stand for forces 0 to 4: camp 8 gives lists[1], but only in a battle with at least
// two forces. Other camps, or no hero, give null.
const std::vector<WarListMenu::Participant>* WarListMenu::OwnSide() const {
  if (!g_character || !g_character->hero) return nullptr;
  const int side = static_cast<int>(g_character->hero->m_camp) - 7;
  if (side < 0 || side >= forceCount || side > 4) return nullptr;
  return &lists[side];
}

bool WarListMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 108) return false;
  const size_t length = war::PayloadLength(frame);
  const uint8_t* body = FrameBody(frame);
  const uint8_t sub = FrameSub(frame);
  if (sub == 9 && length >= 4) {
    // The count is held to the records the payload carries.
    size_t count = GetU32(body);
    // Whole records only: a payload of 150 bytes holds (150 - 4) / 70 = 2, whatever larger count
    // it claims, so no read goes past its end.
    if (count > (length - 4) / kRecordBytes) count = (length - 4) / kRecordBytes;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* r = body + 4 + i * kRecordBytes;
      Participant p;
      p.id = GetU32(r);
      std::memcpy(p.name, r + 4, sizeof p.name - 1);  // the name ends within its field
      p.level = r[68];
      p.force = r[69];
      if (p.force < forceCount && p.force < 5) {
        lists[p.force].push_back(p);
        RefreshNames(position);
      }
    }
  } else if (sub == 10 && length >= 4) {
    const uint32_t id = GetU32(body);
    for (auto& list : lists) {
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
          list.erase(list.begin() + static_cast<long>(i));
          RefreshNames(position);
          return false;
        }
    }
  } else if (sub == 18 && length >= 4) {
    // Positions apply to the hero's own side; ids that its list lacks are skipped. A record takes
    // 12 bytes, so 28 payload bytes carry (28 - 4) / 12 = 2.
    auto* own = const_cast<std::vector<Participant>*>(OwnSide());
    if (!own) return false;
    size_t count = GetU32(body);
    if (count > (length - 4) / 12) count = (length - 4) / 12;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* r = body + 4 + i * 12;
      const uint32_t id = GetU32(r);
      for (Participant& p : *own)
        if (p.id == id) {
          p.x = static_cast<int32_t>(GetU32(r + 4));
          p.y = static_cast<int32_t>(GetU32(r + 8));
          break;
        }
    }
  }
  return false;
}

void WarListMenu::SetBattle(uint16_t id) {
  if (id != 0) {
    const BattleRecord* r = war::FindBattle(id);
    // An unknown id returns before anything is changed, so the earlier battle, tabs and force
    // count stay.
    if (!r) {
      war::ShowTableError();
      return;
    }
    forceCount = r->forceCount < 0 ? 0 : (r->forceCount > 5 ? 5 : r->forceCount);
  } else {
    forceCount = 0;
  }
  battlefield = id;
  // All tabs are hidden first because ShowTabs touches just the first forceCount: going from five
  // forces to two would otherwise leave tabs 3 to 5 on screen.
  for (int d = 1; d <= 5; ++d)
    for (int k = 1; k <= 2; ++k) war::Show(war::Findf(form, "list%d-%d", d, k), false);
  tab = 0;
  ShowTabs();
  RefreshNames(0);
}

void WarListMenu::Reset() {
  for (auto& list : lists) list.clear();
  battlefield = 0;
  tab = 0, position = 0, forceCount = 0;
}

void WarListMenu::Update(int mouseX, int mouseY) {
  if (bar && form && form->open) bar->Update(mouseX, mouseY);
}

void WarListMenu::Toggle() {
  if (!form) return;
  if (form->open)
    form->Close(false);
  else
    form->Open(false);
}

// Component 2 of a tab carries the click callback and is hidden for the current tab, which leaves
// component 1 to mark it. With tab = 1, list2-2 hides and list1-2 shows.
void WarListMenu::ShowTabs() {
  for (int i = 1; i <= forceCount; ++i) {
    war::Show(war::Findf(form, "list%d-%d", i, 1), true);
    war::Show(war::Findf(form, "list%d-%d", i, 2), i != tab + 1);
  }
}

void WarListMenu::RefreshNames(int p) {
  position = p;
  const std::vector<Participant>& list = lists[tab >= 0 && tab < 5 ? tab : 0];
  for (int r = 1; r <= kRows; ++r) {
    Component* c = war::Findf(form, "name%d", r);
    if (!c) continue;
    // Row 1 shows the entry at p: with p = 5 the 18 rows cover entries 5 to 22, and rows past the
    // end of the list are blanked.
    const long i = static_cast<long>(p) + r - 1;
    if (i >= 0 && i < static_cast<long>(list.size()))
      c->SetCaptionF(1, "%s  %d级", list[i].name, list[i].level);
    else
      c->SetCaption("", 1);
  }
}

void WarListMenu::OnScroll(int p, void* user) { static_cast<WarListMenu*>(user)->RefreshNames(p); }

void WarListMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* w = static_cast<WarListMenu*>(user);
  const char* name = e->component->name ? e->component->name : "";
  int d = 0;
  if (std::strcmp(name, "close") == 0) {
    w->form->Close(true);
    WarSystemMenu::Toggle();
  } else if (std::sscanf(name, "list%d-2", &d) == 1) {
    if (d - 1 >= 0 && d - 1 <= 4) w->tab = d - 1;
    w->ShowTabs();
    w->RefreshNames(0);
  } else if (std::strncmp(name, "name", 4) == 0) {
    // The caption reads name, two spaces, level, so its first word becomes the whisper's target;
    // blank rows stop at the empty caption. The width 255 leaves room for the terminator.
    const char* caption = e->component->Caption();
    char first[256] = {}, rest[256] = {};
    if (caption[0] && std::sscanf(caption, "%255s %255s", first, rest) >= 1)
      if (ChatTraffic* chat = ChatTraffic::Instance()) chat->StartWhisper(first);
  }
}

bool WarListMenu::IsActive() { return WarMenu::InBattle(); }

bool WarListMenu::IsComrade(uint32_t id) {
  WarMenu* owner = WarMenu::Current();
  if (!owner || !owner->listMenu || !g_character || id == g_character->id) return false;
  const std::vector<Participant>* own = owner->listMenu->OwnSide();
  if (!own) return false;
  for (const Participant& p : *own)
    if (p.id == id) return true;
  return false;
}

void WarListMenu::DrawComrades(const BigMapMenu* view, int originX, int originY, std::string* tooltip) {
  WarMenu* owner = WarMenu::Current();
  if (!owner || !owner->listMenu || !view) return;
  const std::vector<Participant>* own = owner->listMenu->OwnSide();
  if (!own) return;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  for (const Participant& p : *own) {
    // A non-null list implies g_character, since OwnSide checks it.
    if (p.id == g_character->id) continue;
    int px = 0, py = 0;
    view->MapToView(p.x, p.y, &px, &py);
    if (view->markerSprite) DrawSpriteFrame(view->markerSprite, 4, originX + px, originY + py, 256, 0);
    // Up to 3 pixels away on both axes counts as near: a marker at 100 answers to a mouse at 97 to
    // 103. Markers that overlap each append their name.
    if (tooltip && std::abs(originX + px - mx) < 4 && std::abs(originY + py - my) < 4) {
      *tooltip += "\x01(0,255,255)";
      *tooltip += p.name;
      *tooltip += "\n\x01(255,255,255)[战友]\n\n";
    }
  }
}
