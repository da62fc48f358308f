// The chat's small forms as "Interface.IFP" sections: the channel chooser
// "chats1" ("channle1".."channle8"), the invitation box "tishikuang"
// ("title", "yes", "no") and the name menu "pop3" (its eight items). The
// sample data gives the buttons sprites; tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

inline constexpr int kChannelMenuX = 4, kChannelMenuY = 400;
inline constexpr int kInviteBoxX = 280, kInviteBoxY = 220;
inline constexpr int kNameMenuX = 120, kNameMenuY = 300;

inline void AddChatTrafficForms(ifpwriter::File& f, bool sprites) {
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite("UI_BTN.spr");
  };
  f.Form("chats1", "").Pos(kChannelMenuX, kChannelMenuY);
  const char* channels[8] = {"国家", "家族", "组队", "密语", "说话", "战场", "世界", "堂口"};
  for (int n = 1; n <= 8; ++n) button("chats1_channle" + std::to_string(n), 0, (n - 1) * 20, 48, channels[n - 1]);

  f.Form("tishikuang", "").Pos(kInviteBoxX, kInviteBoxY);
  f.Component("tishikuang_title", 2).Pos(10, 10).Size(220, 40).Color(255, 255, 255).Caption(0, "");
  button("tishikuang_yes", 30, 60, 60, "同意");
  button("tishikuang_no", 140, 60, 60, "拒绝");

  f.Form("pop3", "").Pos(kNameMenuX, kNameMenuY);
  const char* items[8][2] = {{"Team", "组队"},   {"Private", "密语"}, {"frider", "加为好友"}, {"see", "查看装备"},
                             {"see2", "查看"}, {"enemy", "屏蔽"},    {"quxiao", "取消"},    {"fuzhi", "复制名字"}};
  for (int i = 0; i < 8; ++i) button(std::string("pop3_") + items[i][0], 0, i * 20, 72, items[i][1]);
}

}  // namespace sampledata
