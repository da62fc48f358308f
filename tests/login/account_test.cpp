// The account windows against the scripted game server: the matrix card,
// the character creation, the country choice, the soft keyboard and the
// password change after a refusal; real clicks, real frames both ways.
#include "client/src/core/AppState.h"
#include "client/src/core/checksum.h"
#include "client/src/core/debug_def.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/net/GameMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "tests/login/LoginFixture.h"
#include "tools/gamepeer/AccountMessages.h"

namespace {

using gamepeer::CharacterRecord;

// Short cuts on top of the shared login fixture, whose SetUp already has the windows built and the
// peer listening. The tests here click through desk_ and answer as the server through peer_, so
// each frame has to be awaited before the next step relies on it.
class Account : public logintest::Login {
 protected:
  // Logs in with one character of level 25 (so another may be made).
  void LogInWithOne(uint8_t country = 1) {
    // The first field is the character id, which the later requests must carry back as 7. A
    // country of 0 stands for a character that has not chosen one yet. LogIn returns once the
    // character list form is open.
    LogIn({{7, "甲", 1, 0, 25, country, 1, 4000, 0}});
  }
  // Sets the caption directly instead of typing, so names with raw double-byte characters need no
  // keyboard input.
  void SetName(const char* name) { C("playerbuild", "name")->SetCaption(name, -1); }
};

// Login result 18 opens the card form. The test follows it from the asked cells through the typed
// digits to the 1/7 answer, then reads the log to see what was left there.
TEST_F(Account, MatrixCardCellsComeFromTheKeyAndTheAnswerGoesOutUnlogged) {
  // Opened before Connect, so the log covers the greeting and its key as well as the card answer.
  g_systemLog = LogFile::Open("system.log");
  Connect();
  ASSERT_TRUE(AwaitFrame(1, 1, 2000));
  peer_.Send(1, 2, gamepeer::LoginResult(18));
  ASSERT_TRUE(StepUntil([&] { return F("mibao")->open; }));
  Rng rng;
  // The same key Connect puts in the greeting. Client and test seed alike and draw in the same
  // order, so the three cells must agree; an extra draw in between would break the match.
  rng.Seed(0x2A2A);
  for (int k = 0; k < 3; ++k) {
    // The 49 numbers cover a card of 7 by 7 cells. A draw of 23 gives column 23 % 7 = 2 and row 23
    // / 7 = 3, which is named "D3" below: the row gives the letter, the column the digit.
    int c = rng.RandRange(0, 48);
    EXPECT_EQ(g_matrixCardMenu->cellX(k), c % 7) << k;
    EXPECT_EQ(g_matrixCardMenu->cellY(k), c / 7) << k;
  }
  manager_->Draw();  // the cell's name is set as the window draws
  char first[3] = {static_cast<char>('A' + g_matrixCardMenu->cellY(0)), static_cast<char>('1' + g_matrixCardMenu->cellX(0))};
  EXPECT_STREQ(C("mibao", "xy")->Caption(), first);
  // The digits circle while the mouse is away, and stand still under it.
  int before = C("mibao", "n0")->x + C("mibao", "n0")->y;
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_NE(C("mibao", "n0")->x + C("mibao", "n0")->y, before);
  Component* three = C("mibao", "n3");
  desk_.Move(F("mibao")->x + three->x + 3, F("mibao")->y + three->y + 3);
  // The first step lets the menu notice the pointer; only then is the position taken that the next
  // step must leave alone.
  Step();
  int x = three->x, y = three->y;
  Step();
  EXPECT_TRUE(g_matrixCardMenu->overDigit());
  EXPECT_EQ(three->x, x);
  EXPECT_EQ(three->y, y);
  // 0 1 2 3 4 9, a back step, then 5: "ok" with five digits does nothing.
  // Buttons near a corner may overlap a little: each is pressed at its centre.
  for (const char* d : {"n0", "n1", "n2", "n3", "n4", "n9"}) ClickOn("mibao", d, 11, 11);
  ClickOn("mibao", "cancel");
  EXPECT_STREQ(C("mibao", "number")->Caption(), "01234");
  ClickOn("mibao", "ok");
  EXPECT_TRUE(F("mibao")->open);
  ClickOn("mibao", "n5", 11, 11);
  ClickOn("mibao", "ok");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(1, 7, 2000, &f));
  gamepeer::MatrixAnswer answer;
  ASSERT_TRUE(gamepeer::ReadMatrixAnswer(f, &answer));
  EXPECT_TRUE(f.scrambled);
  // The six digits travel as three numbers of two digits: 01, 23 and 45, so the leading zero is
  // lost in the first.
  EXPECT_EQ(answer.first, 1);
  EXPECT_EQ(answer.second, 23);
  EXPECT_EQ(answer.third, 45);
  EXPECT_FALSE(F("mibao")->open);
  EXPECT_TRUE(menu_->waitBarShown());
  // The typed digits must not stay in the edit's buffer once the answer is sent.
  EXPECT_EQ(C("mibao", "number")->editBuffer[0], 0);
  LogFile::Close(g_systemLog);
  g_systemLog = nullptr;
  std::string log = dir_.Read("system.log");
  // Finding the event's name first shows that the log was really written; without it the absences
  // checked next would prove nothing.
  EXPECT_NE(log.find("mibaoinput"), std::string::npos) << log;
  // The digits, then the key in decimal (0x2A2A is 10794) and in hex in either case.
  for (const char* secret : {"012345", "10794", "2A2A", "2a2a"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(Account, CreationChecksTheNameThenSendsAndEntersWithTheNewCharacter) {
  // One forbidden word, loaded before the name check needs it. "theGMx" below holds it in the
  // middle, so a match anywhere in the name is enough.
  dir_.Write("forbidname.txt", "[a]\nCnt=1\n1=GM\n");
  g_forbidName = ForbidBase::Load("forbidname.txt");
  LogInWithOne();
  ClickOn("chooseCharacter", "new");
  ClickOn("chooseCharacter", "yes");
  ASSERT_TRUE(F("playerbuild")->open);
  // The state goes with the form shown: 2 during creation, and 1 again when "exit" leads back to
  // the list.
  EXPECT_EQ(menu_->loginState, 2);
  // Each name breaks one rule and must bring up that rule's message. The last two lie just outside
  // the allowed length, with 3 and 16 letters against 4 to 15.
  struct Case {
    const char* name;
    const char* shown;
  } refused[] = {
      {"1abcd", "错误/角色名首位不能为数字，请重新设定你的角色名。"},
      {"ab cd", "错误/角色名不能含有特殊符号，请重新设定你的角色名。"},
      {"甲\xA1\xA1乙", "错误/角色名不能有空白符号，请重新设定你的角色名。"},
      {"theGMx", "错误/角色名不能为脏话或官方用语，请重新设定你的角色名。"},
      {"abc", "错误/角色名的长度必须在4-15之间，请重新设定你的角色名。"},
      {"abcdefghijklmnop", "错误/角色名的长度必须在4-15之间，请重新设定你的角色名。"},
  };
  for (const Case& c : refused) {
    SetName(c.name);
    ClickOn("playerbuild", "build");
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_EQ(manager_->focusedEdit, C("playerbuild", "name"));
    ClickOn("messagebox", "queding");
    // The box has to be gone before the next round, as an open one keeps clicks from the form
    // beneath it.
    EXPECT_TRUE(StepUntil([] { return MsgBox::Current() == nullptr; }));
  }
  // A woman of job 4, country 3, named with two double-byte characters.
  ClickOn("playerbuild", "woman4");
  ClickOn("playerbuild", "country3");
  // Two double-byte characters are four bytes, just the shortest length allowed, so the length is
  // counted in bytes and not in characters.
  SetName("甲乙");
  ClickOn("playerbuild", "build");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(64, 2, 2000, &f));
  gamepeer::CreateRequest create;
  ASSERT_TRUE(gamepeer::ReadCreateRequest(f, &create));
  // The account id came with the character list that LogIn sent.
  EXPECT_EQ(create.accountId, 1001u);
  EXPECT_EQ(create.name, "甲乙");
  EXPECT_EQ(create.sex, 0);
  EXPECT_EQ(create.country, 3);
  // Job 4 plus 5, the offset for a woman.
  EXPECT_EQ(create.portrait, 9);
  EXPECT_EQ(create.job, 4);
  // The new list enters the game with its last character at once.
  peer_.Send(64, 33, gamepeer::CharacterList(1001, {{7, "甲", 1, 0, 25, 1, 1, 4000, 0}, {12, "甲乙", 0, 0, 1, 3, 4, 10, 0}}));
  ASSERT_TRUE(AwaitFrame(64, 0, 2000, &f));
  gamepeer::EnterRequest enter;
  ASSERT_TRUE(gamepeer::ReadEnterRequest(f, &enter));
  EXPECT_EQ(enter.characterId, 12u);
  EXPECT_FALSE(F("playerbuild")->open);
  // The fixture's TearDown does not free this list, so the test does, and clears the global so
  // that no dangling pointer is left.
  ForbidBase::Free(g_forbidName);
  g_forbidName = nullptr;
}

TEST_F(Account, CreationPlacesTheAllowedCountriesAndExitReturnsToTheList) {
  LogInWithOne();
  // Taken before the form is first opened, because opening it moves the allowed countries into the
  // leftmost places.
  const int home[4] = {C("playerbuild", "country1")->x, C("playerbuild", "country2")->x,
                       C("playerbuild", "country3")->x, C("playerbuild", "country4")->x};
  // Allows countries 2 and 4 only, where SetUp had allowed all four. The wait below is needed
  // because the frame arrives through the network threads.
  peer_.Send(1, 8, gamepeer::CountryFlags(0, 1, 0, 1));
  ASSERT_TRUE(StepUntil([] { return CountryFlags::Instance()->Get(1) == 0; }));
  // The form is opened several times, and either order of the two countries is accepted each time.
  for (int round = 0; round < 4; ++round) {
    ClickOn("chooseCharacter", "new");
    ClickOn("chooseCharacter", "yes");
    ASSERT_TRUE(F("playerbuild")->open);
    Component* two = C("playerbuild", "country2");
    Component* four = C("playerbuild", "country4");
    EXPECT_FALSE(C("playerbuild", "country1")->visible);
    EXPECT_FALSE(C("playerbuild", "country3")->visible);
    EXPECT_TRUE(two->visible && four->visible);
    EXPECT_TRUE((two->x == home[0] && four->x == home[1]) || (two->x == home[1] && four->x == home[0]));
    // Whichever country stands leftmost is the one already chosen: 2 if its button is left of the
    // other, otherwise 4.
    EXPECT_EQ(menu_->createMenu()->country(), two->x < four->x ? 2 : 4);
    ClickOn("playerbuild", "exit");
    EXPECT_FALSE(F("playerbuild")->open);
    EXPECT_TRUE(F("chooseCharacter")->open);
    EXPECT_EQ(menu_->loginState, 1);
  }
  // The job clicked again as a man changes nothing; a woman's portrait is job + 5.
  ClickOn("chooseCharacter", "new");
  ClickOn("chooseCharacter", "yes");
  ClickOn("playerbuild", "job2");
  EXPECT_EQ(menu_->createMenu()->portrait(), 2);
  ClickOn("playerbuild", "woman2");
  EXPECT_EQ(menu_->createMenu()->portrait(), 7);
  EXPECT_EQ(menu_->createMenu()->sex(), 0);
}

// "start" does not enter the game while the country is 0. It sends a 64/158 query, the server's
// empty 64/158 opens the choice, a second 64/158 carries the country, and 64/159 confirms it.
TEST_F(Account, ACharacterWithoutCountryChoosesOneBeforeEntering) {
  LogInWithOne(0);
  peer_.Send(1, 8, gamepeer::CountryFlags(1, 0, 1, 0));
  ClickOn("chooseCharacter", "choose1", 300, 5);
  ClickOn("chooseCharacter", "start");
  gamepeer::Frame f;
  gamepeer::CountryChoice choice;
  ASSERT_TRUE(AwaitFrame(64, 158, 2000, &f));
  ASSERT_TRUE(gamepeer::ReadCountryChoice(f, &choice));
  // The query and the real choice share one frame number; length 10 with choice 0 marks the query,
  // length 20 with choice 1 the choice.
  EXPECT_EQ(choice.length, 10u);
  EXPECT_EQ(choice.choice, 0);
  EXPECT_EQ(choice.characterId, 7u);
  peer_.Send(64, 158, {});
  ASSERT_TRUE(StepUntil([&] { return F("xuanguojia")->open; }));
  EXPECT_FALSE(C("xuanguojia", "country2")->visible);
  // One of the allowed countries is chosen beforehand, and either will do. The click on country 3
  // below makes the answer independent of it.
  uint8_t pre = CountrySelectMenu::Existing()->chosen();
  EXPECT_TRUE(pre == 1 || pre == 3);
  ClickOn("xuanguojia", "country3");
  ClickOn("xuanguojia", "ok");
  ASSERT_TRUE(AwaitFrame(64, 158, 2000, &f));
  ASSERT_TRUE(gamepeer::ReadCountryChoice(f, &choice));
  EXPECT_EQ(choice.length, 20u);
  EXPECT_EQ(choice.choice, 1);
  EXPECT_EQ(choice.country, 3);
  EXPECT_EQ(choice.characterId, 7u);
  peer_.Send(64, 159, gamepeer::CountrySet(3));
  ASSERT_TRUE(StepUntil([&] { return !F("xuanguojia")->open; }));
  // The record in the list takes the confirmed country, so the next "start" sends the enter
  // request instead of asking again.
  EXPECT_EQ(g_charList[0].country, 3);
  EXPECT_FALSE(manager_->locked);
  ClickOn("chooseCharacter", "start");
  EXPECT_TRUE(AwaitFrame(64, 0, 2000));
}

// Logs in by hand rather than through Connect, which would type the password on the ordinary
// keyboard.
TEST_F(Account, TheSoftKeyboardTypesThePasswordAndShufflesItsKeys) {
  ASSERT_TRUE(F("fwq")->open);
  ClickOn("fwq", "start");
  TypeInto("id", "demo");
  EXPECT_FALSE(F("RJP")->open) << "off until the key button";
  ClickOn("land", "key");
  ASSERT_TRUE(F("RJP")->open);
  EXPECT_EQ(SoftKeyboard::Instance()->attached(), C("land", "pwd"));
  // Keys 1..36 start on slots 0..35: "1".."0" then "a".."z".
  ClickOn("RJP", "4");   // "4"
  // Key n starts on slot n - 1, and slot 10 is "a". Key 26 is thus slot 25, fifteen letters on:
  // "p".
  ClickOn("RJP", "11");  // "a"
  ClickOn("RJP", "shift");
  ClickOn("RJP", "1");  // "!"
  // Shift and caps stay on until clicked again, so each is switched off before the next plain key.
  ClickOn("RJP", "shift");
  ClickOn("RJP", "caps");
  ClickOn("RJP", "12");  // "B"
  ClickOn("RJP", "caps");
  ClickOn("RJP", "20");  // "j"
  // Takes back the "j", which is why it is missing from the expected text.
  ClickOn("RJP", "tuige");
  ClickOn("RJP", "26");  // "p"
  EXPECT_STREQ(C("land", "pwd")->Caption(), "4a!Bp");
  // After "reset" each key types the character of its new slot.
  ClickOn("RJP", "reset");
  int moved = 0;
  // Counts the keys that left their first slot; one is enough, as some may land where they were.
  for (int k = 1; k <= 36; ++k) moved += SoftKeyboard::Instance()->SlotOf(k) != k - 1;
  EXPECT_GT(moved, 0);
  int slot = SoftKeyboard::Instance()->SlotOf(5);
  ClickOn("RJP", "5");
  // The character follows the slot and not the key's number. Shift and caps are both off here, so
  // the plain character is expected.
  std::string expected = std::string("4a!Bp") + SoftKeyboard::Instance()->KeyChar(slot);
  EXPECT_STREQ(C("land", "pwd")->Caption(), expected.c_str());
  // The key button again: the keyboard goes and stays away.
  ClickOn("land", "key");
  EXPECT_FALSE(F("RJP")->open);
  ClickOn("land", "pwd");
  EXPECT_FALSE(F("RJP")->open);
  ClickOn("land", "dl");
  ASSERT_TRUE(peer_.WaitConnected(2000));
  peer_.Send(1, 0, gamepeer::Greeting(0x2A2A, kProtocolConstant));
  peer_.SetKey(0x2A2A);
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(1, 1, 2000, &f));
  gamepeer::LoginRequest r;
  ASSERT_TRUE(gamepeer::ReadLoginRequest(f, &r));
  // The request must carry exactly what the soft keyboard put in the caption.
  EXPECT_EQ(r.password, expected);
}

// Result 22 opens the password change with state 4. The old password is compared with the one
// OpenPanel typed, so a wrong one is refused without asking the server.
TEST_F(Account, ARefusedLoginChangesThePasswordOrCancelsBackToThePanel) {
  Connect();
  ASSERT_TRUE(AwaitFrame(1, 1, 2000));
  peer_.Send(1, 2, gamepeer::LoginResult(22));
  ASSERT_TRUE(StepUntil([&] { return F("bankpassword1")->open; }));
  EXPECT_EQ(menu_->loginState, 4);
  // Fills the three fields, clicks "ok" and returns the message shown, or an empty string if the
  // form raised none. The text is copied before the box is answered, since the box may not outlive
  // the click.
  auto fill = [&](const char* old, const char* fresh, const char* confirm) {
    C("bankpassword1", "pass")->SetCaption(old, -1);
    C("bankpassword1", "pass1")->SetCaption(fresh, -1);
    C("bankpassword1", "pass2")->SetCaption(confirm, -1);
    ClickOn("bankpassword1", "ok");
    MsgBox* box = SafeLockPassMenu::Login()->messageBox();
    std::string text = box ? box->text() : "";
    if (box) ClickOn("messagebox", "queding"), Step();
    return text;
  };
  // The new password and its confirmation differ here too, yet the message is about the old one:
  // that check comes first.
  EXPECT_EQ(fill("demo", "bad!", "x"), "原密码输入有误,请重填写");
  EXPECT_STREQ(C("bankpassword1", "pass")->Caption(), "");
  EXPECT_EQ(fill("demo1234", "new_pass1", "new_pass2"), "两次密码输入不同,请重填写");
  // No message means the form accepted the input and sent it.
  EXPECT_EQ(fill("demo1234", "new-pass1", "new-pass1"), "");
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(1, 9, 2000, &f));
  gamepeer::LoginPasswordChange change;
  ASSERT_TRUE(gamepeer::ReadLoginPasswordChange(f, &change));
  EXPECT_EQ(change.account, "demo");
  EXPECT_EQ(change.oldPassword, "demo1234");
  EXPECT_EQ(change.newPassword, "new-pass1");
  EXPECT_FALSE(F("bankpassword1")->open);
  EXPECT_STREQ(C("bankpassword1", "pass1")->editBuffer, "");
  peer_.Send(1, 2, gamepeer::LoginResult(23));
  EXPECT_TRUE(ShowsMessage("提示/密码修改成功，请重新登陆"));
  ClickOn("messagebox", "queding");  // the box holds the interface until answered
  // A second refusal, cancelled: nothing is sent and the panel comes back.
  peer_.Send(1, 2, gamepeer::LoginResult(24));
  ASSERT_TRUE(StepUntil([&] { return F("bankpassword1")->open; }));
  EXPECT_TRUE(ShowsMessage("错误/密码修改失败，请重新修改"));
  ClickOn("messagebox", "queding");
  ClickOn("bankpassword1", "cannel");
  ASSERT_TRUE(StepUntil([&] { return !F("bankpassword1")->open; }));
  EXPECT_EQ(menu_->loginState, 0);
  EXPECT_TRUE(F("land")->open);
  // The earlier change frame was already taken by its own wait, so only a new one could end this
  // early. The wait is kept short because it has to run out for the test to pass.
  EXPECT_FALSE(AwaitFrame(1, 9, 200));
}

}  // namespace

