/*
 * Connects forms and their components to helper objects for menus, pages, dialogs, text lists and
 * button boxes. The helpers register the local callback functions with themselves, or a small
 * record, as the user pointer; when an event or a draw comes in, the function casts that pointer
 * back and calls the helper. The components hold these pointers raw, so a helper must not move
 * while it is registered. DialogHelper takes its callbacks back in Close, TextList and
 * PopupButtonBox in their destructors.
 */
#include "client/src/ui/PopupMenu.h"

#include <cstdio>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"

PopupMenu* g_openPopupMenu = nullptr;

namespace {
void HoverFrame(Component* c, int fx, int fy, Sprite* s) {
  if (c->hovered && s && s->frameCount >= 1) DrawSpriteFrame(s, 0, fx + c->x, fy + c->y, 256, 0);
}

void MenuItemEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<PopupMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int i = m->IndexOf(e->component);
  if (m->selectCallback && i >= 0) m->selectCallback(i, m->user);
}

void MenuItemDraw(Component* c, int fx, int fy, int, void* user) {
  SpriteResource* s = static_cast<PopupMenu*>(user)->hoverSprite.Get();
  if (c->hovered && s && s->GetFrameCount() >= 1) s->DrawFrame(0, fx + c->x, fy + c->y, 256, 0);
}

void PageButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int n = 0;
  // "page3b" gives 3 and so shows index 2. A name that does not fit gives 0 and so index -1, which
  // Show reads as the current page.
  if (sscanf(e->component->name, "page%db", &n) != 1) n = 0;
  static_cast<PageSwitcher*>(user)->Show(n - 1);
}

void PageClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<PageSwitcher*>(user)->CloseCurrent();
}

void DialogOk(ComponentEvent*, void* user) { static_cast<DialogHelper*>(user)->result = 1; }
void DialogCancel(ComponentEvent*, void* user) { static_cast<DialogHelper*>(user)->result = 0; }

void TextListDraw(Component*, int fx, int fy, int, void* user) { static_cast<TextList*>(user)->Draw(fx, fy); }

void TextListEvent(ComponentEvent* e, void* user) {
  auto* t = static_cast<TextList*>(user);
  if (!t->data) return;
  if (e->type != COMPONENT_EVENT_TYPE_CLICK && e->type != COMPONENT_EVENT_TYPE_RIGHT_UP) return;
  int line = e->y / TextList::kLineHeight + (t->scrollBar ? t->scrollBar->position : 0);
  // A click below the last line clears the selection, and a right click there does not reach
  // OnRightClick.
  t->selected = t->LineCount() > 0 && line >= 0 && line < t->LineCount() ? line : -1;
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP && t->selected != -1) t->OnRightClick();
}

void TextListButton(ComponentEvent* e, void* user) {
  auto* r = static_cast<TextList::ButtonRecord*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && r->list->data) r->list->OnButton(r->index);
}

void BoxUpdate(Form*, int, int, void* user, InputEvent*) { static_cast<PopupButtonBox*>(user)->Update(); }

void BoxButtonEvent(ComponentEvent* e, void* user) {
  auto* b = static_cast<PopupButtonBox::Button*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) b->box->OnButton(b->value);
}

void BoxButtonDraw(Component* c, int fx, int fy, int, void* user) {
  HoverFrame(c, fx, fy, static_cast<PopupButtonBox::Button*>(user)->box->hoverSprite);
}
}  // namespace

// ---- popup menu

PopupMenu::PopupMenu(Form* f, Component** list, int count) : form(f) {
  items = PtrArray::Create();
  for (int i = 0; i < count; ++i) {
    // Null entries are added too, so an index passed to selectCallback matches the caller's list.
    PtrArray::Add(items, list[i]);
    if (list[i]) {
      list[i]->SetEventCallback(MenuItemEvent, this);
      list[i]->SetDrawCallback(MenuItemDraw, this);
    }
  }
}

PopupMenu::~PopupMenu() {
  // Without this the global would still point at the dead menu, and the next Open of another menu
  // would call Close on it.
  if (g_openPopupMenu == this) g_openPopupMenu = nullptr;
  PtrArray::Free(items);
}

