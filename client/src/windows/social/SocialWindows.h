// The relation windows the main HUD owns: received notes, mail, master and
// apprentice, friends, partners, loot rolls and player inspection. Records
// until the friends issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/windows/social/MasterMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/GetfaceMenu.h"
#include "client/src/windows/social/LoveMenu.h"
#include "client/src/windows/social/MailMenu.h"

#define SOCIAL_WINDOW(Name, FormName) \
  class Name {                        \
    INERT_WINDOW(Name)                \
    INERT_TOGGLE(Name, FormName)      \
  };
SOCIAL_WINDOW(JiaoyichakanMenu, "jiaoyichakan")
#undef SOCIAL_WINDOW

