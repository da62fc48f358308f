// The item mall against the scripted server: the catalogue cache (65/60's
// stamp, 65/61 clearing it, 65/62 and 65/63 rewriting it, a damaged file
// ignored), the pages of a category and a purchase through the count box
// and the confirm box (65/55).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/hud/AvatarView.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/BuyCountDialog.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "platform/fs/path.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

namespace gp = gamepeer;

std::vector<uint8_t> CacheBytes() {
  std::ifstream in(plat::fs::ResolvePath("Config\\MallItem.txt"), std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class MallStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();
    ASSERT_TRUE(Deliver(64, 12, gp::Vitals(kHeroId, 500, 1000, 100, 100)));
    ASSERT_NE(Mall(), nullptr);
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  ShangchengMenu* Mall() { return ShangchengMenu::Instance(); }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + (c->width < 20 ? c->width / 2 : 8), f->y + c->y + c->height / 2);
    Frame();
  }
  // The mall opened through the server with a fresh catalogue.
  void OpenWith(uint32_t stamp, const std::vector<gp::MallEntry>& goods) {
    ShangchengMenu::Toggle();
    ASSERT_TRUE(AwaitFrame(65, 60, 3000));
    ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
    ASSERT_TRUE(Deliver(65, 62, gp::MallGoodsBody(stamp, goods)));
    ASSERT_TRUE(Deliver(65, 63, {}));
    ASSERT_TRUE(ui_->GetForm("shangcheng")->open);
  }
  std::string Caption(const char* name) { return ui_->GetForm("shangcheng")->GetComponent(name)->Caption(); }
};

TEST_F(MallStage, TheCatalogueIsCachedUnderItsStampAndADamagedCacheIsDropped) {
  ShangchengMenu::Toggle();
  gp::Frame open;
  ASSERT_TRUE(AwaitFrame(65, 60, 3000, &open));
  gp::MallOpen o;
  ASSERT_TRUE(gp::ReadMallOpen(open, &o));
  EXPECT_EQ(o.characterId, kHeroId);
  EXPECT_EQ(o.stamp, 0u);  // no cache yet

  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
  EXPECT_TRUE(Mall()->goods.empty());
  EXPECT_TRUE(plat::fs::FileExists("Config\\MallItem.txt"));
  EXPECT_TRUE(CacheBytes().empty());

  // Sixteen goods in the first gold tab, one silver; a count past the records is held to them.
  std::vector<gp::MallEntry> goods;
  for (int i = 0; i < 16; ++i) goods.push_back({static_cast<uint32_t>(1100 + i % 4), 0, 10, 1, 1, 1, 0});
  ASSERT_TRUE(Deliver(65, 62, gp::MallGoodsBody(77, goods)));
  ASSERT_TRUE(Deliver(65, 62, gp::MallGoodsBody(77, {{36166, 10, 5, 0, 0, 1, 3}}, 500)));
  EXPECT_EQ(Mall()->goods.size(), 17u);
  ASSERT_TRUE(Deliver(65, 63, {}));
  EXPECT_TRUE(ui_->GetForm("shangcheng")->open);
  std::vector<uint8_t> cache = CacheBytes();
  ASSERT_GT(cache.size(), 2u);

  // The text is the profile writer's: keys in the order they were first written.
  std::string text = Mall()->CacheText();
  EXPECT_EQ(text.rfind("[Version]\r\nVersion=77\r\n[丹药]\r\nGoldType=1\r\nCount=16\r\nItemID1=1100\r\nPrice1=10\r\n", 0), 0u);
  EXPECT_NE(text.find("[丹药Y]\r\nGoldType=0\r\nCount=1\r\nItemID1=36166\r\nPrice1=5\r\nCanSell1=0\r\nCanGive1=1\r\nLimitCnt1=3\r\n"),
            std::string::npos);

  // Sixteen goods are two pages.
  Mall()->SelectCurrency(1);
  Mall()->SelectTab(1);
  EXPECT_EQ(Caption("page"), "1/2");
  ClickOn("shangcheng", "right");
  EXPECT_EQ(Caption("page"), "2/2");
  EXPECT_EQ(Mall()->page, 1);

  // A restarted client reads the cache and sends its stamp.
  ShangchengMenu::Destroy(g_mainMenu->shangchengMenu);
  g_mainMenu->shangchengMenu = ShangchengMenu::Create();
  EXPECT_EQ(Mall()->stamp, 77u);
  ASSERT_EQ(Mall()->goods.size(), 17u);
  EXPECT_EQ(Mall()->goods[16].limit, 3);
  EXPECT_FALSE(Mall()->goods[16].canSell);
  ShangchengMenu::Toggle();
  ASSERT_TRUE(FrameUntil([&] { return Sent(65, 60).size() == 2; }));
  ASSERT_TRUE(gp::ReadMallOpen(Sent(65, 60)[1], &o));
  EXPECT_EQ(o.stamp, 77u);
  // 65/61 with a current verdict shows the cached catalogue.
  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(1)));
  EXPECT_TRUE(ui_->GetForm("shangcheng")->open);

  // One flipped byte, or a stored key of 0, drops the whole file.
  std::vector<uint8_t> flipped = cache;
  flipped[5] ^= 0x20;
  std::vector<uint8_t> zeroKey = cache;
  zeroKey[zeroKey.size() - 2] = zeroKey[zeroKey.size() - 1] = 0;
  for (const auto& bytes : {flipped, zeroKey, std::vector<uint8_t>{1}}) {
    ShangchengMenu* fresh = ShangchengMenu::Create();
    fresh->goods.clear();
    fresh->stamp = 0;
    EXPECT_FALSE(fresh->LoadCacheBytes(bytes.data(), bytes.size()));
    EXPECT_TRUE(fresh->goods.empty());
    EXPECT_EQ(fresh->stamp, 0u);
    ShangchengMenu::Destroy(fresh);
  }
  // (the HUD's mall was the instance; make it current again)
  ShangchengMenu::Destroy(g_mainMenu->shangchengMenu);
  g_mainMenu->shangchengMenu = ShangchengMenu::Create();
  EXPECT_TRUE(Mall()->LoadCacheBytes(cache.data(), cache.size()));
}

