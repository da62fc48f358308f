// The reconnector against the scripted game server: its states, the
// re-login layout, giving up and retrying.
#include <gtest/gtest.h>
#include <unistd.h>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"

namespace {

// Drives a Reconnector over real loopback connections to a GamePeer that the tests script frame by
// frame. SetUp starts the peer first because the line needs its port; a test then calls Start,
// lets Greet answer each attempt up to the re-login request, and sends the login result itself.
// Progress is read by polling GetState and from the tips that the hook records. The
// ReconnectLineStep test uses no fixture and checks address and port storage alone.
class Reconnect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Start());
    ASSERT_NE(INetClientMgr::init(kProtocolConstant, nullptr), nullptr);
    r_ = new Reconnector();
    Reconnector::Hooks h;
    h.showTip = [](const char* name, bool) { tips().push_back(name); };
    h.settingsByte = [] { return static_cast<uint8_t>(50); };
    r_->SetHooks(h);
    r_->SetLine("127.0.0.1", peer_.port());
    r_->SetAccount("demo", "demo1234");
    r_->SetCharacter(1001, 8);
    // The list is static and outlives each fixture, so an earlier test's tips would break the
    // whole-list comparisons.
    tips().clear();
  }
  void TearDown() override {
    delete r_;
    INetClientMgr::uninit();
    peer_.Stop();
  }
  static std::vector<std::string>& tips() {
    static std::vector<std::string> t;
    return t;
  }
  // Polls about once a millisecond, so a state that comes and goes between two polls is missed:
  // wait only for states that last until the peer acts.
  bool StateBecomes(int state, int ms = 20000) {
    for (int i = 0; i < ms; ++i) {
      if (r_->GetState() == state) return true;
      usleep(1000);
    }
    return false;
  }
  // The server side of one attempt up to the re-login request. Each attempt
  // is a new connection: the greeting must not go to the one before it.
  void Greet(gamepeer::ReloginRequest* out) {
    ASSERT_TRUE(StateBecomes(Reconnector::kAwaitGreeting));
    // greeted_ is the number of connections already answered: on the second attempt it is 1, and
    // the loop waits for the count to reach 2.
    for (int i = 0; i < 20000 && peer_.connectionCount() == greeted_; ++i) usleep(1000);
    ASSERT_GT(peer_.connectionCount(), greeted_);
    greeted_ = peer_.connectionCount();
    ASSERT_TRUE(peer_.WaitConnected(2000));
    // The greeting itself goes out under the initial key and carries 0x1111, so the peer may
    // change to that key only after sending it.
    peer_.SetKey(kInitialKey);
    peer_.Send(1, 0, gamepeer::Greeting(0x1111, kProtocolConstant));
    peer_.SetKey(0x1111);
    ASSERT_TRUE(StateBecomes(Reconnector::kAwaitLogin));
    gamepeer::Frame f;
    ASSERT_TRUE(peer_.WaitForFrame(1, 1, 2000, &f));
    ASSERT_TRUE(gamepeer::ReadReloginRequest(f, out));
  }
  gamepeer::GamePeer peer_;
  int greeted_ = 0;
  Reconnector* r_ = nullptr;
};

TEST_F(Reconnect, RelogsInWithItsLayoutAndARefusedListGivesUpAtOnce) {
  r_->Start();
  gamepeer::ReloginRequest login;
  Greet(&login);
  EXPECT_EQ(login.account, "demo");
  EXPECT_EQ(login.password, "demo1234");
  EXPECT_EQ(login.constant, kProtocolConstant);
  EXPECT_EQ(login.zero, 0u);
  EXPECT_EQ(login.allOnes, 0xFFFFFFFFu);
  EXPECT_EQ(login.settingsByte, 50);
  peer_.Send(1, 2, gamepeer::LoginResult(9));
  ASSERT_TRUE(StateBecomes(Reconnector::kAwaitCharList));
  ASSERT_TRUE(peer_.WaitForFrame(64, 4, 2000));
  peer_.Send(64, 5, {});
  ASSERT_TRUE(StateBecomes(Reconnector::kGivenUp));
  EXPECT_EQ(r_->retries(), 0);
  EXPECT_EQ(tips(), (std::vector<std::string>{"reconnect_ing", "reconnect_fail"}));
}

TEST_F(Reconnect, TenRefusedLoginsRetryThenGiveUp) {
  r_->Start();
  // The bound is inclusive: the first attempt plus kMaxRetries retries, the last refusal being the
  // one that gives up.
  for (int attempt = 0; attempt <= Reconnector::kMaxRetries; ++attempt) {
    gamepeer::ReloginRequest login;
    Greet(&login);
    peer_.Send(1, 2, gamepeer::LoginResult(1, 3));
    // A refused login is retried: the next Greet waits for its new connection.
  }
  ASSERT_TRUE(StateBecomes(Reconnector::kGivenUp));
  EXPECT_EQ(r_->retries(), 0);
}

TEST_F(Reconnect, WithoutALineItFailsAtOnceAndResetForgetsNothingButTheState) {
  r_->SetLine("", 0);
  r_->Start();
  // Read without waiting, so giving up has to happen inside Start itself.
  EXPECT_EQ(r_->GetState(), Reconnector::kGivenUp);
  EXPECT_EQ(tips(), (std::vector<std::string>{"reconnect_ing", "reconnect_fail"}));
  r_->Reset();
  EXPECT_EQ(r_->GetState(), Reconnector::kIdle);
  EXPECT_TRUE(r_->hasPassword());
  r_->ForgetPassword();
  EXPECT_FALSE(r_->hasPassword());
}

TEST(ReconnectLineStep, KeepsAtMostFifteenCharactersAlwaysTerminated) {
  ReconnectLineStep step;
  EXPECT_FALSE(step.HasLine());
  EXPECT_STREQ(step.address(), "");
  EXPECT_EQ(step.port(), 0);
  struct Case {
    const char* given;
    int32_t port;
    const char* kept;
    bool has;
  } cases[] = {
      {"127.100.100.100", 7000, "127.100.100.100", true},
      {"10.1.2.3", 7001, "10.1.2.3", true},  // a shorter one leaves nothing of the longer
      {"192.168.100.100:7002", 7002, "192.168.100.100", true},
      {"10.1.2.3", 0, "10.1.2.3", false},
      {nullptr, 7003, "", false},
      {"", 7004, "", false},
  };
  for (const Case& c : cases) {
    step.SetLine(c.given, c.port);
    EXPECT_STREQ(step.address(), c.kept) << (c.given ? c.given : "null");
    // A fifteen-character address such as the first row's fills the buffer up to its terminator.
    EXPECT_EQ(step.address()[ReconnectLineStep::kAddressSize - 1], 0);
    EXPECT_EQ(step.port(), c.port);
    EXPECT_EQ(step.HasLine(), c.has) << (c.given ? c.given : "null");
  }
}

}  // namespace
