// The chat in the real client under Xvfb: lines typed with xdotool reach the
// server on their channels (the world channel only with its price), the
// server's echo of a whisper and the answer of the player whispered are kept
// in the partner's history file, and the player's team invitation is
// accepted in its box. Her name in the main pane answers the mouse: SHIFT
// and a left press start a whisper to her, a right press opens the name
// menu, whose "fuzhi" puts her name on the desktop's clipboard and whose
// "enemy" asks the server to block her.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/sampledata/ChatForms.h"
#include "tools/sampledata/MapForms.h"
#include "tests/support/BuiltProgram.h"

namespace {

// The invitation box "tishikuang" and its "yes" button (the sample forms).
constexpr int kBoxX = 280, kBoxY = 220, kYesX = 40, kYesY = 64;
// The main pane: right of the main scroll bar of "chat", 94 pixels high.
constexpr int kPaneX = sampledata::kChatFormX + 19,
              kPaneY = sampledata::kChatFormY + sampledata::kChatOneRowShift + sampledata::kChatUpY - 3;
bool Whisper(worldrun::Rgb m) { return m.r > 200 && m.g > 90 && m.g < 170 && m.b > 200; }  // (255,130,255)
// The name menu "pop3": 60 x 142, dark inside, its last item "fuzhi" at (4, 123).
constexpr int kMenuH = 142, kFuzhiX = 30, kFuzhiY = 4 + 17 * 7 + 8;

// The senders' names of the whisper lines in the main pane, the last line
// first: a point inside each, from the last shot. A whisper line begins
// with the round whisper badge (14 px), then "[" and the name.
std::vector<std::pair<int, int>> Senders(const worldrun::Screen& s) {
  std::vector<std::pair<int, int>> out;
  for (int yy = kPaneY + 93; yy >= kPaneY + 10; --yy)
    for (int xx = kPaneX; xx < kPaneX + 12; ++xx) {
      if (!Whisper(s.At(xx, yy))) continue;
      // The badge's bottom: its middle row lies 6 px higher.
      int mid = yy - 6, left = kPaneX;
      while (left < kPaneX + 30 && !Whisper(s.At(left, mid))) ++left;
      int right = left;
      while (right < kPaneX + 40 && Whisper(s.At(right, mid))) ++right;
      if (right - left >= 8) out.push_back({right + 11, mid});
      yy -= 14;  // above this badge
      break;
    }
  return out;
}

std::vector<gamepeer::ChatRequest> ChatLines(gamepeer::GamePeer& peer) {
  std::vector<gamepeer::ChatRequest> out;
  for (const gamepeer::Frame& f : peer.Received()) {
    gamepeer::ChatRequest r;
    if (gamepeer::ReadChatRequest(f, &r)) out.push_back(r);
  }
  return out;
}

// The n-th chat line the server gets is a whisper with that text.
void ExpectWhisper(worldrun::WorldRun& w, size_t n, const char* text) {
  ASSERT_TRUE(w.peer.WaitForFrame(68, 1, 15000)) << w.client->Stderr();
  std::vector<gamepeer::ChatRequest> lines = ChatLines(w.peer);
  ASSERT_EQ(lines.size(), n);
  EXPECT_EQ(lines[n - 1].channel, 3);
  EXPECT_EQ(lines[n - 1].text, text);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A right press on a point once the client has drawn frames with the
// pointer there (it reads the pointer once a frame).
void RightPress(worldrun::Screen& s, int x, int y) {
  s.MoveTo(x, y);
  s.WaitForFrames(2);
  s.Run("xdotool click 3");
}

void SendMoney(gamepeer::GamePeer& peer, int32_t money) {
  std::vector<uint8_t> b(4);
  PutU32(b.data(), static_cast<uint32_t>(money));
  peer.Send(73, 5, b);
}

TEST(Chat, TypedLinesGoOutWhispersAreKeptAndNamesAnswerTheMouse) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  SendMoney(w.peer, 10000);
  worldrun::Rgb before = s.Mean(kBoxX + kYesX, kBoxY + kYesY, 60, 16);  // no box yet
  // Enter opens the chat input (unless a refused line left it open); the
  // line goes with the next Enter, taken as typed when pressed. A world line
  // asks first whether to pay for it: the same Enter, let go after the
  // question came up, answers it.
  auto say = [&](const char* text) {
    worldrun::OpenChatInput(s);
    s.Type(text);
    s.Tap("Return");
  };
  say("&hi");
  ASSERT_TRUE(w.peer.WaitForFrame(68, 1, 15000)) << w.client->Stderr();
  ASSERT_EQ(ChatLines(w.peer).size(), 1u);
  EXPECT_EQ(ChatLines(w.peer)[0].channel, 6);
  EXPECT_EQ(ChatLines(w.peer)[0].text, "hi");

  // Below the price the world line stays home.
  SendMoney(w.peer, 500);
  say("&hi");
  say("/Ann hello");
  ASSERT_TRUE(w.peer.WaitForFrame(68, 1, 15000)) << w.client->Stderr();
  std::vector<gamepeer::ChatRequest> lines = ChatLines(w.peer);
  ASSERT_EQ(lines.size(), 2u) << "no second world line";
  EXPECT_EQ(lines[1].channel, 3);
  EXPECT_EQ(lines[1].text, "Ann hello");

  // The echo and Ann's answer show in the main pane in the whisper colour.
  auto pink = [&] {
    int n = 0;
    for (int y = kPaneY; y < kPaneY + 94; ++y)
      for (int x = kPaneX; x < kPaneX + 366; ++x) n += Whisper(s.At(x, y));
    return n;
  };
  ASSERT_TRUE(s.WaitFor([&] { return pink() > 40; })) << "no whisper line in the main pane";
  // The echo and Ann's answer: two entries in her file.
  const std::string fileName = "Chat/Private_" + std::to_string(gamepeer::kChatPlayerId);
  std::string file = w.folder() + "/" + fileName;
  EXPECT_TRUE(w.client->WaitForText(fileName, "[2]", 15000)) << "no second entry in her file";
  std::string text = ReadFile(file);
  std::string golden = ReadFile(std::string(GOLDEN_FOLDER) + "/Private_5001");
  std::regex time("Time = [0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+");
  EXPECT_EQ(std::regex_replace(text, time, "Time = <time>"), golden);

  // Ann then invites the hero to her team: "yes" in the box accepts.
  auto boxShown = [&] {
    worldrun::Rgb m = s.Mean(kBoxX + kYesX, kBoxY + kYesY, 60, 16);
    return m.r != before.r || m.g != before.g || m.b != before.b;
  };
  ASSERT_TRUE(s.WaitFor(boxShown)) << "no invitation box";
  s.Click(kBoxX + kYesX + 30, kBoxY + kYesY + 8);
  gamepeer::Frame answer;
  ASSERT_TRUE(w.peer.WaitForFrame(68, 6, 15000, &answer)) << w.client->Stderr();
  gamepeer::InvitationAnswer a;
  ASSERT_TRUE(gamepeer::ReadInvitationAnswer(answer, &a));
  EXPECT_EQ(a.kind, 1);
  EXPECT_EQ(a.answer, 0);
  EXPECT_EQ(a.inviterId, gamepeer::kChatPlayerId);

  // SHIFT and a left press on Ann's name in her answer: "/Ann " in the input.
  int annX = 0, annY = 0;
  ASSERT_TRUE(s.WaitFor([&] {
    auto names = Senders(s);
    if (names.empty()) return false;
    std::tie(annX, annY) = names[0];
    return true;
  })) << "no name in the main pane";
  s.MoveTo(annX, annY);
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool keydown shift");
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool click 1");
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::ChatInputShown(s); })) << "no input for the whisper";
  s.Run("xdotool keyup shift");
  s.Type("yo");
  s.Run("xdotool key Return");
  ASSERT_NO_FATAL_FAILURE(ExpectWhisper(w, 3, "Ann yo"));

  // Her answer is written to her file as it comes and drawn in the frames
  // after: the last sender's name is read once it has been drawn and stays
  // put over two shots (a shot taken before the line came would point at
  // the line it pushed up).
  auto answered = [&](const char* entry) {
    if (!w.client->WaitForText(fileName, entry, 15000) || !s.WaitForFrames(2)) return false;
    std::pair<int, int> last{-1, -1};
    return s.WaitFor([&] {
      auto names = Senders(s);
      if (names.empty()) return false;
      const bool still = names[0] == last;
      last = names[0];
      if (still) std::tie(annX, annY) = last;
      return still;
    });
  };

  // Ann answers this whisper too (the fourth entry of her file): her answer
  // is the last line now, and a right press on her name opens the name menu
  // at the mouse, kept on the screen.
  ASSERT_TRUE(answered("[4]")) << "no answer to the whisper";
  RightPress(s, annX, annY);
  // Its top at the mouse, or higher where the menu would leave the screen:
  // found by its dark inside right of the items, from the bottom (the
  // name's tooltip covers its top).
  int menuY = -1;
  auto dark = [](worldrun::Rgb m) { return m.r < 40 && m.g < 40 && m.b < 50; };
  auto findMenu = [&] {
    for (int y = std::min(599, annY + kMenuH); y > annY; --y)
      if (dark(s.At(annX + 57, y))) {
        if (!dark(s.Mean(annX + 57, y - 40, 2, 40))) return false;
        menuY = y + 2 - kMenuH;
        return true;
      }
    return false;
  };
  ASSERT_TRUE(s.WaitFor(findMenu)) << "no name menu at the mouse";
  EXPECT_EQ(menuY, std::min(annY, 600 - kMenuH)) << "the menu follows the mouse and stays on the screen";
  auto menuShown = [&] { return dark(s.Mean(annX + 57, menuY + 40, 2, 100)); };
  // "fuzhi" copies her name: pasted with Ctrl+V into a whisper it goes out.
  s.Click(annX + kFuzhiX, menuY + kFuzhiY);
  ASSERT_TRUE(s.WaitFor([&] { return !menuShown(); })) << "the menu stays open";
  ASSERT_TRUE(worldrun::OpenChatInput(s)) << "no chat input";
  s.Type("/");
  // V is held while two frames pass: the game reads the keyboard once a
  // frame, and a loaded machine may let a quick tap fall between two reads.
  s.Run("xdotool keydown ctrl");
  ASSERT_TRUE(s.WaitForFrames(2));
  ASSERT_TRUE(s.Tap("v"));
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool keyup ctrl");
  s.Type(" ok");
  s.Run("xdotool key Return");
  ASSERT_NO_FATAL_FAILURE(ExpectWhisper(w, 4, "Ann ok"));

  // Her answer to it (the sixth entry) is the last line: the name menu's
  // "enemy" asks the server to put her on the block list (64/36, kind 3).
  ASSERT_TRUE(answered("[6]")) << "no answer to the third whisper";
  RightPress(s, annX, annY);
  ASSERT_TRUE(s.WaitFor(findMenu)) << "no name menu for the enemy";
  s.Click(annX + kFuzhiX, menuY + 4 + 17 * 5 + 8);
  gamepeer::Frame relation;
  ASSERT_TRUE(w.peer.WaitForFrame(64, 36, 15000, &relation)) << w.client->Stderr();
  ASSERT_EQ(relation.body.size(), 25u);
  EXPECT_EQ(relation.body[24], 3) << "not the block list";
  EXPECT_STREQ(reinterpret_cast<const char*>(relation.body.data() + 4), "Ann");
  ASSERT_TRUE(s.WaitFor([&] { return !menuShown(); })) << "the menu stays open";

  // The Enter that sent the line gave the keyboard back: M opens the big map.
  EXPECT_TRUE(s.Hold("m", [&] {
    worldrun::Rgb m = s.Mean(sampledata::kBigMapX + sampledata::kBigViewX + 10,
                             sampledata::kBigMapY + sampledata::kBigViewY + 10, 40, 30);
    return m.r + m.g + m.b < 30;
  })) << "no big map after a chat line";
  EXPECT_EQ(ChatLines(w.peer).size(), 4u) << "the key went into the chat";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
