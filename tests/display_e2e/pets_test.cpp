// The pets in the real client under Xvfb against the sample world's server:
// the three sample pets arrive as the chat word "演示 宠物" brings them (sent
// by the test: xdotool types no Chinese), the pet window lists their icons
// in their colours and shows the first (78/50), whose free points go once by
// themselves (78/44 of 14 bytes), and "参战" summons it (78/14). Then by the
// mouse and the keys: points added to the second pet and "pointyes" (78/44);
// renaming it to its own name sends nothing, "abc" is refused, "abcde" sends
// 78/31 of 24 bytes; a collar dragged from the bag onto the level-85 pet's
// "ico1" and OK send 78/73 {id, serial}; the release box asks for the pet
// shown when it opened though the server took another pet meanwhile and the
// window shows another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/PetForms.h"

namespace {

bool Near(worldrun::Rgb m, int r, int g, int b) {
  return std::abs(m.r - r) < 16 && std::abs(m.g - g) < 16 && std::abs(m.b - b) < 16;
}

int CountFrames(gamepeer::GamePeer& peer, uint8_t sub, size_t size, uint32_t id) {
  int n = 0;
  for (const gamepeer::Frame& f : peer.Received())
    n += f.main == 78 && f.sub == sub && f.body.size() == size && GetU32(f.body.data()) == id ? 1 : 0;
  return n;
}

TEST(Pets, TheWindowListsThePetsAndSummonsTheShownOne) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  gamepeer::PetScene scene;
  scene.Give(&w.peer, 7);
  const std::vector<gamepeer::PetRecord> pets = gamepeer::PetScene::SamplePets(7);
  const int x0 = sampledata::kSuicongX, y0 = sampledata::kSuicongY;
  const int colours[3][3] = {{220, 60, 60}, {60, 200, 80}, {60, 90, 220}};
  ASSERT_TRUE(s.WaitFor([&] {
    for (int i = 0; i < 3; ++i) {
      const worldrun::Rgb m = s.At(x0 + sampledata::SuicongEntryX(i + 1) + 16, y0 + sampledata::SuicongEntryY(i + 1) + 16);
      if (!Near(m, colours[i][0], colours[i][1], colours[i][2])) return false;
    }
    return true;
  })) << w.client->Stderr();
  // The fourth place is empty: no icon colour there.
  const worldrun::Rgb empty = s.At(x0 + sampledata::SuicongEntryX(4) + 16, y0 + sampledata::SuicongEntryY(4) + 16);
  for (const auto& c : colours) EXPECT_FALSE(Near(empty, c[0], c[1], c[2]));

