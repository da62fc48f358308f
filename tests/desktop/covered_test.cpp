/*
 * Checks on an X server of its own that IsWindowCovered holds only while another window hides the
 * whole game window. A second X connection places, moves and hides that window, and the question
 * is asked again after each step.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include "client/src/app/GameApp.h"
#include "platform/window/window.h"
#include "tests/support/Xvfb.h"

// Last: Xlib's macros would collide with the names above.
#include <X11/Xlib.h>

namespace {

// Another program's window, made and moved on its own connection.
class OtherWindow {
 public:
  OtherWindow(int x, int y, int w, int h) {
    display_ = XOpenDisplay(nullptr);
    XSetWindowAttributes a{};
    // Keeps a window manager from moving or framing the window, so the coordinates hold exactly.
    a.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, w, h, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(display_, window_);
    // Waits until the server has handled the requests; otherwise the game's connection could ask
    // before they take effect.
    XSync(display_, False);
  }
  ~OtherWindow() { XCloseDisplay(display_); }
  void Move(int x, int y) {
    XMoveWindow(display_, window_, x, y);
    XSync(display_, False);
  }
  void Hide() {
    XUnmapWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  ::Window window_;
};

TEST(Desktop, OnlyAWindowCoveringTheWholeGameWindowCovers) {
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  plat::WindowParams p;
  p.title = "game";
  p.x = 100;
  p.y = 100;
  p.width = 200;
  p.height = 150;
  plat::Window* game = plat::Window::Create(p, nullptr);
  ASSERT_NE(game, nullptr) << SDL_GetError();
  // Gives the window up to about half a second to reach x = 100.
  for (int i = 0; i < 50 && game->DesktopRect().left != 100; ++i) SDL_Delay(10), SDL_PumpEvents();
  EXPECT_FALSE(IsWindowCovered(game));
  {
    // Spans 50..450 by 50..350, around the game's 100..300 by 100..250; at x = 200 the game's left
    // half shows.
    OtherWindow other(50, 50, 400, 300);
    EXPECT_TRUE(IsWindowCovered(game));
    other.Move(200, 50);  // now only partly over it
    EXPECT_FALSE(IsWindowCovered(game));
    other.Move(60, 60);
    EXPECT_TRUE(IsWindowCovered(game));
    other.Hide();
    EXPECT_FALSE(IsWindowCovered(game));
  }
  plat::Window::Destroy(game);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
