// The main HUD's own windows that later work builds: help, settings pages,
// revival, play-time notices, the script tips, the hot-key editor and the
// quest help picture. Records until then.
#pragma once
#include "client/src/ui/InertWindow.h"

#define HUD_WINDOW(Name, FormName) \
  class Name {                     \
    INERT_WINDOW(Name)             \
    INERT_TOGGLE(Name, FormName)   \
  };
#undef HUD_WINDOW

#include "client/src/windows/hud/ReviveMenu.h"
#include "client/src/windows/hud/HelpMenu.h"
#include "client/src/windows/hud/GaijianMenu.h"
#include "client/src/windows/hud/systemMenu.h"
#include "client/src/windows/hud/FangchenmiMenu.h"
#include "client/src/windows/hud/QuestHelp.h"
#include "client/src/windows/hud/TipPopupList.h"
