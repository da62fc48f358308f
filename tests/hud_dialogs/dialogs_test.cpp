// The message box, the timed notice and the input box on the sample forms,
// answered through real clicks and keys on the fake clock; and the settings
// files read and written by the settings record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/src/data/VideoModeConfig.h"
#include "client/src/player/Character.h"
#include "client/src/render/Display.h"
#include "client/src/ui/UiText.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/display/display.h"
#include "platform/sys/clock.h"
#include "tests/render/RenderFixture.h"
#include "tests/ui/UiHarness.h"
#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/LoginForms.h"

namespace {

// Fixture for the message box, notice and input box tests. SetUp loads the sample login forms and
// a small open "map" form from generated text, the tests click and type through desk_, and Draw()
// runs the code that updates countdown captions and expires a message box.
class BoxTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ifpwriter::File f;
    sampledata::AddLoginForms(f, false);
    // The map form carries the lamp button of the minimised notice. It is named "map_actminbtn"
    // here but looked up as "actminbtn" within the form; at form x 600 and button x 10, ClickOn
    // presses it at (613, 13).
    f.Form("map").Pos(600, 0);
    f.Component("map_actminbtn", 1).Pos(10, 10).Size(20, 20);
    Load(f.Text());
    F("map")->Open(true);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a modal box holding the lock, so it is
    // released before the base fixture tears down.
    manager_->Unlock();
    UiTest::TearDown();
  }
  // Component positions are relative to their form, so both are added; the 3 extra pixels put the
  // click inside the top left corner. A missing component ends only this helper, and the calling
  // test goes on.
  void ClickOn(const char* form, const char* name) {
    Form* f = F(form);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
  }
  // Press and release each get a frame of their own, because a box answers Enter at the release
  // and must see both states.
  void PressEnter() {
    desk_.Key(SDLK_RETURN, true);
    desk_.Frame();
    desk_.Key(SDLK_RETURN, false);
    desk_.Frame();
  }
  // One drawn frame, the open forms faded in.
  void Draw() {
    // Closed forms keep their alpha. Without the full alpha a form just opened could still be
    // fading in, and the tests that look for lit pixels would depend on the time passed.
    for (int i = 0; i < manager_->FormCount(); ++i)
      if (manager_->FormAt(i)->open) manager_->FormAt(i)->alpha = 255;
    manager_->Draw();
  }
  std::string CaptionOf(const char* form, const char* name) { return C(form, name)->Caption(); }

  // The start value lies 4096 ms before the 32-bit millisecond counter returns to zero, so
  // deadlines computed here may be numerically smaller than the current time.
  plat::ScopedFakeClock clock_{0xFFFFF000u};  // the countdowns cross the clock's wrap
  rendertest::Screen screen_{800, 600, 0};
};

// The callbacks are plain functions without a fixture pointer, so answers are collected in a
// global as (result, user) pairs. It outlives a test, hence each test that uses it clears it
// first.
std::vector<std::pair<int, int>> g_answers;
void Remember(int32_t result, int32_t user) { g_answers.push_back({result, user}); }

