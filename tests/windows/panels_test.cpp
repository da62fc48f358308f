// Three small HUD pieces in the running game stage on the sample interface:
// the overlays that blink over the view (fake clock), the durability panel
// fed by the server's item messages, and the avatar preview turned, reset
// and dressed by clicks and try-ons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "client/src/app/GameApp.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/windows/hud/AvatarView.h"
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/windows/hud/DisplayMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/sampledata/PanelForms.h"

namespace {

namespace gp = gamepeer;

int Red(uint16_t p) { return (p >> 11) << 3; }

class Panels : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    g_clothTables = ClothTables::Load();
    ASSERT_NE(g_clothTables, nullptr);
  }
  void TearDown() override {
    BlinkOverlayList::Clear();
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  // The hero (female) on map 1, as the server's messages put it there.
  void EnterAsHero() {
    EnterMapOne();
    if (HasFatalFailure()) return;
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  // Frames until the form shows (it fades in).
  bool Shown(Form* f) {
    return FrameUntil([&] {
      clock_.Advance(20);
      return f->open && f->alpha > 0;
    });
  }
  void ClickOn(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 4, f->y + c->y + 4);
    Frame();
  }
};

TEST_F(Panels, AnOverlayFadesOutAndInOncePerPeriod) {
  BlinkOverlayList::Clear();
  BlinkOverlayList::Draw();  // the time of the previous draw
  BlinkOverlayList::Add(2, "MB_LIGUI.spr", 1500);
  BlinkOverlayList::Add(1, "TXT_LIGUI.spr", 0);
  const BlinkOverlayList::Entry* border = BlinkOverlayList::Find(2);
  ASSERT_NE(border, nullptr);
  for (int i = 0; i < 2000 && !(border->sprite.Get() && border->sprite.Get()->GetFrameCount() > 0); ++i) usleep(2000);
  ASSERT_GT(border->sprite.Get()->GetFrameCount(), 0) << "the picture did not load";
  // Frames 10 ms apart: the red border's brightness is the drawn alpha.
  int at750 = -1, at1500 = -1, at3000 = -1;
  for (int t = 10; t <= 3000; t += 10) {
    clock_.Advance(10);
    ClearScreen(0, 0, 0);
    BlinkOverlayList::Draw();
    int red = Red(g_backBuffer->rows[2][2]);
    if (t == 750) at750 = red;
    if (t == 1500) at1500 = red;
    if (t == 3000) at3000 = red;
  }
  EXPECT_NEAR(at750, 128, 16) << "half way out";
  EXPECT_LE(at1500, 16) << "clear after one period";
  EXPECT_GE(at3000, 232) << "opaque again after two";
  EXPECT_EQ(BlinkOverlayList::Find(1)->alpha, 255000) << "period 0 does not blink";

  // The same key again replaces the picture and starts it opaque.
  BlinkOverlayList::Add(2, "MB_LIGUI.spr", 1500);
  EXPECT_EQ(BlinkOverlayList::Count(), 2);
  EXPECT_EQ(BlinkOverlayList::Find(2)->alpha, 255000);
  BlinkOverlayList::Remove(2);
  BlinkOverlayList::Remove(2);
  EXPECT_EQ(BlinkOverlayList::Count(), 1);
}

