/*
 * Loads quality upgrade rules from an ini file and finds one by the equipment's template. Instance
 * reads the file on first use, LoadFrom sorts the rules, and Find relies on that order.
 */
#include "client/src/windows/forge/SmeltConfig.h"

#include <algorithm>
#include <cstdlib>

#include "client/src/core/IniFile.h"

namespace {
SmeltConfig* g_smelt = nullptr;

uint32_t Number(IniFile* ini, const char* key) {
  return static_cast<uint32_t>(std::atoi(IniFile::GetValue(ini, key, "0")));
}
}  // namespace

SmeltConfig* SmeltConfig::Instance() {
  if (!g_smelt) {
    g_smelt = new SmeltConfig();
    g_smelt->Load("data\\item\\item_smelt.ini");
  }
  return g_smelt;
}

// Rule pointers from Find end here; the next Instance call reads the file again.
void SmeltConfig::Free() {
  delete g_smelt;
  g_smelt = nullptr;
}

void SmeltConfig::Load(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  LoadFrom(ini);
  IniFile::Close(ini);
}

void SmeltConfig::LoadFrom(IniFile* ini) {
  rules_.clear();
  for (int i = 0; i < ini->sectionCount; ++i) {
    if (!IniFile::SelectSection(ini, i)) continue;
    SmeltRule r;
    r.itemIn = Number(ini, "itemIn");
    r.itemOut = Number(ini, "itemOut");
    r.percent = Number(ini, "percent");
    r.disappear = Number(ini, "disappear") != 0;
    rules_.push_back(r);
  }
  // The stable sort keeps file order among rules with the same itemIn, and lower_bound stops at
  // the first, so the earlier section wins.
  std::stable_sort(rules_.begin(), rules_.end(),
                   [](const SmeltRule& a, const SmeltRule& b) { return a.itemIn < b.itemIn; });
}

// Gives null when no rule matches; lower_bound alone would stop at the next higher template.
const SmeltRule* SmeltConfig::Find(uint32_t itemIn) const {
  auto it = std::lower_bound(rules_.begin(), rules_.end(), itemIn,
                             [](const SmeltRule& r, uint32_t id) { return r.itemIn < id; });
  return it != rules_.end() && it->itemIn == itemIn ? &*it : nullptr;
}