TEST_F(BoxTest, CountdownOfOneButtonStylesAnswersCancelValue) {
  // Style 1 locks the other forms and style 5 does not. Both run on one clock: the first pass uses
  // 3001 ms of the 4096 before the wrap, so the wrap falls inside the countdown of the second.
  for (int style : {1, 5}) {
    SCOPED_TRACE(style);
    MsgBox* box = MsgBox::Create("提示", "稍后关闭", style, 3000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(F("messagebox")->open);
    EXPECT_TRUE(C("messagebox", "queding")->visible);
    EXPECT_FALSE(C("messagebox", "quxiao")->visible);
    EXPECT_EQ(manager_->locked, style == 1 ? 1 : 0);
    if (style == 5) { EXPECT_EQ(F("messagebox")->x, 200); }
    Draw();
    EXPECT_EQ(CaptionOf("messagebox", "time"), "3");
    // Expiry needs more than the full time: at exactly 3000 ms the result is still -1, at 3001 ms
    // it becomes 1. That is the cancel value, although the only button shown is OK.
    clock_.Advance(3000);
    Draw();
    EXPECT_EQ(box->result, -1) << "at the deadline the box still waits";
    clock_.Advance(1);
    Draw();
    EXPECT_EQ(box->result, 1);
    EXPECT_FALSE(F("messagebox")->open);
    EXPECT_EQ(manager_->locked, 0);
    // A box without a callback stays allocated after its answer so that the result can be read;
    // the caller has to destroy it.
    MsgBox::Destroy(box);
  }
}

TEST_F(BoxTest, StyleZeroShowsNoButtonYetEnterAnswersUntilOkIsDisabled) {
  MsgBox* box = MsgBox::Create("", "服务器处理中，请稍等", 0, 0);
  for (const char* b : {"queding", "quxiao", "close"}) EXPECT_FALSE(C("messagebox", b)->visible) << b;
  EXPECT_EQ(manager_->locked, 1);
  // Button 0 is OK, whose usual answer is 0. The value 9 shows that Enter returns the configured
  // result and not a fixed one.
  box->SetButtonResult(0, 9);
  box->SetButtonEnabled(0, false);
  PressEnter();
  EXPECT_EQ(box->result, -1) << "a disabled OK takes no Enter";
  box->SetButtonEnabled(0, true);
  desk_.Key(SDLK_RETURN, true);
  desk_.Frame();
  EXPECT_EQ(box->result, -1) << "Enter answers at its release";
  desk_.Key(SDLK_RETURN, false);
  desk_.Frame();
  EXPECT_EQ(box->result, 9);
  EXPECT_FALSE(F("messagebox")->open);
  MsgBox::Destroy(box);
}

TEST_F(BoxTest, ButtonsOfTheStylesAnswerTheirValues) {
  struct {
    int style;
    const char* button;
    int result;
    bool locked;
  } cases[] = {{2, "queding", 0, true}, {2, "quxiao", 1, true}, {3, "close", 2, true}, {4, "quxiao", 1, false}};
  // Unless SetButtonResult changes them, the answers are 0 for "queding", 1 for "quxiao" and 2 for
  // "close". Styles 2 and 3 lock the other forms, style 4 leaves them usable, and any answer ends
  // with no lock held.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + c.button);
    MsgBox* box = MsgBox::Create("问", "是否同意?", c.style, 0);
    EXPECT_EQ(manager_->locked, c.locked ? 1 : 0);
    EXPECT_EQ(C("messagebox", "close")->visible, c.style == 3);
    if (c.style != 3) {
      // The cancel button is placed from the width of OK: with an OK 70 pixels wide it would stand
      // at 51 + 70 + 60 = 181.
      EXPECT_EQ(C("messagebox", "quxiao")->x, 51 + C("messagebox", "queding")->width + 60);
    }
    ClickOn("messagebox", c.button);
    EXPECT_EQ(box->result, c.result);
    EXPECT_EQ(manager_->locked, 0);
    MsgBox::Destroy(box);
  }
}

// All message boxes share the one "messagebox" form, and the newest box owns its clicks. An older
// box stays allocated with result -1 until its owner destroys it.
TEST_F(BoxTest, SecondBoxTakesTheFormAndDestroyingTheFirstClosesIt) {
  MsgBox* first = MsgBox::Create("一", "第一个", 2, 0);
  MsgBox* second = MsgBox::Create("二", "第二个", 2, 0);
  EXPECT_EQ(MsgBox::Current(), second);
  ClickOn("messagebox", "queding");
  EXPECT_EQ(second->result, 0);
  EXPECT_EQ(first->result, -1) << "the first box never answers";
  MsgBox::Destroy(second);

  second = MsgBox::Create("二", "第二个", 2, 0);
  // The third box now owns the form. Destroying the second still closes it, which leaves the third
  // unanswered with no form to click, so code that stacks boxes must mind the order in which it
  // destroys them.
  MsgBox* third = MsgBox::Create("三", "第三个", 2, 0);
  ASSERT_TRUE(F("messagebox")->open);
  MsgBox::Destroy(second);
  EXPECT_FALSE(F("messagebox")->open) << "destroying an older box closes the shared form";
  EXPECT_EQ(third->result, -1);
  MsgBox::Destroy(third);
  MsgBox::Destroy(first);
  EXPECT_EQ(MsgBox::Current(), nullptr);
}

