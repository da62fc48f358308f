// The program's icon: the window's icon on the desktop and the tray's icon
// while the game is hidden.
#pragma once
#include "platform/window/tray.h"

// 32 x 32, made once on first use.
const plat::IconImage& ProgramIcon();
