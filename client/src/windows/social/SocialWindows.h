// The relation windows the main HUD owns: received notes, mail, master and
// apprentice, friends, partners, loot rolls and player inspection.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/windows/social/MasterMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/GetfaceMenu.h"
#include "client/src/windows/social/LoveMenu.h"
#include "client/src/windows/social/MailMenu.h"
#include "client/src/windows/social/JiaoyichakanMenu.h"

