/*
 * Runs the single edit session behind a text box, turning key and character messages into edits of
 * the caller's buffer. TextInput_Begin puts TextInputWndProc in front of the window's procedure
 * and sets up g_buffer, the procedure joins byte pairs and feeds OnChar, and TextInput_End puts
 * the old procedure back and deletes the buffer. Offsets count bytes and widths count columns;
 * TextUnitAt ties the two together, so the caret moves by whole units. After an edit UpdateWindow
 * has to run to bring the visible range and the display text up to date.
 */
#include "client/src/core/TextInput.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/InputDevice.h"
#include "platform/text/codepage.h"

int g_ansiCodePage = 936;

namespace {
bool g_editing = false;
TextInputBuffer* g_buffer = nullptr;
plat::WindowProcedure g_previous = nullptr;
plat::Window* g_window_ = nullptr;
std::vector<uint16_t> g_remap;  // "GB2BIG5.DAT" in native order, empty when not loaded
int g_pendingLead = 0;          // the lead byte of a character whose trail byte is still to come

bool TraditionalDesktop() { return g_systemLanguage == 0x0404 || g_systemLanguage == 0x0C04; }

// Units of text from begin up to end: the earliest boundary whose units up to end fit width.
int BackStart(const char* t, int len, int end, int width) {
  // Units can only be told apart reading forward from 0, so the boundaries are gathered first. For
  // "a" and two double-byte characters, with end 5 and width 3, they are 0, 1 and 3, giving 5, 4
  // and 2 columns, so 3 is returned.
  std::vector<int> bounds;
  for (int p = 0; p < end;) {
    bounds.push_back(p);
    p += TextUnitAt(t, len, p).size;
  }
  for (int b : bounds)
    if (TextColumns(t, len, b, end) <= width) return b;
  return end;
}

// The unit that crosses the width is taken whole: two double-byte characters at width 3 end at
// byte 4, where BackStart would leave the first one out.
int ForwardEnd(const char* t, int len, int start, int width) {
  int cols = 0, p = start;
  while (p < len && cols < width) {
    TextUnit u = TextUnitAt(t, len, p);
    cols += u.width;
    p += u.size;
  }
  return p;
}

// Offset of the start of the last unit before offset p.
int UnitBefore(const char* t, int len, int p) {
  int last = 0;
  for (int q = 0; q < p;) {
    last = q;
    q += TextUnitAt(t, len, q).size;
  }
  return last;
}

int LastUnitStart(const char* t, int len) { return UnitBefore(t, len, len); }

// The caller's buffer may have been rewritten under the input (a shorter
// text): the caret and ranges are held to the text present.
void RemoveRange(TextInputBuffer* b, int from, int to) {
  int len = b->Length();
  if (b->caret > len) b->caret = len;
  if (to > len) to = len;
  if (from < 0 || from >= to) return;
  std::memmove(b->text + from, b->text + to, len - to + 1);
  if (b->caret >= to)
    b->caret -= to - from;
  else if (b->caret > from)
    b->caret = from;
}

void InsertBytes(TextInputBuffer* b, const char* bytes, int n) {
  int len = b->Length();
  if (b->caret > len) b->caret = len;
  // Equality is refused too, because the terminator needs one of the 4096 bytes; the longest text
  // is 4095.
  if (len + n >= kTextInputCapacity) return;
  std::memmove(b->text + b->caret + n, b->text + b->caret, len - b->caret + 1);
  std::memcpy(b->text + b->caret, bytes, n);
  b->caret += n;
}

// Drops units from the end until `bytes` more bytes fit the buffer.
void MakeRoom(TextInputBuffer* b, int bytes) {
  while (b->Length() > 0 && b->Length() + bytes >= kTextInputCapacity) {
    int len = b->Length();
    RemoveRange(b, LastUnitStart(b->text, len), len);
  }
}
}  // namespace

