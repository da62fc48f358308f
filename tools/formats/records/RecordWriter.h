// Writers of the record files the client reads, written from the file
// layouts: the quest list and the skill file of every version tag, the
// object list, the monster and NPC lists and the chunk list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace recordwriter {

class Bytes {
 public:
  void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void F32(float f);
  void Text(const std::string& s) {  // zero-ended
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
  }
  void Fixed(const std::string& s, size_t n);  // zero-padded field of n bytes
  void Fill(uint8_t byte, size_t n) { data.insert(data.end(), n, byte); }
  std::vector<uint8_t> data;
};

// A quest record; fields a version does not carry are not written.
struct Quest {
  uint8_t headByte = 0, minLevel = 0, jobMask = 0;
  uint32_t requiredState = 0;
  uint32_t attrFlags[10] = {};
  uint32_t headInt = 0;
  uint32_t anyOf[5] = {}, allOf[5] = {};
  uint32_t id = 0;
  std::string giver, turnIn, title, headText;
  uint8_t blockByte = 0;  // the value every fixed block is filled with
  uint32_t rewardExp = 0, rewardMoney = 0;
  uint32_t choice[5][2] = {}, fixed[5][2] = {};
  // tails
  uint32_t v13Int1 = 0, v13Int2 = 0, v13Int3 = 0, v13Int4 = 0, v13Int5 = 0;
  std::string v13Text1, v13Text2, v14Text, description, v1AText;
  uint32_t v16Int = 0, v17Int = 0;
  uint8_t maxLevel = 0, restrictValue = 0, v18Byte = 0;
  uint32_t v19Int = 0;
  uint8_t v19Byte = 0;
  uint32_t v1AInt[6] = {};
  uint16_t v1AShort = 0;
  uint8_t rewardFlags = 0;
  uint32_t v1DInt = 0;
};

// tag 0x11111112..0x1111111D, or any other value (oldest layout); count as
// written in the head.
std::vector<uint8_t> QuestFile(uint32_t tag, const std::vector<Quest>& quests, int headCount = -1);

struct Skill {
  std::string name = "Skill";
  uint32_t id = 0;
  uint8_t level = 1;
  uint32_t skillType = 0, icon = 0;
  int32_t castEffect = -1;
  uint32_t param1 = 0, param2 = 0;
  int32_t hitEffect = -1;
  std::string castSound, text2, text3, hitSound, description, action = "attack", text4, text5, text7;
  uint32_t castTime = 0, cooldown = 0;
  uint8_t cooldownGroup = 0;
  uint32_t maxRange = 0, minRange = 0;
  uint32_t params[43] = {};  // params[n] is paramN, 1..42 (params[0] unused)
  uint32_t nextLevelSkill = 0;
  uint8_t requiredLevel = 0;
  float manaCost = 0, lifeCost = 0, hpEffect = 0, mpEffect = 0;
  uint32_t requiredItem = 0, requiredItemCount = 0;
  uint32_t proficiencyNeeded = 0, skillPoints = 0;
  uint32_t triples[4][3] = {};
  // tails
  uint8_t v12Byte = 0;
  uint32_t v14Int = 0;
  uint8_t v15Byte = 0;
  uint32_t v15Int = 0;
  uint8_t levelMode = 0;
  uint32_t v16Ints[12] = {};
  uint32_t v17Int = 0;
  uint8_t v16Bytes[4] = {};
  uint32_t v18Int = 0;
  uint8_t v18Byte = 0;
  uint8_t v19Byte = 0;
};

// tag 0x11111112..0x11111119 writes the head and that version; any other
// tag writes the headless oldest layout (no head at all).
std::vector<uint8_t> SkillFile(uint32_t tag, const std::vector<Skill>& skills, int headCount = -1);

struct ObjectEntry {
  int32_t id = 0;
  std::string outside, inside, sound;
  int32_t leftOfPos = 0, aboveOfPos = 0;  // box x and y offsets, negated
  int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0, width = 0, height = 0;
  uint8_t upright = 1, frames = 1;
};
std::vector<uint8_t> ObjectListFile(const std::vector<ObjectEntry>& entries);

struct CreatureEntry {
  int32_t id = 0;
  std::string name;    // at most 19 bytes
  std::string folder;  // at most 259 bytes
  int32_t speed = 0;
};
std::vector<uint8_t> CreatureListFile(const std::vector<CreatureEntry>& entries);

struct ChunkEntry {
  int32_t header[11] = {};  // header[0] is replaced by the stage count
  std::vector<std::vector<std::vector<int32_t>>> stages;  // each element {type, dx, dy}
};
std::vector<uint8_t> ChunkListFile(const std::vector<ChunkEntry>& entries);

// "data\itemexpextendconfig.dat": per item template, its aura levels.
struct AuraLevel {
  uint8_t level = 0;
  uint32_t needed = 0;        // value needed to reach the level
  uint8_t block[69] = {};     // the level's attribute block
};
struct AuraTemplate {
  uint16_t templateId = 0;
  std::vector<AuraLevel> levels;  // at most 255
};
std::vector<uint8_t> ItemExpExtendFile(const std::vector<AuraTemplate>& templates);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace recordwriter
