/*
 * Draws a dressed player figure inside a form and drives the preview window built on it. SetModel
 * builds the figure and keeps its look and direction as the base state; TryOn, SetLayer and the
 * turn buttons then change the figure alone, so Reset can dress it from that base again. Form
 * callbacks carry the view or the menu as their user pointer, which is why Free and Destroy unhook
 * them before deleting, while the form still exists.
 */
#include "client/src/windows/hud/AvatarView.h"

#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/interface.h"

namespace {

constexpr int kClickSound = 2;

void PlayClick() {
  if (g_soundList[kClickSound]) SoundManager::GetInstance()->PlaySound(g_soundList[kClickSound], 255, 0, 0, 0);
}

Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

void Hook(Form* form, const char* name, ComponentEventFn fn, void* user) {
  if (Component* c = form ? form->GetComponent(name) : nullptr) c->SetEventCallback(fn, user);
}

}  // namespace

// ------------------------------------------------------------------ the view

AvatarView* AvatarView::Create(Form* form) {
  auto* view = new AvatarView(form);
  if (form) {
    if (Component* c = form->GetComponent("show")) c->SetDrawCallback(OnDraw, view);
    for (const char* name : {"reset", "turnleft", "turnright"}) Hook(form, name, OnEvent, view);
  }
  return view;
}

void AvatarView::Free(AvatarView* view) {
  if (!view) return;
  view->ReleaseModel();
  if (view->form_) {
    for (int i = 0; i < view->form_->ComponentCount(); ++i) {
      Component* c = view->form_->ComponentAt(i);
      // Only callbacks that still carry this view are cleared; one that another owner has since
      // set stays.
      if (c->drawUser == view) c->SetDrawCallback(nullptr, nullptr);
      if (c->eventUser == view) c->SetEventCallback(nullptr, nullptr);
    }
  }
  delete view;
}

void AvatarView::Dress(const uint8_t looks[8], int dir) {
  std::memcpy(figure->m_looks, looks, sizeof figure->m_looks);
  // Masking keeps one of eight directions and wraps the rest: 9 becomes 1 and -1 becomes 7.
  figure->m_dir = static_cast<uint8_t>(dir & 7);
  figure->SetDirection(figure->m_dir);
  figure->m_avatar->SetLook(figure->m_looks);
  figure->SetAction(0);
}

bool AvatarView::SetModel(const MapObj_Player* source, int dir) {
  direction = static_cast<uint8_t>(dir & 7);
  if (source)
    std::memcpy(look, source->m_looks, sizeof look);
  else
    std::memset(look, 0, sizeof look);
  ReleaseModel();
  // A figure for drawing only: on no map, with an id no player has.
  figure = new MapObj_Player();
  // Only a source sex of 1 is passed on as 1; any other value, or no source, gives 0.
  figure->Setup(0xFFFFFFFFu, source && source->m_sex == 1 ? 1 : 0);
  Dress(look, direction);
  return true;
}

void AvatarView::Reset() {
  if (figure) Dress(look, direction);
}

bool AvatarView::TryOn(uint16_t templateId) {
  if (!figure) return false;
  const ItemTemplate* t = FindItemTemplate(templateId);
  if (!t) return false;
  const uint8_t first = t->Skin, second = static_cast<uint8_t>(t->Skin2);
  const bool male = figure->m_sex == 1;
  uint8_t* l = figure->m_looks;
  switch (t->Type) {
    case 2:  // dress
      // With Skin 12 and Skin2 34 a male wears 12 and any other figure 34; with Skin2 0 both wear
      // 12.
      l[3] = male || second == 0 ? first : second;
      break;
    case 5:  // weapon
      l[1] = first;
      break;
    case 11:  // mount
      l[5] = first;
      break;
    case 12:  // fashion: no weapon with it
      // The order is the reverse of a dress: with 12 and 34 a male wears 34, the others 12. A zero
      // falls back to the other value, so 12 and 0 give both 12, and 0 and 34 give both 34.
      l[3] = (male && second != 0) || (!male && first == 0) ? second : first;
      l[1] = l[7] = 0;
      break;
    default: return false;
  }
  figure->m_avatar->SetLook(l);
  figure->SetAction(0);
  return true;
}

void AvatarView::SetLayer(int layer, uint8_t value) {
  if (!figure || layer < 0 || layer >= 8) return;
  // m_looks is kept in step with the avatar because TryOn sends the whole array and would
  // otherwise undo this layer.
  figure->m_looks[layer] = value;
  figure->m_avatar->SetLayer(layer, value);
}

void AvatarView::Update() {
  if (!figure) return;
  figure->m_avatar->PromotePending();
  figure->Update();
}

void AvatarView::ReleaseModel() {
  delete figure;
  figure = nullptr;
}

void AvatarView::SetSex(int sex) {
  if (!figure) return;
  figure->Setup(0xFFFFFFFFu, sex == 1 ? 1 : 0);
  Dress(figure->m_looks, figure->m_dir);
}

void AvatarView::SetAction(int action) {
  if (figure) figure->SetAction(action);
}

void AvatarView::OnDraw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* view = static_cast<AvatarView*>(user);
  if (!view->figure) return;
  // The feet stand on the middle of the component's bottom edge.
  view->figure->Draw(formX + c->x + c->width / 2, formY + c->y + c->height, alpha, false, false);
}

void AvatarView::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* view = static_cast<AvatarView*>(user);
  PlayClick();
  MapObj_Player* f = view->figure;
  if (!f) return;
  const char* name = e->component->name;
  if (std::strcmp(name, "reset") == 0) {
    view->Reset();
    return;
  }
  // Turning changes the figure's m_dir, not the stored direction, so Reset turns it back. Adding 7
  // steps back by one without going negative: 0 becomes 7 and 3 becomes 2.
  int dir = f->m_dir;
  if (std::strcmp(name, "turnleft") == 0)
    dir = (dir + 1) & 7;
  else if (std::strcmp(name, "turnright") == 0)
    dir = (dir + 7) & 7;
  f->m_dir = static_cast<uint8_t>(dir);
  f->SetDirection(dir);
}

// ------------------------------------------------------------ the window

ShowMenu* ShowMenu::Create() {
  auto* menu = new ShowMenu();
  menu->form = FindForm("show");
  Hook(menu->form, "close", OnEvent, menu);
  menu->view = AvatarView::Create(menu->form);
  return menu;
}

void ShowMenu::Destroy(ShowMenu* menu) {
  if (!menu) return;
  // This button's user is the menu, not the view, so AvatarView::Free would leave it hooked to the
  // deleted menu.
  if (Component* c = menu->form ? menu->form->GetComponent("close") : nullptr)
    if (c->eventUser == menu) c->SetEventCallback(nullptr, nullptr);
  AvatarView::Free(menu->view);
  delete menu;
}

void ShowMenu::Update() { view->Update(); }

void ShowMenu::Open() {
  MapObj_Player* hero = g_character ? g_character->hero : nullptr;
  if (!hero) return;
  // Each opening builds a new figure from the hero's current look, dropping what was tried on
  // before.
  view->SetModel(hero, 3);
  if (form) form->Open(false);
}

void ShowMenu::Close() {
  if (form) form->Close(true);
}

void ShowMenu::Toggle() {
  if (form && form->open)
    Close();
  else
    Open();
}

bool ShowMenu::TryOn(uint16_t templateId) {
  if (!g_character || !g_character->hero) return false;
  return view->TryOn(templateId);
}

void ShowMenu::SetLayer(int layer, uint8_t value) { view->SetLayer(layer, value); }

void ShowMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ShowMenu*>(user)->Close();
}