TEST_F(MallStage, ThePurchaseCountIsHeldToIngotsAndLimitAndIsConfirmedBeforeItIsSent) {
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(30, 0, 0, 0, 0)));
  g_character->mallCounters.push_back({60145, 4});
  OpenWith(5, {{1100, 0, 10, 1, 1, 1, 0}, {60145, 0, 1, 1, 1, 1, 5}, {36166, 0, 100, 1, 1, 1, 0}, {1104, 0, 0, 1, 1, 1, 0},
               {47001, 0, 0, 1, 1, 1, 0}});
  Mall()->SelectCurrency(1);
  Mall()->SelectTab(1);
  ASSERT_EQ(Mall()->view.size(), 5u);

  // 999 typed with ingots for 3 shows 3; OK asks again; OK sends.
  ClickOn("shangcheng", "buy1");
  ASSERT_NE(Mall()->countDialog, nullptr);
  EXPECT_TRUE(ui_->GetForm("scbox3")->open);
  BuyCountDialog::SetText(Mall()->countDialog, "999");
  Frame();
  EXPECT_STREQ(BuyCountDialog::GetText(Mall()->countDialog), "3");
  ClickOn("scbox3", "ok");
  ASSERT_NE(Mall()->confirmBox, nullptr);
  EXPECT_EQ(Mall()->state, 3);
  ClickOn("scbox2", "ok");
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(65, 55, 3000, &sent));
  gp::MallPurchase p;
  ASSERT_TRUE(gp::ReadMallPurchase(sent, &p));
  EXPECT_EQ(p.bodySize, std::string("7").size() + 19);
  EXPECT_EQ(p.characterId, kHeroId);
  EXPECT_EQ(p.itemId, 1100u);
  EXPECT_EQ(p.goldType, 1);
  EXPECT_EQ(p.count, 3u);
  EXPECT_EQ(p.stamp, 5u);
  EXPECT_EQ(p.text, "7");
  EXPECT_EQ(Mall()->state, 0);

  // A limit of 5 with 4 bought leaves 1; cancel sends nothing.
  ClickOn("shangcheng", "buy2");
  BuyCountDialog::SetText(Mall()->countDialog, "999");
  Frame();
  EXPECT_STREQ(BuyCountDialog::GetText(Mall()->countDialog), "1");
  ClickOn("scbox3", "cancel");
  EXPECT_EQ(Mall()->countDialog, nullptr);
  EXPECT_EQ(Mall()->state, 0);

  // A price and RMB of 0: the count falls to 0 and OK cancels.
  ClickOn("shangcheng", "buy4");
  BuyCountDialog::SetText(Mall()->countDialog, "5");
  Frame();
  EXPECT_STREQ(BuyCountDialog::GetText(Mall()->countDialog), "0");
  ClickOn("scbox3", "ok");
  Frame();
  EXPECT_EQ(Mall()->countDialog, nullptr);
  EXPECT_EQ(Mall()->confirmBox, nullptr);
  EXPECT_EQ(Mall()->state, 0);

  // Goods with neither a price nor a template: the box waits, and Cancel still closes it.
  ClickOn("shangcheng", "buy5");
  ASSERT_NE(Mall()->countDialog, nullptr);
  Frame();
  EXPECT_NE(Mall()->countDialog, nullptr);
  ClickOn("scbox3", "cancel");
  Frame();
  EXPECT_EQ(Mall()->countDialog, nullptr);
  EXPECT_EQ(Mall()->state, 0);

  // The coupon in the bag halves 36166 and marks it.
  bool halved = false;
  EXPECT_EQ(ShangchengMenu::EffectivePrice(Mall()->goods[2], &halved), 100u);
  EXPECT_FALSE(halved);
  gp::WireItem coupon;
  coupon.serial = 90, coupon.templateId = 35253;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({coupon})));
  EXPECT_EQ(ShangchengMenu::EffectivePrice(Mall()->goods[2], &halved), 50u);
  EXPECT_TRUE(halved);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(65, 55).size(), 1u);

  // Toggling an open mall closes it without a request.
  size_t opens = Sent(65, 60).size();
  ShangchengMenu::Toggle();
  EXPECT_FALSE(ui_->GetForm("shangcheng")->open);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(65, 60).size(), opens);
}

