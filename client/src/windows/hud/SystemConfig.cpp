/*
 * Keeps the client's settings in one shared record, reads and writes them as ini files and pushes
 * them to sound, interface and display. Instance() builds the record through Load(); Free() saves
 * and deletes it. GetFlag, SetFlag and Save(true) go through LoadCurrentCharacter(), which reads
 * the character's own file when loadedCharacter_ names another one. Apply() drives SetVideoMode
 * and SetWindowMode, which compare a request with the applied values and update those once the
 * display has accepted it. Part of the state lies outside the record: the switches in
 * g_optionSwitches and the auto-play values in AutoFight.
 */
#include "client/src/windows/hud/SystemConfig.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/IniFile.h"
#include "client/src/core/Stage.h"
#include "client/src/data/VideoModeConfig.h"
#include "client/src/media/MusicPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/media/WaveSound.h"
#include "client/src/player/Character.h"
#include "client/src/render/Display.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/fs/path.h"

// Null until the first Instance() call and again after Free(); a later Instance() would read the
// files anew.
SystemConfig* g_systemConfig = nullptr;

// Start values, which stay in force where "GblSetting" is absent or lists fewer than 29 switches.
// They are not part of the record, so Free() leaves them as they are.
uint8_t g_optionSwitches[kOptionSwitchCount] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1,
                                                0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

// One folder for both files: the resolver matches "config" and "Config" alike.
constexpr const char* kConfigFolder = "config";
constexpr const char* kSystemFile = "config\\CFG.ini";
constexpr const char* kGmFile = "config\\NewGmFunc.dll";

std::string CharacterFile(int id) { return "config\\CFG_" + std::to_string(id) + ".ini"; }

// The default is text because it takes the same route as a stored value. Text that does not begin
// with a number gives 0, not the default.
int ReadInt(IniFile* ini, const char* key, const char* defaultValue) {
  return std::atoi(IniFile::GetValue(ini, key, defaultValue));
}
// Folds the number to 0 or 1, so a stored 2 or -1 counts as on.
uint8_t ReadSwitch(IniFile* ini, const char* key, const char* defaultValue) {
  return ReadInt(ini, key, defaultValue) != 0 ? 1 : 0;
}

// Copies at most max characters of text into a field of max + 1 bytes.
void CopyField(char* field, size_t max, const char* text) {
  // With max 63 and a text of 80 characters, 63 are copied and the zero goes to field[63], the
  // last byte of a 64-byte field.
  size_t n = std::min(std::strlen(text), max);
  std::memcpy(field, text, n);
  field[n] = 0;
}

// The lines of a settings file, CR LF each.
class Lines {
 public:
  // The format is argument 2 for the attribute because the hidden this pointer is argument 1. Text
  // beyond 511 characters is cut by vsnprintf; the line end is added after that, so a cut line
  // still ends properly.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    text_ += buf;
    text_ += "\r\n";
  }
  // "key = value" and "key=value"
  void Spaced(const char* key, long value) { Line("%s = %ld", key, value); }
  void Tight(const char* key, long value) { Line("%s=%ld", key, value); }
  // Writes the whole file, or nothing when it cannot be created.
  bool WriteTo(const std::string& path) const {
    // The result is not looked at: if the folder could not be made, opening the file below fails
    // and reports it.
    plat::fs::MakeDirectory(kConfigFolder);
    // Binary mode keeps the CR LF pairs as they are; text mode on Windows would turn each into CR
    // CR LF.
    FILE* f = plat::fs::OpenFile(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(text_.data(), 1, text_.size(), f) == text_.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may fail to reach the disk only at that point.
    return std::fclose(f) == 0 && ok;
  }

 private:
  std::string text_;
};

// Null when the mode tables are not made yet or have no such row, so callers test the result.
const VideoMode* ModeRow(int index) {
  VideoModeConfig* modes = VideoModeConfig::Instance();
  return modes ? modes->Get(index) : nullptr;
}

int ModeCount() {
  VideoModeConfig* modes = VideoModeConfig::Instance();
  return modes ? modes->Count() : 0;
}

}  // namespace

int ComputeVideoScale(int width, int height) {
  if (height <= 0) return 1;
  double ratio = static_cast<double>(width) / height;
  if (ratio >= 1.7777) return 2;
  if (ratio >= 1.6) return 3;
  return 1;
}