void PopupMenu::Open() {
  // The other menu is closed before the global changes, because Close returns at once for a menu
  // the global does not name.
  if (g_openPopupMenu && g_openPopupMenu != this) g_openPopupMenu->Close();
  g_openPopupMenu = this;
  if (form) form->Open(true);
}

void PopupMenu::Close() {
  if (g_openPopupMenu != this) return;
  if (form) form->Close(true);
  g_openPopupMenu = nullptr;
}

int PopupMenu::IndexOf(const Component* c) const {
  for (int i = 0; i < items->count; ++i)
    if ((*items)[i] == c) return i;
  // A component that is not in the list gives the count, not -1: with 3 items the answer is 3.
  return items->count;
}

bool PopupMenu::IsUnderMouse() const { return g_interfaceManager && form && g_interfaceManager->formUnderMouse == form; }

void ClosePopupMenuIfNotUnderMouse() {
  // A menu without a form counts as not under the mouse, so it is closed as well.
  if (g_openPopupMenu && !g_openPopupMenu->IsUnderMouse()) g_openPopupMenu->Close();
}

// ---- page switcher

void SwitchPage::Open(bool flag) {
  if (form) form->Open(flag);
}

void SwitchPage::Close() {
  if (form) form->Close(true);
}

PageSwitcher::PageSwitcher(SwitchPage** list, int count) : pages(list, list + count) {
  for (int p = 0; p < count; ++p) {
    Form* f = pages[p] ? pages[p]->form : nullptr;
    if (!f) continue;
    for (int k = 1; k <= count; ++k) {
      // A page gets no link to itself. With 3 pages, the page at index 1 has "page1b" and "page3b"
      // hooked up, each only if its form has such a component.
      if (k == p + 1) continue;
      char name[32];
      snprintf(name, sizeof name, "page%db", k);
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(PageButton, this);
    }
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(PageClose, this);
  }
}

// Only the list of pointers is dropped; the pages themselves are not deleted. Show and
// CloseCurrent do nothing from then on.
void PageSwitcher::Free() { pages.clear(); }

// Switches to a page, or toggles it when it is already the current one. From page 0, Show(2) with
// an available page 2 closes page 0, hands its position on and opens page 2; a second Show(2)
// closes page 2 again.
void PageSwitcher::Show(int index) {
  int count = static_cast<int>(pages.size());
  // An empty list also ends here, since current is at least 0, so the lookups below have a page to
  // find.
  if (index >= count || current >= count) return;
  if (index == -1) index = current;
  if (index < 0) return;
  SwitchPage* previous = pages[current];
  SwitchPage* target = pages[index];
  if (target->IsAvailable()) {
    if (index != current) {
      // The position is read before the old page closes. It is passed on only if both coordinates
      // differ from 0; otherwise the new page stays where its form was.
      int px = previous->form ? previous->form->x : 0, py = previous->form ? previous->form->y : 0;
      current = index;
      previous->Close();
      if (px != 0 && py != 0 && target->form) target->form->SetPosition(px, py);
    }
    if (target->form && target->form->open)
      target->Close();
    else
      target->Open(true);
    return;
  }
  // An unavailable page still has its Open called, but it does not become current. If the old page
  // is not open either, the first available page from the front is opened in its place; if there
  // is none, current stays unchanged.
  target->Open(true);
  if (previous->form && previous->form->open) return;
  for (int i = 0; i < count; ++i) {
    if (pages[i]->IsAvailable()) {
      pages[i]->Open(true);
      current = i;
      return;
    }
  }
}

void PageSwitcher::CloseCurrent() {
  if (current >= 0 && current < static_cast<int>(pages.size())) pages[current]->Close();
}

// ---- dialog helper

DialogHelper::DialogHelper(const char* formName, const char* editName, const char* okName, const char* cancelName) {
  form = g_interfaceManager ? g_interfaceManager->GetForm(formName) : nullptr;
  // Without the form the component pointers stay null. The other methods check for that: GetText
  // gives an empty string and Toggle does nothing.
  if (!form) return;
  edit = editName ? form->GetComponent(editName) : nullptr;
  ok = okName ? form->GetComponent(okName) : nullptr;
  cancel = cancelName ? form->GetComponent(cancelName) : nullptr;
  if (ok) ok->SetEventCallback(DialogOk, this);
  if (cancel) cancel->SetEventCallback(DialogCancel, this);
}

const char* DialogHelper::GetText() const { return edit ? edit->Caption() : ""; }

