// The pet windows the main HUD owns: binding, unbinding, taking back,
// pet skills, composition, the pet bank, showing, extension, phase-up,
// revival and the global blood-fusion window. Records until the pets issue
// builds them (they take no message yet).
#pragma once
#include "client/src/ui/InertWindow.h"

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
class CwskillMenu {
  INERT_WINDOW(CwskillMenu)
  INERT_TOGGLE(CwskillMenu, "cwskill")
};
class SlaveCompose {
  INERT_WINDOW(SlaveCompose)
  INERT_TOGGLE(SlaveCompose, "slavecompose")
};
class CwbankMenu {
  INERT_WINDOW(CwbankMenu)
  INERT_TOGGLE(CwbankMenu, "cwbank")
};
class SlaveShowMenu {
  INERT_WINDOW(SlaveShowMenu)
  INERT_TOGGLE(SlaveShowMenu, "slaveshow")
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
