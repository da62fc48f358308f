// The sample world's screen after entering, in the game stage run in
// process: the windows standing open keep off the hero, off each other and
// on the screen, at 800x600 and 1024x768. A form counts with its background
// picture and its shown buttons, texts and pictures; drawing areas without
// a picture of their own (logs, the chat's lines, the mini-map's view) may
// lie under others; a tracker's lines keep off the field round the hero.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/data/GameConfig.h"
#include "client/src/render/Font.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/UiText.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/hud/DengjifengdingMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/ShouChongJiangLiMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/npc/TopUpMenu.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/gamepeer/SocialMessages.h"
#include "tests/sampleworld/DrawnTexts.h"
#include "tests/support/GameHarness.h"

namespace {

struct Box {
  int x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string Describe(const char* form, const char* part, const Box& b) {
  return std::string(form) + "/" + part + " (" + std::to_string(b.x0) + "," + std::to_string(b.y0) + ")-(" +
         std::to_string(b.x1) + "," + std::to_string(b.y1) + ")";
}

class StandingWindows : public testsupport::GameHarness {
 protected:
  struct Part {
    std::string what;
    Box box;
  };
  // The screen places of the open forms' drawn parts; with areas, the
  // trackers' drawing areas too.
  std::vector<std::vector<Part>> OpenParts(bool areas = false) {
    // The trackers' lines stand on screen all the time (the map's message
    // lines and the chat's box come and go over the field).
    auto tracker = [](const Form* f) { return !std::strcmp(f->name, "questtrack") || !std::strcmp(f->name, "activitytrack"); };
    std::vector<std::vector<Part>> out;
    for (int i = 0; i < ui_->FormCount(); ++i) {
      Form* f = ui_->FormAt(i);
      if (!f->open) continue;
      std::vector<Part> parts;
      if (f->sprName && *f->sprName) {
        if (Sprite* s = LoadSprite(f->sprName, true)) {
          if (s->frameCount > 0)
            parts.push_back({Describe(f->name, "", {}), {f->x, f->y, f->x + s->frames[0]->width, f->y + s->frames[0]->height}});
          FreeSprite(s);
        }
      }
      for (int k = 0; k < f->ComponentCount(); ++k) {
        Component* c = f->ComponentAt(k);
        if (!c->visible || (c->Type == kComponentCustom && !c->sprite && !(areas && tracker(f)))) continue;
        const Box b{f->x + c->x, f->y + c->y, f->x + c->x + c->width, f->y + c->y + c->height};
        parts.push_back({Describe(f->name, c->name, b), b});
      }
      for (Part& p : parts)
        if (p.what.find("()") != std::string::npos || p.what.find("(0,0)-(0,0)") != std::string::npos)
          p.what = Describe(f->name, "", p.box);
      if (!parts.empty()) out.push_back(parts);
    }
    return out;
  }
};

TEST_F(StandingWindows, AfterEnteringNothingCoversTheHeroOrAnotherWindow) {
  AddGameSearchPaths();
  EnterMapOne();
  ASSERT_TRUE(Settle());
  // Every shown button with a face is as large as its face: no face spills
  // over its neighbours.
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    if (!f->open) continue;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      Component* c = f->ComponentAt(k);
      if (!c->visible || c->Type != kComponentButton || !c->SprName || !*c->SprName) continue;
      Sprite* face = LoadSprite(c->SprName, true);
      if (!face) continue;
      if (face->frameCount > 0) {
        EXPECT_EQ(face->frames[0]->width, c->width) << f->name << "/" << c->name << " " << c->SprName;
        EXPECT_EQ(face->frames[0]->height, c->height) << f->name << "/" << c->name << " " << c->SprName;
      }
      FreeSprite(face);
    }
  }
  const struct {
    int layout, w, h;
  } kLayouts[] = {{1, 800, 600}, {2, 1024, 768}};
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(std::to_string(l.w) + "x" + std::to_string(l.h));
    ui_->SetResolution(l.layout);
    // The hero stands at the screen's centre: his name above, his feet below.
    const Box hero{l.w / 2 - 30, l.h / 2 - 100, l.w / 2 + 30, l.h / 2 + 5};
    // The field round him, where the monsters and players he meets stand
    // and the quest he follows is fought: no standing window lies on it.
    const Box field{l.w / 2 - 100, l.h / 2 - 150, l.w / 2 + 100, l.h / 2 + 10};
    const auto forms = OpenParts();
    ASSERT_GE(forms.size(), 4u) << "the HUD is not open";
    for (size_t a = 0; a < forms.size(); ++a)
      for (const Part& p : forms[a]) {
        EXPECT_FALSE(p.box.Meets(hero)) << p.what << " covers the hero";
        EXPECT_TRUE(p.box.x0 >= 0 && p.box.y0 >= 0 && p.box.x1 <= l.w && p.box.y1 <= l.h) << p.what << " leaves the screen";
        for (size_t b = a + 1; b < forms.size(); ++b)
          for (const Part& q : forms[b]) EXPECT_FALSE(p.box.Meets(q.box)) << p.what << " meets " << q.what;
      }
    for (const auto& form : OpenParts(true))
      for (const Part& p : form) EXPECT_FALSE(p.box.Meets(field)) << p.what << " lies on the field round the hero";
  }
}

