/*
 * Reads constants, fonts, numbered texts and a walk path from INI files into singletons that other
 * code queries. Each loader opens an IniFile, picks sections by position or name, copies the
 * values into its own members and closes the file. Fonts are loaded through the DataServices
 * hooks, so these must be filled, as UseRendererFonts does, before FontConfig::Load runs, or the
 * slots get no font. The font, text and path loaders drop their old content before opening, so a
 * failed open leaves them empty, whereas GameConfig keeps its values.
 */
#include "client/src/data/GameConfig.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/data/TableText.h"
#include "client/src/data/DataServices.h"
#include "client/src/render/Font.h"
#include "platform/sys/poweroff.h"
#include "platform/fs/path.h"

GameConfig* GameConfig::GetOrCreate() {
  // The pointer is not stored here: the Singleton base has to register the new object, since the
  // next line returns Instance().
  if (!Instance()) new GameConfig();
  return Instance();
}

void GameConfig::Destroy() { delete Instance(); }

GameConfig* GetGameConfig() { return GameConfig::Instance(); }

bool GameConfig::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const char* name = ini->sectionName ? ini->sectionName : "";
    // Compares just the first 6 characters, ignoring case. A missing key writes -1, and a later
    // matching section overwrites an earlier one.
    if (plat::fs::CompareNoCaseN(name, "Common", 6) == 0) {
      screenEffectWhack = IniInt(ini, "ScreenEffectID_Whack", "-1");
      screenEffectIgnoreDefence = IniInt(ini, "ScreenEffectID_IgnoreDefence", "-1");
      // The switch-off command of an unattended session's end (program and arguments).
      plat::sys::SetPowerOffCommand(plat::sys::SplitCommandLine(IniFile::GetValue(ini, "PowerOffCommand", "")));
    } else if (plat::fs::CompareNoCaseN(name, "CountrySystem", 13) == 0) {
      countrySprites[0].clear();
      countrySprites[1] = IniFile::GetValue(ini, "KingSpr", "");
      countrySprites[2] = IniFile::GetValue(ini, "Protector1Spr", "");
      countrySprites[3] = IniFile::GetValue(ini, "Protector2Spr", "");
      countrySprites[4] = IniFile::GetValue(ini, "GenSpr", "");
    }
  }
  IniFile::Close(ini);
  return true;
}

FontConfig::~FontConfig() { FreeFonts(); }

void FontConfig::FreeFonts() {
  for (FontSlot& s : slots) {
    if (s.font && GetDataServices().freeFont) GetDataServices().freeFont(s.font);
    // Resetting the slot clears its pointer, so the destructor does not free again a font that a
    // reload already released.
    s = FontSlot{};
  }
}

void FontConfig::Load(const char* file) {
  struct Row {
    const char* section;
    const char* path;
    const char* lineSpace;
    const char* lineReturn;
  };
  // Rows follow the order of the slots; the numeric defaults are text because IniInt takes them in
  // that form.
  static const Row kRows[4] = {{"SmallFont", "small.fnt", "3", "0"},
                               {"MiddleFont", "smallb.fnt", "2", "1"},
                               {"MiddleExFont", "middle.fnt", "2", "1"},
                               {"BigFont", "BigFont.fnt", "2", "1"}};
  FreeFonts();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int i = 0; i < 4; ++i) {
    if (!IniFile::SelectSectionByName(ini, kRows[i].section)) continue;
    FontSlot& s = slots[i];
    s.present = true;
    s.path = IniFile::GetValue(ini, "Path", kRows[i].path);
    s.antialias = IniInt(ini, "Antialiased", "0") != 0;
    s.lineSpace = IniInt(ini, "LineSpace", kRows[i].lineSpace);
    s.lineReturn = IniInt(ini, "EnableLineReturn", kRows[i].lineReturn) != 0;
    if (GetDataServices().loadFont) s.font = GetDataServices().loadFont(s.path.c_str(), s.antialias, s.lineSpace, s.lineReturn);
  }
  IniFile::Close(ini);
}

void UseRendererFonts() {
  DataServices& services = GetDataServices();
  services.loadFont = [](const char* path, bool antialias, int lineSpace, bool lineReturn) {
    Font* font = LoadFont(path);
    // The settings live in the Font itself, so they can be applied only once loading has
    // succeeded.
    if (font) {
      font->antialiased = antialias ? 1 : 0;
      font->lineSpace = lineSpace;
      font->lineReturn = lineReturn ? 1 : 0;
    }
    return font;
  };
  services.freeFont = [](Font* font) { FreeFont(font); };
  services.publishFonts = [](Font* const fonts[4]) { SetGlobalFonts(fonts[0], fonts[1], fonts[2], fonts[3]); };
}

bool TextConfig::Load(const char* file) {
  texts.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const char* text = IniFile::GetValue(ini, "text", nullptr);
    // An empty text is skipped but its section still uses up a number: if section 1 of 0, 1, 2 is
    // empty, GetText(1) is null and GetText(2) finds the third section.
    if (text && *text) texts[i] = text;
  }
  IniFile::Close(ini);
  return true;
}

const char* TextConfig::GetText(int n) const {
  auto it = texts.find(n);
  // The returned pointer belongs to the map and is invalid after the next Load.
  return it == texts.end() ? nullptr : it->second.c_str();
}

void PathConfig::Load(const char* file) {
  points.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  if (IniFile::SelectSection(ini, 0)) {
    int count = IniInt(ini, "cnt", "0");
    for (int i = 1; i <= count; ++i) {
      char kx[32], ky[32];
      std::snprintf(kx, sizeof kx, "ptx%d", i);
      std::snprintf(ky, sizeof ky, "pty%d", i);
      // A key missing from the section reads 0; the count is not trusted
      // past the entries the section holds.
      if (i > ini->entryCount) break;
      points.push_back({IniInt(ini, kx, "0"), IniInt(ini, ky, "0")});
    }
  }
  IniFile::Close(ini);
}
