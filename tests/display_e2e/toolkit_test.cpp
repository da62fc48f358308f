// The real client on the sample data under Xvfb: the toolkit's sample form
// shows its controls; xdotool types into an edit box and holds a button down.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
// WaitFor drops screenshots of another size, and At and FindForm index by these numbers, so they
// must match the virtual screen's size.
constexpr int kW = 1024, kH = 768;

struct Rgb {
  int r, g, b;
};

class Session {
 public:
  explicit Session(const std::string& display) : display_(display) {}
  // True only when the shell reports exit status 0. The DISPLAY prefix covers just the first
  // command of a compound line.
  bool Run(const std::string& command) const {
    return std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::vector<Rgb> Shot() const {
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgb(display_);
    std::vector<Rgb> px;
    // Three bytes make a pixel; the bound i + 2 leaves out an incomplete one at the end.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) px.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return px;
  }
  // Takes screenshots until the predicate holds (10 s at most).
  bool WaitFor(const std::function<bool(const std::vector<Rgb>&)>& ok, std::vector<Rgb>* last) const {
    // The sleeps add up to 10 s; the time the screenshots take comes on top.
    for (int i = 0; i < 100; ++i) {
      *last = Shot();
      // The size is tested first, so a predicate may index any pixel of the screen without
      // checking. After a timeout *last still holds the final shot.
      if (last->size() == static_cast<size_t>(kW * kH) && ok(*last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  std::string display_;
};

bool Near(Rgb a, Rgb b, int t) { return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t; }
// Rows lie one after another: (2, 1) is index 1 * 1024 + 2 = 1026. Nothing checks the range.
Rgb At(const std::vector<Rgb>& px, int x, int y) { return px[static_cast<size_t>(y) * kW + x]; }

// The form's top-left corner: the first pixel of its gold frame.
bool FindForm(const std::vector<Rgb>& px, int* fx, int* fy) {
  // The form is 360 x 260, and its opposite corner must be gold too, so a lone gold pixel does not
  // match. The limits keep that corner on the screen: the last x is 663, and 663 + 359 = 1022.
  for (int y = 0; y < kH - 260; ++y)
    for (int x = 0; x < kW - 360; ++x)
      if (Near(At(px, x, y), {200, 160, 80}, 6) && Near(At(px, x + 359, y + 259), {200, 160, 80}, 6)) {
        *fx = x, *fy = y;
        return true;
      }
  return false;
}

int CountNear(const std::vector<Rgb>& px, int x0, int y0, int w, int h, Rgb colour) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Near(At(px, x, y), colour, 8);
  return n;
}

TEST(Toolkit, FormTakesClicksAndTypedTextUnderAnXServer) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  Session s(x.display());
  char tmpl[] = "/tmp/tessaly-toolkit-run-XXXXXX";
  // mkdtemp writes the folder's name over the X's, so tmpl has to be a writable array.
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run).c_str()), 0);
  {
    testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "TESSALY_TOOLKIT_SAMPLE=1",
                                      "PLAT_MESSAGEBOX_ANSWER=yes"});
    ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
    // The login screen is revealed before it takes clicks.
    ASSERT_TRUE(testsupport::WaitForStderrCount(client, "stage transition over\n", 1)) << client.Stderr();
    std::vector<Rgb> px;
    int fx = 0, fy = 0;
    ASSERT_TRUE(s.WaitFor([&](const std::vector<Rgb>& p) { return FindForm(p, &fx, &fy); }, &px)) << "no form shown";
    // Its controls: the list's rows (the form's components, "title" first) and the empty bar.
    EXPECT_GT(CountNear(px, fx + 20, fy + 120, 150, 16, {219, 201, 141}), 0) << "no list text";
    const Rgb white{255, 255, 255};
    // With no white here at the start, the white pixels counted after typing can only come from
    // the text.
    EXPECT_EQ(CountNear(px, fx + 22, fy + 40, 146, 18, white), 0) << "the edit box starts empty";

    // The click lands inside the edit box and gives it the keyboard before the typing starts.
    s.Run("xdotool mousemove " + std::to_string(fx + 60) + " " + std::to_string(fy + 48) + " click 1");
    s.Run("xdotool type --delay 30 hello");
    ASSERT_TRUE(s.WaitFor([&](const std::vector<Rgb>& p) { return CountNear(p, fx + 22, fy + 40, 146, 18, white) > 40; },
                          &px))
        << "typed text not shown";
    int okX = fx + 190, okY = fy + 38;
    std::vector<Rgb> released;
    s.Run("xdotool mousemove " + std::to_string(okX + 5) + " " + std::to_string(okY + 20));
    // The predicate accepts the first full-sized shot. The pointer is already on the button, so
    // the later comparison shows the press and not the pointer's arrival.
    ASSERT_TRUE(s.WaitFor([&](const std::vector<Rgb>&) { return true; }, &released));
    // The button stays down until a shot has caught the pressed frame; a click would let go at
    // once.
    s.Run("xdotool mousedown 1");
    // Pressed, the button shows its second frame: a lighter edge over a darker face.
    ASSERT_TRUE(s.WaitFor([&](const std::vector<Rgb>& p) { return At(p, okX + 2, okY).b > At(released, okX + 2, okY).b + 30; },
                          &px))
        << "no pressed frame";
    s.Run("xdotool mouseup 1");
    // The client has to end on SIGTERM by itself with exit code 0 within 30 s.
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  // Runs after the block has destroyed the client object. A failed ASSERT returns earlier and
  // leaves the folder on disk.
  fs::remove_all(run);
}

}  // namespace
