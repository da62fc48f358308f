// Mouse routing of a skinned dialog: the background drags the window, a
// button's shape takes its click, the drop-down list and the slider follow
// the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/app/SettingDlg.h"
#include "tests/support/TempDir.h"

namespace {

void WriteSkin(int number, const plat::Canvas& c) {
  std::filesystem::create_directories("skin");
  const auto bytes = plat::EncodeBmp(c);
  std::ofstream("skin/" + std::to_string(number) + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(DialogMouse, ButtonsListsSlidersAndTheBackground) {
  testsupport::TempDir dir;
  plat::Canvas ok(68, 30, plat::kWhite);
  ok.Fill(plat::Rect{0, 0, 10, 30}, plat::kBlack);  // the left strip is not the button
  WriteSkin(201, ok);
  plat::Canvas thumb(10, 16, plat::Rgb(255, 0, 255));
  WriteSkin(198, thumb);
  CSettingDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // The background (and the cut-away strip of OK) drag the window.
  EXPECT_TRUE(dlg.IsCaption(5, 5));
  EXPECT_TRUE(dlg.IsCaption(32 + 5, 277 + 10));
  EXPECT_FALSE(dlg.IsCaption(32 + 40, 277 + 10));
  // The resolution list opens, then takes its third item.
  dlg.OnMouse(plat::kSkinLButtonDown, 86 + 20, 71 + 5, 0);
  dlg.OnMouse(plat::kSkinLButtonUp, 86 + 20, 71 + 5, 0);
  EXPECT_TRUE(dlg.m_resolution.dropped());
  dlg.OnMouse(plat::kSkinLButtonDown, 86 + 20, 71 + 13 * 3 + 5, 0);
  dlg.OnMouse(plat::kSkinLButtonUp, 86 + 20, 71 + 13 * 3 + 5, 0);
  EXPECT_FALSE(dlg.m_resolution.dropped());
  EXPECT_EQ(dlg.m_resolution.GetCurSel(), 2);
  // Open again, then a press elsewhere closes it unchanged.
  dlg.OnMouse(plat::kSkinLButtonDown, 86 + 20, 71 + 5, 0);
  dlg.OnMouse(plat::kSkinLButtonUp, 86 + 20, 71 + 5, 0);
  dlg.OnMouse(plat::kSkinLButtonDown, 5, 5, 0);
  EXPECT_FALSE(dlg.m_resolution.dropped());
  EXPECT_EQ(dlg.m_resolution.GetCurSel(), 2);
  // The music slider follows a drag to its right end.
  dlg.OnMouse(plat::kSkinLButtonDown, 87 + 60, 249 + 8, 0);
  EXPECT_TRUE(dlg.m_musicSlider.dragging());
  dlg.OnMouse(plat::kSkinMouseMove, 87 + 200, 249 + 8, 0);  // captured while outside
  dlg.OnMouse(plat::kSkinLButtonUp, 87 + 200, 249 + 8, 0);
  EXPECT_EQ(dlg.m_musicSlider.GetPos(), 100);
  // Keys do not move it.
  dlg.OnKey(0x25);
  EXPECT_EQ(dlg.m_musicSlider.GetPos(), 100);
  // A press and release inside OK's shape is its click: the file is written.
  dlg.OnMouse(plat::kSkinMouseMove, 32 + 40, 277 + 10, 0);
  EXPECT_EQ(dlg.m_btnOK.state(), CSkinButton::kHover);
  dlg.OnMouse(plat::kSkinLButtonDown, 32 + 40, 277 + 10, 0);
  EXPECT_EQ(dlg.m_btnOK.state(), CSkinButton::kPressed);
  dlg.OnMouse(plat::kSkinLButtonUp, 32 + 40, 277 + 10, 0);
  const std::string cfg = dir.Read("Config/CFG.ini");
  EXPECT_NE(cfg.find("VideoModeIndex=2\r\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("MusicVolume=100\r\n"), std::string::npos) << cfg;
  // Leaving the dialog returns the button to normal.
  dlg.OnMouse(plat::kSkinMouseLeave, -1, -1, 0);
  EXPECT_EQ(dlg.m_btnOK.state(), CSkinButton::kNormal);
}

}  // namespace
