/*
 * Shows an on-screen keyboard that feeds clicks into the text input of one attached edit box. The
 * keys are numbered components, and a slot table decides which character and which picture a key
 * has, so shuffling that table changes both together. Show creates the single instance on demand
 * and attaches or detaches it; Destroy removes it. The form is borrowed from the interface
 * manager, so the callbacks have to come off before the object goes.
 */
#include "client/src/net/login/SoftKeyboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/TextInput.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"

uint8_t g_softKeyboardEnabled = 1;

namespace {
SoftKeyboard* g_softKeyboard = nullptr;

// Slots 0..9 the digits "1".."9","0", slots 10..35 the letters.
const char kPlain[] = "1234567890abcdefghijklmnopqrstuvwxyz";
// Must stay in step with kPlain by index: slot 0 is '1' or '!', slot 9 is '0' or ')'.
const char kShifted[] = "!@#$%^&*()ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Accepts a whole number from 1 to 36: "12" gives 12, while "37", "12a" and "caps" give 0 and so
// fall through to the named keys.
int KeyNumber(const char* name) {
  char* end = nullptr;
  long n = std::strtol(name, &end, 10);
  return end != name && !*end && n >= 1 && n <= 36 ? static_cast<int>(n) : 0;
}
}  // namespace

SoftKeyboard* SoftKeyboard::Instance() { return g_softKeyboard; }

bool SoftKeyboard::IsAttached() { return g_softKeyboard && g_softKeyboard->attached_; }

SoftKeyboard* SoftKeyboard::Show(Component* edit) {
  if (!g_softKeyboard) {
    g_softKeyboard = new SoftKeyboard();
    // A failed bind leaves no instance behind, so the next call tries again.
    if (!g_softKeyboard->Bind()) {
      delete g_softKeyboard;
      g_softKeyboard = nullptr;
      return nullptr;
    }
  }
  SoftKeyboard* k = g_softKeyboard;
  // With the switch off the keyboard still exists and is returned, but its attachment and form
  // stay unchanged.
  if (!g_softKeyboardEnabled) return k;
  if (edit) {
    k->attached_ = edit;
    if (!k->form_->open) k->form_->Open(true);
  } else {
    k->attached_ = nullptr;
    if (k->form_->open) k->form_->Close(true);
  }
  return k;
}

// Starts with key n typing slot n - 1. Missing keys are tolerated, a missing form is not.
bool SoftKeyboard::Bind() {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("RJP") : nullptr;
  if (!form_) return false;
  for (int i = 0; i < 36; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%d", i + 1);
    slots_[i] = i;
    if ((keys_[i] = form_->GetComponent(name))) {
      keys_[i]->SetEventCallback(OnEvent, this);
      keys_[i]->SetDrawCallback(OnDraw, this);
    }
  }
  for (const char* n : {"caps", "shift", "enter", "reset", "tuige"})
    if (Component* c = form_->GetComponent(n)) {
      c->SetEventCallback(OnEvent, this);
      if (!std::strcmp(n, "caps") || !std::strcmp(n, "shift")) c->SetDrawCallback(OnDraw, this);
    }
  faces_ = LoadSprite("BT_RJP_AJZH.spr", false);
  return true;
}

SoftKeyboard::~SoftKeyboard() {
  if (form_) {
    if (form_->open) form_->Close(true);
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
  }
  FreeSprite(faces_);
}

void SoftKeyboard::Destroy() {
  SoftKeyboard* k = g_softKeyboard;
  // Cleared before the delete, so IsAttached and Instance report no keyboard while the form
  // closes.
  g_softKeyboard = nullptr;
  delete k;
}

// Shift picks the table and caps then raises lowercase letters. Slot 10 gives 'a' plain and 'A'
// with either or both modes; caps leaves slot 0 as '1'.
char SoftKeyboard::KeyChar(int slot) const {
  if (slot < 0 || slot >= 36) return static_cast<char>(0xFF);
  char c = shift_ ? kShifted[slot] : kPlain[slot];
  if (caps_ && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

// Swapping entries keeps slots_ a permutation, so each character remains on exactly one key.
void SoftKeyboard::Shuffle() {
  for (int i = 0; i < 36; ++i) {
    int a = std::rand() % 36, b = std::rand() % 36;
    if (a != b) std::swap(slots_[a], slots_[b]);
  }
}

void SoftKeyboard::Type(unsigned character) {
  if (!attached_) return;
  // Focus goes to the attached box first, so that the current text input is the one meant to
  // receive the character.
  if (InterfaceManager* ui = form_->manager) ui->SetFocus(attached_);
  if (TextInputBuffer* input = TextInput_Current()) input->OnChar(character);
}

void SoftKeyboard::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<SoftKeyboard*>(user);
  const char* n = e->component->name;
  if (int key = KeyNumber(n)) {
    // The cast to unsigned char stops a negative char from becoming a huge value.
    self->Type(static_cast<unsigned char>(self->KeyChar(self->slots_[key - 1])));
  } else if (!std::strcmp(n, "caps")) {
    self->caps_ = !self->caps_;
  } else if (!std::strcmp(n, "shift")) {
    self->shift_ = !self->shift_;
  } else if (!std::strcmp(n, "enter")) {
    if (self->attached_ && self->form_->manager)
      self->form_->manager->PostEvent(COMPONENT_EVENT_TYPE_ENTER, -1, -1, self->attached_->form, self->attached_);
  } else if (!std::strcmp(n, "reset")) {
    self->Shuffle();
  } else if (!std::strcmp(n, "tuige")) {
    self->Type(8);
  }
}

void SoftKeyboard::OnDraw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<SoftKeyboard*>(user);
  int px = formX + c->x, py = formY + c->y;
  if (int key = KeyNumber(c->name)) {
    if (!self->faces_) return;
    int slot = self->slots_[key - 1];
    InterfaceManager* ui = self->form_->manager;
    bool pressed = ui && ui->pressed_ == c && ui->leftHeld;
    // Each slot has two frames, so slot 12 uses 24 normally and 25 while pressed. Drawing by slot
    // keeps the picture matching the typed character after a shuffle.
    DrawSpriteFrame(self->faces_, 2 * slot + (pressed ? 1 : 0), px, py, SpriteAlpha(alpha), 0);
    if (c->hovered) DrawSpriteFrameAdditive(self->faces_, 2 * slot, px, py, alpha / 2, 0);
    return;
  }
  bool on = !std::strcmp(c->name, "caps") ? self->caps_ : self->shift_;
  if (on && c->sprite) DrawSpriteFrameAdditive(c->sprite, 0, px, py, alpha / 2, 0);
}