TEST_F(BoxTest, TextAsWideAsItsComponentIsDrawnAsABlock) {
  const char* text = "%s%n%d wide";  // outside text: never a format
  Component* messages = C("messagebox", "messages");
  int width = UiTextWidth(text, kUiFontDefault);
  // The limit is exact: with one pixel to spare the text is set as the caption, while at equal
  // width the caption stays empty and the box draws the text itself.
  messages->width = width + 1;
  MsgBox* box = MsgBox::Create("", text, 1, 0);
  Draw();
  EXPECT_STREQ(messages->Caption(), text) << "a narrower text is the centred caption";
  MsgBox::Destroy(box);

  messages->width = width;
  // White text gives non-zero pixels, which the loop below counts in the first 14 rows of the
  // component.
  messages->SetCaptionColor(255, 255, 255);
  box = MsgBox::Create("", text, 1, 0);
  Draw();
  EXPECT_STREQ(messages->Caption(), "");
  Form* f = F("messagebox");
  int lit = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < width; ++x) lit += screen_.At(f->x + messages->x + x, f->y + messages->y + y) != 0;
  EXPECT_GT(lit, 0) << "the block is drawn by the box";
  MsgBox::Destroy(box);
}

TEST_F(BoxTest, CallbackBoxAnswersAndFreesItself) {
  g_answers.clear();
  MsgBox* box = MsgBox::Create("问", "同意?", 2, 0);
  box->SetButtonResult(1, 7);
  // With a callback the box frees itself once it has answered. The pointer must not be used after
  // the click, and there is no Destroy call here.
  box->SetCallback(Remember, 44);
  ClickOn("messagebox", "quxiao");
  EXPECT_EQ(g_answers, (std::vector<std::pair<int, int>>{{7, 44}}));
  EXPECT_EQ(MsgBox::Current(), nullptr);
}

TEST_F(BoxTest, MinimisedNoticeKeepsCountingAndItsLampHidesWithoutACall) {
  g_answers.clear();
  // The notice is owned by the caller, unlike a MsgBox, and must outlive its form and lamp button.
  // Create ties it to the lamp; Show then starts or restarts it with new text, time and callback.
  MsgBox2 notice;
  MsgBox2::Create(&notice);
  ASSERT_NE(notice.lampButton, nullptr);
  // Hidden first, so that finding it visible later proves that minimising showed it.
  notice.lampButton->SetVisible(false);
  // The duration is in seconds here, while MsgBox::Create takes milliseconds: 10 shows as "10" and
  // runs out after the two advances of 5000 ms below.
  MsgBox2::Show(&notice, "活动", "活动即将开始", 10, Remember, 3);
  EXPECT_TRUE(F("messagebox2")->open);
  EXPECT_EQ(CaptionOf("messagebox2", "title"), "活动");
  MsgBox2::Update(&notice);
  EXPECT_EQ(CaptionOf("messagebox2", "time"), "10");
  ClickOn("messagebox2", "exit");
  EXPECT_EQ(g_answers, (std::vector<std::pair<int, int>>{{0, 3}}));
  EXPECT_FALSE(F("messagebox2")->open);
  EXPECT_TRUE(notice.lampButton->visible) << "minimised to the lamp";
  clock_.Advance(5000);
  MsgBox2::Update(&notice);
  EXPECT_TRUE(notice.lampButton->visible);
  clock_.Advance(5000);
  MsgBox2::Update(&notice);
  EXPECT_FALSE(notice.lampButton->visible) << "the lamp hides at expiry";
  EXPECT_EQ(g_answers.size(), 1u) << "the callback was used once";

  // Restored from the lamp, back answers 1; no title keeps the last one.
  MsgBox2::Show(&notice, nullptr, "再次提示", 30, Remember, 4);
  EXPECT_EQ(CaptionOf("messagebox2", "title"), "活动");
  // Closing also minimises to the lamp; clicking the lamp reopens the form and hides the lamp
  // again.
  ClickOn("messagebox2", "close");
  ClickOn("map", "actminbtn");
  EXPECT_TRUE(F("messagebox2")->open);
  EXPECT_FALSE(notice.lampButton->visible);
  // An empty title is passed this time, and the new user value 5 tells this answer apart from
  // those of the earlier Show calls.
  MsgBox2::Show(&notice, "", "三", 30, Remember, 5);
  ClickOn("messagebox2", "back");
  EXPECT_EQ(g_answers.back(), (std::pair<int, int>{1, 5}));
}

