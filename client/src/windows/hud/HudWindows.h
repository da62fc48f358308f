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
HUD_WINDOW(HelpMenu, "help")
HUD_WINDOW(SystemMenu, "systemset")
HUD_WINDOW(GaijianMenu, "gaijian")
#undef HUD_WINDOW

// The revive window: made when the hero dies, freed when he lives again.
class ReviveMenu {
  INERT_WINDOW(ReviveMenu)
  INERT_TOGGLE(ReviveMenu, "revive")
};
#include "client/src/windows/hud/FangchenmiMenu.h"
#include "client/src/windows/hud/QuestHelp.h"
#include "client/src/windows/hud/TipPopupList.h"
