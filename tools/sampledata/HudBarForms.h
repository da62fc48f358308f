// The working parts of the HUD's bar and map frame: the shortcut slots and
// their second row, the latency lights, the potion and current-skill boxes,
// the notice icons; the map frame's region text, collapse buttons and its
// column of window buttons; the target frame "monster" and the player menu
// "pop". The components follow their form's own in "Interface.IFP".
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ScreenAnchors.h"
#include "tools/sampledata/HudButtonForms.h"

namespace sampledata {

// The notice icons of the bar: hidden until their notice comes, drawn by it
// (no slot, so they draw no well).
inline constexpr const char* kNoticeIcons[7] = {"miyutishi", "youjiantishi", "haoyou", "guanggao",
                                                "chongwu",   "liqi",         "qunliao"};

inline void AddMain1BarComponents(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const std::string slot = spr("HUD_SLOT.spr");
  f.Component("Main1_lixianexp", 3).Pos(8, 4).Size(584, 6);
  f.Component("Main1_boxautored", 3).Pos(176, 26).Size(30, 30).Sprite(slot);
  f.Component("Main1_boxautoblue", 3).Pos(206, 26).Size(30, 30).Sprite(slot);
  for (int i = 1; i <= 10; ++i)
    f.Component("Main1_" + std::to_string(i), 3).Pos(240 + 32 * (i - 1), 26).Size(30, 30).Sprite(slot);
  f.Component("Main1_up", 1).Pos(562, 26).Size(12, 12).Color(255, 255, 255).Caption(1, "^");
  f.Component("Main1_down", 1).Pos(562, 42).Size(12, 12).Color(255, 255, 255).Caption(1, "v");
  f.Component("Main1_updowntitle", 2).Pos(576, 26).Size(12, 12).Color(255, 230, 80).Caption(1, "1");
  f.Component("Main1_red", 3).Pos(578, 44).Size(10, 10).Sprite(spr("HUD_LIGHT_RED.spr"));
  f.Component("Main1_yellow", 3).Pos(578, 44).Size(10, 10).Sprite(spr("HUD_LIGHT_YELLOW.spr"));
  f.Component("Main1_green", 3).Pos(578, 44).Size(10, 10).Sprite(spr("HUD_LIGHT_GREEN.spr"));
  f.Component("Main1_mbnowskill", 3).Pos(10, 30).Size(32, 32).Sprite(slot);
  f.Component("Main1_nowskill", 3).Pos(11, 31).Size(30, 30);
  f.Component("Main1_nowskillbox", 2).Pos(44, 36).Size(90, 14).Color(255, 230, 80).Caption(0, "当前技能");
  // The second row above the bar and the parts that move with it.
  f.Component("Main1_mbf2", 3).Pos(236, -40).Size(326, 36).Sprite(spr("HUD_ROW2_BG.spr"));
  f.Component("Main1_F2", 2).Pos(222, -30).Size(14, 14).Color(255, 230, 80).Caption(1, "F2");
  for (int i = 1; i <= 10; ++i)
    f.Component("Main1_F2" + std::to_string(i), 3).Pos(240 + 32 * (i - 1), -37).Size(30, 30).Sprite(slot);
  f.Component("Main1_dbmainzs", 3).Pos(240, -48).Size(320, 6).Sprite(spr("HUD_ROW2_TOP.spr"));
  f.Component("Main1_round", 3).Pos(562, -52).Size(24, 12).Sprite(spr("HUD_ROW2_TOP.spr"));
  // The notice icons over the right end of the bar, laid out from the right.
  for (const char* icon : kNoticeIcons)
    f.Component(std::string("Main1_") + icon, 3).Pos(545, -90).Size(32, 32).Sprite(spr("HUD_NOTICE.spr"));
  f.Component("Main1_add", 3).Pos(150, -24).Size(20, 20).Sprite(spr("HUD_NOTICE.spr"));
  AddMain1ButtonComponents(f, sprites);
}

inline void AddMapButtonComponents(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  f.Component("map_smap", 3).Pos(5, 5).Size(140, 140);
  f.Component("map_RgnName", 2).Pos(6, 130).Size(148, 12).Color(255, 255, 255).Caption(1, "");
  f.Component("map_M", 1).Pos(4, 4).Size(14, 14).Color(255, 255, 255).Caption(1, "M");
  f.Component("map_hide1", 1).Pos(144, 4).Size(12, 12).Color(255, 255, 255).Caption(1, "-");
  f.Component("map_hide2", 1).Pos(144, 4).Size(12, 12).Color(255, 255, 255).Caption(1, "+");
  const char* const buttons[][2] = {{"bthuanxian", "换线"}, {"order", "排行"}, {"opensc", "商城"},
                                    {"activity", "活动"},   {"gm", "GM"},       {"ride", "坐骑"},
                                    {"auto", "挂机"},       {"boss", "老板"},   {"talk", "论坛"},
                                    {"help", "帮助"},       {"search", "BOSS"}, {"jiangli", "奖励"},
                                    {"renqi", "人气"}};
  int i = 0;
  for (const auto& b : buttons) {
    f.Component(std::string("map_") + b[0], 1).Pos(4 + 38 * (i % 4), 186 + 18 * (i / 4)).Size(36, 16)
        .Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2]).Caption(1, b[1]);
    ++i;
  }
  // The payment rewards: the targets, and the first charge while unclaimed.
  f.Component("map_fuli", 1).Pos(80, 240).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "福利");
  f.Component("map_btShouChong", 1).Pos(118, 240).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr"))
      .Color(gold[0], gold[1], gold[2]).Caption(1, "首充");
  // The folded nearby-players window.
  f.Component("map_down3", 1).Pos(42, 242).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "附近");
  // The two locators in the row below.
  f.Component("map_checknpc", 1).Pos(80, 258).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "寻人");
  f.Component("map_checkmonster", 1).Pos(118, 258).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "寻怪");
  // The teleport records.
  f.Component("map_chuan", 1).Pos(4, 258).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "传送");
  // The battlefield score and its reward.
  f.Component("map_left", 1).Pos(42, 258).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "战绩");
  // The auction: the bid page (blinking while the auction has news) and the
  // auction house, below the reward countdown.
  f.Component("map_pai", 1).Pos(-60, 330).Size(36, 16).Sprite(spr("HUD_MAP_BLINK.spr")).Color(gold[0], gold[1], gold[2])
      .Caption(1, "拍卖");
  // Its three characters take a wider face than the map's other buttons.
  f.Component("map_paimaihang", 1).Pos(-22, 330).Size(48, 16).Sprite(spr("HUD_MAP_WIDE_BUTTON.spr"))
      .Color(gold[0], gold[1], gold[2]).Caption(1, "拍卖行");
  // Hidden at start, in the place of "人气" (one of them shows at a time).
  for (const auto& hidden : {std::pair<const char*, const char*>{"flower2", "鲜花"}, {"helpshow", "说明"}})
    f.Component(std::string("map_") + hidden.first, 1).Pos(4, 240).Size(36, 16).Color(255, 255, 255)
        .Caption(1, hidden.second);
  // The country, contest and equipment rankings: hidden at start, shown by
  // the map-entry script, hidden again by any of them.
  const char* const ranks[][2] = {{"shili", "势力"}, {"meili", "魅力"}, {"zhuangbei", "装备"}};
  for (int r = 0; r < 3; ++r)
    f.Component(std::string("map_") + ranks[r][0], 1).Pos(4 + 38 * r, 276).Size(36, 16).Sprite(spr("HUD_MAP_BUTTON.spr"))
        .Color(gold[0], gold[1], gold[2]).Caption(1, ranks[r][1]);
}

