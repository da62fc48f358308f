// The chat's forms as "Interface.IFP" sections: the chat panes "chat" at the
// bottom left (the system pane above the main pane, each with its scroll
// bar, the collapse, enlarge and background buttons, the filter rows), the
// channel chooser "chats1", the invitation box "tishikuang" and the name
// menu "pop3". The input form "Chat1" with its pickers is in MapForms.h.
// The sample data gives them sprites; tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"
#include "tools/sampledata/ScreenAnchors.h"

namespace sampledata {

// The chat form's corner, the main pane's scroll bar ("up") and the system
// pane's, relative to it. The main pane is drawn right of "barlong" from
// the top of "up" less 3, the system pane 93 pixels higher.
inline constexpr int kChatFormX = 0, kChatFormY = 300;
inline constexpr int kChatUpY = 104, kChatUp1Y = 11;
// The shortcut bar starts with one row, which moves the chat form this much
// lower than its place above.
inline constexpr int kChatOneRowShift = 38;
// The invitation box "tishikuang".
inline constexpr int kInviteBoxX = 280, kInviteBoxY = 220;

inline void AddChatForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 16).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 16));
  };

  Anchor(f.Form("chat").Pos(kChatFormX, kChatFormY), kChatFormX, kChatFormY, ScreenEdge::kBottomLeft);
  f.Component("chat_mb", 3).Pos(0, 0).Size(390, 200);
  // The system pane's scroll bar, then the main pane's.
  auto bar = [&](const std::string& suffix, int top, int length) {
    f.Component("chat_up" + suffix, 1).Pos(2, top).Size(12, 12).Sprite(spr("UI_UP12.spr"));
    f.Component("chat_barlong" + suffix, 3).Pos(2, top + 12).Size(12, length);
    f.Component("chat_bar" + suffix, 1).Pos(2, top + 12).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
    f.Component("chat_down" + suffix, 1).Pos(2, top + 12 + length).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  };
  bar("1", kChatUp1Y, 42);
  bar("", kChatUpY, 66);
  // Right of the panes: collapse and expand, enlarge and shrink, backgrounds.
  const int side = 390;
  button("chat_zoomin1", side, kChatUp1Y, 18, "-");
  button("chat_zoomout1", side, kChatUp1Y, 18, "+");
  button("chat_chatBackground33", side, kChatUp1Y + 18, 18, "大");
  button("chat_chatBackground44", side, kChatUp1Y + 36, 18, "小");
  button("chat_chatBackground11", side + 20, kChatUp1Y, 18, "透");
  button("chat_chatBackground22", side + 20, kChatUp1Y, 18, "底");
  f.Component("chat_eff1", 3).Pos(side + 20, kChatUp1Y + 18).Size(18, 16);
  button("chat_zoomin", side, kChatUpY - 10, 18, "-");
  button("chat_zoomout", side, kChatUpY - 10, 18, "+");
  button("chat_chatBackground3", side, kChatUpY + 8, 18, "大");
  button("chat_chatBackground4", side, kChatUpY + 26, 18, "小");
  button("chat_chatBackground1", side + 20, kChatUpY - 10, 18, "透");
  button("chat_chatBackground2", side + 20, kChatUpY - 10, 18, "底");
  f.Component("chat_eff", 3).Pos(side + 20, kChatUpY + 8).Size(18, 16);
  button("chat_chatsys", side + 40, kChatUpY - 10, 30, "私聊");
  button("chat_qunliao", side + 40, kChatUpY + 8, 30, "群聊");
  button("chat_chatinput", side + 40, kChatUpY + 26, 30, "输入");
  button("chat_sysmsgrefer", side + 40, kChatUpY + 44, 30, "消息");
  button("chat_screen", side + 40, kChatUpY + 62, 30, "屏蔽");
  f.Component("chat_sysmsg", 3).Pos(20, -60).Size(360, 20).Sprite(spr("DB_CHAT_NOTICE.spr"));
  f.Component("chat_playermsg", 3).Pos(20, -36).Size(360, 20).Sprite(spr("DB_CHAT_NOTICE.spr"));
  // The filter menu: nine rows with their checks, over the main pane.
  const char* rows[9] = {"国家", "家族", "组队", "密语", "说话", "世界", "堂口", "系统", "全部"};
  for (int i = 1; i <= 9; ++i) {
    std::string n = std::to_string(i);
    f.Component("chat_" + n + "x", 2).Pos(side - 90, kChatUpY - 60 + 16 * i).Size(70, 16).Color(255, 255, 255)
        .Caption(0, rows[i - 1]);
    f.Component("chat_font" + n, 1).Pos(side - 18, kChatUpY - 60 + 16 * i).Size(14, 14).Sprite(spr("UI_CHECK.spr"));
  }

  // The channel chooser over the channel button of "Chat1".
  Anchor(f.Form("chats1", spr("CHAT_MENU_BG.spr")).Pos(0, 420), 0, 420, ScreenEdge::kBottomLeft);
  const char* channels[8] = {"国家", "家族", "组队", "密语", "说话", "战场", "世界", "堂口"};
  for (int i = 1; i <= 8; ++i)
    f.Component("chats1_channle" + std::to_string(i), 1).Pos(4, 4 + 17 * (i - 1)).Size(52, 16).Color(255, 255, 255)
        .Caption(1, channels[i - 1]);

  // The invitation box.
  f.Form("tishikuang", spr("CHAT_BOX_BG.spr")).Pos(kInviteBoxX, kInviteBoxY);
  f.Component("tishikuang_title", 2).Pos(12, 14).Size(216, 40).Color(gold[0], gold[1], gold[2]);
  button("tishikuang_yes", 40, 64, 60, "同意");
  button("tishikuang_no", 140, 64, 60, "拒绝");

  // The name menu.
  f.Form("pop3", spr("CHAT_MENU_BG.spr")).Pos(60, 300);
  const char* items[8][2] = {{"Team", "邀请组队"}, {"Private", "密语"},     {"frider", "加为好友"},
                             {"see", "查看装备"},  {"see2", "查看信息"},    {"enemy", "加为仇人"},
                             {"quxiao", "取消"},   {"fuzhi", "复制名字"}};
  for (int i = 0; i < 8; ++i)
    f.Component(std::string("pop3_") + items[i][0], 1).Pos(4, 4 + 17 * i).Size(52, 16).Color(255, 255, 255)
        .Caption(1, items[i][1]);
}