  // The first pet is shown: the server hears of it, and its five points go by themselves, once.
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 44 && f.body.size() == 14 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));

  // "参战": 78/14 for the shown pet.
  s.Click(x0 + 10 + 20, y0 + 246 + 9);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 14 && f.body.size() == 4 && GetU32(f.body.data()) == pets[0].id;
  }, 5000));
  EXPECT_EQ(CountFrames(w.peer, 50, 4, pets[1].id), 0);

  // The second pet: two points on the second attribute by hand, then "pointyes".
  auto click = [&](int x, int y) { s.Click(x0 + x, y0 + y); };
  click(sampledata::SuicongEntryX(2) + 16, sampledata::SuicongEntryY(2) + 16);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[1].id;
  }, 5000)) << "the second pet is not shown";
  click(10 + 30, 270 + 9);  // "shuxing": the attribute panel
  // "add2" shows once the panel is open: the button's face appears there.
  const int addX = sampledata::kPetAddButtonX, addY = sampledata::PetAddButtonY(2);
  const worldrun::Rgb closedPanel = s.Mean(x0 + addX, y0 + addY, 18, 18);
  ASSERT_TRUE(s.WaitForChange(x0 + addX, y0 + addY, 18, 18, closedPanel, 5000)) << "no attribute panel";
  click(addX + 9, addY + 9);
  click(addX + 9, addY + 9);
  click(sampledata::kPetPointsX + 22, sampledata::kPetPointYesY + 9);  // "pointyes"
  gamepeer::PetRequest points;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return gamepeer::ReadPetRequest(f, &points) && points.sub == 44 && points.petId == pets[1].id;
  }, 5000)) << w.client->Stderr();
  EXPECT_EQ(points.bodySize, 14u);
  EXPECT_EQ(points.points[1], 2);
  EXPECT_EQ(points.points[0] + points.points[2] + points.points[3] + points.points[4], 0);

  // Renaming: the input box over the middle of the screen, focused, holding the pet's name.
  auto renames = [&] {
    int n = 0;
    for (const gamepeer::Frame& f : w.peer.Received()) n += f.main == 78 && f.sub == 31 ? 1 : 0;
    return n;
  };
  const int boxX = 250 + 10, boxY = 230 + 50;  // "enterbox_bar"
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noBox = s.Mean(boxX, boxY, 280, 18);
  auto rename = [&](const std::string& typed) {
    click(10 + 46 * 4 + 22, 246 + 9);  // "rename"
    ASSERT_TRUE(s.WaitForChange(boxX, boxY, 280, 18, noBox, 5000)) << "no rename box";
    if (!typed.empty()) {
      s.Run("xdotool key --delay 80 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
      s.Type(typed);
    }
    s.Run("xdotool key Return");
    ASSERT_TRUE(s.WaitFor([&] {
      const worldrun::Rgb m = s.Mean(boxX, boxY, 280, 18);
      return std::abs(m.r - noBox.r) + std::abs(m.g - noBox.g) + std::abs(m.b - noBox.b) < 6;
    }, 5000)) << "the rename box stayed";
  };
  rename("");  // its own name
  rename("abc");  // too short: refused (the notice's text is the windows test's)
  // Neither went out; a good name does, in 24 bytes.
  ASSERT_NO_FATAL_FAILURE(rename("abcde"));
  gamepeer::PetRequest renamed;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return gamepeer::ReadPetRequest(f, &renamed) && renamed.sub == 31;
  }, 5000)) << w.client->Stderr();
  EXPECT_EQ(renames(), 1) << "the same name or \"abc\" went out";
  EXPECT_EQ(renamed.petId, pets[1].id);
  EXPECT_EQ(renamed.bodySize, 24u);
  EXPECT_EQ(renamed.name, "abcde");

  // Equipment: the third pet (level 85) shown and its equipment window open,
  // a collar dragged from the bag onto "ico1" asks first; OK sends 78/73 {id, serial}.
  click(sampledata::SuicongEntryX(3) + 16, sampledata::SuicongEntryY(3) + 16);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return f.main == 78 && f.sub == 50 && f.body.size() == 4 && GetU32(f.body.data()) == pets[2].id;
  }, 5000)) << "the third pet is not shown";
  const int qx = x0 + 304 + 10, qy = y0 + 6 + 10;  // "cwzhuangbei_ico1"
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noEquip = s.Mean(qx, qy, 32, 32);
  click(74 + 30, 270 + 9);  // "cwitem"
  ASSERT_TRUE(s.WaitForChange(qx, qy, 32, 32, noEquip, 5000)) << "no equipment window";
  constexpr uint32_t kCollar = 47600;
  gamepeer::WireItem collar;
  collar.serial = kCollar, collar.templateId = 55301, collar.cell = 19, collar.count = 1;
  ASSERT_TRUE(w.peer.Send(73, 1, gamepeer::ItemRecords({collar})));
  const int cx = sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, 20) + 16;
  const int cy = sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, 20) + 16;
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noBag = s.Mean(cx - 8, cy - 8, 16, 16);
  bool bagShown = false;
  for (int attempt = 0; attempt < 3 && !bagShown; ++attempt) {
    s.Tap("b");
    bagShown = s.WaitForChange(cx - 8, cy - 8, 16, 16, noBag, 10000);
  }
  ASSERT_TRUE(bagShown) << "no bag";
  gamepeer::PetRequest equipped;
  const int okX = 250 + 51, okY = 230 + 100;  // style 2 puts "queding" at 51
  bool sent = false;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
    s.Drag(cx, cy, qx + 16, qy + 16);
    s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 5000);  // the question
    s.Click(okX + 40, okY + 9);
    sent = worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
      return gamepeer::ReadPetRequest(f, &equipped) && equipped.sub == 73;
    }, 5000);
  }
  ASSERT_TRUE(sent) << w.client->Stderr();
  EXPECT_EQ(equipped.petId, pets[2].id);
  EXPECT_EQ(equipped.serial, kCollar);
  EXPECT_EQ(equipped.bodySize, 8u);
  for (int attempt = 0; attempt < 3 && bagShown; ++attempt) {
    s.Tap("b");
    bagShown = !s.WaitFor([&] {
      const worldrun::Rgb m = s.Mean(cx - 8, cy - 8, 16, 16);
      return std::abs(m.r - noBag.r) + std::abs(m.g - noBag.g) + std::abs(m.b - noBag.b) < 6;
    }, 10000);
  }
  ASSERT_FALSE(bagShown) << "the bag stayed";

  // Release: the second pet shown, "fangsheng"; while the box is open the
  // server takes the third pet and the window shows the first; OK still asks for the second.
  const int shownSecond = CountFrames(w.peer, 50, 4, pets[1].id);
  click(sampledata::SuicongEntryX(2) + 16, sampledata::SuicongEntryY(2) + 16);
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gamepeer::Frame>&) {
    return CountFrames(w.peer, 50, 4, pets[1].id) > shownSecond;
  }, 5000)) << "the second pet is not shown";
  const int shownFirst = CountFrames(w.peer, 50, 4, pets[0].id);
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb noOk = s.Mean(okX, okY, 80, 18);
  click(10 + 46 * 2 + 22, 246 + 9);  // "fangsheng"
  ASSERT_TRUE(s.WaitForChange(okX, okY, 80, 18, noOk, 5000)) << "no release box";
  std::vector<uint8_t> gone(4);
  PutU32(gone.data(), pets[2].id);
  ASSERT_TRUE(w.peer.Send(78, 25, gone));
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gamepeer::Frame>&) {
    return CountFrames(w.peer, 50, 4, pets[0].id) > shownFirst;
  }, 5000)) << "the window did not move to the first pet";
  s.Click(okX + 40, okY + 9);
  gamepeer::PetRequest release;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gamepeer::Frame& f) {
    return gamepeer::ReadPetRequest(f, &release) && release.sub == 25;
  }, 5000)) << w.client->Stderr();
  EXPECT_EQ(release.petId, pets[1].id);
  EXPECT_EQ(release.bodySize, 4u);
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
