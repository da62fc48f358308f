/*
 * Reads and edits a pet's wire record, turns its fields into display text and recomputes its
 * combat values. Accessors work straight on the stored bytes at fixed offsets, and stored indexes
 * outside their lists become -1, which the name functions answer with an empty string or null.
 * BuildSlaveTooltip combines these with the monster and skill tables into one text.
 * PreviewSlaveStats works out values for points not yet spent, and ApplySlaveStateEffects adds
 * state effects to an output the caller has already filled.
 */
#include "client/src/windows/pets/SlaveRecord.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/DateTime.h"
#include "client/src/core/helpers.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/skillList.h"
#include "client/src/net/protocol.h"

// SlaveRecordName and SlaveRecordTemplate cast raw record bytes to this type, which works only
// while the wire bytes come first.
static_assert(offsetof(SlaveRecord, wire) == 0, "the wire bytes lead the entry");

SlaveRecord* SlaveRecord::FromWire(const uint8_t* bytes, uint32_t appearance) {
  auto* r = static_cast<SlaveRecord*>(std::calloc(1, sizeof(SlaveRecord)));
  if (!r) return nullptr;
  // Without source bytes the record stays all zero, so its HP is 0 and the next line marks it
  // dead.
  if (bytes) std::memcpy(r->wire, bytes, kSlaveRecordSize);
  r->dead = r->Hp() <= 0 ? 1 : 0;
  r->appearance = appearance;
  r->selected = 0;
  return r;
}

void SlaveRecord::SetU16(size_t at, uint16_t v) {
  // The whole value must fit: a write at offset 375 is dropped, not cut to one byte.
  if (at + 2 <= kSlaveRecordSize) PutU16(wire + at, v);
}
void SlaveRecord::SetU32(size_t at, uint32_t v) {
  if (at + 4 <= kSlaveRecordSize) PutU32(wire + at, v);
}

std::string SlaveRecord::Name() const {
  // A name may fill all 20 bytes with no terminator, so the length is bounded instead of trusting
  // a zero byte.
  const char* name = reinterpret_cast<const char*>(wire + 24);
  return std::string(name, strnlen(name, 20));
}

void SlaveRecord::SetName(const char* name, size_t length) {
  if (!name) return;
  size_t n = strnlen(name, length);
  if (n > 19) n = 19;
  // Clearing the whole field first removes leftovers of a longer old name and leaves byte 20 as
  // the terminator. The new name must therefore not point into this record's own name field.
  std::memset(wire + 24, 0, 20);
  std::memcpy(wire + 24, name, n);
}

// Both counts are capped at nine because the lists are packed tightly: nine skill ids from 243 end
// at 260, right before the auto-cast count at 261.
int SlaveRecord::SkillCount() const { return U8(242) > kSlaveMaxSkills ? kSlaveMaxSkills : U8(242); }
int SlaveRecord::AutoSkillCount() const { return U8(261) > kSlaveMaxSkills ? kSlaveMaxSkills : U8(261); }

// The id goes behind the last held one and then the count grows: with two held, it lands at 262 +
// 4 = 266 and the count becomes 3. An id already in the list is added again.
bool SlaveRecord::AddAutoSkill(uint16_t id) {
  const int n = AutoSkillCount();
  if (n >= kSlaveMaxSkills) return false;
  SetU16(262 + 2 * static_cast<size_t>(n), id);
  SetU8(261, static_cast<uint8_t>(n + 1));
  return true;
}

// Later ids move down one place so the list keeps its order without gaps: removing 7 from 5, 7, 9
// leaves 5, 9, 0 and a count of 2. An unknown id changes nothing.
void SlaveRecord::RemoveAutoSkill(uint16_t id) {
  const int n = AutoSkillCount();
  for (int i = 0; i < n; ++i) {
    if (AutoSkill(i) != id) continue;
    for (int j = i; j + 1 < n; ++j) SetU16(262 + 2 * static_cast<size_t>(j), AutoSkill(j + 1));
    SetU16(262 + 2 * static_cast<size_t>(n - 1), 0);
    SetU8(261, static_cast<uint8_t>(n - 1));
    return;
  }
}

uint8_t SlaveRecord::EquipStars(int slot) const {
  const uint8_t v = slot >= 0 && slot < 4 ? U8(316 + static_cast<size_t>(slot)) : 0;
  return v > 10 ? 10 : v;
}

namespace {
// The comparison is unsigned, so a stored value with its top bit set also gives -1 and cannot pass
// as a small index.
int InRange(uint32_t v, uint32_t last) { return v <= last ? static_cast<int>(v) : -1; }
}  // namespace