TEST_F(BoxTest, InputBoxEnterConfirmsCloseCancels) {
  InputDialog* d = InputDialog::Create("请输入名字", "", 0);
  ASSERT_TRUE(F("enterbox")->open);
  EXPECT_EQ(manager_->locked, 1);
  // The click gives the input bar the keyboard focus, without which the typed letters would not
  // reach it.
  ClickOn("enterbox", "bar");
  desk_.Type("abc");
  desk_.Frame();
  PressEnter();
  EXPECT_EQ(d->result, 1);
  EXPECT_STREQ(InputDialog::GetText(d), "abc");
  EXPECT_EQ(manager_->locked, 0);
  // The form is shared by successive dialogs, so Destroy empties the bar; otherwise the next
  // dialog could start with the old text.
  InputDialog::Destroy(d);
  EXPECT_STREQ(C("enterbox", "bar")->Caption(), "");

  d = InputDialog::Create("请输入名字", "旧名", 0);
  EXPECT_STREQ(InputDialog::GetText(d), "旧名");
  ClickOn("enterbox", "close");
  EXPECT_EQ(d->result, 0);
  EXPECT_FALSE(F("enterbox")->open);
  InputDialog::Destroy(d);
  EXPECT_EQ(InputDialog::GetText(nullptr), nullptr);

  // A title as wide as its component is drawn wrapped by the box itself.
  const char* title = "%s%s title";
  Component* t = C("enterbox", "title");
  t->width = UiTextWidth(title, kUiFontDefault);
  d = InputDialog::Create(title, "", 0);
  EXPECT_STREQ(t->Caption(), "");
  Draw();
  int lit = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < t->width; ++x) lit += screen_.At(F("enterbox")->x + t->x + x, F("enterbox")->y + t->y + y) != 0;
  EXPECT_GT(lit, 0);
  InputDialog::Destroy(d);
  // The title component outlives the dialog. A draw callback left on it would run on the next
  // frame for a dialog that is gone.
  EXPECT_EQ(t->drawCallback, nullptr);
}

std::vector<int> g_yesEvents;
// The user pointer is the dialog itself. Recording its result at the time of the click shows
// whether the dialog had already answered before the handler ran.
void YesHandler(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) g_yesEvents.push_back(static_cast<InputDialog*>(user)->result);
}

// With a handler, "yes" only reports the click: the result stays -1 and the dialog waits until the
// caller acts. "no" still answers 0 by itself.
TEST_F(BoxTest, InputBoxWithHandlerLeavesYesToTheCaller) {
  g_yesEvents.clear();
  InputDialog* d = InputDialog::CreateWithHandler("数量", "99", 2, YesHandler);
  EXPECT_STREQ(InputDialog::GetText(d), "") << "the bar starts empty";
  ClickOn("enterbox", "yes");
  EXPECT_EQ(g_yesEvents, std::vector<int>{-1});
  EXPECT_EQ(d->result, -1);
  ClickOn("enterbox", "no");
  EXPECT_EQ(d->result, 0);
  InputDialog::Destroy(d);
}