// A link is measured past its hidden bytes but is only as wide as its shown text. With 2 shown and
// 3 hidden bytes the word is 0x8007, (0x8007 & 0x7FFE) >> 1 gives 3, and the unit is 2 + 2 + 3 + 3
// = 10 bytes and 2 columns. The size is 0 only at or past the end, so loops that stay inside the
// text advance.
TextUnit TextUnitAt(const char* t, int len, int p) {
  if (p >= len) return {0, 0};
  uint8_t c = static_cast<uint8_t>(t[p]);
  int rest = len - p;
  if (c == 0x02 && rest >= 2) {
    int s = static_cast<uint8_t>(t[p + 1]);
    int size = 2 + s;
    if (size < rest && static_cast<uint8_t>(t[p + size]) == 0x03 && size + 3 <= rest) {
      unsigned word = static_cast<uint8_t>(t[p + size + 1]) | static_cast<uint8_t>(t[p + size + 2]) << 8;
      size += 3 + static_cast<int>((word & 0x7FFE) >> 1);
    }
    if (size > rest) size = rest;
    return {size, s};
  }
  if (c == 0x04 && rest >= 2) return {2, 2};
  if (plat::text::IsLeadByte(c) && rest >= 2 && t[p + 1] != 0) return {2, 2};
  return {1, 1};
}

int TextColumns(const char* t, int len, int begin, int end) {
  int cols = 0;
  for (int p = begin; p < end;) {
    TextUnit u = TextUnitAt(t, len, p);
    if (u.size == 0) break;
    cols += u.width;
    p += u.size;
  }
  return cols;
}

int TextInputBuffer::Length() const { return static_cast<int>(strnlen(text, kTextInputCapacity - 1)); }

// The direction the caret moved since lastCaret decides the scroll: past the right edge the caret
// becomes the window's end, before the left edge its start. With no move the window is only
// clamped to the text.
void TextInputBuffer::UpdateWindow() {
  int len = Length();
  if (windowEnd > len) windowEnd = len;
  if (windowStart > windowEnd) windowStart = windowEnd;
  if (caret > lastCaret) {
    if (caret > windowEnd) {
      windowEnd = caret;
      windowStart = BackStart(text, len, windowEnd, visibleWidth);
    } else {
      windowEnd = ForwardEnd(text, len, windowStart, visibleWidth);
    }
  } else if (caret < lastCaret) {
    if (caret < windowStart) {
      windowStart = caret;
      windowEnd = ForwardEnd(text, len, windowStart, visibleWidth);
    } else {
      int e = ForwardEnd(text, len, windowStart, visibleWidth);
      if (e != windowEnd && e == len) {
        windowEnd = e;
        windowStart = BackStart(text, len, e, visibleWidth);
      }
    }
  }
  lastCaret = caret;
  if (display) {
    // n counts bytes, hidden link bytes included, so the display buffer may need far more room
    // than visibleWidth + 1.
    int n = windowEnd - windowStart;
    std::memcpy(display, text + windowStart, n);
    display[n] = 0;
  }
}

void TextInputBuffer::InsertChar(unsigned c) {
  char bytes[2];
  int n;
  if (c > 255) {
    bytes[0] = static_cast<char>(c >> 8);
    bytes[1] = static_cast<char>(c & 0xFF);
    n = 2;
    if (TraditionalDesktop()) {
      // Typed pairs are in code page 950 here while the buffer holds 936; a pair with no two-byte
      // counterpart is entered as "?".
      std::string gbk = plat::text::Convert(std::string_view(bytes, 2), plat::text::kCp950, plat::text::kCp936);
      if (gbk.size() == 2 && gbk[1] != 0) {
        bytes[0] = gbk[0], bytes[1] = gbk[1];
      } else {
        bytes[0] = '?';
        n = 1;
      }
    }
  } else {
    bytes[0] = static_cast<char>(c);
    n = 1;
  }
  // A full box refuses the character: what was typed stays as it was
  // (dropping the last character for the new one changed the text unseen).
  int len = Length();
  if (len + n >= kTextInputCapacity || TextColumns(text, len, 0, len) + n > maxWidth) return;
  InsertBytes(this, bytes, n);
  UpdateWindow();
}

