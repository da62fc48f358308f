// The friends' forms as "Interface.IFP" sections: the friend list
// "friendList" with its group popup "pop4", the private chat window
// "chatWindow", the group chat windows "qunliao0".."qunliao9" with the
// member popup "pop5", the mail windows, the partner list, the notes and
// the nearby players "duiyousouxun". The sample data gives them sprites; the tests use
// the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kFriendListX = 430, kFriendListY = 40;
inline constexpr int kChatWindowX = 20, kChatWindowY = 40;
inline constexpr int kMailWriteX = 300, kMailWriteY = 120;
inline constexpr int kGroupWindowX = 60, kGroupWindowY = 60;
inline constexpr int kSocialPopupWidth = 70;
inline constexpr int kNearbyX = 440, kNearbyY = 262;

inline void AddSocialForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 16).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 16));
  };
  auto label = [&](const std::string& name, int x, int y, int w, int h, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, h).Color(gold[0], gold[1], gold[2]).Caption(0, caption);
  };
  auto scroll = [&](const std::string& form, const std::string& suffix, int x, int y, int length) {
    f.Component(form + "_up" + suffix, 1).Pos(x, y).Size(12, 12).Sprite(spr("UI_UP12.spr"));
    f.Component(form + "_area" + suffix, 3).Pos(x, y + 12).Size(12, length);
    f.Component(form + "_bar" + suffix, 1).Pos(x, y + 12).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
    f.Component(form + "_down" + suffix, 1).Pos(x, y + 12 + length).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  };

  // The friend list: the page switcher's tabs, the five page tabs, the
  // column titles over twelve rows, the buttons under them.
  f.Form("friendList", spr("SOCIAL_LIST_BG.spr")).Pos(kFriendListX, kFriendListY);
  label("friendList_caption", 10, 6, 100, 16, "好友");
  button("friendList_page1b", 120, 6, 40, "家族");
  button("friendList_page2b", 164, 6, 40, "师徒");
  button("friendList_close", 342, 6, 16, "x");
  const char* pageNames[5] = {"好友", "群", "追踪", "黑名单", "盟友"};
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i + 1);
    button("friendList_p" + n + "a", 10 + 52 * i, 28, 50, pageNames[i]);
    auto& c = f.Component("friendList_p" + n + "b", 1).Pos(10 + 52 * i, 28).Size(50, 16).Color(255, 219, 0)
                  .Caption(1, pageNames[i]);
    if (sprites) c.Sprite(ButtonSprite(50, 16));
  }
  // Each column as wide as its title and its longest entry (a job name, the time last seen).
  const int colX[5] = {10, 94, 126, 176, 240}, colW[5] = {84, 32, 50, 64, 100};
  for (int i = 0; i < 5; ++i)
    f.Component("friendList_title" + std::to_string(i + 1), 1).Pos(colX[i], 50).Size(colW[i], 16).Color(255, 219, 0);
  for (int i = 0; i < 12; ++i)
    f.Component("friendList_friend" + std::to_string(i + 1), 3).Pos(10, 68 + 18 * i).Size(330, 16);
  scroll("friendList", "", 344, 68, 190);
  f.Component("friendList_shuoming", 2).Pos(10, 288).Size(340, 28).Color(200, 200, 200);
  button("friendList_Add", 10, 320, 50, "添加");
  button("friendList_driveAway", 64, 320, 50, "删除");
  button("friendList_chat", 118, 320, 50, "聊天");
  button("friendList_team", 172, 320, 50, "组队");
  button("friendList_xunzong", 226, 320, 50, "追踪");
  button("friendList_jianqun", 280, 320, 50, "建群");

  // The group popup of the friend list and the member popup of a group window.
  auto popup = [&](const char* form, const char* const (*items)[2], int count) {
    f.Form(form, spr("SOCIAL_MENU_BG.spr")).Pos(300, 200);
    for (int i = 0; i < count; ++i)
      f.Component(std::string(form) + "_" + items[i][0], 1).Pos(4, 4 + 17 * i).Size(kSocialPopupWidth - 8, 16)
          .Color(255, 255, 255).Caption(1, items[i][1]);
  };
  const char* const groupItems[5][2] = {
      {"jiaren", "添加成员"}, {"tuiqun", "退出群"}, {"jiequn", "解散群"}, {"pingbi", "屏蔽"}, {"quxiao", "取消屏蔽"}};
  popup("pop4", groupItems, 5);
  const char* const memberItems[4][2] = {
      {"jiaren", "添加成员"}, {"shanren", "删除成员"}, {"jiahaoyou", "加为好友"}, {"zudui", "邀请组队"}};
  popup("pop5", memberItems, 4);

  // A conversation window: the chat pane, the history pane beside it, the
  // input line and its buttons, the emote picker above.
  auto conversation = [&](const std::string& form, int x, int y) {
    f.Form(form, spr("SOCIAL_CHAT_BG.spr")).Pos(x, y);
    button(form + "_close", 402, 6, 16, "x");
    f.Component(form + "_chat", 3).Pos(10, 30).Size(260, 210);
    scroll(form, "", 272, 30, 186);
    f.Component(form + "_wnd", 3).Pos(290, 30).Size(120, 240);
    f.Component(form + "_neirong", 3).Pos(292, 32).Size(104, 210);
    scroll(form, "2", 398, 32, 186);
    f.Component(form + "_input", 0).Pos(10, 270).Size(200, 18).Color(255, 255, 255).Set("EditType", 0)
        .Set("CaptionMaxLength", 200);
    button(form + "_upData", 214, 270, 40, "发送");
    button(form + "_face", 10, 248, 36, "表情");
    button(form + "_del", 50, 248, 36, "清屏");
    button(form + "_jilu", 90, 248, 36, "记录");
    button(form + "_end", 130, 248, 36, "结束");
    f.Component(form + "_dbface", 3).Pos(10, -150).Size(260, 146).Sprite(spr("CHAT_FACE_BG.spr"));
    for (int i = 0; i < 24; ++i)
      f.Component(form + "_" + std::to_string(i + 1), 3).Pos(18 + 30 * (i % 8), -142 + 30 * (i / 8)).Size(24, 24);
    button(form + "_left", 18, -28, 20, "<");
    button(form + "_right", 240, -28, 20, ">");
    f.Component(form + "_Page", 2).Pos(100, -28).Size(60, 16).Color(255, 255, 255);
  };
  conversation("chatWindow", kChatWindowX, kChatWindowY);
  button("chatWindow_left0", 10, 6, 16, "<");
  for (int i = 1; i <= 4; ++i) button("chatWindow_man" + std::to_string(i), 30 + 62 * (i - 1), 6, 60, "");
  button("chatWindow_right0", 278, 6, 16, ">");
  for (int n = 0; n < 10; ++n) {
    std::string form = "qunliao" + std::to_string(n);
    conversation(form, kGroupWindowX + 10 * n, kGroupWindowY + 10 * n);
    label(form + "_title", 10, 6, 200, 16, "群聊");
    // The member list replaces the history pane's place while it is hidden.
    for (int i = 1; i <= 15; ++i)
      f.Component(form + "_cy" + std::to_string(i), 1).Pos(300, 30 + 16 * (i - 1)).Size(84, 15).Color(255, 255, 255);
    scroll(form, "1", 388, 30, 216);
  }

  // The mail list: six rows of icon, title and sender with read and delete
  // buttons, the pages; the mail icon on the mini-map frame.
  f.Form("mailface", spr("SOCIAL_LIST_BG.spr")).Pos(kFriendListX, kFriendListY);
  label("mailface_caption", 10, 6, 100, 16, "邮件");
  button("mailface_close", 342, 6, 16, "x");
  for (int n = 1; n <= 6; ++n) {
    std::string row = "mailface_0" + std::to_string(n);
    int y = 30 + 44 * (n - 1);
    f.Component(row + "0", 3).Pos(10, y).Size(40, 40).Sprite(spr("MAIL_ROW.spr"));
    f.Component(row + "1", 3).Pos(54, y).Size(180, 40);
    label(row + "2", 54, y + 2, 180, 16, "");
    label(row + "3", 54, y + 20, 180, 16, "");
    button("mailface_write01" + std::to_string(n), 240, y + 2, 50, "阅读");
    button("mailface_del01" + std::to_string(n), 294, y + 2, 50, "删除");
  }
  button("mailface_left", 100, 300, 20, "<");
  label("mailface_page", 130, 300, 60, 16, "1/1");
  button("mailface_right", 200, 300, 20, ">");

  // The read-and-write window, right of the bag: a mail is written from the
  // bag (its carrier pigeon) and its attachments are dragged from there.
  f.Form("readsend", spr("SOCIAL_CHAT_BG.spr")).Pos(kMailWriteX, kMailWriteY);
  // The window shows "title2" while reading and "title3" while writing: the
  // name field's word, the sender of a mail read or the recipient of one written.
  label("readsend_caption", 10, 6, 100, 16, "邮件");
  label("readsend_title2", 10, 52, 40, 16, "发件人");
  label("readsend_title3", 10, 52, 40, 16, "收件人");
  button("readsend_close", 402, 6, 16, "x");
  label("readsend_t03", 10, 30, 40, 16, "标题");
  f.Component("readsend_03", 0).Pos(54, 30).Size(200, 18).Color(255, 255, 255).Set("EditType", 0)
      .Set("CaptionMaxLength", 40);
  f.Component("readsend_04", 0).Pos(54, 52).Size(200, 18).Color(255, 255, 255).Set("EditType", 0)
      .Set("CaptionMaxLength", 20);
  // The body is a page: its edit type wraps the text at the box's width and
  // writes it from the top.
  f.Component("readsend_05", 0).Pos(10, 76).Size(400, 120).Color(255, 255, 255).Set("EditType", 4)
      .Set("CaptionMaxLength", 400);
  f.Component("readsend_06", 2).Pos(10, 76).Size(400, 120).Color(255, 255, 255);
  f.Component("readsend_07", 2).Pos(10, 200).Size(100, 16);
  label("readsend_t08", 10, 204, 40, 16, "金钱");
  f.Component("readsend_08", 0).Pos(54, 204).Size(100, 18).Color(255, 255, 255).Set("EditType", 2)
      .Set("CaptionMaxLength", 10);
  f.Component("readsend_tick2", 1).Pos(160, 204).Size(14, 14);
  for (int i = 1; i <= 6; ++i)
    f.Component("readsend_p" + std::to_string(i), 3).Pos(10 + 40 * (i - 1), 230).Size(34, 34)
        .Sprite(spr("MAIL_SLOT.spr"));
  button("readsend_send", 300, 270, 50, "发送");
  button("readsend_del", 250, 270, 50, "删除");
  button("readsend_goods", 300, 230, 50, "取物");
  button("readsend_gold", 300, 250, 50, "取钱");

  // The partner list: twelve rows of level, name, job and sex.
  f.Form("love", spr("SOCIAL_LIST_BG.spr")).Pos(kFriendListX, kFriendListY);
  label("love_caption", 10, 6, 100, 16, "缘分");
  button("love_close", 342, 6, 16, "x");
  const int loveX[4] = {10, 60, 200, 260};
  for (int i = 0; i < 4; ++i)
    f.Component("love_x" + std::to_string(i + 1), 3).Pos(loveX[i], 30).Size(50, 16);
  for (int i = 1; i <= 12; ++i) f.Component("love_p" + std::to_string(i), 3).Pos(10, 30 + 18 * (i - 1)).Size(320, 16);
  scroll("love", "", 344, 30, 190);
  button("love_ok", 150, 300, 60, "加为好友");

  // The nearby players: eight rows of level, name and job badge, an add
  // button beside each, the counter and the fold button; it opens from
  // "down3" under the mini-map.
  f.Form("duiyousouxun", spr("SOCIAL_NEARBY_BG.spr")).Pos(kNearbyX, kNearbyY);
  label("duiyousouxun_caption", 10, 6, 100, 16, "附近玩家");
  button("duiyousouxun_up", 172, 6, 16, "^");
  for (int i = 1; i <= 8; ++i) {
    f.Component("duiyousouxun_duiyou" + std::to_string(i), 3).Pos(8, 28 + 18 * (i - 1)).Size(150, 16)
        .Color(255, 255, 255);
    button("duiyousouxun_jiahaoyou" + std::to_string(i), 160, 28 + 18 * (i - 1), 16, "+");
  }
  f.Component("duiyousouxun_up1", 1).Pos(180, 28).Size(12, 12).Sprite(spr("UI_UP12.spr"));
  f.Component("duiyousouxun_bar1bak", 3).Pos(180, 40).Size(12, 108);
  f.Component("duiyousouxun_bar1", 1).Pos(180, 40).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
  f.Component("duiyousouxun_dwon1", 1).Pos(180, 148).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  f.Component("duiyousouxun_cnt", 2).Pos(10, 176).Size(110, 16);
  button("duiyousouxun_autoteam", 124, 174, 64, "自动组队");

  // The whisper popup (placed above the chat panes when made): three tabs
  // with their arrows, the log with its scroll bar, close, end and lock.
  f.Form("chatm", spr("SOCIAL_NEARBY_BG.spr")).Pos(0, 120);
  button("chatm_close", 182, 4, 14, "x");
  button("chatm_z", 4, 4, 14, "<");
  for (int i = 1; i <= 3; ++i) button("chatm_man" + std::to_string(i), 20 + 52 * (i - 1), 4, 50, "");
  button("chatm_y", 166, 4, 14, ">");
  f.Component("chatm_chatlog", 3).Pos(4, 24).Size(176, 140);
  f.Component("chatm_up", 1).Pos(184, 24).Size(12, 12).Sprite(spr("UI_UP12.spr"));
  f.Component("chatm_bar", 3).Pos(184, 36).Size(12, 116);
  f.Component("chatm_barball", 1).Pos(184, 36).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
  f.Component("chatm_down", 1).Pos(184, 152).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  button("chatm_closeb", 4, 174, 50, "结束");
  button("chatm_suoding", 60, 174, 50, "锁定");

  // The community hub: family, master and apprentice, friends.
  f.Form("communityConnection", spr("SOCIAL_NEARBY_BG.spr")).Pos(300, 200);
  button("communityConnection_close", 182, 4, 14, "x");
  const char* const hubNames[3] = {"家族", "师徒", "好友"};
  for (int i = 1; i <= 3; ++i) button("communityConnection_bt" + std::to_string(i), 20, 30 + 24 * (i - 1), 160, hubNames[i - 1]);

  // The received notes.
  f.Form("getface", spr("SOCIAL_LIST_BG.spr")).Pos(kFriendListX, kFriendListY);
  label("getface_caption", 10, 6, 100, 16, "留言");
  button("getface_close", 342, 6, 16, "x");
  for (int n = 1; n <= 6; ++n) {
    std::string row = "getface_0" + std::to_string(n);
    int y = 30 + 44 * (n - 1);
    f.Component(row + "0", 3).Pos(10, y).Size(36, 36);
    f.Component(row + "1", 3).Pos(50, y).Size(186, 40);
    button("getface_write01" + std::to_string(n), 240, y + 2, 50, "接受");
    button("getface_del01" + std::to_string(n), 294, y + 2, 50, "拒绝");
  }
  button("getface_left", 100, 300, 20, "<");
  label("getface_page", 130, 300, 60, 16, "1/1");
  button("getface_right", 200, 300, 20, ">");
}

}  // namespace sampledata