TEST_F(Panels, WornEquipmentOpensTheDurabilityPanelAndItsPicturesShowTheWear) {
  Form* display = ui_->GetForm("display");
  ASSERT_NE(display, nullptr);
  Component* weapon = display->GetComponent("wuqi");
  ASSERT_NE(weapon, nullptr);
  auto shownColour = [&] {
    ClearScreen(0, 0, 0);
    display->Draw(255);
    return g_backBuffer->rows[display->y + weapon->y + 10][display->x + weapon->x + 10];
  };
  auto colour = [](int r, int g, int b) { return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); };

  gp::WireItem sword;
  sword.serial = 501, sword.place = 5, sword.templateId = 1001, sword.durability = 16, sword.maxDurability = 100;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({sword})));
  EXPECT_FALSE(display->open) << "16% alone does not open the panel";
  ASSERT_TRUE(Deliver(73, 8, gp::Durability(501, 15, 100)));
  ASSERT_TRUE(Shown(display)) << "15% opens it";
  EXPECT_FALSE(display->GetComponent("toukui")->visible) << "an empty slot is hidden";
  EXPECT_EQ(shownColour(), colour(255, 60, 40));

  // A worn helmet keeps it open while the sword's wear changes its picture.
  gp::WireItem helmet;
  helmet.serial = 502, helmet.place = 1, helmet.templateId = 1001, helmet.durability = 5, helmet.maxDurability = 100;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({helmet})));
  const struct {
    uint16_t dura, max;
    uint16_t shown;
  } wear[] = {{10, 100, colour(255, 60, 40)}, {50, 100, colour(240, 220, 40)}, {51, 100, colour(60, 200, 80)},
              {0, 0, colour(150, 0, 0)}};
  for (const auto& w : wear) {
    ASSERT_TRUE(Deliver(73, 8, gp::Durability(501, w.dura, w.max)));
    EXPECT_TRUE(display->open);
    EXPECT_EQ(shownColour(), w.shown) << w.dura << "/" << w.max;
  }
  // The last warning mended, the panel closes at once.
  ASSERT_TRUE(Deliver(73, 8, gp::Durability(501, 90, 100)));
  EXPECT_TRUE(display->open);
  ASSERT_TRUE(Deliver(73, 8, gp::Durability(502, 90, 100)));
  EXPECT_FALSE(display->open);
}

TEST_F(Panels, ThePreviewTurnsResetsAndTriesGoodsOn) {
  EnterAsHero();
  if (HasFatalFailure()) return;
  ShowMenu* menu = g_mainMenu->showMenu;
  ASSERT_NE(menu, nullptr);
  Form* show = ui_->GetForm("show");
  ASSERT_NE(show, nullptr);
  menu->Open();
  ASSERT_TRUE(Shown(show));
  AvatarView* view = menu->view;
  MapObj_Player* figure = view->figure;
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->m_dir, 3);
  EXPECT_EQ(figure->m_sex, 0);

  // The figure stands on the bottom of "show" in the hero's red coat.
  Component* stage = show->GetComponent("show");
  const int feetX = show->x + stage->x + stage->width / 2, feetY = show->y + stage->y + stage->height;
  auto coat = [&] {
    ClearScreen(0, 0, 0);
    show->Draw(255);
    int n = 0;
    for (int y = feetY - 60; y < feetY - 20; ++y)
      for (int x = feetX - 10; x < feetX + 10; ++x) {
        uint16_t p = g_backBuffer->rows[y][x];
        n += Red(p) > 180 && ((p >> 5) & 63) << 2 < 90;
      }
    return n;
  };
  EXPECT_TRUE(FrameUntil([&] { return coat() > 100; })) << "no figure drawn";

  for (int i = 0; i < 8; ++i) ClickOn(show, "turnleft");
  EXPECT_EQ(figure->m_dir, 3) << "eight turns come round";
  for (int i = 0; i < 5; ++i) ClickOn(show, "turnleft");
  EXPECT_EQ(figure->m_dir, 0);
  ClickOn(show, "turnright");
  EXPECT_EQ(figure->m_dir, 7);

  EXPECT_TRUE(menu->TryOn(1011));
  EXPECT_EQ(figure->m_looks[1], 1) << "the wooden sword";
  EXPECT_TRUE(menu->TryOn(1013));
  EXPECT_EQ(figure->m_looks[5], 1) << "the white horse";
  EXPECT_FALSE(menu->TryOn(1007)) << "a potion changes nothing";
  ClickOn(show, "reset");
  EXPECT_EQ(figure->m_looks[1], 0);
  EXPECT_EQ(figure->m_looks[5], 0);
  EXPECT_EQ(figure->m_dir, 3);

  // A fashion item clears the weapon; a female figure wears its first look.
  EXPECT_TRUE(menu->TryOn(1011));
  EXPECT_TRUE(menu->TryOn(1012));
  EXPECT_EQ(figure->m_looks[1], 0);
  EXPECT_EQ(figure->m_looks[7], 0);
  EXPECT_EQ(figure->m_looks[3], 2);

  ClickOn(show, "close");
  EXPECT_FALSE(show->open);
}

}  // namespace
