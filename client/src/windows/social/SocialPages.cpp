/*
 * Builds, frees and drives the switcher over the three social pages. Create allocates it and Free
 * releases it, while Show acts on the main menu's own switcher and does nothing until that exists.
 */
#include "client/src/windows/social/SocialPages.h"

#include "client/src/ui/PopupMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/social/SocialWindows.h"

namespace {
// Stands in for a missing page so the switcher never holds null.
SwitchPage g_emptyPage(nullptr);
}  // namespace

namespace SocialPages {

PageSwitcher* Create(SwitchPage* family, SwitchPage* master, SwitchPage* friends) {
  // The order must match the Page enum, whose values are passed to Show as page numbers.
  SwitchPage* pages[3] = {family ? family : &g_emptyPage, master ? master : &g_emptyPage,
                          friends ? friends : &g_emptyPage};
  return new PageSwitcher(pages, 3);
}

void Free(PageSwitcher* switcher) {
  if (!switcher) return;
  switcher->Free();
  delete switcher;
}

void Show(int page) {
  if (g_mainMenu && g_mainMenu->socialPages) g_mainMenu->socialPages->Show(page);
}

}  // namespace SocialPages
