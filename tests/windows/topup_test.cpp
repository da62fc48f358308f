// The top-up window and the payment reward windows against the scripted
// server and a local payment site: the three amount fields kept in step,
// the order query (its own per request, the account name percent-encoded),
// the payment code written beside the program and shown, the first
// charge's WeChat code asked for only after the Alipay one arrived, the
// claims (65/115, 65/116) and the reward table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/npc/ShouChongJiangLiMenu.h"
#include "client/src/windows/npc/TopUpMenu.h"
#include "platform/fs/path.h"
#include "platform/window/window.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/localservers/LocalServers.h"

namespace {

namespace gp = gamepeer;

std::vector<uint8_t> FileBytes(const char* gamePath) {
  std::ifstream in(plat::fs::ResolvePath(gamePath), std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class PayStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    EnterMapOne();
    ASSERT_NE(TopUp(), nullptr);
    ASSERT_NE(Gifts(), nullptr);
    TopUp()->address = pay_.Url();
    TopUp()->tokenA = "abcd";
    TopUp()->tokenB = "wxyz";
    g_character->accountId = 1001;
    std::snprintf(g_character->accountName, sizeof g_character->accountName, "%s", "玩家 a&b");
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  static TopUpMenu* TopUp() { return TopUpMenu::Instance(); }
  static ShouChongJiangLiMenu* Gifts() { return ShouChongJiangLiMenu::Instance(); }
  Component* Part(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    return f ? f->GetComponent(name) : nullptr;
  }
  std::string Caption(const char* name) { return Part("ChongZhi", name)->Caption(); }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // The payment site's queries once it has n of them (the worker runs on
  // its own; no frame is stepped while waiting).
  std::vector<std::string> QueriesWhen(size_t n) {
    return pay_.WaitForQueries(n - 1, 3000);
  }
  localservers::PayServer pay_;
};

TEST_F(PayStage, TheThreeAmountFieldsFollowWhicheverChanged) {
  TopUpMenu::Reset();
  Form* f = ui_->GetForm("ChongZhi");
  ASSERT_TRUE(f->open);
  EXPECT_EQ(Caption("CZYuanBao"), "1000");
  EXPECT_EQ(TopUp()->amount, 10);
  EXPECT_TRUE(Part("ChongZhi", "TiJiao")->visible);
  EXPECT_FALSE(Part("ChongZhi", "ErWeiMa")->visible);

  // Ingots typed: 1050 are 10 yuan in both yuan fields (whole yuan only).
  Component* ingots = Part("ChongZhi", "CZYuanBao");
  ingots->SetCaption("", -1);
  ui_->SetFocus(ingots);
  desk_.Type("1050");
  Frame();
  ui_->SetFocus(nullptr);
  Frame();
  EXPECT_EQ(Caption("CZYuanBao"), "1050");
  EXPECT_EQ(Caption("CZRMBGai"), "10");
  EXPECT_EQ(Caption("CZRMB"), "10");
  EXPECT_EQ(TopUp()->amount, 10);

  // Each field in turn leads; the other two follow on the next frame.
  struct Case {
    const char* field;
    const char* typed;
    int amount;
    const char* ingots;
    const char* yuan;
    const char* changed;
  } cases[] = {
      {"CZYuanBao", "3000", 30, "3000", "30", "30"},
      {"CZRMBGai", "45", 45, "4500", "45", "45"},
      {"CZRMB", "70", 70, "7000", "70", "70"},
      {"CZRMB", "999999999", 999999999, "99999999900", "999999999", "999999999"},  // nine digits
      {"CZYuanBao", "500", 5, "500", "5", "5"},
  };
  for (const Case& c : cases) {
    Part("ChongZhi", c.field)->SetCaption(c.typed, 1);
    Frame();
    EXPECT_EQ(TopUp()->amount, c.amount) << c.field;
    EXPECT_EQ(Caption("CZYuanBao"), c.ingots) << c.field;
    EXPECT_EQ(Caption("CZRMB"), c.yuan) << c.field;
    EXPECT_EQ(Caption("CZRMBGai"), c.changed) << c.field;
  }
  ClickOn("ChongZhi", "Gou200");
  Frame();
  EXPECT_EQ(Caption("CZRMB"), "200");
  EXPECT_EQ(Caption("CZYuanBao"), "20000");
  EXPECT_EQ(Caption("CZRMBGai"), "200");

  // Below 10 yuan nothing is asked.
  Part("ChongZhi", "CZRMB")->SetCaption("9", 1);
  Frame();
  ChatSystem::ClearSystemLines();
  ClickOn("ChongZhi", "TiJiao");
  ASSERT_FALSE(ChatSystem::SystemLines().empty());
  EXPECT_EQ(ChatSystem::SystemLines().back().text, "金额不能低于10元");
  EXPECT_EQ(ChatSystem::SystemLines().back().kind, 5);
  EXPECT_EQ(TopUp()->FlagOf(TopUpMenu::kTopUp), TopUpMenu::kNone);
  EXPECT_TRUE(Part("ChongZhi", "TiJiao")->visible);
}

TEST_F(PayStage, ASubmittedAmountShowsThePaymentSitesCode) {
  TopUpMenu::Reset();
  ClickOn("ChongZhi", "WeiXin");  // WeChat, then back to Alipay
  EXPECT_EQ(TopUp()->method, 1);
  ClickOn("ChongZhi", "ZhiFuBao");
  EXPECT_EQ(TopUp()->method, 0);
  ClickOn("ChongZhi", "Gou200");
  ClickOn("ChongZhi", "TiJiao");
  EXPECT_TRUE(Part("ChongZhi", "ErWeiMa")->visible);
  EXPECT_TRUE(Part("ChongZhi", "TXTZhiFuBao")->visible);
  EXPECT_FALSE(Part("ChongZhi", "TiJiao")->visible);
  ASSERT_TRUE(FrameUntil([&] { return TopUp()->picture != nullptr; }));
  EXPECT_EQ(TopUp()->picture->width, 148);

  std::vector<std::string> q = pay_.Queries();
  ASSERT_EQ(q.size(), 1u);
  // The account name "玩家 a&b" in GBK, every byte but letters and digits escaped.
  const std::string name = "%CD%E6%BC%D2%20a%26b";
  EXPECT_EQ(q[0].rfind("style=ali&price=200&orderid=u1001t", 0), 0u) << q[0];
  EXPECT_NE(q[0].find("&str1=abcd&str2=wxyz&userid=" + name + "&gtid=5&zid=1"), std::string::npos) << q[0];
  // The code is written beside the program, padded with zeros to 10240 bytes.
  std::vector<uint8_t> file = FileBytes("tmp_pay.jpg");
  const std::string jpeg = localservers::SamplePayJpeg();
  ASSERT_EQ(file.size(), TopUpMenu::kPictureBytes);
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(jpeg.size())), jpeg);
  EXPECT_TRUE(std::all_of(file.begin() + static_cast<long>(jpeg.size()), file.end(), [](uint8_t b) { return b == 0; }));

