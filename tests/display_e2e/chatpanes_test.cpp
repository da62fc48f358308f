// The chat panes of the real client under Xvfb: the server's lines of
// several channels show in the main pane in their channel colours with
// their badges and an emote drawn inside a line, a system line in the
// system pane above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/sampledata/ChatForms.h"

namespace {

using worldrun::Rgb;

// The panes on the screen: right of the scroll bars, the main pane from the
// top of "up" less 3, the system pane 93 pixels higher.
constexpr int kPaneLeft = sampledata::kChatFormX + 2 + 12 + 5;
constexpr int kMainTop = sampledata::kChatFormY + sampledata::kChatOneRowShift + sampledata::kChatUpY - 3;
constexpr int kSystemTop = kMainTop - 90;

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 14 && std::abs(p.g - g) < 14 && std::abs(p.b - b) < 14; }

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, int r, int g, int b) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Near(s.At(x, y), r, g, b) ? 1 : 0;
  return n;
}

void SendLine(gamepeer::GamePeer& peer, uint8_t channel, uint32_t sender, const char* name, const std::string& text) {
  gamepeer::ChatLine line;
  line.channel = channel;
  line.country = 1;
  line.senderId = sender;
  line.senderName = name;
  line.text = text;
  peer.Send(68, 2, gamepeer::ChatLineBody(line));
}

TEST(ChatPanes, LinesOfSeveralChannelsAndAnEmoteShowInTheirPanes) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;

  // Country (default colour 255,195,198), team (173,170,255), world
  // (255,255,170) with the first emote of "emote.ini" inside its text, and
  // a system line (249,129,147). The system pane is sampled down to the
  // main pane's top: the world's level tip may already hold its first row.
  SendLine(w.peer, 0, 6001, "Bob", "country line for everyone");
  SendLine(w.peer, 2, 6002, "Cid", "team line to the party");
  SendLine(w.peer, 6, 6003, "Dee", std::string("world \x04\x01 smile for all"));
  SendLine(w.peer, 7, 0, "", "system line shown above");
  auto shown = [&] {
    return CountIn(s, kPaneLeft, kMainTop, 366, 94, 255, 195, 198) > 20 &&
           CountIn(s, kPaneLeft, kMainTop, 366, 94, 173, 170, 255) > 20 &&
           CountIn(s, kPaneLeft, kMainTop, 366, 94, 255, 255, 170) > 20 &&
           CountIn(s, kPaneLeft, kSystemTop, 366, 90, 249, 129, 147) > 20;
  };
  ASSERT_TRUE(s.WaitFor(shown, 60000)) << w.client->Stderr();
  // The world line's badge for country 1 and the emote: the first sample
  // face is (173,217,91), scaled into 16 x 16.
  EXPECT_GT(CountIn(s, kPaneLeft, kMainTop, 366, 94, 173, 217, 91), 40);
  EXPECT_GT(CountIn(s, kPaneLeft, kMainTop, 366, 94, 220, 60, 60), 40);
  // The players' lines stay out of the system pane.
  EXPECT_LT(CountIn(s, kPaneLeft, kSystemTop, 366, 90, 173, 170, 255), 5);
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
