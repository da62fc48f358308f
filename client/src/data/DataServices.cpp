/*
 * Holds the single set of hooks shared by the data tables and the subsystems that fill them, and
 * can report which are still null.
 */
#include "client/src/data/DataServices.h"

// The object is built on the first call, so it can be used even during static initialisation.
// Callers must keep the reference, not a copy, for their hooks to be seen.
DataServices& GetDataServices() {
  static DataServices services;
  return services;
}

std::string EmptyDataServices() {
  const DataServices& s = GetDataServices();
  // This list is kept by hand: a hook added to DataServices is reported only once it has a row
  // here.
  const struct {
    bool filled;
    const char* name;
  } hooks[] = {
      {s.characterLevel != nullptr, "characterLevel"},
      {s.learnedSkills != nullptr, "learnedSkills"},
      {s.countItemsOfTemplate != nullptr, "countItemsOfTemplate"},
      {s.reportSpecialSkill != nullptr, "reportSpecialSkill"},
      {s.characterSkillBlocked != nullptr, "characterSkillBlocked"},
      {s.drawCharacterCooldown != nullptr, "drawCharacterCooldown"},
      {s.petCooldownRunning != nullptr, "petCooldownRunning"},
      {s.drawPetCooldown != nullptr, "drawPetCooldown"},
      {s.itemTemplateName != nullptr, "itemTemplateName"},
      {s.showTooltip != nullptr, "showTooltip"},
      {s.drawSelectFrame != nullptr, "drawSelectFrame"},
      {s.loadFont != nullptr, "loadFont"},
      {s.freeFont != nullptr, "freeFont"},
      {s.publishFonts != nullptr, "publishFonts"},
      {s.cacheActionFile != nullptr, "cacheActionFile"},
      {s.findStateRecord != nullptr, "findStateRecord"},
  };
  std::string names;
  for (const auto& h : hooks) {
    if (h.filled) continue;
    if (!names.empty()) names += ' ';
    names += h.name;
  }
  return names;
}
