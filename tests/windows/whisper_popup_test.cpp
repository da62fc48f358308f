// The whisper popup and the community hub, which the game does not make:
// made here in the running game stage on the sample interface, fed whisper
// lines as the chat builds them and clicked with the mouse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/src/render/RichText.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/PrivateChatMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/MasterMenu.h"
#include "client/src/windows/social/CommunityConnectionMenu.h"
#include "tests/windows/SocialStage.h"

namespace {

class WhisperPopup : public testsupport::SocialStage {
 protected:
  // googletest calls TearDown even when SetUp stops at a fatal failure, so menu_ and form_ start
  // as null for the runs that return early here.
  void SetUp() override {
    SocialStage::SetUp();
    if (HasFatalFailure()) return;
    menu_ = PrivateChatMenu::Create();
    form_ = ui_->GetForm("chatm");
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    // The menu goes first, while the stage it was made in is still up; the order is the reverse of
    // SetUp.
    PrivateChatMenu::Destroy(menu_);
    SocialStage::TearDown();
  }
  // A whisper line as the chat builds it, handed over with its addressee.
  void Whisper(int32_t from, const char* fromName, int32_t to, const char* toName, const char* text) {
    ChatLine* line = ChatLine::Build(from, 3, text, 1, fromName, to, toName, 0);
    // The conversation's name is the other party's: a line from Ann to the hero passes "Ann", the
    // hero's own line to Cid passes "Cid". The line stays this helper's to free once the call
    // returns.
    PrivateChatMenu::AddMessage(menu_, line, from == static_cast<int32_t>(kHeroId) ? toName : fromName, to);
    ChatLine::Free(line);
  }
  // Names in the order the menu holds them, so comparing with a list checks the order as well as
  // the members.
  std::vector<std::string> Partners() {
    std::vector<std::string> out;
    for (const PrivateConversation* c : menu_->conversations) out.push_back(c->name);
    return out;
  }
  // Joins the text items with nothing between them and skips items without text, so two lines of a
  // conversation come out as one run.
  std::string Shown(const PrivateConversation* c) {
    std::string s;
    for (const RichTextItem* i : c->text->layout().items)
      if (i->text) s += i->text;
    return s;
  }
  // A missing component or a null caption gives "", so a check fails with a readable mismatch and
  // no null is read.
  std::string Caption(const char* name) {
    Component* c = C("chatm", name);
    return c && c->Caption() ? c->Caption() : "";
  }

