// Item tooltips: a short-lived object picked by the template's Type that
// builds the coloured text of a template, with an item's data when one is
// shown, and draws it through the HUD's tooltip drawer.
#pragma once
#include <cstdint>
#include <string>

#include "client/src/player/ClientItemBase.h"

struct ItemTemplate;
class Character;

// What an item adds to its template's tooltip (all none for a template alone).
struct ItemTipData {
  int dura = 0, maxDura = 0;
  int mode = 0;
  const Item* item = nullptr;
};

class ItemTip {
 public:
  virtual ~ItemTip() = default;
  // The finished text, in which "%%" stands for one "%" (the drawing pass
  // turns it back); texts from data files and the server are inserted with
  // their "%" doubled, so they show as they came.
  virtual std::string BuildText(bool forComparison);
  void Draw(int x, int y, bool forComparison);
  // The shown text of BuildText, kept from the last frames while everything
  // it is built from stays as it was: a hovered item's text is built once,
  // and again only when the item, the character or a time left changes.
  const std::string& ShownText(bool forComparison);
  // Everything BuildText reads, as bytes: two equal keys build equal texts.
  void AppendTextKey(std::string& key, bool forComparison) const;
  std::string GetName() const { return m_name; }
  // The shown text of a built text: "%%" becomes "%".
  static std::string Unescape(const std::string& text);
  // Parts other tooltips build on: the name's colour, the type label
  // ("[武器]"; empty when the Type has none) and the level requirement
  // ("等级: %d", empty without one) in red below the character's level, else white.
  void NameColour(int* r, int* g, int* b) const;
  std::string TypeLabel() const;
  std::string LevelRequirement(int* r, int* g, int* b) const { return LevelText(r, g, b); }

  Character* m_character = nullptr;
  std::string m_name, m_desc;
  uint8_t m_type = 0, m_needLvl = 0;
  uint8_t m_flags[27] = {};
  uint8_t m_jobs[6] = {};
  uint8_t m_sex = 0, m_colour = 0, m_bindType = 0, m_slot = 0;
  uint16_t m_id = 0;
  int32_t m_dura = 0, m_maxDura = 0;  // the item's, whole
  uint8_t m_bindState = 0;
  uint32_t m_bindMinutes = 0;
  int32_t m_price = 0, m_rmb = 0;
  int32_t m_limit1Left = -1, m_limit2Left = -1;
  uint8_t m_expired = 0;
  int32_t m_holdMinutes = 0;
  int32_t m_mode = 0;
  const Item* m_item = nullptr;  // the shown item, none for a template alone
  uint8_t m_unidentified = 0;
  uint8_t m_canDup = 0;
  int32_t m_dupNum = 0;
  const ItemTemplate* m_template = nullptr;

 protected:
  std::string NameLine(bool typeLine) const;
  std::string FlagsText() const;
  std::string BindText() const;
  std::string PriceLine() const;
  std::string UsagePeriodLine() const;
  std::string StackLine() const;
  std::string LevelText(int* r, int* g, int* b) const;
  std::string JobText(int* r, int* g, int* b) const;
  std::string SexText(int* r, int* g, int* b) const;
  // The time-limit text of seconds (empty at 0 and below) and its colour.
  static std::string LimitText(int seconds, bool first, int type, int* r, int* g, int* b);
  std::string LimitLine(bool first) const;
};

class EquipItemTip : public ItemTip {
 public:
  std::string BuildText(bool forComparison) override;
  std::string SuitText(bool forComparison) const;
  static int DemonizeValue(const ItemTemplate* t, int demonLevel);
  static int GemSetBonus(const GemSockets* sockets);
};

class WearableItemTip : public ItemTip {
 public:
  std::string BuildText(bool forComparison) override;
  int32_t m_useMask = 0;
};

class SpecialItemTip : public ItemTip {
 public:
  std::string BuildText(bool forComparison) override;
};

class FollowerItemTip : public ItemTip {
 public:
  std::string BuildText(bool forComparison) override;
  int m_reqLevel = 0;
};

class LocationItemTip : public ItemTip {
 public:
  std::string BuildText(bool forComparison) override;
};

// The tooltip of a template with an item's data; none for an unknown template.
ItemTip* CreateItemTip(const ItemTemplate* t, const ItemTipData& data);

// The shared 128-byte text of a duration: unit 0 seconds, 1 minutes, 2 hours, 3 days.
const char* FormatDurationUnits(int value, int unit);

// How many tooltip texts were built for showing (the kept ones not counted).
uint64_t ItemTipTextsBuilt();
// Drops the kept texts; the item tables call it when they load or go.
void ForgetItemTipTexts();

// Watches the tooltips drawn (tests): position, shown text, comparison mark.
using ItemTipWatcher = void (*)(int x, int y, const std::string& text, bool forComparison);
void SetItemTipWatcher(ItemTipWatcher watcher);