void TextInputBuffer::OnChar(unsigned c) {
  if (done) return;
  if (c < 256) {
    if (c == 8) {
      if (caret > 0) {
        // A whole unit goes at once, so one backspace takes out an emote, or a link with its
        // hidden bytes.
        RemoveRange(this, UnitBefore(text, Length(), caret), caret);
        UpdateWindow();
      }
      return;
    }
    if (c == 13) {
      done = true;
      return;
    }
    if (c < 32) return;
    if (mode == 0 && (c < '0' || c > '9')) return;
  }
  InsertChar(c);
}

// Arrow, Home and End keys still travel on to the previous procedure after moving the caret, but
// character messages end here, with or without a buffer.
intptr_t TextInputWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  TextInputBuffer* b = g_buffer;
  switch (message) {
    case plat::kMsgKeyDown:
      if (b && (wParam == plat::kVkLeft || wParam == plat::kVkRight)) {
        int len = b->Length();
        if (wParam == plat::kVkLeft)
          b->caret = UnitBefore(b->text, len, b->caret);
        else if (b->caret < len)
          b->caret += TextUnitAt(b->text, len, b->caret).size;
        b->UpdateWindow();
      }
      break;
    case plat::kMsgKeyUp:
      if (b && (wParam == plat::kVkEnd || wParam == plat::kVkHome)) {
        b->caret = wParam == plat::kVkEnd ? b->Length() : 0;
        b->UpdateWindow();
      }
      break;
    case plat::kMsgChar: {
      unsigned c = static_cast<uint8_t>(wParam);
      if (g_pendingLead) {
        c = static_cast<unsigned>(g_pendingLead) << 8 | c;
        g_pendingLead = 0;
      } else if (c >= 0x81 && c <= 0xFE) {
        g_pendingLead = static_cast<int>(c);
        return 0;
      }
      if (c > 255 && !g_remap.empty()) {
        unsigned lead = c >> 8, trail = c & 0xFF;
        if (lead >= 0xA1 && trail >= 0xA1) {
          // Rows of 94 entries starting at 0xA1A1: 161 + 161 * 94 - 15295 is 0, and 0xA2A1 gives
          // 94. An entry of 255 or less leaves the character as typed.
          size_t index = trail + lead * 94 - 15295;
          if (index < g_remap.size() && g_remap[index] > 255) c = g_remap[index];
        }
      }
      if (b) b->OnChar(c);
      return 0;
    }
    default:
      break;
  }
  if (g_previous) return g_previous(window, message, wParam, lParam);
  return plat::DefaultWindowProc(window, message, wParam, lParam);
}