  // "更改" asks again with the other method; the code is dropped until the new one comes.
  ClickOn("ChongZhi", "WeiXin");
  ClickOn("ChongZhi", "GengGai");
  EXPECT_TRUE(Part("ChongZhi", "TXTWeiXin")->visible);
  ASSERT_TRUE(FrameUntil([&] { return TopUp()->picture != nullptr; }));
  q = pay_.Queries();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].rfind("style=wx&price=200&orderid=u1001t", 0), 0u) << q[1];

  // The mall's top-up button opens the window on the amount entry again.
  ui_->GetForm("ChongZhi")->Close(true);
  ShangchengMenu::Toggle();
  ASSERT_TRUE(AwaitFrame(65, 60, 3000));
  ASSERT_TRUE(Deliver(65, 61, gp::MallVerdictBody(0)));
  ASSERT_TRUE(Deliver(65, 63, {}));
  dir_.Write("Servers.cfg", "[Main]\nFillMoneyURL=x\n");  // the button wants [Main] first
  ClickOn("shangcheng", "chongzhi");
  EXPECT_TRUE(ui_->GetForm("ChongZhi")->open);
  EXPECT_TRUE(Part("ChongZhi", "TiJiao")->visible);
  EXPECT_EQ(Caption("CZRMB"), "10");
}