// The result is not null, because Load() returns a record of defaults when there is no file.
SystemConfig* SystemConfig::Instance() {
  if (!g_systemConfig) g_systemConfig = Load();
  return g_systemConfig;
}

// Starts from the member initialisers, so a missing file or section leaves those defaults
// standing. The screen size is fetched first because both the scale class and the check of the
// stored video mode depend on it. The caller owns the record.
SystemConfig* SystemConfig::Load() {
  auto* cfg = new SystemConfig();
  GetScreenSize(&cfg->screenWidth, &cfg->screenHeight);
  // This file is read with the ini reader whatever its extension, and independently of the main
  // one: without it gmCount stays 0 and loading goes on.
  if (IniFile* gm = IniFile::Open(kGmFile)) {
    if (IniFile::SelectSectionByName(gm, "GmFunc")) cfg->gmCount = ReadSwitch(gm, "CountLm", "0");
    IniFile::Close(gm);
  }
  // The scale class follows from the present screen; the "VideoScaleIndex" that Save() writes is
  // not read back here.
  cfg->videoScaleIndex = ComputeVideoScale(cfg->screenWidth, cfg->screenHeight);
  IniFile* ini = IniFile::Open(kSystemFile);
  if (!ini) return cfg;  // every default
  if (IniFile::SelectSectionByName(ini, "SYSTEM")) {
    // The two volumes have different ranges: sound runs to 255, music to 100.
    cfg->soundVolume = std::clamp(ReadInt(ini, "SoundVolume", "100"), 0, 255);
    cfg->musicVolume = std::clamp(ReadInt(ini, "MusicVolume", "100"), 0, 100);
    cfg->interfaceAlpha = std::clamp(ReadInt(ini, "InterfaceAlpha", "255"), 0, 255);
    cfg->mapAlpha = std::clamp(ReadInt(ini, "MapAlpha", "255"), 0, 255);
    cfg->mapZoom = std::clamp(ReadInt(ini, "MapZoom", "2"), 0, 4);
    cfg->fps = ReadInt(ini, "FPS", "50");
    cfg->videoModeIndex = ReadInt(ini, "VideoModeIndex", "0");
    // A stored row that is missing or larger than the screen falls back to row 0, for example a
    // 1920 wide mode on a 1366 wide screen. The mode tables must exist before this runs: without
    // them ModeRow gives null and the stored choice is dropped as well.
    const VideoMode* row = ModeRow(cfg->videoModeIndex);
    if (!row || cfg->videoModeIndex < 0 || row->width > cfg->screenWidth || row->height > cfg->screenHeight)
      cfg->videoModeIndex = 0;
    cfg->windowModeIndex = ReadInt(ini, "WindowModeIndex", "0") == 1 ? 1 : 0;
    cfg->intoLineWithoutState = ReadSwitch(ini, "IntoLineWithoutState", "0");
    // The list is split in place, hence the copy, which the zeroed 101st byte keeps terminated.
    // "1|0|1" sets switches 0 to 2 and leaves the others at their start values; an empty piece
    // counts as 0. Twenty-nine single digits with their 28 bars take 57 characters.
    if (const char* switches = IniFile::GetValue(ini, "GblSetting", nullptr)) {
      char text[101] = {};
      std::strncpy(text, switches, 100);
      int n = 0;
      for (char* piece = text; piece && n < kOptionSwitchCount; ++n) {
        char* bar = std::strchr(piece, '|');
        if (bar) *bar = 0;
        g_optionSwitches[n] = static_cast<uint8_t>(std::atoi(piece));
        piece = bar ? bar + 1 : nullptr;
      }
    }
    char key[32];
    bool allFonts = true;
    for (int i = 0; i < 7; ++i) {
      std::snprintf(key, sizeof key, "color%d", i);
      cfg->colors[i] = static_cast<uint16_t>(ReadInt(ini, key, "0"));
      std::snprintf(key, sizeof key, "font%d", i);
      cfg->fontSwitch[i] = ReadSwitch(ini, key, "1");
      allFonts = allFonts && cfg->fontSwitch[i];
    }
    // The eighth switch is not stored. It is on exactly when the seven before it are on, so one
    // "font3 = 0" turns it off.
    cfg->fontSwitch[7] = allFonts ? 1 : 0;
    cfg->remember = ReadSwitch(ini, "isRemember", "1");
    cfg->weatherShown = ReadSwitch(ini, "isWeatherShow", "1");
    cfg->loadSelfMt = ReadSwitch(ini, "LoadSelf_MT", "0");
    cfg->loadOtherMt = ReadSwitch(ini, "LoadOther_MT", "0");
    cfg->smallestEffectAreaWidth = ReadInt(ini, "SmallestEffectAreaWidth", "200");
    cfg->smallestEffectAreaHeight = ReadInt(ini, "SmallestEffectAreaHeight", "150");
    cfg->maxCntInSmallestEffectArea = ReadInt(ini, "MaxCntInSmallestEffectArea", "100");
    cfg->maxEffectCnt = ReadInt(ini, "MaxEffectCnt", "100");
    CopyField(cfg->warehouseDefaultPassword, sizeof cfg->warehouseDefaultPassword - 1,
              IniFile::GetValue(ini, "WarehouseDefaultPassword", "580917"));
  }
  // Entries are numbered from 1 and keep the order of the file, which is most recent first.
  if (IniFile::SelectSectionByName(ini, "AccountLog")) {
    int count = ReadInt(ini, "Cnt", "0");
    char key[32];
    for (int n = 1; n <= count; ++n) {
      AccountEntry e{};
      std::snprintf(key, sizeof key, "Account%d", n);
      const char* account = IniFile::GetValue(ini, key, nullptr);
      // A missing account within the first entryCount numbers is kept under the name "0"; beyond
      // them it ends the loop, so a huge "Cnt" cannot fill the log with empty entries.
      if (!account && n > ini->entryCount) break;  // a count larger than the section holds
      CopyField(e.account, 63, account ? account : "0");
      std::snprintf(key, sizeof key, "Server%d", n);
      CopyField(e.server, 15, IniFile::GetValue(ini, key, "0"));
      cfg->accountLog.push_back(e);
    }
  }
  IniFile::Close(ini);
  return cfg;
}

