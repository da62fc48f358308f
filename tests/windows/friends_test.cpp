// The friend list, the private chat window and the chat groups in the
// running game stage on the sample interface: relations filled and changed
// by the scripted server, buttons and rows clicked, the requests read back
// on the server's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/src/app/GameNet.h"
#include "client/src/core/FileSystem.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/render/RichText.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/GetfaceMenu.h"
#include "client/src/windows/social/LoveMenu.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/social/MailMenu.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "client/src/windows/social/RelationList.h"
#include "tests/sampleworld/DrawnTexts.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SocialMessages.h"

namespace {

namespace gp = gamepeer;

// Drives the friend list, private chat, chat groups, mail, notes and the partner list by
// delivering scripted server messages, clicking components of the forms and reading back the
// requests sent. Friends brings up the stage with the hero on map one and holds the shared
// helpers; PrivateChat, Groups and MailAndNotes build on it. Clicks pass through the simulated
// desktop and a frame, so a request is awaited before its bytes are compared. The kind in a
// relation message picks the list it lands in: 0 for friends, 3 for blocked players, 4 for allies.
class Friends : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A fatal ASSERT leaves just the function it stands in, so without this check, and the one
    // after EnterMapOne, the set-up would carry on with a stage that did not come up.
    if (HasFatalFailure()) return;
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    EnterMapOne();
    if (HasFatalFailure()) return;
    Appear(kHeroId, 1200, 900, "勇者");
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    window_ = g_mainMenu->friendForm;
    ASSERT_NE(window_, nullptr);
    ResetListClickRecord();
    form_ = ui_->GetForm("friendList");
    ASSERT_NE(form_, nullptr);
  }
  // The stage goes down while the cloth tables still exist, and they are freed after it. The
  // global is then set to null so that the next test does not start with a pointer to freed
  // tables.
  void TearDown() override {
    GameHarness::TearDown();
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  // Takes two messages, tied together by the id: 65/0 puts the player on the map at a position,
  // and 65/3 brings the name, level and country. After the first alone the player would have no
  // name from here.
  void Appear(uint32_t id, uint16_t x, uint16_t y, const std::string& name) {
    gp::PlayerRecord r;
    r.id = id, r.x = x, r.y = y, r.rate = 25, r.relation = 2;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(r)));
    gp::PlayerDetails d;
    d.id = id, d.level = 30, d.country = 1, d.name = name;
    ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  }
  // The fixed values are relied on by tests: level 20 shows whether a later message changed the
  // record, and job 2 is read in the list as "侠". The time of the last visit is filled in for
  // offline entries and left empty for online ones.
  static gp::RelationEntry Rel(uint32_t id, const char* name, uint8_t online, uint8_t kind = 0) {
    gp::RelationEntry r;
    r.id = id, r.name = name, r.online = online, r.kind = kind, r.level = 20, r.job = 2;
    r.lastOffline = online ? "" : "12-14 20:10";
    return r;
  }
  // A click some time after the last (list rows take two quick clicks as a double click).
  void Click(Form* f, const char* name, uint32_t afterMs = 600) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    // The default of 600 ms lies past the half second in which two clicks make a pair. A test that
    // wants the pair passes less, as the 200 for the second click on "man1" does.
    clock_.Advance(afterMs);
    // Component positions are relative to their form, so both are added up. Three pixels further
    // in lands inside the component and not on its corner.
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  // Move, press and release get a frame each, so the pointer is already over the component when
  // the button goes down. Unlike Click, it does not advance the clock itself.
  void RightClick(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    int x = f->x + c->x + 3, y = f->y + c->y + 3;
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, 3);
    desk_.Frame();
    desk_.Button(x, y, false, 3);
    desk_.Frame();
    Frame();
  }
  void OpenList() {
    // Toggle would close a list that is already open, so a test may call this at any point.
    if (!form_->open) FriendForm::Toggle();
    Frame();
    ASSERT_TRUE(form_->open);
  }
  // Gives the rows as the window shows them, which may differ from the order of the records in
  // relationLists. It needs column 0 to be filled in each row, since a null cell cannot become a
  // string.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < window_->list->RowCount(); ++i) out.push_back(window_->list->GetCell(i, 0));
    return out;
  }
  // Compares whole lines, not parts of them, against the system lines held at the moment. A test
  // that expects the same text twice has to clear the lines in between, or the earlier one is
  // found.
  bool Said(const std::string& text) {
    for (const std::string& s : SystemTexts())
      if (s == text) return true;
    return false;
  }
  // A frame of the server's main 64 handed to the relation lists directly.
  bool OfferToLists(uint8_t sub, const std::vector<uint8_t>& body) {
    // One buffer holds the header and then the body. The size written into the header is that of
    // the body without the header.
    std::vector<uint8_t> frame(kFrameHeaderSize + body.size());
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(body.size()), 64, sub);
    std::copy(body.begin(), body.end(), frame.begin() + kFrameHeaderSize);
    // The result says whether the message was consumed, which is not the same as acted on: a clear
    // returns false and still empties the lists.
    return g_character->OnRelationListsPacket(frame.data(), frame.size());
  }

  // Both pointers belong to the running game. SetUp looks them up for each test, and nothing here
  // frees them.
  FriendForm* window_ = nullptr;
  Form* form_ = nullptr;
};

