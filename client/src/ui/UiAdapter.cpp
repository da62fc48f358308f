#include "client/src/ui/UiAdapter.h"

#include <cstdarg>
#include <cstdio>

#include "client/src/core/InputDevice.h"
#include "client/src/core/ServiceCalls.h"

namespace ui {

bool IsRelease(const InputEvent* event) { return event->state != 0; }
bool IsLocked() { return false; }
bool EditBoxFocused() { return false; }
void ClearFocusAndHideChat() { RecordServiceCall("ChatSystem::Show 0"); }
bool CloseFrontForm() { return false; }
void ClearMoveAndAttackTargets() { RecordServiceCall("Character::ClearTargets"); }
void FocusChatInput(bool) { RecordServiceCall("ChatSystem::FocusInput"); }
void ChatHistoryStep(int direction) { RecordServiceCall("ChatSystem::History %d", direction); }

void SystemMessage(int kind, bool force, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  RecordServiceCall("ChatSystem::ShowSystemMessage %d,%d,%s", kind, force ? 1 : 0, text);
}

void ScriptSystemMessage(const char* text, int kind) { SystemMessage(kind, false, "%s", text ? text : ""); }

bool MapHasPickUpObjects() { return false; }
void* FindNextTarget() { return nullptr; }

}  // namespace ui