// ---- settings

class FakeScreen : public plat::DisplayDevice {
 public:
  int QueryFormat() override { return 16; }
  // The desktop size decides which modes are accepted: of the three modes in SetUp, 800 and 1024
  // pixels fit in width and 1280 does not.
  void GetDesktopSize(int* w, int* h) override { *w = 1024, *h = 768; }
  bool SetWindowed(plat::Window*, int, int, bool) override { return true; }
  bool SetExclusive(plat::Window*, int, int, int) override { return true; }
  bool SetBorderless(plat::Window*, int, int) override { return true; }
  void RestoreDesktopMode() override {}
  bool CreateSurfaces(plat::Window*, int, int, int, int, plat::PixelFormat, std::string*) override { return true; }
  void ReleaseSurfaces() override {}
  bool HasSurfaces() const override { return true; }
  bool RestoreSurfaces() override { return true; }
  void SetBorderBackground(const uint16_t* const*, int, int) override {}
  plat::PresentResult PresentStretched(const uint16_t* const*, int, int, const plat::DisplayRect&) override {
    return plat::PresentResult::kOk;
  }
  void SetFormat(plat::PixelFormat) override {}
  void PresentPlain(plat::Window*, const uint16_t* const*, int, int, const plat::DisplayRect&, int, int) override {}
  plat::DisplayRect ClientRect(plat::Window*) override { return {}; }
  void ResizeClient(plat::Window*, int, int) override {}
};

// Fixture for the settings files, which are read from and written to a temporary folder. The code
// under test keeps its state in globals and singletons, so SetUp saves or creates them and
// TearDown puts them back for the next test.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    // Loading a configuration overwrites these global switches, so they are copied first and
    // restored in TearDown.
    std::copy(std::begin(g_optionSwitches), std::end(g_optionSwitches), saved_);
    SetDisplayDevice(&screen_);
    dir_.Write("data/videomodeconfig.ini",
               "[VideoMode1]\nWidth=800\nHeight=600\nBits=16\n[VideoMode2]\nWidth=1024\nHeight=768\nBits=16\n"
               "[VideoMode3]\nWidth=1280\nHeight=720\nBits=16\n");
    modes_ = new VideoModeConfig();
    ASSERT_TRUE(modes_->Load("data\\videomodeconfig.ini"));
    Character::Create();
  }
  void TearDown() override {
    delete g_systemConfig;
    g_systemConfig = nullptr;
    Character::Destroy();
    AutoFight::Instance()->ResetSettings();
    delete modes_;
    // The device is a member of this fixture and is about to be destroyed, so the global pointer
    // to it is cleared.
    SetDisplayDevice(nullptr);
    std::copy(std::begin(saved_), std::end(saved_), g_optionSwitches);
    ShutdownFileSystem();
  }
  // Writes the text as the system file and loads it afresh. The previous settings object is
  // deleted, so pointers from an earlier call are no longer valid.
  SystemConfig* Read(const std::string& cfg) {
    dir_.Write("config/CFG.ini", cfg);
    delete g_systemConfig;
    return g_systemConfig = SystemConfig::Load();
  }

  testsupport::TempDir dir_;
  FakeScreen screen_;
  VideoModeConfig* modes_ = nullptr;
  uint8_t saved_[kOptionSwitchCount] = {};
};