// Writes the main file but not the character's; settings of the character that must survive need a
// Save(true) before this.
void SystemConfig::Free() {
  if (!g_systemConfig) return;
  g_systemConfig->Save(false);
  delete g_systemConfig;
  g_systemConfig = nullptr;
}

// Builds the whole text in memory before the file is opened, so the old content is replaced in one
// go. The result speaks for the main file alone; the outcome of the character's file is not
// reported.
bool SystemConfig::Save(bool withCharacter) {
  Lines out;
  out.Line("[SYSTEM]");
  out.Spaced("IntoLineWithoutState", intoLineWithoutState);
  out.Spaced("MusicVolume", musicVolume);
  out.Spaced("SoundVolume", soundVolume);
  out.Spaced("MapAlpha", mapAlpha);
  out.Spaced("InterfaceAlpha", interfaceAlpha);
  out.Spaced("MapZoom", mapZoom);
  out.Spaced("VideoModeIndex", videoModeIndex);
  out.Spaced("VideoScaleIndex", videoScaleIndex);
  // The mode on the screen wins over the chosen one. If full screen was refused, windowModeIndex
  // may be 1 while appliedWindowMode is 0, and 0 is written. Before a mode has been applied (-1)
  // the stored choice is written back.
  out.Spaced("WindowModeIndex", appliedWindowMode >= 0 ? appliedWindowMode : windowModeIndex);
  out.Spaced("FPS", fps);
  // Joined with bars in the form Load() splits, such as "1|1|0". to_string takes the byte as a
  // number, where appending it directly would add a character with that code.
  std::string switches;
  for (int i = 0; i < kOptionSwitchCount; ++i) {
    if (i) switches += '|';
    switches += std::to_string(g_optionSwitches[i]);
  }
  out.Line("GblSetting = %s", switches.c_str());
  char key[32];
  for (int i = 0; i < 7; ++i) {
    std::snprintf(key, sizeof key, "color%d", i);
    out.Spaced(key, colors[i]);
  }
  for (int i = 0; i < 7; ++i) {
    std::snprintf(key, sizeof key, "font%d", i);
    out.Spaced(key, fontSwitch[i]);
  }
  out.Spaced("isRemember", remember);
  out.Spaced("isWeatherShow", weatherShown);
  out.Spaced("LoadSelf_MT", loadSelfMt);
  out.Spaced("LoadOther_MT", loadOtherMt);
  out.Spaced("SmallestEffectAreaWidth", smallestEffectAreaWidth);
  out.Spaced("SmallestEffectAreaHeight", smallestEffectAreaHeight);
  out.Spaced("MaxCntInSmallestEffectArea", maxCntInSmallestEffectArea);
  out.Spaced("MaxEffectCnt", maxEffectCnt);
  // A password the player changed is kept; the usual one is not written.
  if (std::strcmp(warehouseDefaultPassword, "580917") != 0)
    out.Line("WarehouseDefaultPassword = %s", warehouseDefaultPassword);
  out.Line("[AccountLog]");
  out.Spaced("Cnt", static_cast<long>(accountLog.size()));
  // The number in the key is the index plus 1, as Load() expects: accountLog[0] becomes "Account1"
  // and "Server1".
  for (size_t n = 0; n < accountLog.size(); ++n) {
    out.Line("Account%zu = %s", n + 1, accountLog[n].account);
    out.Line("Server%zu = %s", n + 1, accountLog[n].server);
  }
  bool ok = out.WriteTo(kSystemFile);
  if (withCharacter && g_character) {
    LoadCurrentCharacter();  // a file not read yet keeps its values
    // loadedCharacter_ now equals the current id, so the values in memory go back to the file they
    // belong to.
    SaveCharacter(loadedCharacter_);
  }
  return ok;
}

