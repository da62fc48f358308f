// The activity windows the character's messages feed: boss refresh, war
// notice, newbie reward, country-war support, ranking. Kept minimal until
// the activities issue: they record what they were given.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/windows/activities/RankMenu.h"
#include <cstddef>
#include <cstdint>

#include "client/src/windows/activities/SupportRequest.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"

class BOSSshuaxinMenu {
  INERT_WINDOW(BOSSshuaxinMenu)

 public:
  static bool OnPacket(const uint8_t* frame, size_t size);  // main 149
};
#include "client/src/windows/activities/WarphMenu.h"