TEST_F(MallStage, DisplayOnlyGoodsCannotBeBoughtAndAnIconClickTriesTheGoodsOn) {
  ASSERT_TRUE(Deliver(64, 31, gp::Ingots(1000, 1000, 0, 0, 0)));
  // The hero stands on the map, so the mall's figure is dressed like him.
  ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
  ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  // A fashion (gold, sold and given), the display-only gift box, armour
  // priced in silver on a gold page, boots that cannot be given.
  OpenWith(6, {{35302, 0, 10, 1, 1, 1, 0}, {1104, 0, 0, 1, 0, 1, 0}, {1101, 0, 10, 0, 1, 1, 0}, {1103, 0, 10, 1, 1, 0, 0}});
  Mall()->SelectTab(1);
  ASSERT_EQ(Mall()->view.size(), 4u);
  Form* f = ui_->GetForm("shangcheng");
  struct Row {
    const char* what;
    int cell;
    bool buy, give;
  } rows[] = {{"fashion sold and given", 1, true, true},
              {"display-only goods", 2, false, false},
              {"silver-priced goods", 3, true, false},
              {"goods that cannot be given", 4, true, false},
              {"an empty cell", 5, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(f->GetComponent(("buy" + std::to_string(r.cell)).c_str())->enabled != 0, r.buy);
    EXPECT_EQ(f->GetComponent(("give" + std::to_string(r.cell)).c_str())->enabled != 0, r.give);
  }

  // The display-only goods' buy button takes no click: no count box, nothing sent.
  ClickOn("shangcheng", "buy2");
  EXPECT_EQ(Mall()->countDialog, nullptr);
  EXPECT_EQ(Mall()->state, 0);
  EXPECT_FALSE(ui_->GetForm("scbox3")->open);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(65, 55).empty());

  // The figure stands dressed as the hero; a click on the fashion's icon
  // puts it on, and "reset" takes it off again.
  ASSERT_NE(Mall()->preview, nullptr);
  ASSERT_NE(Mall()->preview->figure, nullptr);
  const uint8_t worn = Mall()->preview->figure->m_looks[3];
  ClickOn("shangcheng", "1");
  EXPECT_EQ(Mall()->preview->figure->m_looks[3], 2);
  EXPECT_NE(worn, 2);
  ClickOn("shangcheng", "reset");
  EXPECT_EQ(Mall()->preview->figure->m_looks[3], worn);
}

}  // namespace
