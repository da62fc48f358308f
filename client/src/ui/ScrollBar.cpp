/*
 * Builds scroll bars, progress bars and scrolling text areas on components a form already has, by
 * hooking their event, draw and update callbacks. A press on the thumb or an arrow records state
 * and takes the mouse capture; the form's update callback then calls ScrollBar::Update, which does
 * the dragging and the repeated steps. Both end in a new position, a moved thumb and a call of
 * changeCallback. A text area puts its own update callback in place of its bar's, passes the mouse
 * on, and shifts its text by the bar's position when it draws.
 */
#include "client/src/ui/ScrollBar.h"

#include <algorithm>
#include <cstdio>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {
void BarUpdate(Form*, int mx, int my, void* user, InputEvent*) { static_cast<ScrollBar*>(user)->Update(mx, my); }

void ThumbEvent(ComponentEvent* e, void* user) {
  auto* bar = static_cast<ScrollBar*>(user);
  InterfaceManager* m = g_interfaceManager;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    bar->dragging = 1;
    // Update clears dragging whenever no capture is running, so without the capture taken here the
    // drag would end at the next update.
    if (m) m->BeginCapture(bar->thumb->form, bar->thumb);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    bar->dragging = 0;
    if (m) m->EndCapture();
  }
}

void ArrowEvent(ComponentEvent* e, void* user) {
  auto* bar = static_cast<ScrollBar*>(user);
  InterfaceManager* m = g_interfaceManager;
  bool up = e->component == bar->upButton;
  int& state = up ? bar->upState : bar->downState;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    // The first step comes at once with the press; state 1 and repeatTime then start the wait that
    // Update measures before it repeats the step.
    bar->SetPos(bar->position + (up ? -bar->step : bar->step));
    state = 1;
    bar->repeatTime = plat::TimeGetTime();
    bar->dragging = 0;
    if (m) m->BeginCapture(e->component->form, e->component);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    state = 0;
    bar->dragging = 0;
    if (m) m->EndCapture();
  }
}

void SetPart(Component* c, bool visible) {
  if (c) c->SetVisible(visible);
}

void DrawProgress(Component* c, int formX, int formY, int alpha, void* user) {
  auto* bar = static_cast<ProgressBar*>(user);
  if (!bar->form || !bar->form->open || !bar->maximum || !bar->value || *bar->maximum == 0) return;
  double ratio = static_cast<double>(*bar->value) / static_cast<double>(*bar->maximum);
  int px = formX + c->x, py = formY + c->y;
  int extent = bar->vertical ? c->height : c->width;
  // A value of 30 out of 40 on a width of 100 fills 75 pixels. A value above the maximum fills the
  // whole extent, while the text still shows the real number.
  int fill = std::clamp(static_cast<int>(ratio * extent), 0, extent);
  if (c->sprite) {
    // The sprite is drawn whole and cut by the clip rectangle, whose right and bottom edges are
    // inclusive. That rectangle is global, so it has to be put back for later drawing.
    ClipRect saved = g_clipRect;
    if (bar->vertical)
      SetClipRect(px, py + c->height - fill, px + c->width - 1, py + c->height - 1);
    else
      SetClipRect(px, py, px + fill - 1, py + c->height - 1);
    if (fill > 0) DrawSpriteFrame(c->sprite, 0, c->x + formX, c->y + formY, 256, 0);
    SetClipRect(saved.left, saved.top, saved.right, saved.bottom);
  } else if (fill > 0) {
    if (bar->vertical)
      for (int r = py + c->height - fill; r < py + c->height; ++r) DrawHLine(px, px + c->width - 1, r, bar->colour, 256);
    else
      for (int r = py; r < py + c->height; ++r) DrawHLine(px, px + fill - 1, r, bar->colour, 256);
  }
  if (bar->text) {
    char text[64];
    snprintf(text, sizeof text, bar->hundreds ? "%u00/%u00" : "%u/%u", *bar->value, *bar->maximum);
    int w = UiTextWidth(text, kUiFontDefault), h = UiTextHeight(text, 0, kUiFontDefault);
    UiTextStyle style;
    style.colour = MakeColor(255, 255, 255);
    style.outline = true;
    style.outlineColour = MakeColor(0, 0, 0);
    style.alpha = alpha;
    UiDrawText(px + (c->width - w) / 2, py + (c->height - h) / 2, w + 10, text, style, kUiFontDefault);
  }
}

void TextAreaUpdate(Form*, int mx, int my, void* user, InputEvent*) {
  auto* area = static_cast<TextArea*>(user);
  if (area->scrollBar) area->scrollBar->Update(mx, my);
}