int SlaveRecord::Bloodline() const { return InRange(U32(320), 4); }
int SlaveRecord::Trigram() const { return InRange(U32(325), 7); }
int SlaveRecord::Restriction() const { return InRange(U32(346), 1); }
int SlaveRecord::LoyaltyGrade() const { return InRange(U8(362), 4); }
int SlaveRecord::Possession() const { return InRange(U8(367), 8); }

float SlaveRecord::PossessionPower() const {
  const uint32_t bits = U32(368);
  float f;
  // Copying the bits reinterprets them as a float without breaking the aliasing rules, which a
  // pointer cast would do.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A monster table that is not loaded gives -1 just like an unknown type, so callers must test for
// a negative result before using it.
int SlaveRecord::Generation() const {
  const MonTemplate* t = g_monBase ? g_monBase->Find(TypeId()) : nullptr;
  return t ? t->evolutionTimes : -1;
}

const char* SlaveBloodlineName(int b) {
  static const char* const k[5] = {"白虎", "朱雀", "玄武", "麒麟", "青龙"};
  return b >= 0 && b < 5 ? k[b] : "";
}
const char* SlaveTrigramName(int t) {
  static const char* const k[8] = {"乾", "兑", "离", "震", "巽", "坎", "艮", "坤"};
  return t >= 0 && t < 8 ? k[t] : "";
}
const char* SlaveRestrictionText(int i) {
  static const char* const k[2] = {"不可交易，不可放生", "不可交易"};
  return i >= 0 && i < 2 ? k[i] : "";
}
const char* SlavePossessionName(int t) {
  static const char* const k[9] = {"无", "生命", "精神", "物攻", "法术", "护甲", "魔御", "命中", "闪避"};
  return t >= 0 && t < 9 ? k[t] : "";
}
// Null, not an empty string, lets the tooltip leave the whole line out.
const char* SlaveGenerationName(int g) {
  static const char* const k[3] = {"一代", "二代", "三代"};
  return g >= 0 && g < 3 ? k[g] : nullptr;
}
const char* SlaveLoyaltyText(int grade) {
  static const char* const k[5] = {"貌合神离，属性*90%\n参战中有一定概率怯战", "不满，属性*95%\n参战中有一定概率怯战",
                                   "正常，属性*100%", "忠心，属性*105%", "心有灵犀，属性*110%"};
  return grade >= 0 && grade < 5 ? k[grade] : "";
}
const char* SlaveGrowthGrade(uint16_t g) {
  // Each bound belongs to the next grade: 40 is still in the lowest one and 41 is in the second.
  if (g < 41) return "低劣";
  if (g < 61) return "普通";
  if (g < 81) return "优秀";
  if (g < 91) return "天慧";
  if (g < 101) return "绝世";
  return nullptr;
}
// Phase 4 gives 95, but phase 5 jumps to 120, where the formula would give 100.
int SlaveLevelCap(int phase) { return phase == 5 ? 120 : 75 + 5 * phase; }

int StrengthenTier(const SlaveRecord* r) {
  if (!r) return 0;
  // Starting at 10 is what caps the result. Levels 3, 4, 3, 5, 6, 3 give 3, and six levels of 12
  // give 10.
  int least = 10;
  for (int i = 0; i < 6; ++i)
    if (r->StrengthenLevel(i) < least) least = r->StrengthenLevel(i);
  return least;
}

// The accessors check offsets against the full record size, not against the caller's buffer, so
// the pointer must lead to at least 44 readable bytes here and 10 in SlaveRecordTemplate.
std::string SlaveRecordName(const uint8_t* record) {
  return record ? reinterpret_cast<const SlaveRecord*>(record)->Name() : std::string();
}
uint32_t SlaveRecordTemplate(const uint8_t* record) {
  return record ? reinterpret_cast<const SlaveRecord*>(record)->TypeId() : 0;
}

namespace {
// Appends a formatted piece at the text's end, within the buffer.
void Append(char* text, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, size_t size, const char* format, ...) {
  const size_t used = strnlen(text, size);
  // Stops when not even one character fits beside the terminator. This also covers an unterminated
  // text, where strnlen returns the full size.
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, size - used, format, args);
  va_end(args);
}

int32_t NowSeconds() {
  TimeStamp t{};
  t.Now();
  return t.GetSeconds();
}
}  // namespace

