/*
 * Puts check boxes, radio buttons, sliders, tabs and a countdown onto existing interface
 * components. Each control hands its components static hooks plus a pointer to itself (radio
 * buttons use a small record), so the control must keep its address while those components can
 * still fire. Events change the control's state, and the draw hooks read that state back when the
 * form is painted. Slider input from track, thumb and arrows ends in SetValue, and tab presses end
 * in PageGroup::Select, so clamping, visuals and callbacks stay in one place.
 */
#include "client/src/ui/Widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {
// Loads a sprite on first use and keeps it for the rest of the run. The tried flag remembers a
// failed load too, so a missing file is not looked for again on every draw. A name outside the
// table gives null.
Sprite* SharedSprite(const char* name) {
  struct Entry {
    const char* name;
    Sprite* sprite;
    bool tried;
  };
  static Entry entries[] = {{"BT_GAMESYS_CHECK.spr", nullptr, false},
                            {"BT_AUTO_CHOOSE.spr", nullptr, false}};
  for (Entry& e : entries) {
    if (strcmp(e.name, name) != 0) continue;
    if (!e.tried) {
      e.sprite = LoadSprite(name, false);
      e.tried = true;
    }
    return e.sprite;
  }
  return nullptr;
}

// 255 and above become 256, while lower values pass unchanged, so 254 stays 254.
int Alpha256(int a) { return a >= 255 ? 256 : a; }

// ---- check button and radio group

void CheckEvent(ComponentEvent* e, void* user) {
  auto* b = static_cast<CheckButton*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && b->enabled) {
    b->checked = !b->checked;
    if (b->changeCallback) b->changeCallback(b);
  }
  // The hook runs after the toggle and so sees the new state; it also gets clicks on a disabled
  // button.
  if (b->eventHook) b->eventHook(e, b);
}

void CheckDraw(Component* c, int fx, int fy, int alpha, void* user) {
  auto* b = static_cast<CheckButton*>(user);
  Sprite* s = SharedSprite("BT_GAMESYS_CHECK.spr");
  // Frames 0 and 2 are the ones drawn, so the sprite needs at least three frames.
  if (s && s->frameCount > 2) DrawSpriteFrame(s, b->checked ? 2 : 0, fx + c->x, fy + c->y, Alpha256(alpha), 0);
}

// The user value of one radio component: the group alone would not tell which button fired.
// RadioGroup allocates these and frees them in its destructor.
struct RadioButton {
  RadioGroup* group;
  int index;
  Component* component;
};

void RadioEvent(ComponentEvent* e, void* user) {
  auto* r = static_cast<RadioButton*>(user);
  // The old button needs no clearing, because RadioDraw compares each index with the group's
  // selected one.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) r->group->selected = r->index;
  if (r->group->eventHook) r->group->eventHook(e, r->group);
}

void RadioDraw(Component* c, int fx, int fy, int alpha, void* user) {
  auto* r = static_cast<RadioButton*>(user);
  Sprite* s = SharedSprite("BT_AUTO_CHOOSE.spr");
  if (s && s->frameCount > 2)
    DrawSpriteFrame(s, r->group->selected == r->index ? 2 : 0, fx + c->x, fy + c->y, Alpha256(alpha), 0);
}

// ---- slider

int AlongTrack(const SliderBar* s, const Component* c) { return s->vertical ? c->y : c->x; }

void SliderTrackEvent(ComponentEvent* e, void* user) {
  auto* s = static_cast<SliderBar*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int p = s->vertical ? e->y : e->x;
  int span = s->trackSize - s->thumbSize;
  int along = p - s->thumbSize / 2;
  // The click is taken as the middle of the thumb. With a track of 120, a thumb of 20 and a
  // maximum of 100, a click at 60 gives 60 - 10 = 50, then 50 * 100 / 100 = 50. A click near the
  // far end can exceed the maximum, which SetValue clamps.
  s->SetValue(along <= 0 || span <= 0 ? 0 : along * s->maximum / span);
}

void SliderThumbEvent(ComponentEvent* e, void* user) {
  auto* s = static_cast<SliderBar*>(user);
  InterfaceManager* m = g_interfaceManager;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    s->dragging = 1;
    // Restarting the draw clock keeps the first draw after the press from seeing an old gap and
    // dropping the drag.
    s->lastDrawTime = static_cast<int>(plat::TimeGetTime());
    if (m) m->BeginCapture(s->thumb->form, s->thumb);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    s->dragging = 0;
    if (m) m->EndCapture();
  }
}