namespace {

// The game's side: frames of main 145 reach the player's safe lock as the
// game stage's handler chain hands them on.
class SafeLockInGame : public logintest::Login {
 protected:
  // The base comes first, as it creates the network client and the player used here. The game's
  // account windows need no TearDown of their own; the base's frees them.
  void SetUp() override {
    Login::SetUp();
    InitGameAccountWindows();
    LogIn({{7, "甲", 1, 0, 25, 1, 1, 4000, 0}});
  }
  // Stands in for Step once the character is in the game: the login menu is not updated, and the
  // frames go to the safe lock instead. The windows are updated last, so they see what the frames
  // changed.
  void GameStep() {
    desk_.Frame();
    g_tcpClient->flipPackets();
    // Runs until the queue is empty. Each popped frame belongs to the caller and is freed after
    // the handler has read it.
    while (uint8_t* frame = g_tcpClient->popPacket()) {
      g_character->safeLock.OnPacket(frame);
      std::free(frame);
    }
    UpdateGameAccountWindows();
  }
  // At least one step comes before the first check. With 1500 rounds of 2 ms sleep it gives up
  // after some three seconds.
  template <typename F>
  bool GameUntil(F cond) {
    for (int i = 0; i < 1500; ++i) {
      GameStep();
      if (cond()) return true;
      usleep(2000);
    }
    return false;
  }
  bool Await(uint8_t main, uint8_t sub, gamepeer::Frame* out = nullptr) {
    // A timeout of 0 only polls the peer, so the game keeps stepping between tries.
    return GameUntil([&] { return peer_.WaitForFrame(main, sub, 0, out); });
  }
  // Like ClickOn, but followed by a game step, so the login menu takes no part.
  void Click(const char* form, const char* name) {
    Component* c = C(form, name);
    desk_.Click(F(form)->x + c->x + 3, F(form)->y + c->y + 3);
    GameStep();
  }
};

TEST_F(SafeLockInGame, LockRowsPasswordPromptAndChange) {
  peer_.Send(145, 2, gamepeer::SafeLockState(1, 0, 0, 0));
  // The first of the four state values belongs to kind 0.
  ASSERT_TRUE(GameUntil([] { return g_character->safeLock.IsLocked(0); }));
  EXPECT_STREQ(C("anquansuo", "slock2")->Caption(), "已锁定，需解锁");
  EXPECT_STREQ(C("anquansuo", "slock3")->Caption(), "未锁定");
  SafeLockMenu::Toggle();
  ASSERT_TRUE(F("anquansuo")->open);
  // A locked kind cannot change; changing the password waits for the unlock.
  Click("anquansuo", "lock1");
  EXPECT_FALSE(g_character->safeLock.IsWanted(0));
  Click("anquansuo", "xiugai");
  // Stops the test here if no line was written, as back() on an empty list is undefined.
  ASSERT_FALSE(ChatSystem::SystemLines().empty());
  EXPECT_EQ(ChatSystem::SystemLines().back().kind, 5);
  EXPECT_EQ(ChatSystem::SystemLines().back().text, "请先解开安全锁");
  EXPECT_FALSE(F("bankpassword1")->open);
  // Unlocking asks the warehouse password; the answer goes out as 145/0, then 74/1.
  Click("anquansuo", "key");
  ASSERT_TRUE(F("enterbox")->open);
  Click("enterbox", "bar");
  desk_.Type("580917");
  GameStep();
  Click("enterbox", "yes");
  gamepeer::Frame f;
  ASSERT_TRUE(Await(145, 0, &f));
  gamepeer::WarehousePassword password;
  ASSERT_TRUE(gamepeer::ReadWarehousePassword(f, &password));
  EXPECT_EQ(password.password, "580917");
  // 20 bytes without a password, as the cancelled prompt below shows, plus its six digits.
  EXPECT_EQ(password.length, 26u);
  EXPECT_TRUE(f.scrambled);
  EXPECT_TRUE(Await(74, 1));
  EXPECT_STREQ(C("enterbox", "bar")->editBuffer, "");
  peer_.Send(145, 2, gamepeer::SafeLockState(0, 0, 0, 0));
  ASSERT_TRUE(GameUntil([] { return !g_character->safeLock.AnyLocked(); }));
  // Rows 1 and 2 are the same kind; "lock" sends each changed kind.
  Click("anquansuo", "lock1");
  Click("anquansuo", "lock2");
  Click("anquansuo", "lock4");
  // Two clicks on the same kind cancel each other, while "lock4" leaves kind 1 wanted.
  EXPECT_FALSE(g_character->safeLock.IsWanted(0));
  EXPECT_TRUE(g_character->safeLock.IsWanted(1));
  Click("anquansuo", "lock");
  EXPECT_FALSE(F("anquansuo")->open);
  gamepeer::SafeLockWanted wanted;
  ASSERT_TRUE(Await(145, 4, &f));
  ASSERT_TRUE(gamepeer::ReadSafeLockWanted(f, &wanted));
  // Kind 0 is sent although its clicks cancelled out, with wanted 0, and before kind 1.
  EXPECT_EQ(wanted.kind, 0u);
  EXPECT_EQ(wanted.wanted, 0);
  ASSERT_TRUE(Await(145, 4, &f));
  ASSERT_TRUE(gamepeer::ReadSafeLockWanted(f, &wanted));
  EXPECT_EQ(wanted.kind, 1u);
  EXPECT_EQ(wanted.wanted, 1);
  // The server asks the password: a cancelled prompt still answers, empty.
  peer_.Send(145, 0, {});
  ASSERT_TRUE(GameUntil([&] { return F("enterbox")->open; }));
  Click("enterbox", "no");
  ASSERT_TRUE(Await(145, 0, &f));
  ASSERT_TRUE(gamepeer::ReadWarehousePassword(f, &password));
  EXPECT_EQ(password.length, 20u);
  EXPECT_EQ(password.password, "");
  // The server opens the password change: 145/1 with both passwords.
  peer_.Send(145, 1, {});
  // The same form as after a refused login, but opened by the safe lock, so its answer goes out as
  // 145/1 and not as 1/9.
  ASSERT_TRUE(GameUntil([&] { return F("bankpassword1")->open; }));
  C("bankpassword1", "pass")->SetCaption("580917", -1);
  C("bankpassword1", "pass1")->SetCaption("secret_2", -1);
  C("bankpassword1", "pass2")->SetCaption("secret_2", -1);
  Click("bankpassword1", "ok");
  gamepeer::SafeLockPasswordChange change;
  ASSERT_TRUE(Await(145, 1, &f));
  ASSERT_TRUE(gamepeer::ReadSafeLockPasswordChange(f, &change));
  EXPECT_TRUE(f.scrambled);
  EXPECT_EQ(change.oldPassword, "580917");
  EXPECT_EQ(change.newPassword, "secret_2");
  EXPECT_TRUE(GameUntil([&] { return !F("bankpassword1")->open; }));
}

}  // namespace
