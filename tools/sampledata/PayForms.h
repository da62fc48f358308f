// The payment windows as "Interface.IFP" sections: the top-up window
// "ChongZhi" (the amount entry and the code view over one panel), the
// first-charge reward "ShouChongJiangLi" (four rewards, the Alipay and
// WeChat codes) and the recharge targets "KaiFuHuoDong".
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline void AddPayForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites && w >= 80) c.Sprite(ButtonSprite(w, 20));
  };
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(219, 201, 141).Caption(0, caption);
  };
  auto amount = [&](const std::string& name, int x, int y, const char* value) {
    f.Component(name, 0).Pos(x, y).Size(100, 18).Color(255, 255, 255).Set("EditType", 5).Set("CaptionMaxLength", 9)
        .Caption(1, value);
  };

  // Top-up: the method switch on top, then either the amounts or the code.
  // The window shows its labels in both views: the amount in yuan on the
  // first row (its field of the view beside it), the gold ingots on the
  // second (the amounts view fills it); the view's own parts below.
  f.Form("ChongZhi", spr("YINLU_BG.spr")).Pos(270, 100);
  label("ChongZhi_title", 10, 4, 120, "元宝充值");
  button("ChongZhi_Close", 236, 4, 18, "x");
  button("ChongZhi_ZhiFuBao", 10, 28, 80, "支付宝");
  button("ChongZhi_WeiXin", 10, 28, 80, "微信");
  f.Component("ChongZhi_JinEDB", 3).Pos(10, 54).Size(240, 140);
  label("ChongZhi_rmbname", 14, 60, 60, "金额(元)");
  label("ChongZhi_rmbname2", 14, 60, 60, "金额(元)");
  amount("ChongZhi_CZRMB", 80, 58, "10");
  label("ChongZhi_yuanbaoname", 14, 84, 60, "元宝");
  amount("ChongZhi_CZYuanBao", 80, 82, "1000");
  button("ChongZhi_Gou50", 14, 112, 50, "50元");
  button("ChongZhi_Gou100", 72, 112, 50, "100元");
  button("ChongZhi_Gou200", 130, 112, 50, "200元");
  button("ChongZhi_Gou500", 188, 112, 50, "500元");
  button("ChongZhi_TiJiao", 90, 150, 80, "提交");
  f.Component("ChongZhi_SaoMaDB", 3).Pos(10, 54).Size(240, 290);
  amount("ChongZhi_CZRMBGai", 80, 58, "10");
  button("ChongZhi_GengGai", 188, 58, 50, "更改");
  f.Component("ChongZhi_ErWeiMa", 3).Pos(52, 108).Size(156, 156);
  label("ChongZhi_TXTZhiFuBao", 52, 270, 180, "请用支付宝扫码付款");
  label("ChongZhi_TXTWeiXin", 52, 270, 180, "请用微信扫码付款");
  button("ChongZhi_ShuaXin", 90, 294, 80, "刷新");

  // First charge: four rewards, the two codes of 30 yuan side by side with
  // a gap between them, each under its name, the claim.
  f.Form("ShouChongJiangLi", spr("FIRSTCHARGE_BG.spr")).Pos(250, 100);
  label("ShouChongJiangLi_title", 10, 4, 120, "首充奖励");
  button("ShouChongJiangLi_close", 276, 4, 18, "x");
  for (int i = 1; i <= 4; ++i) {
    f.Component("ShouChongJiangLi_item" + std::to_string(i), 3).Pos(30 + (i - 1) * 66, 30).Size(32, 32);
    f.Component("ShouChongJiangLi_itemnum" + std::to_string(i), 2).Pos(30 + (i - 1) * 66, 64).Size(40, 14)
        .Color(180, 200, 0).Caption(2, "");
  }
  label("ShouChongJiangLi_zfb", 16, 90, 125, "支付宝30元");
  label("ShouChongJiangLi_wx", 159, 90, 125, "微信30元");
  f.Component("ShouChongJiangLi_ErWeiMaZFB", 3).Pos(16, 112).Size(125, 125);
  f.Component("ShouChongJiangLi_ErWeiMaWX", 3).Pos(159, 112).Size(125, 125);
  button("ShouChongJiangLi_lingqu", 110, 300, 80, "领取");

  // Recharge targets: the target's picture, four rewards, the progress.
  f.Form("KaiFuHuoDong", spr("YINLU_BG.spr")).Pos(270, 100);
  label("KaiFuHuoDong_title", 10, 4, 120, "充值目标");
  button("KaiFuHuoDong_close", 236, 4, 18, "x");
  f.Component("KaiFuHuoDong_mubiao", 3).Pos(20, 30).Size(220, 40);
  for (int i = 1; i <= 4; ++i) {
    f.Component("KaiFuHuoDong_item" + std::to_string(i), 3).Pos(20 + (i - 1) * 58, 80).Size(32, 32);
    f.Component("KaiFuHuoDong_itemnum" + std::to_string(i), 2).Pos(20 + (i - 1) * 58, 114).Size(40, 14)
        .Color(180, 200, 0).Caption(2, "");
  }
  label("KaiFuHuoDong_progress", 20, 140, 80, "累计充值");
  f.Component("KaiFuHuoDong_chongzhinum", 3).Pos(100, 136).Size(140, 24);
  button("KaiFuHuoDong_lingqu", 30, 300, 80, "领取");
  button("KaiFuHuoDong_gocharge", 150, 300, 80, "充值");
}

}  // namespace sampledata