void BuildSlaveTooltip(const SlaveRecord* r, char* text, size_t size) {
  if (!text || !size) return;
  // Guarantees a terminator for Append to find. The buffer must already hold a valid string,
  // because the description goes behind it.
  text[size - 1] = 0;
  if (!r) {
    Append(text, size, "\x01(%d,%d,%d)无法显示宠物属性\n", 255, 0, 0);
    return;
  }
  const MonTemplate* t = g_monBase ? g_monBase->Find(r->TypeId()) : nullptr;
  if (!t) {
    Append(text, size, "\x01(%d,%d,%d)找不到宠物模板\n", 255, 0, 0);
    return;
  }
  const int phase = r->Phase();
  Append(text, size, "\x01(255,170,0)名字:%s\n", r->Name().c_str());
  if (const char* g = SlaveGenerationName(t->evolutionTimes)) Append(text, size, "进化:%s \n", g);
  Append(text, size, "血脉:%s \n", SlaveBloodlineName(r->Bloodline()));
  Append(text, size, "类型:%s\n", t->name ? t->name : "");
  if (phase == 5)
    Append(text, size, "等级:%d/120 \t", r->Level());
  else
    Append(text, size, "等级:%d/%d \t", r->Level(), SlaveLevelCap(phase));
  Append(text, size, "进阶:%d\n", phase);
  if (const char* grade = SlaveGrowthGrade(r->Growth())) Append(text, size, "成长:%s(%d) \t", grade, r->Growth());
  Append(text, size, "寿命:%d\n", r->Lifespan());
  Append(text, size, "经验值:%u/%u\n", r->Exp(), r->NextExp());
  Append(text, size, "\x01(0,0,255)膂力:%d \t", r->Attribute(0));
  Append(text, size, "灵性:%d \n", r->Attribute(1));
  Append(text, size, "悟性:%d \t", r->Attribute(2));
  Append(text, size, "身法:%d \n", r->Attribute(3));
  Append(text, size, "根骨:%d \t", r->Attribute(4));
  Append(text, size, "潜力:%d \n", r->Attribute(5));
  Append(text, size, "\x01(255,255,0)生命:%d/%d\n", r->Hp(), r->MaxHp());
  Append(text, size, "精神:%d/%d\n", r->Mp(), r->MaxMp());
  Append(text, size, "物攻:%d \t", r->Combat(2));
  Append(text, size, "法术:%d \n", r->Combat(3));
  Append(text, size, "护甲:%d \t", r->Combat(4));
  Append(text, size, "魔御:%d \n", r->Combat(5));
  Append(text, size, "命中:%d \t", r->Combat(6));
  Append(text, size, "闪避:%d \n", r->Combat(7));
  Append(text, size, "无视防御:%d \t", r->IgnoreDefence());
  // Six strengthen levels make one star: 3, 3, 3, 2, 2, 2 add up to 15 and show as 2 stars plus 3.
  int s = 0;
  for (int i = 0; i < 6; ++i) s += r->StrengthenLevel(i);
  Append(text, size, "强化:%d★+%d  \n", s / 6, s % 6);
  static const char* const kAptitudes[8] = {"\x01(0,255,0)生命资质:%d \t", "精神资质:%d \n", "物攻资质:%d \t",
                                            "法术资质:%d \n", "护甲资质:%d \t", "魔御资质:%d \n",
                                            "命中资质:%d \t", "闪避资质:%d \n"};
  // Stored aptitudes include 100 per phase, which is taken off for display: 350 at phase 2 shows
  // as 150.
  for (int i = 0; i < 8; ++i) Append(text, size, kAptitudes[i], r->Aptitude(i) - 100 * phase);
  const int skills = r->SkillCount();
  Append(text, size, "\x01(0,255,255)技能数:%d \n", skills);
  for (int i = 0; i < skills; ++i) {
    const SkillRecord* skill = FindSkill(g_skillTable, r->Skill(i));
    // An id the skill table does not know is left out, although the count printed above still
    // includes it.
    if (!skill) continue;
    Append(text, size, i % 2 == 0 ? "%s \n" : "%s \t", skill->GetName() ? skill->GetName() : "");
  }
  int red = 255, green = 0, blue = 0;
  // Kind 1 stores a length of time, with -1 for permanent, while kind 2 stores an end time from
  // which the current time is subtracted. Other kinds add no line.
  if (r->BindKind() == 1) {
    if (r->UnbindSeconds() == -1)
      Append(text, size, "\x01(255, 0, 0)已永久绑定 \n");
    else
      Append(text, size, "\x01(255,0,0)已绑定(解绑需要%s) \n", FormatDuration(r->UnbindSeconds(), &red, &green, &blue));
    Append(text, size, "\x01(255, 0, 0)<%s> \n", SlaveRestrictionText(r->Restriction()));
  } else if (r->BindKind() == 2) {
    const int32_t left = static_cast<int32_t>(r->UnbindEnd()) - NowSeconds();
    Append(text, size, "\x01(255,0,0)解绑还需要%s \n", FormatDuration(left, &red, &green, &blue));
  }
}

