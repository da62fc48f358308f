// The interface toolkit's sample data: "Interface.IFP" with the form
// "toolkit" (edit boxes, buttons, a list with its scroll bar, a progress
// bar, a check box), the sprites of its background and buttons, and the
// Lua scripts of its click and open events.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/AccountForms.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/NoticeForms.h"
#include "tools/sampledata/CharacterForms.h"
#include "tools/sampledata/ExitForms.h"
#include "tools/sampledata/AutoplayForms.h"
#include "tools/sampledata/AutoplayPageForms.h"
#include "tools/sampledata/PlayerViewForms.h"
#include "tools/sampledata/GameForms.h"
#include "tools/sampledata/SettingsForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/ForgeTwoForms.h"
#include "tools/sampledata/HudForms.h"
#include "tools/sampledata/HelpForms.h"
#include "tools/sampledata/PanelForms.h"
#include "tools/sampledata/SocialForms.h"
#include "tools/sampledata/TitleForms.h"
#include "tools/sampledata/NpcForms.h"
#include "tools/sampledata/ShopForms.h"
#include "tools/sampledata/TradeForms.h"
#include "tools/sampledata/PayForms.h"
#include "tools/sampledata/LoginForms.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/TeamForms.h"
#include "tools/sampledata/PetForms.h"
#include "tools/sampledata/PetImproveForms.h"
#include "tools/sampledata/RankingForms.h"
#include "tools/sampledata/RewardForms.h"
#include "tools/sampledata/WarForms.h"
#include "tools/sampledata/ActivityForms.h"
#include "tools/sampledata/CraftAuctionForms.h"
#include "tools/sampledata/FinderForms.h"
#include "tools/sampledata/Wells.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using Paint = std::function<uint16_t(int x, int y)>;

// Draws pictures from per-pixel functions, lays out the form "toolkit" and writes both, with two
// Lua scripts, under root. Picture calls a paint such as Panel, Button or Arrow once for each
// pixel, and Write stores the frames as one sprite. WriteInterfaceFiles hands a single
// ifpwriter::File to the Add calls in turn and takes its text once, after the last of them. The
// flag ok chains the sprite writes: after a failure the later ones are skipped, while the
// Add...Forms calls still run. Component places have to agree with the boxes Panel paints.
spritewriter::Frame Picture(int w, int h, const Paint& paint) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = paint(x, y);
  // 0xF81F is full red and blue without green in 5-6-5 bits, the colour handed over as the clear
  // one. A paint that returned it for a solid pixel would leave a hole there.
  return spritewriter::FrameFromPicture(w, h, px, 0xF81F, 0, 0);
}

// The order of the frames is their index in the sprite, so callers list the normal face before the
// pressed one.
bool Write(const fs::path& dir, const std::string& name, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile file;
  file.version = 1;
  file.frames = std::move(frames);
  return spritewriter::WriteFile((dir / name).string(), file);
}

// Channels run from 0 to 255 and the paints keep their sums inside that; the blue of a button, for
// one, peaks at 89 + 90 = 179.
uint16_t C(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }

// True on the one-pixel rim of a w x h box at (0, 0). It doesn't check that the point is inside: x
// == 0 matches at any y, so a caller with a smaller box tests the range first.
bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// The panel: a dark slate face with a gold frame, sunken boxes under the
// edit boxes, the list and the bar.
uint16_t Panel(int x, int y) {
  const int w = 360, h = 260;
  // The second test is the same rim moved in by one pixel, which makes the frame two pixels thick:
  // columns 0, 1, 358 and 359.
  if (Edge(x, y, w, h) || Edge(x - 1, y - 1, w - 2, h - 2)) return C(200, 160, 80);
  struct Box {
    // In pixels of the panel. The boxes touch but don't overlap (the list ends at x = 172, where
    // the scroll column starts), so their order doesn't matter.
    int x, y, w, h;
  } boxes[] = {{18, 38, 154, 22}, {18, 64, 154, 22}, {18, 118, 154, 94}, {172, 118, 16, 94}, {198, 118, 144, 16}};
  for (const Box& b : boxes) {
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
      return Edge(x - b.x, y - b.y, b.w, b.h) ? C(120, 110, 90) : C(16, 20, 28);
  }
  if (y < 28) return C(46, 60, 84);
  return C(34, 42, 56);
}

// The rim brightens when pressed. The face fades downwards when up and is flat when pressed, so
// the two frames differ at a glance.
uint16_t Button(int x, int y, bool pressed, int w = 80, int h = 24) {
  if (Edge(x, y, w, h)) return pressed ? C(240, 220, 120) : C(200, 160, 80);
  // From 89 in the first row under the rim to 68 in the last one of a 24-pixel button.
  int shade = pressed ? 50 : 90 - y;
  return C(shade + 30, shade + 50, shade + 90);
}