// A drag is followed here, once per draw, by polling the mouse instead of waiting for move events.
void SliderThumbDraw(Component*, int fx, int fy, int, void* user) {
  auto* s = static_cast<SliderBar*>(user);
  int now = static_cast<int>(plat::TimeGetTime());
  // More than 200 ms without a draw ends the drag, so a thumb that was not being drawn does not
  // resume following the mouse.
  if (now - s->lastDrawTime > 200) s->dragging = 0;
  s->lastDrawTime = now;
  if (!s->dragging) return;
  int mx, my;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  // Screen position less the form's origin, the track's start and half a thumb gives the distance
  // travelled along the track.
  int pos = (s->vertical ? my - fy : mx - fx) - AlongTrack(s, s->track) - s->thumbSize / 2;
  if (pos < 0) pos = 0;
  int span = s->trackSize - s->thumbSize;
  s->SetValue(span > 0 ? pos * s->maximum / span : 0);
}

void SliderArrowEvent(ComponentEvent* e, void* user) {
  auto* s = static_cast<SliderBar*>(user);
  // A step of 0 switches the arrows off; otherwise a click moves the value by 1 and SetValue stops
  // it at either end.
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || s->step == 0) return;
  if (e->component == s->minus) s->SetValue(s->value - 1);
  if (e->component == s->plus) s->SetValue(s->value + 1);
}

// ---- page group

// The interface's click, entry 2 of the sound list.
constexpr int kTabClickSound = 2;

void TabEvent(ComponentEvent* e, void* user) {
  auto* g = static_cast<PageGroup*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !g->sound) return;
  if (g_soundList[kTabClickSound]) SoundManager::GetInstance()->PlaySound(g_soundList[kTabClickSound], 255, 0, 0, 0);
  g->SelectByComponent(e->component);
}

// ---- countdown

void CountdownExit(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<CountdownBar*>(user)->Stop();
}
}  // namespace

// Null becomes an empty text, and going through "%s" keeps percent signs in the text literal.
void WidgetBase::SetText(const char* text) { snprintf(text_, sizeof text_, "%s", text ? text : ""); }

CheckButton::CheckButton(Component* c) : component(c) {
  if (!c) return;
  c->SetEventCallback(CheckEvent, this);
  c->SetDrawCallback(CheckDraw, this);
}

CheckButton::~CheckButton() = default;

RadioGroup::RadioGroup(int n, Component** components) : count(n) {
  buttons = PtrArray::Create();
  for (int i = 0; i < n; ++i) {
    // A record is made even for a null component, so the position in buttons equals the button's
    // index.
    auto* r = new RadioButton{this, i, components ? components[i] : nullptr};
    PtrArray::Add(buttons, r);
    if (r->component) {
      r->component->SetEventCallback(RadioEvent, r);
      r->component->SetDrawCallback(RadioDraw, r);
    }
  }
}

RadioGroup::~RadioGroup() {
  for (int i = 0; i < buttons->count; ++i) delete static_cast<RadioButton*>((*buttons)[i]);
  PtrArray::Free(buttons);
}

SliderBar::SliderBar(Component* trackC, Component* thumbC, bool v) : vertical(v ? 1 : 0), thumb(thumbC), track(trackC) {
  if (thumb) thumbSize = vertical ? thumb->height : thumb->width;
  if (track) trackSize = vertical ? track->height : track->width;
  if (track) track->SetEventCallback(SliderTrackEvent, this);
  if (thumb) {
    thumb->SetEventCallback(SliderThumbEvent, this);
    thumb->SetDrawCallback(SliderThumbDraw, this);
  }
}

SliderBar::~SliderBar() = default;

// Every change of value comes through here. For a track of 120 starting at 10, a thumb of 20 and a
// maximum of 100, value 50 puts the thumb at 50 + 10 + 10 = 70, the mouse position that
// SliderThumbDraw turns back into 50. A maximum of 0 forces the value to 0 and skips the division.
// The callback runs even when the value is unchanged, so a drag calls it on each draw.
void SliderBar::SetValue(int v) {
  value = std::clamp(v, 0, static_cast<int>(maximum));
  if (thumb && track && maximum) {
    int p = (trackSize - thumbSize) * value / maximum + AlongTrack(this, track) + thumbSize / 2;
    if (vertical)
      thumb->y = p;
    else
      thumb->x = p;
  }
  if (label) label->SetCaptionF(1, "%d", value);
  if (changeCallback) changeCallback(static_cast<uint16_t>(value));
}

void SliderBar::SetArrowButtons(Component* m, Component* p) {
  minus = m, plus = p;
  if (m) m->SetEventCallback(SliderArrowEvent, this);
  if (p) p->SetEventCallback(SliderArrowEvent, this);
}