inline void AddTargetForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  Anchor(f.Form("monster", spr("HUD_TARGET_BG.spr")).Pos(240, 4), 240, 4, ScreenEdge::kTopCentre);
  f.Component("monster_head", 3).Pos(4, 4).Size(48, 48);
  f.Component("monster_quan", 3).Pos(0, 0).Size(4, 4);
  f.Component("monster_name", 2).Pos(58, 4).Size(120, 14).Color(255, 255, 255);
  f.Component("monster_f", 2).Pos(182, 4).Size(30, 14).Color(gold[0], gold[1], gold[2]);
  f.Component("monster_hp", 3).Pos(58, 22).Size(150, 8);
  f.Component("monster_mp", 3).Pos(58, 34).Size(150, 8);
  f.Component("monster_guanxi", 3).Pos(58, 44).Size(16, 12);
  // The badges of a boss (sub-kinds 3 and 14) and an elite (sub-kind 2).
  f.Component("monster_mbb", 2).Pos(80, 44).Size(14, 12).Color(255, 80, 80).Caption(1, "王");
  f.Component("monster_mbj", 2).Pos(96, 44).Size(14, 12).Color(255, 200, 80).Caption(1, "精");
  f.Component("monster_chakan", 1).Pos(176, 42).Size(36, 14).Color(gold[0], gold[1], gold[2]).Caption(1, "查看");
  for (int i = 1; i <= 12; ++i)
    f.Component("monster_" + std::to_string(i), 3).Pos(4 + 18 * (i - 1), 62).Size(16, 16);

  f.Form("pop", spr("HUD_POP_BG.spr")).Pos(0, 0);
  const char* const items[][2] = {{"Trade", "交易"}, {"Private", "私聊"},   {"Team", "组队"},
                                  {"quxiao", "取消"}, {"frider", "加为好友"}, {"see", "查看装备"},
                                  {"see2", "查看参赛"}, {"family", "家族邀请"}, {"trace", "跟随"},
                                  {"fuzhi", "复制名字"}, {"tongcheng", "邀请同乘"}};
  int i = 0;
  for (const auto& item : items)
    f.Component(std::string("pop_") + item[0], 1).Pos(2, 2 + 18 * i++).Size(76, 16).Color(255, 255, 255)
        .Caption(1, item[1]);
}

}  // namespace sampledata