// Adds the points to the stored attributes, evaluates a formula per value, then applies
// strengthening and, in battle, loyalty. The order matters, because each stage truncates to whole
// numbers before the next.
void PreviewSlaveStats(const SlaveRecord& r, const uint16_t added[5], int generation, int32_t out[10]) {
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += added[i];
  // With no points added the record's own values are returned as they are, so the formulas cannot
  // shift them.
  if (sum == 0) {
    for (int i = 0; i < 10; ++i) out[i] = r.Combat(i);
    return;
  }
  const double L = r.Level(), P = r.Phase();
  const double G = r.Growth();
  double A[8];
  for (int i = 0; i < 8; ++i) A[i] = r.Aptitude(i);
  const double S = r.Attribute(0) + added[0], Sp = r.Attribute(1) + added[1], W = r.Attribute(2) + added[2],
               Ag = r.Attribute(3) + added[3], C = r.Attribute(4) + added[4];
  // Growth 26 gives the lowest factor, 0.74, and growth 100 gives about 2.0. The value passes
  // through a float on purpose of the arithmetic below: keeping it a double could change a
  // truncated result by one.
  const float gfStored = static_cast<float>((G - 26) * (G - 26) * 0.00023 + 0.74);
  const double gf = gfStored;
  // Turns an aptitude, phase bonus included, into a factor: 1000 gives 0.22 + 0.61 = 0.83.
  auto k = [](double a) { return a * a * 2.2e-7 + 0.61; };
  double B = 0;
  if (generation >= 1) {
    const int grade = r.LoyaltyGrade();
    if (grade == 2) B = std::trunc(L * L * 0.5);
    if (grade == 3) B = L * L;
    if (grade == 4) B = std::trunc(L * L * 1.5);
    // Keeps the low 16 bits of the loyalty bonus. At level 120 the largest bonus is 21600 and
    // passes unchanged; 65536 would become 0.
    B = static_cast<double>(static_cast<int64_t>(B) % 65536);
  }
  // Phase 0 needs its own case, since the power term would be 1 there and still give a bonus: 4.7
  // x 2500 x 0.02 = 235 at level 50.
  const double D = r.Phase() == 0 ? 0.0 : (std::pow(2.33, 0.6 * P) + 3.7) * L * L * 0.02;
  double v[10];
  v[0] = (12 * C + 8 * S) * k(A[0]) + 36 * L * gf + B + D;
  v[1] = (3 * W + 2 * Sp) * k(A[1]) + 10 * L * gf;
  v[2] = k(A[2]) * 1.3 * S + 4 * L * gf;
  v[3] = k(A[3]) * 1.2 * Sp + 3.6 * L * gf;
  v[4] = k(A[4]) * 12 * C + 20 * L * gf;
  v[5] = (7 * W + 10 * Sp) * k(A[5]) + 17 * L * gf;
  v[6] = k(A[6]) * 12 * L * gf;
  v[7] = k(A[7]) * 6 * Ag + 15 * L * gf;
  v[8] = 3 * S + Ag + W + Sp + 10 * L * gf;
  v[9] = 12 * Ag + 40 * L * gf;
  for (int i = 0; i < 10; ++i) out[i] = static_cast<int32_t>(std::trunc(v[i]));
  // Only the first six values gain 5 percent per strengthen level, with the fraction dropped: 999
  // at level 3 gains 149 and becomes 1148. The 64-bit product avoids overflow.
  for (int i = 0; i < 6; ++i)
    out[i] = static_cast<int32_t>(out[i] + static_cast<int64_t>(out[i]) * r.StrengthenLevel(i) * 5 / 100);
  if (r.InBattle()) {
    static const float kLoyalty[5] = {0.9f, 0.95f, 1.0f, 1.05f, 1.1f};
    const int grade = r.LoyaltyGrade();
    // An invalid grade counts as neutral. The factors are floats, and 0.9f lies just below 0.9, so
    // 1000 truncates to 899; a table of doubles would give 900.
    const double m = grade >= 0 ? kLoyalty[grade] : 1.0f;
    for (int i = 0; i < 10; ++i) out[i] = static_cast<int32_t>(std::trunc(out[i] * m));
  }
}

// Percentages are taken from base, not from the running total, so effects do not compound and
// their order is irrelevant: two of 10 percent on 1000 add 200. For that, base and out must be
// separate arrays.
void ApplySlaveStateEffects(const int32_t base[10], const SlaveStateEffect* effects, size_t count, int32_t out[10]) {
  for (size_t i = 0; effects && i < count; ++i) {
    const SlaveStateEffect& e = effects[i];
    if (e.code < 3 || e.code > 12) continue;
    const int v = e.code - 3;
    out[v] += e.percent ? static_cast<int32_t>(static_cast<int64_t>(base[v]) * e.amount / 100) : e.amount;
  }
}
