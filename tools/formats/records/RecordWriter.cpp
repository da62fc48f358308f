/*
 * Builds whole record files in memory and leaves saving them to a separate call. Each builder
 * appends to one Bytes buffer in file order, integers low byte first, so the sequence of calls is
 * the format: moving or dropping one shifts everything behind it. Quest and skill records are a
 * base part followed by a tail that depends on the tag, while the list builders each have one
 * fixed layout.
 */
#include "tools/formats/records/RecordWriter.h"

#include <cstdio>
#include <cstring>

namespace recordwriter {

// Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored as 00
// 00 80 3F.
void Bytes::F32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  U32(u);
}

// Text of n bytes or more is cut at n and then has no ending zero; "ab" with n = 4 gives 'a', 'b',
// 0, 0.
void Bytes::Fixed(const std::string& s, size_t n) {
  for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

namespace {

void QuestHead(Bytes& b, const Quest& q) {
  b.U8(q.headByte);
  b.U8(q.minLevel);
  b.U8(q.jobMask);
  b.U32(q.requiredState);
  for (uint32_t v : q.attrFlags) b.U32(v);
  b.U32(q.headInt);
  for (uint32_t v : q.anyOf) b.U32(v);
  for (uint32_t v : q.allOf) b.U32(v);
  b.U32(q.id);
  b.Text(q.giver);
  b.Text(q.turnIn);
  b.Text(q.title);
  b.Text(q.headText);
  b.Fill(q.blockByte, 40);
  b.U32(q.rewardExp);
  b.U32(q.rewardMoney);
  for (auto& r : q.choice) {
    b.U32(r[0]);
    b.U32(r[1]);
  }
  for (auto& r : q.fixed) {
    b.U32(r[0]);
    b.U32(r[1]);
  }
}

// Tags compare as numbers, so later versions mostly add to earlier ones; 0x11111112 and tags
// outside the range get no tail.
void QuestTail(Bytes& b, const Quest& q, uint32_t tag) {
  if (tag < 0x11111113 || tag > 0x1111111D) return;
  b.U32(q.v13Int1);
  b.U32(q.v13Int2);
  b.U32(q.v13Int3);
  b.Text(q.v13Text1);
  b.Text(q.v13Text2);
  b.Fill(q.blockByte, 40);
  b.U32(q.v13Int4);
  b.U32(q.v13Int5);
  b.Fill(q.blockByte, 240);
  if (tag >= 0x11111114) b.Text(q.v14Text);
  if (tag >= 0x11111115) b.Fill(q.blockByte, 40);
  if (tag >= 0x11111116) b.U32(q.v16Int);
  if (tag >= 0x11111117) {
    b.U32(q.v17Int);
    b.Text(q.description);
  }
  if (tag >= 0x11111118) {
    b.U8(q.maxLevel);
    b.U8(q.restrictValue);
    b.U8(q.v18Byte);
  }
  // An equality test, because from 0x1111111A on the same two values are written in other places
  // and without the four filler bytes.
  if (tag == 0x11111119) {
    b.U32(q.v19Int);
    b.U8(q.v19Byte);
    b.Fill(0xEE, 4);  // skipped by the reader
  }
  if (tag >= 0x1111111A) {
    b.U32(q.v1AInt[0]);
    b.U32(q.v1AInt[1]);
    b.U32(q.v1AInt[2]);
    b.Text(q.v1AText);
    b.U8(q.v19Byte);
    b.U16(q.v1AShort);
    b.U32(q.v19Int);
    b.U32(q.v1AInt[3]);
    b.U32(q.v1AInt[4]);
    b.U32(q.v1AInt[5]);
  }
  if (tag >= 0x1111111B) b.U8(q.rewardFlags);
  if (tag >= 0x1111111C) b.Fill(q.blockByte, 180);
  if (tag >= 0x1111111D) b.U32(q.v1DInt);
}

// The oldest layout stores p[7], p[8] and p[13] as single bytes, so only their low 8 bits survive
// (300 becomes 44), and keeps just the first value of each triple.
void SkillBase(Bytes& b, const Skill& s, bool oldest) {
  auto narrow = [&](uint32_t v) { oldest ? b.U8(v) : b.U32(v); };
  auto triple = [&](const uint32_t* t) {
    b.U32(t[0]);
    if (!oldest) {
      b.U32(t[1]);
      b.U32(t[2]);
    }
  };
  const uint32_t* p = s.params;
  b.Text(s.name);
  b.U32(s.id);
  b.U8(s.level);
  b.U32(s.skillType);
  b.U32(s.icon);
  b.U32(static_cast<uint32_t>(s.castEffect));
  b.U32(p[1]);
  b.U32(p[2]);
  b.U32(static_cast<uint32_t>(s.hitEffect));
  b.Text(s.castSound);
  b.Text(s.text2);
  b.Text(s.text3);
  b.Text(s.hitSound);
  b.Text(s.description);
  b.U32(s.castTime);
  b.Text(s.action);
  b.U32(s.cooldown);
  b.U8(s.cooldownGroup);
  b.U32(p[3]);
  b.U32(p[4]);
  b.U32(s.maxRange);
  b.U32(s.minRange);
  b.U32(p[5]);
  b.U32(p[6]);
  narrow(p[7]);
  narrow(p[8]);
  b.U8(p[9]);
  b.U32(p[10]);
  b.U32(p[11]);
  b.U32(p[12]);
  narrow(p[13]);
  for (int i = 14; i <= 20; ++i) b.U32(p[i]);
  b.U8(p[21]);
  b.U32(s.nextLevelSkill);
  b.U8(s.requiredLevel);
  b.U32(p[22]);
  b.U8(p[23]);
  b.U8(p[24]);
  for (int i = 25; i <= 31; ++i) b.U32(p[i]);
  b.U8(p[32]);
  b.U8(p[33]);
  b.F32(s.manaCost);
  b.F32(s.lifeCost);
  b.U32(s.requiredItem);
  b.U32(s.requiredItemCount);
  b.U32(p[34]);
  for (int i = 35; i <= 38; ++i) b.U8(p[i]);
  b.U32(s.proficiencyNeeded);
  b.U32(s.skillPoints);
  b.U8(p[39]);
  b.Text(s.text4);
  triple(s.triples[0]);
  triple(s.triples[1]);
  b.U32(p[40]);
  b.Text(s.text5);
  triple(s.triples[2]);
  triple(s.triples[3]);
  b.U32(p[41]);
  b.F32(s.hpEffect);
  b.F32(s.mpEffect);
  b.Text(s.text7);
  b.U8(p[42]);
}

void SkillTail(Bytes& b, const Skill& s, uint32_t tag) {
  b.U8(s.v12Byte);
  if (tag >= 0x11111114) b.U32(s.v14Int);
  if (tag >= 0x11111115) {
    b.U8(s.v15Byte);
    b.U32(s.v15Int);
    b.U8(s.levelMode);
  }
  if (tag >= 0x11111116) {
    for (uint32_t v : s.v16Ints) b.U32(v);
    // Sits between the two v16 groups, so this newer field can't move to a step of its own further
    // down.
    if (tag >= 0x11111117) b.U32(s.v17Int);
    for (uint8_t v : s.v16Bytes) b.U8(v);
  }
  if (tag >= 0x11111118) {
    b.U32(s.v18Int);
    b.U8(s.v18Byte);
  }
  if (tag >= 0x11111119) b.U8(s.v19Byte);
}

}  // namespace

std::vector<uint8_t> QuestFile(uint32_t tag, const std::vector<Quest>& quests, int headCount) {
  Bytes b;
  b.U32(tag);
  b.U32(headCount < 0 ? static_cast<uint32_t>(quests.size()) : static_cast<uint32_t>(headCount));
  for (const Quest& q : quests) {
    QuestHead(b, q);
    QuestTail(b, q, tag);
  }
  return b.data;
}

std::vector<uint8_t> SkillFile(uint32_t tag, const std::vector<Skill>& skills, int headCount) {
  Bytes b;
  bool tagged = tag >= 0x11111112 && tag <= 0x11111119;
  if (tagged) {
    b.U32(tag);
    b.U32(headCount < 0 ? static_cast<uint32_t>(skills.size()) : static_cast<uint32_t>(headCount));
  }
  for (const Skill& s : skills) {
    // 0x11111112 pairs the oldest base with a head and a one-byte tail; an unknown tag gets the
    // base alone, and headCount then has no effect.
    SkillBase(b, s, !tagged || tag == 0x11111112);
    if (tagged) SkillTail(b, s, tag);
  }
  return b.data;
}

// Each record takes 838 bytes: the id, 20 zeros, three 260-byte fields, eight 32-bit numbers and
// two single bytes.
std::vector<uint8_t> ObjectListFile(const std::vector<ObjectEntry>& entries) {
  Bytes b;
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const ObjectEntry& e : entries) {
    b.U32(static_cast<uint32_t>(e.id));
    b.Fill(0, 20);
    b.Fixed(e.outside, 260);
    b.Fixed(e.inside, 260);
    b.Fixed(e.sound, 260);
    for (int32_t v : {e.leftOfPos, e.aboveOfPos, e.leftX, e.leftY, e.rightX, e.rightY, e.width, e.height})
      b.U32(static_cast<uint32_t>(v));
    b.U8(e.upright);
    b.U8(e.frames);
  }
  return b.data;
}

