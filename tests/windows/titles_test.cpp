// The title list and the sworn-brotherhood window, the forced rename and the
// sworn title entry: through the server's messages, clicks on the sample
// forms and the requests the server reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/map/TitleTable.h"
#include "client/src/windows/chat/TitleListMenu.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/ui/Widgets.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterRequests.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TitleMessages.h"

namespace {

using gamepeer::OwnedTitle;

// Runs the client against a scripted server: Deliver hands it server messages, desk_ clicks on its
// forms, and peer_ holds what it sent back. SetUp loads the title table and the forbidden-name
// list before entering the map, then delivers the hero's record and keeps the title list menu in
// list_, which the helpers and tests share. Tests on the list deliver entries first and open the
// window through the attribute window. The rename and sworn-title tests start from a server prompt
// and answer it through the input dialog. State is checked by list index, by caption and by the
// exact requests sent.
class Titles : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the setup would go on over a half-built harness.
    if (HasFatalFailure()) return;
    g_titleTable = new TitleTable();
    ASSERT_TRUE(g_titleTable->Load("Data\\TitleConfig.txt"));
    g_forbidName = ForbidBase::Load("data\\effect\\ForbidName.txt");
    ASSERT_NE(g_forbidName, nullptr);
    EnterMapOne();
    gamepeer::PlayerRecord hero;
    hero.id = kHeroId, hero.x = 1200, hero.y = 900;
    ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(hero)));
    ASSERT_NE(g_character->hero, nullptr);
    list_ = g_mainMenu->titleListMenu;
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(list_->form, nullptr);
    ASSERT_NE(list_->jieyi->form, nullptr);
  }
  void TearDown() override {
    // The harness comes down first, while the title table and the name list still exist. The
    // globals are cleared afterwards, so no stale pointer reaches the next test.
    GameHarness::TearDown();
    delete g_titleTable;
    g_titleTable = nullptr;
    ForbidBase::Free(g_forbidName);
    g_forbidName = nullptr;
  }
  // A component's position is relative to its form, so the two are added; the extra 3 pixels put
  // the click inside the top left corner. A failed assertion here ends only this helper, not the
  // calling test.
  void ClickOn(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
  }
  // The player's way in: the attribute window's title button.
  void OpenList() {
    InformationMenu* info = g_mainMenu->informationMenu;
    // Toggle flips the window, so it is called only when the window is closed. The second Toggle,
    // once the list is open, puts the attribute window away again for the next call.
    if (!info->form->open) InformationMenu::Toggle();
    ClickOn(info->form, "chenghaoB");
    ASSERT_TRUE(list_->form->open);
    InformationMenu::Toggle();
  }
  // Collects the ids in the order received and skips frames that ReadWearTitle does not accept.
  // Nothing is consumed, so a test compares the whole sequence.
  std::vector<uint16_t> Worn() {
    std::vector<uint16_t> out;
    for (const gamepeer::Frame& f : peer_.Received())
      if (uint16_t id; gamepeer::ReadWearTitle(f, &id)) out.push_back(id);
    return out;
  }
  // Types into the entry on show and presses its button ("yes" or "no").
  void Answer(const char* text, const char* button = "yes") {
    // The dialog is used only up to the click, because an accepted answer can close it.
    InputDialog* d = InputDialog::Current();
    ASSERT_NE(d, nullptr);
    d->SetText(text);
    ClickOn(d->form(), button);
    Frame();
  }
  std::string Caption(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    // "?" keeps a missing component distinct from one whose caption is empty.
    return c ? c->Caption() : "?";
  }
  TitleListMenu* list_ = nullptr;
};

