// The launcher's skin: every bitmap number its windows use, drawn here as
// "skin\<number>.bmp", and the launcher's sections of "Servers.cfg".
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <tuple>

#include "platform/skin/canvas.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using plat::Canvas;
using plat::Rect;
using plat::Rgb;

// Used for the slider thumb's one-pixel rim, outside its yellow body.
constexpr plat::Color kMagenta = Rgb(255, 0, 255);

// Makes the skin folder on each call, so the pictures can be saved in any order. A number saved
// twice keeps the later picture.
bool Save(const fs::path& root, int number, const Canvas& c) {
  fs::create_directories(root / "skin");
  const auto bytes = plat::EncodeBmp(c);
  std::ofstream out(root / "skin" / (std::to_string(number) + ".bmp"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A rounded rectangle of `inside` on `outside`.
Canvas Rounded(int w, int h, int radius, plat::Color inside, plat::Color outside) {
  Canvas c(w, h, outside);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // dx and dy say how far a pixel lies inside a corner zone and are 0 between the corners, so
      // straight edges always pass the circle test. With w = 12 and radius 5, x = 0 gives 5, x = 4
      // gives 1, x = 5 and 6 give 0, and x = 11 gives 5 again. The corner pixel then has 25 + 25 =
      // 50, more than 25, and keeps the outside colour.
      const int dx = x < radius ? radius - x : x >= w - radius ? x - (w - radius - 1) : 0;
      const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
      if (dx * dx + dy * dy <= radius * radius) c.SetPixel(x, y, inside);
    }
  }
  return c;
}

plat::Font Song(int height) {
  plat::Font f;
  f.family = "宋体";
  f.height = height;
  return f;
}

// A button face: a vertical gradient of the colour with the caption.
Canvas Face(int w, int h, plat::Color base, const char* caption, int textHeight) {
  Canvas c(w, h);
  // Unpacks the colour again, red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight,
  // so that each part can be scaled by itself.
  const int r = static_cast<int>((base >> 16) & 0xFF), g = static_cast<int>((base >> 8) & 0xFF),
            b = static_cast<int>(base & 0xFF);
  for (int y = 0; y < h; ++y) {
    // k falls from 1.2 in the top row to just above 0.7 in the last. On a face 64 high a red of
    // 200 goes from 240 down to 141. The min calls are for bright tones: 230 * 1.2 would be 276.
    const double k = 1.2 - 0.5 * y / h;
    c.Fill(Rect{0, y, w, y + 1}, Rgb(std::min(255, static_cast<int>(r * k)), std::min(255, static_cast<int>(g * k)),
                                     std::min(255, static_cast<int>(b * k))));
  }
  // The light top line, the dark bottom line and the caption come after the gradient, which would
  // otherwise paint over them.
  c.Fill(Rect{0, 0, w, 1}, Rgb(250, 230, 160));
  c.Fill(Rect{0, h - 1, w, h}, Rgb(60, 30, 10));
  plat::DrawText(c, caption, Rect{0, 0, w, h}, plat::kDtCenter | plat::kDtVCenter, Rgb(255, 250, 220), Song(textHeight));
  return c;
}

// A button's background (white shape) and its four states.
bool Button(const fs::path& root, int background, int w, int h, const int states[4], const char* caption,
            plat::Color base, int textHeight = 12) {
  // The radius is a third of the height but at most 8: 6 for a button 19 high, 8 for one 28 high.
  bool ok = Save(root, background, Rounded(w, h, std::min(h / 3, 8), plat::kWhite, plat::kBlack));
  const int r = static_cast<int>((base >> 16) & 0xFF), g = static_cast<int>((base >> 8) & 0xFF),
            b = static_cast<int>(base & 0xFF);
  // The order matches the states array: the plain colour, half as bright, 60 brighter with a cap
  // at 255, and grey.
  const plat::Color tones[4] = {base, Rgb(r / 2, g / 2, b / 2),
                                Rgb(std::min(255, r + 60), std::min(255, g + 60), std::min(255, b + 60)),
                                Rgb(110, 110, 110)};
  for (int i = 0; i < 4; ++i) {
    // A state number of 0 means that no picture is drawn for that state. A number equal to the
    // background is skipped too, because saving a face there would replace the white shape.
    if (states[i] != 0 && states[i] != background) ok = Save(root, states[i], Face(w, h, tones[i], caption, textHeight)) && ok;
  }
  return ok;
}

Canvas MainBackground() {
  Canvas c(874, 656);
  for (int y = 0; y < 656; ++y) {
    for (int x = 0; x < 874; ++x) {
      const double t = static_cast<double>(y) / 656;
      const double wave = 0.5 + 0.5 * std::sin(x * 0.02 + y * 0.01);
      // t stays below 1 and wave between 0 and 1, so red lies within 40 to 120, green within 25 to
      // 55 and blue within 40 to 70. No clamp is needed.
      c.SetPixel(x, y, Rgb(static_cast<int>(40 + 60 * t + 20 * wave), static_cast<int>(25 + 30 * t), static_cast<int>(70 - 30 * t)));
    }
  }
  // Panels: the home page's frame, the tree's frame, the bar area.
  c.Fill(Rect{290, 228, 782, 542}, Rgb(120, 90, 40));
  c.Fill(Rect{100, 264, 253, 500}, Rgb(120, 90, 40));
  // The two labels start at y = 611, inside this bar, so the fills have to come before the text.
  c.Fill(Rect{60, 548, 606, 630}, Rgb(30, 15, 8));
  plat::TextOut(c, 120, 90, "Vorden", Rgb(255, 220, 120), Song(40));
  plat::TextOut(c, 75, 612 - 1, "服务器版本:", Rgb(255, 50, 0), Song(12));
  plat::TextOut(c, 310, 612 - 1, "本地版本:", Rgb(255, 50, 0), Song(12));
  return c;
}

// Black where the window is: a panel with rounded corners.
Canvas MainMask() { return Rounded(874, 656, 40, plat::kBlack, plat::kWhite); }

bool Marks(const fs::path& root) {
  bool ok = true;
  // Each row holds one mask and the two coloured frames it belongs to. All three are drawn with
  // the same size and radius, so the mask's white disc covers just the coloured pixels.
  const struct {
    int mask, frame0, frame1;
    plat::Color a, b;
  } marks[] = {{229, 228, 230, Rgb(255, 40, 40), Rgb(255, 200, 0)}, {233, 231, 232, Rgb(40, 220, 40), Rgb(40, 120, 255)}};
  for (const auto& m : marks) {
    Canvas mask = Rounded(12, 12, 5, plat::kWhite, plat::kBlack);
    ok = Save(root, m.mask, mask) && ok;
    ok = Save(root, m.frame0, Rounded(12, 12, 5, m.a, plat::kWhite)) && ok;
    ok = Save(root, m.frame1, Rounded(12, 12, 5, m.b, plat::kWhite)) && ok;
  }
  return ok;
}

bool SettingSkins(const fs::path& root) {
  Canvas back(248, 319);
  // Whole-number steps: red rises from 50 to 89 and green from 30 to 56 over the 319 rows.
  for (int y = 0; y < 319; ++y) back.Fill(Rect{0, y, 248, y + 1}, Rgb(50 + y / 8, 30 + y / 12, 20));
  plat::TextOut(back, 20, 20, "游戏设置", Rgb(255, 220, 120), Song(16));
  plat::TextOut(back, 20, 71, "分辨率", Rgb(255, 240, 200), Song(12));
  // WindowModeIndex 1 is the client's full screen: the question is "full screen?".
  plat::TextOut(back, 20, 111, "全屏模式", Rgb(255, 240, 200), Song(12));
  plat::TextOut(back, 20, 151, "刷新", Rgb(255, 240, 200), Song(12));
  plat::TextOut(back, 20, 217, "音效", Rgb(255, 240, 200), Song(12));
  plat::TextOut(back, 20, 250, "音乐", Rgb(255, 240, 200), Song(12));
  bool ok = Save(root, 203, back);
  // The dialog's mask must keep the background's size of 248 x 319, as its black part marks the
  // window.
  ok = Save(root, 199, Rounded(248, 319, 16, plat::kBlack, plat::kWhite)) && ok;
  // OK and Cancel take their shape from their normal picture: its white
  // pixels (the caption is cut out of the shape and shows the dialog).
  for (const auto& [normal, pressed, caption] : {std::tuple{201, 202, "确定"}, std::tuple{197, 200, "取消"}}) {
    Canvas face = Rounded(68, 30, 8, plat::kWhite, plat::kBlack);
    plat::DrawText(face, caption, Rect{0, 0, 68, 30}, plat::kDtCenter | plat::kDtVCenter, plat::kBlack, Song(14));
    // The pressed picture is a plain grey block without corners or caption, since the shape is
    // taken from the normal picture.
    Canvas down(68, 30, Rgb(190, 190, 190));
    ok = Save(root, normal, face) && Save(root, pressed, down) && ok;
  }
  Canvas track(120, 16, Rgb(30, 20, 10));
  // The rail fills rows 7 and 8, the middle of the 16 rows; the thumb below has the same height.
  track.Fill(Rect{0, 7, 120, 9}, Rgb(200, 170, 90));
  ok = Save(root, 205, track) && ok;
  Canvas thumb(10, 16, kMagenta);
  // Leaves one pixel of magenta on all four sides.
  thumb.Fill(Rect{1, 1, 9, 15}, Rgb(240, 200, 80));
  ok = Save(root, 198, thumb) && ok;
  return ok;
}

}  // namespace

