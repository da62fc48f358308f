// The world-activity windows the main HUD owns. Records until the
// activities issue builds them (they take no message yet).
#pragma once
#include "client/src/ui/InertWindow.h"

#define ACTIVITY_WINDOW(Name, FormName) \
  class Name {                          \
    INERT_WINDOW(Name)                  \
    INERT_TOGGLE(Name, FormName)        \
  };
ACTIVITY_WINDOW(PaimaiMenu, "paimai")
ACTIVITY_WINDOW(Order2Menu, "order2")
ACTIVITY_WINDOW(ActivityMenu, "activity")
ACTIVITY_WINDOW(CheckNPCMenu, "checknpc")
ACTIVITY_WINDOW(CheckmonsterMenu, "checkmonster")
ACTIVITY_WINDOW(ZhuangbeipaihangMenu, "zhuangbeipaihang")
ACTIVITY_WINDOW(LixianjingyanMenu, "lixianjingyan")
ACTIVITY_WINDOW(ZhaohuiMenu, "zhaohui")
ACTIVITY_WINDOW(WangzhiMenu, "wangzhi")
ACTIVITY_WINDOW(CharTransferQuery, "chartransfer")
ACTIVITY_WINDOW(RenqibangMenu, "renqibang")
#undef ACTIVITY_WINDOW

#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/activities/WarphMenu.h"

// The mount renewal window: made by its owner on first use.
class ZuoqiyanshiMenu {
  INERT_WINDOW(ZuoqiyanshiMenu)
  INERT_TOGGLE(ZuoqiyanshiMenu, "zuoqiyanshi")

 public:
  void ReturnItem() { RecordServiceCall("ZuoqiyanshiMenu::ReturnItem"); }
  void Close() { RecordServiceCall("ZuoqiyanshiMenu::Close"); }
  // Whether an item waits in the window for its renewal.
  bool HoldsItem() const { return false; }
};
