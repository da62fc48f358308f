// The relation windows the main HUD owns: received notes, mail, master and
// apprentice, friends, partners, loot rolls and player inspection. Records
// until the friends issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/windows/social/MasterMenu.h"

#define SOCIAL_WINDOW(Name, FormName) \
  class Name {                        \
    INERT_WINDOW(Name)                \
    INERT_TOGGLE(Name, FormName)      \
  };
SOCIAL_WINDOW(GetfaceMenu, "getface")
SOCIAL_WINDOW(LoveMenu, "love")
SOCIAL_WINDOW(JiaoyichakanMenu, "jiaoyichakan")
#undef SOCIAL_WINDOW

class MailMenu {
  INERT_WINDOW(MailMenu)
  INERT_TOGGLE(MailMenu, "mail")

 public:
  // A bag item double-clicked for the mail being written.
  static void TakeItem(uint32_t serial) { RecordServiceCall("MailMenu::TakeItem %u", serial); }
};

// The friend list: the third page of the social page switcher.
class FriendForm {
  INERT_WINDOW(FriendForm)
  INERT_TOGGLE(FriendForm, "friend")

 public:
  // Its page operations (show, close, available) for the switcher.
  static SwitchPage* Page(FriendForm* window);
};
