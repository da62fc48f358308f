// The skill file "data\effect\SkillClient.txt" (one record per skill
// level), the global skill table, the local player's learned skills, the
// skill tooltip and the skill icon.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct PtrArray;

struct SkillRecord {
  SkillRecord();
  virtual ~SkillRecord();
  SkillRecord(const SkillRecord&) = delete;
  SkillRecord& operator=(const SkillRecord&) = delete;
  virtual const char* GetName() const { return name; }

  char* name = nullptr;
  uint32_t id = 0;
  uint8_t level = 0;
  uint32_t skillType = 0;  // 13 is reported to the character when learned
  uint32_t v17Int = 0;
  uint32_t icon = 0;
  int32_t castEffect = 0;  // -1 = none
  uint32_t param1 = 0, param2 = 0;
  int32_t hitEffect = 0;
  char* castSound = nullptr;
  char* text2 = nullptr;
  char* text3 = nullptr;
  char* hitSound = nullptr;
  char* description = nullptr;
  uint32_t castTime = 0;  // ms
  char* action = nullptr;
  uint32_t cooldown = 0;  // ms
  uint8_t cooldownGroup = 0;
  uint32_t param3 = 0, param4 = 0;
  uint32_t maxRange = 0, minRange = 0;  // tenths of the displayed unit
  uint32_t param5 = 0, param6 = 0, param7 = 0, param8 = 0;
  uint8_t param9 = 0;
  uint32_t param10 = 0, param11 = 0, param12 = 0, param13 = 0;
  uint32_t param14 = 0, param15 = 0, param16 = 0, param17 = 0, param18 = 0, param19 = 0, param20 = 0;
  uint8_t param21 = 0;
  uint32_t nextLevelSkill = 0;
  uint8_t requiredLevel = 0;
  uint32_t param22 = 0;
  uint8_t param23 = 0, param24 = 0;
  uint32_t param25 = 0, param26 = 0, param27 = 0, param28 = 0, param29 = 0, param30 = 0, param31 = 0;
  uint8_t param32 = 0, param33 = 0;
  float manaCost = 0;  // below -1 absolute; -1..0 fraction of the maximum
  float lifeCost = 0;
  uint32_t requiredItem = 0, requiredItemCount = 0;
  uint32_t param34 = 0;
  uint8_t param35 = 0, param36 = 0, param37 = 0, param38 = 0;
  uint32_t proficiencyNeeded = 0;
  uint32_t skillPoints = 0;
  uint8_t param39 = 0;
  char* text4 = nullptr;
  uint32_t triple1[3] = {}, triple2[3] = {};
  uint32_t param40 = 0;
  char* text5 = nullptr;
  uint32_t triple3[3] = {}, triple4[3] = {};
  uint32_t param41 = 0;
  char* text6 = nullptr;  // never in the file
  float hpEffect = 0;     // below -1 damage; -1..0 damage fraction; above 1 healing; 0..1 healing fraction
  float mpEffect = 0;
  uint8_t param42 = 0;
  char* text7 = nullptr;
  uint8_t v12Byte = 0;
  uint32_t v14Int = 0;
  uint8_t v15Byte = 0;
  uint32_t v15Int = 0;
  uint8_t levelMode = 0;  // 0 normal, 1 by proficiency, 2 level carried by the learned entry
  uint32_t v16Ints[12] = {};
  uint8_t v16Bytes[4] = {};
  uint32_t v18Int = 0;
  uint8_t v18Byte = 0;
  uint8_t v19Byte = 1;

