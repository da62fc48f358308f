// Display modes and presentation over a recorded display device (what a
// virtual X server cannot do: exclusive modes, lost surfaces, a desktop
// without 16-bit modes), and windowed presentation for real over SDL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/PixelOps.h"
#include "platform/window/window.h"

namespace {

// Stands in for the display device: it logs mode changes, surface work and presentations as short
// strings in `calls`, copies the pixels it is handed, and answers from public fields that a test
// sets beforehand. DisplayTest installs it before InitDisplay runs, so the display code drives it,
// and the tests compare the log, the pixels and the globals afterwards. Queries, ReleaseSurfaces
// and SetFormat leave no entry, so they never disturb a comparison of call counts.
class FakeDevice : public plat::DisplayDevice {
 public:
  int format = 16;
  int desktopW = 1920, desktopH = 1080;
  bool failExclusive = false, failBorderless = false, failSurfaces = false, failRestore = false;
  // Used up by one PresentStretched call, which then sets it back to kOk. A test can so lose the
  // surfaces once and let the next presentation succeed.
  plat::PresentResult nextPresent = plat::PresentResult::kOk;
  std::vector<std::string> calls;
  std::vector<uint16_t> border;  // the border background, row-major
  int borderW = 0, borderH = 0;
  std::vector<uint16_t> shown;   // the last game picture presented
  plat::DisplayRect dest;
  bool surfaces = false;

  int QueryFormat() override { return format; }
  void GetDesktopSize(int* w, int* h) override { *w = desktopW, *h = desktopH; }
  bool SetWindowed(plat::Window*, int w, int h, bool) override {
    calls.push_back("windowed " + std::to_string(w) + "x" + std::to_string(h));
    // The client area sits at 100,100 with right and bottom exclusive: 800 x 600 gives {100, 100,
    // 900, 700}.
    client = {100, 100, 100 + w, 100 + h};
    return true;
  }
  bool SetExclusive(plat::Window*, int w, int h, int bpp) override {
    // Logged before the result is chosen, so a refused mode still shows up in the counts.
    calls.push_back("exclusive " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp));
    return !failExclusive;
  }
  bool SetBorderless(plat::Window*, int w, int h) override {
    calls.push_back("borderless " + std::to_string(w) + "x" + std::to_string(h));
    return !failBorderless;
  }
  void RestoreDesktopMode() override { calls.push_back("restore desktop"); }
  bool CreateSurfaces(plat::Window*, int w, int h, int ow, int oh, plat::PixelFormat f, std::string* failure) override {
    // The game size comes first, then the output size, then the pixel format, as in "surfaces
    // 800x600 1600x900 565".
    calls.push_back("surfaces " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(ow) + "x" +
                    std::to_string(oh) + (f == plat::PixelFormat::kRgb565 ? " 565" : " 555"));
    if (failSurfaces) {
      *failure = "CreateSurface BlankBack FAILED";
      return false;
    }
    surfaces = true;
    return true;
  }
  void ReleaseSurfaces() override { surfaces = false; }
  bool HasSurfaces() const override { return surfaces; }
  bool RestoreSurfaces() override {
    calls.push_back("restore surfaces");
    return !failRestore;
  }
  void SetBorderBackground(const uint16_t* const* rows, int w, int h) override {
    calls.push_back("border");
    borderW = w, borderH = h;
    border.clear();
    // Copied row by row because only the row pointers are given. The copy also lets a test read
    // the pixels after the caller has freed or reused its bitmap.
    for (int r = 0; r < h; ++r) border.insert(border.end(), rows[r], rows[r] + w);
  }
  plat::PresentResult PresentStretched(const uint16_t* const* rows, int w, int h, const plat::DisplayRect& d) override {
    calls.push_back("present");
    dest = d;
    shown.clear();
    for (int r = 0; r < h; ++r) shown.insert(shown.end(), rows[r], rows[r] + w);
    plat::PresentResult r = nextPresent;
    nextPresent = plat::PresentResult::kOk;
    return r;
  }
  void SetFormat(plat::PixelFormat) override {}
  void PresentPlain(plat::Window*, const uint16_t* const* rows, int w, int h, const plat::DisplayRect&, int x,
                    int y) override {
    calls.push_back("plain " + std::to_string(x) + "," + std::to_string(y));
    shown.clear();
    for (int r = 0; r < h; ++r) shown.insert(shown.end(), rows[r], rows[r] + w);
  }
  plat::DisplayRect ClientRect(plat::Window*) override { return client; }
  // Only logs the request; `client` keeps the rectangle from SetWindowed, so ClientRect does not
  // report the new size.
  void ResizeClient(plat::Window*, int w, int h) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  plat::DisplayRect client;
  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    // "surfaces" therefore skips "restore surfaces", but "border" would also count "borderless"
    // entries.
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::WindowParams p;
    p.title = "display";
    p.width = 64;
    p.height = 48;
    window_ = plat::Window::Create(p, plat::DefaultWindowProc);
    ASSERT_NE(window_, nullptr);
    g_window.window = window_;
    SetDisplayDevice(&device_);
    // Answers OK at once and keeps the text as "caption: text", so an error path can be checked
    // without a real box waiting for input.
    plat::SetMessageBoxPolicy([this](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
      boxes_.push_back(caption + ": " + text);
      return plat::kIdOk;
    });
    // Both globals outlive a test, and the RGB555 test ends with g_displayIsRGB565 at 0, so each
    // test starts from the same values.
    g_pixelOpsPending = 1;
    g_displayIsRGB565 = 1;
  }
  // The display shuts down first, while its device and window still exist. The box policy captures
  // this fixture and must go before the fixture does. Clearing the globals drops the pointer to
  // the destroyed window and the stage switch that a failed restore leaves pending.
  void TearDown() override {
    ShutdownDisplay();
    SetDisplayDevice(nullptr);
    plat::SetMessageBoxPolicy(nullptr);
    plat::Window::Destroy(window_);
    g_window = GameWindowState{};
    g_stageSwitch = StageSwitch{};
  }
  // A 2 x 2 border picture of one colour.
  Bitmap16* Border(uint16_t colour) {
    // The caller owns the bitmap and frees it with FreeBitmap16.
    Bitmap16* b = CreateBitmap16(2, 2, 0);
    for (int r = 0; r < 2; ++r) b->rows[r][0] = b->rows[r][1] = colour;
    return b;
  }
  FakeDevice device_;
  plat::Window* window_ = nullptr;
  std::vector<std::string> boxes_;
};