// A scroll arrow of s x s pixels.
uint16_t Arrow(int x, int y, bool up, bool pressed, int s = 16) {
  // Counts rows from the tip, so one triangle test serves both directions; down is the up arrow
  // mirrored.
  int row = up ? y : s - 1 - y;
  // A quarter of the size stays free above and below. With s = 16 the triangle takes rows 4 to 11,
  // from one pixel at the tip to seven at the base, since (11 - 4) / 2 = 3 on either side of x =
  // 8.
  int top = s / 4, bottom = s - 1 - s / 4;
  if (row >= top && row <= bottom && std::abs(x - s / 2) <= (row - top) / 2) return pressed ? C(255, 240, 160) : C(220, 200, 140);
  if (Edge(x, y, s, s)) return C(200, 160, 80);
  return pressed ? C(60, 70, 90) : C(70, 90, 120);
}

}  // namespace

bool WriteInterfaceFiles(const fs::path& root) {
  fs::path ui = root / "Data" / "Interface";
  // Comes before the first Write, because the sprites go straight into this folder.
  fs::create_directories(ui);
  // The size is repeated as constants inside Panel; changing one without the other would misplace
  // the frame.
  bool ok = Write(ui, "UI_TOOLKIT_BG.spr", {Picture(360, 260, Panel)});
  ok = ok && Write(ui, "UI_BTN.spr",
                   {Picture(80, 24, [](int x, int y) { return Button(x, y, false); }),
                    Picture(80, 24, [](int x, int y) { return Button(x, y, true); })});
  ok = ok && Write(ui, "UI_UP.spr",
                   {Picture(16, 16, [](int x, int y) { return Arrow(x, y, true, false); }),
                    Picture(16, 16, [](int x, int y) { return Arrow(x, y, true, true); })});
  ok = ok && Write(ui, "UI_DOWN.spr",
                   {Picture(16, 16, [](int x, int y) { return Arrow(x, y, false, false); }),
                    Picture(16, 16, [](int x, int y) { return Arrow(x, y, false, true); })});
  ok = ok && Write(ui, "UI_THUMB.spr", {Picture(14, 14, [](int x, int y) {
                     return Edge(x, y, 14, 14) ? C(240, 220, 120) : C(150, 130, 80);
                   })});
  // The smaller scroll bars' arrows and thumbs, each the size of its buttons.
  for (int n : {12, 14}) {
    // Becomes part of the file name, as in "UI_UP12.spr", and n is passed on as the arrow's s so
    // that the triangle scales with the picture.
    const std::string size = std::to_string(n);
    ok = ok && Write(ui, "UI_UP" + size + ".spr",
                     {Picture(n, n, [n](int x, int y) { return Arrow(x, y, true, false, n); }),
                      Picture(n, n, [n](int x, int y) { return Arrow(x, y, true, true, n); })});
    ok = ok && Write(ui, "UI_DOWN" + size + ".spr",
                     {Picture(n, n, [n](int x, int y) { return Arrow(x, y, false, false, n); }),
                      Picture(n, n, [n](int x, int y) { return Arrow(x, y, false, true, n); })});
  }
  // Only the 12-pixel thumb is drawn here; "UI_THUMB.spr" above already measures 14.
  ok = ok && Write(ui, "UI_THUMB12.spr", {Picture(12, 12, [](int x, int y) {
                     return Edge(x, y, 12, 12) ? C(240, 220, 120) : C(150, 130, 80);
                   })});
  // Three frames: the first two are the same empty box, the third carries the mark.
  ok = ok && Write(ui, "UI_CHECK.spr",
                   {Picture(14, 14, [](int x, int y) { return Edge(x, y, 14, 14) ? C(200, 160, 80) : C(16, 20, 28); }),
                    Picture(14, 14, [](int x, int y) { return Edge(x, y, 14, 14) ? C(200, 160, 80) : C(16, 20, 28); }),
                    Picture(14, 14, [](int x, int y) {
                      if (Edge(x, y, 14, 14)) return C(200, 160, 80);
                      // A cross: one diagonal two pixels thick and the other, x + y == 13, one
                      // pixel thick. Row 5 is lit at x = 5, 6 and 8. The limits on x keep the mark
                      // clear of the rim.
                      return (x == y || x == y + 1 || x + y == 13) && x > 2 && x < 12 ? C(120, 240, 120) : C(16, 20, 28);
                    })});

  ifpwriter::File f;
  // Each place centres the 360 x 260 panel: 220 + 180 and 170 + 130 give (400, 300), the middle of
  // 800 x 600. The pairs give (640, 360) and (512, 384) in the same way.
  f.Form("toolkit", "UI_TOOLKIT_BG.spr").Pos(220, 170).Pair("Position1", 460, 230).Pair("Position3", 332, 254);
  // The number after the name is 0 for the edit boxes, 1 for whatever is pressed or dragged, 2 for
  // text lines and 3 for the rows, the track and the bar.
  f.Component("toolkit_title", 2).Pos(12, 6).Size(200, 16).Color(240, 220, 150).Caption(0, "Toolkit");
  // Lies inside the first box of Panel, four pixels in from the left and two from the top.
  f.Component("toolkit_name", 0).Pos(22, 40).Size(146, 18).Color(255, 255, 255).Set("EditType", 1).Set("TabStop", 1)
      .Set("CaptionMaxLength", 21).Set("Hint", "Type a name");
  f.Component("toolkit_pass", 0).Pos(22, 66).Size(146, 18).Color(255, 255, 255).Set("EditType", 3).Set("TabStop", 2)
      .Set("CaptionMaxLength", 17);
  // The section "[toolkit_ok]" in componentscript.ini below refers to this name, so the two have
  // to change together.
  f.Component("toolkit_ok", 1).Sprite("UI_BTN.spr").Pos(190, 38).Size(80, 24).Color(255, 255, 255).Caption(1, "OK")
      .Set("Hint", "Press");
  f.Component("toolkit_clear", 1).Sprite("UI_BTN.spr").Pos(190, 64).Size(80, 24).Color(255, 255, 255).Caption(1, "Clear");
  // Has no caption of its own; ToolkitOpened fetches it as 'status', without the form's prefix,
  // and fills it in.
  f.Component("toolkit_status", 2).Pos(22, 94).Size(320, 16).Color(150, 230, 150);
  for (int i = 0; i < 5; ++i)
    f.Component("toolkit_row" + std::to_string(i), 3).Pos(20, 120 + 18 * i).Size(150, 16);
  // The arrows and the track share the scroll column: 16 pixels up, 62 of track, 16 down, together
  // the 94 of its box.
  f.Component("toolkit_up", 1).Sprite("UI_UP.spr").Pos(172, 118).Size(16, 16);
  f.Component("toolkit_down", 1).Sprite("UI_DOWN.spr").Pos(172, 196).Size(16, 16);
  f.Component("toolkit_track", 3).Pos(173, 134).Size(14, 62);
  // Starts at the top of the track, which leaves it 62 - 14 = 48 pixels to travel.
  f.Component("toolkit_thumb", 1).Sprite("UI_THUMB.spr").Pos(173, 134).Size(14, 14);
  // One pixel inside its box on each side, so the painted rim stays visible around the bar.
  f.Component("toolkit_bar", 3).Pos(199, 119).Size(142, 14);
  f.Component("toolkit_check", 1).Pos(200, 150).Size(14, 14);
  f.Component("toolkit_checklabel", 2).Pos(220, 150).Size(100, 14).Color(240, 220, 150).Caption(0, "Remember");
  f.Component("toolkit_close", 1).Pos(338, 6).Size(14, 14).Color(240, 220, 150).Caption(1, "x");
  // The login flow: its forms, their panels and the two backgrounds.
  sampledata::AddLoginForms(f, true);
  sampledata::AddAccountForms(f, true);
  ok = ok && WriteAccountSprites(ui);
  sampledata::AddGameForms(f, true);
  sampledata::AddMapForms(f, true);
  ok = ok && WriteGameFormSprites(ui);
  sampledata::AddHudForms(f, true);
  ok = ok && WriteHudFormSprites(ui);
  sampledata::AddPanelForms(f, true);
  ok = ok && WritePanelFormSprites(ui);
  sampledata::AddBagForms(f, true);
  ok = ok && WriteBagFormSprites(ui);
  sampledata::AddForgeForms(f, true);
  sampledata::AddForgeTwoForms(f, true);
  ok = ok && WriteForgeFormSprites(ui);
  sampledata::AddChatForms(f, true);
  sampledata::AddTeamForms(f, true);
  sampledata::AddCharacterForms(f, true);
  sampledata::AddExitForms(f, true);
  sampledata::AddInspectionForms(f, true);
  ok = ok && WriteChatSprites(ui);
  sampledata::AddNoticeForms(f, true);
  ok = ok && WriteNoticeFiles(root);
  sampledata::AddSocialForms(f, true);
  ok = ok && WriteSocialSprites(ui);
  sampledata::AddHelpForms(f, true);
  ok = ok && WriteHelpFiles(root);
  sampledata::AddSettingsForms(f, true);
  ok = ok && WriteSettingsSprites(ui);
  sampledata::AddTitleForms(f, true);
  sampledata::AddAutoplayForms(f, true);
  ok = ok && sampledata::WriteAutoplaySprites(ui);
  sampledata::AddAutoplayPageForms(f, true);
  ok = ok && sampledata::WriteAutoplayPageFiles(root, ui);
  ok = ok && WriteTitleSprites(ui);
  sampledata::AddPetForms(f, true);
  sampledata::AddPetImproveForms(f, true);
  ok = ok && WritePetSprites(ui);
  sampledata::AddRankingForms(f, true);
  ok = ok && WriteRankingSprites(ui);
  sampledata::AddRewardForms(f, true);
  sampledata::AddWarForms(f, true);
  sampledata::AddActivityForms(f, true);
  sampledata::AddCraftAuctionForms(f, true);
  sampledata::AddFinderForms(f, true);
  sampledata::AddNpcForms(f, true);
  sampledata::AddShopForms(f, true);
  sampledata::AddTradeForms(f, true);
  sampledata::AddPayForms(f, true);
  ok = ok && WriteNpcFormSprites(ui);
  auto panel = [](int w, int h) {
    return Picture(w, h, [w, h](int x, int y) {
      if (Edge(x, y, w, h) || Edge(x - 1, y - 1, w - 2, h - 2)) return C(150, 120, 200);
      return y < 26 ? C(46, 60, 84) : C(28, 34, 48);
    });
  };
  ok = ok && Write(ui, "LOGIN_FWQ_BG.spr", {panel(440, 362)});
  ok = ok && Write(ui, "LOGIN_LAND_BG.spr", {panel(304, 90)});
  ok = ok && Write(ui, "LOGIN_BAR_BG.spr", {panel(240, 92)});
  ok = ok && Write(ui, "LOGIN_CHAR_BG.spr", {panel(396, 344)});
  ok = ok && Write(ui, "LOGIN_BOX_BG.spr", {panel(300, 130)});
  // A dusk sky over hills for the login, a deep blue hall for the characters.
  ok = ok && Write(ui, "db_login.spr", {Picture(800, 600, [](int x, int y) {
                     // The ridge swings 40 pixels around row 430, and x % 7 adds a small sawtooth
                     // that roughens it. Rows count downwards, so y > hill is ground.
                     int hill = 430 + static_cast<int>(40 * std::sin(x / 90.0)) + (x % 7);
                     if (y > hill) return C(30 + y / 20, 60 + y / 12, 40);
                     return C(90 + y / 6, 60 + y / 8, 120 - y / 8);
                   })});
  ok = ok && Write(ui, "DB_CHOOSE.spr", {Picture(800, 600, [](int x, int y) {
                     // Pillars 40 pixels wide, one every 200: columns 0 to 39, 200 to 239 and so
                     // on.
                     bool pillar = (x / 40) % 5 == 0;
                     return pillar ? C(70, 70, 110) : C(20 + y / 20, 24 + y / 16, 60 + y / 10);
                   })});
  // The small buttons' faces, each the size of its buttons.
  for (const auto& [w, h] : ButtonSizes())
    ok = ok && Write(ui, ButtonSprite(w, h),
                     {Picture(w, h, [w = w, h = h](int x, int y) { return Button(x, y, false, w, h); }),
                      Picture(w, h, [w = w, h = h](int x, int y) { return Button(x, y, true, w, h); })});
  ok = ok && AddWells(f, ui);
  // The forms become text here, so anything added to f below this line would be missing from the
  // file.
  WriteText(root, "Data/Interface.IFP", f.Text());

  WriteText(root, "Data/lua_script/componentscript.ini",
            "[toolkit_ok]\r\nfile0=data\\lua_script\\toolkit.lua\r\nclick_event=ToolkitOk\r\n");
  WriteText(root, "Data/lua_script/formscript.ini",
            "[toolkit]\r\nfile0=data\\lua_script\\toolkitform.lua\r\nopen_event=ToolkitOpened\r\n");
  // presses is a global set when the script loads, so it keeps its count between clicks: the first
  // one shows "OK 1". The 1 after the caption is the same number as in Caption(1, "OK") above.
  WriteText(root, "Data/lua_script/toolkit.lua",
            "presses = 0\n"
            "function ToolkitOk(button, same)\n"
            "  presses = presses + 1\n"
            "  button:SetCaption('OK ' .. presses, 1)\n"
            "end\n");
  WriteText(root, "Data/lua_script/toolkitform.lua",
            "function ToolkitOpened(form)\n"
            "  form:GetComponent('status'):SetCaption('Ready: type, then press OK', 0)\n"
            "end\n");
  // The check box's pictures under the name the check button draws.
  ok = ok && fs::copy_file(ui / "UI_CHECK.spr", ui / "BT_GAMESYS_CHECK.spr", fs::copy_options::overwrite_existing);
  // False after a failed sprite write. A failing copy_file or create_directories throws instead,
  // since neither is given an error code.
  return ok;
}

}  // namespace sampledata