PageGroup::PageGroup(int n, Component** normal, Component** selected) : count(std::min(n, kMaxPages)) {
  for (int i = 0; i < count; ++i) {
    normalTabs[i] = normal ? normal[i] : nullptr;
    selectedTabs[i] = selected ? selected[i] : nullptr;
    if (normalTabs[i]) {
      normalTabs[i]->SetEventCallback(TabEvent, this);
      normalTabs[i]->SetVisible(true);
    }
    if (selectedTabs[i]) selectedTabs[i]->SetVisible(false);
  }
  // No callback can be set yet, so this first selection is silent; an owner that wants it reported
  // calls Notify after SetCallback. A null first tab leaves current at -1.
  if (count > 0) SelectByComponent(normalTabs[0]);
}

PageGroup::~PageGroup() = default;

// The old tab gets its normal look back before the new one is marked. A page out of range leaves
// current as it was, with no tab marked as selected.
void PageGroup::Select(int page, bool notify) {
  if (current >= 0 && current < count) {
    if (normalTabs[current]) normalTabs[current]->SetVisible(true);
    if (selectedTabs[current]) selectedTabs[current]->SetVisible(false);
  }
  if (page >= 0 && page < count) current = page;
  if (current >= 0 && current < count && current == page) {
    if (normalTabs[current]) normalTabs[current]->SetVisible(false);
    if (selectedTabs[current]) selectedTabs[current]->SetVisible(true);
  }
  if (notify && changeCallback) changeCallback(current, changeUser);
}

void PageGroup::SelectByComponent(Component* tab) {
  for (int i = 0; i < count; ++i)
    if (tab && normalTabs[i] == tab) {
      // Selected without notifying, since Notify below reports once, also when no tab matched.
      Select(i, false);
      break;
    }
  Notify();
}

void PageGroup::Notify() {
  if (changeCallback) changeCallback(current, changeUser);
}

void PageGroup::ShowTab(int page, bool visible) {
  if (page < 0 || page >= count) return;
  if (selectedTabs[page]) selectedTabs[page]->SetVisible(visible);
  if (page != current && normalTabs[page]) normalTabs[page]->SetVisible(visible);
}

CountdownBar::CountdownBar(void (*end)(CountdownBar*)) { Init(end); }

void CountdownBar::Init(void (*end)(CountdownBar*)) {
  endCallback = end;
  form = g_interfaceManager ? g_interfaceManager->GetForm("jingdubar") : nullptr;
  bar = form ? CreateProgressBar(form, "bar", MakeColor(0, 0, 255), false) : nullptr;
  if (form)
    if (Component* exit = form->GetComponent("exit")) exit->SetEventCallback(CountdownExit, this);
  seconds = 5;
  barMaximum = barValue = 5;
  lastStep = 0;
  owner = 0;
  // The bar is given the addresses of these members, so later writes to barValue are what move it,
  // and this object must not be moved while the bar exists.
  if (bar) bar->Bind(&barMaximum, &barValue);
  running = 0;
}

void CountdownBar::Start(const char* text) {
  if (form) {
    lastStep = plat::TimeGetTime();
    seconds = 5;
    barMaximum = barValue = 5;
    if (Component* t = form->GetComponent("time")) t->SetCaption(text, 0);
    form->Open(false);
    running = 1;
  }
  if (g_interfaceManager) g_interfaceManager->Lock();
}

// Takes at most one step per call, once more than 1000 ms have passed; a late call does not catch
// up on missed seconds. The unsigned difference stays right when the clock wraps. From 5, the
// fifth step reaches 0, empties the bar and runs the end callback before unlocking the interface.
void CountdownBar::Tick() {
  uint32_t now = plat::TimeGetTime();
  if (now - lastStep <= 1000) return;
  lastStep = now;
  --seconds;
  if (seconds > 0) {
    barValue = static_cast<uint32_t>(seconds);
    return;
  }
  barValue = 0;
  if (endCallback) endCallback(this);
  if (g_interfaceManager) g_interfaceManager->Unlock();
}

void CountdownBar::Stop() {
  if (!form) return;
  running = 0;
  form->Close(true);
  // Refilled here so the form does not show the old remainder when it next opens.
  seconds = 5;
  barMaximum = barValue = 5;
  if (g_interfaceManager) g_interfaceManager->Unlock();
}

void CountdownBar::Destroy() {
  Stop();
  if (bar) bar->Free();
  // Cleared so that a second Destroy does not free the bar again.
  bar = nullptr;
}