TEST_F(Titles, TheListWearsHidesAndKeepsToTheFrame) {
  // Nine entries announced, four present: an unknown id and a duplicate are left out.
  std::vector<uint8_t> body =
      gamepeer::TitleListBody(52001, {{52001, 0}, {52003, 7200}, {9999, 0}, {52001, 60}});
  body[0] = 9;
  ASSERT_TRUE(Deliver(64, 66, body));
  // Of the four entries, 52001 and 52003 remain. The reader has to stop at the end of the body,
  // not at the announced nine.
  ASSERT_EQ(list_->Count(), 2);
  EXPECT_EQ(list_->current, 0);
  EXPECT_EQ(list_->GetCurrentText(), "初入江湖");

  // Opened with nothing selected, the worn title is selected; "YES" on it only closes.
  OpenList();
  EXPECT_EQ(list_->selected, 0);
  // The empty text also shows which duplicate was kept: the first 52001 has time 0, the dropped
  // one had 60.
  EXPECT_EQ(list_->TimeText(), "");  // never expires
  ClickOn(list_->form, "YES");
  EXPECT_FALSE(list_->form->open);

  OpenList();
  // Rows are named from 1 while selected counts from 0, so "p2" gives 1.
  ClickOn(list_->form, "p2");
  EXPECT_EQ(list_->selected, 1);
  EXPECT_EQ(Caption(list_->form, "s1"), "攻击+20");
  EXPECT_EQ(Caption(list_->form, "s6"), "速度+1");
  // Two hours from the message, less the seconds the test has taken.
  const std::string left = list_->TimeText();
  int h = -1, m = -1, sec = -1;
  ASSERT_EQ(std::sscanf(left.c_str(), "%d:%2d:%2d", &h, &m, &sec), 3) << left;
  EXPECT_GE(h * 3600 + m * 60 + sec, 7200 - 60) << left;
  EXPECT_LE(h * 3600 + m * 60 + sec, 7200) << left;
  ClickOn(list_->form, "YES");
  EXPECT_FALSE(list_->form->open);
  OpenList();
  ClickOn(list_->form, "hide");
  ASSERT_TRUE(FrameUntil([&] { return Worn().size() >= 2; }, 30000));
  // Hiding sends id 0. The exact comparison also shows that "YES" on the title already worn sent
  // nothing.
  EXPECT_EQ(Worn(), (std::vector<uint16_t>{52003, 0}));

  // One more title, then the server's word on the worn one.
  ASSERT_TRUE(Deliver(64, 67, gamepeer::TitleAddedBody({52002, 0})));
  ASSERT_TRUE(Deliver(65, 71, gamepeer::WornTitleBody(kHeroId, 52002, "")));
  EXPECT_EQ(list_->Count(), 3);
  // current is a position, not an id: 52002 was added behind 52001 and 52003, so the server's id
  // resolves to index 2.
  EXPECT_EQ(list_->current, 2);
}

TEST_F(Titles, AKindedTitleWearsItsPrefix) {
  // Kind 2 is the country's title: its name before the title's while the
  // character has a country; kind 0 never has one.
  const struct {
    uint16_t id;
    uint8_t country;
    const char* text;
  } cases[] = {
      {52007, 1, "天瑞护国将军"},
      {52007, 5, "九黎护国将军"},
      {52007, 0, "护国将军"},
      {52001, 3, "初入江湖"},
  };
  for (const auto& c : cases) {
    g_character->country = c.country;
    ASSERT_TRUE(Deliver(64, 66, gamepeer::TitleListBody(c.id, {{c.id, 0}})));
    // The country is cast to int because a uint8_t would be printed as a character.
    EXPECT_EQ(list_->GetCurrentText(), c.text) << c.id << " " << int(c.country);
    // Takes the title out again, since the next case may use the same id: 52007 comes three times
    // in a row.
    ASSERT_TRUE(Deliver(64, 68, gamepeer::TitleRemovedBody(c.id)));
  }
}