void DialogHelper::Toggle() {
  if (!form) return;
  if (form->open)
    form->Close(true);
  else
    form->Open(false);
}

void DialogHelper::Close() {
  // The buttons are released first, so that no later click writes into a helper that may be gone.
  if (ok) ok->SetEventCallback(nullptr, nullptr);
  if (cancel) cancel->SetEventCallback(nullptr, nullptr);
  if (form && form->open) form->Close(true);
  if (g_interfaceManager) g_interfaceManager->Unlock();
}

// ---- text list

void TextList::Attach(ScrollBar* bar, Component* list, std::vector<const char*>* lines) {
  scrollBar = bar;
  component = list;
  data = lines;
  if (list) {
    list->SetDrawCallback(TextListDraw, this);
    list->SetEventCallback(TextListEvent, this);
  }
}

void TextList::AddButton(Component* button) {
  // The callback gets a single pointer but needs both the list and the button's index, hence a
  // record for each button. The records are allocated one by one, so their addresses hold while
  // the vector grows. The index is the count before the push, so the first button is 0.
  auto* r = new ButtonRecord{this, static_cast<int>(buttons.size())};
  buttons.push_back(button);
  buttonRecords.push_back(r);
  if (button) button->SetEventCallback(TextListButton, r);
}

void TextList::UpdateScroll(int mx, int my) {
  if (!scrollBar || !component) return;
  // With 30 lines and a component 140 high, 10 rows fit and the maximum is 30 - 10 + 2 = 22.
  scrollBar->SetMax(LineCount() - component->height / kLineHeight + 2);
  scrollBar->Update(mx, my);
}

TextList::~TextList() {
  if (component) {
    component->SetDrawCallback(nullptr, nullptr);
    component->SetEventCallback(nullptr, nullptr);
  }
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] && buttons[i]->eventUser == buttonRecords[i]) buttons[i]->SetEventCallback(nullptr, nullptr);
  if (scrollBar) scrollBar->Free();
  for (ButtonRecord* r : buttonRecords) delete r;
}

// ---- popup button box

PopupButtonBox::PopupButtonBox(const char* formName) {
  form = g_interfaceManager ? g_interfaceManager->GetForm(formName) : nullptr;
  if (form) {
    int mx, my;
    GetInputMousePos(g_mouseDevice, &mx, &my);
    form->SetPosition(mx, my);
    form->SetUpdateCallback(BoxUpdate, this);
  }
  hoverSprite = LoadSprite("MB_BOX_BT.spr", false);
  if (form) {
    // A form that is already open gets closed here, so building the box acts as a toggle.
    if (form->open)
      form->Close(true);
    else
      form->Open(true);
  }
  // The lock does not depend on the form being found, and neither does the Unlock in the
  // destructor, so the two stay paired.
  if (g_interfaceManager) g_interfaceManager->Lock();
}

PopupButtonBox::~PopupButtonBox() {
  for (Button* b : buttons) {
    // The component's user pointer is the record deleted below, so both callbacks go first.
    if (b->component) {
      b->component->SetEventCallback(nullptr, nullptr);
      b->component->SetDrawCallback(nullptr, nullptr);
    }
    delete b;
  }
  if (form) {
    // BoxUpdate calls the virtual Update, which has no body in this class. By now the derived part
    // is already destroyed, so the form must not call it again.
    form->SetUpdateCallback(nullptr, nullptr);
    if (form->open) form->Close(true);
  }
  FreeSprite(hoverSprite);
  if (g_interfaceManager) g_interfaceManager->Unlock();
}

void PopupButtonBox::AddButton(const char* name, int value) {
  Component* c = form ? form->GetComponent(name) : nullptr;
  // A name the form does not know still gets a record, with a null component, which
  // SetButtonEnable tolerates.
  auto* b = new Button{c, value, this};
  buttons.push_back(b);
  if (c) {
    c->SetEventCallback(BoxButtonEvent, b);
    c->SetDrawCallback(BoxButtonDraw, b);
  }
}

void PopupButtonBox::SetButtonEnable(int value, bool enabled) {
  // Searches from the back and stops at the first hit: when two buttons share a value, only the
  // one added last is changed.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if ((*it)->value == value) {
      if ((*it)->component) (*it)->component->SetEnable(enabled);
      return;
    }
}
