/*
 * Keeps the pictures that scripts lay over forms, as components added to a host form. Each
 * TipPopup pairs such a component with its lifetime and, for animated tips, its ActionSprite.
 * Clicks, elapsed time and finished actions just mark a tip as dead; Update later tells the
 * script, releases the component and deletes the tip. The NPC portrait is kept apart from the list
 * in one file-wide record, so it has no number and no lifetime.
 */
#include "client/src/windows/hud/TipPopupList.h"

#include <cstdio>

#include "client/src/render/ActionSprite.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {
Form* TipPopupListFindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui && name ? ui->GetForm(name) : nullptr;
}

// A name no other component of the form has: the decimal text of a number
// unique to the tip.
int g_componentNumber = 0;
Component* NewTipComponent(int type, const char* sprite) {
  char name[16];
  // Gives "100000", "100001" and so on. The counter is shared by the whole file, so two lists
  // can't produce the same name either.
  std::snprintf(name, sizeof name, "%d", 100000 + g_componentNumber++);
  return Component::Create(name, type, sprite ? sprite : "");
}

struct Portrait {
  int32_t x = 0, y = 0;
  Form* form = nullptr;
  Component* component = nullptr;
} g_portrait;
}  // namespace

bool TipPopup::IsExpired() {
  // Each call advances the animation one step, so this is more than a query: calling it from
  // elsewhere as well would make the action run faster.
  if (animation && !animation->Update()) alive = 0;
  // The comparison is strict: a lifetime of 1000 still holds at 1000 ms and ends at 1001. A
  // negative lifetime is over at the first check.
  if (lifetime != 0 && static_cast<int32_t>(plat::TimeGetTime() - startTime) > lifetime) alive = 0;
  return alive == 0;
}

void TipPopup::Release() {
  if (component) {
    // The component is only marked for deletion and may outlive the tip. Its callbacks hold a
    // pointer to the tip, so they are cleared first. The component must still exist when this
    // runs.
    component->SetEventCallback(nullptr, nullptr);
    component->SetDrawCallback(nullptr, nullptr);
    component->deletePending = 1;
  }
  component = nullptr;
  delete animation;
  animation = nullptr;
}

TipPopupList* TipPopupList::Create() {
  return new TipPopupList();
}

void TipPopupList::Destroy(TipPopupList* list) {
  if (!list) return;
  for (TipPopup* t : list->tips_) {
    t->Release();
    delete t;
  }
  delete list;
}

TipPopup* TipPopupList::Start(const char* formName, int x, int y, int lifetime) {
  auto* t = new TipPopup();
  t->hostForm = TipPopupListFindForm(formName);
  t->x = x, t->y = y;
  t->startTime = plat::TimeGetTime();
  t->lifetime = lifetime;
  t->alive = 1;
  // Numbers start at 0, which leaves -1 free for ShowTip and ShowAnime to report that there is no
  // list.
  t->id = nextId_++;
  tips_.push_back(t);
  return t;
}

int TipPopupList::AddTip(const char* formName, int x, int y, const char* sprite, int lifetime, bool clickable) {
  TipPopup* t = Start(formName, x, y, lifetime);
  if (Form* f = t->hostForm) {
    Component* c = NewTipComponent(clickable ? kComponentButton : kComponentStatic, sprite);
    c->SetSprite(sprite);
    if (c->sprite) {
      c->x = c->homeX = x, c->y = c->homeY = y;
      // The component takes the size of the sprite's first frame. Without a loaded sprite it gets
      // no place, size or click handler.
      GetSpriteFrameSize(c->sprite, 0, &c->width, &c->height);
      c->SetEventCallback(OnClick, t);
      c->SetHint("点击关闭提示界面");
    }
    f->AddComponent(c);
    t->component = c;
  }
  return t->id;
}

int TipPopupList::AddAnime(const char* formName, int x, int y, const char* spriteFile, const char* actionFile,
                           int lifetime) {
  TipPopup* t = Start(formName, x, y, lifetime);
  // Created even without a host form, so that IsExpired can still see the action finish and end
  // the tip.
  t->animation = new ActionSprite(spriteFile ? spriteFile : "", actionFile ? actionFile : "", "action", 0);
  if (Form* f = t->hostForm) {
    Component* c = NewTipComponent(kComponentButton, spriteFile);
    c->x = c->homeX = x, c->y = c->homeY = y;
    c->SetDrawCallback(DrawAnime, t);
    f->AddComponent(c);
    t->component = c;
  }
  return t->id;
}

void TipPopupList::Remove(int id) {
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (size_t i = tips_.size(); i-- > 0;) {
    TipPopup* t = tips_[i];
    if (t->id != id) continue;
    t->Release();
    delete t;
    tips_.erase(tips_.begin() + static_cast<long>(i));
  }
}

void TipPopupList::Update(int, int) {
  for (size_t i = tips_.size(); i-- > 0;) {
    TipPopup* t = tips_[i];
    if (!t->IsExpired()) continue;
    if (CScript* script = CScript::Instance()) script->OnCloseTipMenu(t->id);
    // The script may have removed tips meanwhile.
    if (i >= tips_.size() || tips_[i] != t) continue;
    t->Release();
    delete t;
    tips_.erase(tips_.begin() + static_cast<long>(i));
  }
}

void TipPopupList::OnClick(ComponentEvent* e, void* user) {
  // Only marks the tip; deleting it here would destroy its component's user data during that
  // component's own event. Update does the rest.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<TipPopup*>(user)->alive = 0;
}

void TipPopupList::DrawAnime(Component* c, int formX, int formY, int alpha, void* user) {
  auto* t = static_cast<TipPopup*>(user);
  if (t->animation) t->animation->Draw(formX + c->x, formY + c->y, alpha, 0, 1.0f);
}

int TipPopupList::ShowTip(const char* formName, int x, int y, const char* sprite, int lifetime, bool clickable) {
  TipPopupList* list = g_mainMenu ? g_mainMenu->tipPopupList : nullptr;
  return list ? list->AddTip(formName, x, y, sprite, lifetime, clickable) : -1;
}

int TipPopupList::ShowAnime(const char* formName, int x, int y, const char* spriteFile, const char* actionFile,
                            int lifetime) {
  TipPopupList* list = g_mainMenu ? g_mainMenu->tipPopupList : nullptr;
  return list ? list->AddAnime(formName, x, y, spriteFile, actionFile, lifetime) : -1;
}

void TipPopupList::CloseTip(int id) {
  if (TipPopupList* list = g_mainMenu ? g_mainMenu->tipPopupList : nullptr) list->Remove(id);
}

// ---- the portrait ---------------------------------------------------------------

void NpcFigure::Show(const char* formName, int x, int y, const char* sprite) {
  // The old portrait goes first, so a call with an unknown form name still leaves no portrait
  // showing.
  Hide();
  if (Form* f = TipPopupListFindForm(formName)) {
    Component* c = Component::Create(sprite ? sprite : "", kComponentStatic, sprite ? sprite : "");
    c->SetSprite(sprite);
    if (c->sprite) c->x = c->homeX = x, c->y = c->homeY = y;
    f->AddComponent(c);
    g_portrait.form = f;
    g_portrait.component = c;
  }
  g_portrait.x = x, g_portrait.y = y;
}

void NpcFigure::Hide() {
  // The form removes the marked component later. Forgetting the pointer at once makes a second
  // Hide harmless.
  if (g_portrait.component) g_portrait.component->deletePending = 1;
  g_portrait.component = nullptr;
  g_portrait.form = nullptr;
}

Component* NpcFigure::Current() { return g_portrait.component; }
