// The help window's sample: two categories, "新手指南" with two topics and
// "战斗" with one, each topic a page of text; the update notes of version 1
// (a fresh character sees them once); the panels of the help window and
// the hot-key editor.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sampledata/HelpForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TextInk.h"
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

// A page of text: a title in the page's colour, then the lines, 22 pixels
// apart, on a dark face.
spritewriter::Frame Page(int h, int r, int g, int b, const std::vector<std::string>& lines) {
  struct Line {
    int y, w, h;
    std::vector<uint8_t> ink;
    bool title;
  };
  std::vector<Line> drawn;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line l{14 + 22 * static_cast<int>(i) + (i ? 8 : 0), 0, 0, {}, i == 0};
    l.ink = TextInk(lines[i], i ? 14 : 16, &l.w, &l.h);
    drawn.push_back(std::move(l));
  }
  return Picture(kHelpPageWidth, h, 0, 0, [=](int x, int y) {
    if (Edge(x, y, kHelpPageWidth, h)) return Rgb(255, 255, 255);
    for (const Line& l : drawn) {
      int lx = x - 16, ly = y - l.y;
      if (lx >= 0 && ly >= 0 && lx < l.w && ly < l.h && l.ink[static_cast<size_t>(ly) * l.w + lx])
        return l.title ? Rgb(r, g, b) : Rgb(230, 226, 210);
    }
    return Rgb(20, 24, 32);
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
  ok = ok && Write(root, "Help/walk.spr",
                   {Page(kHelpPageHeight - 100, 120, 220, 120,
                         {"行走与拾取", "左键点击地面, 人物走到那里;", "按住左键, 人物跟着鼠标走.",
                          "物品掉在身旁时按空格键拾取.", "M 键打开大地图, 点击地图寻路."})});
  ok = ok && Write(root, "Help/chat.spr",
                   {Page(kHelpPageHeight + 120, 120, 160, 240,
                         {"聊天", "回车打开聊天输入, 输入后回车发送,", "输入框随之关闭, 快捷键又可使用.",
                          "行首的符号选择频道:", "  ~ 国家    * 家族    @ 队伍", "  ! 附近    & 世界(花费金钱)",
                          "/名字 空格 内容: 私聊此人.", "上下方向键翻看输入过的话.", "聊天窗口旁的按钮:",
                          "  表情, 频道选择, 好友与群聊.", "右键点击聊天中的名字:", "  私聊, 加为好友, 邀请组队.",
                          "点击聊天中的坐标: 自动寻路.", "Shift 加点击大地图: 发送坐标.", "Esc 关闭输入框."})});
  ok = ok && Write(root, "Help/skill.spr",
                   {Page(kHelpPageHeight, 240, 140, 100,
                         {"技能", "S 键打开技能窗口,", "技能点数用 \"+\" 学习新技能.", "把技能拖到快捷栏,",
                          "按数字键或右键点击施放.", "先点击怪物选中目标,", "修炼页提升修炼技能."})});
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
