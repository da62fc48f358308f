// The help window, the help flags and the hot-key editor in the running
// game stage on the sample interface: the sample help tree (新手指南 with
// two topics, 战斗 with one), its pictures and update notes, driven by
// clicks and keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/src/render/Font.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/hotkey.h"
#include "client/src/windows/hud/GaijianMenu.h"
#include "client/src/windows/hud/HelpMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/helpsetting.h"
#include "platform/fs/path.h"
#include "tests/support/GameHarness.h"

namespace {

class HelpWindows : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    HotKeyManager::Create()->ResetDefaults();
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
    ASSERT_NE(g_smallFont, nullptr);
  }
  // The settings folder as another tool spelt it: "Config".
  void RespellConfigFolder() {
    std::filesystem::rename(dir_.path() + "/config", dir_.path() + "/Config");
    plat::fs::ClearPathCache();
  }
  void TearDown() override {
    GameHarness::TearDown();
    HotKeyManager::Destroy();
    FreeFont(g_smallFont);
    FreeFont(g_middleFont);
    FreeFont(g_middleExFont);
    FreeFont(g_bigFont);
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  // The HUD made again, as the game stage makes it (the help flags saved
  // and loaded again on the way).
  void Reenter() {
    MainMenu::Destroy(g_mainMenu);
    g_mainMenu = MainMenu::Create();
    ASSERT_NE(g_mainMenu, nullptr);
  }
  // The help window made again over the files as they are now.
  HelpMenu* RemakeHelp() {
    HelpMenu::Destroy(g_mainMenu->helpMenu);
    g_mainMenu->helpMenu = HelpMenu::Create();
    return g_mainMenu->helpMenu;
  }
  void ClickOn(Form* f, const char* name, int dx = 3, int dy = 3) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + dx, f->y + c->y + dy);
  }
  // A click on row n of the help tree.
  void ClickRow(HelpMenu* help, int n) { ClickOn(help->form(), "fanwei", 20, n * HelpMenu::kRowHeight + 5); }
  std::vector<std::string> Titles(const HelpMenu* help) {
    std::vector<std::string> out;
    for (const HelpNode* n : help->rows()) out.push_back(n->title);
    return out;
  }
  void Press(SDL_Keycode key, bool down) {
    desk_.Key(key, down);
    Frame();
  }
  std::string KeyCaption(int row) {
    return g_mainMenu->gaijianMenu->form()->GetComponent(("kjj" + std::to_string(row)).c_str())->Caption();
  }
};

// ---- help flags

TEST_F(HelpWindows, MarkingATopicTwiceQueuesAndSavesOnceAndTheQueueDrains) {
  HelpSetting* s = HelpSetting::Load(42);
  HelpSetting::MarkShown(s, HelpSetting::kExp);
  ASSERT_TRUE(dir_.Exists("config/HELP_42.ini"));
  std::remove((dir_.path() + "/config/HELP_42.ini").c_str());
  plat::fs::ClearPathCache();
  HelpSetting::MarkShown(s, HelpSetting::kExp);
  EXPECT_EQ(s->queue, std::vector<int>{HelpSetting::kExp});
  EXPECT_FALSE(dir_.Exists("config/HELP_42.ini")) << "a topic already met is not saved again";
  HelpSetting::Update(s);
  EXPECT_TRUE(s->queue.empty()) << "without a tip box the queue drains";
  HelpSetting::Free(s);

  // The HUD's record drains too, frame by frame.
  ASSERT_NE(g_helpSetting, nullptr);
  HelpSetting::MarkShown(HelpSetting::kChat);
  HelpSetting::MarkShown(HelpSetting::kSkill);
  Frame();
  Frame();
  EXPECT_TRUE(g_helpSetting->queue.empty());
  EXPECT_TRUE(HelpSetting::IsShown(g_helpSetting, HelpSetting::kSkill));
}

TEST_F(HelpWindows, TheFlagsFileLoadsAnyOrderAndSavesInItsOwnOrder) {
  // The folder spelt "Config" on disk is the one read and written.
  RespellConfigFolder();
  dir_.Write("Config/HELP_42.ini",
             "[HELP]\nlogversion = 3\nShowUpdatelog = 1\nExp = 1\nWalk=1\nPopHelp = 0\nChat = 0\nNine = 1\n");
  HelpSetting* s = HelpSetting::Load(42);
  EXPECT_TRUE(HelpSetting::IsShown(s, HelpSetting::kExp));
  EXPECT_TRUE(HelpSetting::IsShown(s, HelpSetting::kWalk));
  EXPECT_TRUE(HelpSetting::IsShown(s, HelpSetting::kShowUpdatelog));
  EXPECT_FALSE(HelpSetting::IsShown(s, HelpSetting::kChat));
  EXPECT_FALSE(HelpSetting::IsShown(s, 9)) << "there is no topic 9";
  EXPECT_EQ(s->logVersion, 3);
  HelpSetting::Free(s);
  EXPECT_EQ(dir_.Read("Config/HELP_42.ini"),
            "[HELP]\nWalk = 1\nAttack = 0\nChat = 0\nSkill = 0\nExp = 1\nJuejin = 0\nPopHelp = 0\nShowUpdatelog = 1\n"
            "logversion = 3\n");
  EXPECT_FALSE(dir_.Exists("config")) << "no second folder beside \"Config\"";
}

