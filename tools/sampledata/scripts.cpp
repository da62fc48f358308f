// The scripts' sample data: "script.ini" with Lua files that use each script
// module, a cut-scene the toolkit form's title draws through Lua (a sky
// strip scrolling by its frame event, a walker that moves, loops and ends),
// the sprite tips with their pictures, and a hot-key file.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using spritewriter::Rgb565;

// Calls pixel once for each cell, row by row, and stores the result at y * w + x, the row-major
// order in which FrameFromPicture gets it. Painters that leave part of the picture empty return 0,
// the same value that is passed on after the buffer. hotX and hotY go through unchanged as the
// frame's anchor.
spritewriter::Frame Paint(int w, int h, int hotX, int hotY, const std::function<uint16_t(int, int)>& pixel) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = pixel(x, y);
  return spritewriter::FrameFromPicture(w, h, px, 0, hotX, hotY);
}

// Takes the frames by value so that they can be moved into the file. Their order in the list gives
// the frame numbers that the Clip lists of the action files name, so reordering them means
// changing the clips too.
bool WriteSprite(const fs::path& file, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile s;
  s.frames = std::move(frames);
  return spritewriter::WriteFile(file.string(), s);
}

// A sky strip 400 x 80: a blue gradient with three white clouds.
spritewriter::Frame Sky() {
  return Paint(400, 80, 0, 0, [](int x, int y) {
    // Each cloud is an ellipse 30 pixels wide and 12 high to either side of its centre at y = 30.
    // In column 60, row 41 gives (11 / 12)^2 = 0.84 and is cloud, while row 42 gives exactly 1 and
    // is sky.
    for (int c : {60, 190, 310}) {
      double dx = (x - c) / 30.0, dy = (y - 30) / 12.0;
      if (dx * dx + dy * dy < 1) return Rgb565(250, 250, 250);
    }
    // y runs to 79, so red ends at 139 and green at 189: the gradient stays below 255 without a
    // clamp.
    return Rgb565(60 + y, 110 + y, 220);
  });
}

// A walker 24 x 40 in four steps: a head, a red body and legs that swing.
spritewriter::Frame Walker(int step) {
  // With the sign change below, steps 0 to 3 give -4, 4, 4, -4. Steps 1 and 2 share one pose, and
  // step 3 runs into step 0 when the clip loops, so both poses last two frames.
  int swing = step % 2 ? 4 : -4;
  if (step >= 2) swing = -swing;
  // The anchor (12, 39) is the middle of the bottom row, so a walker is placed by its feet. The
  // explicit return type lets the plain 0 stand beside the Rgb565 results.
  return Paint(24, 40, 12, 39, [swing](int x, int y) -> uint16_t {
    double dx = x - 12, dy = y - 6;
    // The squared radius 30 reaches 5 rows down from the centre at y = 6, to row 11, so the head
    // ends just where the body starts at row 12.
    if (dx * dx + dy * dy < 30) return Rgb565(250, 210, 170);
    if (y >= 12 && y < 26 && x >= 6 && x < 18) return Rgb565(200, 40, 40);
    if (y >= 26) {
      // t counts the rows below the hip, 0 to 13. In the last row a swing of 4 gives 4 * 13 / 14 =
      // 3 in whole numbers, so the legs stand apart at x = 6 and 18; a swing of -4 brings both to
      // x = 12.
      int t = y - 26;
      int left = 9 - swing * t / 14, right = 15 + swing * t / 14;
      // A distance of at most 1 from the leg's middle makes each leg three pixels wide.
      if (std::abs(x - left) <= 1 || std::abs(x - right) <= 1) return Rgb565(40, 40, 90);
    }
    return 0;
  });
}

// A tip banner 200 x 40 in gold whose shine moves across in three frames.
spritewriter::Frame Banner(int frame, uint16_t face) {
  // The anchor is the centre of the 200 x 40 picture, so the banner spreads evenly around the
  // point where it is put.
  return Paint(200, 40, 100, 20, [frame, face](int x, int y) -> uint16_t {
    if (x < 2 || y < 2 || x > 197 || y > 37) return Rgb565(250, 220, 90);
    // The band slants because its middle moves one pixel right with each row, and it is 11 pixels
    // wide. In row 0 the middle is at 40, 100 and 160 for frames 0, 1 and 2. The border test comes
    // first, so the shine never covers the gold edge.
    if (std::abs(x - (40 + 60 * frame) - y) < 6) return Rgb565(255, 250, 210);
    return face;
  });
}

}  // namespace

