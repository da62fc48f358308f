// The activity windows the character's messages feed: boss refresh, war
// notice, newbie reward, country-war support, ranking.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/RankMenu.h"
#include <cstddef>
#include <cstdint>

#include "client/src/windows/activities/SupportRequest.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"

#include "client/src/windows/activities/BOSSshuaxinMenu.h"
#include "client/src/windows/activities/WarphMenu.h"
