// The NPC dialog and the quest dialog against the scripted server: option
// links answer 74/1 with their number, quest links hand on to the quest
// dialog, which accepts (64/89), completes (64/86) or closes (74/1 {254}).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/QuestDialog.h"
#include "tests/support/GameHarness.h"
#include "tests/windows/NpcQuestFixture.h"
#include "tools/gamepeer/NpcMessages.h"

namespace {

// Each test runs with a hero standing on map 1, hands the client server messages through Deliver,
// clicks the forms they open, and reads back the frames the scripted server received. The helpers
// that use ASSERT return void, and a failed ASSERT leaves just the helper, so the test body itself
// goes on.
class DialogStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // itself before it uses a map that may not be there.
    if (HasFatalFailure()) return;
    EnterMapOne();
    // The holder polls the dialog in the hero's frames.
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    // Only quests 25 and 26 are known to the index; any other number, such as 77 below, takes the
    // unknown-quest path.
    npctest::SetQuests({{25, "Wolves", "Elder", "Smith", 1, 1},
                        {26, "Letter", "Elder", "Smith", 1, 1, 0, 0, 0, 3001}});
  }
  void TearDown() override {
    // The quest index is static and outlives the fixture, so it is emptied here and filled again
    // by the next SetUp.
    QuestIndex::Free();
    GameHarness::TearDown();
  }
  // Reads the slot anew at each call and gives null once the dialog has closed, which is how the
  // tests notice a close.
  QuestDialog* Dialog() { return static_cast<QuestDialog*>(g_character->npcMenus[NpcMenuHolder::kDialogSlot]); }
  void Open(const std::string& text, uint8_t kind = 0) {
    ASSERT_TRUE(Deliver(74, 0, gamepeer::NpcDialogBody(0x5A, kind, "Elder", text)));
    ASSERT_NE(Dialog(), nullptr);
  }
  // Clicks inside segment n of a box drawn on a component.
  void ClickSegment(Form* f, const char* component, HyperTextBox* box, size_t n) {
    Component* c = f->GetComponent(component);
    ASSERT_NE(c, nullptr);
    ASSERT_LT(n, box->segments().size());
    const HyperTextSegment* s = box->segments()[n];
    // Segment positions are relative to the box content, so the form and component offsets are
    // added and the box's own top() is taken off. The 2 pixels move the click off the segment's
    // edge.
    desk_.Click(f->x + c->x + s->left + 2, f->y + c->y + s->top - box->top() + 2);
    Frame();
  }
  void ClickButton(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    // A hidden button stops the click here, so a test cannot pass by pressing something the player
    // could not see.
    ASSERT_TRUE(c->visible) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  // Returns the bodies in the order they arrived. Comparing the whole list therefore checks the
  // number of frames as well as their bytes.
  std::vector<std::vector<uint8_t>> Bodies(uint8_t main, uint8_t sub) {
    std::vector<std::vector<uint8_t>> out;
    for (const gamepeer::Frame& f : Sent(main, sub)) out.push_back(f.body);
    return out;
  }
};

TEST_F(DialogStage, AnOptionLinkAnswersWithItsNumberAmongTheLinks) {
  // The segments are 0 "Hi", 1 Gate, 2 Yes and 3 No. Plain text is not counted but the place link
  // is, so among the links Gate is 1, Yes is 2 and No is 3, the byte expected below.
  Open("Hi/*12_Gate<1_1200_900>*//*2_Yes*//*2_No*/");
  Form* f = ui_->GetForm("dialog");
  QuestDialog* d = Dialog();
  // The place link does nothing.
  ClickSegment(f, "dialogbox", d->box, 1);
  // Without settling first, the empty list could merely mean that a frame was still on its way.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(74, 1).empty());
  EXPECT_EQ(Dialog(), d);
  // The second option is the third link.
  ClickSegment(f, "dialogbox", d->box, 3);
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(Bodies(74, 1), (std::vector<std::vector<uint8_t>>{{3}}));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(f->open);
}

TEST_F(DialogStage, OnlyADialogOfKindZeroLetsThePlayerCloseIt) {
  // Kind 1 has to come first: Sent keeps what earlier rounds received, so the single {254}
  // expected for kind 0 holds only if the kind 1 round sent nothing.
  for (uint8_t kind : {1, 0}) {
    Open("Words", kind);
    ClickButton("dialog", "exit");
    Frame();
    ASSERT_TRUE(Settle());
    if (kind == 1) {
      EXPECT_TRUE(Sent(74, 1).empty());
    } else {
      ASSERT_TRUE(AwaitFrame(74, 1, 3000));
      EXPECT_EQ(Bodies(74, 1), (std::vector<std::vector<uint8_t>>{{254}}));
      EXPECT_NE(Dialog(), nullptr) << "the server closes it";
    }
  }
}