TEST_F(SettingsTest, ValuesAreClampedAndCheckedAgainstTheScreen) {
  struct {
    const char* line;
    int SystemConfig::*field;
    int expected;
  } cases[] = {
      {"SoundVolume=300", &SystemConfig::soundVolume, 255}, {"SoundVolume=-4", &SystemConfig::soundVolume, 0},
      {"MusicVolume=101", &SystemConfig::musicVolume, 100}, {"MapZoom=9", &SystemConfig::mapZoom, 4},
      {"MapAlpha=999", &SystemConfig::mapAlpha, 255},       {"VideoModeIndex=2", &SystemConfig::videoModeIndex, 0},
      {"VideoModeIndex=1", &SystemConfig::videoModeIndex, 1}, {"VideoModeIndex=7", &SystemConfig::videoModeIndex, 0},
      {"FPS=25", &SystemConfig::fps, 25},
  };
  // Volumes, zoom and alpha are clamped to the nearest limit, such as 300 to 255. A mode index
  // counts from zero and is replaced by 0 when unusable: 2 is the 1280 wide mode on a 1024 screen,
  // and 7 is past the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SystemConfig* cfg = Read(std::string("[SYSTEM]\r\n") + c.line + "\r\n");
    EXPECT_EQ(cfg->*c.field, c.expected);
  }
  // An empty file gives the defaults that are checked below.
  SystemConfig* cfg = Read("");
  ChatSystem::ClearSystemLines();
  EXPECT_FALSE(cfg->SetVideoMode(2, true)) << "a mode wider than the screen is refused";
  ASSERT_FALSE(ChatSystem::SystemLines().empty());
  EXPECT_EQ(ChatSystem::SystemLines().back().text, "设置的分辨率过高，会影响画面效果");
  EXPECT_EQ(ChatSystem::SystemLines().back().kind, 5);
  EXPECT_EQ(cfg->videoModeIndex, 0);
  EXPECT_EQ(cfg->soundVolume, 100);
  EXPECT_EQ(cfg->mapZoom, 2);
  EXPECT_EQ(cfg->smallestEffectAreaHeight, 150);
  EXPECT_EQ(cfg->videoScaleIndex, 1) << "1024 x 768 is a 4:3 screen";
  // The scale index follows the shape of the screen: 1024 x 768 is 1.33 and gives 1, 1920 x 1080
  // is 1.78 and gives 2, 1680 x 1050 is 1.6 and gives 3.
  EXPECT_EQ(ComputeVideoScale(1920, 1080), 2);
  EXPECT_EQ(ComputeVideoScale(1680, 1050), 3);
}

TEST_F(SettingsTest, ShortGblSettingLeavesTheOtherSwitches) {
  Read("[SYSTEM]\r\nGblSetting=0|0|0|0|0\r\nfont3=0\r\n");
  // Only the five listed switches change. The rest keep what they held before the load, which is
  // what SetUp saved; they are not reset to a default.
  for (int i = 0; i < kOptionSwitchCount; ++i) EXPECT_EQ(g_optionSwitches[i], i < 5 ? 0 : saved_[i]) << i;
  EXPECT_EQ(g_systemConfig->fontSwitch[3], 0);
  EXPECT_EQ(g_systemConfig->fontSwitch[7], 0) << "the eighth switch needs all seven";
  std::string many;
  // Forty values are more than there are switches; the surplus must be ignored and not written
  // past the array.
  for (int i = 0; i < 40; ++i) many += "7|";
  Read("[SYSTEM]\r\nGblSetting=" + many + "\r\n");
  for (int i = 0; i < kOptionSwitchCount; ++i) EXPECT_EQ(g_optionSwitches[i], 7) << i;
}

