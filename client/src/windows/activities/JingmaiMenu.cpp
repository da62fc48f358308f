/*
 * Shows one meridian per tab: its picture, its acupoints and a mark on those that are set in
 * marks. The selected tab is the index into the meridian table, and every step looks the record up
 * again through MeridianAt. Create or a tab change runs Layout, which moves the point components
 * over the picture; their draw callbacks then decide on each mark. The "btn" buttons lead over to
 * the skills window.
 */
#include "client/src/windows/activities/JingmaiMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/ItemConfig.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/SkillsMenu.h"

namespace {

// Null for a missing table or a tab without a record, so there may be more tabs than records. The
// pointer refers into the table and is not the caller's to free.
const MeridianRecord* MeridianAt(int tab) {
  MeridianConfig* table = MeridianConfig::Instance();
  if (!table || tab < 0 || tab >= static_cast<int>(table->records.size())) return nullptr;
  return &table->records[static_cast<size_t>(tab)];
}

}  // namespace

JingmaiMenu* JingmaiMenu::Create() {
  auto* w = new JingmaiMenu();
  Form* f = w->form = hud::FindForm("jingmai");
  if (!f) return w;
  Component* normal[kTabs] = {}, *chosen[kTabs] = {};
  for (int n = 1; n <= kTabs; ++n) {
    normal[n - 1] = hud::FindComponentF(f, "m%da", n);
    chosen[n - 1] = hud::FindComponentF(f, "m%db", n);
  }
  w->tabs = new PageGroup(kTabs, normal, chosen);
  // The first tab is chosen before the callback is set, and Layout is called at the end of Create,
  // when the points have been found.
  w->tabs->Select(0, false);
  w->tabs->SetCallback(OnTab, w);
  // A missing point leaves null in its slot, which Layout skips.
  for (int n = 1; n <= kPoints; ++n)
    if ((w->points[n - 1] = hud::FindComponentF(f, "x%d", n))) w->points[n - 1]->SetDrawCallback(DrawPoint, w);
  if (Component* c = f->GetComponent("jingmaitu")) c->SetDrawCallback(DrawPicture, w);
  activity::Hook(f, "close", OnEvent, w);
  for (int n = 1; n <= 5; ++n)
    if (Component* c = hud::FindComponentF(f, "btn%d", n)) c->SetEventCallback(OnEvent, w);
  w->Layout();
  return w;
}

void JingmaiMenu::Destroy(JingmaiMenu* w) {
  if (!w) return;
  if (w->form) {
    // The tab buttons were handed to the PageGroup, so their event callbacks are cleared before
    // the group is deleted below.
    for (int n = 1; n <= kTabs; ++n)
      for (const char* fmt : {"m%da", "m%db"})
        if (Component* c = hud::FindComponentF(w->form, fmt, n)) c->SetEventCallback(nullptr, nullptr);
    activity::Unhook(w->form, w);
  }
  delete w->tabs;
  FreeSprite(w->markSprite);
  FreeSprite(w->picture);
  delete w;
}

void JingmaiMenu::Close() {
  if (form) form->Close(true);
}

// Falls back to the first tab when there is no group or nothing is selected.
int JingmaiMenu::Tab() const { return tabs && tabs->current >= 0 ? tabs->current : 0; }

void JingmaiMenu::Layout() {
  // All points are hidden first. Otherwise, going from a meridian with 20 points to one with 12
  // would leave points 13 to 20 on screen.
  for (Component* c : points)
    if (c) c->SetVisible(false);
  const MeridianRecord* m = MeridianAt(Tab());
  Component* picture = form ? form->GetComponent("jingmaitu") : nullptr;
  if (!m || !picture) return;
  for (size_t i = 0; i < m->points.size() && i < static_cast<size_t>(kPoints); ++i) {
    Component* c = points[i];
    if (!c) continue;
    // Table positions are relative to the picture: with the picture at x 40, a point at 15 lands
    // at 55.
    c->x = picture->x + m->points[i].x;
    c->y = picture->y + m->points[i].y;
    c->SetVisible(true);
  }
}

bool JingmaiMenu::PointMarked(int n) const {
  const MeridianRecord* m = MeridianAt(Tab());
  if (!m || n < 1 || n > static_cast<int>(m->points.size())) return false;
  // n counts from 1 within this meridian, while index is the point's number in the whole table,
  // and marks is ordered by the latter.
  const int index = m->points[static_cast<size_t>(n - 1)].index;
  // The marks cover the first 76 acupoints of the table; later ones show none.
  return index >= 0 && index < kMarks && marks[index] != 0;
}

void JingmaiMenu::OnTab(int, void* user) { static_cast<JingmaiMenu*>(user)->Layout(); }

void JingmaiMenu::DrawPicture(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<JingmaiMenu*>(user);
  // Starts the count of drawn marks afresh each time the picture is drawn; DrawPoint adds to it.
  w->marksDrawn = 0;
  const MeridianRecord* m = MeridianAt(w->Tab());
  if (!m) return;
  // The picture is loaded again only when the tab brings another file name. The name is stored
  // even if loading fails, so a missing file is not tried at every draw.
  if (std::strcmp(w->pictureName, m->sprite) != 0) {
    FreeSprite(w->picture);
    w->picture = LoadSprite(m->sprite, false);
    std::snprintf(w->pictureName, sizeof w->pictureName, "%s", m->sprite);
  }
  if (w->picture && w->picture->frameCount > 0) DrawSpriteFrame(w->picture, 0, formX + c->x, formY + c->y, 256, 0);
}

void JingmaiMenu::DrawPoint(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<JingmaiMenu*>(user);
  // Skips the leading "x" of the name, so "x12" asks for point 12.
  if (!c->name || !w->PointMarked(std::atoi(c->name + 1))) return;
  // One sprite serves all points. It is loaded when the first mark is needed and freed in Destroy.
  if (!w->markSprite) w->markSprite = LoadSprite("BT_XUEWEI.spr", false);
  if (!w->markSprite || w->markSprite->frameCount < 1) return;
  DrawSpriteFrame(w->markSprite, 0, formX + c->x, formY + c->y, 256, 0);
  ++w->marksDrawn;
}

void JingmaiMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<JingmaiMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "close")) {
    w->Close();
    return;
  }
  if (std::strncmp(n, "btn", 3) != 0) return;
  // Buttons count from 1 and pages from 0, so "btn3" opens page 2.
  const int page = std::atoi(n + 3) - 1;
  SkillsMenu* skills = SkillsMenu::Instance();
  // The skills window takes over this window's position before it is shown, so it appears in the
  // same place.
  if (skills && skills->form && w->form) skills->form->SetPosition(w->form->x, w->form->y);
  if (skills) skills->Show(page, 0);
  w->Close();
}
