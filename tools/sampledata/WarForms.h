// The battlefield windows as "Interface.IFP" sections: the sign-up "war"
// (four rows of logo, text and five force buttons of two kinds, the page
// buttons), the battle menu "waresc", the countdown "wartime" with five
// resource rows, the participant lists "warlist" (five tabs, 18 names, a
// scroll bar), the battle chat "warchat", the rules "warexplain" (three
// texts with their bars), the player table "warph", the score window
// "warjiangli" and its notice "wargaoshi", and the battle bag "warbag".
// The sample data gives them panels; the tests use the same layout.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Appends the battlefield windows to an interface description in two separate steps: one function
// writes the sign-up window, the other the remaining nine. Each Form call starts a window, and the
// components after it belong to that window until the next Form call, so blocks can be moved only
// as a whole. The position constants are shared with whoever includes the header, while the other
// windows have their places written inline. Without `sprites` the layout stays the same and only
// the picture names are left out.
inline constexpr int kWarSignUpX = 220, kWarSignUpY = 120, kWarSignUpWidth = 360;
// Four rows from height 30 put the last at 222. Its buttons end at 276, which leaves 24 pixels
// before the page buttons at 300.
inline constexpr int kWarRowHeight = 64;
inline constexpr int kWarListX = 40, kWarListY = 60;
inline constexpr int kWarChatX = 40, kWarChatY = 150;
inline constexpr int kWarBagX = 520, kWarBagY = 200;
inline constexpr int kWarTimeX = 600, kWarTimeY = 190;

// The sign-up window: made where the settings forms had it.
inline void AddWarSignUpForm(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 24).Color(255, 255, 255).Caption(1, caption);
    // The picture is requested with the button's own width and height, so a change of the 24 has
    // to be made in both places.
    if (sprites) c.Sprite(ButtonSprite(w, 24));
  };
  f.Form("war", spr("OPTION_BG.spr")).Pos(kWarSignUpX, kWarSignUpY);
  f.Component("war_title", 2).Pos(12, 6).Size(200, 14).Color(219, 201, 141).Caption(0, "战场报名");
  // Built by hand because the lambda above fixes the height at 24, and this button is 16 square.
  f.Component("war_close", 1).Pos(kWarSignUpWidth - 22, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  for (int r = 1; r <= 4; ++r) {
    const int y = 30 + kWarRowHeight * (r - 1);
    f.Component("war_warname" + std::to_string(r), 3).Pos(10, y).Size(40, 40);
    f.Component("war_warinfo" + std::to_string(r), 2).Pos(56, y).Size(290, 30).Color(240, 240, 240);
    for (int force = 1; force <= 5; ++force)
      for (int kind = 1; kind <= 2; ++kind) {
        // The name holds row, force and kind, so row 2, force 3, kind 1 is war_btjoin2-3-1. Both
        // kinds of one force lie on the same rectangle: kind 2 shows the force's number in a
        // bright colour, kind 1 a grey "--".
        const std::string name = "war_btjoin" + std::to_string(r) + "-" + std::to_string(force) + "-" + std::to_string(kind);
        auto& c = f.Component(name, 1).Pos(56 + 58 * (force - 1), y + 34).Size(54, 20);
        if (kind == 2)
          c.Color(255, 230, 120).Caption(1, "势力" + std::to_string(force));
        else
          c.Color(120, 120, 120).Caption(1, "--");
        if (sprites) c.Sprite(ButtonSprite(54, 20));
      }
  }
  button("war_left", 90, 300, 40, "<");
  f.Component("war_page", 2).Pos(140, 304).Size(80, 16).Color(255, 255, 255).Caption(1, "1/1");
  button("war_right", 230, 300, 40, ">");
  button("war_enter", 280, 300, 60, "进入");
}