using sampleworld::GameFonts;

// The mini-map's buttons hold their captions in the interface font (the
// "拍卖行" was wider than its face and stood over the face's left edge).
TEST_F(StandingWindows, TheMiniMapsCaptionsFitTheirButtons) {
  AddGameSearchPaths();
  EnterMapOne();
  ASSERT_TRUE(Settle());
  GameFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  Form* map = ui_->GetForm("map");
  ASSERT_NE(map, nullptr);
  int buttons = 0;
  for (int k = 0; k < map->ComponentCount(); ++k) {
    Component* c = map->ComponentAt(k);
    if (c->Type != kComponentButton || !c->SprName || !*c->SprName || !*c->Caption()) continue;
    ++buttons;
    EXPECT_LE(UiTextWidth(c->Caption(), kUiFontDefault) - 1, c->width)
        << "map/" << c->name << " \"" << c->Caption() << "\" is wider than its face";
  }
  EXPECT_GT(buttons, 10);
}

// The lost-connection box shows its four lines above its button.
TEST_F(StandingWindows, TheLostConnectionBoxHoldsItsLinesAboveItsButton) {
  AddGameSearchPaths();
  EnterMapOne();
  ASSERT_TRUE(Settle());
  GameFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  MsgBox* box = CreateLostConnectionBox();
  ASSERT_NE(box, nullptr);
  Form* f = ui_->GetForm("messagebox");
  ASSERT_NE(f, nullptr);
  const Component* text = f->GetComponent("messages");
  const Component* ok = f->GetComponent("queding");
  ASSERT_TRUE(text && ok);
  const int bottom = text->y + UiTextHeight(box->text(), text->width, kUiFontDefault);
  EXPECT_LE(bottom, ok->y) << "the last line ends at " << bottom << ", the button starts at " << ok->y;
  Sprite* panel = LoadSprite(f->sprName, true);
  ASSERT_NE(panel, nullptr);
  EXPECT_LE(ok->y + ok->height, panel->frames[0]->height) << "the button leaves the box";
  FreeSprite(panel);
  MsgBox::Destroy(box);
}

