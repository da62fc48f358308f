/*
 * Keeps a set of per-character topic flags and a version number in an ini file, and puts help
 * texts into a message box. Load turns the file into a fresh record; marking a new topic queues
 * it, sets its flag and writes the whole file again. Update runs beside this and drains the queue
 * while no tip box is open, whereas ShowTip replaces the box directly and touches neither queue
 * nor flags. The overloads without a record argument work on g_helpSetting.
 */
#include "client/src/windows/hud/helpsetting.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/src/core/IniFile.h"
#include "client/src/player/Character.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/fs/path.h"

HelpSetting* g_helpSetting = nullptr;

namespace {

// The keys of section [HELP] in the order they are written; flag 6 (the
// account points) has none.
struct Key {
  const char* name;
  int flag;
};
constexpr Key kKeys[] = {{"Walk", HelpSetting::kWalk},       {"Attack", HelpSetting::kAttack},
                         {"Chat", HelpSetting::kChat},       {"Skill", HelpSetting::kSkill},
                         {"Exp", HelpSetting::kExp},         {"Juejin", HelpSetting::kJuejin},
                         {"PopHelp", HelpSetting::kPopHelp}, {"ShowUpdatelog", HelpSetting::kShowUpdatelog}};

// Indexed by the topic number, so the order must follow Topic: entry 3 is the text for kSkill.
const char* const kTips[6] = {
    "点击五个按钮为切换聊天方式,密聊方式为/加对方名称或者使用鼠标左键单击聊天屏幕内的对方名称.",
    "使用TAB键或用鼠标左键点击右下小球为切换攻击模式,绿色为和平模式,金色为战斗模式,攻击怪物,红色为PK模式,可对其他玩家攻击.",
    "单击鼠标左键为跑步,当你一直按着鼠标时,人物将持续移动,对物品左键双击为装备,右键双击为丢弃.",
    "设置技能快捷方式为打开技能界面,鼠标指向改技能图标,按下F1-F8中任意一键以设置该技能的快捷键.使用技能方式为按下该技能快捷键,使用鼠标右键单击目标.",
    "游戏操作面板的右上方为经验条,当经验条达到最有端时代表你已获得升至下一级所需经验值",
    "掘金之旅",
};

std::string FileName(int characterId) {
  char name[48];
  std::snprintf(name, sizeof name, "config\\HELP_%d.ini", characterId);
  return name;
}

int HelpsettingNumber(IniFile* ini, const char* key) { return std::atoi(IniFile::GetValue(ini, key, "0")); }

}  // namespace

HelpSetting* HelpSetting::Load(int characterId) {
  auto* s = new HelpSetting();
  s->characterId = characterId;
  IniFile* ini = IniFile::Open(FileName(characterId).c_str());
  if (ini && IniFile::SelectSectionByName(ini, "HELP")) {
    // A non-zero number is folded to 1, and text that atoi cannot read counts as 0. Flag 6 has no
    // key, so it starts at 0 after each load.
    for (const Key& k : kKeys) s->flags[k.flag] = HelpsettingNumber(ini, k.name) != 0;
    s->logVersion = HelpsettingNumber(ini, "logversion");
  }
  IniFile::Close(ini);
  return s;
}

void HelpSetting::Save(const HelpSetting* s) {
  if (!s) return;
  // Through the resolver: an existing "Config" folder is the same folder.
  plat::fs::MakeDirectory("config");
  // Mode "w" empties the file first, so whatever is not written below is lost from it.
  FILE* out = plat::fs::OpenFile(FileName(s->characterId), "w");
  if (!out) return;
  std::fprintf(out, "[HELP]\n");
  for (const Key& k : kKeys) std::fprintf(out, "%s = %d\n", k.name, s->flags[k.flag]);
  std::fprintf(out, "logversion = %d\n", s->logVersion);
  std::fclose(out);
}

void HelpSetting::Free(HelpSetting* s) {
  if (!s) return;
  s->queue.clear();
  Save(s);
  MsgBox::Destroy(s->tipBox);
  delete s;
}

bool HelpSetting::IsShown(const HelpSetting* s, int n) { return s && n >= 0 && n < kTopics && s->flags[n]; }

void HelpSetting::MarkShown(HelpSetting* s, int n) {
  if (!s || n < 0 || n >= kTopics || s->flags[n]) return;
  s->queue.push_back(n);
  s->flags[n] = 1;
  Save(s);
}

void HelpSetting::SetShown(HelpSetting* s, int n) {
  if (!s || n < 0 || n >= kTopics) return;
  // Unlike MarkShown, nothing is queued, and the file is written even when the flag was already
  // set.
  s->flags[n] = 1;
  Save(s);
}

void HelpSetting::Update(HelpSetting* s) {
  if (!s) return;
  if (s->tipBox) {
    if (s->tipBox->GetResult() != -1) {
      MsgBox::Destroy(s->tipBox);
      s->tipBox = nullptr;
    }
  } else if (!s->queue.empty()) {
    // One entry leaves per call: three queued topics need three frames without a box.
    s->queue.erase(s->queue.begin());
  }
}

void HelpSetting::ShowTip(HelpSetting* s, int n) {
  if (!s) return;
  // The old box goes before n is checked, so a topic without a text, such as 7, still closes it.
  MsgBox::Destroy(s->tipBox);
  s->tipBox = nullptr;
  char text[512];
  if (n >= 0 && n <= 5) {
    std::snprintf(text, sizeof text, "%s", kTips[n]);
  } else if (n == kPoints) {
    std::snprintf(text, sizeof text, "%s%d", "你的帐号剩余点数为:",
                  g_character ? static_cast<int>(g_character->goldIngots) : 0);
  } else {
    return;
  }
  s->tipBox = MsgBox::Create("帮助提示", text, 1, 0);
}

void HelpSetting::MarkShown(int n) {
  MarkShown(g_helpSetting, n);
}

void HelpSetting::LoadFor(int characterId) {
  // An existing record stays even if the id differs; Free must come first to change character.
  if (g_helpSetting) return;
  g_helpSetting = Load(characterId);
}

void HelpSetting::Free() {
  Free(g_helpSetting);
  g_helpSetting = nullptr;
}
