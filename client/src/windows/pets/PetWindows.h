// The pet windows the main HUD owns: binding, unbinding, cancelling an
// unbinding, composition, the pet bank, strengthening, advancement,
// rebirth, the skill bar and the info panel; and the blood-fusion page and
// the formation, which live with the game stage.
#pragma once
#include "client/src/windows/pets/CwbangdingMenu.h"
#include "client/src/windows/pets/CwbankMenu.h"
#include "client/src/windows/pets/CwguaMenu.h"
#include "client/src/windows/pets/CwrongxueMenu.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/SlaveCompose.h"
#include "client/src/windows/pets/SlaveExtendMenu.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlavePhaseUpMenu.h"
#include "client/src/windows/pets/SlaveShowMenu.h"