// Every save is tried even when an earlier one failed, because the calls stand before "&& ok". The
// result is true only if all of them worked.
bool WriteLauncherSkins(const fs::path& root) {
  bool ok = Save(root, 131, MainBackground());
  ok = Save(root, 150, MainMask()) && ok;
  // In these arrays the place of a number decides its tone in Button, and 0 leaves a state out.
  // The numbers are file names, so none may be given to two different pictures.
  const int start[4] = {135, 168, 169, 190};
  const int repair[4] = {212, 209, 210, 211};
  const int setting[4] = {141, 170, 171, 191};
  const int reg[4] = {145, 180, 181, 0};
  const int manage[4] = {143, 174, 179, 0};
  const int money[4] = {137, 186, 175, 0};
  const int official[4] = {140, 176, 177, 0};
  const int close[4] = {134, 183, 182, 0};
  const int update[4] = {136, 173, 167, 189};
  const int quit[4] = {142, 172, 166, 0};
  ok = Button(root, 208, 180, 64, start, "开始游戏", Rgb(200, 120, 20), 20) && ok;
  // Four buttons save the same background 151, and the next group does so with 155. This works
  // because all buttons of a group have one size, which makes the repeated file identical; giving
  // one of them another size would change the shape for the whole group.
  ok = Button(root, 151, 108, 36, repair, "游戏修复", Rgb(150, 90, 30)) && ok;
  ok = Button(root, 151, 108, 36, setting, "游戏设置", Rgb(150, 90, 30)) && ok;
  ok = Button(root, 155, 104, 28, reg, "注册账号", Rgb(120, 70, 140)) && ok;
  ok = Button(root, 155, 104, 28, manage, "账号管理", Rgb(120, 70, 140)) && ok;
  ok = Button(root, 155, 104, 28, money, "账号充值", Rgb(120, 70, 140)) && ok;
  ok = Button(root, 155, 104, 28, official, "官方网站", Rgb(120, 70, 140)) && ok;
  ok = Button(root, 188, 28, 28, close, "X", Rgb(170, 40, 30)) && ok;
  ok = Button(root, 151, 108, 36, update, "更新", Rgb(150, 90, 30)) && ok;
  ok = Button(root, 151, 108, 36, quit, "退出", Rgb(150, 90, 30)) && ok;
  const int voiceOn[4] = {225, 224, 0, 226};
  const int voiceOff[4] = {218, 219, 0, 221};
  // Both voice buttons share the shape 222, so they too must keep the same size.
  ok = Button(root, 222, 69, 19, voiceOn, "语音开", Rgb(40, 140, 60)) && ok;
  ok = Button(root, 222, 69, 19, voiceOff, "语音关", Rgb(90, 90, 90)) && ok;
  Canvas tree(141, 224);
  for (int y = 0; y < 224; ++y) tree.Fill(Rect{0, y, 141, y + 1}, Rgb(35, 22 + y / 20, 15));
  ok = Save(root, 187, tree) && ok;
  for (int n : {148, 149}) {
    Canvas fill(8, 10);
    // Green grows by 8 a row, from 160 to 232 for number 149 and from 150 to 222 for number 148,
    // so both stay within 255.
    for (int y = 0; y < 10; ++y) fill.Fill(Rect{0, y, 8, y + 1}, n == 149 ? Rgb(40, 160 + y * 8, 60) : Rgb(230, 150 + y * 8, 30));
    ok = Save(root, n, fill) && ok;
  }
  // Four plain tiles in the very colour of the main background's bar area, so they don't stand out
  // from it.
  for (int n : {213, 214, 215, 216}) ok = Save(root, n, Canvas(8, 12, Rgb(30, 15, 8))) && ok;
  ok = Marks(root) && ok;
  ok = SettingSkins(root) && ok;
  return ok;
}