TEST_F(PayStage, RepliesThatDoNotFitOrLackACommaWriteNothing) {
  // The reply: the text after its first comma, line breaks joined.
  struct Reply {
    std::string reply;
    bool taken;
    std::string text;
  } replies[] = {
      {"ok,QUJD", true, "QUJD"},
      {"ok,QU\r\nJD,x", true, "QUJD,x"},  // the return goes with the byte after it
      {"no comma QUJD", false, ""},
      {"ok," + std::string(10237, 'A'), true, std::string(10237, 'A')},  // 10240 joined
      {"ok," + std::string(10238, 'A'), false, ""},                      // past the text buffer
  };
  for (const Reply& r : replies) {
    std::string text;
    EXPECT_EQ(TopUpMenu::PictureText(r.reply.c_str(), &text), r.taken) << r.reply.size();
    if (r.taken) EXPECT_EQ(text, r.text);
  }
  // The picture: decoded into 10240 zeroed bytes, all written; a bigger one is refused.
  struct Picture {
    std::string text;
    bool written;
    std::string head;
  } pictures[] = {
      {"QUJD", true, std::string("ABC\0", 4)},
      {std::string(13652, 'A') + "QQ==", true, std::string(4, '\0')},  // exactly 10240 bytes
      {std::string(13656, 'A'), false, ""},                           // 10242 bytes
  };
  for (const Picture& p : pictures) {
    std::remove(plat::fs::ResolvePath("tmp_pay.jpg").c_str());
    EXPECT_EQ(TopUpMenu::SavePayQrImage(p.text, "tmp_pay.jpg"), p.written) << p.text.size();
    std::vector<uint8_t> file = FileBytes("tmp_pay.jpg");
    if (!p.written) {
      EXPECT_TRUE(file.empty());
      continue;
    }
    ASSERT_EQ(file.size(), 10240u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), p.head);
  }

  // The worker ignores a reply without a comma: no file, the flag stays asked.
  std::remove(plat::fs::ResolvePath("tmp_pay.jpg").c_str());
  pay_.SetReply("no comma here");
  TopUpMenu::Reset();
  ClickOn("ChongZhi", "TiJiao");
  QueriesWhen(1);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(TopUp()->FlagOf(TopUpMenu::kTopUp), TopUpMenu::kAsked);
  EXPECT_FALSE(plat::fs::FileExists("tmp_pay.jpg"));
  EXPECT_EQ(TopUp()->picture, nullptr);

  // A file that cannot be created raises the error box.
  std::vector<std::string> boxes;
  plat::SetMessageBoxPolicy([&](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
    boxes.push_back(caption + ":" + text);
    return 1;
  });
  EXPECT_FALSE(TopUpMenu::SavePayQrImage("QUJD", "nofolder\\tmp_pay.jpg"));
  plat::SetMessageBoxPolicy(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "错误:创建文件nofolder\\tmp_pay.jpg失败");
}

TEST_F(PayStage, TheFirstChargeAsksForWeChatOnlyAfterAlipayArrived) {
  ASSERT_TRUE(Deliver(64, 31, gp::PaymentValuesBody(500, 200, 0, 0, 1)));
  EXPECT_TRUE(Part("map", "btShouChong")->visible);
  ClickOn("map", "btShouChong");
  Form* f = ui_->GetForm("ShouChongJiangLi");
  ASSERT_TRUE(f->open);
  // Row 0 of the sample table: 20 金创药, one 铁甲, 5 经验丹.
  EXPECT_EQ(std::string(Part("ShouChongJiangLi", "itemnum1")->Caption()), "X20");
  EXPECT_EQ(std::string(Part("ShouChongJiangLi", "itemnum3")->Caption()), "X5");
  EXPECT_EQ(std::string(Part("ShouChongJiangLi", "itemnum4")->Caption()), "");
  EXPECT_TRUE(Part("ShouChongJiangLi", "lingqu")->enabled);

  // The Alipay code is saved while no frame runs: WeChat is not asked yet.
  std::vector<std::string> q = QueriesWhen(1);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].rfind("style=ali&price=30&orderid=Aliu1001t", 0), 0u) << q[0];
  for (int i = 0; i < 1500 && TopUp()->FlagOf(TopUpMenu::kFirstChargeAli) != TopUpMenu::kSaved; ++i) usleep(2000);
  ASSERT_EQ(TopUp()->FlagOf(TopUpMenu::kFirstChargeAli), TopUpMenu::kSaved);
  EXPECT_EQ(pay_.WaitForQueries(1, 50).size(), 1u);
  ASSERT_TRUE(FrameUntil([&] { return Gifts()->wxPicture != nullptr; }));
  EXPECT_NE(Gifts()->aliPicture, nullptr);
  q = pay_.Queries();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].rfind("style=wx&price=30&orderid=Wxu1001t", 0), 0u) << q[1];
  EXPECT_NE(q[1].find("&userid=%CD%E6%BC%D2%20a%26b&gtid=5&zid=1"), std::string::npos) << q[1];

  // The claim is the bare 65/116; the button waits for the next refresh.
  ClickOn("ShouChongJiangLi", "lingqu");
  gp::Frame claim;
  ASSERT_TRUE(AwaitFrame(65, 116, 3000, &claim));
  EXPECT_TRUE(claim.body.empty());
  EXPECT_FALSE(Part("ShouChongJiangLi", "lingqu")->enabled);

  // Claimed: the button goes and the window no longer opens.
  ClickOn("ShouChongJiangLi", "close");
  EXPECT_FALSE(f->open);
  ASSERT_TRUE(Deliver(64, 31, gp::PaymentValuesBody(500, 200, 0, 0, 2)));
  EXPECT_FALSE(Part("map", "btShouChong")->visible);
  ShouChongJiangLiMenu::OpenFirstCharge();
  EXPECT_FALSE(f->open);
}

