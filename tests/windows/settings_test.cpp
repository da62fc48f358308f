// The settings windows, the screen mask and the sign-up page counter in the
// running game stage on the sample interface: opened from the game menu or
// by the server's messages, driven by clicks, checked by what the client
// sends, stores and shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/data/BaseColor.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/media/SoundManager.h"
#include "client/src/media/WaveSound.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/hud/MaskWindow.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/systemMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/SettingsMessages.h"

namespace {

// Fixture that runs each test in the game stage with settings loaded from the run folder. The
// tests click through the real forms, then compare the settings record, the saved file and the
// messages the peer received. Several of the objects are globals that outlive a test, so SetUp and
// TearDown must save, replace and restore them.
class Settings : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    // The switches are a global array that the tests toggle, so a copy is taken here for TearDown
    // to put back.
    std::memcpy(savedSwitches_, g_optionSwitches, sizeof savedSwitches_);
    // The settings of this run folder, not of an earlier test's.
    delete g_systemConfig;
    // cfg_ is only a second pointer to the global settings; it owns nothing.
    g_systemConfig = SystemConfig::Load();
    cfg_ = g_systemConfig;
  }
  void TearDown() override {
    // mask_ is null here except when the mask test stops early, because that test clears it after
    // its own Destroy.
    MaskWindow::Destroy(mask_);
    std::memcpy(g_optionSwitches, savedSwitches_, sizeof savedSwitches_);
    GameHarness::TearDown();
    // The global is cleared after the free, so the next test does not start with a pointer to a
    // freed table.
    BaseColor::Free(g_baseColor);
    g_baseColor = nullptr;
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  // Clicks the middle of a component: the form's position plus the component's offset plus half
  // its size, then one frame so that the click is handled. A failed ASSERT leaves only this
  // helper; the calling test goes on.
  void ClickComponent(const char* form, const char* name) {
    Form* f = F(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // The bar's "system" button opens the game menu; one of its rows follows.
  void FromGameMenu(const char* row) {
    ClickComponent("Main1", "system");
    ASSERT_TRUE(F("syetem")->open);
    ClickComponent("syetem", row);
  }
  void OpenSettings() {
    FromGameMenu("set");
    ASSERT_TRUE(F("systems")->open);
  }
  // The chooser over the sample's 28 base colours (the loader's table).
  void LoadBaseColours() {
    g_baseColor = BaseColor::Load("data\\effect\\BaseColor.txt");
    ASSERT_NE(g_baseColor, nullptr);
    // The chooser is replaced only once the colour table is loaded, so that it is created with
    // these colours in place.
    ColorMenu::Free(g_colorMenu);
    g_colorMenu = ColorMenu::Create(250, 260);
    ASSERT_NE(g_colorMenu, nullptr);
  }
  // Collects every option switch report received so far, in order of arrival, skipping other
  // frames. The list is never reset, so the counts add up over a test.
  std::vector<uint32_t> OptionSwitchesSent() {
    std::vector<uint32_t> out;
    for (const gamepeer::Frame& f : peer_.Received())
      if (uint32_t v; gamepeer::ReadOptionSwitch(f, &v)) out.push_back(v);
    return out;
  }

  uint8_t savedSwitches_[kOptionSwitchCount] = {};
  SystemConfig* cfg_ = nullptr;
  MaskWindow* mask_ = nullptr;
};

TEST_F(Settings, AColourCellOpensTheChooserOnlyOnADoubleClickAndCancelKeepsTheColour) {
  LoadBaseColours();
  OpenSettings();
  const uint16_t before = cfg_->colors[1];

  ClickComponent("systems", "c2");
  EXPECT_FALSE(g_colorMenu->IsOpen()) << "one click only starts the wait";
  // 600 ms puts the next click outside the 500 ms window, so it starts a new wait. The click 200
  // ms after that one completes the double click.
  clock_.Advance(600);
  ClickComponent("systems", "c2");
  EXPECT_FALSE(g_colorMenu->IsOpen()) << "a second click after 500 ms is a first click again";
  clock_.Advance(200);
  ClickComponent("systems", "c2");
  ASSERT_TRUE(g_colorMenu->IsOpen());
  EXPECT_TRUE(ui_->locked);

  ClickComponent("color", "5");
  ClickComponent("color", "close");
  Frame();
  EXPECT_FALSE(g_colorMenu->IsOpen());
  EXPECT_FALSE(ui_->locked);
  EXPECT_EQ(cfg_->colors[1], before);

  // "ok" takes the chosen cell as the chat colour, in the chat and the file.
  clock_.Advance(1000);
  ClickComponent("systems", "c2");
  ClickComponent("systems", "c2");
  ASSERT_TRUE(g_colorMenu->IsOpen());
  ClickComponent("color", "5");
  ClickComponent("color", "ok");
  Frame();
  EXPECT_FALSE(g_colorMenu->IsOpen());
  EXPECT_FALSE(ui_->locked);
  // Cell names count from 1 and pixels from 0, so cell "5" is GetPixel(4), just as "c2" is
  // colors[1].
  EXPECT_EQ(cfg_->colors[1], BaseColor::GetPixel(4));
  ASSERT_NE(CurrentChatView(), nullptr);
  EXPECT_EQ(CurrentChatView()->ColourOf(1), BaseColor::GetPixel(4));
  // The colour is in the file without SystemConfig::Free having run, unlike the volumes in the
  // next test.
  EXPECT_NE(dir_.Read("config/CFG.ini").find("color1 = " + std::to_string(BaseColor::GetPixel(4))), std::string::npos);
}

TEST_F(Settings, TheSlidersActAtOnceAndTheVolumeIsSavedWhenTheClientEnds) {
  OpenSettings();
  // The expected values below depend on the starting ones: 100 - 15 = 85 for sound, 100 - 10 = 90
  // for music.
  ASSERT_EQ(cfg_->soundVolume, 100);
  ClickComponent("systems", "z1");
  EXPECT_EQ(cfg_->soundVolume, 85) << "one step of 15 down";
  EXPECT_EQ(SoundManager::GetInstance()->GetChannelVolume(0), 85);
  EXPECT_EQ(GetWaveVolume(), 85);
  EXPECT_EQ(dir_.Read("config/CFG.ini").find("SoundVolume = 85"), std::string::npos) << "not saved at once";

  ClickComponent("systems", "z2");
  EXPECT_EQ(cfg_->musicVolume, 90) << "music steps by 10";
  ClickComponent("systems", "z3");
  EXPECT_EQ(cfg_->interfaceAlpha, 239) << "transparency steps by 16";
  EXPECT_EQ(ui_->globalAlpha, 239);

  ClickComponent("systems", "complete");
  EXPECT_FALSE(F("systems")->open);
  // The volumes are looked for in the file only after this call. cfg_ still holds the old address,
  // so it must not be read from here on.
  SystemConfig::Free();  // the client's end
  std::string saved = dir_.Read("config/CFG.ini");
  EXPECT_NE(saved.find("SoundVolume = 85"), std::string::npos) << saved;
  EXPECT_NE(saved.find("MusicVolume = 90"), std::string::npos);
}

TEST_F(Settings, ADisplayRowLargerThanTheScreenIsRefusedAndTheModeStays) {
  ASSERT_TRUE(VideoModeConfig::Instance()->Load("data\\videomodeconfig.ini"));
  ASSERT_EQ(VideoModeConfig::Instance()->Count(), 2);
  // The rows are bound when the window is made: made again over the table.
  SystemMenu::Destroy(g_mainMenu->systemMenu);
  g_mainMenu->systemMenu = SystemMenu::Create();
  // A small recorded screen size makes the "Size1" row too large for it, which brings the refusal.
  cfg_->screenWidth = 800, cfg_->screenHeight = 600;
  const int applied = cfg_->appliedVideoMode;
  OpenSettings();
  ClickComponent("systems", "Size1");
  std::vector<std::string> texts = SystemTexts();
  // back() on an empty vector is undefined, so this must stop the test first.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "设置的分辨率过高，会影响画面效果");
  EXPECT_EQ(cfg_->videoModeIndex, 0);
  EXPECT_EQ(cfg_->appliedVideoMode, applied);
}

TEST_F(Settings, Tick15TwiceThenCloseSendsTwoReportsAndLeavesTheSwitch) {
  const uint8_t before = g_optionSwitches[14];
  FromGameMenu("ruturnpart");
  ASSERT_NE(OptionMenu::Current(), nullptr);
  ASSERT_TRUE(F("option")->open);
  ClickComponent("option", "tick15");
  ClickComponent("option", "tick15");
  ClickComponent("option", "close");
  EXPECT_FALSE(F("option")->open);
  EXPECT_EQ(OptionMenu::Current(), nullptr) << "the window freed itself";
  // The reports reach the peer over later frames, so the test runs frames until both are there.
  ASSERT_TRUE(FrameUntil([&] { return OptionSwitchesSent().size() == 2; }));
  // The expected reports follow the starting value: from 0 they are 1 then 0, from 1 they are 0
  // then 1. Two toggles cancel out, hence the unchanged switch.
  EXPECT_EQ(OptionSwitchesSent(), (std::vector<uint32_t>{before ? 0u : 1u, before ? 1u : 0u}));
  EXPECT_EQ(g_optionSwitches[14], before);
}

TEST_F(Settings, ApplyCopiesTheSwitchesIntoThePlayersRecordAndTick8AsksTheMaster) {
  // Tick names count from 1 and switches from 0, so "tick8" is switch 7 and "tick23" is switch 22.
  // Fixed starting values make the result of each toggle known.
  g_optionSwitches[7] = 0, g_optionSwitches[12] = 1, g_optionSwitches[13] = 0, g_optionSwitches[22] = 0;
  FromGameMenu("ruturnpart");
  ASSERT_NE(OptionMenu::Current(), nullptr);
  for (const char* tick : {"tick8", "tick13", "tick14", "tick23"}) ClickComponent("option", tick);
  EXPECT_EQ(g_optionSwitches[12], 1) << "nothing changes before bt1";
  ClickComponent("option", "bt1");
  EXPECT_FALSE(F("option")->open);
  EXPECT_EQ(OptionMenu::Current(), nullptr);
  EXPECT_EQ(g_optionSwitches[7], 1);
  EXPECT_EQ(g_optionSwitches[12], 0);
  EXPECT_EQ(g_character->autoRepeatOn, 0);
  EXPECT_EQ(g_character->hideOtherPlayers, 1) << "switch 13";
  EXPECT_EQ(g_character->hideSameCountry, 1) << "switch 22";
  // No tick here touches switch 16, so its value is compared rather than assumed.
  EXPECT_EQ(g_character->hideMonsters, g_optionSwitches[16]);
  gamepeer::Frame query;
  ASSERT_TRUE(AwaitFrame(123, 31, 5000, &query));
  uint8_t flag = 0;
  ASSERT_TRUE(gamepeer::ReadMasterQuery(query, &flag));
  EXPECT_EQ(flag, 1);
}

TEST_F(Settings, TheMaskAcknowledgesEachClickAndDestroyUnlocks) {
  mask_ = MaskWindow::Create();
  ASSERT_NE(mask_, nullptr);
  EXPECT_EQ(mask_->countdown, 30);
  // The button is as wide as the 800 pixel screen, so the clicks in the middle and near the lower
  // left corner both land on it.
  EXPECT_EQ(F("mengban")->GetComponent("ok")->width, 800);
  MaskWindow::Open(mask_);
  EXPECT_TRUE(ui_->locked);
  desk_.Click(400, 300);
  Frame();
  desk_.Click(20, 580);
  Frame();
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 20).size() == 2; }));
  EXPECT_TRUE(F("mengban")->open) << "the window stays open";
  MaskWindow::Destroy(mask_);
  // Cleared so that TearDown does not destroy the same window again.
  mask_ = nullptr;
  EXPECT_FALSE(ui_->locked);
  EXPECT_FALSE(F("mengban")->open);
}