TEST_F(DialogStage, AQuestOfferIsAcceptedWithTheCharacterAndRing) {
  ASSERT_TRUE(Deliver(64, 82, gamepeer::QuestOfferBody(25, 0)));
  Form* f = ui_->GetForm("taskchose");
  ASSERT_TRUE(f->open);
  for (const char* hidden : {"wancheng", "queding", "guanbi"}) EXPECT_FALSE(f->GetComponent(hidden)->visible) << hidden;
  ClickButton("taskchose", "jieshou");
  ASSERT_TRUE(AwaitFrame(64, 89, 3000));
  // Ten bytes: the hero's id at 0, the quest at 4 and the ring at 6. This offer carries ring 0, so
  // the last four bytes stay zero.
  std::vector<uint8_t> expected(10, 0);
  PutU32(expected.data(), kHeroId);
  PutU16(expected.data() + 4, 25);
  EXPECT_EQ(Bodies(64, 89), (std::vector<std::vector<uint8_t>>{expected}));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(74, 1).empty()) << "an answer was sent: no close notice";
  EXPECT_FALSE(f->open);
}

TEST_F(DialogStage, CompletingWithoutAChoiceSendsTwoHundredFiftyFour) {
  ASSERT_TRUE(Deliver(64, 85, gamepeer::QuestHandInBody(25)));
  ClickButton("taskchose", "wancheng");
  ASSERT_TRUE(AwaitFrame(64, 86, 3000));
  // The quest number takes two bytes, low byte first, so 25 becomes 25, 0; the third byte is the
  // choice, with 254 for none.
  EXPECT_EQ(Bodies(64, 86), (std::vector<std::vector<uint8_t>>{{25, 0, 254}}));
}

TEST_F(DialogStage, AnUnknownQuestClosesTheQuestDialogOnce) {
  ASSERT_TRUE(Deliver(64, 82, gamepeer::QuestOfferBody(77, 0)));
  EXPECT_FALSE(ui_->GetForm("taskchose")->open);
  EXPECT_EQ(TaskChoseMenu::current, nullptr);
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  // AwaitFrame is content with the first notice; settling gives a second one time to arrive and
  // break the comparison below.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Bodies(74, 1), (std::vector<std::vector<uint8_t>>{{254}}));
  bool shown = false;
  for (const std::string& t : SystemTexts()) shown = shown || t.find("游戏资料不对.") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(DialogStage, ARingQuestLinkAcceptsAtTheClickAndShowsOnlyOk) {
  // Kind 10 carries quest 25 and ring 3. No text stands before the link, so it is segment 0.
  Open("/*10_25_3*/");
  ClickSegment(ui_->GetForm("dialog"), "dialogbox", Dialog()->box, 0);
  ASSERT_TRUE(AwaitFrame(64, 89, 3000));
  std::vector<uint8_t> expected(10, 0);
  PutU32(expected.data(), kHeroId);
  PutU16(expected.data() + 4, 25);
  // Unlike the plain offer above, the ring from the link fills bytes 6 to 9.
  PutU32(expected.data() + 6, 3);
  EXPECT_EQ(Bodies(64, 89), (std::vector<std::vector<uint8_t>>{expected}));
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  // One notice has gone out by now, while the quest dialog is still open; the next one comes from
  // closing that dialog.
  EXPECT_EQ(Bodies(74, 1), (std::vector<std::vector<uint8_t>>{{254}}));
  EXPECT_EQ(Dialog(), nullptr);
  Form* f = ui_->GetForm("taskchose");
  ASSERT_TRUE(f->open);
  EXPECT_TRUE(f->GetComponent("queding")->visible);
  EXPECT_FALSE(f->GetComponent("jieshou")->visible);
  // Closing after an answer went out sends nothing more.
  ClickButton("taskchose", "queding");
  ASSERT_TRUE(FrameUntil([&] { return Sent(74, 1).size() >= 2; })) << "the close notice of the quest dialog";
  ASSERT_TRUE(Settle());
  // The wait above accepts two or more, so the exact count after settling is what rules out a
  // third notice.
  EXPECT_EQ(Sent(74, 1).size(), 2u) << "only the close notice of the quest dialog";
}

TEST_F(DialogStage, TheCloseButtonSendsTheNoticeOnce) {
  // Nothing is answered before the close, so the notice is due here, whereas accepting an offer
  // sends 64/89 and no notice.
  ASSERT_TRUE(Deliver(64, 82, gamepeer::QuestOfferBody(26, 0)));
  ClickButton("taskchose", "close");
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Bodies(74, 1), (std::vector<std::vector<uint8_t>>{{254}}));
}

}  // namespace