// Gives each character field a value from the file or its default, so nothing of the former
// character is carried over. Part of the values go to AutoFight and one to g_character. The id is
// noted first, so that a LoadCurrentCharacter() for the same character during the load finds it
// already taken.
void SystemConfig::LoadCharacter(int id) {
  loadedCharacter_ = id;
  AutoFight* fight = AutoFight::Instance();
  // A character's settings start from a stopped auto-play.
  AutoFight::ResetRun();
  fight->ResetSettings();
  flags.clear();
  IniFile* src = IniFile::Open(CharacterFile(id).c_str());
  // An absent file or section reads every default.
  bool section = src && IniFile::SelectSectionByName(src, "OPRAT");
  // Without the section the default text passes through the same atoi, which gives the same result
  // as a file lacking the key. Reads go to the section selected at the time, so num and byte must
  // not be used once "FLAG" is selected below.
  auto num = [&](const char* key, const char* def) { return section ? ReadInt(src, key, def) : std::atoi(def); };
  auto byte = [&](const char* key, const char* def) { return static_cast<uint8_t>(num(key, def)); };
  char key[32];
  autoRedPos = byte("AutoRedPos", "75");
  autoBluePos = byte("AutoBluePos", "75");
  petRedPos = byte("PetRedPos", "75");
  petBluePos = byte("PetBluePos", "75");
  autoRedId = num("AutoRedID", "0");
  autoBlueId = num("AutoBlueID", "0");
  petRedId = num("PetRedID", "0");
  petBlueId = num("PetBlueID", "0");
  for (int i = 0; i < 6; ++i) {
    std::snprintf(key, sizeof key, "ComboSkill%d", i);
    comboSkills[i] = num(key, "0");
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "Auto%d", i);
    fight->autoSwitch[i] = byte(key, "0");
  }
  for (int i = 0; i < 6; ++i) {
    std::snprintf(key, sizeof key, "SkillDelay%d", i);
    fight->skillDelay[i] = num(key, "0");
  }
  fight->itemFixIndex = num("ItemFixIndex", "0");
  fight->scope = byte("Scope", "3");
  fight->SetAutoReply(section ? IniFile::GetValue(src, "AutoReply", "") : "");
  fight->autoTiaoXiDan = byte("AutoTiaoXiDan", "0");
  fight->renew = byte("Renew", "0");
  fight->doubleExp = byte("DoubleEXP", "0");
  fight->petAutoEvo = byte("PetAutoEvo", "0");
  fight->petAutoRelive = byte("PetAutoRelive", "0");
  fight->petCure = byte("PetCure", "0");
  // The pick-up switches start on, unlike the other auto-play switches here, which start off.
  for (int i = 0; i < 5; ++i) {
    std::snprintf(key, sizeof key, "PetPickUp%d", i);
    fight->petPickUp[i] = byte(key, "1");
  }
  fight->petAttack = num("PetAttack", "0");
  loginTime = num("logintime", "0");
  adTime = num("adtime", "0");
  selectSkill = byte("SelectSkill", "1");
  shortcutUpLine = byte("ShortCutMenuUpLine", "0");
  // This count lives in the character object and not in the record, so without a character it is
  // skipped.
  if (g_character) g_character->mountHintCount = num("RideOffAttackTipCnt", "0");
  if (src && IniFile::SelectSectionByName(src, "FLAG")) {
    // The event ids are not known in advance, so the section is walked by position instead of by
    // key.
    for (int i = 0; i < src->entryCount; ++i) {
      const char* k = IniFile::GetKeyAt(src, i, "");
      if (plat::fs::CompareNoCaseN(k, "event", 5) != 0) continue;
      char* end = nullptr;
      long flag = std::strtol(k + 5, &end, 10);
      // "event12" gives id 12; "event" has no digits and "event12x" has a tail, so both are
      // skipped. The range test matters where long is wider than 32 bits.
      if (end == k + 5 || *end || flag < INT32_MIN || flag > INT32_MAX) continue;  // not "event<number>"
      flags.push_back({static_cast<int32_t>(flag), std::atoi(IniFile::GetValueAt(src, i, "0"))});
    }
  }
  if (src) IniFile::Close(src);
  // Comes last, since the window takes over the values that the lines above have set.
  if (g_mainMenu && g_mainMenu->autoFightMenu) g_mainMenu->autoFightMenu->TakeSettings();
}

