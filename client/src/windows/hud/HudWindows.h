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
HUD_WINDOW(FangchenmiMenu, "fangchenmi")
HUD_WINDOW(GaijianMenu, "gaijian")
HUD_WINDOW(QuestHelp, "questhelp")
#undef HUD_WINDOW

#include "client/src/windows/hud/ReviveMenu.h"
// The script tip popups: drawn after the forms (they draw nothing).
class TipPopupList {
  INERT_WINDOW(TipPopupList)
  INERT_TOGGLE(TipPopupList, "tippopup")

 public:
  void Draw() {}
};
