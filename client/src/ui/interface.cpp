/*
 * Creates and frees forms and their components, and moves the active form, the text focus and the
 * mouse capture between them. Opening a form loads its missing sprites, runs its script event and
 * then asks the manager to move it forward in the forms list, where index 0 is the front. Focusing
 * an edit box starts the text input on that box's own two buffers, so the input has to end before
 * the box is freed. Component teardown reaches through g_interfaceManager to drop pointers, which
 * is why the manager's Destroy clears that global after the forms are gone.
 */
#include "client/src/ui/interface.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/debug_def.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/UiText.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"
#include "platform/fs/path.h"

InterfaceManager* g_interfaceManager = nullptr;
ScrollBar* g_activeScrollBar = nullptr;

namespace {
void FreeText(char*& p) {
  MemFree(p);
  p = nullptr;
}

// Takes the drawing origin from the hot spot of frame 0: x 100 with a hot spot of 8 gives
// spriteLeft 92. A component that already has a sprite returns early, so a later move does not
// update the origin here.
void LoadComponentSprite(Component* c) {
  if (c->sprite || !c->SprName || !*c->SprName) return;
  c->sprite = LoadSprite(c->SprName, false);
  if (c->sprite) {
    int hx = 0, hy = 0;
    GetSpriteFrameHotSpot(c->sprite, 0, &hx, &hy);
    c->spriteLeft = c->x - hx;
    c->spriteTop = c->y - hy;
  }
}

// Text input for an edit box by its EditType: {numeric, maximum length, limit, mode, shown length}.
struct EditKind {
  bool starts;
  int numeric;
  int maxLength;
  int limit;
  int mode;
  int shown;
};

// The chat input shows up to 130 columns, and no more than its box holds:
// the text scrolls inside the box instead of running over the buttons beside
// it. A column is half a double-byte character or one single-byte one,
// whichever is wider in the toolkit's font.
int ChatInputColumns(const Component* c) {
  const int wide = (UiTextWidth("\xD6\xD0", kUiFontDefault) + 1) / 2;  // half of a Chinese character
  // The 1 keeps the division below from dividing by zero if both widths come back as 0. With a
  // Chinese character 12 wide and a W of 7, a column is 7 and a box 260 wide gets 37 columns.
  const int column = std::max({1, wide, UiTextWidth("W", kUiFontDefault)});
  return std::clamp(c->width / column, 1, 130);
}

// Types outside 0 to 5 return starts as false, so SetFocus focuses the box without beginning text
// input. A CaptionMaxLength of 0 gives a limit of -1 here, which SetFocus raises to 0.
EditKind EditKindOf(const Component* c) {
  switch (c->EditType) {
    case 0:
    case 4: {
      int limit = c->CaptionMaxLength - 1;
      return {true, 0, c->CaptionMaxLength, limit, 2, c == ChatSystem::InputBox() ? ChatInputColumns(c) : limit};
    }
    case 1:
    case 3: return {true, 0, c->CaptionMaxLength, c->CaptionMaxLength - 1, 1, 32};
    case 2: return {true, 1, 10, 9, 0, 9};
    case 5: return {true, 0, 10, 9, 0, 9};
    default: return {false, c->numeric, c->maxLength, 0, 0, 0};
  }
}
}  // namespace

// ---- components

Component* Component::Create(const char* name, int type, const char* sprName) {
  auto* c = new Component();
  c->Type = type;
  c->name = MemStrDup(name ? name : "");
  c->SprName = sprName && *sprName ? MemStrDup(sprName) : nullptr;
  if (type == kComponentEdit) {
    c->caption = static_cast<char*>(MemAlloc(kEditBufferSize));
    c->editBuffer = static_cast<char*>(MemAlloc(kEditBufferSize));
    c->alignment = 0;
    c->frameIndex = -1;
    c->EditType = 0;
  }
  return c;
}