// Writes what is in memory under the id it is given without comparing it with loadedCharacter_;
// callers here pass loadedCharacter_ itself. A key added here needs its partner in
// LoadCharacter(), or it is lost on the next rewrite.
void SystemConfig::SaveCharacter(int id) {
  const AutoFight* fight = AutoFight::Instance();
  Lines out;
  char key[32];
  out.Line("[OPRAT]");
  out.Spaced("AutoRedPos", autoRedPos);
  out.Spaced("AutoBluePos", autoBluePos);
  out.Spaced("PetRedPos", petRedPos);
  out.Spaced("PetBluePos", petBluePos);
  out.Spaced("AutoRedID", autoRedId);
  out.Spaced("AutoBlueID", autoBlueId);
  out.Spaced("PetRedID", petRedId);
  out.Spaced("PetBlueID", petBlueId);
  for (int i = 0; i < 6; ++i) {
    std::snprintf(key, sizeof key, "ComboSkill%d", i);
    out.Spaced(key, comboSkills[i]);
  }
  out.Spaced("SelectSkill", selectSkill);
  out.Spaced("ShortCutMenuUpLine", shortcutUpLine);
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "Auto%d", i);
    out.Tight(key, fight->autoSwitch[i]);
  }
  for (int i = 0; i < 6; ++i) {
    std::snprintf(key, sizeof key, "SkillDelay%d", i);
    out.Tight(key, fight->skillDelay[i]);
  }
  out.Tight("ItemFixIndex", fight->itemFixIndex);
  out.Tight("Scope", fight->scope);
  out.Line("AutoReply=%s", fight->AutoReply());
  out.Tight("AutoTiaoXiDan", fight->autoTiaoXiDan);
  out.Tight("Renew", fight->renew);
  out.Tight("DoubleEXP", fight->doubleExp);
  out.Tight("PetAutoEvo", fight->petAutoEvo);
  out.Tight("PetAutoRelive", fight->petAutoRelive);
  out.Tight("PetCure", fight->petCure);
  out.Tight("logintime", loginTime);
  out.Tight("adtime", adTime);
  for (int i = 0; i < 5; ++i) {
    std::snprintf(key, sizeof key, "PetPickUp%d", i);
    out.Tight(key, fight->petPickUp[i]);
  }
  out.Tight("PetAttack", fight->petAttack);
  out.Tight("RideOffAttackTipCnt", g_character ? g_character->mountHintCount : 0);
  out.Line("[FLAG]");
  for (const ConfigFlag& f : flags) out.Line("event%d=%d", f.id, f.value);
  out.Line("%s", "");
  out.WriteTo(CharacterFile(id));
}

