/*
 * Keeps the speech lines of NPCs by name and hands them out in turn. Load turns each ini section
 * into one entry and appends it to the instance's list; Find returns a pointer to the entry
 * itself, and NextLine moves that entry's own position on. Pointers from Find die with Free, which
 * deletes the instance and its entries.
 */
#include "client/src/data/NpcSpeechTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"

namespace {
NpcSpeechTable* g_instance = nullptr;

void FreeEntry(NpcSpeech* e) {
  for (int i = 0; i < e->lineCount; ++i) MemFree(e->lineTexts[i]);
  MemFree(e->lineTexts);
  MemFree(e->name);
  delete e;
}
}  // namespace

const char* NpcSpeech::NextLine() {
  if (lineCount <= 0 || !lineTexts) return nullptr;
  if (nextLine < 0 || nextLine >= lineCount) nextLine = 0;
  const char* line = lineTexts[nextLine];
  // With three lines the calls give places 0, 1, 2, 0; the place moves on even when its text is
  // null.
  if (lineCount > 1 && ++nextLine >= lineCount) nextLine = 0;
  return line;
}

NpcSpeechTable::NpcSpeechTable() : entries(PtrArray::Create()) {}

NpcSpeechTable::~NpcSpeechTable() {
  for (int i = 0; i < entries->count; ++i) FreeEntry(static_cast<NpcSpeech*>(entries->items[i]));
  PtrArray::Free(entries);
}

NpcSpeechTable* NpcSpeechTable::Instance() {
  if (!g_instance) g_instance = new NpcSpeechTable();
  return g_instance;
}

void NpcSpeechTable::Free() {
  delete g_instance;
  g_instance = nullptr;
}

void NpcSpeechTable::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    NpcSpeech* e = new NpcSpeech();
    e->name = MemStrDup(ini->sectionName ? ini->sectionName : "");
    int count = std::atoi(IniFile::GetValue(ini, "speakcount", "0"));
    if (count > 0) {
      e->lineTexts = static_cast<char**>(MemAlloc(sizeof(char*) * static_cast<size_t>(count)));
      // The count is stored only once the array exists, so FreeEntry and the loop below never
      // index a null array.
      if (e->lineTexts) e->lineCount = count;
    }
    e->speakTime = std::atoi(IniFile::GetValue(ini, "speaktime", "0"));
    // Parts that sscanf cannot read keep the entry's 255: "10_20" gives 10, 20, 255.
    std::sscanf(IniFile::GetValue(ini, "speakcolor", "255_255_255"), "%d_%d_%d", &e->red, &e->green, &e->blue);
    for (int n = 1; n <= e->lineCount; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, "speak%d", n);
      const char* line = IniFile::GetValue(ini, key, nullptr);
      if (line) e->lineTexts[n - 1] = MemStrDup(line);
    }
    PtrArray::Add(entries, e);
  }
  IniFile::Close(ini);
}

NpcSpeech* NpcSpeechTable::Find(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < entries->count; ++i) {
    NpcSpeech* e = static_cast<NpcSpeech*>(entries->items[i]);
    if (std::strcmp(e->name, name) == 0) return e;
  }
  return nullptr;
}
