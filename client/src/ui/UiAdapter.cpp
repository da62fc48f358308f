/*
 * Answers small questions and carries out small requests for key handling and scripts by passing
 * them to the interface manager, the chat, the hero and the map. Most functions look their target
 * up at call time and return false, null or nothing when it does not exist yet. The only state
 * kept here is a pair of flags that tell the Enter which ended a text input from a new one.
 */
#include "client/src/ui/UiAdapter.h"

#include <cstdarg>
#include <cstdio>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"

namespace ui {

bool IsRelease(const InputEvent* event) { return event->released != 0; }
bool IsLocked() {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui && ui->locked;
}
bool EditBoxFocused() {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui && ui->focusedEdit;
}
void ClearFocusAndHideChat() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(nullptr);
  ChatSystem::Show(false);
}
bool EscOnlyLeavesTheEditBox() {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui && ui->focusedEdit ? ui->focusedEdit->form : nullptr;
  // A form with a close component gives false, so the same ESC can go on to close a window.
  return form && form->open && !form->closeComponent;
}
bool ClosePopupMenu() {
  PopupMenu* menu = g_openPopupMenu;
  if (!menu) return false;
  // Read before Close, which may change it. A menu whose form was no longer open is still closed
  // but gives false, so the key is not used up.
  const bool shown = menu->form && menu->form->open;
  menu->Close();
  return shown;
}
bool CloseFrontForm() {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui && ui->CloseFrontForm();
}
void ClearMoveAndAttackTargets() {
  if (!g_character) return;
  delete g_character->movePath;
  // Cleared at once so that nothing follows the deleted path.
  g_character->movePath = nullptr;
  g_character->ClearAttackTarget();
}
namespace {
bool g_enterEndedInput = false;
bool g_enterPressSeen = false;
}
// Both flags change together, so a press noted for an earlier input cannot count against this one.
void SetEnterEndedInput(bool ended) { g_enterEndedInput = ended, g_enterPressSeen = false; }
void NoteEnterPress() {
  // After SetEnterEndedInput(true) the first press only sets the seen flag, and a release then
  // takes true. A second press before that release drops the mark, so the release takes false.
  if (!g_enterEndedInput) return;
  // A second press: the ending Enter's release was never reported (the
  // device saw it up and down again within one poll); this Enter is new.
  if (g_enterPressSeen) g_enterEndedInput = false;
  g_enterPressSeen = true;
}
bool TakeEnterThatEndedInput() {
  const bool ended = g_enterEndedInput;
  // Reading clears both flags, so a second call gives false.
  g_enterEndedInput = g_enterPressSeen = false;
  return ended;
}
// The chat's input "chatArea" of "Chat1" takes the focus and the form opens.
void FocusChatInput(bool) {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* chat = ui ? ui->GetForm("Chat1") : nullptr;
  if (!chat) return;
  if (!chat->open) chat->Open(true);
  Component* input = chat->GetComponent("chatArea");
  // Leaves the focus alone when the input already has it.
  if (input && ui->focusedEdit != input) ui->SetFocus(input);
}
void ChatHistoryStep(int direction) {
  if (ChatTraffic* chat = ChatTraffic::Instance()) chat->StepHistory(direction);
}

void SystemMessage(int kind, bool force, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Cuts the message to 1023 bytes plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes in as an argument, so a percent sign in it is not formatted a second
  // time.
  ChatSystem::ShowSystemMessage("%s", kind, force ? 1 : 0, text);
}

void ScriptSystemMessage(const char* text, int kind) { SystemMessage(kind, false, "%s", text ? text : ""); }

// The ground items near the hero, as the map's last draw list found them.
bool MapHasPickUpObjects() {
  Map* map = g_character ? g_character->map : nullptr;
  // The list may be null, so it is tested before its count.
  return map && map->m_nearbyItems && map->m_nearbyItems->count > 0;
}
void* FindNextTarget() {
  Map* map = g_character ? g_character->map : nullptr;
  return map ? map->FindNextTarget() : nullptr;
}

}  // namespace ui