// Id 0 stands for having no character. loadedCharacter_ starts at -1, so the first call reads a
// file even for id 0.
void SystemConfig::LoadCurrentCharacter() {
  int id = g_character ? static_cast<int>(g_character->id) : 0;
  if (loadedCharacter_ != id) LoadCharacter(id);
}

// A counter that was not stored reads as 0. If an id occurs twice in the file, the first one
// counts, here as in SetFlag().
int SystemConfig::GetFlag(int id) {
  LoadCurrentCharacter();
  for (const ConfigFlag& f : flags)
    if (f.id == id) return f.value;
  return 0;
}

// Every change of a counter is written at once, so the file never holds a
// value older than the one counted.
void SystemConfig::SetFlag(int id, int value) {
  LoadCurrentCharacter();
  auto it = std::find_if(flags.begin(), flags.end(), [id](const ConfigFlag& f) { return f.id == id; });
  if (it == flags.end())
    flags.push_back({id, value});
  else
    it->value = value;
  // Rewrites the whole character file, so other settings changed in memory are stored along with
  // the counter.
  SaveCharacter(loadedCharacter_);
}

// A counter not seen before goes from 0 to 1 and is on disk when this returns, because SetFlag()
// writes it.
bool SystemConfig::CountFlag(int id) {
  SetFlag(id, GetFlag(id) + 1);
  return true;
}

void SystemConfig::SendOptionSwitch(int value) {
  // Any non-zero value is sent as 1 in the first byte; the four bytes together read as a
  // little-endian 0 or 1.
  uint8_t body[4] = {static_cast<uint8_t>(value ? 1 : 0), 0, 0, 0};
  hud::Send(65, 78, body, sizeof body);
}

// With a log of A, B, C, remembering B gives B, A, C with the new server for B. The entry is
// copied out before the erase, which destroys it.
void SystemConfig::RememberAccount(const char* account, const char* server, int) {
  auto it = std::find_if(accountLog.begin(), accountLog.end(),
                         [account](const AccountEntry& e) { return std::strcmp(e.account, account) == 0; });
  AccountEntry e{};
  if (it != accountLog.end()) {
    e = *it;
    accountLog.erase(it);
  } else {
    CopyField(e.account, 63, account);
  }
  CopyField(e.server, 15, server);
  accountLog.insert(accountLog.begin(), e);
  Save(false);
}

// ---- display and engine

bool ApplyVideoMode(int videoModeIndex, int windowModeIndex) {
  // Neither call order nor an odd index may crash this: without tables it reports failure, and an
  // unknown index falls back to row 0.
  VideoModeConfig* modes = VideoModeConfig::Instance();
  if (!modes) return false;  // the tables are not made yet
  const VideoMode* mode = modes->Get(videoModeIndex);
  if (!mode) mode = modes->Get(0);
  if (!mode) return false;
  modes->current = *mode;
  int kind = windowModeIndex == 1 ? kDisplayFullScreen : kDisplayWindowed;
  // The output size comes from the first entry of the mode's scales in full screen and is passed
  // as 0 by 0 for a window.
  int outW = kind == kDisplayFullScreen ? mode->scales[0][0] : 0;
  int outH = kind == kDisplayFullScreen ? mode->scales[0][1] : 0;
  return InitDisplay(mode->width, mode->height, mode->bits, kind, outW, outH, 1, g_blankPicture);
}

// Volumes and transparency are set whatever becomes of the display; the result tells about the
// display alone. Nothing is saved on the normal path, because both setters are called with save
// off.
bool SystemConfig::Apply(int stage) {
  if (g_musicPlayer) g_musicPlayer->SetVolume(musicVolume, 0);
  SoundManager::GetInstance()->SetChannelVolume(soundVolume, 0);
  SetWaveVolume(soundVolume);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetAlpha(interfaceAlpha);
  // If the tables hold no row 3, SetVideoMode() turns it into row 0.
  int row = stage == 3 ? videoModeIndex : 3;
  if (SetVideoMode(row, false)) return SetWindowMode(windowModeIndex, false);
  // The way back from a refused full screen. On a first start with a stored 1, appliedWindowMode
  // is -1, so a window is made with the stored row, both window fields become 0 and are saved, and
  // the wanted row is tried again as a window. With a stored window mode there is nothing simpler
  // to try.
  if (windowModeIndex != 1) return false;
  if (appliedWindowMode != 0) {
    if (!ApplyVideoMode(AppliedRow(), 0)) return false;
    appliedWindowMode = windowModeIndex = 0;
    Save(false);
  }
  return SetVideoMode(row, false);
}

