// The help window's sample: two categories, "新手指南" with two topics and
// "战斗" with one, each topic a picture page; the update notes of version 1
// (a fresh character sees them once); the panels of the help window and
// the hot-key editor.
#include <filesystem>
#include <string>

#include "tools/sampledata/HelpForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

spritewriter::Frame Panel(int w, int h) {
  return Picture(w, h, 0, 0, [=](int x, int y) {
    if (Edge(x, y, w, h) || Edge(x - 1, y - 1, w - 2, h - 2)) return Rgb(200, 170, 90);
    return y < 26 ? Rgb(46, 60, 84) : Rgb(28, 34, 48);
  });
}

// A page: bands of one hue, darker downwards, so scrolling shows.
spritewriter::Frame Page(int h, int r, int g, int b) {
  return Picture(kHelpPageWidth, h, 0, 0, [=](int x, int y) {
    if (Edge(x, y, kHelpPageWidth, h)) return Rgb(255, 255, 255);
    int shade = 255 - (y * 160) / h;
    bool band = (y / 20) % 2 == 0 && x > 20 && x < kHelpPageWidth - 20;
    return band ? Rgb(r * shade / 255, g * shade / 255, b * shade / 255) : Rgb(20, 24, 32);
  });
}

}  // namespace

bool WriteHelpFiles(const fs::path& root) {
  fs::path ui = root / "Data" / "Interface";
  bool ok = Write(ui, "HELP_BG.spr", {Panel(510, 380)});
  ok = ok && Write(ui, "GAIJIAN_BG.spr", {Panel(350, 304)});
  // Frame 0 an open category, frame 1 a closed one.
  ok = ok && Write(ui, "BT_HELP_BT.spr",
                   {Picture(140, 22, 0, 0, [](int x, int y) { return Edge(x, y, 140, 22) ? Rgb(240, 210, 120) : Rgb(90, 70, 30); }),
                    Picture(140, 22, 0, 0, [](int x, int y) { return Edge(x, y, 140, 22) ? Rgb(200, 170, 90) : Rgb(50, 40, 24); })});
  ok = ok && Write(root, "Help/walk.spr", {Page(kHelpPageHeight - 100, 120, 220, 120)});
  ok = ok && Write(root, "Help/chat.spr", {Page(kHelpPageHeight + 120, 120, 160, 240)});
  ok = ok && Write(root, "Help/skill.spr", {Page(kHelpPageHeight, 240, 140, 100)});
  WriteText(root, "Help/help.txt",
            "[新手指南]\r\nType=1\r\nID=1\r\n"
            "[行走与拾取]\r\nID=11\r\nParentID=1\r\nData=Help\\walk.spr\r\n"
            "[聊天]\r\nID=12\r\nParentID=1\r\nData=Help\\chat.spr\r\n"
            "[战斗]\r\nType=1\r\nID=2\r\n"
            "[技能]\r\nID=21\r\nParentID=2\r\nData=Help\\skill.spr\r\n");
  WriteText(root, "updatelog.txt",
            "[update]\r\nversion=1\r\n"
            "text=本次更新: 新增游戏帮助窗口, 左侧选择分类与条目即可查看说明; 快捷键可在系统设置的改键窗口中修改, "
            "关闭窗口即保存.\r\n");
  return ok;
}

}  // namespace sampledata
