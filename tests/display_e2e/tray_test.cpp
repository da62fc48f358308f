// The boss key against a desktop with a notification area: the game window
// goes away and its icon appears in the tray; a left press on the icon
// brings the window back and takes the icon away.
#include <gtest/gtest.h>

#include "tests/display_e2e/WorldRun.h"
#include "tests/support/TrayHost.h"

namespace {

constexpr const char* kTitle = "Tessaly";

TEST(Tray, TheBossKeyHidesTheGameInTheTrayAndALeftPressOnTheIconBringsItBack) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
  testsupport::TrayHost tray(w.display());
  ASSERT_TRUE(tray.ok());
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  EXPECT_TRUE(testsupport::WindowHasIcon(w.display(), kTitle));
  ASSERT_TRUE(testsupport::WindowViewable(w.display(), kTitle));

  ASSERT_TRUE(s.Hold("alt+z", [&] { return !testsupport::WindowViewable(w.display(), kTitle) && !tray.Icons().empty(); }))
      << "the game is still shown, or no icon was docked";
  ASSERT_EQ(tray.Icons().size(), 1u);

  int x = 0, y = 0;
  tray.IconCentre(tray.Icons().front(), &x, &y);
  // A right press does nothing.
  s.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
  EXPECT_FALSE(s.WaitFor([&] { return testsupport::WindowViewable(w.display(), kTitle); }, 1500));
  s.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  EXPECT_TRUE(s.WaitFor([&] { return testsupport::WindowViewable(w.display(), kTitle) && tray.Icons().empty(); }))
      << "the window did not come back";
}

}  // namespace
