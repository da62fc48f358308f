// The quality upgrade table "data\item\item_smelt.ini": per equipment
// template the item it becomes. Every section is one rule; the table is
// sorted by the equipment's template for a halving search.
#pragma once
#include <cstdint>
#include <vector>

struct IniFile;

struct SmeltRule {
  uint32_t itemIn = 0;
  uint32_t itemOut = 0;
  uint32_t percent = 0;
  bool disappear = false;
};

class SmeltConfig {
 public:
  // The table, read on first use.
  static SmeltConfig* Instance();
  static void Free();
  // The rules of a file (a missing file gives none).
  void Load(const char* path);
  void LoadFrom(IniFile* ini);
  const SmeltRule* Find(uint32_t itemIn) const;
  const std::vector<SmeltRule>& Rules() const { return rules_; }

 private:
  std::vector<SmeltRule> rules_;
};
