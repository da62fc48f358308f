// The desktop clipboard's plain text. Game text is GBK; the desktop's is
// UTF-8, converted here. The clipboard is opened for a window: without one
// (or before the window system runs), or on a driver without a desktop
// (SDL's dummy and offscreen drivers), both calls fail.
#pragma once
#include <string>
#include <string_view>

namespace plat {

class Window;

bool SetClipboardText(Window* owner, std::string_view gbk);
// False when the clipboard holds no text.
bool GetClipboardText(Window* owner, std::string* gbk);

}  // namespace plat
