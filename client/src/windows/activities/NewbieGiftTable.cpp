/*
 * Reads numbered sections of an ini file into a list of item and time pairs, which callers fetch
 * by position through At. Load appends, so a table being reloaded needs Clear first.
 */
#include "client/src/windows/activities/NewbieGiftTable.h"

#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"

NewbieGiftTable* g_newbieGiftTable = nullptr;

namespace {
// The highest number a file may name: beyond it the sections are not read.
constexpr int32_t kMaxSections = 100000;

int32_t ReadInt(IniFile* ini, const char* key) {
  const char* v = IniFile::GetValue(ini, key, "0");
  return static_cast<int32_t>(std::strtol(v ? v : "0", nullptr, 10));
}
}  // namespace

NewbieGiftTable* NewbieGiftTable::Create() { return new NewbieGiftTable(); }

bool NewbieGiftTable::Load(const char* fileName) {
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) return false;
  // The default applies without a TOTAL section; a TOTAL lacking TOTALNUM gives 0, so only section
  // 0 is tried.
  highest = 100;
  if (IniFile::SelectSectionByName(ini, "TOTAL")) highest = ReadInt(ini, "TOTALNUM");
  if (highest > kMaxSections) highest = kMaxSections;
  for (int32_t n = 0; n <= highest; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", n);
    // Gaps in the numbering are skipped, so a gift's position may differ from its section number:
    // sections 1 and 5 land at 0 and 1.
    if (!IniFile::SelectSectionByName(ini, name)) continue;
    gifts.push_back({n, ReadInt(ini, "ITEM"), ReadInt(ini, "TIME")});
  }
  IniFile::Close(ini);
  return true;
}

void NewbieGiftTable::Clear() {
  gifts.clear();
  highest = 0;
}

void NewbieGiftTable::Free(NewbieGiftTable* table) { delete table; }

const NewbieGiftTable::Gift* NewbieGiftTable::At(int position) const {
  return position >= 0 && position < Count() ? &gifts[static_cast<size_t>(position)] : nullptr;
}