TEST_F(Friends, AFillPutsOnlinePlayersFirstAndANoticeMovesTheRowToTheEnd) {
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(5001, "Ann", 1), Rel(5002, "Bo", 0), Rel(5003, "Cyd", 1)})));
  OpenList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann", "Cyd", "Bo"}));
  EXPECT_STREQ(window_->list->GetCell(2, 4), "12-14 20:10") << "offline rows show the last time";
  EXPECT_STREQ(Friends::window_->list->GetCell(0, 2), "侠");

  // Ann was online already, yet the notice takes her row out of Ann, Cyd, Bo and puts it back at
  // the end. The shown rows are not sorted anew by a notice, whereas the records behind them are.
  ASSERT_TRUE(Deliver(64, 39, gp::OnlineNoticeBody(5001, true, 0, 0)));
  EXPECT_TRUE(Said("你的好友[Ann]上线了."));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Cyd", "Bo", "Ann"}));
  ASSERT_TRUE(Deliver(64, 39, gp::OnlineNoticeBody(5003, false, 0, 0)));
  EXPECT_TRUE(Said("你的好友[Cyd]下线了."));
  // The list itself stays sorted: Ann online before Bo and Cyd.
  std::vector<std::string> order;
  for (const RelationRecord* r : g_character->relationLists[0]->records()) order.push_back(r->name);
  EXPECT_EQ(order.front(), "Ann");

  // A long name is cut at its field and the notice still says it whole.
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(5009, "Abcdefghijklmnopqrstuvw", 0, 4)})));
  // The name sent has 23 letters and the record keeps the first 19, so the notice can say no more
  // than those. Kind 4 in the notice looks the player up among the allies and changes the wording
  // from 好友 to 盟友.
  ASSERT_TRUE(Deliver(64, 39, gp::OnlineNoticeBody(5009, true, 4, 0)));
  EXPECT_TRUE(Said("你的盟友[Abcdefghijklmnopqrs]上线了."));
}

// The cases share one set of lists and depend on their order. The clear stands last because it
// empties the friends and allies that the field cases before it refer to, while the block list
// outlives it and can still be examined.
TEST_F(Friends, TheListsTakeOnlyTheirOwnMessages) {
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(5001, "Ann", 1)})));
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(6001, "Eve", 1, 4)})));
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(7001, "Foe", 0, 3)})));
  struct Case {
    const char* what;
    uint8_t sub;
    std::vector<uint8_t> body;
    bool consumed;
  } cases[] = {
      {"a fill of none", 41, {0}, false},
      {"a friend's field", 40, gp::AllyFieldBody(5001, 1, 90), true},
      {"an ally's level", 40, gp::AllyFieldBody(6001, 1, 77), true},
      {"a blocked player's field", 40, gp::AllyFieldBody(7001, 1, 77), true},
      {"an unknown ally", 40, gp::AllyFieldBody(6999, 1, 77), true},
      {"a removal of nobody", 37, gp::RelationRemoveBody(4242, 0), true},
      {"a clear", 107, {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(OfferToLists(c.sub, c.body), c.consumed) << c.what;
  // The message for 7001 was reported as consumed, but the 77 it carried did not reach the record,
  // which still has the 20 given by Rel.
  EXPECT_EQ(g_character->relationLists[3]->Find(7001)->level, 20) << "a field changes allies only";
  EXPECT_EQ(g_character->relationLists[0]->records().size(), 0u) << "friends cleared";
  EXPECT_EQ(g_character->relationLists[4]->records().size(), 0u) << "allies cleared";
  ASSERT_EQ(g_character->relationLists[3]->records().size(), 1u) << "the block list stays";
  // Before the clear the ally took its level and the friend did not.
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(6001, "Eve", 1, 4)})));
  // Field 3 carries a name in the text, where field 1 carried a level in the number. Eve had to be
  // filled in again first, since the clear had removed her.
  ASSERT_TRUE(Deliver(64, 40, gp::AllyFieldBody(6001, 3, 0, "Eva")));
  EXPECT_STREQ(g_character->relationLists[4]->Find(6001)->name, "Eva");
  // A count past the entries present reads only those.
  std::vector<uint8_t> body = gp::RelationFillBody({Rel(5005, "Gil", 1)});
  // The first byte is the count of entries. It now claims 200 while the body ends after one, so
  // the reader has to stop at the end of the body. The friends were emptied before, which is why
  // exactly one record is expected.
  body[0] = 200;
  ASSERT_TRUE(Deliver(64, 41, body));
  EXPECT_EQ(g_character->relationLists[0]->records().size(), 1u);
}

TEST_F(Friends, AddSendsTheTargetsNameAndRefusesAKnownOne) {
  Appear(61, 1230, 900, "Dora");
  ObjInfoMenu::Select(GameStage::CurrentMap()->FindObject(1, 61));
  OpenList();
  Click(form_, "Add");
  ASSERT_TRUE(AwaitFrame(64, 36, 3000));
  std::vector<gp::Frame> sent = Sent(64, 36);
  ASSERT_EQ(sent.size(), 1u);
  // The request has 25 bytes: four zero bytes, the name from byte 4 padded with zeros, and the
  // kind in byte 24, which is 0 for a friend.
  std::vector<uint8_t> golden(25, 0);
  std::memcpy(golden.data() + 4, "Dora", 4);
  EXPECT_EQ(sent[0].body, golden);

  ASSERT_TRUE(Deliver(64, 38, gp::RelationAddBody(Rel(61, "Dora", 1))));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Dora"}));
  Click(form_, "Add");
  EXPECT_TRUE(Said("已存在的关系对象"));
  // No request is expected, so there is nothing to wait for. Settling first gives a wrongly sent
  // one time to turn up before the count is compared.
  Settle();
  EXPECT_EQ(Sent(64, 36).size(), 1u);

  // Allies: the request says that it waits for the other side.
  Click(form_, "p5a");
  // Dora is still the target and already a friend, but this time the request goes out: being in
  // the friend list does not stop her from being asked as an ally.
  Click(form_, "Add");
  EXPECT_TRUE(Said("已发送请求,等待对方确认"));
  ASSERT_TRUE(AwaitFrame(64, 36, 3000));
  ASSERT_EQ(Sent(64, 36).size(), 2u);
  EXPECT_EQ(Sent(64, 36)[1].body[24], 4);

  // Without a target the name is asked for.
  ObjInfoMenu::Select(nullptr);
  Click(form_, "p1a");
  Click(form_, "Add");
  ASSERT_NE(InputDialog::Current(), nullptr);
  InputDialog::Current()->SetText("Zed");
  // The dialog is answered by giving it a text and a result of 1. The frame that follows is what
  // acts on the answer and sends the request.
  InputDialog::Current()->SetResult(1);
  Frame();
  ASSERT_TRUE(AwaitFrame(64, 36, 3000));
  EXPECT_EQ(Sent(64, 36).back().body[4], 'Z');
}