TEST_F(PayStage, TheRechargeTargetsShowTheNextTargetAndItsClaim) {
  Form* f = ui_->GetForm("KaiFuHuoDong");
  struct Case {
    int paid, index;
    int shownId;
    bool claimable;
    const char* count1;
  } cases[] = {
      {1500, 0, 2, true, "X2"},   // target 1000 reached
      {500, 0, 2, false, "X2"},   // not yet
      {6000, 1, 3, true, "X1"},   // the last target reached, not claimed
      {6000, 2, 3, false, "X1"},  // every target claimed: the last shown, nothing to claim
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Deliver(64, 31, gp::PaymentValuesBody(500, 200, c.paid, c.index, 2)));
    ShouChongJiangLiMenu::OpenTargets();
    ASSERT_TRUE(f->open);
    ASSERT_NE(Gifts()->shownRow, nullptr);
    EXPECT_EQ(Gifts()->shownRow->id, c.shownId) << c.paid << " " << c.index;
    EXPECT_EQ(Part("KaiFuHuoDong", "lingqu")->enabled != 0, c.claimable) << c.paid << " " << c.index;
    EXPECT_EQ(std::string(Part("KaiFuHuoDong", "itemnum1")->Caption()), c.count1);
  }

  ASSERT_TRUE(Deliver(64, 31, gp::PaymentValuesBody(500, 200, 1500, 0, 2)));
  ClickOn("KaiFuHuoDong", "lingqu");
  gp::Frame claim;
  ASSERT_TRUE(AwaitFrame(65, 115, 3000, &claim));
  EXPECT_TRUE(claim.body.empty());
  EXPECT_FALSE(Part("KaiFuHuoDong", "lingqu")->enabled);

  // "充值" leaves for the top-up window.
  ClickOn("KaiFuHuoDong", "gocharge");
  EXPECT_FALSE(f->open);
  EXPECT_TRUE(ui_->GetForm("ChongZhi")->open);
}

TEST(PayGiftConfig, RowsInFileOrderWithTheirDefaults) {
  testsupport::TempDir dir;
  dir.Write("gifts.txt", "[7]\npayval=300\nitem1=1100\nicnt1=4\n[2]\nitem2=1101\n");
  PayGiftConfig& gifts = PayGiftConfig::Instance();
  gifts.Load((dir.path() + "/gifts.txt").c_str());
  ASSERT_EQ(gifts.rows.size(), 2u);
  EXPECT_EQ(gifts.GetRow(0)->id, 7);
  EXPECT_EQ(gifts.GetRow(0)->payval, 300);
  EXPECT_EQ(gifts.GetRow(0)->item[0], 1100);
  EXPECT_EQ(gifts.GetRow(0)->count[0], 4);
  EXPECT_EQ(gifts.GetRow(1)->id, 2);
  EXPECT_EQ(gifts.GetRow(1)->payval, 1000);
  EXPECT_EQ(gifts.GetRow(1)->item[0], 0);
  EXPECT_EQ(gifts.GetRow(1)->item[1], 1101);
  EXPECT_EQ(gifts.GetRow(1)->count[1], 1);
  EXPECT_EQ(gifts.GetRow(2), nullptr);
  EXPECT_EQ(gifts.GetRow(-1), nullptr);
  // A missing file leaves no rows.
  gifts.Load((dir.path() + "/none.txt").c_str());
  EXPECT_TRUE(gifts.rows.empty());
}

}  // namespace
