// Mouse and keyboard dispatch: which form is under the mouse and which
// component takes it, the front form, drags, captures, the keyboard focus
// and the component events.
#include <algorithm>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/debug_def.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/text/codepage.h"
#include "platform/window/clipboard.h"

namespace {
constexpr int kInputCtrlKey = 13;  // key indexes of the game's keyboard device
constexpr int kKeyV = 42;
constexpr size_t kPasteLimit = 129;

void PostRelative(InterfaceManager* m, int type, Component* c) {
  Form* f = c->form;
  // Turns the mouse position into one inside the component: mouse x 130, form at 100 and component
  // at 20 give 10.
  m->PostEvent(type, m->mouseX - (f ? f->x : 0) - c->x, m->mouseY - (f ? f->y : 0) - c->y, f, c);
}
}  // namespace

bool Component::SendEvent(int type, int ex, int ey) {
  // The script's click handler runs before the C++ callback. Its result does not count as
  // handling: without a callback this returns false and PostEvent queues the click as well.
  if (type == COMPONENT_EVENT_TYPE_CLICK && HasScriptEvent(0) && !CallClickEvent())
    ErrorLogPrintf("Component SendEvent COMPONENT_EVENT_TYPE_CLICK Exception! Name: %s\n", name);
  if (!eventCallback) return false;
  // The event lives on the stack, so a callback must not keep the pointer after it returns.
  ComponentEvent e;
  e.x = ex, e.y = ey;
  e.type = static_cast<uint8_t>(type);
  e.form = form;  // hooks close or place by the event's form
  e.component = this;
  eventCallback(&e, eventUser);
  return true;
}

void InterfaceManager::PostEvent(int type, int ex, int ey, Form* f, Component* c) {
  // An event taken by a callback never reaches the queue. The others are heap copies owned by the
  // queue, which drops its oldest entries beyond the limit.
  if (c && c->SendEvent(type, ex, ey)) return;
  auto* e = new ComponentEvent();
  e->x = ex, e->y = ey;
  e->type = static_cast<uint8_t>(type);
  e->form = f;
  e->component = c;
  PtrArray::Add(eventQueue, e);
  while (eventQueue->count > kEventQueueLimit) delete static_cast<ComponentEvent*>(PtrArray::RemoveAt(eventQueue, 0));
}

bool Component::HitTest(int formX, int formY, int mx, int my) const {
  if (!visible) return false;
  if (sprite) return SpriteHitTest(sprite, 0, formX + x, formY + y, mx, my);
  int left = formX + x, top = formY + y;
  // Both edges count, so a width of 20 at x 10 is hit from 10 to 30.
  return mx >= left && mx <= left + width && my >= top && my <= top + height;
}

// More than a test: it clears and sets the hot component, counts hoverFrames and destroys
// components marked for deletion. Call it with that in mind, as a second call in one frame also
// counts as another hover frame.
bool Form::HitTest(int mx, int my) {
  if (!open) return false;
  Component* previous = hot;
  if (hot) hot->hovered = 0;
  hot = nullptr;
  bool hit = false;
  // While the manager is locked, other forms than the active one cannot be hit, and they have
  // already lost their hot component above.
  if (manager && manager->locked && manager->activeForm != this) {
    hoverFrames = 0;
    return false;
  }
  if (!exclusive && sprite && SpriteHitTest(sprite, 0, x, y, mx, my)) hit = true;
  // Runs from the last component to the first, so the one drawn on top is tried first and removing
  // the current entry does not disturb the indexes still to come.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    Component* c = ComponentAt(i);
    if (exclusive && c != exclusive) continue;
    if (c->mouseTransparent) continue;
    if (c->deletePending) {
      PtrArray::RemoveAt(components, i);
      if (c == exclusive) exclusive = nullptr;
      if (c == closeComponent) closeComponent = nullptr;
      // Forgetting the destroyed component keeps its old address from being compared with hot
      // below.
      if (c == previous) previous = nullptr;
      Component::Destroy(c);
      continue;
    }
    if (!c->HitTest(x, y, mx, my)) continue;
    hit = true;
    // OnMouse sets formUnderMouse after the first form that reports a hit, so forms further back
    // cannot replace the component found there.
    if (manager && !manager->formUnderMouse) {
      manager->componentUnderMouse = c;
      if (manager->activeForm == this && c->wheelTarget) g_activeScrollBar = c->wheelTarget;
    }
    // Statics and disabled components count as a hit but let the search go on, so a button under a
    // label can still become hot.
    if (c->Type != kComponentStatic && c->enabled) {
      hot = c;
      c->hovered = 1;
      break;
    }
  }
  hoverFrames = hot && hot == previous ? hoverFrames + 1 : 0;
  return hit;
}