TEST_F(DisplayTest, SameValuesTwiceRecreateNothing) {
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  Bitmap16* back = g_defaultBackBuffer;
  // The log length is taken after the first call, so one more mode change or surface creation
  // would show as a difference.
  size_t calls = device_.calls.size();
  EXPECT_TRUE(InitDisplay(800, 600, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  EXPECT_EQ(device_.calls.size(), calls);
  EXPECT_EQ(g_defaultBackBuffer, back);
  EXPECT_EQ(g_backBuffer, back);
  EXPECT_EQ(back->bottomUp, 1);
  EXPECT_EQ(g_screenWidth, 800);
  // The clip rectangle includes its right edge, hence 800 - 1, unlike the exclusive edges of
  // DisplayRect.
  EXPECT_EQ(g_clipRect.right, 799);
}

TEST_F(DisplayTest, StretchedFourThreeInSixteenNineWithTheBorderInTheSideBars) {
  Bitmap16* border = Border(0x07E0);
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayFullScreen, 1600, 900, 1, border));
  FreeBitmap16(border);
  EXPECT_EQ(device_.Count("exclusive 1600x900x16"), 1);
  EXPECT_EQ(device_.Count("surfaces 800x600 1600x900 565"), 1);
  // 900 lines at 4:3 need 1200 columns; the 400 left over split into bars of 200, so the picture
  // spans 200 to 1400.
  const plat::DisplayRect want{200, 0, 1400, 900};  // fills the height, centred
  EXPECT_EQ(GetDisplayState().destination, want);
  // The border background: the picture tiled over the whole output.
  ASSERT_EQ(device_.borderW, 1600);
  ASSERT_EQ(device_.borderH, 900);
  EXPECT_EQ(device_.border[0], 0x07E0);
  EXPECT_EQ(device_.border[900 * 1600 - 1], 0x07E0);
  // The game size is back to 800 x 600 after painting the border.
  EXPECT_EQ(g_screenWidth, 800);
  EXPECT_EQ(g_defaultBackBuffer->width, 800);
  ClearScreen(255, 0, 0);
  Present();
  EXPECT_EQ(device_.dest, want);
  ASSERT_EQ(device_.shown.size(), 800u * 600u);
  // Full red in 565 is 31 << 11, which is 0xF800.
  EXPECT_EQ(device_.shown[0], 0xF800);
  // The centre of the destination is the centre of the game picture.
  int x = 800, y = 450;
  // x: (800 - 200) * 800 / 1200 = 400; y: 450 * 600 / 900 = 300. The left bar is taken off before
  // scaling.
  ScreenToGame(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  x = 200, y = 0;
  ScreenToGame(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(DisplayTest, FitRect) {
  struct Case {
    bool keep;
    int sw, sh, dw, dh;
    plat::DisplayRect want;
  };
  // The square output is limited by its width: 1024 * 3 / 4 = 768 lines, leaving (1024 - 768) / 2
  // = 128 above and below. Unstretched, the margins are (1024 - 800) / 2 = 112 and (768 - 600) / 2
  // = 84.
  const Case cases[] = {
      {true, 800, 600, 1600, 900, {200, 0, 1400, 900}},
      {true, 800, 600, 1024, 1024, {0, 128, 1024, 896}},
      {true, 800, 600, 800, 600, {0, 0, 800, 600}},
      {false, 800, 600, 1024, 768, {112, 84, 912, 684}},  // unstretched: the game size centred
      {false, 800, 600, 800, 600, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitRect(c.keep, c.sw, c.sh, c.dw, c.dh), c.want);
}

TEST_F(DisplayTest, UnstretchedPresentsTheGameSizeCentred) {
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayBorderless, 1024, 768, 0, nullptr));
  // Without stretching, presentation takes the plain copy and no surfaces are created.
  EXPECT_EQ(device_.Count("surfaces"), 0);
  Present();
  EXPECT_EQ(device_.calls.back(), "plain 112,84");
}

TEST_F(DisplayTest, AFailingModeKeepsThePreviousOne) {
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  device_.failExclusive = true;
  EXPECT_FALSE(SetWindowMode(kDisplayFullScreen));
  EXPECT_EQ(GetWindowMode(), kDisplayWindowed);
  EXPECT_EQ(device_.calls.back().rfind("surfaces 800x600", 0), 0u);  // the windowed mode applied again
  ASSERT_NE(g_defaultBackBuffer, nullptr);
  Present();
  EXPECT_EQ(device_.calls.back(), "present");
  // A refused switch while running is reported by the return value alone, unlike a surface failure
  // at start.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(SetDisplayMode(800, 600, 16, 4, 0, 0, 1));  // no such kind
  EXPECT_FALSE(SetWindowMode(3));
  EXPECT_EQ(GetWindowMode(), kDisplayWindowed);
}

TEST_F(DisplayTest, NoSixteenBitModeMeansRgb555) {
  // A format of 0 makes the display fall back to 555, where white fills 15 bits and leaves the top
  // one clear: 0x7FFF.
  device_.format = 0;
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  EXPECT_EQ(g_displayIsRGB565, 0);
  EXPECT_EQ(g_pixelOps, &g_pixelOps555);
  EXPECT_EQ(device_.Count("surfaces 800x600 800x600 555"), 1);
  EXPECT_EQ(MakeColor(255, 255, 255), 0x7FFF);
}

TEST_F(DisplayTest, LostSurfacesAreRestoredAndTheBorderRepainted) {
  Bitmap16* border = Border(0x001F);
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayFullScreen, 1280, 720, 1, border));
  FreeBitmap16(border);
  // InitDisplay has already painted the border, so the count is compared with this one. The
  // picture itself is freed by now, so the repaint cannot depend on the caller's bitmap.
  int borders = device_.Count("border");
  device_.nextPresent = plat::PresentResult::kSurfaceLost;
  Present();
  EXPECT_EQ(device_.Count("restore surfaces"), 1);
  EXPECT_EQ(device_.Count("border"), borders + 1);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(g_stageSwitch.pending);
}