TEST_F(Friends, DeletingAnAllyAsksFirstAFriendDoesNotAndTraceNamesTheRecord) {
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(5001, "Ann", 1)})));
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(6001, "Eve", 1, 4)})));
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(8001, "Fay", 1, 2)})));
  OpenList();
  Click(form_, "friend1");
  Click(form_, "driveAway");
  ASSERT_TRUE(AwaitFrame(64, 37, 3000));
  EXPECT_EQ(Sent(64, 37)[0].body.size(), 25u);
  EXPECT_EQ(Sent(64, 37)[0].body[4], 'A');

  Click(form_, "p5a");
  Click(form_, "friend1");
  Click(form_, "driveAway");
  Settle();
  EXPECT_EQ(Sent(64, 37).size(), 1u) << "an ally is asked about first";
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确定要删除盟友 Eve");
  ClickBox("queding");
  Frame();
  // One 64/37 is already on record from deleting the friend, so the wait is for the count to reach
  // two and not for the arrival of such a frame.
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 37).size() == 2; }));
  EXPECT_EQ(Sent(64, 37)[1].body[24], 4);

  // The tab names run one ahead of the kinds: "p1a" shows kind 0, "p3a" kind 2 and "p5a" kind 4.
  // The exception is "p2a", which shows the chat groups.
  Click(form_, "p3a");
  Click(form_, "friend1");
  Click(form_, "xunzong");
  ASSERT_TRUE(AwaitFrame(64, 123, 3000));
  gp::TraceRequest trace;
  ASSERT_TRUE(gp::ReadTraceRequest(Sent(64, 123)[0], &trace));
  EXPECT_EQ(trace.ownId, kHeroId);
  EXPECT_EQ(trace.targetId, 8001u);
  EXPECT_EQ(GetU32(Sent(64, 123)[0].body.data() + 8), 0xFFFFFFFEu);
}

}  // namespace

namespace {

// Adds the chat window to the friend list stage. Its window_ hides the member of the same name in
// Friends, so tests from here on write Friends::window_ for the friend list, while inherited
// helpers such as Rows keep using their own.
class PrivateChat : public Friends {
 protected:
  void SetUp() override {
    Friends::SetUp();
    if (HasFatalFailure()) return;
    window_ = PrivateChatWindow::Instance();
    ASSERT_NE(window_, nullptr);
    chatForm_ = ui_->GetForm("chatWindow");
    ASSERT_NE(chatForm_, nullptr);
  }
  // A whisper line as the server sends it (68/2, channel 3).
  void Whisper(uint32_t from, const std::string& fromName, uint32_t to, const std::string& toName,
               const std::string& text) {
    gp::ChatLine l;
    l.channel = 3, l.senderId = from, l.senderName = fromName, l.addresseeId = to, l.addresseeName = toName;
    l.text = text;
    ASSERT_TRUE(Deliver(68, 2, gp::ChatLineBody(l)));
  }
  // Joins the texts in layout order and skips items that have none, so a phrase that the box split
  // over several items can still be found as one string.
  std::string TextOf(RichTextBox* box) {
    std::string s;
    for (const RichTextItem* i : box->layout().items)
      if (i->text) s += i->text;
    return s;
  }
  // Reads the newest 68/1 request, and gives an empty string when none was sent or it cannot be
  // read. The text begins with the partner's name and a space, as in "Ann hi there".
  std::string LastWhisper() {
    std::vector<gp::Frame> f = Sent(68, 1);
    gp::ChatRequest r;
    return !f.empty() && gp::ReadChatRequest(f.back(), &r) ? r.text : std::string();
  }
  // Counts the requests before the click, so the wait ends on a new one and not on an earlier
  // whisper. It fits texts that really go out: with one that is refused the wait would fail the
  // test.
  void Say(const std::string& text) {
    ASSERT_NE(window_->input, nullptr);
    window_->input->SetCaption(text.c_str(), 0);
    size_t before = Sent(68, 1).size();
    Click(chatForm_, "upData");
    ASSERT_TRUE(FrameUntil([&] { return Sent(68, 1).size() > before; }));
  }

