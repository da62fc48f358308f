// The forms of the shouts, notices and boards: the shout window "xuanyan"
// (input "shuru", preview "xuanyuan", "face" with its emote picker,
// "start", "close"), the broadcast panel "TVshow" ("TVshow0", "TVshow2",
// "name", "text", the mute check "pingbi"), the quest help picture "first"
// ("show", "yes"), the play-time notices "fangchenmi" ("show", "close") and
// the bounty board "xuanshang" (rows "1".."10", "Left", "Right", "name",
// "money", "post", "close"). The sample data gives them sprites; tests use
// the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kXuanshangX = 200, kXuanshangY = 90;

inline void AddNoticeForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  const int gold[3] = {219, 201, 141};

  f.Form("xuanyan", spr("XUANYAN_BG.spr")).Pos(240, 200);
  f.Component("xuanyan_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "喊话");
  f.Component("xuanyan_xuanyuan", 3).Pos(14, 34).Size(48, 48);
  f.Component("xuanyan_shuru", 0).Pos(70, 50).Size(230, 18).Color(255, 255, 255).Set("EditType", 0).Set(
      "CaptionMaxLength", 80);
  button("xuanyan_face", 70, 80, 40, "表情");
  button("xuanyan_start", 170, 110, 60, "发送");
  button("xuanyan_close", 240, 110, 60, "关闭");
  f.Component("xuanyan_dbface", 3).Pos(40, -150).Size(260, 146).Sprite(spr("CHAT_FACE_BG.spr"));
  for (int i = 0; i < 24; ++i)
    f.Component("xuanyan_" + std::to_string(i + 1), 3).Pos(48 + 30 * (i % 8), -142 + 30 * (i / 8)).Size(24, 24);
  button("xuanyan_left", 48, -28, 20, "<");
  button("xuanyan_right", 270, -28, 20, ">");
  f.Component("xuanyan_Page", 2).Pos(130, -28).Size(60, 16).Color(255, 255, 255);

  f.Form("TVshow", spr("TVSHOW_BG.spr")).Pos(500, 110);
  f.Component("TVshow_TVshow0", 3).Pos(220, 4).Size(70, 24).Sprite(spr("TVSHOW0.spr"));
  f.Component("TVshow_TVshow2", 3).Pos(220, 4).Size(70, 24).Sprite(spr("TVSHOW2.spr"));
  f.Component("TVshow_name", 3).Pos(6, 6).Size(150, 20);
  f.Component("TVshow_text", 3).Pos(10, 34).Size(270, 60);
  f.Component("TVshow_pingbi", 1).Pos(180, 8).Size(14, 14);

  f.Form("first", spr("FIRST_BG.spr")).Pos(260, 140);
  f.Component("first_show", 3).Pos(10, 10).Size(220, 150);
  button("first_yes", 90, 166, 60, "知道了");

  f.Form("fangchenmi", spr("FANGCHENMI_BG.spr")).Pos(220, 150);
  f.Component("fangchenmi_show", 3).Pos(10, 10).Size(340, 150);
  button("fangchenmi_close", 290, 166, 60, "关闭");

  f.Form("xuanshang", spr("XUANSHANG_BG.spr")).Pos(kXuanshangX, kXuanshangY);
  f.Component("xuanshang_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "悬赏榜");
  for (int i = 1; i <= 10; ++i)
    f.Component("xuanshang_" + std::to_string(i), 1).Pos(20, 30 + 20 * (i - 1)).Size(200, 18);
  button("xuanshang_Left", 20, 236, 30, "<");
  button("xuanshang_Right", 190, 236, 30, ">");
  f.Component("xuanshang_name", 0).Pos(240, 40).Size(120, 18).Color(255, 255, 255).Set("EditType", 0).Set(
      "CaptionMaxLength", 15);
  f.Component("xuanshang_money", 0).Pos(240, 70).Size(120, 18).Color(255, 255, 255).Set("EditType", 0).Set(
      "CaptionMaxLength", 10);
  button("xuanshang_post", 240, 100, 60, "悬赏");
  button("xuanshang_close", 310, 236, 60, "关闭");
}

}  // namespace sampledata
