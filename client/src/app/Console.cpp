/*
 * Keeps printed lines, watches and commands in three heap lists and draws them in bands over the
 * back buffer. RegisterCommands must come first, because Print and RunCommand do nothing without
 * their lists. Open lends the line buffer to the text input; Execute, called every frame, notices
 * when that input has ended, runs the line and starts input again. Shutdown frees the lists along
 * with what they hold.
 */
#include "client/src/app/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/Primitives.h"
#include "platform/fs/path.h"

namespace Console {
namespace {

PtrArray* g_output = nullptr;    // char* lines (owned)
PtrArray* g_watches = nullptr;   // Watch*
PtrArray* g_commands = nullptr;  // Command*
int g_firstVisible = 0;
char g_line[kTextInputCapacity];  // the text input may write up to its capacity
bool g_open = false;
int g_blinkCounter = 0;
bool g_blink = false;

// The strings are freed before the array forgets them. The first visible index goes back to 0 too,
// or it would point past the new, shorter list.
void FreeLines() {
  if (!g_output) return;
  for (int i = 0; i < g_output->count; ++i) MemFree(g_output->items[i]);
  PtrArray::Clear(g_output);
  g_firstVisible = 0;
}

}  // namespace

void RegisterCommands() {
  if (!g_output) g_output = PtrArray::Create();
  if (!g_watches) g_watches = PtrArray::Create();
  if (!g_commands) g_commands = PtrArray::Create();
  RegisterCommand("CLS", CmdCls);
  RegisterCommand("Show All Command", CmdShowAllCommands);
}

// The name is copied and freed in Shutdown, so the caller's string need not last. Registration
// order counts: when two names both match a line, the earlier one runs.
void RegisterCommand(const char* name, CommandHandler handler) {
  if (!g_commands || !name || !handler) return;
  auto* c = static_cast<Command*>(MemAlloc(sizeof(Command)));
  c->name = MemStrDup(name);
  c->handler = handler;
  PtrArray::Add(g_commands, c);
}

void Shutdown() {
  Close();
  Close();
  FreeLines();
  if (g_commands)
    for (int i = 0; i < g_commands->count; ++i) {
      auto* c = static_cast<Command*>(g_commands->items[i]);
      MemFree(c->name);
      MemFree(c);
    }
  if (g_watches)
    for (int i = 0; i < g_watches->count; ++i) {
      auto* w = static_cast<Watch*>(g_watches->items[i]);
      MemFree(w->format);
      MemFree(w);
    }
  PtrArray::Free(g_output);
  PtrArray::Free(g_watches);
  PtrArray::Free(g_commands);
  // With the pointers cleared, later calls to Print, RunCommand and CmdShowAllCommands return
  // early instead of touching freed memory.
  g_output = g_watches = g_commands = nullptr;
}

void Open() {
  g_open = true;
  g_line[0] = '\0';
  TextInput_Begin(g_line, nullptr, 1024, 1, -1);
}

// Input is ended only if the console was open, so an extra call can't end input begun elsewhere.
void Close() {
  if (g_open) TextInput_End();
  g_open = false;
}
bool IsOpen() { return g_open; }

void Print(const char* format, ...) {
  if (!g_output || !format) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PtrArray::Add(g_output, MemStrDup(text));
  // Keeps the newest 24 lines in view: with 30 lines, drawing starts at index 6. At 16 pixels a
  // line they fill rows 16 to 399, just above the command line.
  if (g_output->count > 24) g_firstVisible = g_output->count - 24;
}

bool RunCommand(const char* line) {
  if (!g_commands || !line) return false;
  for (int i = 0; i < g_commands->count; ++i) {
    auto* c = static_cast<Command*>(g_commands->items[i]);
    size_t n = std::strlen(c->name);
    // Only the name's length is compared, so "cls now" matches CLS and the handler gets " now",
    // with its leading space.
    if (plat::fs::CompareNoCaseN(line, c->name, n) == 0) return c->handler(line + n);
  }
  return false;
}

void Execute() {
  if (!g_open) return;
  if (++g_blinkCounter % 9 == 0) g_blink = !g_blink;
  // The text input ends with Enter; the line then runs and input begins again.
  if (TextInput_IsIdle()) {
    // A command that returns false prints the error just like an unknown one. The typed line goes
    // in as an argument, so percent signs in it are not taken as a format.
    if (g_line[0] && !RunCommand(g_line)) Print("%s : Command Error", g_line);
    g_line[0] = '\0';
    TextInput_Begin(g_line, nullptr, 1024, 1, -1);
  }
}

// A watch's format with its value: the first "%d" takes the value, "%%" is
// one percent sign, anything else stands as written (the format is never
// handed to printf). A format without "%d" is followed by the value.
std::string FormatWatch(const char* format, int value) {
  std::string out;
  bool placed = false;
  for (const char* p = format ? format : ""; *p; ++p) {
    // Tested before "%d", so "%%d" comes out as "%d" and takes no value.
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 'd' && !placed) {
      out += std::to_string(value);
      placed = true;
      ++p;
    } else {
      out += *p;
    }
  }
  if (!placed) out += " " + std::to_string(value);
  return out;
}

void Draw() {
  if (!g_open || !g_backBuffer) return;
  int w = g_backBuffer->width;
  for (int y = 0; y <= 415 && y < g_backBuffer->height; ++y) {
    // The blue bands lie behind the watches at the top and the command line at 400; the black part
    // between them holds the output.
    bool blue = y <= 15 || y >= 400;
    DrawHLine(0, w - 1, y, blue ? MakeColor(0, 0, 255) : MakeColor(0, 0, 0), 128);
  }
  SetGdiTextColor(255, 255, 255);
  if (g_output)
    for (int i = g_firstVisible, y = 16; i < g_output->count; ++i, y += 16)
      GdiTextOutF(0, y, "%s", static_cast<const char*>(g_output->items[i]));
  if (g_watches) {
    int x = 0;
    for (int i = 0; i < g_watches->count; ++i) {
      auto* watch = static_cast<Watch*>(g_watches->items[i]);
      // A watch without a value pointer shows 0.
      GdiTextOutF(x, 0, "%s", FormatWatch(watch->format, watch->value ? *watch->value : 0).c_str());
      x += watch->width;
    }
  }
  SetGdiTextColor(255, 255, 128);
  GdiTextOutF(0, 400, g_blink ? "]%s_" : "]%s", g_line);
}

bool CmdCls(const char*) {
  FreeLines();
  return true;
}

bool CmdShowAllCommands(const char*) {
  if (!g_commands) return false;
  for (int i = 0; i < g_commands->count; ++i) Print("%s", static_cast<Command*>(g_commands->items[i])->name);
  return true;
}

PtrArray* OutputLines() { return g_output; }
int FirstVisibleLine() { return g_firstVisible; }
char* CommandLine() { return g_line; }

}  // namespace Console
