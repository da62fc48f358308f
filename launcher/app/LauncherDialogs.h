// The launcher's message boxes: texts and captions are given in UTF-16 and
// shown through the platform's modal box (no owner window).
#pragma once
#include "platform/window/window.h"

int ShowMessageBox(const char16_t* text, const char16_t* caption, plat::MsgBoxButtons buttons = plat::MsgBoxButtons::kOk);