TEST_F(Titles, RemovalsKeepSelectionAndWornTitleOnTheirEntries) {
  ASSERT_TRUE(Deliver(64, 66, gamepeer::TitleListBody(52004, {{52001, 0}, {52003, 0}, {52004, 0}})));
  OpenList();
  ClickOn(list_->form, "p2");
  ASSERT_EQ(list_->selected, 1);
  ASSERT_EQ(list_->current, 2);

  ASSERT_TRUE(Deliver(64, 68, gamepeer::TitleRemovedBody(52001)));
  // Both indices pointed behind the removed entry, so each drops by one: selected from 1 to 0,
  // current from 2 to 1. They still mean 52003 and 52004.
  EXPECT_EQ(list_->selected, 0);
  EXPECT_EQ(list_->current, 1);
  EXPECT_EQ(list_->GetCurrentText(), "月下剑客");
  // The selected title goes: nothing is selected and its lines are emptied.
  ASSERT_TRUE(Deliver(64, 68, gamepeer::TitleRemovedBody(52003)));
  EXPECT_EQ(list_->selected, -1);
  EXPECT_EQ(Caption(list_->form, "s1"), "");
  // The worn 52004 is now the only entry left, so its index moves from 1 to 0 although the
  // selection was lost.
  EXPECT_EQ(list_->current, 0);
  ASSERT_TRUE(Deliver(64, 68, gamepeer::TitleRemovedBody(52004)));
  EXPECT_EQ(list_->current, -1);
  EXPECT_EQ(list_->GetCurrentText(), "");
  ui_->Draw();  // rows and time with an empty list

  // "hide" and "YES" with nothing listed send nothing.
  ClickOn(list_->form, "hide");
  OpenList();
  ClickOn(list_->form, "YES");
  // That nothing was sent can only be judged after pending traffic has had time to arrive.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Worn().empty());
}

TEST_F(Titles, ThePersonalTitleIsTwoChineseCharacters) {
  ASSERT_TRUE(Deliver(65, 105, gamepeer::SwornPairBody(kHeroId, false, "桃园", "大哥")));
  OpenList();
  Form* jieyi = list_->jieyi->form;
  ClickOn(list_->form, "jieyi");
  ASSERT_TRUE(jieyi->open);
  Frame();
  EXPECT_EQ(Caption(jieyi, "jy1"), "桃园");
  EXPECT_EQ(Caption(jieyi, "jy2"), "大哥");

  // At two bytes a character these are 2 and 6 bytes, on either side of the 4 bytes that "甲乙"
  // takes below. Each refusal must leave the old caption in place.
  for (const char* refused : {"甲", "甲乙丙"}) {
    ClickOn(jieyi, "jy2");
    ASSERT_NE(InputDialog::Current(), nullptr);
    EXPECT_STREQ(InputDialog::Current()->title(), "请输入个人结义名号");
    Answer(refused);
    ASSERT_NE(MsgBox::Current(), nullptr) << refused;
    EXPECT_STREQ(MsgBox::Current()->text(), "结义称号不可使用,\n称号含有违禁字或者超过两个汉字");
    ClickBox("queding");
    Frame();
    EXPECT_EQ(Caption(jieyi, "jy2"), "大哥") << refused;
  }
  ClickOn(jieyi, "jy2");
  Answer("甲乙");
  EXPECT_EQ(Caption(jieyi, "jy2"), "甲乙");
  ClickOn(jieyi, "xs2");
  ClickOn(jieyi, "start");
  EXPECT_FALSE(jieyi->open);
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(65, 102, 30000, &sent));
  gamepeer::SwornDisplay d;
  ASSERT_TRUE(gamepeer::ReadSwornDisplay(sent, &d));
  // The choice is counted from 0, so "xs2" is sent as 1.
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.personal, "甲乙");
  EXPECT_TRUE(d.zeroClosed);
}