void DrawTextArea(Component* c, int formX, int formY, int alpha, void* user) {
  auto* area = static_cast<TextArea*>(user);
  if (!area->text) return;
  int px = formX + c->x, py = formY + c->y;
  ClipRect saved = g_clipRect;
  SetClipRect(px, py, px + c->width - 1, py + c->height - 1);
  UiTextStyle style;
  style.colour = c->captionColor;
  style.outline = c->outlineStyle != 0;
  style.outlineColour = MakeColor(0, 0, 0);
  style.alpha = alpha;
  // Scrolling goes by whole lines: position 3 with a lineHeight of 16 starts the text 48 pixels
  // higher, and the clip rectangle hides what leaves the component.
  int pos = area->scrollBar ? area->scrollBar->position : 0;
  UiDrawText(px + 1, py - pos * area->lineHeight + 1, c->width, area->text, style, area->font);
  SetClipRect(saved.left, saved.top, saved.right, saved.bottom);
}
}  // namespace

// Returns null without a form, thumb or track; the arrows are optional. The bar takes over the
// form's update callback, so an owner that installs its own afterwards has to call Update itself,
// as TextAreaUpdate does.
ScrollBar* CreateScrollBar(Form* form, const char* upName, const char* downName, const char* thumbName,
                           const char* trackName, bool vertical, int minimum, int maximum) {
  if (!form) return nullptr;
  Component* thumb = form->GetComponent(thumbName);
  Component* track = form->GetComponent(trackName);
  if (!thumb || !track) return nullptr;
  if (!track->sprite && track->SprName) track->SetSprite(track->SprName);
  auto* bar = new ScrollBar();
  bar->form = form;
  bar->thumb = thumb;
  bar->track = track;
  bar->upButton = upName ? form->GetComponent(upName) : nullptr;
  bar->downButton = downName ? form->GetComponent(downName) : nullptr;
  form->SetUpdateCallback(BarUpdate, bar);
  bar->minimum = minimum;
  bar->maximum = maximum;
  bar->vertical = vertical ? 1 : 0;
  int hx = 0, hy = 0;
  if (track->sprite) GetSpriteFrameHotSpot(track->sprite, 0, &hx, &hy);
  if (vertical) {
    int t = track->y - hy;
    // The thumb stops half its height short of each end of the drawn track. A track at 100 with
    // hot spot 0 and height 200 and a thumb 20 high give a travel from 110 to 290.
    bar->thumbStart = t + thumb->height / 2;
    bar->thumbEnd = t + track->height - thumb->height / 2;
  } else {
    int t = track->x - hx;
    bar->thumbStart = t + thumb->width / 2;
    bar->thumbEnd = t + track->width - thumb->width / 2;
  }
  thumb->SetEventCallback(ThumbEvent, bar);
  if (bar->upButton) bar->upButton->SetEventCallback(ArrowEvent, bar);
  if (bar->downButton) bar->downButton->SetEventCallback(ArrowEvent, bar);
  bar->SetPos(0);
  for (Component* c : {thumb, track, bar->upButton, bar->downButton})
    if (c) c->SetWheelTarget(bar);
  return bar;
}

void ScrollBar::SetPos(int p) {
  position = std::clamp(p, minimum, std::max(minimum, maximum));
  // Equal limits would divide by zero, so the thumb then rests at thumbStart. With a travel of 110
  // to 290 and a range of 0 to 10, position 5 gives 110 + 180 * 5 / 10 = 200.
  int t = minimum == maximum ? thumbStart
                             : thumbStart + (thumbEnd - thumbStart) * (position - minimum) / (maximum - minimum);
  if (vertical)
    thumb->y = t;
  else
    thumb->x = t;
  if (changeCallback) changeCallback(position, changeUser);
}

void ScrollBar::SetMax(int m) {
  maximum = m < minimum ? minimum : m;
  // Pulls the position into the new range and moves the thumb, whose place depends on maximum;
  // changeCallback runs even if the position stays the same.
  SetPos(position);
}

void ScrollBar::SetVisible(bool flag) {
  for (Component* c : {thumb, track, upButton, downButton}) SetPart(c, flag);
}

void ScrollBar::SetEnable(bool flag) {
  for (Component* c : {thumb, track, upButton, downButton})
    if (c) c->SetEnable(flag);
}

void ScrollBar::Move(int dx, int dy) {
  for (Component* c : {thumb, track, upButton, downButton})
    if (c) c->x += dx, c->y += dy;
  // The travel was worked out once in CreateScrollBar, so it has to shift with the parts;
  // otherwise the next SetPos would put the thumb back at the old place.
  thumbStart += vertical ? dy : dx;
  thumbEnd += vertical ? dy : dx;
}