  PrivateChatWindow* window_ = nullptr;
  Form* chatForm_ = nullptr;
};

TEST_F(PrivateChat, AWhisperToANewPartnerAndTheAnswerShareOneConversation) {
  ASSERT_TRUE(Deliver(64, 41, gp::RelationFillBody({Rel(5001, "Ann", 1)})));
  OpenList();
  Click(form_, "friend1");
  Click(form_, "chat");
  ASSERT_TRUE(chatForm_->open);
  ASSERT_EQ(window_->conversations.size(), 1u);
  Say("hi there");
  EXPECT_EQ(LastWhisper(), "Ann hi there");
  // There are sixty spaces between the letters. Cutting one run of 55 leaves the five seen in the
  // expected text.
  Say("a" + std::string(60, ' ') + "b");
  EXPECT_EQ(LastWhisper(), "Ann a     b") << "a run of 55 spaces goes";
  size_t sent = Sent(68, 1).size();
  window_->input->SetCaption("   ", 0);
  Click(chatForm_, "upData");
  Settle();
  EXPECT_EQ(Sent(68, 1).size(), sent) << "spaces only send nothing";

  // The server's echo of the hero's line and Ann's answer.
  Whisper(kHeroId, "勇者", 5001, "Ann", "hi there");
  Whisper(5001, "Ann", kHeroId, "勇者", "hello, traveller");
  // A conversation is filed under the other party. In the first line the hero is the sender and
  // Ann the addressee, in the second it is the other way round, and both lead to 5001.
  ASSERT_EQ(window_->conversations.size(), 1u);
  PrivateConversation* c = window_->conversations[0];
  EXPECT_EQ(c->partnerId, 5001);
  EXPECT_STREQ(c->name, "Ann");
  std::string shown = TextOf(c->text);
  EXPECT_NE(shown.find("[勇者]说: hi there"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[Ann]说: hello, traveller"), std::string::npos) << shown;

  // The history pane reads what the chat stored for Ann.
  Click(chatForm_, "man1");
  Click(chatForm_, "jilu");
  ASSERT_TRUE(window_->historyShown);
  std::string history = TextOf(window_->historyBox);
  EXPECT_NE(history.find("hello, traveller"), std::string::npos) << history;

  // Two clicks on the tab within half a second close the conversation and the window.
  Click(chatForm_, "man1", 1000);
  // The click before came 1000 ms after the last one and so starts a new pair, and this one
  // completes it 200 ms later. Ann's was the sole conversation, so closing it leaves nothing to
  // show and the window goes too.
  Click(chatForm_, "man1", 200);
  EXPECT_TRUE(window_->conversations.empty());
  EXPECT_FALSE(chatForm_->open);
}

TEST_F(PrivateChat, AFifthConversationEnablesTheRightArrowAndAClosedWindowWaits) {
  for (uint32_t i = 0; i < 4; ++i) Whisper(6000 + i, "P" + std::to_string(i), kHeroId, "勇者", "hey");
  EXPECT_TRUE(PrivateChatWindow::Waiting()) << "a whisper to the hero waits while the window is closed";
  // Four conversations fit beside each other, so there is nothing to scroll to yet. The fifth,
  // from 6004, is what enables the arrow.
  EXPECT_FALSE(window_->rightArrow->enabled);
  Whisper(6004, "P4", kHeroId, "勇者", "hey");
  EXPECT_TRUE(window_->rightArrow->enabled);
  EXPECT_EQ(window_->conversations[0]->partnerId, 6004) << "the newest first";
  Whisper(6001, "P1", kHeroId, "勇者", "again");
  EXPECT_EQ(window_->conversations[0]->partnerId, 6001) << "a new line brings its conversation first";
  EXPECT_EQ(window_->conversations.size(), 5u);
  PrivateChatWindow::Toggle();
  EXPECT_FALSE(PrivateChatWindow::Waiting());
}

// 100,000 whispers from as many partners, then 100,000 from one, filed as
// the chat files them.
TEST_F(PrivateChat, AFloodOfWhispersKeepsTheConversationsAndTheirTextWithinTheirBounds) {
  // Hands each line straight to the chat window without a server frame in between. Channel 3 is
  // the one that Whisper uses, and the hero is the addressee, so the conversation is filed under
  // the sender.
  auto whisper = [](int32_t from, const std::string& text) {
    const std::string name = "P" + std::to_string(from);
    PrivateChatWindow::OnMessage(ChatLine::Build(from, 3, text.c_str(), 1, name.c_str(), kHeroId, "勇者", 0),
                                 name.c_str(), kHeroId);
  };
  // Ann's conversation is on show: new partners never close it.
  PrivateChatWindow::OpenFromFriends(5001, "Ann");
  ASSERT_TRUE(chatForm_->open);
  for (int32_t i = 0; i < 100000; ++i) whisper(100000 + i, "hi");
  const int kept = PrivateChatWindow::kMaxConversations;
  ASSERT_EQ(static_cast<int>(window_->conversations.size()), kept);
  ASSERT_NE(window_->current, nullptr);
  EXPECT_EQ(window_->current->partnerId, 5001);
  EXPECT_EQ(window_->conversations.front()->partnerId, 199999) << "the newest first";
  std::set<int32_t> ids;
  for (const PrivateConversation* c : window_->conversations) ids.insert(c->partnerId);
  EXPECT_EQ(static_cast<int>(ids.size()), kept);
  // Ann's conversation takes one of the kept places, which leaves kept - 1 for the newest senders.
  // With a bound of 1000, say, these would be 199001 to 199999, and 199000 would be the first one
  // gone.
  EXPECT_TRUE(ids.count(200000 - (kept - 1))) << "the newest partners stay";
  EXPECT_FALSE(ids.count(200000 - kept)) << "the one spoken in longest ago went";
  EXPECT_TRUE(window_->rightArrow->enabled);

  // A partner who speaks again comes first with the text kept.
  whisper(199500, "again");
  // This partner must still be among those kept, which needs a bound of at least 501, as 200000 -
  // (501 - 1) is 199500. The old "hi" in the text and the unchanged count show that the
  // conversation was moved and not made anew.
  ASSERT_EQ(window_->conversations.front()->partnerId, 199500);
  EXPECT_NE(TextOf(window_->conversations.front()->text).find("hi"), std::string::npos);
  EXPECT_EQ(static_cast<int>(window_->conversations.size()), kept);

  // One partner's lines, shown or not, keep what the box scrolls back to.
  for (int32_t partner : {199999, 5001}) {
    SCOPED_TRACE(partner == 5001 ? "the conversation on show" : "a conversation not on show");
    for (int i = 0; i < 100000; ++i) whisper(partner, "line " + std::to_string(i));
    PrivateConversation* c = window_->conversations.front();
    ASSERT_EQ(c->partnerId, partner);
    RichTextBox* box = c->text;
    // With as many items laid out as there are, LineCount speaks for the whole text and the bounds
    // below leave nothing uncounted.
    EXPECT_EQ(box->layout().laidCount, static_cast<int>(box->layout().items.size()));
    EXPECT_LE(box->LineCount(), RichTextBox::kLineCap + 2);
    const std::string shown = TextOf(box);
    EXPECT_NE(shown.find("line 99999"), std::string::npos);
    EXPECT_EQ(shown.find("line 0"), std::string::npos);
    EXPECT_GE(box->LineCount(), RichTextBox::kLineCap / 2) << "the newest lines stay";
  }
  EXPECT_EQ(window_->current->partnerId, 5001);
  EXPECT_EQ(static_cast<int>(window_->conversations.size()), kept);
}

TEST(TrimChatText, SpacesAreCutAsTheChatCutsThem) {
  struct Case {
    std::string in;
    const char* out;  // null: nothing left
  } cases[] = {
      {"  hi  ", "hi"},
      {"\xA1\xA1hi", "hi"},  // a full-width space
      {"   ", nullptr},
      {"a" + std::string(60, ' ') + "b", "a     b"},
  };
  for (const Case& c : cases) {
    char* t = TrimChatText(c.in.c_str());
    if (!c.out) {
      EXPECT_EQ(t, nullptr) << c.in;
    } else {
      ASSERT_NE(t, nullptr) << c.in;
      EXPECT_STREQ(t, c.out);
    }
    // The caller owns the returned buffer and must free it with delete[]. For the text of spaces
    // the pointer is null, on which delete[] does nothing.
    delete[] t;
  }
}

}  // namespace

namespace {

class Groups : public PrivateChat {
 protected:
  // A group goes by the id of its creator, so the first member has the same id as the group. The
  // hero is an ordinary member here, unless the id passed in is his own.
  gp::ChatGroupInfo Group(uint32_t id, const char* name) {
    gp::ChatGroupInfo g;
    g.id = id, g.name = name;
    g.members = {{id, "Ann", 1}, {kHeroId, "勇者", 1}, {5003, "Cyd", 0}};
    return g;
  }
  // On channel 10 the addressee is the group's id and not a player's, and it decides which window
  // gets the line.
  void GroupLine(uint32_t group, const std::string& text) {
    gp::ChatLine l;
    l.channel = 10, l.senderId = 5001, l.senderName = "Ann", l.addresseeId = group, l.text = text;
    ASSERT_TRUE(Deliver(68, 2, gp::ChatLineBody(l)));
  }
  Form* pop4() { return ui_->GetForm("pop4"); }
};

TEST_F(Groups, AGroupComesWithItsWindowAndGoesWhenTheHeroLeaves) {
  ASSERT_TRUE(Deliver(153, 0, gp::ChatGroupBody(Group(5001, "Travellers"))));
  ASSERT_TRUE(Deliver(153, 0, gp::ChatGroupBody(Group(5002, "Second"))));
  ASSERT_EQ(ChatGroupList::Groups().size(), 2u);
  ChatGroup* g = ChatGroupList::Find(5001);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->window, nullptr);
  EXPECT_EQ(g->window->form, ui_->GetForm("qunliao0"));
  EXPECT_EQ(g->members.size(), 3u);
  OpenList();
  Click(form_, "p2a");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Travellers", "Second"}));
  // The cell reads members against places: Ann, the hero and Cyd out of twenty. Cyd is offline and
  // still counted.
  EXPECT_STREQ(Friends::window_->list->GetCell(0, 1), "3/20");
  EXPECT_STREQ(Friends::window_->list->GetCell(0, 2), "Ann");

  // The first group goes: a new one takes its free window, not the second's.
  ASSERT_TRUE(Deliver(153, 2, gp::GroupMemberBody(5001, kHeroId)));
  // The member named in 153/2 is the hero himself, so the whole group goes, with its row and its
  // hold on the window. For another member the same message shortens the member list.
  EXPECT_EQ(ChatGroupList::Find(5001), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Second"}));
  ASSERT_TRUE(Deliver(153, 3, gp::GroupCreatedBody(kHeroId, "Mine")));
  ChatGroup* mine = ChatGroupList::Find(kHeroId);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->window->form, ui_->GetForm("qunliao0"));
  EXPECT_NE(mine->window->form, ChatGroupList::Find(5002)->window->form);
  // Another member leaving only leaves the list.
  ASSERT_TRUE(Deliver(153, 2, gp::GroupMemberBody(5002, 5003)));
  EXPECT_EQ(ChatGroupList::Find(5002)->members.size(), 2u);
}

// The server a reconnection comes back to still holds the hero's groups;
// another line knows none of them.
TEST_F(Groups, AReconnectionKeepsTheGroupsALineChangeDropsThem) {
  ASSERT_TRUE(Deliver(153, 0, gp::ChatGroupBody(Group(5001, "Travellers"))));
  // The reconnection has to be tried first, because the line change after it leaves no group that
  // could be kept.
  ResetWorldForNewConnection(NewConnection::kReconnected);
  EXPECT_NE(ChatGroupList::Find(5001), nullptr);
  ResetWorldForNewConnection(NewConnection::kLineChanged);
  EXPECT_TRUE(ChatGroupList::Groups().empty());
}

TEST_F(Groups, LinesGoToTheWindowUnlessTheGroupIsBlocked) {
  ASSERT_TRUE(Deliver(153, 0, gp::ChatGroupBody(Group(5001, "Travellers"))));
  ChatGroup* g = ChatGroupList::Find(5001);
  GroupLine(5001, "welcome");
  EXPECT_EQ(g->newMessage, 1);
  EXPECT_NE(TextOf(g->window->chatText).find("[Ann]说: welcome"), std::string::npos);

  // Block through the row's popup: the row turns grey, lines are dropped.
  OpenList();
  Click(form_, "p2a");
  RightClick(form_, "friend1");
  ASSERT_TRUE(pop4()->open);
  EXPECT_TRUE(pop4()->GetComponent("tuiqun")->enabled) << "a member may leave";
  EXPECT_FALSE(pop4()->GetComponent("jiequn")->enabled) << "only the creator disbands";
  Click(pop4(), "pingbi");
  EXPECT_EQ(g->blocked, 1);
  // The first line left this at 1. Setting it back by hand makes it possible to see that a line to
  // the blocked group does not raise it again.
  g->newMessage = 0;
  size_t before = g->window->chatText->layout().items.size();
  GroupLine(5001, "dropped");
  EXPECT_EQ(g->newMessage, 0);
  EXPECT_EQ(g->window->chatText->layout().items.size(), before);
  ChatGroupList::OpenWindow(g);
  EXPECT_TRUE(Said("该群已屏蔽，想要发言请先取消屏蔽"));
  EXPECT_FALSE(g->window->form->open);

  // Leaving asks first, then sends 153/11 {group, own, own}.
  RightClick(form_, "friend1");
  Click(pop4(), "tuiqun");
  ClickBox("queding");
  Frame();
  ASSERT_TRUE(AwaitFrame(153, 11, 3000));
  std::vector<uint8_t> leave(12);
  PutU32(leave.data(), 5001), PutU32(leave.data() + 4, kHeroId), PutU32(leave.data() + 8, kHeroId);
  EXPECT_EQ(Sent(153, 11)[0].body, leave);
  // Adding a member: 153/12 {group, own, name[16]}.
  RightClick(form_, "friend1");
  Click(pop4(), "jiaren");
  ASSERT_NE(InputDialog::Current(), nullptr);
  InputDialog::Current()->SetText("Zed");
  InputDialog::Current()->SetResult(1);
  Frame();
  ASSERT_TRUE(AwaitFrame(153, 12, 3000));
  std::vector<uint8_t> add(24);
  PutU32(add.data(), 5001), PutU32(add.data() + 4, kHeroId);
  std::memcpy(add.data() + 8, "Zed", 3);
  EXPECT_EQ(Sent(153, 12)[0].body, add);
}

TEST_F(Groups, ANewGroupsNameIsCheckedAndTheCreatorCannotRemoveHimself) {
  OpenList();
  Click(form_, "p2a");
  struct Case {
    std::string name;
    const char* refusal;
  } cases[] = {
      {"\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1", nullptr},  // 16 bytes
      {"\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1", "群名字过长,最多为8个中文字"},
      {"  \xA1\xA1 ", "群名字不能为空或空格"},
  };
  // The limit counts bytes: eight two-byte characters make 16 and pass, nine make 18 and are
  // refused. The third name has a length but consists of ordinary and full-width spaces, so
  // nothing is left of it after trimming.
  for (const Case& c : cases) {
    // Without this a refusal from an earlier case could still be found by Said and hide a missing
    // one.
    ChatSystem::ClearSystemLines();
    size_t before = Sent(153, 9).size();
    // The accepted name does not make a group by itself, since that takes the 153/3 delivered
    // further down. Until then the hero owns none, so the button keeps opening the dialog for the
    // later cases.
    Click(form_, "jianqun");
    ASSERT_NE(InputDialog::Current(), nullptr);
    InputDialog::Current()->SetText(c.name.c_str());
    InputDialog::Current()->SetResult(1);
    Frame();
    Settle();
    if (c.refusal) {
      EXPECT_TRUE(Said(c.refusal)) << c.refusal;
      EXPECT_EQ(Sent(153, 9).size(), before);
    } else {
      ASSERT_TRUE(FrameUntil([&] { return Sent(153, 9).size() == before + 1; }));
      gp::CreateGroupRequest r;
      ASSERT_TRUE(gp::ReadCreateGroup(Sent(153, 9).back(), &r));
      EXPECT_EQ(r.ownId, kHeroId);
      EXPECT_EQ(r.name, c.name);
    }
  }
  // The creator's own row: "shanren" is off on it and on for another member.
  ASSERT_TRUE(Deliver(153, 3, gp::GroupCreatedBody(kHeroId, "Mine")));
  ASSERT_TRUE(Deliver(153, 1, gp::GroupMemberAddedBody(kHeroId, {5001, "Ann", 1})));
  ChatGroup* g = ChatGroupList::Find(kHeroId);
  ASSERT_NE(g, nullptr);
  ChatGroupList::OpenWindow(g);
  Frame();
  Form* pop5 = ui_->GetForm("pop5");
  // The hero created the group and stands in the first row, and Ann was added after him into the
  // second. The same popup serves both rows and sets its buttons for the row clicked.
  RightClick(g->window->form, "cy1");
  ASSERT_TRUE(pop5->open);
  EXPECT_FALSE(pop5->GetComponent("shanren")->enabled);
  RightClick(g->window->form, "cy2");
  EXPECT_TRUE(pop5->GetComponent("shanren")->enabled);
  Click(form_, "jianqun");
  EXPECT_TRUE(Said("每个用户最多建立一个群。"));
}

}  // namespace

namespace {

// Adds the mail box with its two forms, "mailface" for the list and "readsend" for reading and
// writing. The notes tests need just the stage from Friends.
class MailAndNotes : public Friends {
 protected:
  void SetUp() override {
    Friends::SetUp();
    if (HasFatalFailure()) return;
    box_ = MailBox::Instance();
    ASSERT_NE(box_, nullptr);
    list_ = ui_->GetForm("mailface");
    writer_ = ui_->GetForm("readsend");
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(writer_, nullptr);
  }
  // Delivers the sample mails one header at a time. The remaining time passed in goes to the first
  // alone, so a test can let that one run out while the others stay above zero. The default is a
  // day in seconds.
  void Headers(int32_t firstRemaining = 86400) {
    std::vector<gp::MailHeader> mails = gp::SocialPeer::Mails(kHeroId);
    mails[0].remainingSeconds = firstRemaining;
    for (const gp::MailHeader& h : mails) ASSERT_TRUE(Deliver(106, 8, gp::MailHeaderBody(h)));
  }
  // Sets the field's text without any key events. Limits that the window applies, such as the one
  // on the money, take effect in a frame after this.
  void Type(const char* component, const char* text) {
    Component* c = writer_->GetComponent(component);
    ASSERT_NE(c, nullptr) << component;
    c->SetCaption(text, 0);
  }
  std::string Caption(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    return c && c->Caption() ? c->Caption() : "";
  }
  MailBox* box_ = nullptr;
  Form* list_ = nullptr;
  Form* writer_ = nullptr;
};

TEST_F(MailAndNotes, TheListCountsDownPagesAndFollowsTheUnreadCount) {
  ASSERT_TRUE(AwaitFrame(106, 9, 3000)) << "the box asks for the list when it is made";
  Headers(5);
  ASSERT_EQ(box_->list.size(), 7u);
  EXPECT_EQ(box_->unread, 5);
  Headers();  // the same keys again change nothing
  EXPECT_EQ(box_->list.size(), 7u);

  // Five seconds left read 0 after six.
  Frame();
  clock_.Advance(6000);
  Frame();
  EXPECT_EQ(box_->list[0]->remainingSeconds, 0);
  EXPECT_GT(box_->list[1]->remainingSeconds, 0);

  Click(ui_->GetForm("map"), "mail");
  ASSERT_TRUE(list_->open);
  // Seven mails at six to a page make two pages, the second with one mail and an empty row "022".
  // Once that mail is deleted six are left, and the counter goes back to 1/1.
  EXPECT_EQ(Caption(list_, "page"), "1/2");
  EXPECT_EQ(Caption(list_, "022"), "Market news");
  Click(list_, "right");
  EXPECT_EQ(Caption(list_, "page"), "2/2");
  EXPECT_EQ(Caption(list_, "012"), "Thanks");
  EXPECT_EQ(Caption(list_, "022"), "");

  // A mail not yet fetched is asked for; its content opens it and reads it.
  Click(list_, "del011");
  ASSERT_TRUE(AwaitFrame(106, 2, 3000));
  EXPECT_FALSE(writer_->open);
  gp::MailContent content;
  content.key = {kHeroId, gp::kChatPlayerId, 906, 0};
  content.body = "bye";
  ASSERT_TRUE(Deliver(106, 3, gp::MailContentBody(content)));
  EXPECT_TRUE(writer_->open);
  EXPECT_EQ(box_->unread, 5) << "mail 906 was read already";
  // The same button acts differently now that the content is there: the click before asked the
  // server for the mail, and this one asks whether to delete it.
  Click(list_, "del011");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确定要刪除邮件吗？");
  ClickBox("queding");
  Frame();
  ASSERT_TRUE(AwaitFrame(106, 4, 3000));
  EXPECT_EQ(box_->list.size(), 6u);
  EXPECT_EQ(Caption(list_, "page"), "1/1");

  // An unread mail's content lowers the count once; its removal does not again.
  content.key.mailId = 900;
  content.body.clear();
  ASSERT_TRUE(Deliver(106, 3, gp::MailContentBody(content)));
  EXPECT_EQ(box_->unread, 4);
  ASSERT_TRUE(Deliver(106, 5, gp::MailResultBody(content.key, 0)));
  EXPECT_EQ(box_->unread, 4);
  EXPECT_EQ(box_->list.size(), 5u);

  // The result 9 gives two lines, the particular reason and the general failure. Both are
  // expected.
  ASSERT_TRUE(Deliver(106, 19, gp::MailResultBody({kHeroId, gp::kChatPlayerId, 901, 0}, 9)));
  EXPECT_TRUE(Said("包裹不能再装更多物品了!"));
  EXPECT_TRUE(Said("取出物品失败!"));
}

TEST_F(MailAndNotes, AWrittenMailGoesOutInTheSendLayout) {
  std::strcpy(g_character->name, "Hero");
  g_character->bag->m_money = 3000;
  MailMenu::TakeItem(55);  // the carrier pigeon double-clicked in the bag
  Frame();
  ASSERT_TRUE(writer_->open);
  EXPECT_TRUE(MailBox::IsItemAttached(55)) << "the carrier is kept while writing";
  // The hero is called "Hero", so the refusal shows that the names are compared without regard to
  // case. It comes before the question box, which is why no box is open afterwards.
  Type("04", "hERO");
  Type("03", "Hi");
  Type("05", "Body");
  Click(writer_, "send");
  EXPECT_TRUE(Said("不能给自己发邮件!"));
  EXPECT_EQ(MsgBox::Current(), nullptr);

  Type("04", "Ann");
  Type("08", "5000");
  Frame();
  EXPECT_EQ(Caption(writer_, "08"), "3000") << "no more than the bag carries";
  // The money goes back to 0 so that its field is among the zero bytes of the expected request.
  writer_->GetComponent("08")->SetCaption("0", 0);
  MailMenu::Instance()->writer.OnSlotDrop(1, 55);
  EXPECT_EQ(box_->outgoing.itemCount, 0u) << "the carrier is not attached";
  Click(writer_, "send");
  ASSERT_NE(MsgBox::Current(), nullptr);
  ClickBox("queding");
  Frame();
  ASSERT_TRUE(AwaitFrame(106, 0, 3000));
  const std::vector<uint8_t> b = Sent(106, 0)[0].body;
  // The length is given because the texts contain zero bytes, and a string made from the literal
  // alone would end after "Ann".
  std::string texts("Ann\0Hero\0Hi\0Body\0", 17);
  // Behind 59 fixed bytes come four texts, each with its closing zero byte. That makes 59 + 4 =
  // 63, and the letters of Ann, Hero, Hi and Body add 3 + 4 + 2 + 4 = 13, for 76 bytes in all.
  ASSERT_EQ(b.size(), 63u + 13u);
  std::vector<uint8_t> golden(59, 0);
  PutU32(golden.data() + 4, kHeroId);
  PutU32(golden.data() + 52, 55);
  golden.insert(golden.end(), texts.begin(), texts.end());
  EXPECT_EQ(b, golden);
  EXPECT_FALSE(writer_->open) << "the send closes the window";
  ASSERT_TRUE(Deliver(106, 1, gp::MailResultBody({}, 0)));
  EXPECT_TRUE(Said("邮件发送成功!"));

  // Texts that do not fit the request are refused, not cut.
  MailMenu::TakeItem(55);
  Frame();
  box_->outgoing.title = "T";
  box_->outgoing.body = std::string(1000, 'x');
  EXPECT_FALSE(box_->SendOutgoing(55));
}

// The body of a mail being written is a page, not a line: what the player
// types into it starts at the top of its box, where a reader starts reading,
// and does not sit in the middle of the empty page.
TEST_F(MailAndNotes, TheTypedBodyStartsAtTheTopOfItsBox) {
  sampleworld::GameFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  MailMenu::TakeItem(55);  // the carrier pigeon double-clicked in the bag
  Frame();
  ASSERT_TRUE(writer_->open);
  const Component* body = writer_->GetComponent("05");
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(body->visible);
  const int x0 = writer_->x + body->x, y0 = writer_->y + body->y;
  // The window drawn alone (other windows may lie over it), on black.
  auto picture = [&] {
    for (int y = y0; y < y0 + body->height; ++y)
      for (int x = x0; x < x0 + body->width; ++x) screen_.bitmap()->rows[y][x] = 0;
    writer_->Draw(255);
    std::vector<uint16_t> px;
    for (int y = y0; y < y0 + body->height; ++y)
      for (int x = x0; x < x0 + body->width; ++x) px.push_back(screen_.At(x, y));
    return px;
  };
  // The click gives the box the keyboard. It lands at half height, so words that appear at the top
  // do not follow the place clicked. The empty picture is taken after it, so that the box is in
  // the same state in both.
  desk_.Click(x0 + 40, y0 + body->height / 2);
  Frame();
  const std::vector<uint16_t> empty = picture();
  desk_.Type("\xe5\xa4\xa9\xe4\xb8\x8b Hello");  // 天下 Hello
  Frame();
  ASSERT_EQ(Caption(writer_, "05"), "天下 Hello");
  const std::vector<uint16_t> typed = picture();
  // The rows where the typed words put ink.
  int top = body->height, bottom = -1;
  // A pixel counts as ink where the two pictures differ, so the window's own background drops out.
  // If nothing differs, bottom keeps its -1, which the check after the loop catches.
  for (int y = 0; y < body->height; ++y)
    for (int x = 0; x < body->width; ++x)
      if (typed[y * body->width + x] != empty[y * body->width + x]) top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(bottom, 0) << "the typed words drew nothing";
  // The last row with ink has to lie in the top quarter: in a box 200 high it may be row 49 at
  // most, while words in the middle would lie near row 100.
  EXPECT_LT(bottom, body->height / 4) << "the words lie on rows " << top << ".." << bottom << " of a box "
                                      << body->height << " high";
}

TEST_F(MailAndNotes, NotesKeepTheirTextAndGoOnceAnswered) {
  gp::Note n;
  n.id = 31, n.templateId = 1001, n.text = std::string(512, 'y');
  ASSERT_TRUE(Deliver(64, 94, gp::NoteBody(n)));
  NoteList* notes = NoteList::Instance();
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->GetCount(), 1);
  // The note was sent with 512 letters and one fewer is kept, the last place of the field going to
  // the closing zero byte.
  EXPECT_EQ(std::strlen(notes->notes[0].text), 511u);
  GetfaceMenu::Toggle();
  Form* f = ui_->GetForm("getface");
  ASSERT_TRUE(f->open);
  Click(f, "write011");
  ASSERT_TRUE(AwaitFrame(64, 95, 3000));
  uint32_t id = 0;
  // Starts at a value other than the expected 0, so the check below proves that the answer was
  // read from the request.
  uint8_t answer = 9;
  ASSERT_TRUE(gp::ReadNoteAnswer(Sent(64, 95)[0], &id, &answer));
  EXPECT_EQ(id, 31u);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(notes->GetCount(), 0);
  Frame();
  EXPECT_FALSE(f->open) << "the window closes once the list is empty";
}

// A note that arrives while the window shows its page takes the next free
// row on the next frame, without a click.
TEST_F(MailAndNotes, TheNotesWindowFollowsNotesThatArriveWhileItIsOpen) {
  gp::Note n;
  n.id = 41, n.templateId = 1001, n.text = "first";
  ASSERT_TRUE(Deliver(64, 94, gp::NoteBody(n)));
  GetfaceMenu::Toggle();
  Form* f = ui_->GetForm("getface");
  ASSERT_TRUE(f->open);
  Frame();
  EXPECT_TRUE(f->GetComponent("write011")->enabled);
  EXPECT_FALSE(f->GetComponent("write012")->enabled);
  n.id = 42, n.text = "second";
  ASSERT_TRUE(Deliver(64, 94, gp::NoteBody(n)));
  Frame();
  EXPECT_TRUE(f->GetComponent("write012")->enabled);
}

}  // namespace