bool SystemConfig::SetVideoMode(int index, bool save) {
  if (index < 0 || index >= ModeCount()) index = 0;
  if (index == appliedVideoMode) return true;
  const VideoMode* row = ModeRow(index);
  // The size limit holds for a choice that is to be saved; Apply() passes false and is not stopped
  // here. The screen size is the one measured by Load().
  if (save && row && (row->width > screenWidth || row->height > screenHeight)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "设置的分辨率过高，会影响画面效果");
    return false;
  }
  int mode = appliedWindowMode >= 0 ? appliedWindowMode : windowModeIndex;
  if (!ApplyVideoMode(index, mode)) return false;
  appliedVideoMode = index;
  // The first display also settles the window mode. The SetWindowMode() call that follows in
  // Apply() then finds it applied and does not make the display a second time.
  if (appliedWindowMode < 0) appliedWindowMode = mode == 1 ? 1 : 0;
  if (save) {
    videoModeIndex = index;
    Save(false);
  }
  if (InterfaceManager* ui = InterfaceManager::Instance(); ui && row)
    ui->SetResolution(LayoutIndexOf(row->width, row->height));
  return true;
}

// After a refusal the next toggle returns to the mode still on the screen: applied 0, chosen 1
// refused, then chosen 0 again, which SetWindowMode() accepts without touching the display.
void SystemConfig::ToggleWindowMode() {
  // A mode the display does not take stays chosen, unapplied and unsaved.
  windowModeIndex = windowModeIndex == 0 ? 1 : 0;
  SetWindowMode(windowModeIndex, true);
}

// Keeps the row now on the screen, which may be the start-up row and not the stored one. After a
// failure the applied and stored modes are unchanged.
bool SystemConfig::SetWindowMode(int mode, bool save) {
  if (mode != 0 && mode != 1) mode = 0;
  if (mode == appliedWindowMode) return true;
  if (!ApplyVideoMode(AppliedRow(), mode)) return false;
  appliedWindowMode = mode;
  if (save) {
    windowModeIndex = mode;
    Save(false);
  }
  return true;
}

// appliedScale starts at -1, so the first call goes on to the display whatever the scale. A scale
// outside 0 to 3 becomes 1.
bool SystemConfig::SetVideoScale(int scale, bool save) {
  if (scale < 0 || scale > 3) scale = 1;
  if (scale == appliedScale) return true;
  if (!ApplyVideoMode(videoModeIndex, windowModeIndex)) return false;
  appliedScale = scale;
  if (save) {
    videoScaleIndex = scale;
    Save(false);
  }
  return true;
}

// These values differ from those of a missing file, such as volume 50 against 100. Zoom, frame
// rate, option switches and accounts are left alone. Nothing is written: with windowModeIndex at
// 0, Apply() does not reach its save, so keeping the defaults takes a Save() afterwards.
void SystemConfig::RestoreDefaults() {
  musicVolume = 50;
  soundVolume = 50;
  interfaceAlpha = 255;
  mapAlpha = 255;
  windowModeIndex = 0;
  videoModeIndex = 0;
  videoScaleIndex = 1;
  weatherShown = 1;
  static const int kColours[7][3] = {{255, 195, 198}, {66, 255, 66},   {173, 170, 255}, {255, 130, 255},
                                     {255, 255, 255}, {0, 255, 255}, {66, 200, 66}};
  // The table holds red, green and blue; MakeColor turns them into the 16-bit values that colors
  // stores.
  for (int i = 0; i < 7; ++i) colors[i] = MakeColor(kColours[i][0], kColours[i][1], kColours[i][2]);
  std::fill(std::begin(fontSwitch), std::end(fontSwitch), 1);
  Apply(3);
}
