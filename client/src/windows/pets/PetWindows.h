// The pet windows the main HUD owns: binding, unbinding, taking back,
// composition, the pet bank, extension, phase-up, revival and the global
// blood-fusion window: records until their windows are built (they take no
// message yet). The skill bar and the info panel are real.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/SlaveShowMenu.h"

class CwbangdingMenu {
  INERT_WINDOW(CwbangdingMenu)
  INERT_TOGGLE(CwbangdingMenu, "cwbangding")
};
class CwjiebangMenu {
  INERT_WINDOW(CwjiebangMenu)
  INERT_TOGGLE(CwjiebangMenu, "cwjiebang")
};
class CwqubangMenu {
  INERT_WINDOW(CwqubangMenu)
  INERT_TOGGLE(CwqubangMenu, "cwqubang")
};
class SlaveCompose {
  INERT_WINDOW(SlaveCompose)
  INERT_TOGGLE(SlaveCompose, "slavecompose")
};
class CwbankMenu {
  INERT_WINDOW(CwbankMenu)
  INERT_TOGGLE(CwbankMenu, "cwbank")
};
class SlaveExtendMenu {
  INERT_WINDOW(SlaveExtendMenu)
  INERT_TOGGLE(SlaveExtendMenu, "slaveextend")
};
class SlavePhaseUpMenu {
  INERT_WINDOW(SlavePhaseUpMenu)
  INERT_TOGGLE(SlavePhaseUpMenu, "slavephaseup")
};
class SlaveNewRevive {
  INERT_WINDOW(SlaveNewRevive)
  INERT_TOGGLE(SlaveNewRevive, "slavenewrevive")
};
// The blood-fusion window is one global instance.
class CwrongxueMenu {
  INERT_WINDOW(CwrongxueMenu)
  INERT_TOGGLE(CwrongxueMenu, "cwrongxue")
};
inline CwrongxueMenu g_cwrongxueMenu;
