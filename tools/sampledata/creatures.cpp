// The creatures of the sample world: a monster type with its five actions
// in eight directions and sound events, the sprites of the player-shaped
// bandit and of the NPCs, the NPC speech lines, the NPC script list with
// its Lua file, and the monster templates "Monster\Mon.clt".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr uint16_t kClear = 0xF81F;

uint16_t Rgb(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }

bool WriteSprite(const fs::path& root, const std::string& rel, const std::vector<spritewriter::Frame>& frames) {
  spritewriter::SpriteFile file;
  file.frames = frames;
  fs::create_directories((root / rel).parent_path());
  return spritewriter::WriteFile((root / rel).string(), file);
}

// A creature seen from direction dir (0..7): a body of a colour with a
// lighter head leaning the way it faces; frame f bobs and stretches.
std::vector<spritewriter::Frame> Creature(int w, int h, int dir, int frames, int r, int g, int b, int stretch) {
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  std::vector<spritewriter::Frame> out;
  for (int f = 0; f < frames; ++f) {
    int bob = (f % 2) * 2, reach = stretch * f;
    std::vector<uint16_t> px(static_cast<size_t>(w * h), kClear);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int cx = w / 2, cy = h * 2 / 3 + bob;
        int dx = x - cx, dy = y - cy;
        int rx = w / 3, ry = h / 4;
        bool body = dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
        int hx = cx + kDx[dir] * (w / 4 + reach), hy = h / 3 + kDy[dir] * (h / 10) + bob;
        bool head = (x - hx) * (x - hx) + (y - hy) * (y - hy) <= (w / 5) * (w / 5);
        if (head)
          px[static_cast<size_t>(y * w + x)] = Rgb(std::min(r + 70, 255), std::min(g + 70, 255), std::min(b + 70, 255));
        else if (body)
          px[static_cast<size_t>(y * w + x)] = Rgb(r, g, b);
      }
    out.push_back(spritewriter::FrameFromPicture(w, h, px, kClear, w / 2, h - 4));
  }
  return out;
}

// The creature falling over: frame by frame its body sinks flat onto the
// ground and its head drops beside it; the last frame, which a dead monster
// keeps, shows it lying.
std::vector<spritewriter::Frame> Falling(int w, int h, int dir, int frames, int r, int g, int b) {
  std::vector<spritewriter::Frame> out;
  const int side = dir >= 4 ? -1 : 1;
  for (int f = 0; f < frames; ++f) {
    const int step = f + 1;  // 1 .. frames
    std::vector<uint16_t> px(static_cast<size_t>(w * h), kClear);
    const int rx = w / 3 + (w / 6) * step / frames, ry = std::max(h / 4 - (h / 6) * step / frames, 3);
    const int cx = w / 2, cy = h - 4 - ry;
    const int hx = cx + side * (rx + w / 10) * step / frames, hy = h / 3 + (h - 4 - w / 6 - h / 3) * step / frames;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int dx = x - cx, dy = y - cy;
        const bool body = dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
        const bool head = (x - hx) * (x - hx) + (y - hy) * (y - hy) <= (w / 6) * (w / 6);
        if (head)
          px[static_cast<size_t>(y * w + x)] = Rgb(std::min(r + 70, 255), std::min(g + 70, 255), std::min(b + 70, 255));
        else if (body)
          px[static_cast<size_t>(y * w + x)] = Rgb(r, g, b);
      }
    out.push_back(spritewriter::FrameFromPicture(w, h, px, kClear, w / 2, h - 4));
  }
  return out;
}

// A quest mark: a yellow "!" in two frames.
std::vector<spritewriter::Frame> Mark() {
  std::vector<spritewriter::Frame> out;
  for (int f = 0; f < 2; ++f) {
    std::vector<uint16_t> px(12 * 24, kClear);
    for (int y = 0; y < 24; ++y)
      for (int x = 3; x < 9; ++x)
        if (y < 16 || y > 18) px[static_cast<size_t>(y * 12 + x)] = f ? Rgb(255, 230, 40) : Rgb(255, 200, 0);
    out.push_back(spritewriter::FrameFromPicture(12, 24, px, kClear, 6, 24));
  }
  return out;
}

}  // namespace

