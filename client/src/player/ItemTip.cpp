/*
 * Builds the text of an item tooltip and shows it. DrawTip asks CreateItemTip for the kind of tip
 * that fits the template's type, and Draw takes its text from ShownText, which calls BuildText
 * when no kept text has the same key. Texts carry colour marks of the form \x01(r,g,b), and every
 * percent sign is doubled until Unescape halves it at the end. For a wearable item DrawTip first
 * draws the worn piece of the same place beside it, with g_comparing guarding against further
 * nesting.
 */
#include "client/src/player/ItemTip.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MapList.h"
#include "client/src/net/protocol.h"
#include "client/src/player/BaseAttributes.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/interface.h"

namespace {

ItemTipWatcher g_watcher = nullptr;
// Set while DrawTip has the worn piece drawn. A nested call sees it, looks for no further piece to
// compare with, and draws its own text as the comparison.
bool g_comparing = false;

// printf into a growing text.
void Put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(std::string& out, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a second pass over a long text needs its own copy. It
  // must be ended on every way out, also after a format error.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // A length of 511 still fits beside the terminator; from 512 on the text is formatted again into
  // a buffer of the exact size.
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, again);
    out.append(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

// Outside text with every "%" doubled, so the drawing pass shows it as it is.
std::string Esc(const char* text) {
  // "50%" becomes "50%%" here and "50%" again in Unescape. A null pointer gives an empty text.
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    out += *p;
    if (*p == '%') out += '%';
  }
  return out;
}
std::string Esc(const std::string& text) { return Esc(text.c_str()); }

void Colour(std::string& out, int r, int g, int b) { Put(out, "\x01(%d,%d,%d)", r, g, b); }

void RemoveLast(std::string& s) {
  // Takes off one byte, so it suits endings such as a newline or an ASCII comma but would cut a
  // Chinese character apart.
  if (!s.empty()) s.pop_back();
}

const char* TypeTag(int type) {
  switch (type) {
    case 0: return "[其它]";
    case 1: case 2: return "[武器]";
    case 3: return "[头部]";
    case 4: return "[身体]";
    case 5: return "[手部]";
    case 6: return "[足部]";
    case 7: return "[颈部]";
    case 8: return "[背部]";
    case 9: return "[指部]";
    case 10: return "[原料]";
    case 11: return "[材料]";
    case 12: return "[配方]";
    case 13: return "[升级]";
    case 14: case 28: case 29: case 43: case 44: return "[药物]";
    case 15: return "[食物]";
    case 16: return "[书籍]";
    case 17: return "[卷轴]";
    case 18: return "[金钱]";
    case 19: return "[任务物品]";
    case 20: return "[坐骑]";
    case 21: return "[随从]";
    case 22: return "[副手]";
    case 23: return "[其他武器]";
    case 24: return "[腰部]";
    case 25: return "[随从食物]";
    case 26: case 41: return "[随从药品]";
    case 27: return "[虚宝物品]";
    case 30: return "[鉴定卷轴]";
    case 31: return "[镶嵌材料]";
    case 32: return "[打孔材料]";
    case 33: return "[宠物强化材料]";
    case 34: case 35: case 36: case 37: case 38: return "[其它]";
    case 39: return "[时装]";
    case 40: return "[摘除工具]";
    case 42: return "[法宝]";
    case 45: return "[飞行坐骑]";
    case 46: return "[太阳升级]";
    case 47: return "[天脉石]";
    case 48: return "[翅膀]";
    default: return "[未知类型]";
  }
}

// Items written two to a line.
struct Pairs {
  std::string& out;
  int n = 0;
  explicit Pairs(std::string& o) : out(o) {}
  // The first item of a pair is followed by two spaces, the second by a newline. Items go straight
  // into the caller's text, so Close has to run before anything else is written there, or an odd
  // last item would share its line.
  void Add(const std::string& item) {
    out += item;
    out += n % 2 == 0 ? "  " : "\n";
    ++n;
  }
  void Close() {
    if (n % 2 == 1) out += "\n";
    n = 0;
  }
};

std::string AttrItem(int r, int g, int b, const char* name, int value, bool percent) {
  std::string s;
  // Four percent signs in the format leave two in the text, and Unescape turns these into one: 15
  // is shown as "+15%".
  Put(s, percent ? "\x01(%d,%d,%d)%s +%d%%%%" : "\x01(%d,%d,%d)%s +%d", r, g, b, name, value);
  return s;
}

// AddAttrib indexes of the attribute sections and their two names.
struct AttrName {
  int index;
  const char* longName;
  const char* shortName;
};
// The order of the rows is the order on screen. The same index finds an attribute in the template,
// in the identified record and in the star record, each with its own offset.
const AttrName kAttrs[12] = {{3, "物攻", "物攻"},        {2, "法术", "法术"},         {0, "命中", "命中"},
                             {7, "护甲", "护甲"},        {6, "魔御", "魔御"},         {9, "躲避", "躲避"},
                             {12, "重击", "重击"},       {13, "致命", "致命"},        {10, "生命上限", "生命"},
                             {11, "精神上限", "精神"},   {4, "攻击速度", "攻速"},     {5, "移动速度", "移速"}};

const char* const kHeader = "\x01(255,255,153)";

// A percentage on each of the equipment's own values, two to a line.
void PercentOnOwnValues(std::string& s, const ItemTemplate* t, int percent, int r, int g, int b) {
  if (!percent || !t) return;
  Pairs pairs(s);
  // Names each attribute that the template itself raises and gives the same percentage to all of
  // them; the resulting amounts are not worked out.
  for (const AttrName& a : kAttrs)
    if (t->AddAttrib[a.index] > 0) pairs.Add(AttrItem(r, g, b, a.shortName, percent, true));
  pairs.Close();
}

int CharacterLevel() { return g_character ? g_character->level : 0; }

}  // namespace

void SetItemTipWatcher(ItemTipWatcher watcher) { g_watcher = watcher; }

// The result lies in a static buffer that the next call overwrites, so it has to be used or copied
// at once. Units 1, 2 and 3 are minutes, hours and days, anything else is seconds. 1500 minutes
// are 90000 seconds and give "1天1小时"; 0 gives an empty text.
const char* FormatDurationUnits(int value, int unit) {
  static char buffer[128];
  // The wider type keeps a large number of days from overflowing when multiplied by 86400.
  long long seconds = value;
  if (unit == 1) seconds *= 60;
  if (unit == 2) seconds *= 3600;
  if (unit == 3) seconds *= 86400;
  long long d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  std::string out;
  if (d) Put(out, "%lld天", d);
  if (h) Put(out, "%lld小时", h);
  if (m) Put(out, "%lld分钟", m);
  if (s) Put(out, "%lld秒", s);
  std::snprintf(buffer, sizeof buffer, "%s", out.c_str());
  return buffer;
}

std::string ItemTip::Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  // Copies up to and including each percent sign and skips a second one right behind it. A single
  // sign stays: "5%%%" becomes "5%%".
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', from)) {
    out.append(text, from, at + 1 - from);
    from = at + 1;
    if (from < text.size() && text[from] == '%') ++from;
  }
  out.append(text, from, std::string::npos);
  return out;
}