// Needs the interface files first, because it reads componentscript.ini back and extends it. The
// result covers the sprite and action files only: WriteText returns nothing, and the text files
// are written even when a picture failed.
bool WriteScriptFiles(const fs::path& root) {
  fs::path cartoon = root / "Data" / "cartoon";
  fs::path tips = root / "Data" / "spritetip";
  fs::create_directories(cartoon);
  fs::create_directories(tips);

  // From here on each step is joined with "ok &&", so the first sprite or action file that fails
  // keeps the later ones from being written.
  bool ok = WriteSprite(cartoon / "sky.spr", {Sky()});
  // A single frame held for 60000 ms. The event on frame 0 is what makes the sky scroll; still.act
  // below has the same clip without it.
  ok = ok && actwriter::ActFile().Name("action").Loop(true).Clip({{0, 60000}}).Event(0, "StageMoveX:-2").End().WriteFile(
                 (cartoon / "sky.act").string());
  // The cut-scene script lays four strips of 400 pixels at x = -400, 0, 400 and 800. Only the one
  // at 0 uses sky.act; the others use this file, so the scroll event comes from one actor alone.
  ok = ok && actwriter::ActFile().Name("action").Loop(true).Clip({{0, 60000}}).End().WriteFile(
                 (cartoon / "still.act").string());
  // The frame numbers in the clip below are positions in this list. One round takes 4 x 150 = 600
  // ms, and four rounds 2400 ms.
  ok = ok && WriteSprite(cartoon / "walker.spr", {Walker(0), Walker(1), Walker(2), Walker(3)});
  // Walks 40 pixels a second, plays its steps four times, then leaves.
  ok = ok && actwriter::ActFile()
                 .Name("action")
                 .Loop(true)
                 .Clip({{0, 150}, {1, 150}, {2, 150}, {3, 150}})
                 .Event(0, "Loop:3;MoveX:40,1000,0")
                 .Event(3, "End")
                 .End()
                 .WriteFile((cartoon / "walker.act").string());

  // All three frames have the same face colour, so only the shine changes between them.
  ok = ok && WriteSprite(tips / "reconnect.spr",
                         {Banner(0, Rgb565(30, 60, 120)), Banner(1, Rgb565(30, 60, 120)), Banner(2, Rgb565(30, 60, 120))});
  // One sweep of the shine takes 3 x 200 = 600 ms and then starts again.
  ok = ok && actwriter::ActFile().Name("action").Loop(true).Clip({{0, 200}, {1, 200}, {2, 200}}).End().WriteFile(
                 (tips / "banner.act").string());
  // The three reconnect states share one sprite and one action file, so they look alike. The two
  // paths are spelled differently: actionfile begins with the Data folder, spritefile begins below
  // it.
  WriteText(root, "Data/spritetip/spritetip.txt",
            "[reconnect_ing]\r\nspritefile=spritetip\\reconnect.spr\r\nactionfile=Data\\spritetip\\banner.act\r\n"
            "[reconnect_ok]\r\nspritefile=spritetip\\reconnect.spr\r\nactionfile=Data\\spritetip\\banner.act\r\n"
            "[reconnect_fail]\r\nspritefile=spritetip\\reconnect.spr\r\nactionfile=Data\\spritetip\\banner.act\r\n");

  // The values of the event keys are names of Lua functions and must match the scripts written
  // below: OnLevelUp and OnAddItem are defined in quests.lua, OnCloseTip in windows.lua, the
  // others in common.lua. Renaming a function means changing its entry here.
  WriteText(root, "Data/lua_script/script.ini",
            "[common]\r\n"
            "file0=data\\lua_script\\common.lua\r\n"
            "file1=data\\lua_script\\quests.lua\r\n"
            "init_game_event=OnInitGame\r\n"
            "join_map_event=OnJoinMap\r\n"
            "level_up_event=OnLevelUp\r\n"
            "add_item_event=OnAddItem\r\n"
            "hourmeterstep_event=OnMeterStep\r\n"
            "hourmetertimesup_event=OnMeterUp\r\n"
            "receive_mapvalue_event=OnMapValue\r\n"
            "[common_interface]\r\n"
            "file0=data\\lua_script\\windows.lua\r\n"
            "close_tip_menu=OnCloseTip\r\n");
  // OnKey has no entry in script.ini; OnInitGame registers it by name. OnMeterStep shows whole
  // minutes, so a left of 540 prints 9. OnMapValue ignores other keys and values that don't fit
  // the pattern: "12|a_b" gives the number 12 and the row "a_b", while a value without digits
  // before the bar is dropped.
  WriteText(root, "Data/lua_script/common.lua",
            "-- Game entry: a counter kept per character, a greeting and a timed notice.\n"
            "function OnInitGame(script)\n"
            "  EventFlagModule.AddEventFlag(1)\n"
            "  local visits = EventFlagModule.GetEventFlag(1)\n"
            "  CommonModule.AddSystemMessage('欢迎回来，第' .. visits .. '次进入游戏', 4)\n"
            "  CommonModule.AddHourMeter('double_exp', 600, 60)\n"
            "  CharacterModule.RegLuaEvent(0, 'OnKey')\n"
            "end\n"
            "function OnJoinMap(script)\n"
            "  local map = GameModule.GetCurrentMap()\n"
            "  -- Every map entry is traced; no picture covers the HUD's buttons.\n"
            "  CommonModule.Trace('map ' .. CharacterModule.GetCharMapIndex())\n"
            "  -- The ranking buttons under the map frame come back on every map.\n"
            "  local frame = InterfaceModule.GetForm('map')\n"
            "  if frame then\n"
            "    for _, name in ipairs({'shili', 'meili', 'zhuangbei'}) do\n"
            "      local button = frame:GetComponent(name)\n"
            "      if button then button:SetVisible(true) end\n"
            "    end\n"
            "  end\n"
            "end\n"
            "function OnKey(key)\n"
            "  -- key 17 is PRINT SCREEN\n"
            "  if key == 17 then CommonModule.Play3DSound('sound\\\\camera.wav', 0, 0) end\n"
            "end\n"
            "function OnMeterStep(script, name, left)\n"
            "  CommonModule.AddSystemMessage('双倍经验还剩' .. math.floor(left / 60) .. '分钟', 4)\n"
            "end\n"
            "function OnMeterUp(script, name)\n"
            "  CommonModule.AddSystemMessage('双倍经验时间结束', 4)\n"
            "end\n"
            "-- A battle's player table: \"warplayer\" values \"<id>|<columns split by _>\".\n"
            "function OnMapValue(script, key, value)\n"
            "  if key ~= 'warplayer' then return end\n"
            "  local id, row = string.match(value, '^(%d+)|(.*)$')\n"
            "  if not id then return end\n"
            "  InterfaceModule.InsertBattlePlayer(tonumber(id), row, 255, 255, 255)\n"
            "  InterfaceModule.OpenForm('warph')\n"
            "end\n");
  // The level test is for exactly 10, so a jump from 9 to 11 would not trigger it. composeShown is
  // a global that starts as nil, which counts as false, and it keeps its value as long as the Lua
  // state lives. The two tests in OnAddItem are independent, so one item can pass both.
  WriteText(root, "Data/lua_script/quests.lua",
            "-- Level and item reactions that talk to the server and the player's bag.\n"
            "function OnLevelUp(script, level)\n"
            "  if level == 10 then\n"
            "    CharacterModule.SetQuestVal(1001, 'level10')\n"
            "    GameModule.SendToServer('levelup', tostring(level))\n"
            "  end\n"
            "end\n"
            "function OnAddItem(script, item)\n"
            "  -- The advancement jade comes with the pet improvement: the compose window opens by name,\n"
            "  -- once a run (the jade comes again with the hero's items at every entry).\n"
            "  if item == 34901 and not composeShown then\n"
            "    composeShown = true\n"
            "    InterfaceModule.OpenForm('cwchange')\n"
            "  end\n"
            "  if CharacterModule.GetItemCountByItemID(item) >= 10 then\n"
            "    InterfaceModule.InsertGuideMapTempElm('商人', 120, 80, 1)\n"
            "  end\n"
            "end\n");
  // tip is joined with "..", so it has to be a string or a number; nil would raise a Lua error.
  WriteText(root, "Data/lua_script/windows.lua",
            "-- Windows that scripts open and close.\n"
            "function OnCloseTip(script, tip)\n"
            "  CommonModule.AddSystemMessage('提示 ' .. tip .. ' 已关闭', 4)\n"
            "end\n");
  // The cut-scene the toolkit form's title draws each frame. The stage is
  // made on the first draw: the cut-scene classes are bound after the
  // component scripts have run.
  WriteText(root, "Data/lua_script/cartoon.lua",
            "local stage = nil\n"
            "local frames = 0\n"
            "function DrawCartoon(component, same, x, y)\n"
            "  if not stage then\n"
            "    stage = SprCartoonStageModule.createStage()\n"
            "    stage:setPos(0, 0)\n"
            "    stage:addActor('cartoon\\\\sky.spr', 'cartoon\\\\sky.act', 0, 470, 1)\n"
            "    for i = -1, 2, 3 do stage:addActor('cartoon\\\\sky.spr', 'cartoon\\\\still.act', 400 * i, 470, 1) end\n"
            "    stage:addActor('cartoon\\\\sky.spr', 'cartoon\\\\still.act', 400, 470, 1)\n"
            "    stage:addActor('cartoon\\\\walker.spr', 'cartoon\\\\walker.act', 20, 545, 1)\n"
            "  end\n"
            "  frames = frames + 1\n"
            "  if frames % 100 == 0 then stage:addActor('cartoon\\\\walker.spr', 'cartoon\\\\walker.act', 20, 545, 1) end\n"
            "  stage:update()\n"
            "  stage:draw()\n"
            "end\n");
  // Appended to the toolkit's component scripts: its title draws the cut-scene.
  fs::path components = root / "Data" / "lua_script" / "componentscript.ini";
  // Stays empty when the file can't be opened, and then the new file holds the toolkit_title
  // section alone. Binary mode keeps the line ends as they are.
  std::string list;
  if (FILE* f = std::fopen(components.string().c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) list.append(buf, n);
    std::fclose(f);
  }
  // The old content goes back first because the whole file is written anew. It is not searched for
  // an earlier toolkit_title section, so a second run over the same file would add another.
  WriteText(root, "Data/lua_script/componentscript.ini",
            list + "[toolkit_title]\r\nfile0=data\\lua_script\\cartoon.lua\r\ndraw_event=DrawCartoon\r\n");

  // The player's keys: the defaults, with the friends key moved to Y.
  std::string keys;
  // One row for each hot-key section. A key index may appear twice as long as alt differs: 48
  // alone is the first shortcut, and 48 with alt = 1 sets a pet mode. Index 17, the screenshot
  // key, is also the one OnKey in common.lua waits for.
  const struct {
    const char* section;
    int key, alt;
  } bindings[] = {
      {"快捷键1", 48, 0},    {"快捷键2", 49, 0},       {"快捷键3", 50, 0},       {"快捷键4", 51, 0},
      {"快捷键5", 52, 0},    {"快捷键6", 53, 0},       {"快捷键7", 54, 0},       {"快捷键8", 55, 0},
      {"快捷键9", 56, 0},    {"快捷键10", 57, 0},      {"上快捷键1", 1, 0},      {"上快捷键2", 2, 0},
      {"上快捷键3", 3, 0},   {"上快捷键4", 4, 0},      {"上快捷键5", 5, 0},      {"上快捷键6", 6, 0},
      {"上快捷键7", 7, 0},   {"上快捷键8", 8, 0},      {"上快捷键9", 9, 0},      {"上快捷键10", 10, 0},
      {"捡取", 18, 0},       {"坐下", 24, 0},          {"自动挂机", 31, 0},      {"NPC显示模式", 34, 0},
      {"自动施法", 39, 1},   {"骑术", 40, 0},          {"切换怪物", 16, 0},      {"人物属性界面", 21, 0},
      {"包裹界面", 22, 0},   {"好友界面", 45, 0},      {"帮助界面", 28, 0},      {"地图界面", 33, 0},
      {"关系界面", 38, 0},   {"任务界面", 37, 0},      {"技能界面", 39, 0},      {"宠物界面", 43, 0},
      {"自动挂机界面", 27, 0}, {"系统界面", 0, 0},     {"安全锁界面", 44, 0},    {"法宝界面", 23, 0},
      {"切换宠物攻击模式", 48, 1}, {"设置宠物为被动模式", 49, 1}, {"设置宠物为跟随模式", 50, 1},
      {"设置宠物为攻击模式", 21, 1}, {"切换当前参战宠物", 60, 1}, {"上翻聊天内容", 19, 0},
      {"下翻聊天内容", 20, 0}, {"截屏", 17, 0},        {"友好单位隐藏模式", 46, 0}, {"宠物快速参战", 43, 1},
      {"老板键", 46, 1},     {"切换任务提示类型", 37, 1},
  };
  // The first row becomes the section "[快捷键1]" with keyindex=48, shift=0, ctrl=0 and alt=0. Shift
  // and ctrl are fixed at 0, so a binding that needs them would need new fields in the table.
  for (const auto& b : bindings)
    keys += std::string("[") + b.section + "]\r\nkeyindex=" + std::to_string(b.key) + "\r\nshift=0\r\nctrl=0\r\nalt=" +
            std::to_string(b.alt) + "\r\n";
  WriteText(root, "config/hotkey.ini", keys);
  return ok;
}

}  // namespace sampledata
