// The advanced auto-play settings file "config\NEW\CFG_<id>.ini": written
// from the window's controls and read back into them, and the attack maps
// of "data\AutoAtkPlayerMap.txt".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/helpers.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace {
constexpr const char* kConfigFolder = "config";
constexpr const char* kConfigSubFolder = "config\\NEW";

// One file per character id: id 1234 gives "config\NEW\CFG_1234.ini". SaveConfig and LoadConfig
// both build the path here, so a change of name keeps them in step.
std::string ConfigPath(uint32_t id) { return "config\\NEW\\CFG_" + std::to_string(id) + ".ini"; }

// The lines of the file, each ended by CR LF.
class Writer {
 public:
  // The text grows in memory and reaches the disk in one write at the end of SaveConfig, so
  // building it needs no open file.
  void Section(const char* name) { text_ += std::string("[") + name + "]\r\n"; }
  void Int(const char* key, long value) { text_ += std::string(key) + " = " + std::to_string(value) + "\r\n"; }
  // The format must hold a single integer conversion for n. The finished key, with its closing
  // zero, has 40 bytes; anything longer is cut by snprintf.
  void IntF(const char* format, int n, long value) {
    char key[40];
    std::snprintf(key, sizeof key, format, n);
    Int(key, value);
  }
  void Text(const char* key, const std::string& value) { text_ += std::string(key) + " = " + value + "\r\n"; }
  void Raw(const std::string& line) { text_ += line + "\r\n"; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The first-column texts of a list joined by "|". The value grows with the
// list: a long list is written whole.
std::string JoinNames(const ListBox* list) {
  // A null list gives an empty string. A row without text still takes its place between the bars,
  // so the rows "a", null, "b" become "a||b"; SplitNames then leaves the middle part out when it
  // reads the value back.
  std::string out;
  for (int i = 0; list && i < list->RowCount(); ++i) {
    const char* name = list->GetCell(i, 0);
    if (i) out += "|";
    out += name ? name : "";
  }
  return out;
}

// Rows from a "|"-joined value: at most 40 parts, the 40th keeping the rest;
// an empty part adds no row (an empty drop pattern would match every item).
void SplitNames(ListBox* list, const char* value) {
  if (!list) return;
  list->Clear();  // the file's rows, not added to what an earlier reading left
  // Comes after the clearing, so an absent or empty value leaves an empty list and not the
  // previous names.
  if (!value || !*value) return;
  // SplitString takes a writable buffer, while the value arrives as const text, so the split works
  // on a private copy.
  std::string copy(value);
  char* parts[ActionMode::kMaxNameParts] = {};
  const int n = SplitString(copy.data(), '|', parts, ActionMode::kMaxNameParts);
  for (int i = 0; i < n; ++i) {
    if (parts[i] && *parts[i]) list->AddRow(parts[i]);
    // The parts are separate allocations and are released whether or not they became a row: "a||b"
    // yields two rows but three parts to free.
    MemFree(parts[i]);
  }
}

// A null ini stands for a section that was not found; the caller's default then answers for the
// key. LoadConfig relies on this and needs no branch per section.
const char* Value(IniFile* ini, const char* key, const char* def) { return ini ? IniFile::GetValue(ini, key, def) : def; }

// The default is text because it passes through the same conversion as a stored value. Text that
// does not begin with a number converts to 0, not to the default.
int Num(IniFile* ini, const char* key, const char* def) { return std::atoi(Value(ini, key, def)); }

int NumF(IniFile* ini, const char* format, int n, const char* def) {
  char key[40];
  std::snprintf(key, sizeof key, format, n);
  return Num(ini, key, def);
}
}  // namespace

// Writes the four sections CURE, FIGHT, TEAM and ITEM. The keys must stay spelled as LoadConfig
// spells them, odd spellings included, or a saved value is no longer found. A control that was not
// built is written with a neutral value, so the set of keys does not depend on which controls
// exist.
void ActionMode::SaveConfig(uint32_t characterId) {
  Writer w;
  auto check = [&](const char* key, Check id) { w.Int(key, Checked(id) ? 1 : 0); };
  // A slot takes two or three keys. Those that pass a null indexKey store no serial, and
  // LoadConfig gives them -1 on reading. A missing slot is written as id 0, type 0 and serial -1,
  // the same values LoadConfig assumes for absent keys.
  auto slot = [&](const char* idKey, const char* typeKey, const char* indexKey, Slot id) {
    const SlotBox* s = slots[id];
    w.Int(idKey, s ? s->contentId : 0);
    w.Int(typeKey, s ? s->contentKind : 0);
    if (indexKey) w.Int(indexKey, s ? s->itemSerial : -1);
  };
  auto slider = [&](const char* key, Slider id) { w.Int(key, sliders[id] ? sliders[id]->value : 0); };
  auto radio = [&](const char* key, Radio id) { w.Int(key, radios[id] ? radios[id]->selected : 0); };
  // Caption turns a null control into an empty string, so a missing or blank field is written as
  // 0.
  auto number = [&](const char* key, const Component* c) { w.Int(key, std::atoi(Caption(c))); };

  w.Section("CURE");
  slot("AutoHPID1", "AutoHPType1", "AutoHPIndex1", kHp1);
  slot("AutoHPID2", "AutoHPType2", "AutoHPIndex2", kHp2);
  slot("AutoMPID1", "AutoMPType1", "AutoMPIndex1", kMp1);
  slot("AutoMPID2", "AutoMPType2", "AutoMPIndex2", kMp2);
  slider("AutoHPPos1", kHpPos1);
  slider("AutoHPPos2", kHpPos2);
  slider("AutoMPPos1", kMpPos1);
  slider("AutoMPPos2", kMpPos2);
  check("AutoBuyCure", kAutoBuyCure);
  check("AutoRestSlave", kAutoRestSlave);
  slot("AutoSlaveHPID", "AutoSlaveHPType", "AutoSlaveHPIndex", kPetHp);
  slot("AutoSlaveMPID", "AutoSlaveMPType", "AutoSlaveMPIndex", kPetMp);
  slot("AutoEquipID", "AutoEquipType", nullptr, kEquip);
  slider("AutoSlaveHPPos", kPetHpPos);
  slider("AutoSlaveMPPos", kPetMpPos);
  slider("AutoEquipPos", kEquipPos);
  check("AutoAddState", kAutoAddState);
  check("AutoLimitMap", kAutoLimitMap);
  // Keys count from 1 and slots from 0: n = 3 writes "AutoAddStateID3" from slots[kBuff1 + 2].
  // This needs the four buff slots to be consecutive in the Slot enum.
  for (int n = 1; n <= 4; ++n) {
    const SlotBox* s = slots[kBuff1 + n - 1];
    w.IntF("AutoAddStateID%d", n, s ? s->contentId : 0);
    w.IntF("AutoAddStateType%d", n, s ? s->contentKind : 0);
  }
  for (int n = 1; n <= 4; ++n) w.IntF("AutoAddStateTime%d", n, std::atoi(Caption(buffTimes[n - 1])));

  w.Section("FIGHT");
  w.Int("StartMapIndex", startMap);
  w.Int("StartPosX", startX);
  w.Int("StartPosY", startY);
  // Written through Raw because this key has no space before the equals sign, which Int would add.
  // LoadConfig asks for it as plain "AutoRange".
  w.Raw("AutoRange= " + std::to_string(radios[kAutoRange] ? radios[kAutoRange]->selected : 0));
  radio("ReliveWay", kReliveWay);
  check("AutoGoStart", kAutoGoStart);
  check("AutoCollect", kAutoCollect);
  radio("MonSelect", kMonSelect);
  check("AutoBurst", kAutoBurst);
  radio("AutoBurstLvl", kAutoBurstLvl);
  check("AutoReliveSlave", kAutoReliveSlave);
  check("AutoCallSlave", kAutoCallSlave);
  // A pet index read but not yet chosen (the pet list is not filled) is kept.
  const int petIndex = petChoice && petChoice->selected >= 0 ? petChoice->selected : savedPetIndex;
  // With entry 2 chosen this writes 2; with nothing chosen and 3 still waiting in savedPetIndex it
  // writes 3. A save made before SyncPetList has filled the list therefore does not lose the
  // stored pet.
  w.Int("AutoCallSlaveIndex", petIndex);
  check("AutoSkill", kAutoSkill);
  for (int n = 1; n <= kSkillSlots; ++n) {
    const SlotBox* s = slots[kSkill1 + n - 1];
    w.IntF("AutoSkillID%d", n, s ? s->contentId : 0);
    w.IntF("AutoSkillType%d", n, s ? s->contentKind : 0);
  }
  w.Int("AutoSlaveState", petMode ? petMode->selected : 0);
  // Starts at 1 although LoadConfig reads back from 2 on, so the first value is in the file but
  // has no effect on loading.
  for (int k = 1; k <= 4; ++k) w.IntF("AtkTarger%d", k, priorities[k - 1] ? priorities[k - 1]->selected : 0);
  for (int n = 1; n <= kSkillSlots; ++n) w.IntF("AutoSkillTime%d", n, std::atoi(Caption(skillIntervals[n - 1])));
  check("AutoAOESkill", kAutoAOESkill);
  check("AutoBurstSkill", kAutoBurstSkill);
  number("revivetm", reviveTime);

  w.Section("TEAM");
  check("AutoAcceptTeam", kAutoAcceptTeam);
  check("AutoInviteTeam", kAutoInviteTeam);
  check("TeamPlayer", kTeamPlayer);
  // The names share one line, with "|" as the separator that SplitNames looks for.
  w.Text("TeamPlayers", JoinNames(teamList));
  slot("TeamHPID", "TeamHPType", nullptr, kTeamHp);
  slider("TeamHPPos", kTeamHpPos);
  slot("TeamDeadID", "TeamDeadType", nullptr, kTeamDead);
  check("UseTeamItemGetWay", kUseTeamItemGetWay);
  check("autosay", kAutoSay);
  check("shutword", kShutWord);
  // This box and "exitwindow" are recorded here, but LoadConfig switches both off whatever the
  // file says.
  check("shuttime", kShutTime);
  check("exitwindow", kExitWindow);
  w.Text("autosaytxt", Caption(replyText));
  w.Text("autoshutword", Caption(exitWord));
  w.Text("autoshuttime", Caption(exitMinutes));
  check("FollowTeam", kFollowTeam);
  check("AtkPlayer", kAtkPlayer);
  check("lineblock", kLineBlock);
  radio("TeamItemGetWay", kTeamItemGetWay);

  w.Section("ITEM");
  // The boxes are stored by key, not by their bit in the pick-up mask, so the order of this table
  // has no effect on a later load.
  const std::pair<const char*, Check> picks[] = {
      {"AutoPickWhite", kAutoPickWhite},   {"AutoPickBlue", kAutoPickBlue},     {"AutoPickGreen", kAutoPickGreen},
      {"AutoPickYellow", kAutoPickYellow}, {"AutoPickPurple", kAutoPickPurple}, {"AutoPickMoney", kAutoPickMoney},
      {"AutoPickMateria", kAutoPickMateria}, {"AutoPickStuff", kAutoPickStuff}, {"AutoPickStone", kAutoPickStone},
      {"AutoPickBook", kAutoPickBook},     {"AutoPickOther", kAutoPickOther}};
  for (const auto& [key, id] : picks) check(key, id);
  check("AutoDrop", kAutoDrop);
  check("AutoCharPick", kAutoCharPick);
  w.Text("DropItems", JoinNames(dropList));

  // The outer folder comes first, since the inner one cannot be created without it. Neither result
  // is looked at; a folder that could not be made shows up when the file fails to open.
  plat::fs::MakeDirectory(kConfigFolder);
  plat::fs::MakeDirectory(kConfigSubFolder);
  // Binary mode keeps the CR LF endings that Writer has already added; text mode on Windows would
  // turn each into CR CR LF. The mode also empties an existing file, so no old keys remain.
  FILE* f = plat::fs::OpenFile(ConfigPath(characterId), "wb");
  if (!f) return;
  std::fwrite(w.text().data(), 1, w.text().size(), f);
  std::fclose(f);
}

void ActionMode::LoadConfig(uint32_t characterId) {
  loadTime = plat::TimeGetTime();
  // Set before the file is looked for. UpdateWindow calls this method whenever loadedId differs
  // from the character's id, so without the early assignment a missing or unreadable file would be
  // tried again each frame, the latter with a message box each time.
  loadedId = characterId;
  const std::string path = ConfigPath(characterId);
  // A character without a file is a normal case: no message, and the controls keep the values they
  // hold.
  if (!plat::fs::FileExists(path)) return;
  IniFile* ini = IniFile::Open(path.c_str());
  if (!ini) {
    plat::MessageBox(nullptr, "load config file failed.", "error", plat::MsgBoxButtons::kOk);
    return;
  }
  // A missing section reads every key at its reader default.
  IniFile* sec = nullptr;
  // Moves the reader to the named section and sets sec, which the helpers below capture by
  // reference. It has to run before the reads of its section; otherwise they would look in the
  // section chosen before.
  auto select = [&](const char* name) { sec = IniFile::SelectSectionByName(ini, name) ? ini : nullptr; };
  // Tells the slot hooks that changes come from the file and not from the player: OnHpSlotChanged,
  // OnMpSlotChanged and OnFirstSkillChanged do nothing while it is set. The early returns above
  // leave it untouched, so it needs clearing at the end alone.
  loading = true;
  // The state is assigned directly, so the change callback is called by hand, even when the value
  // is the same as before. For "FollowTeam" that means SendSettings runs during the load. Any
  // number other than 0 counts as checked and is stored as 1.
  auto check = [&](const char* key, Check id, const char* def) {
    CheckButton* b = checks[id];
    if (!b) return;
    b->checked = Num(sec, key, def) != 0 ? 1 : 0;
    if (b->changeCallback) b->changeCallback(b);
  };
  // Reads id, type and serial first and hands them over in one SetContent call, so the slot does
  // not pass through a half-filled state. Without an index key the serial is -1, meaning no
  // particular item.
  auto slot = [&](const char* idKey, const char* typeKey, const char* indexKey, Slot id) {
    const int index = indexKey ? Num(sec, indexKey, "-1") : -1;
    const int type = Num(sec, typeKey, "0");
    const int content = Num(sec, idKey, "0");
    if (slots[id]) slots[id]->SetContent(content, type, index);
  };
  auto slider = [&](const char* key, Slider id, const char* def) {
    if (sliders[id]) sliders[id]->SetValue(Num(sec, key, def));
  };
  auto radio = [&](const char* key, Radio id, const char* def) {
    if (radios[id]) radios[id]->selected = Num(sec, key, def);
  };
  // The default goes through the same SetCaption call as a stored text, so an absent key replaces
  // whatever the control showed before.
  auto caption = [&](Component* c, const char* key, const char* def) {
    if (c) c->SetCaption(Value(sec, key, def), 1);
  };

  select("CURE");
  {
    slot("AutoHPID1", "AutoHPType1", "AutoHPIndex1", kHp1);
    slot("AutoHPID2", "AutoHPType2", "AutoHPIndex2", kHp2);
    slot("AutoMPID1", "AutoMPType1", "AutoMPIndex1", kMp1);
    slot("AutoMPID2", "AutoMPType2", "AutoMPIndex2", kMp2);
    // The default of 80 differs from the 50 that MakeSlider sets, so a file without this key moves
    // the slider to 80 while a character without a file leaves it alone.
    slider("AutoHPPos1", kHpPos1, "80");
    slider("AutoHPPos2", kHpPos2, "80");
    slider("AutoMPPos1", kMpPos1, "80");
    slider("AutoMPPos2", kMpPos2, "80");
    check("AutoBuyCure", kAutoBuyCure, "0");
    check("AutoRestSlave", kAutoRestSlave, "0");
    slot("AutoSlaveHPID", "AutoSlaveHPType", "AutoSlaveHPIndex", kPetHp);
    slot("AutoSlaveMPID", "AutoSlaveMPType", "AutoSlaveMPIndex", kPetMp);
    slot("AutoEquipID", "AutoEquipType", nullptr, kEquip);
    slider("AutoSlaveHPPos", kPetHpPos, "80");
    slider("AutoSlaveMPPos", kPetMpPos, "80");
    slider("AutoEquipPos", kEquipPos, "50");
    check("AutoAddState", kAutoAddState, "0");
    check("AutoLimitMap", kAutoLimitMap, "0");
    // The two key buffers have to outlive the slot call, which reads the file through them. The
    // longest key here, "AutoAddStateType4", has 17 characters and fits the 32 bytes.
    for (int n = 1; n <= 4; ++n) {
      char idKey[32], typeKey[32];
      std::snprintf(idKey, sizeof idKey, "AutoAddStateID%d", n);
      std::snprintf(typeKey, sizeof typeKey, "AutoAddStateType%d", n);
      slot(idKey, typeKey, nullptr, static_cast<Slot>(kBuff1 + n - 1));
    }
    for (int n = 1; n <= 4; ++n)
      if (buffTimes[n - 1]) buffTimes[n - 1]->SetCaptionF(1, "%d", NumF(sec, "AutoAddStateTime%d", n, "30"));
  }

  select("FIGHT");
  {
    if (petMode) petMode->Select(Num(sec, "AutoSlaveState", "0"));
    // "AtkTarger1" is not read: the first list keeps its built-in priority.
    for (int k = 2; k <= 4; ++k) {
      // List k falls back to entry k - 1: the second list to 1, the third to 2, the fourth to 3.
      // These are the choices BuildPage2 starts with.
      const std::string def = std::to_string(k - 1);
      if (priorities[k - 1]) priorities[k - 1]->Select(NumF(sec, "AtkTarger%d", k, def.c_str()));
    }
    startMap = Num(sec, "StartMapIndex", "-1");
    startX = Num(sec, "StartPosX", "-1");
    startY = Num(sec, "StartPosY", "-1");
    // Comes after the map and both coordinates are set, so it works with the loaded place and not
    // with a mix of old and new. Absent keys leave all three at -1.
    UpdatePlaceCaption(true);
    radio("AutoRange", kAutoRange, "1");
    radio("ReliveWay", kReliveWay, "0");
    check("AutoGoStart", kAutoGoStart, "0");
    check("AutoCollect", kAutoCollect, "0");
    radio("MonSelect", kMonSelect, "0");
    check("AutoBurst", kAutoBurst, "0");
    radio("AutoBurstLvl", kAutoBurstLvl, "0");
    check("AutoReliveSlave", kAutoReliveSlave, "0");
    check("AutoCallSlave", kAutoCallSlave, "0");
    // This is a position in the pet list, not a pet id, and the list may still be empty. It is
    // kept aside until SyncPetList manages to select that entry.
    savedPetIndex = Num(sec, "AutoCallSlaveIndex", "-1");
    // Emptied so that the next SyncPetList finds a different number of entries than there are pets
    // and fills the list again.
    if (petChoice) petChoice->Clear();
    // On by default, like "AutoInviteTeam"; the other boxes read here are off when their key is
    // absent.
    check("AutoSkill", kAutoSkill, "1");
    for (int n = 1; n <= kSkillSlots; ++n) {
      char idKey[32], typeKey[32];
      std::snprintf(idKey, sizeof idKey, "AutoSkillID%d", n);
      std::snprintf(typeKey, sizeof typeKey, "AutoSkillType%d", n);
      slot(idKey, typeKey, nullptr, static_cast<Slot>(kSkill1 + n - 1));
    }
    for (int n = 1; n <= kSkillSlots; ++n)
      if (skillIntervals[n - 1]) skillIntervals[n - 1]->SetCaptionF(1, "%d", NumF(sec, "AutoSkillTime%d", n, "0"));
    check("AutoAOESkill", kAutoAOESkill, "0");
    check("AutoBurstSkill", kAutoBurstSkill, "0");
    // No limit is applied at this point: a stored 500 shows until UpdateWindow brings it down to
    // 180.
    if (reviveTime) reviveTime->SetCaptionF(1, "%d", Num(sec, "revivetm", "60"));
  }

  select("TEAM");
  {
    check("AutoAcceptTeam", kAutoAcceptTeam, "0");
    check("AutoInviteTeam", kAutoInviteTeam, "1");
    check("TeamPlayer", kTeamPlayer, "0");
    // An absent key reads as an empty value, which empties the list.
    SplitNames(teamList, Value(sec, "TeamPlayers", ""));
    slot("TeamHPID", "TeamHPType", nullptr, kTeamHp);
    slider("TeamHPPos", kTeamHpPos, "50");
    slot("TeamDeadID", "TeamDeadType", nullptr, kTeamDead);
    check("UseTeamItemGetWay", kUseTeamItemGetWay, "0");
    check("autosay", kAutoSay, "0");
    check("shutword", kShutWord, "0");
    // A timed exit and the shutdown are never taken from the file.
    SetChecked(kShutTime, false);
    SetChecked(kExitWindow, false);
    check("FollowTeam", kFollowTeam, "0");
    check("AtkPlayer", kAtkPlayer, "0");
    check("lineblock", kLineBlock, "0");
    radio("TeamItemGetWay", kTeamItemGetWay, "0");
    caption(replyText, "autosaytxt", "挂机中");
    caption(exitWord, "autoshutword", "");
    // The minutes come back from the file even though the timed exit itself stays off, so the
    // player has only to tick the box again.
    caption(exitMinutes, "autoshuttime", "60");
  }

  select("ITEM");
  {
    const std::pair<const char*, Check> picks[] = {
        {"AutoPickWhite", kAutoPickWhite},   {"AutoPickBlue", kAutoPickBlue},     {"AutoPickGreen", kAutoPickGreen},
        {"AutoPickYellow", kAutoPickYellow}, {"AutoPickPurple", kAutoPickPurple}, {"AutoPickMoney", kAutoPickMoney},
        {"AutoPickMateria", kAutoPickMateria}, {"AutoPickStuff", kAutoPickStuff}, {"AutoPickStone", kAutoPickStone},
        {"AutoPickBook", kAutoPickBook},     {"AutoPickOther", kAutoPickOther}};
    for (const auto& [key, id] : picks) check(key, id, "0");
    check("AutoDrop", kAutoDrop, "0");
    check("AutoCharPick", kAutoCharPick, "0");
    SplitNames(dropList, Value(sec, "DropItems", ""));
  }
  // sec is an alias of ini, so none of the reading helpers may be used after this call.
  IniFile::Close(ini);
  // Cleared last, once no slot will be filled from the file any more; from here on the slot hooks
  // answer to the player again.
  loading = false;
}

void ActionMode::LoadAttackMaps() {
  // Emptied before the file is opened, so a missing file, a missing section or a refused count
  // leaves no maps from an earlier reading.
  attackMaps.clear();
  IniFile* ini = IniFile::Open("data\\AutoAtkPlayerMap.txt");
  if (!ini) return;
  if (IniFile::SelectSectionByName(ini, "map")) {
    // A count past any real number of maps is a broken file: no list from it.
    const long long count = std::strtoll(Value(ini, "cnt", "0"), nullptr, 10);
    // The count is read as a 64-bit number, so a huge value is compared as it is and not after
    // wrapping to a small one. With cnt = 3 the keys "1", "2" and "3" are read in order; a key
    // that is absent adds -1. Zero or a negative count adds nothing.
    if (count > kMaxAttackMaps)
      DebugPrintf("AutoAtkPlayerMap.txt: count %lld refused\n", count);
    else
      for (int n = 1; n <= count; ++n) attackMaps.push_back(Num(ini, std::to_string(n).c_str(), "-1"));
  }
  IniFile::Close(ini);
}