// Changes the list in memory and writes it back whole. It relies on the start-up files'
// Servers.cfg for the lines it keeps; if that is absent, text starts empty and the sections are
// built from nothing.
bool WriteLauncherList(const fs::path& root) {
  std::ifstream in(root / "Servers.cfg", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Puts the lines right after the first place where mark occurs. If mark is not found, mark and
  // lines go to the end, so the section exists either way. mark includes its newline, so the lines
  // start on a row of their own.
  auto insertAfter = [&](const std::string& mark, const std::string& lines) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) text += mark + lines;
    else text.insert(at + mark.size(), lines);
  };
  insertAfter("[Main]\n",
              "HomePage=http://127.0.0.1:8000/home.html\nRegisterURL=https://example.org/register\n"
              "AccountManageURL=https://example.org/account\nFillMoneyURL=http://127.0.0.1:17380/pay\n"
              "FillMoneyStr1=abcd\nFillMoneyStr2=wxyz\n"
              "OfficalURL=https://example.org/\nUpdateServerUrl=http://127.0.0.1:8001/cmp.php\n"
              "DownLoadServerUrl=http://127.0.0.1:8002/\n");
  // Looked up only after the insertion under [Main], which can shift the later text and would make
  // an earlier position wrong.
  const size_t area = text.find("[Area1]\n");
  const std::string groups =
      "[Root]\nCount=0\n"
      "[Parent]\nCount=2\nParent0=电信大区\nRoot0=0\nColor0=2\nParent1=网通大区\nRoot1=0\nColor1=3\n"
      "[Common]\nVersion=1.0.0\nBranchCount=0\n";
  // The group sections go in front of [Area1], or to the end if there is none; in that case the
  // next call adds [Area1] after them.
  if (area == std::string::npos) text += groups;
  else text.insert(area, groups);
  insertAfter("[Area1]\n", "parent=0\nVersion=1.0.0\nLancherTitle=(推荐)\nStatus=11\nColor=1\n");
  // The parent values point into the [Parent] section: Area2 belongs to Parent0 like Area1, and
  // Area3 to Parent1.
  text += "[Area2]\nparent=0\nVersion=1.0.0\nLancherTitle=(新区)\nStatus=1\n"
          "[Area3]\nparent=1\nVersion=1.0.0\nLancherTitle=\nColor=2\n";
  WriteText(root, "Servers.cfg", text);
  // The same 1.0.0 as the Version entries above; change them together if the local and the listed
  // version are to agree.
  WriteText(root, "resource/common/GameVersion.cfg", "1.0.0");
  // WriteText returns nothing, so there is no result to pass on.
  return true;
}

}  // namespace sampledata
