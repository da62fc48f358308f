/*
 * Gives the activity windows shortcuts that work by component name: a component that is not found
 * is skipped, or read as empty text. The rest reads bounded text from messages, forwards requests
 * and looks up the player's money.
 */
#include "client/src/windows/activities/ActivityCommon.h"


#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/interface.h"

namespace activity {

void Caption(Form* form, const char* name, const char* text) {
  if (Component* c = Find(form, name)) c->SetCaption(text, 1);
}

std::string CaptionOf(Form* form, const char* name) {
  Component* c = Find(form, name);
  return c ? c->Caption() : "";
}

void Hook(Form* form, const char* name, void (*fn)(ComponentEvent*, void*), void* user) {
  if (Component* c = Find(form, name)) c->SetEventCallback(fn, user);
}

void Unhook(Form* form, void* user) {
  if (!form) return;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    Component* c = form->ComponentAt(i);
    // Slots are cleared by matching user pointer, so hooks that another owner set on the same
    // component stay in place.
    if (c->eventUser == user) c->SetEventCallback(nullptr, nullptr);
    if (c->tipUser == user) c->SetTipCallback(nullptr, nullptr);
    if (c->drawUser == user) c->SetDrawCallback(nullptr, nullptr);
  }
  form->Close(true);
}

std::string Text(const uint8_t* body, size_t length, size_t at, size_t width) {
  std::string out;
  // With length 10, at 6 and width 8, at most 4 bytes are read, and a zero byte ends the text
  // sooner.
  for (size_t i = 0; i < width && at + i < length && body[at + i]; ++i) out.push_back(static_cast<char>(body[at + i]));
  return out;
}

void Send(uint8_t main, uint8_t sub, const void* body, size_t length) { SendCharacterRequest(main, sub, body, length); }

int32_t CarriedMoney() {
  ItemList* l = g_character ? (g_character->activeList ? g_character->activeList : g_character->bag) : nullptr;
  return l ? l->m_money : 0;
}

int32_t BagMoney() { return g_character && g_character->bag ? g_character->bag->m_money : 0; }

}  // namespace activity
