// The chat in the real client under Xvfb: lines typed with xdotool reach the
// server on their channels (the world channel only with its price), the
// server's echo of a whisper and the answer of the player whispered are kept
// in the partner's history file, and the player's team invitation is
// accepted in its box.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/sampledata/ChatForms.h"

namespace {

// The invitation box "tishikuang" and its "yes" button (the sample forms).
constexpr int kBoxX = 280, kBoxY = 220, kYesX = 40, kYesY = 64;
// The main pane: right of the main scroll bar of "chat", 94 pixels high.
constexpr int kPaneX = sampledata::kChatFormX + 19, kPaneY = sampledata::kChatFormY + sampledata::kChatUpY - 3;
bool Whisper(worldrun::Rgb m) { return m.r > 200 && m.g > 90 && m.g < 170 && m.b > 200; }  // (255,130,255)

std::vector<gamepeer::ChatRequest> ChatLines(gamepeer::GamePeer& peer) {
  std::vector<gamepeer::ChatRequest> out;
  for (const gamepeer::Frame& f : peer.Received()) {
    gamepeer::ChatRequest r;
    if (gamepeer::ReadChatRequest(f, &r)) out.push_back(r);
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void SendMoney(gamepeer::GamePeer& peer, int32_t money) {
  std::vector<uint8_t> b(4);
  PutU32(b.data(), static_cast<uint32_t>(money));
  peer.Send(73, 5, b);
}

TEST(Chat, TypedLinesGoOutAndWhispersAreKeptInTheirFile) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  SendMoney(w.peer, 10000);
  worldrun::Rgb before = s.Mean(kBoxX + kYesX, kBoxY + kYesY, 60, 16);  // no box yet
  // Enter opens the chat input; the line goes with the next Enter.
  auto say = [&](const char* text) {
    s.Run("xdotool keydown Return sleep 0.4 keyup Return sleep 0.3");
    s.Run(std::string("xdotool type --delay 60 '") + text + "'");
    s.Run("xdotool sleep 0.2 keydown Return sleep 0.4 keyup Return");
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
  std::string file = w.folder() + "/Chat/Private_" + std::to_string(gamepeer::kChatPlayerId);
  std::string text;
  for (int i = 0; i < 150 && (text = ReadFile(file)).find("[2]") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