TEST_F(Titles, TheRenameEntryRefusesInOrderAndCannotBeLeft) {
  ASSERT_TRUE(Deliver(64, 51, gamepeer::RenamePrompt("")));
  ASSERT_NE(g_mainMenu->renameEntry, nullptr);
  EXPECT_STREQ(g_mainMenu->renameEntry->title(), "请修改角色名字:");
  // The third name breaks two rules, a leading digit and 14 characters, and gets the digit
  // message, so that check comes before the length. The name with \xA1\xA1 is split into two
  // literals because a hex escape would otherwise take in the following "cd".
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"0abc", "角色名首位不能为数字，请重新设定你的角色名。"},
      {"abcdefghijklmn", "名字过长!"},
      {"0bcdefghijklmn", "角色名首位不能为数字，请重新设定你的角色名。"},
      {"ab cd", "角色名不能含有特殊符号，请重新设定你的角色名。"},
      {"ab\xA1\xA1" "cd", "角色名不能有空白符号，请重新设定你的角色名。"},
      {"GM", "角色名的长度必须在4-15之间，请重新设定你的角色名。"},
      {"GMGM", "角色名不能为脏话或官方用语，请重新设定你的角色名。"},
  };
  for (const auto& c : cases) {
    Answer(c.name);
    // A refusal is shown as the title of an entry that stays up, which is what lets the next round
    // find a dialog to type into.
    ASSERT_NE(g_mainMenu->renameEntry, nullptr) << c.name;
    EXPECT_STREQ(g_mainMenu->renameEntry->title(), c.refusal) << c.name;
  }
  Answer("", "no");
  ASSERT_NE(g_mainMenu->renameEntry, nullptr);
  EXPECT_STREQ(g_mainMenu->renameEntry->title(), "你必须修改该名字");
  EXPECT_STREQ(g_mainMenu->renameEntry->GetText(), "");

  // A digit is refused only in first place, and four characters are enough.
  Answer("a0bc");
  EXPECT_EQ(g_mainMenu->renameEntry, nullptr);
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(64, 51, 30000, &sent));
  gamepeer::RenameRequest r;
  ASSERT_TRUE(gamepeer::ReadRenameRequest(sent, &r));
  EXPECT_EQ(r.characterId, static_cast<int32_t>(kHeroId));
  EXPECT_EQ(r.name, "a0bc");
  EXPECT_EQ(r.confirm, 1);
  // Exactly one request in the whole test: neither the refused names nor the "no" reached the
  // server.
  EXPECT_EQ(Sent(64, 51).size(), 1u);
}

TEST_F(Titles, TheSwornTitleIsAlwaysAnswered) {
  const struct {
    const char* text;
    const char* button;
    std::string sent;
    // Tells whether the tip box appears, not whether the answer is empty: "no" sends an empty
    // title too, but without a box.
    bool refused;
  } cases[] = {
      {"桃园结义", "yes", "桃园结义", false},
      {"甲乙丙丁戊", "yes", "", true},  // ten bytes
      {"abc", "yes", "", true},         // below four
      {"桃园结义", "no", "", false},
  };
  // Sent keeps the earlier answers, so this counts those already checked. Each case waits for one
  // more and reads it at that index.
  size_t answered = 0;
  for (const auto& c : cases) {
    // Clears the box of the case before, so the check below sees only what this case raised.
    MsgBox::Destroy(g_mainMenu->systemTipBox);
    g_mainMenu->systemTipBox = nullptr;
    ASSERT_TRUE(Deliver(65, 101, {}));
    ASSERT_NE(g_mainMenu->titleEntry, nullptr);
    EXPECT_STREQ(g_mainMenu->titleEntry->title(), "请输入结义名号");
    Answer(c.text, c.button);
    EXPECT_EQ(g_mainMenu->titleEntry, nullptr);
    ASSERT_TRUE(FrameUntil([&] { return Sent(65, 101).size() > answered; }, 30000)) << c.text;
    std::string title;
    ASSERT_TRUE(gamepeer::ReadSwornTitle(Sent(65, 101)[answered++], &title));
    EXPECT_EQ(title, c.sent) << c.text;
    EXPECT_EQ(g_mainMenu->systemTipBox != nullptr, c.refused) << c.text;
    if (c.refused) {
      EXPECT_STREQ(g_mainMenu->systemTipBox->text(), "结义称号不可使用,\n称号含有违禁字或者超过四个汉字");
    }
  }
}

}  // namespace