void Component::Destroy(Component* c) {
  if (!c) return;
  if (g_interfaceManager) {
    InterfaceManager* m = g_interfaceManager;
    // The input must end before the buffers below are freed, since TextInput_Begin was given this
    // box's editBuffer and caption.
    if (m->focusedEdit == c) {
      TextInput_End();
      m->focusedEdit = nullptr;
    }
    if (m->pressed_ == c) m->pressed_ = nullptr;
    if (m->componentUnderMouse == c) m->componentUnderMouse = nullptr;
    if (m->captureHot == c) m->captureHot = nullptr;
  }
  FreeText(c->name);
  FreeText(c->caption);
  FreeText(c->editBuffer);
  FreeText(c->hint);
  FreeText(c->SprName);
  FreeSprite(c->sprite);
  c->binding.Unbind();
  delete c;
}

void Component::Attach(Form* f) {
  form = f;
  char key[kCaptionFormatSize];
  snprintf(key, sizeof key, "%s_%s", f && f->name ? f->name : "", name ? name : "");
  binding.Bind(this, "Component", key);
}

// An align of -1 keeps the current alignment. For an edit box another value also runs a round of
// focusing, which takes the focus away from the box that had it.
void Component::SetCaption(const char* text, int align) {
  if (!text) text = "";
  if (Type != kComponentEdit) {
    if (align != -1) alignment = align;
    // An unchanged text returns before the free, which also covers a caller passing this
    // component's own caption. Empty text is stored as null, and Caption() turns it back into an
    // empty string.
    if ((caption && strcmp(caption, text) == 0) || (!caption && !*text)) return;
    FreeText(caption);
    if (*text) caption = MemStrDup(text);
    return;
  }
  if (align != -1) alignment = align;
  snprintf(caption, kEditBufferSize, "%s", text);
  snprintf(editBuffer, kEditBufferSize, "%s", text);
  if (align != -1 && g_interfaceManager) {
    // Focusing lays the text out into the shown buffer; the focus is then given up.
    g_interfaceManager->SetFocus(this);
    // SetFocus(nullptr) returns at once while the soft keyboard serves a box, so the request to
    // hide it goes first.
    InterfaceManager::ShowSoftKeyboard(nullptr);
    g_interfaceManager->SetFocus(nullptr);
  }
}

void Component::ReplaceEditText(const char* text) {
  if (!text) text = "";
  if (g_interfaceManager && g_interfaceManager->focusedEdit == this && TextInput_Current()) {
    TextInput_SetText(text);
    return;
  }
  snprintf(caption, kEditBufferSize, "%s", text);
  snprintf(editBuffer, kEditBufferSize, "%s", text);
}

void Component::SetCaptionF(int align, const char* format, ...) {
  char text[kCaptionFormatSize];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetCaption(text, align);
}

void Component::SetHint(const char* text) {
  FreeText(hint);
  if (text && *text) hint = MemStrDup(text);
}

void Component::SetCaptionColor(int r, int g, int b) { captionColor = MakeColor(r, g, b); }

// SprName, spriteLeft and spriteTop stay as they were. After a null or empty fileName the sprite
// is null, so the form's next opening loads the one named by SprName, if there is one.
void Component::SetSprite(const char* fileName) {
  FreeSprite(sprite);
  sprite = fileName && *fileName ? LoadSprite(fileName, false) : nullptr;
}

// Takes ownership of the sprite. The comparison lets the current sprite be passed again without
// being freed.
void Component::SetSpriteObject(Sprite* s) {
  if (s != sprite) FreeSprite(sprite);
  sprite = s;
}

// ---- forms

Form* Form::Create(const char* name, const char* sprName) {
  auto* f = new Form();
  f->name = MemStrDup(name ? name : "");
  f->sprName = sprName && *sprName ? MemStrDup(sprName) : nullptr;
  f->components = PtrArray::Create();
  f->binding.Bind(f, "Form", f->name);
  return f;
}

