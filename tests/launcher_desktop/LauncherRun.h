// The real launcher on a sample run folder under Xvfb, against the local
// update server, nginx and a home page: the fixture of the launcher's
// whole-program tests.
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/skin/canvas.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/Xvfb.h"
#include "tools/localservers/LocalServers.h"

namespace launcherscreen {

// The window is centred on the 1024 x 768 screen.
inline constexpr int kLeft = (1024 - 874) / 2, kTop = (768 - 656) / 2;

std::string ReadFile(const std::filesystem::path& path);
bool Screenshot(const std::string& display, plat::Canvas* out);
// The bounding box of a page's colour: true when it fills more than
// 100 x 100 pixels. FindGreen looks for the sample home page's.
bool FindPage(const plat::Canvas& shot, plat::Color colour, plat::Rect* box);
bool FindGreen(const plat::Canvas& shot, plat::Rect* box);
// Takes screenshots one after another until a page of that colour shows.
bool WaitForPage(const std::string& display, plat::Color colour, plat::Canvas* shot, plat::Rect* box, int ms);
// Moves the pointer to a point of the screen and, once it is there, clicks.
bool ClickAt(const std::string& display, int x, int y);

// A sample run folder whose update servers are local: nginx serves version
// 1.0.1's three files (throttled to rate bytes per second and connection
// when set) and the fake update server answers the launcher's queries.
struct LauncherRun {
  // bigSize: the size of the update's big file.
  explicit LauncherRun(int rate = 0, size_t bigSize = 300000);
  // A stand-in client in the branch folder that records $0, the argument
  // count and its folder in "client-started.txt".
  void InstallRecorder() const;
  std::unique_ptr<testsupport::ChildProcess> Start() const;
  // Waits for the home page: the start-up has finished.
  bool WaitForWindow(plat::Canvas* shot, plat::Rect* green) const;
  // Clicks at a point of the screen.
  bool Click(int x, int y) const { return ClickAt(xvfb.display(), x, y); }
  bool ClickStart() const { return Click(kLeft + 615 + 90, kTop + 558 + 32); }

  localservers::ScratchDir scratch{"tessaly-launcher-screen"};
  std::filesystem::path run, www;
  std::string list;
  std::unique_ptr<localservers::NginxServer> nginx;
  std::unique_ptr<localservers::PythonHttpServer> web;
  std::unique_ptr<testsupport::FakeUpdateServer> update;
  testsupport::Xvfb xvfb;
  bool ok = false;
};

}  // namespace launcherscreen