void InitTextInput() {
  InitMouse();
  InitInputDevices();
  g_remap.clear();
  if (TraditionalDesktop()) plat::SetTypedTextCodePage(plat::text::kCp950);
  if (g_ansiCodePage == 936) {
    size_t length = 0;
    if (uint8_t* data = ReadWholeFile("GB2BIG5.DAT", &length, false)) {
      g_remap.resize(length / 2);
      for (size_t i = 0; i < g_remap.size(); ++i) g_remap[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
      FreeFileData(data);
    }
  }
}

void ShutdownTextInput() {
  TextInput_End();
  g_remap.clear();
  plat::SetTypedTextCodePage(plat::text::kCp936);
  ShutdownInputDevices();
}

void TextInput_Begin(char* text, char* display, int visibleWidth, int mode, int maxWidth) {
  // Ending the running session first lets one box take over from another without hooking this
  // procedure twice, which would make it its own previous one.
  TextInput_End();
  if (!text) return;
  if (maxWidth == -1) maxWidth = visibleWidth;
  // Set before the early return below, so that TextInput_End restores the procedure in that case
  // too.
  g_editing = true;
  g_pendingLead = 0;
  g_window_ = g_window.window;
  if (g_window_) g_previous = g_window_->SetProcedure(TextInputWndProc);
  text[kTextInputCapacity - 1] = 0;
  int len = static_cast<int>(strlen(text));
  bool tooWide = TextColumns(text, len, 0, len) > maxWidth;
  if ((!display || tooWide) && display && TextColumns(display, static_cast<int>(strnlen(display, kTextInputCapacity)), 0,
                                                      static_cast<int>(strnlen(display, kTextInputCapacity))) > visibleWidth)
    return;  // active without a buffer: typed characters are swallowed
  g_buffer = new TextInputBuffer();
  g_buffer->text = text;
  g_buffer->display = display;
  g_buffer->visibleWidth = visibleWidth;
  g_buffer->mode = mode;
  g_buffer->maxWidth = maxWidth;
  g_buffer->caret = len;
  g_buffer->windowEnd = len;
  g_buffer->windowStart = BackStart(text, len, len, visibleWidth);
  g_buffer->lastCaret = len;
  if (display) {
    int n = g_buffer->windowEnd - g_buffer->windowStart;
    std::memcpy(display, text + g_buffer->windowStart, n);
    display[n] = 0;
  }
}

void TextInput_End() {
  if (!g_editing) return;
  if (g_window_ && g_previous) g_window_->SetProcedure(g_previous);
  g_window_ = nullptr;
  g_previous = nullptr;
  delete g_buffer;
  g_buffer = nullptr;
  g_editing = false;
  g_pendingLead = 0;
}

bool TextInput_IsIdle() { return !g_editing; }

TextInputBuffer* TextInput_Current() { return g_buffer; }

// Goes in at the caret, one character at a time, without OnChar's filters. Each is checked alone:
// at 9 of 10 columns a double-byte character is dropped and a following single byte still fits.
void TextInput_AppendText(const char* text) {
  TextInputBuffer* b = g_buffer;
  if (!b || !text) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    if (plat::text::IsLeadByte(*p) && p[1]) {
      b->InsertChar(static_cast<unsigned>(p[0]) << 8 | p[1]);
      p += 2;
    } else {
      b->InsertChar(*p++);
    }
  }
}

void TextInput_SetText(const char* text) {
  TextInputBuffer* b = g_buffer;
  if (!b) return;
  b->text[0] = 0;
  b->caret = 0;
  b->windowStart = b->windowEnd = b->lastCaret = 0;
  b->UpdateWindow();
  TextInput_AppendText(text);
}

void TextInput_InsertEmote(int number) {
  TextInputBuffer* b = g_buffer;
  // The number is stored in one byte, and 0 would end the text.
  if (!b || number < 1 || number > 255) return;
  int len = b->Length();
  if (b->caret + 2 > kTextInputCapacity || TextColumns(b->text, len, 0, len) + 2 > b->maxWidth) return;
  MakeRoom(b, 2);
  char bytes[2] = {0x04, static_cast<char>(number)};
  InsertBytes(b, bytes, 2);
  b->UpdateWindow();
}

void TextInput_InsertLink(const char* shown, const char* hidden) {
  TextInputBuffer* b = g_buffer;
  if (!b || !shown) return;
  size_t s = strlen(shown), m = hidden ? strlen(hidden) : 0;
  // The shown length has one byte and the hidden length 14 bits of the word, hence 255 and 16383.
  if (s == 0 || s > 255 || m > 16383) return;
  int size = static_cast<int>(5 + s + m);
  int len = b->Length();
  if (b->caret + size > kTextInputCapacity || TextColumns(b->text, len, 0, len) + static_cast<int>(s) > b->maxWidth) return;
  MakeRoom(b, size);
  std::string seg;
  seg.push_back(0x02);
  seg.push_back(static_cast<char>(s));
  seg.append(shown, s);
  seg.push_back(0x03);
  // The bits of 0x8001 keep both bytes of the word from being 0, which would cut the text short; m
  // = 3 gives 0x8007, stored as 0x07 0x80.
  unsigned word = static_cast<unsigned>(m << 1) | 0x8001;
  seg.push_back(static_cast<char>(word & 0xFF));
  seg.push_back(static_cast<char>(word >> 8));
  if (m) seg.append(hidden, m);
  InsertBytes(b, seg.data(), size);
  b->UpdateWindow();
}