bool Form::Update(int mx, int my, InputEvent* mouseEvent) {
  if (!open) return false;
  // A waiting mouse event hides the help panel, except over the help button, whose click toggles
  // the panel and would otherwise show it again.
  if (helpPanel && g_mouseDevice && g_mouseDevice->PeekEvent() &&
      !(helpButton && helpButton->HitTest(x, y, mx, my)))
    helpPanel->SetVisible(false);
  mouseX = mx, mouseY = my;
  if (updateCallback) updateCallback(this, mx, my, updateUser, mouseEvent);
  if (alpha != alphaTarget) {
    int d = alphaTarget - alpha;
    // Covers a third of the distance each frame: from 0 towards 255 it goes 85, 141 and so on.
    // Below 3 the division would give 0 and the fade would stall, so the rest is added at once.
    alpha += std::abs(d) < 3 ? d : d / 3;
  }
  // A fully faded form gives up its sprites. Components without a SprName keep theirs, and
  // clearing the pointers stops the next frame from freeing them again.
  if (alpha == 0 && alphaTarget == 0) {
    FreeSprite(sprite);
    sprite = nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
      Component* c = ComponentAt(i);
      if (c->SprName) {
        FreeSprite(c->sprite);
        c->sprite = nullptr;
      }
    }
  }
  // During a capture no hit test runs: hot components stay as they were and each open form reports
  // a hit, so the first open one in the list counts as under the mouse.
  if (manager && manager->capturing) return true;
  return HitTest(mx, my);
}