void Form::Destroy(Form* f) {
  if (!f) return;
  for (int i = 0; i < f->ComponentCount(); ++i) Component::Destroy(f->ComponentAt(i));
  PtrArray::Free(f->components);
  FreeSprite(f->sprite);
  FreeText(f->name);
  FreeText(f->sprName);
  f->binding.Unbind();
  delete f;
}

int Form::ComponentCount() const { return components ? components->count : 0; }
Component* Form::ComponentAt(int i) const { return static_cast<Component*>((*components)[i]); }

void Form::AddComponent(Component* c) {
  c->Attach(this);
  PtrArray::Add(components, c);
}

Component* Form::GetComponent(const char* n) const {
  if (!n) return nullptr;
  for (int i = 0; i < ComponentCount(); ++i)
    if (plat::fs::CompareNoCase(ComponentAt(i)->name, n) == 0) return ComponentAt(i);
  return nullptr;
}

void Form::Open(bool immediately) {
  if (!open) {
    open = 1;
    alphaTarget = 255;
    if (immediately) alpha = 255;
    if (!sprite && sprName) sprite = LoadSprite(sprName, false);
    for (int i = 0; i < ComponentCount(); ++i) LoadComponentSprite(ComponentAt(i));
    if (HasScriptEvent(0) && !CallEvent(0)) ErrorLogPrintf("Form Open Exception! Name: %s\n", name);
  }
  if (manager) {
    // SetActiveForm changes nothing while the manager is locked, so the second call still lifts
    // the form over those that stay behind windows.
    manager->SetActiveForm(this);
    manager->KeepOverBehindForms(this);
  }
}

void Form::Close(bool immediately) {
  if (!open) return;
  highlighted = 0;
  alphaTarget = Lock ? 255 : (manager ? manager->globalAlpha : 255);
  // Cleared before the close script runs, so a script that closes the same form again returns at
  // the first test instead of recursing.
  open = 0;
  alphaTarget = 0;
  if (immediately) alpha = 0;
  if (HasScriptEvent(1) && !CallEvent(1)) ErrorLogPrintf("Form Close Exception! Name: %s\n", name);
  if (helpPanel) helpPanel->SetVisible(false);
  if (manager && manager->focusedEdit && manager->focusedEdit->form == this) {
    InterfaceManager::ShowSoftKeyboard(nullptr);  // no focus is left in a closed form
    manager->SetFocus(nullptr);
  }
}

void Form::SetHighlight(bool flag) {
  if (!open) return;
  highlighted = flag ? 1 : 0;
  alphaTarget = flag || Lock ? 255 : (manager ? manager->globalAlpha : 255);
}

void Form::ShowComponentsRightOf(bool flag, int px) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (ComponentAt(i)->x > px) ComponentAt(i)->SetVisible(flag);
}

// ---- the manager

InterfaceManager* InterfaceManager::Instance() { return g_interfaceManager; }

InterfaceManager* InterfaceManager::CreateEmpty() {
  Destroy();
  auto* m = new InterfaceManager();
  m->forms = PtrArray::Create();
  m->eventQueue = PtrArray::Create();
  static const int kKeys[3] = {0x09, 0x10, 0};
  m->keyboard = CreateInputDevice(3, kKeys, 0);
  g_interfaceManager = m;
  return m;
}

void InterfaceManager::Destroy() {
  InterfaceManager* m = g_interfaceManager;
  if (!m) return;
  if (m->focusedEdit) TextInput_End();
  m->focusedEdit = nullptr;
  for (int i = 0; i < m->FormCount(); ++i) Form::Destroy(m->FormAt(i));
  PtrArray::Free(m->forms);
  for (int i = 0; i < m->QueuedEventCount(); ++i) delete static_cast<ComponentEvent*>((*m->eventQueue)[i]);
  PtrArray::Free(m->eventQueue);
  FreeInputDevice(m->keyboard);
  g_activeScrollBar = nullptr;
  g_interfaceManager = nullptr;
  delete m;
}

