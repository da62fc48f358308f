// The auto-play windows as "Interface.IFP" sections: the basic settings
// window's player page "auto" (skill combination, HP and MP recovery with
// their sliders, rest, options, range, fixed item, reply text, skill
// delays) and pet page "autocw", and the status window "guaji" with its
// animated titles and "exit".
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/formats/records/RecordWriter.h"
#include "tools/sampledata/ScreenAnchors.h"

namespace sampledata {

constexpr int kAutoX = 420, kAutoY = 90;
// The status strip "guaji" (titles 100 x 20, "exit" beside them).
constexpr int kGuajiX = 278, kGuajiY = 86;
constexpr uint32_t kRestSkillId = 3;

// The rest skill of the skill table and the item templates (autoplayforms.cpp).
std::vector<recordwriter::Skill> AutoplaySkills();
std::string AutoplayItemTemplates();
// The forms' sprites under the interface folder.
bool WriteAutoplaySprites(const std::filesystem::path& ui);

inline void AddAutoplayForms(ifpwriter::File& f, bool sprites) {
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 1).Pos(x, y).Size(w, 18).Color(219, 201, 141).Caption(1, caption);
  };
  // Radios and check boxes: frame 2 of their sprite when chosen, else frame 0.
  auto box = [&](const std::string& name, int x, int y, const char* caption) {
    ifpwriter::Section& s = f.Component(name, 1).Pos(x, y).Size(14, 14).Color(255, 255, 255).Caption(0, caption);
    if (sprites) s.Sprite("BT_AUTO_BOX.spr");
  };
  // A slot sits in a well of its own (a picture under it that takes no mouse).
  auto slot = [&](const std::string& name, int x, int y) {
    ifpwriter::Section& well = f.Component(name + "_well", 2).Pos(x - 1, y - 1).Size(34, 34);
    if (sprites) well.Sprite("AUTO_SLOT.spr");
    f.Component(name, 3).Pos(x, y).Size(32, 32);
  };
  auto text = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240);
  };
  // A text beside a box or over a slot (its name ends in "_t": no component the window binds).
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name + "_t", 2).Pos(x, y).Size(w, 16).Color(230, 230, 230).Caption(0, caption);
  };
  auto labelled = [&](const std::string& name, int x, int y, const char* caption) {
    box(name, x, y, "");
    label(name, x + 16, y, static_cast<int>(std::string(caption).size()) * 6, caption);
  };
  // A slider: its track drawn under the track the bar reads, the thumb
  // centred on its position.
  auto slider = [&](const std::string& form, const std::string& suffix, int y) {
    button(form + "_z" + suffix, 70, y, 14, "<");
    ifpwriter::Section& track = f.Component(form + "_track" + suffix, 2).Pos(86, y + 4).Size(120, 10);
    if (sprites) track.Sprite("AUTO_TRACK.spr");
    f.Component(form + "_barlong" + suffix, 3).Pos(86, y + 4).Size(120, 10);
    ifpwriter::Section& glide = f.Component(form + "_glide" + suffix, 1).Pos(86, y).Size(10, 18);
    if (sprites) glide.Sprite("AUTO_GLIDE.spr");
    button(form + "_y" + suffix, 208, y, 14, ">");
  };
  // The window's name at its top, and the page shown written where its tab is.
  auto heading = [&](const std::string& form, int tabX, const char* tab) {
    f.Component(form + "_title_t", 2).Pos(12, 4).Size(96, 16).Color(255, 230, 120).Caption(0, "挂机设置");
    f.Component(form + "_tab_t", 2).Pos(tabX, 24).Size(70, 18).Color(255, 230, 120).Caption(1, tab);
  };
  auto common = [&](const std::string& form) {
    button(form + "_close", 300, 4, 16, "x");
    button(form + "_bt1", 20, 380, 60, "确定");
    button(form + "_bt2", 90, 380, 60, "取消");
    button(form + "_start", 170, 380, 60, "开始");
    button(form + "_cancel", 170, 380, 60, "停止");
  };
  const std::string bg = sprites ? "AUTO_BG.spr" : "";
  // A potion slot at the left with its name above it, beside its threshold
  // slider and the slider's value.
  auto potion = [&](const std::string& name, const char* caption, int y, const std::string& form, const char* sliderSuffix,
                    const std::string& value) {
    label(name, 20, y, 32, caption);
    slot(name, 20, y + 16);
    slider(form, sliderSuffix, y + 22);
    text(value, 230, y + 22, 40);
  };

  f.Form("auto", bg).Pos(kAutoX, kAutoY);
  f.Component("auto_bg", 2).Pos(0, 0).Size(320, 410);
  common("auto");
  heading("auto", 10, "人物");
  button("auto_btn22", 10, 24, 70, "人物");
  button("auto_btn2", 90, 24, 70, "宠物");
  label("auto_skill", 16, 40, 288, "技能组合（下填间隔秒）");
  for (int n = 0; n < 6; ++n) {
    slot("auto_skill" + std::to_string(n), 16 + 48 * n, 56);
    // An edit field's box lies under it (a picture of its own would be centred on its place).
    ifpwriter::Section& box = f.Component("auto_time" + std::to_string(n) + "_well", 2).Pos(16 + 48 * n, 92).Size(32, 16);
    if (sprites) box.Sprite("AUTO_EDIT.spr");
    f.Component("auto_time" + std::to_string(n), 0).Pos(16 + 48 * n, 92).Size(32, 16).Color(255, 255, 255)
        .Set("EditType", 2).Set("CaptionMaxLength", 3);
  }
  // The potions with their names above them, each beside its threshold slider.
  potion("auto_red", "红药", 112, "auto", "1", "auto_hp");
  potion("auto_blue", "蓝药", 160, "auto", "2", "auto_mp");
  label("auto_goods", 262, 112, 40, "物品");
  slot("auto_goods", 262, 128);
  labelled("auto_rest1", 20, 216, "不打坐");
  labelled("auto_rest2", 100, 216, "打坐");
  labelled("auto_rest3", 180, 216, "调息丹");
  labelled("auto_auto0", 20, 240, "不用物品");
  labelled("auto_auto1", 100, 240, "用物品");
  labelled("auto_auto4", 180, 240, "限范围");
  labelled("auto_auto2", 20, 264, "保留选项");
  labelled("auto_auto3", 100, 264, "自动回复");
  label("auto_mode", 20, 288, 30, "范围");
  labelled("auto_mode1", 56, 288, "远");
  labelled("auto_mode2", 106, 288, "中");
  labelled("auto_mode3", 156, 288, "近");
  labelled("auto_choose1", 20, 312, "双倍经验");
  labelled("auto_choose2", 120, 312, "（未开放）");
  ifpwriter::Section& reply = f.Component("auto_msg_well", 2).Pos(20, 336).Size(280, 18);
  if (sprites) reply.Sprite("AUTO_REPLY.spr");
  f.Component("auto_msg", 0).Pos(20, 336).Size(280, 18).Color(255, 255, 255).Set("EditType", 0)
      .Set("CaptionMaxLength", 250);

  f.Form("autocw", bg).Pos(kAutoX, kAutoY);
  f.Component("autocw_bg", 2).Pos(0, 0).Size(320, 410);
  common("autocw");
  heading("autocw", 90, "宠物");
  button("autocw_btn1", 10, 24, 70, "人物");
  button("autocw_btn12", 90, 24, 70, "宠物");
  labelled("autocw_auto1", 20, 56, "出战召唤");
  labelled("autocw_auto2", 120, 56, "复活宠物");
  const char* cares[3] = {"不照料", "回城", "喂药"};
  for (int n = 1; n <= 3; ++n) labelled("autocw_choose" + std::to_string(n), 20 + 80 * (n - 1), 80, cares[n - 1]);
  const char* colours[5] = {"白", "蓝", "绿", "黄", "紫"};
  for (int n = 1; n <= 5; ++n) labelled("autocw_color" + std::to_string(n), 20 + 50 * (n - 1), 104, colours[n - 1]);
  const char* modes[3] = {"攻击", "防御", "跟随"};
  for (int n = 1; n <= 3; ++n) labelled("autocw_mode" + std::to_string(n), 20 + 60 * (n - 1), 128, modes[n - 1]);
  potion("autocw_goods", "宠红", 144, "autocw", "", "autocw_hp");
  potion("autocw_goods1", "宠蓝", 198, "autocw", "1", "autocw_mp");
  label("autocw_skill", 260, 198, 40, "宠技");
  slot("autocw_skill", 260, 214);

  // Under the target frame, centred with it in every layout.
  Anchor(f.Form("guaji").Pos(kGuajiX, kGuajiY), kGuajiX, kGuajiY, ScreenEdge::kTopCentre);
  // The titles are animated: four frames each, the words written on them.
  ifpwriter::Section& title = f.Component("guaji_title", 2).Pos(0, 0).Size(100, 20);
  ifpwriter::Section& title2 = f.Component("guaji_title2", 2).Pos(0, 0).Size(100, 20);
  if (sprites) title.Sprite("GUAJI_TITLE.spr"), title2.Sprite("GUAJI_TITLE2.spr");
  button("guaji_exit", 104, 0, 40, "退出");
}

}  // namespace sampledata