// Surfaces that cannot be had again leave no way to show the game: the box,
// and the run ends through the quit path.
TEST_F(DisplayTest, SurfacesThatCannotBeRestoredEndTheRun) {
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayFullScreen, 1280, 720, 1, nullptr));
  // Both settings are needed: the presentation reports the loss, and then the attempt to restore
  // fails.
  device_.failRestore = true;
  device_.nextPresent = plat::PresentResult::kSurfaceLost;
  Present();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Error: CreateSurface FAILED");
  EXPECT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_logoStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 2);
  size_t calls = device_.calls.size();
  Present();  // nothing left to present to
  EXPECT_EQ(device_.calls.size(), calls);
}

TEST_F(DisplayTest, SurfaceFailureAtStartShowsTheBoxAndFails) {
  device_.failSurfaces = true;
  EXPECT_FALSE(InitDisplay(800, 600, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  ASSERT_EQ(boxes_.size(), 1u);
  // The device's own failure text reaches the box, with "Error" as the caption.
  EXPECT_EQ(boxes_[0], "Error: CreateSurface BlankBack FAILED");
  EXPECT_FALSE(g_stageSwitch.pending);  // the failed start ends the program itself
}

TEST_F(DisplayTest, FitWindowToSize) {
  ASSERT_TRUE(InitDisplay(800, 600, 16, kDisplayWindowed, 800, 600, 1, nullptr));
  EXPECT_FALSE(FitWindowToSize(800, 600, false));  // the current output size
  EXPECT_FALSE(FitWindowToSize(1000, 600, true));  // not resizable
  SetWindowResizable(true);
  // Keeping the shape, 600 lines allow only 800 columns, so a request for 1000 x 600 becomes 800 x
  // 600.
  EXPECT_TRUE(FitWindowToSize(1000, 600, true));
  EXPECT_EQ(device_.calls.back(), "resize 800x600");
  EXPECT_TRUE(FitWindowToSize(1600, 1200, false));
  EXPECT_EQ(device_.calls.back(), "resize 1600x1200");
  int x = 800, y = 600;
  // The mapping follows the requested 1600 x 1200: 800 * 800 / 1600 = 400 and 600 * 600 / 1200 =
  // 300.
  ScreenToGame(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
}

// Windowed presentation on the real SDL device (the dummy video driver).
TEST(DisplaySdl, WindowedPresentsTheBackBuffer) {
  plat::WindowParams p;
  p.title = "display";
  p.width = 320;
  p.height = 240;
  g_window.window = plat::Window::Create(p, plat::DefaultWindowProc);
  ASSERT_NE(g_window.window, nullptr);
  ASSERT_TRUE(InitDisplay(320, 240, 16, kDisplayWindowed, 0, 0, 1, nullptr));
  ClearScreen(10, 200, 30);
  Present();
  // Only the stretch argument differs from the first call, which is enough to change the way of
  // presenting.
  ASSERT_TRUE(InitDisplay(320, 240, 16, kDisplayWindowed, 0, 0, 0, nullptr));  // the plain copy
  Present();
  // No pixels are read back; the test checks that both ways of presenting run through and that the
  // client size stays 320 x 240.
  PresentRect(10, 10, 50, 50);
  int w = 0, h = 0;
  g_window.window->GetClientSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  ShutdownDisplay();
  plat::Window::Destroy(g_window.window);
  g_window = GameWindowState{};
}

}  // namespace
