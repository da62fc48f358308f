// The sample mall as a player first meets it, in the game stage run in
// process against the sample server's shop: it opens on a page with goods,
// and no tab is drawn as the chosen one over its plain face before the
// player chooses one (the window only swaps a tab's two faces on a choice).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

class SampleMall : public testsupport::GameHarness {};

TEST_F(SampleMall, OpensOnAPageWithGoodsAndEveryTabPlain) {
  AddGameSearchPaths();
  EnterMapOne();
  ASSERT_TRUE(Settle());
  gamepeer::ShopScene shop;
  ShangchengMenu::Toggle();
  gamepeer::Frame open;
  ASSERT_TRUE(AwaitFrame(65, 60, 3000, &open));
  ASSERT_TRUE(shop.Handle(&peer_, open, kHeroId));
  Form* f = ui_->GetForm("shangcheng");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(FrameUntil([&] { return f->open && f->alpha == 255; }));
  ShangchengMenu* mall = ShangchengMenu::Instance();
  ASSERT_NE(mall, nullptr);
  EXPECT_FALSE(mall->view.empty()) << "the page the mall opens on is empty";
  const Component* page = f->GetComponent("page");
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->Caption(), "1/1");

  // The tab row as drawn, and as drawn with only the plain faces shown.
  auto row = [&] {
    GameStage::Draw();
    std::vector<uint16_t> px;
    for (int t = 1; t <= 9; ++t) {
      const Component* tab = f->GetComponent(("btnc" + std::to_string(t)).c_str());
      EXPECT_NE(tab, nullptr) << t;
      if (!tab) continue;
      for (int y = 0; y < tab->height; ++y)
        for (int x = 0; x < tab->width; ++x) px.push_back(screen_.At(f->x + tab->x + x, f->y + tab->y + y));
    }
    return px;
  };
  const std::vector<uint16_t> shown = row();
  std::vector<Component*> chosen;
  for (int t = 1; t <= 9; ++t)
    if (Component* c = f->GetComponent(("btn" + std::to_string(t)).c_str())) chosen.push_back(c), c->SetVisible(false);
  ASSERT_EQ(chosen.size(), 9u);
  EXPECT_TRUE(shown == row()) << "a tab shows its chosen face before any tab was chosen";
  for (Component* c : chosen) c->SetVisible(true);
}

}  // namespace