int InterfaceManager::FormCount() const { return forms ? forms->count : 0; }
Form* InterfaceManager::FormAt(int i) const { return static_cast<Form*>((*forms)[i]); }
int InterfaceManager::QueuedEventCount() const { return eventQueue ? eventQueue->count : 0; }

void InterfaceManager::AddForm(Form* f) {
  f->manager = this;
  PtrArray::Add(forms, f);
}

Form* InterfaceManager::GetForm(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < FormCount(); ++i)
    if (plat::fs::CompareNoCase(FormAt(i)->name, name) == 0) return FormAt(i);
  return nullptr;
}

void InterfaceManager::Unhighlight(Form* f) {
  if (!f || !f->open) return;
  f->highlighted = 0;
  f->alphaTarget = f->Lock ? 255 : globalAlpha;
}

// During a capture: true when the captured form is still open (nothing may
// change the front); a capture whose form has closed ends here.
bool InterfaceManager::EndClosedCapture() {
  if (!capturing) return false;
  if (activeForm && activeForm->open) return true;
  EndCapture();
  return false;
}

void InterfaceManager::SetActiveForm(Form* f) {
  if (f == activeForm || locked) return;
  if (capturing) {
    if (activeForm && activeForm->open) {
      if (f) {
        PtrArray::Remove(forms, f);
        // Index 1 leaves the captured front form in place: with A captured, the order A B C
        // becomes A C B when C is activated. FormCount is read after the removal, so the index
        // fits the shortened list.
        PtrArray::Insert(forms, FrontPlace(f, std::min(1, FormCount())), f);
      }
      return;
    }
    EndCapture();
    // EndCapture puts back the form that was active before the capture, which can be f itself.
    if (f == activeForm) return;
  }
  Unhighlight(activeForm);
  activeForm = f;
  if (!f) return;
  if (f->open) {
    f->highlighted = 1;
    f->alphaTarget = 255;
  }
  PtrArray::Remove(forms, f);
  PtrArray::Insert(forms, FrontPlace(f, 0), f);
}

int InterfaceManager::FrontPlace(const Form* f, int place) const {
  if (!f->behindWindows) return place;
  // Searches from the back for the last open ordinary window and answers the index after it. With
  // A open, B closed, C open and D staying behind windows, C at 2 gives 3, so f lands between C
  // and D.
  for (int i = FormCount() - 1; i >= place; --i) {
    const Form* other = FormAt(i);
    if (other != f && other->open && !other->behindWindows) return i + 1;
  }
  return place;
}

void InterfaceManager::KeepOverBehindForms(Form* f) {
  if (!f || !f->open || f->behindWindows || capturing) return;
  int first = -1;
  for (int i = 0; i < FormCount(); ++i) {
    Form* other = FormAt(i);
    if (other == f) {
      if (first < 0) return;
      // f lies after first, so removing it does not shift that index: chat, A, f with an open chat
      // that stays behind windows becomes f, chat, A.
      PtrArray::Remove(forms, f);
      PtrArray::Insert(forms, first, f);
      return;
    }
    if (first < 0 && other->open && other->behindWindows) first = i;
  }
}

// A null or unknown name leaves no form active, unless the manager is locked or an open form holds
// the capture. Ending a stale capture can restore a null active form, which Unhighlight accepts.
Form* InterfaceManager::ActivateForm(const char* name) {
  if (Form* f = GetForm(name)) {
    f->Open(false);
    return f;
  }
  if (activeForm && !locked) {
    if (EndClosedCapture()) return nullptr;
    Unhighlight(activeForm);
    activeForm = nullptr;
  }
  return nullptr;
}

