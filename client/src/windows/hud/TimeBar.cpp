/*
 * Runs the casting bar and the HUD's cast state around it. MainMenu::BeginCast turns a cast kind
 * and id into a caption and a time and starts the bar; CancelCast stops it and EndCast finishes
 * it, and both clear the casting flag. While the bar runs, DrawFill is hooked to its components
 * and works out the filled width from the clock at each draw. Nothing here ends a cast when the
 * fill is complete, so the HUD must call EndCast or CancelCast.
 */
#include "client/src/windows/hud/TimeBar.h"

#include "client/src/core/AppState.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {
void TimeBarHook(TimeBar* t, bool on) {
  if (t->bar) t->bar->SetDrawCallback(on ? TimeBar::DrawFill : nullptr, on ? t : nullptr);
  if (t->bar1) t->bar1->SetDrawCallback(on ? TimeBar::DrawFill : nullptr, on ? t : nullptr);
}
}  // namespace

// A form that isn't found leaves the form and its components null. The object is returned all the
// same, and the other methods test each pointer before using it.
TimeBar* TimeBar::Create(const char* formName, const char* barName, const char* bar1Name, const char* captionName) {
  auto* t = new TimeBar();
  InterfaceManager* ui = InterfaceManager::Instance();
  t->form = ui ? ui->GetForm(formName) : nullptr;
  if (t->form) {
    t->bar = t->form->GetComponent(barName);
    t->bar1 = t->form->GetComponent(bar1Name);
    t->name = t->form->GetComponent(captionName);
  }
  TimeBarHook(t, true);
  if (t->name) t->name->outlineStyle = 1;
  return t;
}

void TimeBar::Destroy(TimeBar* t) {
  if (!t) return;
  // The components keep t as their callback argument, so the hooks must go before the object does.
  TimeBarHook(t, false);
  delete t;
}

void TimeBar::Start(const char* caption, int32_t durationMs, int32_t castId, int32_t castKind) {
  start = plat::TimeGetTime();
  if (start == 0) start = 1;  // 0 means idle
  duration = durationMs;
  id = castId;
  kind = castKind;
  if (bar) bar->SetVisible(true);
  if (bar1) bar1->SetVisible(false);
  // Stop and Finish take the draw hooks off, so each start has to set them again.
  TimeBarHook(this, true);
  if (name) name->SetCaption(caption ? caption : "", 1);
  if (form) form->Open(false);
}

void TimeBar::Stop() {
  if (g_character) g_character->castLock = 0;
  if (bar) bar->SetVisible(false);
  if (bar1) bar1->SetVisible(true);
  TimeBarHook(this, false);
  duration = 0;
  start = 0;
  if (form) form->Close(false);
}

void TimeBar::Finish() {
  Character* c = g_character;
  if (kind == 0) {
    // A skill with a use count gets its uses and their period again.
    SkillRecord* skill = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(id)) : nullptr;
    // The use count lives in the skill table, but the remaining uses belong to the character's
    // learned entry, so both must be found.
    LearnedSkill* learned =
        c && c->learnedSkills ? FindLearnedSkill(c->learnedSkills, static_cast<uint16_t>(id)) : nullptr;
    if (skill && learned) {
      if (const uint32_t uses = skill->UseCount(); uses > 0) {
        learned->charge = static_cast<uint16_t>(uses);
        learned->chargeTime = plat::TimeGetTime() + skill->UsePeriod();
        delete c->movePath;
        c->movePath = nullptr;
      }
      // The casting flag goes first: while it is set the hero keeps its action.
      c->castLock = 0;
      if (c->hero) c->hero->SetAction(0);
    }
  } else if (c && c->hero) {
    c->hero->SetAction(0);
  }
  start = 0;
  duration = 0;
  id = 0;
  kind = 0;
  TimeBarHook(this, false);
  if (form) form->Close(false);
}

double TimeBar::Progress() const {
  // The 1.0 added to the duration avoids a division by zero. With a duration of 2000, 1000 ms
  // after the start gives 1000 / 2001, just under one half.
  double p = static_cast<double>(plat::TimeGetTime() - start) / (static_cast<double>(duration) + 1.0);
  return p > 1.0 ? 1.0 : p;
}

void TimeBar::DrawFill(Component* c, int formX, int formY, int, void* user) {
  auto* t = static_cast<TimeBar*>(user);
  int x = formX + c->x, y = formY + c->y;
  if (!c->sprite) {
    if (!g_smallFont) return;
    uint16_t colour = g_smallFont->color;
    uint8_t outline = g_smallFont->outline;
    DrawText(g_smallFont, x, y, 100, "%s", "spr not found!");
    g_smallFont->color = colour;
    g_smallFont->outline = outline;
    return;
  }
  double progress = t && t->start ? t->Progress() : 0.0;
  // The sprite is drawn whole and the clip cuts it: at a width of 200 and a progress of 0.25, only
  // the left 50 pixels show.
  SetClipRect(x, y, x + static_cast<int>(c->width * progress), y + c->height);
  DrawSpriteFrame(c->sprite, 0, x, y, 256, 0);
  // The clip applies to later drawing too, so it is opened to the whole screen again.
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
}

void MainMenu::BeginCast(int castId, int castKind) {
  MainMenu* m = g_mainMenu;
  if (!m) return;
  if (m->casting) CancelCast();
  const char* caption = nullptr;
  int32_t ms = -1;
  switch (castKind) {
    case 0:
    case 2: {
      SkillRecord* skill = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(castId)) : nullptr;
      if (skill) {
        caption = skill->name;
        ms = castKind == 2 ? 4000 : (skill->castTime ? static_cast<int32_t>(skill->castTime) : -1);
      }
      break;
    }
    case 1:
    case 3: {
      // An item's cast time is its template's plain ReadyTime value.
      const ItemTemplate* item = castId >= 0 && castId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(castId)) : nullptr;
      if (item) {
        caption = item->Name;
        ms = castKind == 3 ? 2000 : (item->ReadyTime > 0 ? item->ReadyTime : -1);
      }
      break;
    }
    case 4: caption = "", ms = 2000; break;
    case 5: caption = "", ms = 10000; break;
    case 6: caption = "复活宠物", ms = 3000; break;
    default: break;
  }
  // A time of -1 means no bar: an unknown id, or a skill or item without a cast time. Kinds 4 and
  // up have no skill or item behind them and store id 0.
  if (ms >= 0 && m->timeBar) m->timeBar->Start(caption, ms, castKind >= 4 ? 0 : castId, castKind);
  // Set even when no bar was started, so the next BeginCast cancels this cast first.
  m->casting = true;
}

void MainMenu::CancelCast() {
  MainMenu* m = g_mainMenu;
  if (!m) return;
  if (m->timeBar) m->timeBar->Stop();
  m->casting = false;
  if (g_character) {
    // Cancelling also drops the attack target and the path, so the character doesn't carry on with
    // what led to the cast.
    g_character->ClearAttackTarget();
    delete g_character->movePath;
    g_character->movePath = nullptr;
  }
}

void MainMenu::EndCast() {
  MainMenu* m = g_mainMenu;
  if (!m) return;
  if (m->timeBar) m->timeBar->Finish();
  m->casting = false;
}
