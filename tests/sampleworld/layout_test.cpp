// The sample HUD laid out like a game's screen in every layout: the forms
// that belong to an edge keep their distance to it at 1024x768 and
// 1280x720 (proportional scaling left the mini-map 47 pixels short of the
// right edge), and come back to their places at 800x600.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/ui/interface.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

TEST(SampleLayout, EdgeFormsKeepTheirEdgesInEveryLayout) {
  testsupport::TempDir dir;
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + dir.path() + " >/dev/null 2>&1").c_str()), 0);
  InitFileSystem();
  ASSERT_TRUE(MountPack("data.pak", false));
  InterfaceManager* ui = LoadInterface("Data\\Interface.IFP");
  ASSERT_NE(ui, nullptr);
  struct Place {
    const char* form;
    int x, y;  // at 800x600
    bool right, bottom, centre;
  };
  const Place kPlaces[] = {
      {"map", 640, 0, true, false, false},     {"Main1", 100, 536, false, true, true},
      {"Chat1", 0, 500, false, true, false},   {"chat", 0, 300, false, true, false},
      {"monster", 240, 4, false, false, true},
  };
  const struct {
    int layout, w, h;
  } kLayouts[] = {{1, 800, 600}, {2, 1024, 768}, {0, 1280, 720}, {1, 800, 600}};
  for (const auto& l : kLayouts) {
    ui->SetResolution(l.layout);
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(std::string(p.form) + " at " + std::to_string(l.w) + "x" + std::to_string(l.h));
      Form* f = ui->GetForm(p.form);
      ASSERT_NE(f, nullptr);
      const int x = p.right ? p.x + l.w - 800 : p.centre ? p.x + (l.w - 800) / 2 : p.x;
      const int y = p.bottom ? p.y + l.h - 600 : p.y;
      EXPECT_EQ(f->x, x);
      EXPECT_EQ(f->y, y);
    }
  }
  InterfaceManager::Destroy();
  ShutdownFileSystem();
}

}  // namespace
