// A mail written as a player writes one, in the real client under Xvfb
// against the sample world's server: the bag's carrier pigeon opens the
// writing window, whose fields and attachment slots show where they are;
// the player types the title, the recipient and the body, drags a sword
// from the bag into the first slot and sends: the server receives the mail
// with its body and the sword.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/SocialMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/SocialForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

constexpr uint32_t kSword = 9031;  // a 长剑 put into the bag's cell 14
constexpr int kPigeonCell = 41;    // the carrier pigeon's cell (slot 40)

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 14 && std::abs(p.g - g) < 14 && std::abs(p.b - b) < 14; }
int BagX(int n) { return sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, n) + 16; }
int BagY(int n) { return sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, n) + 16; }
// A point of the writing window "readsend".
int MailX(int x) { return sampledata::kMailWriteX + x; }
int MailY(int y) { return sampledata::kMailWriteY + y; }

TEST(Mail, APlayerWritesAMailWithABodyAndAnAttachmentAndSendsIt) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  gp::WireItem sword;
  sword.serial = kSword, sword.templateId = 1001, sword.cell = 13, sword.count = 1;
  sword.durability = sword.maxDurability = 4000;
  // The carrier pigeon the demo's server puts into the bag on entering.
  gp::WireItem pigeon;
  pigeon.serial = 9120, pigeon.templateId = 1120, pigeon.cell = kPigeonCell - 1;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords({sword, pigeon})));
  ASSERT_TRUE(w.Settle());

  // The bag key opens the bag: its grid's frames at the pigeon's cell.
  auto bagShown = [&] { return Near(s.At(BagX(1) - 17, BagY(1)), 90, 80, 60); };
  for (int attempt = 0; attempt < 3 && !(s.Shot() && bagShown()); ++attempt) {
    s.Tap("b");
    s.WaitFor(bagShown, 10000);
  }
  ASSERT_TRUE(bagShown()) << "no bag";

  // A double click on the pigeon opens the writing window: the rims of its
  // body field and of its six attachment slots show on the empty window.
  // (The fields' wells have a light rim, the slots' the sample's gold frame.)
  auto rim = [&](int x, int y) { return Near(s.At(x, y), 150, 132, 96); };
  auto gold = [&](int x, int y) { return Near(s.At(x, y), 200, 160, 80); };
  auto writing = [&] {
    bool slots = true;
    for (int i = 0; i < 6; ++i) slots = slots && gold(MailX(10 + 40 * i), MailY(230 + 17));
    return slots && rim(MailX(10), MailY(76 + 60)) && rim(MailX(10 + 200), MailY(76));
  };
  ASSERT_TRUE(s.DoubleClickUntil(BagX(kPigeonCell), BagY(kPigeonCell), [&] { return s.WaitFor(writing, 5000); }))
      << "no writing window with its body field and slots in sight";

  // Title, recipient and body, each typed into its field after a click on it.
  const size_t from = w.peer.Received().size();
  s.Click(MailX(54 + 20), MailY(30 + 9));
  s.Type("Sword");
  s.Click(MailX(54 + 20), MailY(52 + 9));
  s.Type("Ann");
  s.Click(MailX(10 + 40), MailY(76 + 20));
  s.Type("Take this sword");

  // The sword dragged from the bag into the first slot: its icon fills the
  // slot's dark face.
  const Rgb empty = s.At(MailX(10 + 17), MailY(230 + 17));
  ASSERT_TRUE(s.Drag(BagX(14), BagY(14), MailX(10 + 17), MailY(230 + 17)));
  EXPECT_TRUE(s.WaitFor([&] { return s.At(MailX(10 + 17), MailY(230 + 17)) != empty; }, 10000))
      << "the sword is not in the slot";

  // "发送", then "确定" of the question: the server has the mail.
  s.Click(MailX(300 + 25), MailY(270 + 8));
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 10000)) << "no question before sending";
  gp::SentMail sent;
  bool got = false;
  for (int attempt = 0; attempt < 3 && !got; ++attempt) {
    s.Click(250 + 51 + 40, 230 + 100 + 10);
    got = worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadSentMail(f, &sent); }, 5000);
  }
  ASSERT_TRUE(got) << "no mail sent; the server heard" << worldrun::Heard(w.peer, from);
  EXPECT_EQ(sent.recipientName, "Ann");
  EXPECT_EQ(sent.title, "Sword");
  EXPECT_EQ(sent.body, "Take this sword");
  EXPECT_EQ(sent.slots[0], kSword);
  EXPECT_EQ(sent.itemCount, 1u);
}

}  // namespace
