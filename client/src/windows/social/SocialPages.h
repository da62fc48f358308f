// The social window's page switcher over its three pages: the family page,
// the master and apprentice page and the friend list, linked by the
// "page1b".."page3b" tabs of their forms and their "close" buttons.
#pragma once

class PageSwitcher;
class SwitchPage;

namespace SocialPages {

enum Page { kFamily = 0, kMaster = 1, kFriends = 2 };

// Builds the switcher over the three pages (a null page is a page without
// a form); Free releases it (the pages stay with their windows).
PageSwitcher* Create(SwitchPage* family, SwitchPage* master, SwitchPage* friends);
void Free(PageSwitcher* switcher);
// Shows a page of the HUD's switcher; -1 the current one.
void Show(int page);

}  // namespace SocialPages
