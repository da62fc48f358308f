// The one text being edited: the text of the edit box that has the focus.
// A window procedure in front of the mouse's turns key and character
// messages into caret moves and edits. The text holds GBK characters and
// two kinds of inline segments: emotes (0x04, number) and links (0x02, shown
// length, shown text, 0x03, a 16-bit word (m << 1) | 0x8001, m hidden bytes).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

constexpr int kTextInputCapacity = 4096;  // bytes with the terminator

struct TextInputBuffer {
  char* text = nullptr;     // the caller's buffer of kTextInputCapacity bytes
  char* display = nullptr;  // the caller's buffer: the visible window's text
  int caret = 0;            // byte offset of a unit boundary
  int visibleWidth = 0;     // columns
  int mode = 0;             // 0 digits, 1 single-byte text, 2 text with the input method
  int maxWidth = 0;         // columns of the whole text
  int windowStart = 0, windowEnd = 0;
  int lastCaret = 0;
  bool done = false;  // Enter was typed

  void OnChar(unsigned c);
  void InsertChar(unsigned c);
  void UpdateWindow();
  int Length() const;
};

// One unit of edited text at a byte offset: its size in bytes and width in columns.
struct TextUnit {
  int size;
  int width;
};
TextUnit TextUnitAt(const char* text, int length, int offset);
// Width in columns of text[begin, end).
int TextColumns(const char* text, int length, int begin, int end);

void InitTextInput();
void ShutdownTextInput();
// maxWidth -1 means the visible width.
void TextInput_Begin(char* text, char* display, int visibleWidth, int mode, int maxWidth);
void TextInput_End();
bool TextInput_IsIdle();
void TextInput_SetText(const char* text);
void TextInput_AppendText(const char* text);
void TextInput_InsertEmote(int number);
void TextInput_InsertLink(const char* shown, const char* hidden);
// The running buffer, null while idle (or when the input swallows everything).
TextInputBuffer* TextInput_Current();
intptr_t TextInputWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The desktop's ANSI code page (936 here); the remapping table is loaded only on 936.
extern int g_ansiCodePage;
