// What the hot keys and the scripts ask of the interface manager, the chat
// and the map, in one place.
#pragma once

struct InputEvent;

namespace ui {

bool IsRelease(const InputEvent* event);
bool IsLocked();
bool EditBoxFocused();
// ESC in an edit box: the focus goes and the chat forms close.
void ClearFocusAndHideChat();
// Whether ESC in the focused edit box does no more than that: the box stands
// in an open form without a close component (the chat input). A box in a
// window that can be closed lets the same ESC close the front window.
bool EscOnlyLeavesTheEditBox();
// ESC with a popup menu open: the menu closes (true), before any window.
bool ClosePopupMenu();
// Clicks the "close" component of the front-most open form that has one.
bool CloseFrontForm();
void ClearMoveAndAttackTargets();
// Enter ended a text input (set by the toolkit, cleared when an edit box
// takes the focus) and its release has not been seen yet: that release must
// not open the chat input again. Taking it answers once per release.
void SetEnterEndedInput(bool ended);
// Every Enter press: a second one before a release means a new Enter.
void NoteEnterPress();
bool TakeEnterThatEndedInput();
// ENTER outside an edit box: the chat input takes the focus.
void FocusChatInput(bool fromEnterKey);
// The chat input's history: -1 previous line, +1 next line.
void ChatHistoryStep(int direction);
// A system message in the chat; the format is this program's own text.
void SystemMessage(int kind, bool force, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A script's text shown unchanged as a system message.
void ScriptSystemMessage(const char* text, int kind);
bool MapHasPickUpObjects();
void* FindNextTarget();

}  // namespace ui
