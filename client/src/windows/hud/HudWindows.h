// The main HUD's own windows: help, settings pages, revival, play-time
// notices, the script tips, the hot-key editor and the quest help picture.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

#include "client/src/windows/hud/ReviveMenu.h"
#include "client/src/windows/hud/HelpMenu.h"
#include "client/src/windows/hud/GaijianMenu.h"
#include "client/src/windows/hud/systemMenu.h"
#include "client/src/windows/hud/FangchenmiMenu.h"
#include "client/src/windows/hud/QuestHelp.h"
#include "client/src/windows/hud/TipPopupList.h"