void ItemTip::Draw(int x, int y, bool forComparison) {
  const std::string& text = ShownText(forComparison);
  if (g_watcher) g_watcher(x, y, text, forComparison);
  ShowItemTip(x, y, text.c_str(), m_colour, false);
}

namespace {

// The texts of the last tooltips shown: a hovered item and the worn piece
// it is compared with need two; the rest leaves room for a pointer moving
// back and forth between neighbours.
struct KeptText {
  std::string key, text;
};
// Filled in turn, so a fifth different text replaces the oldest one built. An empty key marks an
// unused place.
KeptText g_kept[4];
size_t g_nextKept = 0;
uint64_t g_built = 0;
// Kept between calls so that its memory is reused, as a key is built on every draw.
std::string g_scratchKey;

template <class T>
void KeyRaw(std::string& key, const T& value) {
  // Copies the value's own bytes. For a pointer that is the address and not what it points at, so
  // a change behind the pointer does not change the key.
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// A record that may be missing: its presence, then its bytes.
void KeyBytes(std::string& key, const void* bytes, size_t size) {
  // The leading byte keeps a missing record apart from one that is present, and keeps the fields
  // behind it from being confused with its bytes.
  key.push_back(bytes ? 1 : 0);
  if (bytes) key.append(static_cast<const char*>(bytes), size);
}
void KeyText(std::string& key, const std::string& text) {
  // The length in front separates neighbouring texts: without it the name "ab" with description
  // "c" would give the same bytes as "a" with "bc".
  KeyRaw(key, text.size());
  key += text;
}

}  // namespace

uint64_t ItemTipTextsBuilt() { return g_built; }

void ForgetItemTipTexts() {
  // ShownText skips entries with an empty key, so clearing is enough to have each text built
  // again. The loaders of templates and suits call this because the key knows their tables by
  // address alone.
  for (KeptText& k : g_kept) k.key.clear(), k.text.clear();
}

// Two tips with equal keys share one text, so a value that BuildText reads but this key lacks
// would not refresh the text by changing. Values copied from the template, such as the use mask,
// are covered by the template's own bytes.
void ItemTip::AppendTextKey(std::string& key, bool forComparison) const {
  // The kind of tip, the tip's own values and the template it copied them from.
  KeyRaw(key, &typeid(*this));
  // The same item reads differently as a comparison, with a mark in front and its suit pieces
  // counted.
  KeyRaw(key, forComparison);
  KeyText(key, m_name);
  KeyText(key, m_desc);
  KeyRaw(key, m_type), KeyRaw(key, m_needLvl), KeyRaw(key, m_flags), KeyRaw(key, m_jobs);
  KeyRaw(key, m_sex), KeyRaw(key, m_colour), KeyRaw(key, m_bindType), KeyRaw(key, m_slot), KeyRaw(key, m_id);
  KeyRaw(key, m_dura), KeyRaw(key, m_maxDura), KeyRaw(key, m_bindState), KeyRaw(key, m_bindMinutes);
  KeyRaw(key, m_price), KeyRaw(key, m_rmb), KeyRaw(key, m_limit1Left), KeyRaw(key, m_limit2Left);
  KeyRaw(key, m_expired), KeyRaw(key, m_holdMinutes), KeyRaw(key, m_mode), KeyRaw(key, m_unidentified);
  KeyRaw(key, m_canDup), KeyRaw(key, m_dupNum);
  KeyBytes(key, m_template, sizeof(ItemTemplate));
  // The shown item's records.
  const Item* item = m_item;
  key.push_back(item ? 1 : 0);
  if (item) {
    KeyRaw(key, item->m_templateId), KeyRaw(key, item->m_dura), KeyRaw(key, item->m_maxDura);
    KeyRaw(key, item->m_count), KeyRaw(key, item->m_expired), KeyRaw(key, item->m_demonLevel);
    KeyRaw(key, item->m_hasExtraValues), KeyRaw(key, item->m_extraValues), KeyRaw(key, item->m_shenQi);
    KeyBytes(key, item->m_attributes.get(), kItemAttributeKept);
    KeyBytes(key, item->m_identified.get(), kAttributeBlockSize);
    KeyBytes(key, item->m_engraving.get(), 44);
    KeyBytes(key, item->m_treasureSpot.get(), 12);
    KeyBytes(key, item->m_bind.get(), 6);
    KeyBytes(key, item->m_sockets ? &item->m_sockets->slots : nullptr, sizeof(EnchaseSlots));
    key.push_back(item->m_pullulate ? 1 : 0);
    if (item->m_pullulate) KeyRaw(key, item->m_pullulate->score);
    const TrumpInfo* trump = item->m_trump.get();
    key.push_back(trump ? 1 : 0);
    if (trump) {
      KeyRaw(key, trump->level), KeyRaw(key, trump->spirit), KeyRaw(key, trump->spiritMax);
      KeyRaw(key, trump->skillProgress), KeyRaw(key, trump->experience), KeyRaw(key, trump->experienceNeeded);
      KeyRaw(key, trump->skills), KeyRaw(key, trump->templ);
      if (trump->templ) KeyRaw(key, trump->templ->quality), KeyRaw(key, trump->templ->type);
    }
  }
  // The character's values the text is coloured by, and the worn pieces a
  // suit counts.
  KeyRaw(key, g_character);
  if (g_character) {
    KeyRaw(key, g_character->level), KeyRaw(key, g_character->job), KeyRaw(key, g_character->sex);
    const ItemList* worn = g_character->activeList;
    KeyRaw(key, worn);
    // An empty place is written as 0, so each place has a fixed position and moving a piece from
    // one to another changes the key.
    for (int place = 0; worn && place < 16; ++place) {
      uint32_t id = worn->m_equip[place] ? worn->m_equip[place]->m_templateId : 0;
      KeyRaw(key, id);
    }
  }
  // The tables looked into (suits, gems, skills, maps, artifacts).
  KeyRaw(key, g_itemTemplates), KeyRaw(key, g_skillTable), KeyRaw(key, g_mapList);
  KeyRaw(key, ShenQiConfig::Instance());
}

// The key is made on each call, the text just when no kept entry matches. The returned reference
// points into g_kept and holds until that entry is reused or forgotten.
const std::string& ItemTip::ShownText(bool forComparison) {
  g_scratchKey.clear();
  AppendTextKey(g_scratchKey, forComparison);
  for (KeptText& k : g_kept)
    if (!k.key.empty() && k.key == g_scratchKey) return k.text;
  // The counter runs on and its remainder by 4 picks the entry.
  KeptText& k = g_kept[g_nextKept++ % (sizeof g_kept / sizeof g_kept[0])];
  k.text = Unescape(BuildText(forComparison));
  k.key = g_scratchKey;
  ++g_built;
  return k.text;
}

void ItemTip::NameColour(int* r, int* g, int* b) const { ItemNameColour(m_colour, r, g, b); }

std::string ItemTip::TypeLabel() const { return TypeTag(m_type); }

std::string ItemTip::NameLine(bool typeLine) const {
  std::string s;
  int r, g, b;
  ItemNameColour(m_colour, &r, &g, &b);
  Colour(s, r, g, b);
  s += Esc(m_name) + "  ";
  if (m_expired) s += "(已过期)";
  if (typeLine) {
    Colour(s, 255, 255, 255);
    s += std::string(TypeTag(m_type)) + "\n";
  }
  return s;
}

std::string ItemTip::FlagsText() const {
  static const struct {
    int flag;
    const char* text;
  } kFlags[] = {{0, "下线消失,"}, {1, "死亡消失,"}, {2, "不可丢弃,"}, {3, "不可出售,"}, {5, "不可拍卖,"},
                {4, "不可交易,"}, {6, "不可存储,"}, {7, "不可捐献,"}, {23, "不可打孔,"}, {25, "不可手动销毁,"}};
  std::string s;
  for (const auto& f : kFlags)
    if (m_flags[f.flag] == 1) s += f.text;
  // This remark comes from a template field and not from a flag. It ends in a comma like the
  // others, so the single RemoveLast below serves them all, and with nothing to say it does
  // nothing.
  if (m_template && m_template->CanAddDeadLine == 0) s += "不可延期,";
  RemoveLast(s);
  return s;
}

std::string ItemTip::BindText() const {
  static const char* const kNames[5] = {"", "心灵绑定", "装备绑定", "灵魂绑定", "拾取绑定"};
  std::string s;
  // The state of the actual item goes before the template's binding type, which is named just
  // while the item is unbound. Numbers of 5 and above have no name, and the text then shows the
  // bracketed part alone.
  if (m_bindState) {
    s = std::string(m_bindState < 5 ? kNames[m_bindState] : "") + "(已绑定)";
    // Whole hours, cut down: 150 minutes show as 2.
    if (m_bindState == 3) Put(s, "\n解绑需要%u小时\n", m_bindMinutes / 60);
  } else if (m_bindType > 0) {
    s = std::string(m_bindType < 5 ? kNames[m_bindType] : "") + "(未绑定)";
  }
  return s;
}

std::string ItemTip::PriceLine() const {
  std::string s;
  // Shown in mode 0 for items that may be sold, at half the template's price: 1001 gives 500.
  if (m_mode == 0 && m_price > 0 && m_flags[3] != 1) {
    char buffer[32];
    Colour(s, 255, 255, 255);
    Put(s, "单价:%s\n", FormatThousands(m_price / 2, buffer));
  }
  return s;
}

std::string ItemTip::UsagePeriodLine() const {
  std::string s;
  // Modes 1 and 3 state the full period from the template; the time an actual item has left comes
  // from LimitLine.
  if ((m_mode == 1 || m_mode == 3) && m_holdMinutes > 0) {
    Colour(s, 0, 255, 0);
    Put(s, "使用期限:%s\n", FormatDurationUnits(m_holdMinutes, 1));
  }
  return s;
}

std::string ItemTip::StackLine() const {
  std::string s;
  if (m_canDup) {
    Colour(s, 255, 255, 255);
    Put(s, "堆叠上限:%d\n", m_dupNum);
  }
  return s;
}

// Writes the time left in falling units and picks the colour by the largest: cyan for days, yellow
// for hours, red below. For 90061 seconds it writes 1天1小时1分钟1秒. With nothing left it returns an
// empty text and leaves the colours unset.
std::string ItemTip::LimitText(int seconds, bool first, int type, int* r, int* g, int* b) {
  if (seconds <= 0) return std::string();
  std::string s = "还有";
  int rest = seconds;
  bool days = false, hoursFirst = false;
  // The comparisons are strict, so an exact unit is written in the next smaller one: 86400 seconds
  // give "24小时" in yellow, and 3600 give "60分钟" in red.
  if (rest > 86400) {
    Put(s, "%d天", rest / 86400);
    rest %= 86400;
    days = true;
  }
  if (rest > 3600) {
    Put(s, "%d小时", rest / 3600);
    rest %= 3600;
    hoursFirst = !days;
  }
  if (rest > 60) {
    Put(s, "%d分钟", rest / 60);
    rest %= 60;
  }
  if (rest > 0) Put(s, "%d秒", rest);
  s += first ? (type == 27 ? "吸收精华完毕" : "过期") : "解除灵魂绑定";
  if (days)
    *r = 0, *g = 255, *b = 255;
  else if (hoursFirst)
    *r = 255, *g = 255, *b = 0;
  else
    *r = 255, *g = 0, *b = 0;
  return s;
}

std::string ItemTip::LimitLine(bool first) const {
  int r = 0, g = 0, b = 0;
  // The first limit counts only for templates with a holding time; -1 makes LimitText return
  // nothing, so no line appears.
  int seconds = first ? (m_holdMinutes != 0 ? m_limit1Left : -1) : m_limit2Left;
  std::string text = LimitText(seconds, first, m_type, &r, &g, &b);
  std::string s;
  if (text.empty()) return s;
  Colour(s, r, g, b);
  return s + text + "\n";
}

std::string ItemTip::LevelText(int* r, int* g, int* b) const {
  // An empty text leaves the three colours unset, so callers test the text before they use them.
  // JobText and SexText work the same way.
  if (!m_needLvl) return std::string();
  std::string s;
  Put(s, "等级: %d", m_needLvl);
  // White when the level suffices, red when not. Without a character the level counts as 0 and the
  // line is red.
  bool low = CharacterLevel() < m_needLvl;
  *r = 255, *g = low ? 0 : 255, *b = low ? 0 : 255;
  return s;
}

std::string ItemTip::JobText(int* r, int* g, int* b) const {
  static const char* const kJobs[6] = {"百姓,", "将,", " 侠,", " 道,", " 药,", " 弓,"};
  bool all = true;
  for (uint8_t j : m_jobs) all = all && j == 1;
  // A template open to all six jobs gets no line.
  if (all) return std::string();
  std::string s = "职业:";
  for (int i = 0; i < 6; ++i)
    if (m_jobs[i] == 1) s += kJobs[i];
  RemoveLast(s);
  int job = g_character ? g_character->job : -1;
  bool allowed = job >= 0 && job < 6 && m_jobs[job] == 1;
  *r = 255, *g = allowed ? 255 : 0, *b = allowed ? 255 : 0;
  return s;
}

std::string ItemTip::SexText(int* r, int* g, int* b) const {
  if (m_sex == 2) return std::string();
  std::string s = m_sex == 1 ? "性别: 男" : "性别: 女";
  bool match = g_character && g_character->sex == m_sex;
  *r = 255, *g = match ? 255 : 0, *b = match ? 255 : 0;
  return s;
}

std::string ItemTip::BuildText(bool) {
  std::string s = NameLine(false);
  const char* tag = TypeTag(m_type);
  Colour(s, 255, 255, 255);
  s += std::string(tag) + "\n";
  Colour(s, 255, 255, 0);
  s += "\"" + Esc(m_desc) + "\"\n";
  std::string flags = FlagsText();
  if (!flags.empty()) {
    Colour(s, 255, 255, 0);
    s += flags + "\n";
  }
  s += PriceLine();
  // For these items the durability field holds the number of uses left.
  if (m_type == 37 || m_type == 35 || m_flags[15] == 1) {
    Colour(s, 255, 255, 0);
    Put(s, "当前剩余次数:(%d次)\n", m_dura);
  }
  std::string bind = BindText();
  if (!bind.empty()) {
    Colour(s, 255, 0, 0);
    s += bind + "\n";
  }
  s += UsagePeriodLine();
  s += LimitLine(true) + LimitLine(false);
  s += StackLine();
  // The closing remark has no newline of its own. In the other case the newline of the last line
  // is dropped, so the text ends without one either way.
  if (((m_id == 37027 && m_dura > 0) || (m_type == 27 && m_holdMinutes > 0)) && m_limit1Left < 0) {
    Colour(s, 0, 255, 0);
    s += "吸收精华完毕，双击使用";
  } else {
    RemoveLast(s);
  }
  return s;
}

// The common ending of the simpler texts.
static void Ending(std::string& s, const ItemTip& tip, const std::string& first, const std::string& second) {
  // Every line before this ends in a newline. With no first limit to write, that last newline is
  // taken off.
  if (!first.empty())
    s += first;
  else
    RemoveLast(s);
  s += second;
  (void)tip;
}

std::string SpecialItemTip::BuildText(bool) {
  std::string s = NameLine(true);
  Colour(s, 0, 255, 0);
  s += Esc(m_desc) + "\n";
  std::string flags = FlagsText();
  if (!flags.empty()) {
    Colour(s, 255, 255, 0);
    s += flags + "\n";
  }
  std::string bind = BindText();
  if (!bind.empty()) {
    Colour(s, 255, 0, 0);
    s += bind + "\n";
  }
  s += UsagePeriodLine() + StackLine();
  Ending(s, *this, LimitLine(true), LimitLine(false));
  return s;
}

std::string WearableItemTip::BuildText(bool) {
  std::string s = NameLine(true);
  if (!m_desc.empty()) {
    Colour(s, 255, 255, 0);
    s += "\"" + Esc(m_desc) + "\"\n";
  }
  std::string usage;
  if (m_type == 13 || m_type == 31 || m_type == 46) {
    Colour(usage, 0, 255, 0);
    // The mask names the equipment the material can improve, one bit for each kind, and the
    // factory takes it from ReadyTime. Four masks count as everything; otherwise the set bits are
    // listed, so 0x18 gives "头部 身体 ".
    uint32_t mask = static_cast<uint32_t>(m_useMask);
    if (mask == 0xFFF || mask == 0x1FFF || mask == 0x2FFF || mask == 0x807FF) {
      usage += "升级用途:所有物品";
    } else {
      usage += "升级用途:";
      static const struct {
        uint32_t bit;
        const char* name;
      } kBits[] = {{0x1, "武器 "},   {0x2, "武器 "},   {0x4, "副手 "},   {0x8, "头部 "},    {0x10, "身体 "},
                   {0x20, "手部 "},  {0x40, "足部 "},  {0x80, "颈部 "},  {0x100, "背部 "},  {0x200, "指部 "},
                   {0x400, "腰部 "}, {0x800, "坐骑 "}, {0x40000, "法宝 "}};
      for (const auto& k : kBits)
        if (mask & k.bit) usage += k.name;
    }
  }
  s += usage + "\n";
  if (m_type == 13 || m_type == 46) {
    Colour(s, 255, 255, 255);
    // For these types the factory put the low byte of AddAttrib[8] into m_needLvl, so the number
    // is a ceiling for the improved equipment and not a level the character needs.
    Put(s, "可升级物品等级在%d级以下的装备\n", m_needLvl);
  }
  int r = 0, g = 0, b = 0;
  std::string sex = SexText(&r, &g, &b);
  if (!sex.empty()) Colour(s, r, g, b), s += sex + "\n";
  std::string job = JobText(&r, &g, &b);
  if (!job.empty()) Colour(s, r, g, b), s += job + "\n";
  std::string flags = FlagsText();
  if (!flags.empty()) Colour(s, 255, 255, 0), s += flags + "\n";
  s += PriceLine();
  std::string bind = BindText();
  if (!bind.empty()) Colour(s, 255, 0, 0), s += bind + "\n";
  s += UsagePeriodLine() + StackLine();
  Ending(s, *this, LimitLine(true), LimitLine(false));
  return s;
}

std::string FollowerItemTip::BuildText(bool) {
  std::string s = NameLine(true);
  if (!m_desc.empty()) Colour(s, 255, 255, 0), s += "\"" + Esc(m_desc) + "\"\n";
  // The follower's own values are present just when the tip belongs to an item with an attribute
  // record; other follower tips show the required level alone.
  const uint8_t* f = m_item && m_item->m_attributes ? m_item->m_attributes.get() : nullptr;
  if (m_id == 35500 && f) {
    // The monster table gives the grade line once it is loaded.
    int level = GetU16(f + 8);
    // Ten levels below the follower's, but at least 1: level 35 requires 25, level 8 requires 1.
    // When the first field of the record is 0, the template's NeedLvl stays.
    if (GetU32(f) != 0) m_reqLevel = level - 10 > 0 ? level - 10 : 1;
    Put(s, "\x01(255,255,255)寿命:%d\n随从等级:%d\n要求等级:%d\n", GetU16(f + 42), level, m_reqLevel);
    Colour(s, 0, 255, 0);
    Put(s, "生命 %d/%d ", GetU16(f + 20), GetU16(f + 24));
    if (GetU16(f + 20) == 0) Colour(s, 255, 0, 0), s += "已阵亡! \n";
    Put(s, "\x01(0,255,0)精神 %d/%d \n", GetU16(f + 22), GetU16(f + 26));
    static const char* const kStats[7] = {"物攻", "法术", "护甲", "魔御", "命中", "闪避", "重击"};
    // Seven 16-bit values in a row, at offsets 28 to 40 of the record.
    for (int i = 0; i < 7; ++i) Put(s, "%s %d \n", kStats[i], GetU16(f + 28 + 2 * i));
    uint16_t skills[2] = {GetU16(f + 44), GetU16(f + 46)};
    int n = (skills[0] != 0) + (skills[1] != 0);
    Put(s, "\x01(0,255,255)技能数 %d \n", n);
    // An id of 0 is an empty skill place. A skill missing from the table is still counted above
    // but gets no name line.
    for (uint16_t id : skills)
      if (id)
        if (const SkillRecord* k = FindSkill(g_skillTable, id)) s += Esc(k->name) + " \n";
    std::string flags = FlagsText();
    if (!flags.empty()) Colour(s, 255, 255, 0), s += flags + "\n";
    s += PriceLine();
  } else {
    Colour(s, 255, 255, 255);
    Put(s, "要求等级:%d\n", m_reqLevel);
  }
  std::string bind = BindText();
  if (!bind.empty()) Colour(s, 255, 0, 0), s += bind + "\n";
  s += UsagePeriodLine() + StackLine();
  Ending(s, *this, LimitLine(true), LimitLine(false));
  return s;
}

std::string LocationItemTip::BuildText(bool) {
  std::string s = NameLine(true);
  Colour(s, 255, 255, 0);
  s += "\"" + Esc(m_desc) + "\"\n";
  std::string flags = FlagsText();
  if (!flags.empty()) Colour(s, 255, 255, 0), s += flags + "\n";
  s += PriceLine();
  int uses = m_item ? m_item->LocationUses() : 0;
  const MapListEntry* map = m_item && g_mapList ? g_mapList->Find(m_item->LocationMap()) : nullptr;
  // The bound place is shown for an item with uses left whose map is known, and not in modes 1 and
  // 3. The item keeps the position in its durability fields, in units of 1/64: 6400 is shown as
  // 100.
  if (uses && m_mode != 1 && m_mode != 3 && map)
    Put(s, "\x01(255,255,0)绑定位置:%s(%d,%d)\n剩余次数:(%d个)\n", Esc(map->dir).c_str(), m_item->m_dura >> 6,
        m_item->m_maxDura >> 6, uses);
  std::string bind = BindText();
  if (!bind.empty()) Colour(s, 255, 0, 0), s += bind + "\n";
  s += StackLine() + UsagePeriodLine() + LimitLine(true) + LimitLine(false);
  RemoveLast(s);
  return s;
}

// ---------------------------------------------------------------- equipment

int EquipItemTip::DemonizeValue(const ItemTemplate* t, int a) {
  if (!t || a == 0) return 0;
  int slot = t->Slot;
  // Slots other than 1 to 6, 13 and 14 have no such value and give 0.
  if (!((slot >= 1 && slot <= 6) || slot == 13 || slot == 14)) return 0;
  // The division is done in whole numbers before it becomes a double: 105 gives 10 + 1 = 11.
  double k = t->AddAttrib[8] / 10 + 1;
  // Grows evenly up to 10 and then by a further fifth for each step. With k = 11, a = 5 gives 55,
  // and a = 12 gives 1.44 * 11 * 11 = 174.24.
  double v = a <= 10 ? a * k : std::pow(1.2, a - 10) * (a - 1) * k;
  switch (t->ItemColor) {
    case 1: break;
    case 2: v *= 1.25; break;
    case 3: v *= 1.625; break;
    case 4: v *= 2.0; break;
    case 8: v *= 2.5; break;
    default: v *= 0.5; break;
  }
  // A level of 110 or more passes both tests and gets 1.12 * 1.05 = 1.176. The fraction is cut
  // once, at the end, so 55 at quality 3 makes 89.375 and returns 89.
  if (t->NeedLvl >= 105) v *= 1.12;
  if (t->NeedLvl >= 110) v *= 1.05;
  return static_cast<int>(v);
}

int EquipItemTip::GemSetBonus(const GemSockets* sockets) {
  if (!sockets) return 0;
  uint16_t b = 0;
  for (int s = 0; s < sockets->slots.m_filled && s < EnchaseSlots::kMax; ++s) {
    const ItemTemplate* gem = sockets->slots.m_gems[s] ? FindItemTemplate(static_cast<uint16_t>(sockets->slots.m_gems[s])) : nullptr;
    // Each gem with a GroupID above 5 adds 3 to the power of GroupID - 5. Two gems of group 6 and
    // one of group 7 give 3 + 3 + 9 = 15, which the tooltip shows as a percentage.
    if (gem && gem->GroupID > 5) b = static_cast<uint16_t>(b + static_cast<int>(std::pow(3, gem->GroupID - 5)));
  }
  return b;
}

std::string EquipItemTip::SuitText(bool forComparison) const {
  std::string s;
  const Suit* suit = m_slot && g_itemTemplates && m_template ? g_itemTemplates->suits.Find(m_template->GroupID) : nullptr;
  if (!suit) return s;
  // Worn pieces are counted in the comparison text alone; in any other text the count is 0 and all
  // parts stay grey.
  int c = forComparison ? Suit::CountEquipped(suit) : 0;
  Put(s, "\x01(255,255,255)套裝: \x01(240,210,180)%s (%d/%d)\n", Esc(suit->name).c_str(), c, suit->partCount);
  ItemList* worn = g_character ? g_character->activeList : nullptr;
  // The stored array has 16 places, while partCount comes from the file and may be larger, so both
  // bound the loop.
  for (int p = 0; p < 16 && p < suit->partCount; ++p) {
    const ItemTemplate* part = suit->parts[p] > 0 ? FindItemTemplate(static_cast<uint16_t>(suit->parts[p])) : nullptr;
    if (!part) continue;
    bool on = false;
    // A part lights up when exactly its template is worn at one of the places 1 to 15, whereas the
    // count above goes by GroupID.
    for (int place = 1; forComparison && worn && place <= 15; ++place)
      on = on || (worn->m_equip[place] && worn->m_equip[place]->m_templateId == part->ID);
    s += on ? "\x01(0,255,0)" : "\x01(160,160,160)";
    s += Esc(part->Name) + "\n";
  }
  s += "\x01(255,255,255)套裝效果:\n";
  for (int i = 0; suit->bonuses && i < suit->bonuses->count; ++i) {
    auto* bonus = static_cast<const SuitBonus*>(suit->bonuses->items[i]);
    // With 3 pieces counted, a bonus that needs 2 is green and one that needs 5 is grey.
    s += c < bonus->needed ? "\x01(160,160,160)" : "\x01(0,255,0)";
    s += Esc(bonus->text) + "\n";
  }
  return s;
}

std::string EquipItemTip::BuildText(bool forComparison) {
  const ItemTemplate* t = m_template;
  const Item* item = m_item;
  std::string s;
  s.reserve(4096);
  int r, g, b;
  // 1. The name line.
  ItemNameColour(m_colour, &r, &g, &b);
  Colour(s, r, g, b);
  s += Esc(m_name);
  if (m_expired) s += "(已过期)";
  s += "  ";
  Colour(s, 255, 255, 255);
  s += TypeTag(m_type);
  ItemGrowth growth;
  if (item && item->m_pullulate && item->m_pullulate->score > 0) {
    // SetPullulate works out the growth level from the score. Doing that on a scratch item leaves
    // the shown item unchanged, and the result is copied out before the scratch item is freed.
    Item* scratch = Item::Create();
    scratch->SetPullulate(item->m_pullulate->score);
    growth = *scratch->m_pullulate;
    Item::Free(scratch);
  }
  if (growth.level > 0) Put(s, "\x01(255,0,0)   +%d", growth.level);
  s += "\n";
  // 2. The stars.
  const uint8_t* star = item && item->m_attributes ? item->m_attributes.get() : nullptr;
  int grade = star ? star[0] : 0;
  if (grade >= 1 && grade <= 20) {
    Colour(s, 255, 204, 0);
    // Grades up to 10 repeat the first star sign, higher ones the second with 10 taken off: grade
    // 13 shows three of the second kind.
    for (int i = 0; i < (grade <= 10 ? grade : grade - 10); ++i) s += grade <= 10 ? "\x04!" : "\x04\"";
    s += "\x01(128,128,128)\n";
  }
  // 3. The description.
  if (!m_desc.empty()) Colour(s, 255, 255, 0), s += "\"" + Esc(m_desc) + "\"\n";
  // 4. Durability.
  if (m_type != 20 && m_type != 45 && m_slot != 0) {
    // Red from about a ninth of the maximum down: with a maximum of 10000, 1200 gives 8 and is
    // white, 1100 gives 9 and is red. Testing for 0 first avoids a division by zero.
    bool white = m_dura != 0 && m_maxDura / m_dura < 9;
    // Both numbers are hundredths rounded up, so 150 shows as 2 and an item with 1 left does not
    // yet show 0.
    Put(s, "\x01(%d,%d,%d)%s: %d/%d\n", 255, white ? 255 : 0, white ? 255 : 0, "耐久", (m_dura + 99) / 100,
        (m_maxDura + 99) / 100);
    s += std::string(kHeader) + "使用限制————————\n";
  }
  // 5. Requirements.
  std::string level = LevelText(&r, &g, &b);
  // Tells whether the current line still lacks its newline. Level and job share a line; a job
  // without a level before it leaves the line open, and the sex line or the final test closes it.
  bool open = false;
  if (!level.empty()) Put(s, "\x01(%d,%d,%d)%s   ", r, g, b, level.c_str()), open = true;
  std::string job = JobText(&r, &g, &b);
  if (!job.empty()) {
    Put(s, "\x01(%d,%d,%d)%s", r, g, b, job.c_str());
    s += open ? "\n" : "  ";
    open = !open;
  }
  std::string sex = SexText(&r, &g, &b);
  if (!sex.empty()) Put(s, "\x01(%d,%d,%d)%s\n", r, g, b, sex.c_str()), open = false;
  if (open) s += "\n";
  // 6. Needed attributes (the template asks 膂力, 根骨, 悟性, 灵性, 身法).
  if (m_slot != 0 && t) {
    int own[5];
    CharacterBaseAttributes(own);
    const int have[5] = {own[0], own[1], own[2], own[4], own[3]};  // in the template's order
    auto need = [&](int i, const char* name, std::string* out) {
      int n = t->NeedAttrib[i];
      // Red when the character has too little. A need of 0 that is met writes nothing and returns
      // false, so it takes no place among the pairs.
      bool low = have[i] < n;
      if (!low && n == 0) return false;
      Put(*out, "\x01(%d,%d,%d)%s: %d", 255, low ? 0 : 255, low ? 0 : 255, name, n);
      return true;
    };
    std::string part;
    if (need(1, "根骨", &part)) s += part + "  ";
    Pairs pairs(s);
    const struct {
      int i;
      const char* name;
    } kMiddle[3] = {{4, "身法"}, {2, "悟性"}, {0, "膂力"}};
    for (const auto& m : kMiddle) {
      part.clear();
      if (need(m.i, m.name, &part)) pairs.Add(part);
    }
    pairs.Close();
    part.clear();
    if (need(3, "灵性", &part)) s += part + "\n";
  }
  const uint8_t* id = item && item->m_identified ? item->m_identified.get() : nullptr;
  bool needsId = t && t->Flag[18] == 1;
  // An item that still has to be identified shows its price and this remark, and the text ends
  // before any of its values are given away.
  if (needsId && !id) {
    s += PriceLine();
    s += "\x01(255, 255, 255)未鉴定";
    return s;
  }
  if (m_type == 28 || m_type == 29 || m_type == 43 || m_type == 44) {
    if (m_maxDura == 0)
      Put(s, "\x01(255,0,0)储量: %d", m_dura);
    else
      Put(s, "\x01(255,255,255)储量: %d", m_maxDura * 10000 + m_dura);
    return s;
  }
  bool sections = false;
  // 7a. Restored values.
  if (t && t->AddAttrib[14] > 0) Put(s, "\x01(0,255,128)%s +%d\n", "生命", t->AddAttrib[14]);
  if (t && t->AddAttrib[15] > 0) Put(s, "\x01(0,255,128)%s +%d\n", "精神", t->AddAttrib[15]);
  // 7b. Base attributes.
  if (t) {
    // The header is written before it is known whether a value follows. Its position is kept so
    // that it can be cut off again when the body stays empty.
    size_t header = s.size();
    s += std::string(kHeader) + "基本属性————————\n";
    size_t body = s.size();
    Pairs pairs(s);
    // Template base order: 膂力, 根骨, 悟性, 灵性, 身法, 福缘.
    if (id) {
      // Identified order: 膂力, 根骨, 悟性, 身法, 灵性, 福缘.
      const struct {
        const char* name;
        int idIndex, tIndex;
      } kBase[6] = {{"根骨", 1, 1}, {"身法", 3, 4}, {"悟性", 2, 2}, {"膂力", 0, 0}, {"灵性", 4, 3}, {"福缘", 5, 5}};
      for (const auto& k : kBase) {
        // The identified part is signed, so 0xFFFF counts as -1 and lowers the template's value.
        // Two indexes are needed because the records keep 身法 and 灵性 in opposite places.
        int v = static_cast<int16_t>(GetU16(id + 2 * k.idIndex)) + t->AddBaseAttrib[k.tIndex];
        if (v) pairs.Add(AttrItem(0, 255, 128, k.name, v, false));
      }
      // Finishes a half-filled line before the elements, which take a line each. It also resets
      // the count, so the attributes after them start a new pair.
      pairs.Close();
      const struct {
        const char* name;
        int r, g, b;
      } kElements[5] = {{"金系", 255, 255, 0}, {"木系", 0, 255, 128}, {"水系", 0, 204, 255}, {"火系", 255, 0, 0}, {"土系", 255, 204, 0}};
      for (int e = 0; e < 5; ++e) {
        // Five 32-bit values from offset 48, in the order of kElements.
        int v = static_cast<int32_t>(GetU32(id + 48 + 4 * e));
        if (v > 0) Put(s, "\x01(%d,%d,%d)%s +%d\n", kElements[e].r, kElements[e].g, kElements[e].b, kElements[e].name, v);
      }
      for (const AttrName& a : kAttrs) {
        int v = static_cast<int16_t>(GetU16(id + 12 + 2 * a.index)) + t->AddAttrib[a.index];
        if (v > 0) pairs.Add(AttrItem(0, 255, 128, a.shortName, v, false));
      }
    } else {
      const struct {
        const char* name;
        int tIndex;
      } kBase[6] = {{"膂力", 0}, {"身法", 4}, {"根骨", 1}, {"悟性", 2}, {"灵性", 3}, {"福缘", 5}};
      for (const auto& k : kBase)
        if (t->AddBaseAttrib[k.tIndex]) pairs.Add(AttrItem(0, 255, 128, k.name, t->AddBaseAttrib[k.tIndex], false));
      // For slot 11 the item's own eight values replace the template's attributes. They have an
      // order of their own, so the numbers in kExtra do not match those in kAttrs.
      if (t->Slot == 11 && item && item->m_hasExtraValues) {
        const struct {
          const char* name;
          int v;
        } kExtra[8] = {{"物攻", 2}, {"法术", 1}, {"命中", 0}, {"护甲", 4}, {"魔御", 3}, {"躲避", 7}, {"生命上限", 5}, {"精神上限", 6}};
        for (const auto& k : kExtra)
          if (item->m_extraValues[k.v] > 0) pairs.Add(AttrItem(0, 255, 128, k.name, item->m_extraValues[k.v], false));
      } else {
        for (const AttrName& a : kAttrs)
          if (t->AddAttrib[a.index] > 0) pairs.Add(AttrItem(0, 255, 128, a.longName, t->AddAttrib[a.index], false));
      }
    }
    pairs.Close();
    // Close writes just when an item is pending, so an unchanged size means that no value was
    // added.
    if (s.size() == body)
      s.resize(header);
    else
      sections = true;
  }
  // 7c. Growth.
  if (growth.level > 0) {
    static const int kPercent[15] = {3, 4, 6, 9, 13, 17, 21, 25, 30, 40, 50, 65, 90, 120, 160};
    s += std::string(kHeader) + "千锤百炼属性————————\n";
    // Level 1 gives 3 and level 15 gives 160; levels above 15 keep using the last entry.
    Put(s, "\x01(255,128,0)基础属性再提升:%d%%%%\n", kPercent[growth.level > 15 ? 14 : growth.level - 1]);
    sections = true;
  }
  // 7d. Stars.
  if (star) {
    s += std::string(kHeader) + "星级属性————————\n";
    if (star[43]) Put(s, "\x01(255,128,0)重铸次数: %d\n", star[43]);
    // One byte of the record decides for all star values together whether they are percentages or
    // plain amounts.
    bool percent = star[44] == 1;
    Pairs pairs(s);
    auto add = [&](const char* name, int v) {
      if (v) pairs.Add(AttrItem(255, 204, 0, name, v, percent));
    };
    // The record starts with the grade, followed by the attributes from offset 1, durability at
    // 29, the base values from 31 and the two bytes at 43 and 44. All values are 16 bits wide and
    // not aligned, so they are read with GetU16.
    add("耐久", GetU16(star + 29));
    // Star base values: 膂力, 根骨, 悟性, 身法, 灵性, 福缘 at 31.
    add("根骨", GetU16(star + 33));
    add("身法", GetU16(star + 37));
    add("悟性", GetU16(star + 35));
    add("膂力", GetU16(star + 31));
    add("灵性", GetU16(star + 39));
    add("福缘", GetU16(star + 41));
    for (const AttrName& a : kAttrs) add(a.shortName, GetU16(star + 1 + 2 * a.index));
    pairs.Close();
    sections = true;
  }
  // 7e. Sockets.
  const GemSockets* sockets = item ? item->m_sockets.get() : nullptr;
  if (sockets) {
    s += std::string(kHeader) + "镶嵌属性————————\n";
    // Goes over the opened sockets, while GemSetBonus goes over the filled ones. A socket that is
    // empty or holds an unknown template gets the line for an empty one.
    for (int k = 0; k < sockets->slots.m_opened && k < EnchaseSlots::kMax; ++k) {
      const ItemTemplate* gem = sockets->slots.m_gems[k] ? FindItemTemplate(static_cast<uint16_t>(sockets->slots.m_gems[k])) : nullptr;
      if (!gem) {
        s += "\x01(0, 204, 255)<未镶嵌>\n";
        continue;
      }
      Put(s, "\x01(0, 204, 255)%s ", Esc(gem->Name).c_str());
      const struct {
        const char* name;
        int index;
      } kGemBase[6] = {{"根骨", 1}, {"身法", 4}, {"悟性", 2}, {"膂力", 0}, {"灵性", 3}, {"福缘", 5}};
      for (const auto& k2 : kGemBase)
        if (gem->AddBaseAttrib[k2.index]) Put(s, "\x01(0,204,255)%s +%d\n", k2.name, gem->AddBaseAttrib[k2.index]);
      for (const AttrName& a : kAttrs)
        if (gem->AddAttrib[a.index] > 0) Put(s, "\x01(0,204,255)%s +%d\n", a.shortName, gem->AddAttrib[a.index]);
    }
    PercentOnOwnValues(s, t, GemSetBonus(sockets), 153, 204, 255);
    sections = true;
  }
  // 7f. Demonize.
  if (item && item->m_demonLevel) {
    s += std::string(kHeader) + "魔化属性————————\n";
    Put(s, "\x01(255,102,0)魔化+%d    ", item->m_demonLevel);
    int v = DemonizeValue(t, item->m_demonLevel);
    bool pierce = m_type == 1 || m_type == 2 || m_type == 22;
    bool resist = m_type >= 3 && m_type <= 6;
    // Treasures can have either effect, depending on their kind: 0 and 3 pierce, the others
    // resist. Without treasure data neither line is written.
    if (m_type == 42 && item->m_trump && item->m_trump->templ) {
      int kind = item->m_trump->templ->type;
      pierce = kind == 0 || kind == 3;
      resist = !pierce;
    }
    if (pierce) Put(s, "\x01(255,102,0)伤害穿透: +%d\n", v);
    if (resist) Put(s, "\x01(255,102,0)伤害抵抗: +%d\n", v);
    sections = true;
  }
  // 7g. Artifact values.
  if (ShenQiConfig::Instance() && ShenQiConfig::Instance()->HasItem(m_id) && item) {
    static const char* const kNames[14] = {"命中", "无", "法功", "物攻", "无", "无", "魔御",
                                           "护甲", "无", "闪避", "生命", "法术", "无", "致命"};
    s += std::string(kHeader) + "神器属性————————\n";
    int n = 0;
    for (int k = 0; k < 5; ++k) {
      // m_shenQi holds five pairs of attribute number and percentage. A negative number marks an
      // unused pair, which is skipped without upsetting the two-to-a-line count.
      int index = item->m_shenQi[2 * k];
      if (index < 0) continue;
      Put(s, "\x01(204,153,255)%s +%d%%%%    ", index < 14 ? kNames[index] : "无", item->m_shenQi[2 * k + 1]);
      if (++n % 2 == 0) s += "\n";
    }
    if (n % 2) s += "\n";
    sections = true;
  }
  // 7h. Treasure.
  if (item && item->m_trump) {
    s += std::string(kHeader) + "法宝属性————————\n";
    std::string own;
    TrumpInfo::BuildTooltip(item->m_trump.get(), own);
    // The treasure's text comes with plain percent signs, so they are doubled here like other
    // outside text.
    s += Esc(own);
    int quality = item->m_trump->templ ? item->m_trump->templ->quality : 0;
    // Adding 5 before dividing rounds to the nearest whole: quality 3 at level 12 gives (48 + 5) /
    // 10 = 5.
    PercentOnOwnValues(s, t, ((quality + 1) * item->m_trump->level + 5) / 10, 255, 204, 0);
    sections = true;
  }
  // 7i. Engraving.
  if (item && item->m_engraving) {
    const uint8_t* e = item->m_engraving.get();
    char text[21] = {};
    // The record has three kinds from offset 0, three strengths from 12 and 20 bytes of text from
    // 24. The extra byte in the buffer ends a text that fills all 20.
    std::memcpy(text, e + 24, 20);
    Put(s, "%s已刻铭【%s】\n", kHeader, Esc(text).c_str());
    static const char* const kResist[10] = {"抵抗破甲", "抵抗晕眩", "抵抗封法", "抵抗减速", "抵抗变羊",
                                            "抵抗撕裂", "抵抗中毒", "抵抗冰冻", "抵抗灼烧", "抵抗网罗"};
    for (int k = 0; k < 3; ++k) {
      uint32_t index = GetU32(e + 4 * k);
      // Kind 0 means none, and the names start at 1. Strengths are kept in tenths, so 25 shows as
      // 2.5%.
      if (index >= 1 && index <= 10)
        Put(s, "\x01(0,255,128)%s%.1f%%%%\n", kResist[index - 1], GetU32(e + 12 + 4 * k) * 0.1);
    }
    sections = true;
  }
  // 7j.
  if (sections) s += std::string(kHeader) + "————————————\n";
  // 9. The trade lines.
  std::string flags = FlagsText();
  if (!flags.empty()) Colour(s, 255, 255, 0), s += flags + "\n";
  s += PriceLine();
  std::string bind = BindText();
  if (!bind.empty()) Colour(s, 255, 0, 0), s += bind + "\n";
  s += UsagePeriodLine() + StackLine();
  std::string first = LimitLine(true);
  if (!first.empty()) RemoveLast(first);
  s += first + LimitLine(false);
  // 10. The treasure location.
  if (m_type == 50 && item && item->m_treasureSpot) {
    const uint8_t* spot = item->m_treasureSpot.get();
    const MapListEntry* map = g_mapList ? g_mapList->Find(static_cast<int>(GetU32(spot))) : nullptr;
    // A record of three zeros is taken as no place at all. An unknown map still gives the
    // coordinates, with an empty name.
    if (GetU32(spot) || GetU32(spot + 4) || GetU32(spot + 8))
      Put(s, "在%s地图,坐标(%u ,%u)处使用，可以寻找宝物!\n", map ? Esc(map->dir).c_str() : "", GetU32(spot + 4),
          GetU32(spot + 8));
  }
  // 11. The suit.
  std::string suit = SuitText(forComparison);
  if (!suit.empty()) s += "\n" + suit;
  // 12. The try-on hint.
  if (m_mode == 3 && (m_slot == 2 || m_slot == 5 || m_slot == 11)) s += "\n\x01(0,255,0)<左键点击物品试穿>";
  // 13. The comparison mark.
  if (forComparison) s = "\x06" + s;
  return s;
}

// ---------------------------------------------------------------- factory

ItemTip* CreateItemTip(const ItemTemplate* t, const ItemTipData& data) {
  // Picks the kind of tip by type and copies the template's values into it, so the tip can change
  // some of them for display. The caller owns the result and has to delete it.
  if (!t) return nullptr;
  const Item* item = data.item;
  int type = t->Type;
  ItemTip* tip;
  auto in = [type](std::initializer_list<int> types) {
    for (int x : types)
      if (x == type) return true;
    return false;
  };
  if ((type >= 1 && type <= 10) || (type >= 14 && type <= 17) || in({20, 22, 24, 28, 29, 39, 42, 43, 44, 45})) {
    tip = new EquipItemTip();
  } else if (in({11, 12, 13, 31, 46, 47})) {
    auto* w = new WearableItemTip();
    // For these types ReadyTime holds the mask of equipment kinds, not a time.
    w->m_useMask = t->ReadyTime;
    tip = w;
  } else if (type == 19 || type == 49) {
    tip = new SpecialItemTip();
  } else if (type == 21) {
    auto* f = new FollowerItemTip();
    f->m_reqLevel = t->NeedLvl;
    tip = f;
  } else if (type == 34 && item) {
    tip = new LocationItemTip();
  } else {
    tip = new ItemTip();
  }
  tip->m_character = g_character;
  tip->m_template = t;
  tip->m_name = t->Name ? t->Name : "";
  tip->m_desc = t->Desc ? t->Desc : "";
  tip->m_type = t->Type;
  tip->m_needLvl = t->NeedLvl;
  if (in({11, 12, 13, 31, 46, 47})) tip->m_needLvl = static_cast<uint8_t>(t->AddAttrib[8] & 0xFF);
  std::memcpy(tip->m_flags, t->Flag, sizeof tip->m_flags);
  std::memcpy(tip->m_jobs, t->Job, sizeof tip->m_jobs);
  tip->m_sex = t->Sex;
  tip->m_colour = t->ItemColor;
  tip->m_bindType = t->BindType;
  tip->m_slot = t->Slot;
  tip->m_id = t->ID;
  tip->m_dura = data.dura;
  tip->m_maxDura = data.maxDura;
  tip->m_price = t->Price;
  tip->m_rmb = t->RMB;
  // Despite the field's name the value is treated as minutes: UsagePeriodLine formats it with unit
  // 1.
  tip->m_holdMinutes = t->HoldDays;
  tip->m_mode = data.mode;
  tip->m_canDup = t->CanDup;
  tip->m_dupNum = t->DupNum;
  tip->m_item = item;
  if (item) {
    tip->m_bindState = static_cast<uint8_t>(item->GetBindType());
    tip->m_bindMinutes = item->m_bind ? GetU32(item->m_bind.get() + 2) : 0;
    tip->m_limit1Left = item->Limit1Left();
    tip->m_limit2Left = item->Limit2Left();
    tip->m_expired = item->m_expired ? 1 : 0;
  }
  // Also applies when no item is given. If the template needs identifying, the name is drawn in
  // colour 0, white, so the real quality does not show.
  if (!item || !item->m_identified) {
    tip->m_unidentified = t->Flag[18];
    if (tip->m_unidentified == 1) tip->m_colour = 0;
  }
  return tip;
}

void ItemTemplateTable::DrawTip(uint16_t id, int x, int y, int dura, int maxDura, int mode, const Item* item) {
  const ItemTemplate* t = Find(id);
  if (!t) return;
  // These modes show the template and not a used item, so both numbers are set to the full
  // durability.
  if (mode == 1 || mode == 3) dura = maxDura = t->MaxDura;
  ItemTipData data;
  data.dura = dura, data.maxDura = maxDura, data.mode = mode, data.item = item;
  ItemTip* tip = CreateItemTip(t, data);
  // Items bound to a place are drawn without looking for a worn piece to compare.
  if (t->Type == 34 && item) {
    tip->Draw(x, y, false);
    delete tip;
    return;
  }
  ItemList* worn = g_character ? g_character->activeList : nullptr;
  if (tip->m_slot != 0 && tip->m_slot < 16 && worn && worn->m_equip[tip->m_slot] && !g_comparing) {
    // Has to be set before the worn piece is drawn, since that draw may come back into this method
    // and would otherwise start a comparison of its own.
    g_comparing = true;
    // Places the worn piece beside the hovered one: x = 100 puts it at 500, 300 at 500, and 700 at
    // 500. Beyond 600 it goes to the left.
    int x2 = x <= 200 ? x + 400 : x <= 600 ? x + 200 : x - 200;
    worn->m_equip[tip->m_slot]->DrawTip(x2, y, 0);
  }
  tip->Draw(x, y, g_comparing);
  // Cleared after each drawing, so the hovered item, drawn after a nested call, no longer counts
  // as the comparison.
  g_comparing = false;
  delete tip;
}