TEST_F(SettingsTest, GoldenSystemFile) {
  dir_.Write("config/NewGmFunc.dll", "[GmFunc]\r\nCountLm=5\r\n");
  SystemConfig* cfg = Read(
      "[SYSTEM]\r\nSoundVolume=80\r\nMusicVolume=60\r\nWindowModeIndex=1\r\nVideoModeIndex=1\r\ncolor2=4321\r\n"
      "isRemember=0\r\nMaxEffectCnt=64\r\n[AccountLog]\r\nCnt=2\r\nAccount1=alice\r\nServer1=一区\r\n"
      "Account2=bob\r\nServer2=二区\r\n");
  EXPECT_EQ(cfg->gmCount, 1);
  // The switches are global and are written into the file, so they get fixed values to make the
  // golden text independent of earlier state.
  std::fill(std::begin(g_optionSwitches), std::end(g_optionSwitches), 0);
  g_optionSwitches[28] = 1;
  // Remembering an account also saves the file, as no Save call precedes the comparison. Bob moves
  // from second to first place and his server changes to the new one.
  cfg->RememberAccount("bob", "三区", 6900);
  ASSERT_EQ(cfg->accountLog.size(), 2u) << "a known account moves first without a copy";
  EXPECT_STREQ(cfg->accountLog[0].account, "bob");
  const std::string golden =
      "[SYSTEM]\r\nIntoLineWithoutState = 0\r\nMusicVolume = 60\r\nSoundVolume = 80\r\nMapAlpha = 255\r\n"
      "InterfaceAlpha = 255\r\nMapZoom = 2\r\nVideoModeIndex = 1\r\nVideoScaleIndex = 1\r\nWindowModeIndex = 1\r\n"
      "FPS = 50\r\nGblSetting = 0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1\r\n"
      "color0 = 0\r\ncolor1 = 0\r\ncolor2 = 4321\r\ncolor3 = 0\r\ncolor4 = 0\r\ncolor5 = 0\r\ncolor6 = 0\r\n"
      "font0 = 1\r\nfont1 = 1\r\nfont2 = 1\r\nfont3 = 1\r\nfont4 = 1\r\nfont5 = 1\r\nfont6 = 1\r\n"
      "isRemember = 0\r\nisWeatherShow = 1\r\nLoadSelf_MT = 0\r\nLoadOther_MT = 0\r\n"
      "SmallestEffectAreaWidth = 200\r\nSmallestEffectAreaHeight = 150\r\nMaxCntInSmallestEffectArea = 100\r\n"
      "MaxEffectCnt = 64\r\n[AccountLog]\r\nCnt = 2\r\nAccount1 = bob\r\nServer1 = 三区\r\nAccount2 = alice\r\n"
      "Server2 = 一区\r\n";
  EXPECT_EQ(dir_.Read("config/CFG.ini"), golden);
  cfg->RememberAccount("carol", "一区", 6900);
  // Reading the file back proves that the new account reached the disk. The old object is gone
  // from here on, so cfg must not be used again.
  delete g_systemConfig;
  g_systemConfig = SystemConfig::Load();
  ASSERT_EQ(g_systemConfig->accountLog.size(), 3u);
  EXPECT_STREQ(g_systemConfig->accountLog[0].account, "carol");
  EXPECT_STREQ(g_systemConfig->accountLog[2].server, "一区");
}

