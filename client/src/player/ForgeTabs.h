// The row of tabs the fifteen one-item forging windows share, their openers
// and the operation mode that keeps only one of them open: a new window
// takes the place of the one of the last mode and frees it.
#pragma once

struct Form;

// The forging windows by tab.
enum ForgeTab : int {
  kForgeUpgrade = 0,
  kForgeDemonPow,
  kForgeSmelt,
  kForgeFreeBind,
  kForgeBind,
  kForgeCancelFB,
  kForgeJudge,
  kForgeBurrow,
  kForgeEnchase,
  kForgeExtirpate,
  kForgeMoveAttribute,
  kForgeItemLevelUp2,
  kForgeEquitChange,
  kForgePullulate,
  kForgeZbtilian,
  kForgeTabCount,
};

// The openers: in the hero's work stance (action state 11) the window of the
// tab is made in its slot unless it exists; otherwise the server is asked to
// open it. The refining window is always asked for.
void OpenUpgradeMenu();
void OpenDemonPowMenu();
void OpenItemSmeltMenu();
void OpenFreeBindMenu();
void OpenBindMenu();
void OpenCancelFBMenu();
void OpenJudgeMenu();
void OpenBurrowMenu();
void OpenEnchaseMenu();
void OpenExtirpateMenu();
void OpenMoveAttributeMenu();
void OpenItemLevelUp2Menu();
void OpenEquitChangeMenu();
void OpenPullulateMenu();
void RequestZbtilianMenu();
// The opener of a tab; tabs outside 0..14 do nothing.
void OpenForgeTab(int tab);

// Once, when the HUD is made: the tab rows of the fifteen forms.
void BindAllForgeTabs();
// The tab row of one form: "page%db" (buttons) for the other tabs, "page%da"
// (highlight) for its own; missing components are skipped.
void BindForgeTabs(const char* formName, int ownTab);

// The bag's "daojuyanshi" button: the item renewal window.
void OpenRenewalMenu();

// The item-operation mode: the tab of the forging window made last, -1
// before the first. BagMenu::SetOperationMode frees the window of this mode
// when another one opens.
extern int ItemOperationMode;
int ForgeOperationMode();