  PrivateChatMenu* menu_ = nullptr;
  Form* form_ = nullptr;
};

TEST_F(WhisperPopup, ASecondMessageMovesItsConversationFirstAndClosingTheLastClosesTheForm) {
  ChatView* view = CurrentChatView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(form_->y, view->paneY - C("chatm", "close")->height - C("chatm", "bar")->height - 5)
      << "just above the chat panes";
  EXPECT_EQ(menu_->tabOffset, -1);

  Whisper(5001, "Ann", kHeroId, "勇者", "hi");
  Whisper(5002, "Bob", kHeroId, "勇者", "yo");
  EXPECT_EQ(Partners(), (std::vector<std::string>{"Bob", "Ann"}));
  Whisper(5001, "Ann", kHeroId, "勇者", "again");
  EXPECT_EQ(Partners(), (std::vector<std::string>{"Ann", "Bob"})) << "Ann's second line brings her first";
  // The hero's own line files under the addressee.
  Whisper(kHeroId, "勇者", 5003, "Cid", "hello");
  EXPECT_EQ(Partners(), (std::vector<std::string>{"Cid", "Ann", "Bob"}));
  // For the hero's own line the peer is the addressee, 5003, not the sender's id.
  EXPECT_EQ(menu_->lastPeerId, 5003);
  EXPECT_EQ(Shown(menu_->conversations[1]), "[Ann]悄悄的说: hi[Ann]悄悄的说: again")
      << "the badge, the addressee and its \"说: \" are left out";
  EXPECT_EQ(Shown(menu_->conversations[0]), "[勇者]悄悄的说: hello");

  // Four lines have come by now and the value is still 1: it marks that something is unread and
  // does not count lines.
  EXPECT_EQ(menu_->unread, 1) << "lines came while the form was closed";
  PrivateChatMenu::Toggle(menu_);
  EXPECT_TRUE(form_->open);
  EXPECT_EQ(menu_->unread, 0);
  // Set to full by hand so that the draw does not depend on the alpha the form has just after
  // opening.
  form_->alpha = 255;
  ui_->Draw();  // the tabs take their names as they are drawn
  // The tabs count from one and the conversations from zero: "man1" is conversations[0], "man3" is
  // conversations[2].
  EXPECT_EQ(Caption("man1"), "Cid");
  EXPECT_EQ(Caption("man3"), "Bob");

  // A tab click shows Ann and starts a whisper to her on the private channel.
  size_t masks = Sent(68, 0).size();
  ClickOn("chatm", "man2");
  Frame();
  EXPECT_EQ(menu_->current, menu_->conversations[1]);
  // The count was taken before the click, so an earlier 68/0 frame cannot satisfy the wait.
  ASSERT_TRUE(FrameUntil([&] { return Sent(68, 0).size() > masks; }));
  // Checks the bit worth 8 alone: a mask of 8 or 12 passes, 4 fails.
  EXPECT_EQ(LastSent(68, 0)[0] & 8, 8);
  ASSERT_NE(ChatSystem::InputBox(), nullptr);
  EXPECT_STREQ(ChatSystem::InputBox()->Caption(), "/Ann ");

  ClickOn("chatm", "suoding");
  EXPECT_EQ(form_->Lock, 1);
  // The caption names what the next click does, so it reads "解锁" (unlock) while Lock is 1.
  EXPECT_EQ(Caption("suoding"), "解锁");
  ClickOn("chatm", "suoding");
  EXPECT_EQ(Caption("suoding"), "锁定");

  // Ending each shown conversation; the last one closes the form.
  ClickOn("chatm", "closeb");
  // Ann stood at index 1 and was the one shown; with her gone the menu falls back to the first
  // conversation, Cid. The next click ends his and leaves Bob's, so the form is still open until
  // the third.
  EXPECT_EQ(Partners(), (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_EQ(menu_->current, menu_->conversations[0]);
  ClickOn("chatm", "closeb");
  EXPECT_TRUE(form_->open);
  ClickOn("chatm", "closeb");
  EXPECT_TRUE(menu_->conversations.empty());
  EXPECT_FALSE(form_->open);
  EXPECT_EQ(menu_->tabOffset, -1);
}

TEST_F(WhisperPopup, TheHubOpensTheFriendsMasterAndFamilyWindowsAndClosesItself) {
  CommunityConnectionMenu* hub = CommunityConnectionMenu::Create();
  Form* f = ui_->GetForm("communityConnection");
  ASSERT_NE(f, nullptr);
  struct Case {
    const char* button;
    // A function, not a bool, because the window's state has to be read after the click.
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {"bt3", [&] { return ui_->GetForm("friendList")->open; }},
      {"bt2", [&] { return g_mainMenu->masterMenu->form->open; }},
      {"bt1", [&] { return g_mainMenu->familyMenu->form->open; }},
  };
  for (const Case& c : cases) {
    // Toggle opens the hub only if the round before left it closed, so a hub that stayed open
    // would also fail the next assertion.
    CommunityConnectionMenu::Toggle(hub);
    ASSERT_TRUE(f->open);
    ClickOn("communityConnection", c.button);
    Frame();
    EXPECT_TRUE(c.opened()) << c.button;
    EXPECT_FALSE(f->open) << c.button;
  }
  CommunityConnectionMenu::Toggle(hub);
  ClickOn("communityConnection", "close");
  EXPECT_FALSE(f->open);
  // TearDown knows only menu_, so the hub is destroyed here.
  CommunityConnectionMenu::Destroy(hub);
}

}  // namespace
