#include "client/src/data/Holders.h"

#include "client/src/data/GameConfig.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/VideoModeConfig.h"

namespace {

// In this order: objects of one translation unit are built in the order of
// their definitions.
MeridianConfig g_meridianConfig;
SpItemConfig g_spItemConfig;
PathConfig g_pathConfig;
PullulateConfig g_pullulateConfig;
CountryFlags g_countryFlags;
ShenQiConfig g_shenQiConfig;
TextConfig g_textConfig;
VideoModeConfig g_videoModeConfig;
BabyLevelUpConfig g_babyLevelUpConfig;
SlaveEquipConfig g_slaveEquipConfig;
AdvExpConfig g_advExpConfig;
BabyIdList g_babyIdList;
MapObjIconList g_mapObjIconList;
WarAwardConfig g_warAwardConfig;
ItemSkillConfig g_itemSkillConfig;
ClientSkillLimit g_clientSkillLimit;

}  // namespace

int DataHolderCount() { return 16; }