// The input form "Chat1": the channel button, the input, the two picker
// buttons and the pickers (24 emote cells, 16 magic-face cells) above it.
inline void AddChatInputForm(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  button("Chat1_button", 4, 8, 40, "说话");
  button("Chat1_face", 312, 8, 30, "表情");
  button("Chat1_magicFace", 346, 8, 30, "魔法");
  f.Component("Chat1_dbface", 3).Pos(40, -150).Size(260, 146).Sprite(spr("CHAT_FACE_BG.spr"));
  for (int i = 0; i < 24; ++i)
    f.Component("Chat1_" + std::to_string(i + 1), 3).Pos(48 + 30 * (i % 8), -142 + 30 * (i / 8)).Size(24, 24);
  button("Chat1_left", 48, -28, 20, "<");
  button("Chat1_right", 270, -28, 20, ">");
  f.Component("Chat1_Page", 2).Pos(130, -28).Size(60, 16).Color(255, 255, 255);
  f.Component("Chat1_dbMagicFace", 3).Pos(40, -150).Size(260, 146).Sprite(spr("CHAT_FACE_BG.spr"));
  for (int i = 0; i < 16; ++i)
    f.Component("Chat1_m" + std::to_string(i + 1), 3).Pos(48 + 30 * (i % 8), -142 + 40 * (i / 8)).Size(24, 24);
  button("Chat1_left2", 48, -28, 20, "<");
  button("Chat1_Right2", 270, -28, 20, ">");
  f.Component("Chat1_Page2", 2).Pos(130, -28).Size(60, 16).Color(255, 255, 255);
}

}  // namespace sampledata
