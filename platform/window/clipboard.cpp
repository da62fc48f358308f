#include "platform/window/clipboard.h"

#include <SDL.h>

#include "platform/text/codepage.h"

namespace plat {

bool SetClipboardText(Window* owner, std::string_view gbk) {
  if (!owner || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  std::string utf8 = text::GbkToUtf8(gbk);
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool GetClipboardText(Window* owner, std::string* gbk) {
  if (!owner || !gbk || !SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  *gbk = text::Utf8ToGbk(utf8);
  SDL_free(utf8);
  return true;
}

}  // namespace plat