  // The meanings the casting code and the skill messages give the stored
  // fields (docs/decisions.md lists the mapping).
  uint32_t Kind() const { return param1; }               // 1 and 3 are cast on oneself
  uint32_t TargetingType() const { return param2; }      // 1 target object, 2 at once, 3 ground point
  int32_t FlightEffect() const { return static_cast<int32_t>(param3); }
  uint32_t RangePixels() const { return param5; }
  uint32_t MinDistance() const { return param6; }
  uint32_t InstantValue() const { return param7; }       // non-zero: may also go with 65/39
  uint32_t UseCount() const { return param7; }           // uses a finished cast grants (0: none)
  uint32_t UsePeriod() const { return param8; }          // ms those uses last
  bool IgnoresBarriers() const { return param9 != 0; }
  uint32_t AreaValue() const { return param10; }
  uint32_t MaxProficiency() const { return param11; }
  uint32_t ProficiencyGranted() const { return param12; }
  uint32_t Cost() const { return param14; }
  uint8_t MountMask() const { return param21; }          // 1 on foot, 2 ground mount, 4 flying mount
  uint8_t Flags() const { return param23; }              // 0x10 helpful; 0x04 players, 0x08 monsters, 0x02 pets
  uint32_t ActFlags() const { return param4; }           // restriction bits this skill is allowed under
  // The skill window's fields.
  uint8_t Tab() const { return param32; }                // 0..4; others count as 0
  uint32_t Prerequisite() const { return param25; }      // skill id whose chain must be learned first; 0 none
  uint32_t ChainFirst() const { return param26; }        // the id of the chain's first level; 0: this one
  bool NeedsItem() const { return param33 != 0; }         // the next level consumes requiredItem
  uint8_t SpecialFlag() const { return levelMode; }      // non-zero: not raised by points; 2 counts uses
};

constexpr uint32_t kSkillTagNewest = 0x11111119;
constexpr size_t kHeadlessSkillLimit = 65535;

// Reads the skill file: records receives a new[] array (delete[]) of new'd
// records. 0 when the file is found nowhere.
int ReadSkillFile(const char* path, SkillRecord*** records);
int ParseSkillFile(const uint8_t* data, size_t size, SkillRecord*** records);
PtrArray* LoadSkillTable(const char* path);
SkillRecord* FindSkill(const PtrArray* table, uint16_t id);
void FreeSkillTable(PtrArray* table);
extern PtrArray* g_skillTable;  // SkillRecord*, file order

// One entry of the learned skills; the skill messages carry it as 17
// bytes: slot, u16 skill id, 6 bytes, u32 progress, i32 owner.
struct LearnedSkill {
  uint8_t slot;
  uint16_t skillId;
  uint16_t charge;      // the uses left while the charge time lies ahead
  uint32_t chargeTime;  // timeGetTime milliseconds at which the charge ends
  uint32_t progress;  // proficiency, or the level when levelMode is 2
  int32_t owner;      // -1 the player's own; else a treasure's
};
constexpr size_t kLearnedSkillSize = 17;
LearnedSkill DecodeLearnedSkill(const uint8_t bytes[kLearnedSkillSize]);

PtrArray* NewLearnedSkillList();
void FreeLearnedSkillList(PtrArray* list);
LearnedSkill* FindLearnedSkillByNumber(const PtrArray* list, uint8_t slot);
LearnedSkill* FindLearnedSkill(const PtrArray* list, uint16_t skillId);
LearnedSkill* AddLearnedSkill(PtrArray* list, const LearnedSkill* entry);
void UpdateLearnedSkill(PtrArray* list, const LearnedSkill* entry);
void RemoveLearnedSkill(PtrArray* list, uint8_t slot);

// The tooltip text (GBK, with colour codes); grows as long as it needs.
std::string SkillTooltipText(const SkillRecord* skill, int owner, uint32_t progress, int hideCostLine, int learned,
                             uint32_t activationPoints);
// Shows the tooltip; the text of the last one is kept while the skill, the
// arguments and what the text reads of the character stay as they were.
void BuildSkillTooltip(const SkillRecord* skill, int x, int y, int owner, uint32_t progress, int hideCostLine,
                       int learned, uint32_t activationPoints);
// How many skill tooltip texts BuildSkillTooltip built (the kept ones not counted).
uint64_t SkillTooltipTextsBuilt();
struct SlaveRecord;
void DrawSkillIcon(const SkillRecord* skill, int x, int y, int alpha, int additive, int grey, int showCooldown,
                   const SlaveRecord* pet, int small);