namespace {

TEST_F(Friends, ThePartnerListAsksTheChosenOneAndTheNextMovesUp) {
  ASSERT_TRUE(Deliver(65, 86, gp::PartnerListBody({{25, 2, 0, "Iris"}, {31, 3, 1, "Jon"}, {28, 5, 0, "Kay"}})));
  Form* love = ui_->GetForm("love");
  ASSERT_NE(love, nullptr);
  ASSERT_TRUE(love->open);
  LoveMenu* m = g_mainMenu->loveMenu;
  ASSERT_EQ(m->list->RowCount(), 3);
  // Jon's entry is 31, 3, 1: the last number is read here as 男, and the 3 in the middle as 道.
  EXPECT_STREQ(m->list->GetCell(1, 3), "男");
  EXPECT_STREQ(m->list->GetCell(1, 2), "道");
  // No row has been clicked, so the first one counts as chosen and Iris is asked. She then leaves
  // the list and Jon moves into the chosen place, which is why the next click asks him without a
  // new choice.
  Click(love, "ok");
  ASSERT_TRUE(AwaitFrame(64, 36, 3000));
  gp::RelationChange r;
  ASSERT_TRUE(gp::ReadAddRelation(Sent(64, 36)[0], &r));
  EXPECT_EQ(r.name, "Iris");
  EXPECT_EQ(r.kind, 0);
  EXPECT_TRUE(Said("已发送请求,等待对方确认")) << "nothing is promised before the server answers";
  Click(love, "ok");
  ASSERT_TRUE(FrameUntil([&] { return Sent(64, 36).size() == 2; }));
  ASSERT_TRUE(gp::ReadAddRelation(Sent(64, 36)[1], &r));
  EXPECT_EQ(r.name, "Jon");

  // A list of none selects nothing; "ok" asks for a choice.
  std::vector<uint8_t> none = gp::PartnerListBody({});
  ASSERT_TRUE(Deliver(65, 86, none));
  EXPECT_EQ(m->list->RowCount(), 0);
  Click(love, "ok");
  EXPECT_TRUE(Said("请选择一个对象"));
  // A count past the entries present reads only those.
  std::vector<uint8_t> lying = gp::PartnerListBody({{25, 2, 0, "Iris"}});
  // The first byte is the count, now 50 for a body with a single entry. The list was empty before,
  // so the one row comes from that entry.
  lying[0] = 50;
  ASSERT_TRUE(Deliver(65, 86, lying));
  EXPECT_EQ(m->list->RowCount(), 1);
}

}  // namespace