void ScrollBar::Update(int mx, int my) {
  if (!thumb->visible) return;
  InterfaceManager* m = g_interfaceManager;
  // Without a capture no press counts as held, so the drag and both arrow states end here even if
  // no LEFT_UP reached the part.
  if (!m || !m->capturing) {
    dragging = 0;
    upState = downState = 0;
  }
  if (dragging) {
    int t = vertical ? my - form->y : mx - form->x;
    t = std::clamp(t, thumbStart, std::max(thumbStart, thumbEnd));
    if (vertical)
      thumb->y = t;
    else
      thumb->x = t;
    // The reverse of the sum in SetPos, rounded down: with a travel of 110 to 290 and a range of 0
    // to 10, 200 gives 5 and 289 still gives 9. The thumb stays at the mouse's pixel and does not
    // snap to the position.
    position = thumbEnd == thumbStart ? minimum : minimum + (maximum - minimum) * (t - thumbStart) / (thumbEnd - thumbStart);
    if (changeCallback) changeCallback(position, changeUser);
  }
  uint32_t now = plat::TimeGetTime();
  for (int i = 0; i < 2; ++i) {
    int& state = i == 0 ? upState : downState;
    // repeatTime is not renewed on the change to state 2, so the first repeat comes at the next
    // update and later ones wait over 100 ms each. The unsigned difference stays right when the
    // clock wraps.
    if (state == 1 && now - repeatTime > 500) {
      state = 2;
    } else if (state == 2 && now - repeatTime > 100) {
      SetPos(position + (i == 0 ? -step : step));
      repeatTime = now;
    }
  }
}

void ScrollBar::Free() {
  for (Component* c : {thumb, upButton, downButton})
    if (c) c->SetEventCallback(nullptr, nullptr);
  // Wheel targets and the update callback are taken off only while they still name this bar, so
  // those of another owner stay.
  for (Component* c : {thumb, track, upButton, downButton})
    if (c && c->wheelTarget == this) c->SetWheelTarget(nullptr);
  if (g_activeScrollBar == this) g_activeScrollBar = nullptr;
  if (form && form->updateUser == this) form->SetUpdateCallback(nullptr, nullptr);
  delete this;
}

ProgressBar* CreateProgressBarOn(Form* form, Component* component, uint16_t colour, bool vertical) {
  if (!form || !component) return nullptr;
  auto* bar = new ProgressBar();
  bar->form = form;
  bar->component = component;
  bar->colour = colour;
  bar->vertical = vertical ? 1 : 0;
  component->SetDrawCallback(DrawProgress, bar);
  return bar;
}

ProgressBar* CreateProgressBar(Form* form, const char* componentName, uint16_t colour, bool vertical) {
  return form ? CreateProgressBarOn(form, form->GetComponent(componentName), colour, vertical) : nullptr;
}

void ProgressBar::SetVisible(bool flag) {
  if (component) component->SetVisible(flag);
}

void ProgressBar::Free() {
  if (component) component->SetDrawCallback(nullptr, nullptr);
  delete this;
}

void TextArea::Init(Form* f, const char* componentName, const char* upName, const char* downName, const char* thumbName,
                    const char* trackName) {
  form = f;
  font = 0;
  component = f ? f->GetComponent(componentName) : nullptr;
  scrollBar = CreateScrollBar(f, upName, downName, thumbName, trackName, true, 0, 0);
  if (component) component->SetDrawCallback(DrawTextArea, this);
  if (scrollBar) scrollBar->SetVisible(false);
  // Has to come after CreateScrollBar, which installs the bar's own update callback on the same
  // form.
  if (f) f->SetUpdateCallback(TextAreaUpdate, this);
  text = nullptr;
}

void TextArea::SetText(const char* t) {
  if (!t) return;
  MemFree(text);
  text = MemStrDup(t);
  if (!component) return;
  int h = UiTextHeight(text, component->width - 2, font);
  if (h > component->height && scrollBar) {
    scrollBar->SetVisible(true);
    lineHeight = std::max(1, UiTextHeight("我", 100, font));
    // A text 250 high in a component 100 high with lines of 16 gives 150 / 16 + 1 = 10; the extra
    // step uncovers the part line that the division drops.
    scrollBar->SetMax((h - component->height) / lineHeight + 1);
    scrollBar->SetPos(0);
  } else if (scrollBar) {
    scrollBar->SetVisible(false);
  }
}

void TextArea::Destroy() {
  MemFree(text);
  text = nullptr;
  // Free leaves the form's update callback alone because its user is the area and not the bar, so
  // it is taken off below. The area itself is not deleted.
  if (scrollBar) scrollBar->Free();
  scrollBar = nullptr;
  if (form) form->SetUpdateCallback(nullptr, nullptr);
  if (component) component->SetDrawCallback(nullptr, nullptr);
}