// ---- help window

TEST_F(HelpWindows, NewNotesShowOnceThenTheTreeOpensOnTheFirstTopic) {
  // A fresh character: the sample notes (version 1) are new.
  HelpMenu* help = g_mainMenu->helpMenu;
  ASSERT_NE(help->form(), nullptr);
  EXPECT_TRUE(help->showingNotes());
  EXPECT_EQ(help->logVersion(), 1);
  EXPECT_EQ(g_helpSetting->logVersion, 1);
  EXPECT_EQ(help->selected(), -1);
  EXPECT_EQ(Titles(help), (std::vector<std::string>{"新手指南", "战斗"}));

  Reenter();  // the version was saved with the flags
  help = g_mainMenu->helpMenu;
  EXPECT_NE(dir_.Read("config/HELP_7.ini").find("logversion = 1\n"), std::string::npos);
  EXPECT_FALSE(help->showingNotes());
  EXPECT_EQ(Titles(help), (std::vector<std::string>{"新手指南", "行走与拾取", "聊天", "战斗"}));
  EXPECT_EQ(help->selected(), 1);

  // Newer notes show once more.
  dir_.Write("updatelog.txt", "[u]\nversion=2\ntext=新的说明\n");
  help = RemakeHelp();
  EXPECT_TRUE(help->showingNotes());
  EXPECT_EQ(g_helpSetting->logVersion, 2);
}

TEST_F(HelpWindows, TheReadmeHubClosesByItsXAndByEsc) {
  Form* hub = ui_->GetForm("readme");
  ASSERT_NE(hub, nullptr);
  ReadmeMenu::Toggle();
  ASSERT_TRUE(hub->open);
  ClickOn(hub, "close");
  EXPECT_FALSE(hub->open) << "its x";
  ReadmeMenu::Toggle();
  ASSERT_TRUE(hub->open);
  EXPECT_TRUE(ui_->CloseFrontForm());
  EXPECT_FALSE(hub->open) << "Esc";
}

TEST_F(HelpWindows, ClicksOpenOneCategoryAtATimeAndPicturesSetTheScrollRange) {
  Reenter();  // past the notes
  HelpMenu* help = g_mainMenu->helpMenu;
  // The readme hub's first button opens the window.
  ReadmeMenu::Toggle();
  ClickOn(ui_->GetForm("readme"), "bt1");
  ASSERT_TRUE(help->form()->open);
  EXPECT_FALSE(ui_->GetForm("readme")->open);

  ClickRow(help, 0);  // the open category closes
  EXPECT_EQ(Titles(help), (std::vector<std::string>{"新手指南", "战斗"}));
  ClickRow(help, 1);  // the other opens
  EXPECT_EQ(Titles(help), (std::vector<std::string>{"新手指南", "战斗", "技能"}));
  ClickRow(help, 0);  // and the first again closes the second
  ASSERT_EQ(Titles(help), (std::vector<std::string>{"新手指南", "行走与拾取", "聊天", "战斗"}));

  ScrollBar* bar = help->scrollBar();
  ClickRow(help, 1);  // a picture 100 pixels shorter than the page
  EXPECT_EQ(help->selected(), 1);
  EXPECT_TRUE(FrameUntil([&] { return !bar->thumb->enabled; }, 20000)) << "nothing to scroll";
  ClickRow(help, 2);  // 120 pixels taller
  EXPECT_TRUE(FrameUntil([&] { return bar->maximum == 120; }, 20000));
  EXPECT_TRUE(bar->thumb->enabled);
  for (int i = 0; i < 3; ++i) ClickOn(help->form(), "down");
  EXPECT_EQ(bar->position, 3);

  ClickOn(help->form(), "mk");
  EXPECT_TRUE(help->showingNotes());
  ClickOn(help->form(), "close");
  EXPECT_FALSE(help->form()->open);
}