inline void AddWarForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  // The same helper as in the sign-up window, but 20 high instead of 24.
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 20));
  };
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240).Caption(0, caption);
  };
  auto title = [&](const std::string& name, const char* caption) {
    f.Component(name, 2).Pos(10, 4).Size(160, 16).Color(gold[0], gold[1], gold[2]).Caption(0, caption);
  };
  // `length` is the track alone; the arrows add 12 pixels at each end, so the whole bar is length
  // + 24 high. The four part names are parameters because the windows do not name them alike. The
  // thumb starts at the top of the track and is added after it.
  auto scroll = [&](const std::string& prefix, const std::string& up, const std::string& down, const std::string& thumb,
                    const std::string& track, int x, int y, int length) {
    f.Component(prefix + up, 1).Pos(x, y).Size(12, 12).Sprite(spr("UI_UP12.spr"));
    f.Component(prefix + track, 3).Pos(x, y + 12).Size(12, length);
    f.Component(prefix + thumb, 1).Pos(x, y + 12).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
    f.Component(prefix + down, 1).Pos(x, y + 12 + length).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  };

  f.Form("waresc", spr("WAR_MENU_BG.spr")).Pos(330, 200);
  title("waresc_caption", "战场");
  button("waresc_bt1", 20, 30, 100, "战场规则");
  button("waresc_bt2", 20, 56, 100, "战场名单");
  button("waresc_bt3", 20, 82, 100, "战场聊天");
  button("waresc_close", 116, 4, 18, "x");

  f.Form("wartime", spr("WAR_TIME_BG.spr")).Pos(kWarTimeX, kWarTimeY);
  f.Component("wartime_title", 2).Pos(10, 6).Size(160, 16).Color(gold[0], gold[1], gold[2]).Caption(1, "");
  f.Component("wartime_time", 2).Pos(10, 26).Size(160, 16).Color(255, 255, 255).Caption(1, "00:00:00");
  for (int d = 1; d <= 5; ++d) {
    const std::string n = std::to_string(d);
    const int y = 48 + 20 * (d - 1);
    // The band is added before its two texts and starts 2 pixels above them. It spans 8 to 172,
    // which encloses the title (12 to 112) and the number (120 to 168).
    f.Component("wartime_ziyuandb" + n, 3).Pos(8, y - 2).Size(164, 18).Sprite(spr("WAR_ROW.spr"));
    text("wartime_zytitle" + n, 12, y, 100);
    text("wartime_zynum" + n, 120, y, 48);
  }

  f.Form("warlist", spr("WAR_LIST_BG.spr")).Pos(kWarListX, kWarListY);
  title("warlist_caption", "战场名单");
  button("warlist_close", 204, 4, 18, "x");
  for (int d = 1; d <= 5; ++d) {
    const std::string n = std::to_string(d);
    // Each tab is a pair on one rectangle: "-1" is a bright text without a picture, "-2" a grey
    // button that can have one. The fifth pair ends at 220.
    f.Component("warlist_list" + n + "-1", 2).Pos(8 + 43 * (d - 1), 26).Size(40, 18).Color(255, 230, 120)
        .Caption(1, "势力" + n);
    auto& b = f.Component("warlist_list" + n + "-2", 1).Pos(8 + 43 * (d - 1), 26).Size(40, 18).Color(180, 180, 180)
                  .Caption(1, "势力" + n);
    if (sprites) b.Sprite(ButtonSprite(40, 18));
  }
  for (int d = 1; d <= 18; ++d)
    f.Component("warlist_name" + std::to_string(d), 1).Pos(8, 48 + 16 * (d - 1)).Size(196, 16).Color(240, 240, 240);
  // The bar matches the names: 264 + 24 = 288, which is 18 lines of 16. A change in the number of
  // lines needs a new length here.
  scroll("warlist_", "up", "down", "bar", "barbak", 210, 48, 264);

  f.Form("warchat", spr("WAR_CHAT_BG.spr")).Pos(kWarChatX, kWarChatY);
  title("warchat_caption", "战场聊天");
  button("warchat_close", 284, 4, 18, "x");
  f.Component("warchat_chatlog", 3).Pos(8, 26).Size(280, 150);
  // Here "bar" is the track and "barball" the thumb, while in the other windows "bar" is the thumb
  // and "barbak" the track. The length of 126 plus the arrows gives the 150 of the chat log.
  scroll("warchat_", "up", "down", "barball", "bar", 290, 26, 126);

  f.Form("warexplain", spr("WAR_EXPLAIN_BG.spr")).Pos(200, 60);
  title("warexplain_caption", "战场规则");
  button("warexplain_close", 384, 4, 18, "x");
  for (int d = 1; d <= 3; ++d) {
    const std::string n = std::to_string(d);
    // Blocks of 110 at steps of 120 start at 26, 146 and 266. Each gets its own bar of 86 + 24 =
    // 110, told apart by the number after the part's name.
    const int y = 26 + 120 * (d - 1);
    f.Component("warexplain_explain" + n, 3).Pos(8, y).Size(376, 110);
    scroll("warexplain_", "up" + n, "down" + n, "bar" + n, "barbak" + n, 388, y, 86);
  }

  f.Form("warph", spr("WAR_RANK_BG.spr")).Pos(60, 100);
  title("warph_caption", "战场排行");
  button("warph_close", 656, 4, 18, "x");
  // Read in step with `headers` by the same index, so a new column needs an entry in both arrays
  // and a larger loop bound. Nine columns at steps of 72 already reach 654, just short of the
  // scroll bar at 660.
  const char* columns[9] = {"name", "country", "lvl", "job", "kill", "dead", "exploit", "force", "result"};
  const char* headers[9] = {"名字", "国家", "等级", "职业", "杀敌", "死亡", "功勋", "势力", "结果"};
  for (int i = 0; i < 9; ++i)
    f.Component(std::string("warph_") + columns[i], 2).Pos(8 + 72 * i, 26).Size(70, 16).Color(gold[0], gold[1], gold[2])
        .Caption(1, headers[i]);
  for (int d = 1; d <= 12; ++d)
    f.Component("warph_p" + std::to_string(d), 3).Pos(8, 46 + 18 * (d - 1)).Size(648, 18);
  // 192 + 24 = 216 equals the twelve rows of 18, so the bar ends level with the last row.
  scroll("warph_", "up", "down", "bar", "barbak", 660, 46, 192);

  f.Form("warjiangli", spr("WAR_REWARD_BG.spr")).Pos(260, 180);
  title("warjiangli_caption", "战场奖励");
  button("warjiangli_close", 256, 4, 18, "x");
  text("warjiangli_label1", 12, 30, 80, "当前积分");
  text("warjiangli_jifen1", 100, 30, 80);
  f.Component("warjiangli_jiangli1", 3).Pos(196, 26).Size(32, 32);
  // The second group repeats the first 44 pixels lower: the texts move from 30 to 74, the reward's
  // slot from 26 to 70.
  text("warjiangli_label2", 12, 74, 80, "下一奖励");
  text("warjiangli_jifen2", 100, 74, 80);
  f.Component("warjiangli_jiangli2", 3).Pos(196, 70).Size(32, 32);

  // Uses the score window's position, picture and caption, so the two cover the same place on the
  // screen.
  f.Form("wargaoshi", spr("WAR_REWARD_BG.spr")).Pos(260, 180);
  title("wargaoshi_caption", "战场奖励");
  button("wargaoshi_close", 256, 4, 18, "x");
  text("wargaoshi_text", 12, 40, 250, "战场积分尚未公布。");

  f.Form("warbag", spr("WAR_BAG_BG.spr")).Pos(kWarBagX, kWarBagY);
  title("warbag_caption", "战场背包");
  button("warbag_close", 162, 4, 18, "x");
  for (int n = 1; n <= 12; ++n)
    f.Component("warbag_" + std::to_string(n), 3).Pos(10 + 42 * ((n - 1) % 4), 28 + 42 * ((n - 1) / 4)).Size(36, 36);
  // The cells above stand four to a row at steps of 42, so n = 6 is at 52, 70. The third row ends
  // at 148, 12 pixels above this line.
  text("warbag_goldlabel", 10, 160, 40, "金钱");
  text("warbag_gold", 56, 160, 100);
}

}  // namespace sampledata