bool InterfaceManager::OnMouse(int mx, int my, InputEvent* ev) {
  mouseX = std::clamp(mx, 0, g_screenWidth);
  mouseY = std::clamp(my, 0, g_screenHeight);
  itemTipShown = 0;
  formUnderMouse = nullptr;
  componentUnderMouse = nullptr;
  g_activeScrollBar = nullptr;

  for (int i = 0; i < FormCount(); ++i) {
    Form* f = FormAt(i);
    // Update comes first in the condition so that it runs for forms behind the hit one too; their
    // fades and callbacks depend on it.
    if (f->Update(mouseX, mouseY, ev) && !formUnderMouse) formUnderMouse = f;
  }
  if (activeForm && !activeForm->open) {
    locked = 0;
    if (capturing) EndCapture();
    activeForm = nullptr;
  }
  // The front form follows the mouse even without a click, unless the active form is highlighted
  // or the manager is locked.
  if ((!activeForm || !activeForm->highlighted) && !locked)
    ActivateForm(formUnderMouse ? formUnderMouse->name : "");

  if (keyboard) {
    if (InputEvent* k = keyboard->PopEvent()) {
      if (k->key == 0 && k->released && focusedEdit) TabFocus(keyboard->IsDown(1) ? -1 : 1);
    }
  }

  if (focusedEdit) {
    // For the focused edit frameIndex is a frame counter running from 0 to 99, not a sprite frame.
    if (++focusedEdit->frameIndex > 99) focusedEdit->frameIndex = 0;
    TextInputBuffer* b = TextInput_Current();
    if (b && b->done) {
      // The edit is remembered here because focus is dropped before the enter event goes out. The
      // null form does no harm to a callback, since SendEvent fills in the component's own form.
      Component* box = focusedEdit;
      if (box == ChatSystem::InputBox()) ChatSystem::Show(false);
      ShowSoftKeyboard(nullptr);
      SetFocus(nullptr);
      ui::SetEnterEndedInput(true);
      PostEvent(COMPONENT_EVENT_TYPE_ENTER, -1, -1, nullptr, box);
    }
  }

  if (leftHeld && activeForm && activeForm->dragging) {
    // Moves by the change since the last frame and then takes the new mouse position as the base:
    // from 100 to 107 the form moves 7 once.
    activeForm->x += mouseX - activeForm->dragX;
    activeForm->y += mouseY - activeForm->dragY;
    activeForm->dragX = mouseX, activeForm->dragY = mouseY;
  }

  if (ev) {
    if (activeForm && !activeForm->open) activeForm = nullptr;
    Component* target = activeForm ? activeForm->hot : nullptr;
    const bool leftRelease = ev->key == kMouseLeft && ev->released != 0;
    // A window the press opened stays in front of the form the press was on.
    const bool keepOpened = leftRelease && pressOpenedForm_ && activeForm && activeForm->open;
    // An event outside the active form first brings the form under the mouse to the front, then
    // takes its target from there, so one press both activates and acts.
    if (activeForm != formUnderMouse && !locked && !keepOpened) {
      ActivateForm(formUnderMouse ? formUnderMouse->name : "");
      target = activeForm ? activeForm->hot : nullptr;
    }
    bool pressed = ev->released == 0;
    if (ev->key == kMouseLeft) {
      if (pressed) {
        ClosePopupMenuIfNotUnderMouse();
        leftHeld = 1;
        pressOpenedForm_ = false;
        if (activeForm) {
          if (!target) {
            // A press on no hot component drags the form, provided it is not locked in place and
            // the mouse is really on it.
            if (!activeForm->Lock && activeForm->HitTest(mouseX, mouseY)) {
              activeForm->dragging = 1;
              activeForm->dragX = mouseX, activeForm->dragY = mouseY;
              BeginCapture(activeForm, nullptr);
            }
          } else {
            pressed_ = target;
            pressTime = ev->time;
            if (target->Type == kComponentEdit) {
              SetFocus(target);
            } else if (target->Type == kComponentButton) {
              if (focusedEdit && focusedEdit != target) SetFocus(nullptr);
              target->frameIndex = 1;
            }
            frontAtPress_ = activeForm;
            PostRelative(this, COMPONENT_EVENT_TYPE_LEFT_DOWN, target);
            // The left-down callback may have brought another form to the front. Remembering that
            // lets the release skip reactivating the form underneath.
            pressOpenedForm_ = activeForm != frontAtPress_;
          }
        }
      } else {
        leftHeld = 0;
        pressOpenedForm_ = false;
        // The button pops back up wherever the release happens, even away from it.
        if (pressed_ && pressed_->Type == kComponentButton) pressed_->frameIndex = 0;
        if (activeForm) {
          if (!target) {
            if (capturing) EndCapture();
            if (activeForm) activeForm->dragging = 0;
          } else {
            // A click needs press and release on the same component within kClickTime, and it is
            // posted before the left-up event.
            if (target == pressed_ && ev->time - pressTime < kClickTime) PostRelative(this, COMPONENT_EVENT_TYPE_CLICK, target);
            PostRelative(this, COMPONENT_EVENT_TYPE_LEFT_UP, target);
          }
        }
      }
    } else {
      if (pressed) ClosePopupMenuIfNotUnderMouse();
      if (activeForm && target) {
        // The row is the key and the column is 0 for a press, 1 for a release; keys from 4 up post
        // nothing.
        static const int kTypes[4][2] = {{COMPONENT_EVENT_TYPE_RIGHT_DOWN, COMPONENT_EVENT_TYPE_RIGHT_UP},
                                         {0, 0},
                                         {COMPONENT_EVENT_TYPE_WHEEL_UP, COMPONENT_EVENT_TYPE_WHEEL_UP_END},
                                         {COMPONENT_EVENT_TYPE_WHEEL_DOWN, COMPONENT_EVENT_TYPE_WHEEL_DOWN_END}};
        if (ev->key < 4) PostRelative(this, kTypes[ev->key][pressed ? 0 : 1], target);
      }
      if ((ev->key == kMouseWheelAway || ev->key == kMouseWheelToward) && activeForm && pressed) {
        // Form::HitTest chose this bar from the active form's component under the mouse. One notch
        // moves one step: position 10 with step 3 goes to 7 when turned away and to 13 when turned
        // back.
        if (g_activeScrollBar)
          g_activeScrollBar->SetPos(g_activeScrollBar->position +
                                    (ev->key == kMouseWheelAway ? -g_activeScrollBar->step : g_activeScrollBar->step));
        if (!formUnderMouse) ActivateForm("");
      }
    }
  }
  return formUnderMouse != nullptr;
}