TEST_F(HelpWindows, AClickBelowTheLastFullRowSelectsRowCapacity) {
  std::string tree = "[A]\nType=1\nID=1\n";
  for (int i = 1; i <= 15; ++i) tree += "[a" + std::to_string(i) + "]\nID=" + std::to_string(10 + i) + "\nParentID=1\n";
  dir_.Write("Help/help.txt", tree);
  dir_.Write("updatelog.txt", "[u]\nversion=0\n");
  HelpMenu* help = RemakeHelp();
  ASSERT_EQ(help->rows().size(), 16u);
  Component* fanwei = help->form()->GetComponent("fanwei");
  const int capacity = help->rowCapacity();
  ASSERT_EQ(capacity, fanwei->height / HelpMenu::kRowHeight);
  ASSERT_GT(fanwei->height % HelpMenu::kRowHeight, 2) << "the sample leaves a strip below the last full row";
  help->ToggleForm();
  ClickOn(help->form(), "fanwei", 20, fanwei->height - 1);
  EXPECT_EQ(help->selected(), capacity);
}

// ---- hot-key editor

TEST_F(HelpWindows, ACaptureWaitsForAKeyAndBindsItWithTheModifiersHeld) {
  GaijianMenu* keys = g_mainMenu->gaijianMenu;
  ASSERT_NE(keys->form(), nullptr);
  EXPECT_EQ(std::string(keys->form()->GetComponent("gn1")->Caption()), "快捷键1");
  GaijianMenu::Toggle();
  ASSERT_TRUE(keys->form()->open);
  EXPECT_EQ(KeyCaption(1), "1");

  ClickOn(keys->form(), "kjj1");
  EXPECT_EQ(KeyCaption(1), "请输入按键...");
  Press(SDLK_LSHIFT, true);
  EXPECT_EQ(keys->capturedRow(), 0) << "a modifier alone keeps capturing";
  EXPECT_EQ(KeyCaption(1), "请输入按键...");
  Press(SDLK_a, true);
  Press(SDLK_a, false);
  Press(SDLK_LSHIFT, false);
  EXPECT_EQ(keys->capturedRow(), -1);
  EXPECT_EQ(KeyCaption(1), "A+SHIFT");

  // ENTER binds on its release only.
  ClickOn(keys->form(), "kjj3");
  Press(SDLK_RETURN, true);
  EXPECT_EQ(keys->capturedRow(), 2);
  Press(SDLK_RETURN, false);
  EXPECT_EQ(KeyCaption(3), "ENTER");

  // A combination of a visible row empties it; one of a row out of view
  // moves silently.
  ClickOn(keys->form(), "kjj2");
  Press(SDLK_a, true);
  Press(SDLK_a, false);  // "A" alone belongs to 人物属性界面 (out of view)
  EXPECT_EQ(KeyCaption(2), "A");
  EXPECT_FALSE(g_hotKeyManager->GetKey(kActAttributes, nullptr, nullptr, nullptr, nullptr));
  ClickOn(keys->form(), "kjj4");
  Press(SDLK_RETURN, true);
  Press(SDLK_RETURN, false);
  EXPECT_EQ(KeyCaption(4), "ENTER");
  EXPECT_EQ(KeyCaption(3), "") << "the row that held ENTER is emptied";
}

TEST_F(HelpWindows, RestoringKeepsTheWindowOpenAndClosingWritesTheFile) {
  RespellConfigFolder();
  std::filesystem::remove(dir_.path() + "/Config/hotkey.ini");
  plat::fs::ClearPathCache();
  GaijianMenu* keys = g_mainMenu->gaijianMenu;
  GaijianMenu::Toggle();
  ClickOn(keys->form(), "kjj1");
  Press(SDLK_LSHIFT, true);
  Press(SDLK_a, true);
  Press(SDLK_a, false);
  Press(SDLK_LSHIFT, false);
  ClickOn(keys->form(), "kjj2");
  Press(SDLK_F12, true);
  Press(SDLK_F12, false);
  ClickOn(keys->form(), "huifu");
  EXPECT_TRUE(keys->form()->open);
  EXPECT_EQ(KeyCaption(1), "1");
  EXPECT_FALSE(dir_.Exists("Config/hotkey.ini")) << "restoring does not save";

  ClickOn(keys->form(), "kjj2");
  Press(SDLK_F12, true);
  Press(SDLK_F12, false);
  ClickOn(keys->form(), "close");
  EXPECT_FALSE(keys->form()->open);
  ASSERT_TRUE(dir_.Exists("Config/hotkey.ini"));
  EXPECT_FALSE(dir_.Exists("config"));
  std::string file = dir_.Read("Config/hotkey.ini");
  EXPECT_EQ(file.substr(0, file.find("[快捷键3]")),
            "[快捷键1]\r\nkeyindex=48\r\nshift=0\r\nctrl=0\r\nalt=0\r\n"
            "[快捷键2]\r\nkeyindex=12\r\nshift=0\r\nctrl=0\r\nalt=0\r\n");
}

}  // namespace
