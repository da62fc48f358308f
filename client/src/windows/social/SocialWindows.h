// The relation windows the main HUD owns: received notes, mail, master and
// apprentice, friends, partners, loot rolls and player inspection. Records
// until the friends issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"

#define SOCIAL_WINDOW(Name, FormName) \
  class Name {                        \
    INERT_WINDOW(Name)                \
    INERT_TOGGLE(Name, FormName)      \
  };
SOCIAL_WINDOW(GetfaceMenu, "getface")
SOCIAL_WINDOW(MailMenu, "mail")
SOCIAL_WINDOW(MasterMenu, "master")
SOCIAL_WINDOW(FriendForm, "friend")
SOCIAL_WINDOW(LoveMenu, "love")
SOCIAL_WINDOW(LootRollMenu, "lootroll")
SOCIAL_WINDOW(JiaoyichakanMenu, "jiaoyichakan")
#undef SOCIAL_WINDOW