// Each record takes 288 bytes. The length limits in the struct are one below the field sizes so
// that an ending zero still fits.
std::vector<uint8_t> CreatureListFile(const std::vector<CreatureEntry>& entries) {
  Bytes b;
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const CreatureEntry& e : entries) {
    b.U32(static_cast<uint32_t>(e.id));
    b.Fixed(e.name, 20);
    b.Fixed(e.folder, 260);
    b.U32(static_cast<uint32_t>(e.speed));
  }
  return b.data;
}

std::vector<uint8_t> ChunkListFile(const std::vector<ChunkEntry>& entries) {
  Bytes b;
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const ChunkEntry& e : entries) {
    // The real stage count takes the place of header[0], which is why the loop below starts at 1.
    b.U32(static_cast<uint32_t>(e.stages.size()));
    for (int i = 1; i < 11; ++i) b.U32(static_cast<uint32_t>(e.header[i]));
    for (const auto& stage : e.stages) {
      b.U32(static_cast<uint32_t>(stage.size()));
      // Each element becomes three numbers whatever its length: {5} is written as 5, 0, 0, and a
      // fourth value is dropped.
      for (const auto& element : stage)
        for (int k = 0; k < 3; ++k) b.U32(static_cast<uint32_t>(k < static_cast<int>(element.size()) ? element[k] : 0));
    }
  }
  return b.data;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a short write; its result counts because
  // buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ItemExpExtendFile(const std::vector<AuraTemplate>& templates) {
  Bytes b;
  for (const AuraTemplate& t : templates) {
    b.U16(t.templateId);
    // The count is a single byte, so the limit of 255 levels has to hold for it to match the
    // records that follow.
    b.U8(static_cast<uint32_t>(t.levels.size()));
    for (const AuraLevel& l : t.levels) {
      // A level record is 80 bytes: level, 3 zeros, needed, the 69-byte block and 3 more zeros.
      b.U8(l.level);
      b.Fill(0, 3);
      b.U32(l.needed);
      b.data.insert(b.data.end(), l.block, l.block + 69);
      b.Fill(0, 3);
    }
  }
  return b.data;
}

}  // namespace recordwriter
