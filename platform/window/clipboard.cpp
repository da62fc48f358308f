#include "platform/window/clipboard.h"

#include <SDL.h>

#include "platform/text/codepage.h"

namespace plat {

namespace {

// SDL keeps the text of a driver without a desktop (the dummy and offscreen
// drivers) inside this process, where no other program can paste it: that
// is no clipboard.
bool HasDesktopClipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0;
}

}  // namespace

bool SetClipboardText(Window* owner, std::string_view gbk) {
  if (!owner || !HasDesktopClipboard()) return false;
  std::string utf8 = text::GbkToUtf8(gbk);
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool GetClipboardText(Window* owner, std::string* gbk) {
  if (!owner || !gbk || !HasDesktopClipboard() || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  *gbk = text::Utf8ToGbk(utf8);
  SDL_free(utf8);
  return true;
}

}  // namespace plat