bool WriteCreatures(const fs::path& root) {
  bool ok = true;
  // The ghoul (type 3, every state in eight directions).
  struct Action {
    const char* clip;
    const char* sprite;
    int frames, ms, stretch;
    bool loop;
    const char* sound;
  } actions[] = {{"STAND", "STAND", 4, 200, 0, true, nullptr},
                 {"RUN", "RUN", 4, 120, 1, true, "SND:sound\\ui11"},
                 {"Attack", "ATTACK", 4, 150, 3, false, "SND:sound\\ui12"},
                 {"Hurt", "HURT", 2, 150, 0, false, "SND:sound\\ui13"},
                 {"Death", "Death", 3, 200, 0, false, "SND:sound\\ui14"}};
  actwriter::ActFile act;
  for (const Action& a : actions) {
    for (int d = 0; d < 8; ++d)
      ok = ok && WriteSprite(root, "data/monster/ghoul/" + std::string(a.sprite) + std::to_string(d + 1) + ".spr",
                             std::string(a.clip) == "Death" ? Falling(48, 56, d, a.frames, 120, 60, 140)
                                                            : Creature(48, 56, d, a.frames, 120, 60, 140, a.stretch));
    std::vector<std::pair<int, int>> frames;
    for (int f = 0; f < a.frames; ++f) frames.push_back({f, a.ms});
    act.Name(a.clip).Loop(a.loop).Clip(frames);
    if (a.sound) act.Event(1, a.sound);
  }
  fs::create_directories(root / "data/monster/ghoul");
  ok = ok && act.End().WriteFile((root / "data/monster/ghoul/action.act").string());

  // The player-shaped bandit is drawn as a player (green coat, blade); the
  // brown sprites of its own folder are what it must not show.
  for (int d = 0; d < 8; ++d) {
    ok = ok && WriteSprite(root, "data/monster/bandit/STAND" + std::to_string(d + 1) + ".spr",
                           Creature(40, 64, d, 2, 150, 110, 60, 0));
    ok = ok && WriteSprite(root, "data/monster/bandit/RUN" + std::to_string(d + 1) + ".spr",
                           Creature(40, 64, d, 4, 150, 110, 60, 1));
  }
  // Its figure's actions are the players' own "data\player\man.act".

  // The NPCs: the elder and the smith stand in eight directions.
  for (const char* npc : {"elder", "smith"}) {
    bool elder = std::string(npc) == "elder";
    for (int d = 0; d < 8; ++d)
      ok = ok && WriteSprite(root, std::string("data/npc/") + npc + "/Stand" + std::to_string(d + 1) + ".spr",
                             Creature(44, 72, d, 2, elder ? 60 : 160, elder ? 90 : 80, elder ? 170 : 50, 0));
    fs::create_directories(root / "data/npc" / npc);
    ok = ok && actwriter::ActFile().Name("Stand").Loop(true).Clip({{0, 500}, {1, 500}}).End().WriteFile(
                   (root / "data/npc" / npc / "action.act").string());
  }
  ok = ok && WriteSprite(root, "data/QUEST_BZ_YELLOW.spr", Mark());

  // The elder speaks three lines in turn, the smith one.
  WriteText(root, "data/NPC/NPCActionConfig.ini",
            "[村长]\nspeakcount=3\nspeaktime=1500\nspeakcolor=255_255_0\n"
            "speak1=欢迎来到村子！\n"
            "speak2=小心东边的怪物。\n"
            "speak3=有事请找我。\n"
            "[铁匠]\nspeakcount=1\nspeaktime=4000\nspeak1=打铁！\n");
  WriteText(root, "Data/lua_script/npcscript.ini",
            "[村长]\r\nfile0=data\\lua_script\\npc_elder.lua\r\n"
            "init_event=ElderInit\r\ninvalidate_event=ElderLeave\r\n");
  WriteText(root, "Data/lua_script/npc_elder.lua",
            "elder_glow = 0\n"
            "function ElderInit(npc)\n"
            "  elder_glow = npc:CreateMiscInList(\"E_STAY\")\n"
            "  return 1\n"
            "end\n"
            "function ElderLeave(npc)\n"
            "  npc:DeleteMiscInList(elder_glow)\n"
            "  return 1\n"
            "end\n");
  // Templates: the ghoul, the bandit and two pet templates.
  WriteText(root, "data/monster/Mon.clt",
            "[ghoul]\nName=食尸鬼\nSubName=洞穴守卫\nID=3001\nSkin=3\nLevel=12\n"
            "[bandit]\nName=山贼\nID=3002\nLevel=15\n"
            "[wolf]\nName=野狼\nID=3000\nLevel=5\nwHPQuality=120\n"
            "[follower]\nName=随从\nID=9000\n"
            // Auto-play's scarecrows and wolves, named by their templates.
            "[scarecrow]\nName=稻草人\nID=3003\nSkin=3\nLevel=10\n"
            "[greywolf]\nName=灰狼\nID=3004\nSkin=3\nLevel=12\n"
            "[wolfking]\nName=狼王\nID=3005\nSkin=3\nLevel=20\n");
  return ok;
}

}  // namespace sampledata