// The windows that write their texts at run time, as the sample world's
// demonstrations fill them: every text lies in the component that writes
// it and in the window's picture, and none stands on another (the wheel's
// reward names, the offline-experience lines and list, the payment
// windows in both views, the level-cap notice).
TEST_F(StandingWindows, TheTextsTheWindowsWriteStayInTheirPlaces) {
  AddGameSearchPaths();
  // The goods' names (the offline pills, the wheel's items), as the start-up loads them.
  ItemTemplateTable* items = ItemTemplateTable::Load("ItemClient.txt");
  ASSERT_NE(items, nullptr);
  g_itemTemplates = items;
  EnterMapOne();
  ASSERT_TRUE(Settle());
  GameFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  // 1500 paid of the first target's 1000, the first charge unclaimed.
  ASSERT_TRUE(Deliver(64, 31, gamepeer::PaymentValuesBody(5000, 200, 1500, 0, 1)));
  // The wheel: items and the other five kinds of reward by turns, as the demonstration sends them.
  std::vector<uint8_t> wheel(4, 0);
  for (int i = 0; i < 25; ++i) {
    const uint16_t kind = static_cast<uint16_t>(1 + i % 6);
    gamepeer::body::U16(&wheel, kind);
    gamepeer::body::U16(&wheel, 0);
    gamepeer::body::U32(&wheel, kind == 1 ? (i % 8 < 4 ? 1100u : 1103u) : 100u * (i + 1));
    gamepeer::body::U32(&wheel, 100);
  }
  ASSERT_TRUE(Deliver(126, 4, wheel));
  ASSERT_TRUE(Deliver(64, 122, gamepeer::OnlineSecondsBody(36000, 90000)));
  ASSERT_NE(g_mainMenu, nullptr);
  ASSERT_NE(g_mainMenu->lixianjingyanMenu, nullptr);
  // Made again with the goods' names known: its list holds the pills by name.
  LixianjingyanMenu::Destroy(g_mainMenu->lixianjingyanMenu);
  g_mainMenu->lixianjingyanMenu = LixianjingyanMenu::Create();
  ASSERT_TRUE(Deliver(64, 122, gamepeer::OnlineSecondsBody(36000, 90000)));
  g_mainMenu->lixianjingyanMenu->Show();
  Frame();  // its lines are written by its update
  ShouChongJiangLiMenu::OpenTargets();
  DengjifengdingMenu::SetValues(12, 1800000000, 12);
  const char* kForms[] = {"jiangli", "lixianjingyan", "KaiFuHuoDong", "dengjifengding", "ShouChongJiangLi", "ChongZhi"};
  auto check = [&](const char* name) {
    Form* f = ui_->GetForm(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->open) << name;
    EXPECT_FALSE(sampleworld::DrawnTexts(f).empty()) << name << " draws no text";
    for (const std::string& fault : sampleworld::TextFaults(f, false, true)) ADD_FAILURE() << fault;
  };
  for (const char* name : {kForms[0], kForms[1], kForms[2], kForms[3]}) check(name);
  ShouChongJiangLiMenu::OpenFirstCharge();
  check(kForms[4]);
  // The top-up window on its amounts, then on its code.
  TopUpMenu::Reset();
  Frame();
  check(kForms[5]);
  ASSERT_NE(TopUpMenu::Instance(), nullptr);
  TopUpMenu::Instance()->ShowQrMode(1);
  check(kForms[5]);
  // The friend list's column titles over the demonstration's friends, one offline.
  std::vector<gamepeer::RelationEntry> friends(3);
  friends[0] = {5001, "Ann", 1, 2, 1, 18, 0, 0, ""};
  friends[1] = {5002, "Bo", 0, 3, 1, 22, 0, 0, "12-14 20:10"};
  friends[2] = {5003, "Cyd", 1, 5, 2, 30, 0, 0, ""};
  ASSERT_TRUE(Deliver(64, 41, gamepeer::RelationFillBody(friends)));
  ASSERT_NE(g_mainMenu->friendForm, nullptr);
  FriendForm::Show(g_mainMenu->friendForm, true);
  Frame();
  check("friendList");
  FriendForm::Close(g_mainMenu->friendForm);
  // The forging windows with their first hints (identify, growth, transfer, demonize).
  const struct {
    uint8_t main, sub;
    const char* form;
  } kForging[] = {{138, 0, "judge"}, {155, 2, "zbqianchuibailian"}, {115, 0, "moveAttribute"}, {127, 6, "mohua"}};
  for (const auto& w : kForging) {
    ASSERT_TRUE(Deliver(w.main, w.sub, {})) << w.form;
    Frame();
    check(w.form);
  }
  ItemTemplateTable::Free(items);
}

}  // namespace