void InterfaceManager::SetAlpha(int alpha) {
  globalAlpha = std::clamp(alpha, 0, 255);
  for (int i = 0; i < FormCount(); ++i) {
    Form* f = FormAt(i);
    // Highlighted forms and those with Lock set keep their target, and closed ones must keep
    // theirs of 0 or they would reappear.
    if (f->open && !f->highlighted && !f->Lock) f->alphaTarget = globalAlpha;
  }
}

int LayoutIndexOf(int width, int height) {
  if (width == 1280 && height == 720) return 0;
  if (width == 800 && height == 600) return 1;
  if (width == 1024 && height == 768) return 2;
  return -1;
}

// The first call, and forms with Lock set, use the stored positions. Later calls between known
// layouts scale the current position, so a moved form keeps its relative place: x 640 going from
// 1280 to 800 wide becomes 400.
void InterfaceManager::SetResolution(int layout) {
  static const int kWidths[3] = {1280, 800, 1024}, kHeights[3] = {720, 600, 768};
  if (layout < 0 || layout > 2) layout = -1;
  for (int i = 0; i < FormCount(); ++i) {
    Form* f = FormAt(i);
    const int* chosen = f->Position;
    if (layout >= 0) {
      const int* p = layout == 0 ? f->Position1 : layout == 1 ? f->Position2 : f->Position3;
      // A pair of 0, 0 counts as no position for this layout, and Position is used instead.
      if (p[0] != 0 || p[1] != 0) chosen = p;
    }
    if (f->Lock || layoutIndex == -1) {
      f->x = chosen[0], f->y = chosen[1];
    } else if (layout >= 0) {
      f->x = kWidths[layout] * f->x / kWidths[layoutIndex];
      f->y = kHeights[layout] * f->y / kHeights[layoutIndex];
    }
  }
  layoutIndex = layout;
}

bool (*InterfaceManager::softKeyboardAttached)() = nullptr;
void (*InterfaceManager::showSoftKeyboard)(Component* edit) = nullptr;

// One box at a time has the text input: the old one is ended and its caret state reset before the
// new one begins.
void InterfaceManager::SetFocus(Component* edit) {
  if (edit && edit->Type != kComponentEdit) return;
  // The soft keyboard keeps the focus on the box it types into.
  if (!edit && SoftKeyboardAttached()) return;
  if (focusedEdit) {
    TextInput_End();
    focusedEdit->frameIndex = -1;
    focusedEdit->caretTime = 0;
    focusedEdit->caretShown = 0;
    focusedEdit = nullptr;
  }
  if (!edit) return;
  ui::SetEnterEndedInput(false);
  EditKind k = EditKindOf(edit);
  if (k.starts) {
    edit->numeric = static_cast<uint8_t>(k.numeric);
    edit->maxLength = k.maxLength;
    // The upper bound keeps the input within the box's buffers. An EditType 1 box with
    // CaptionMaxLength 17 has a limit of 16, and its shown length of 32 is cut to 16 as well.
    int limit = std::clamp(k.limit, 0, kEditBufferSize - 1);
    TextInput_Begin(edit->editBuffer, edit->caption, std::clamp(k.shown, 0, limit), k.mode, limit);
  }
  ShowSoftKeyboard(edit->EditType == 3 ? edit : nullptr);
  focusedEdit = edit;
  edit->frameIndex = 0;
  edit->caretTime = plat::TimeGetTime() + 500;
  edit->caretShown = 1;
}

// Makes f active without moving it in the list. One earlier state is remembered, so a second
// capture begun before EndCapture would overwrite what the first one saved.
void InterfaceManager::BeginCapture(Form* f, Component* c) {
  capturing = 1;
  captureForm = activeForm;
  captureHot = activeForm ? activeForm->hot : nullptr;
  activeForm = f;
  if (f) f->hot = c;
}

// Call this during a capture: at other times captureForm is null and the active form would be
// lost.
void InterfaceManager::EndCapture() {
  capturing = 0;
  activeForm = captureForm;
  if (activeForm) activeForm->hot = captureHot;
  captureForm = nullptr;
  captureHot = nullptr;
}