bool InterfaceManager::OnKey(InputEvent* key) {
  if (!key) return false;
  // Edits of type 2 take no paste; there the key goes on to the form's handler.
  if (focusedEdit && focusedEdit->EditType != 2 && key->key == kKeyV && key->released == 0 && g_keyboardDevice &&
      g_keyboardDevice->IsDown(kInputCtrlKey)) {
    std::string text;
    if (plat::GetClipboardText(g_window.window, &text)) {
      std::string cut;
      for (size_t i = 0; i < text.size();) {
        // A double-byte character is copied whole or not at all: with 128 bytes taken, another two
        // would make 130, over the limit of 129, and the paste ends. A lead byte at the very end
        // counts as one byte.
        size_t n = plat::text::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (cut.size() + n > kPasteLimit) break;
        // Line breaks become spaces, so a carriage return with a line feed gives two.
        for (size_t j = 0; j < n; ++j) cut.push_back(text[i + j] == '\r' || text[i + j] == '\n' ? ' ' : text[i + j]);
        i += n;
      }
      TextInput_AppendText(cut.c_str());
    }
    // The key is used up even when the clipboard had no text, so the form's handler never sees it.
    return true;
  }
  if (activeForm && activeForm->keyHandler) return activeForm->keyHandler(activeForm, activeForm->keyUser, key);
  return false;
}

void InterfaceManager::TabFocus(int direction) {
  Component* box = focusedEdit;
  if (!box || !box->form) return;
  Form* f = box->form;
  if (f->TabStopMax - f->TabStopMin < 1) return;
  // A disabled or hidden edit takes no typing: the stop after it is tried,
  // once round the form at most.
  int target = box->TabStop;
  for (int step = f->TabStopMin; step <= f->TabStopMax; ++step) {
    target += direction;
    // Wraps at both ends: with stops 1 to 3, going forward from 3 gives 4 and so 1, going back
    // from 1 gives 0 and so 3.
    if (target < f->TabStopMin) target = f->TabStopMax;
    if (target > f->TabStopMax) target = f->TabStopMin;
    if (target == box->TabStop) return;
    Component* next = nullptr;
    for (int i = 0; i < f->ComponentCount() && !next; ++i)
      if (f->ComponentAt(i)->TabStop == target) next = f->ComponentAt(i);
    if (!next || next->Type != kComponentEdit) return;  // a gap in the order ends the move
    if (!next->enabled || !next->visible) continue;
    SetFocus(next);
    // Treats the new edit as the pressed component too, as a mouse press on it would.
    pressed_ = next;
    return;
  }
}

bool InterfaceManager::CloseFrontForm() {
  for (int i = 0; i < FormCount(); ++i) {
    Form* f = FormAt(i);
    if (!f->open || !f->closeComponent) continue;
    // Sends the close component a click instead of closing the form directly, so its script and
    // callback run as for the mouse. The coordinates are screen positions here, not relative ones,
    // and true means a click was sent, not that the form has closed.
    PostEvent(COMPONENT_EVENT_TYPE_CLICK, f->x + f->closeComponent->x, f->y + f->closeComponent->y, f, f->closeComponent);
    return true;
  }
  return false;
}
