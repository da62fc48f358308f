// One pet of the player: the 376 bytes the server sends, kept as they came,
// read and written through named accessors that never reach past the
// record, followed by the three fields only the client keeps. Entries are
// made with the C allocator (std::calloc) and freed with std::free, which is
// how the character's pet list frees them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/net/protocol.h"
#include "client/src/player/CharacterPayload.h"

constexpr size_t kSlaveRecordSize = 376;
constexpr size_t kSlaveCombatBlock = 70;      // 84 bytes of combat values and attributes
constexpr size_t kSlaveCombatBlockSize = 84;  // the map's pet messages copy 86: the block and the ignore-defence value
constexpr int kSlaveMaxSkills = 9;
constexpr int kSlaveCombatValues = 10;

struct SlaveRecord {
  uint8_t wire[kSlaveRecordSize];
  uint32_t selected;    // the pet chosen in the pet window's list
  uint32_t dead;        // HP at 0 or below
  uint32_t appearance;  // icon frame and model type

  // A fresh entry (zeroed, C allocator) holding a copy of the wire bytes;
  // dead follows HP, the appearance is given, selected is 0. Null without memory.
  static SlaveRecord* FromWire(const uint8_t* bytes, uint32_t appearance);

  // Bounded reads and writes of the wire bytes (out of range: 0, nothing written).
  uint8_t U8(size_t at) const { return at < kSlaveRecordSize ? wire[at] : 0; }
  uint16_t U16(size_t at) const { return at + 2 <= kSlaveRecordSize ? GetU16(wire + at) : 0; }
  uint32_t U32(size_t at) const { return at + 4 <= kSlaveRecordSize ? GetU32(wire + at) : 0; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  int32_t SignedSize(size_t at) const { return CharacterPayload::SignedSizeOf(I32(at)); }
  void SetU8(size_t at, uint8_t v) {
    if (at < kSlaveRecordSize) wire[at] = v;
  }
  void SetU16(size_t at, uint16_t v);
  void SetU32(size_t at, uint32_t v);

  uint32_t Id() const { return U32(4); }
  void SetId(uint32_t id) { SetU32(4, id); }
  uint16_t TypeId() const { return U16(8); }
  uint8_t InBattle() const { return U8(10); }
  void SetInBattle(uint8_t v) { SetU8(10, v); }
  uint16_t Level() const { return U16(11); }
  uint8_t Phase() const { return U8(13); }
  uint32_t Exp() const { return U32(14); }
  void SetExp(uint32_t v) { SetU32(14, v); }
  uint32_t NextExp() const { return U32(18); }
  int16_t Lifespan() const { return static_cast<int16_t>(U16(22)); }
  void SetLifespan(int16_t v) { SetU16(22, static_cast<uint16_t>(v)); }
  // The name, read within its 20 bytes.
  std::string Name() const;
  // The new name: at most 19 bytes, always terminated.
  void SetName(const char* name, size_t length);
  int32_t Hp() const { return I32(44); }
  void SetHp(int32_t v) { SetU32(44, static_cast<uint32_t>(v)); }
  int32_t Mp() const { return I32(48); }
  void SetMp(int32_t v) { SetU32(48, static_cast<uint32_t>(v)); }
  uint16_t Growth() const { return U16(52); }
  // Aptitude i (0 HP .. 7 dodge), with the bonus of 100 per phase.
  uint16_t Aptitude(int i) const { return i >= 0 && i < 8 ? U16(54 + 2 * static_cast<size_t>(i)) : 0; }
  // Combat value i (0 maximum HP, 1 maximum MP, 2 physical attack, 3 magic
  // attack, 4 physical defence, 5 magic defence, 6 hit, 7 dodge, 8 and 9).
  int32_t Combat(int i) const { return i >= 0 && i < 10 ? I32(70 + 4 * static_cast<size_t>(i)) : 0; }
  void SetCombat(int i, int32_t v) {
    if (i >= 0 && i < 10) SetU32(70 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(v));
  }
  int32_t MaxHp() const { return Combat(0); }
  int32_t MaxMp() const { return Combat(1); }
  // Attribute i (0 strength, 1 spirit, 2 insight, 3 agility, 4 constitution, 5 free points).
  uint16_t Attribute(int i) const { return i >= 0 && i < 6 ? U16(114 + 2 * static_cast<size_t>(i)) : 0; }
  uint16_t FreePoints() const { return Attribute(5); }
  // Yin (below 0) or yang, shown as a size: the bottom of the range reads one higher.
  int32_t YinYangAttack() const { return SignedSize(126); }
  int32_t YinYangDefence() const { return SignedSize(130); }
  uint16_t IgnoreDefence() const { return U16(154); }
  // The counts and indexes below are held to the ranges the lists have.
  int SkillCount() const;
  uint16_t Skill(int i) const { return i >= 0 && i < kSlaveMaxSkills ? U16(243 + 2 * static_cast<size_t>(i)) : 0; }
  int AutoSkillCount() const;
  uint16_t AutoSkill(int i) const { return i >= 0 && i < kSlaveMaxSkills ? U16(262 + 2 * static_cast<size_t>(i)) : 0; }
  // Auto-cast list edits: append (false when 9 are held), remove the first equal id.
  bool AddAutoSkill(uint16_t id);
  void RemoveAutoSkill(uint16_t id);
  uint8_t Location() const { return U8(288); }
  void SetLocation(uint8_t v) { SetU8(288, v); }
  uint8_t Baby() const { return U8(289); }
  uint8_t StrengthenLevel(int i) const { return i >= 0 && i < 6 ? U8(290 + static_cast<size_t>(i)) : 0; }
  uint32_t UnlockedSkillSlots() const { return U32(296); }
  uint32_t EquipTemplate(int slot) const { return slot >= 0 && slot < 4 ? U32(300 + 4 * static_cast<size_t>(slot)) : 0; }
  // Star level of an equipment slot, at most 10.
  uint8_t EquipStars(int slot) const;
  void SetEquipStars(int slot, uint8_t level) {
    if (slot >= 0 && slot < 4) SetU8(316 + static_cast<size_t>(slot), level);
  }
  // -1 when the stored index lies outside its list.
  int Bloodline() const;     // 0..4
  int Trigram() const;       // 0..7
  int32_t TrigramValue() const { return I32(329); }
  uint8_t InFormation() const { return U8(333); }
  uint32_t BindKind() const { return U32(334); }
  int32_t UnbindSeconds() const { return I32(338); }
  uint32_t UnbindEnd() const { return U32(342); }
  void SetUnbindEnd(uint32_t v) { SetU32(342, v); }
  int Restriction() const;   // 0..1
  uint32_t Food() const { return U32(354); }
  void SetFood(uint32_t v) { SetU32(354, v); }
  uint32_t Loyalty() const { return U32(358); }
  void SetLoyalty(uint32_t v) { SetU32(358, v); }
  int LoyaltyGrade() const;  // 0..4
  void SetLoyaltyGrade(uint8_t v) { SetU8(362, v); }
  uint32_t BusyMark() const { return U32(363); }
  int Possession() const;    // 0..8
  float PossessionPower() const;  // the little-endian IEEE float at 368
  uint32_t PossessionValue() const { return U32(372); }

  // The template's generation (0 first, 1 second, 2 third), -1 without a template.
  int Generation() const;
};

const char* SlaveBloodlineName(int bloodline);   // "" outside 0..4
const char* SlaveTrigramName(int trigram);       // "" outside 0..7
const char* SlaveRestrictionText(int index);     // "" outside 0..1
const char* SlavePossessionName(int type);       // "" outside 0..8
const char* SlaveGenerationName(int generation); // "一代", "二代", "三代"; null otherwise
const char* SlaveLoyaltyText(int grade);         // the loyalty grade's hint
// The growth grade word ("低劣" .. "绝世"), null for 101 and above.
const char* SlaveGrowthGrade(uint16_t growth);
// The level cap: 120 at phase 5, else 75 + 5 x phase.
int SlaveLevelCap(int phase);
// The smallest of the six strengthen levels, at most 10; 0 without a record.
int StrengthenTier(const SlaveRecord* record);

// The pet's name and type id as the trade and stall windows read them from
// a raw record (offsets 24 and 8).
std::string SlaveRecordName(const uint8_t* record);
uint32_t SlaveRecordTemplate(const uint8_t* record);

// Appends the pet's colour-coded description to the zero-terminated text
// already in `text` (`size` bytes in all, always terminated, never overrun).
void BuildSlaveTooltip(const SlaveRecord* record, char* text, size_t size);
inline void BuildSlaveTooltip(const uint8_t* record, char* text, size_t size) {
  BuildSlaveTooltip(reinterpret_cast<const SlaveRecord*>(record), text, size);
}

// The combat values the pet would have with these points added (strength,
// spirit, insight, agility, constitution), before states: steps for loyalty
// and strengthening included. `generation` is the template's EvolutionTimes.
void PreviewSlaveStats(const SlaveRecord& record, const uint16_t added[5], int generation, int32_t out[10]);
// One effect of an active state: attribute code 3..12 addresses value
// (code - 3); a percent effect adds base x amount / 100.
struct SlaveStateEffect {
  int code;
  int32_t amount;
  bool percent;
};
void ApplySlaveStateEffects(const int32_t base[10], const SlaveStateEffect* effects, size_t count, int32_t out[10]);