TEST_F(Settings, TheSignUpPageCounterFollowsTheListAndEnterDoesNothing) {
  // The caption as drawn once the form has faded in.
  auto page = [&] {
    for (int i = 0; i < 10; ++i) Frame();
    GameStage::Draw();
    return std::string(F("war")->GetComponent("page")->Caption());
  };
  // The caption is emptied first, so the "1/1" below must have been written by the client.
  F("war")->GetComponent("page")->SetCaption("", 1);
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody({})));
  ASSERT_TRUE(F("war")->open);
  EXPECT_TRUE(ui_->locked);
  EXPECT_EQ(page(), "1/1");

  std::vector<gamepeer::BattlefieldEntry> five(5);
  // Five entries need a second page, which gives "right" somewhere to go.
  for (int i = 0; i < 5; ++i) five[i].sequence = i + 1, five[i].battlefieldId = 1, five[i].creator = "系统";
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody(five)));
  EXPECT_EQ(page(), "1/2");
  ClickComponent("war", "right");
  EXPECT_EQ(page(), "2/2");
  ClickComponent("war", "right");
  EXPECT_EQ(page(), "2/2") << "the page stays below the page count";
  ClickComponent("war", "enter");
  EXPECT_EQ(page(), "2/2");
  EXPECT_TRUE(F("war")->open);

  ClickComponent("war", "close");
  EXPECT_FALSE(F("war")->open);
  EXPECT_FALSE(ui_->locked);
  ASSERT_TRUE(AwaitFrame(108, 8, 5000));
  // An empty list arriving now still shows two pages, so the five earlier entries remain, while
  // the page number has gone from 2 back to 1.
  ASSERT_TRUE(Deliver(108, 7, gamepeer::BattlefieldListBody({})));
  EXPECT_EQ(page(), "1/2") << "the page starts again; the list keeps its entries";
}

}  // namespace