TEST_F(SettingsTest, GoldenCharacterFileAndItsAutoPlayValues) {
  SystemConfig* cfg = Read("");
  // The id selects the file name, so character 7 uses CFG_7.ini.
  g_character->id = 7;
  dir_.Write("config/CFG_7.ini",
             "[OPRAT]\r\nAutoRedPos=40\r\nComboSkill2=1201\r\nAuto1=1\r\nSkillDelay5=1500\r\nScope=6\r\n"
             "AutoReply=" + std::string(250, 'r') + "\r\nPetPickUp3=0\r\nPetAttack=2\r\nadtime=20260101\r\n"
             "RideOffAttackTipCnt=3\r\nSelectSkill=0\r\n[FLAG]\r\nevent12=4\r\nnote=1\r\neventx=2\r\nevent-3=9\r\n");
  cfg->LoadCharacter(7);
  AutoFight* fight = AutoFight::Instance();
  EXPECT_EQ(fight->scope, 6);
  EXPECT_EQ(fight->autoSwitch[1], 1);
  EXPECT_EQ(fight->skillDelay[5], 1500);
  EXPECT_EQ(fight->petPickUp[3], 0);
  EXPECT_EQ(fight->petPickUp[4], 1);
  // The reply of 250 letters is cut to 200 when it is read.
  EXPECT_EQ(std::string(fight->AutoReply()), std::string(200, 'r'));
  EXPECT_EQ(cfg->adTime, 20260101);
  EXPECT_EQ(cfg->autoBluePos, 75);
  EXPECT_EQ(g_character->mountHintCount, 3);
  EXPECT_EQ(cfg->GetFlag(12), 4);
  // The number after "event" may be negative. "note" and "eventx" are no counters, so they are
  // skipped here and are absent from the rewritten file.
  EXPECT_EQ(cfg->GetFlag(-3), 9);
  EXPECT_EQ(cfg->flags.size(), 2u) << "keys other than event<number> are skipped";

  // The reply is changed only in AutoFight, yet it appears in the file below: saving a character
  // collects the values from there as well as from the settings record.
  fight->SetAutoReply("稍后回复");
  EXPECT_TRUE(cfg->CountFlag(30));
  EXPECT_EQ(cfg->GetFlag(30), 1);
  const std::string golden =
      "[OPRAT]\r\nAutoRedPos = 40\r\nAutoBluePos = 75\r\nPetRedPos = 75\r\nPetBluePos = 75\r\nAutoRedID = 0\r\n"
      "AutoBlueID = 0\r\nPetRedID = 0\r\nPetBlueID = 0\r\nComboSkill0 = 0\r\nComboSkill1 = 0\r\nComboSkill2 = 1201\r\n"
      "ComboSkill3 = 0\r\nComboSkill4 = 0\r\nComboSkill5 = 0\r\nSelectSkill = 0\r\nShortCutMenuUpLine = 0\r\n"
      "Auto0=0\r\nAuto1=1\r\nAuto2=0\r\nAuto3=0\r\nSkillDelay0=0\r\nSkillDelay1=0\r\nSkillDelay2=0\r\n"
      "SkillDelay3=0\r\nSkillDelay4=0\r\nSkillDelay5=1500\r\nItemFixIndex=0\r\nScope=6\r\nAutoReply=稍后回复\r\n"
      "AutoTiaoXiDan=0\r\nRenew=0\r\nDoubleEXP=0\r\nPetAutoEvo=0\r\nPetAutoRelive=0\r\nPetCure=0\r\nlogintime=0\r\n"
      "adtime=20260101\r\nPetPickUp0=1\r\nPetPickUp1=1\r\nPetPickUp2=1\r\nPetPickUp3=0\r\nPetPickUp4=1\r\n"
      "PetAttack=2\r\nRideOffAttackTipCnt=3\r\n[FLAG]\r\nevent12=4\r\nevent-3=9\r\nevent30=1\r\n\r\n";
  EXPECT_EQ(dir_.Read("config/CFG_7.ini"), golden) << "a new counter rewrites the file";

  // A fresh character without a file reads the defaults.
  cfg->LoadCharacter(8);
  // AutoFight is shared by all characters, so loading one without a file must replace the values
  // of the previous one: scope goes from 6 back to 3.
  EXPECT_EQ(fight->scope, 3);
  EXPECT_EQ(fight->petPickUp[3], 1);
  EXPECT_STREQ(fight->AutoReply(), "");
  EXPECT_EQ(cfg->selectSkill, 1);
  EXPECT_TRUE(cfg->flags.empty());
}

TEST_F(SettingsTest, FilesGoToOneFolderWhateverItsCase) {
  dir_.Write("Config/keep.txt", "x");  // made by another program under another case
  // Loaded directly and not through Read(), which would write to "config" in lower case and so
  // create the very folder that must not appear.
  g_systemConfig = SystemConfig::Load();
  g_systemConfig->Save(false);
  g_systemConfig->CountFlag(1);
  EXPECT_NE(dir_.Read("Config/CFG.ini").find("[SYSTEM]"), std::string::npos);
  EXPECT_NE(dir_.Read("Config/CFG_0.ini").find("event1=1"), std::string::npos);
  EXPECT_FALSE(dir_.Exists("config"));
}

}  // namespace
