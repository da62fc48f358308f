/*
 * Holds the client's picture of an item and decodes the records that fill it. ReadWire sets the
 * basic fields and the Set methods attach optional records, where a null pointer means the item
 * has none. Those pointers then steer the queries: GetFlag, CanIdentify and CanSoulBind combine
 * them with the template to choose a flag or a refusal text. Socket gems feed running bonus sums,
 * and aura levels take their blocks from a table shared by all items. Most template-based answers
 * fall back to a neutral value while m_template is unset.
 */
#include "client/src/player/ClientItemBase.h"

#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {
ItemExpExtendConfig* g_itemExpExtend = nullptr;

// Makes a zero-filled buffer of `kept` bytes and copies at most that many into it. A shorter
// record leaves zeros at the end: 45 bytes kept as 48 end in three zeros. A null record gives
// null, which the callers use to drop what was stored.
std::unique_ptr<uint8_t[]> CopyOf(const uint8_t* record, size_t size, size_t kept) {
  if (!record) return nullptr;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[kept]());
  std::memcpy(copy.get(), record, size < kept ? size : kept);
  return copy;
}

bool TypeIn(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- sockets

void EnchaseSlots::Read(const uint8_t* record, size_t length) {
  if (!record || length < 8) return;
  uint32_t opened = GetU32(record + 4);
  // Compared unsigned, so a count such as 0xFFFFFFFF is held at 8 and does not turn negative. It
  // must be set before the entries are read, because SetGem refuses sockets at or above m_opened.
  m_opened = opened > static_cast<uint32_t>(kMax) ? kMax : static_cast<int32_t>(opened);
  // Whole entries only: a record of 20 bytes has 12 after its head, which gives 2 entries and 2
  // bytes that are ignored.
  size_t n = (length - 8) / 5;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = record + 8 + i * 5;
    SetGem(e[0], GetU32(e + 1));
  }
}

// Empty sockets are left out, so the length varies: two gems give 8 + 2 x 5 = 18 bytes. The
// entries carry their socket number, which lets Read put them back in place.
void EnchaseSlots::Write(uint8_t* out, size_t* lengthOut) const {
  PutU32(out, 0);
  PutU32(out + 4, static_cast<uint32_t>(m_opened));
  size_t at = 8;
  for (int s = 0; s < m_opened && s < kMax; ++s) {
    if (!m_gems[s]) continue;
    out[at] = static_cast<uint8_t>(s);
    PutU32(out + at + 1, m_gems[s]);
    at += 5;
  }
  if (lengthOut) *lengthOut = at;
}

bool EnchaseSlots::SetGem(int socket, uint32_t gemId) {
  if (socket < 0 || socket >= m_opened || socket >= kMax) return false;
  // Swapping one gem for another leaves the filled count alone; only a socket that was empty
  // raises it.
  if (!m_gems[socket]) ++m_filled;
  m_gems[socket] = gemId;
  return true;
}

uint32_t EnchaseSlots::RemoveGem(int socket) {
  if (socket < 0 || socket >= m_opened || socket >= kMax || !m_gems[socket]) return 0;
  uint32_t removed = m_gems[socket];
  --m_filled;
  int at = socket;
  while (at < m_filled && at < 2) {
    m_gems[at] = m_gems[at + 1];
    ++at;
  }
  m_gems[at] = 0;
  return removed;
}

uint32_t EnchaseSlots::GetGem(int socket) const {
  return socket >= 0 && socket < m_opened && socket < kMax ? m_gems[socket] : 0;
}

bool EnchaseSlots::Burrow() {
  if (m_opened >= kMax) return false;
  ++m_opened;
  return true;
}

// Works only on a socket that already holds a gem and returns that gem; 0 means nothing was
// changed. The filled count stays as it is.
uint32_t EnchaseSlots::ChangeGem(int socket, uint32_t gemId) {
  if (socket < 0 || socket >= m_opened || socket >= kMax || !m_gems[socket]) return 0;
  uint32_t old = m_gems[socket];
  m_gems[socket] = gemId;
  return old;
}

bool GemSockets::Create(const uint8_t* record, size_t length) {
  *this = GemSockets();
  if (!record || length < 8 || GetU32(record) != 0) return false;
  slots.Read(record, length);
  // Read puts gems straight into the slots without touching the bonuses, so the sums need this
  // separate pass.
  SumAll();
  return true;
}

void GemSockets::SumAll() {
  std::memset(addAttrib, 0, sizeof addAttrib);
  std::memset(baseAttrib, 0, sizeof baseAttrib);
  for (int s = 0; s < slots.m_filled && s < EnchaseSlots::kMax; ++s)
    if (slots.m_gems[s]) AddGemBonus(slots.m_gems[s]);
}

// Adds or takes away one gem's template values, depending on `sign`. The sums wrap at 16 bits, and
// this cancels out: 3 - 5 is stored as 65534, and adding 5 again gives 3.
bool GemSockets::ApplyGem(uint32_t gemId, int sign) {
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(gemId));
  // The lookup uses only the low 16 bits, so without this test gem id 65537 would count as
  // template 1.
  if (!t || gemId > 0xFFFF) return false;
  // 膂力, 根骨, 悟性, 身法, 灵性 from the template's base values 0, 1, 2, 4, 3.
  static const int kBase[5] = {0, 1, 2, 4, 3};
  for (int i = 0; i < 5; ++i) baseAttrib[i] = static_cast<uint16_t>(baseAttrib[i] + sign * t->AddBaseAttrib[kBase[i]]);
  for (int i = 0; i < 14; ++i) addAttrib[i] = static_cast<uint16_t>(addAttrib[i] + sign * t->AddAttrib[i]);
  return true;
}

bool GemSockets::SetGem(int socket, uint32_t gemId) {
  ClearGem(socket);
  bool set = slots.SetGem(socket, gemId);
  bool added = set && AddGemBonus(gemId);
  // False can also mean that the gem sits in its socket but has no template, in which case it adds
  // no bonus.
  return set && added;
}

void GemSockets::ClearGem(int socket) {
  uint32_t removed = slots.RemoveGem(socket);
  if (removed) SubtractGemBonus(removed);
}

void GemSockets::ReplaceGem(int socket, uint32_t gemId) {
  uint32_t old = slots.ChangeGem(socket, gemId);
  // An empty or unopened socket has no old gem, so the sums must stay untouched.
  if (!old) return;
  SubtractGemBonus(old);
  AddGemBonus(gemId);
}

// ---------------------------------------------------------------- aura

void ItemAura::Clear() {
  m_value = m_nextNeed = 0;
  m_level = 0;
  m_block.reset();
}

// Makes a separate copy of the block, so either aura can change or free its own without affecting
// the other.
void ItemAura::CopyFrom(const ItemAura& other) {
  m_value = other.m_value;
  m_nextNeed = other.m_nextNeed;
  m_level = other.m_level;
  m_block = CopyOf(other.m_block.get(), kAttributeBlockSize, kAttributeBlockSize);
}

void ItemAura::SetBlock(const uint8_t* block) {
  if (!m_block) m_block.reset(new uint8_t[kAttributeBlockSize]());
  std::memcpy(m_block.get(), block, kAttributeBlockSize);
}

// Takes the block from the record of `level` and the next need from the record one above: level 3
// uses the block of 3 and the need of 4. Without a record for `level` the old block stays. m_level
// is not set here; that is left to the caller.
void ItemAura::SetLevel(uint16_t templateId, uint8_t level) {
  const ItemExpExtendConfig* table = ItemExpExtendConfig::Current();
  ItemExpExtendConfig::Record r;
  if (table && table->Lookup(templateId, level, &r)) SetBlock(r.bytes + 8);
  // At 255 the cast of level + 1 would wrap to 0 and find the wrong record.
  if (table && level < 255 && table->Lookup(templateId, static_cast<uint8_t>(level + 1), &r)) {
    m_nextNeed = GetU32(r.bytes + 4);
  } else {
    m_nextNeed = 0;
    m_value = 0;
  }
}

// The object is kept even when loading fails, so the file is not tried again until Free; lookups
// then simply find nothing.
ItemExpExtendConfig* ItemExpExtendConfig::Instance() {
  if (!g_itemExpExtend) {
    g_itemExpExtend = new ItemExpExtendConfig();
    g_itemExpExtend->Load("data\\itemexpextendconfig.dat");
  }
  return g_itemExpExtend;
}

ItemExpExtendConfig* ItemExpExtendConfig::Current() { return g_itemExpExtend; }

void ItemExpExtendConfig::Free() {
  delete g_itemExpExtend;
  g_itemExpExtend = nullptr;
}

bool ItemExpExtendConfig::Load(const char* file) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(file, &length, false);
  if (!data) return false;
  if (!length) {
    FreeFileData(data);
    return false;
  }
  size_t at = 0;
  // A block is kept only when its head and all its records lie in the file.
  while (at + 3 <= length) {
    // A block is a 16-bit template id, a record count and that many 80-byte records; two records
    // make 3 + 160 = 163 bytes. Reading stops at the first block that does not fit, and the blocks
    // before it stay.
    uint16_t id = GetU16(data + at);
    uint8_t n = data[at + 2];
    size_t end = at + 3 + static_cast<size_t>(n) * kRecordSize;
    if (end > length) break;
    std::map<uint8_t, Record> levels;
    for (int i = 0; i < n; ++i) {
      Record r;
      std::memcpy(r.bytes, data + at + 3 + static_cast<size_t>(i) * kRecordSize, kRecordSize);
      // The first byte of a record is its level and serves as the key, so a repeated level
      // replaces the earlier one. A repeated template id likewise replaces its whole set of
      // levels.
      levels[r.bytes[0]] = r;
    }
    table_[id] = std::move(levels);
    at = end;
  }
  FreeFileData(data);
  return true;
}

bool ItemExpExtendConfig::Lookup(uint16_t templateId, uint8_t level, Record* out) const {
  auto t = table_.find(templateId);
  if (t == table_.end()) return false;
  auto l = t->second.find(level);
  if (l == t->second.end()) return false;
  if (out) *out = l->second;
  return true;
}

// ---------------------------------------------------------------- item

Item::~Item() = default;

void Item::Free(Item* item) {
  if (!item) return;
  // The timers are not deleted here. Their pointer back to the item is cleared before the delete,
  // so they cannot reach freed memory through it.
  for (ItemTimer* t : {item->m_limit1, item->m_limit2}) {
    if (!t) continue;
    t->m_drop = 1;
    t->m_item = nullptr;
  }
  delete item;
}

// A short record changes nothing. Multi-byte fields are read at fixed offsets, and the bytes at 13
// to 16 and 19 to 30 are skipped. m_template is not set here, so Type() stays -1 until it is
// assigned elsewhere.
bool Item::ReadWire(const uint8_t* r, size_t length) {
  if (!r || length < kWireItemSize) return false;
  m_serial = GetU32(r);
  m_place = r[4];
  m_templateId = GetU32(r + 5);
  m_dura = GetU16(r + 9);
  m_maxDura = GetU16(r + 11);
  m_count = GetU16(r + 17);
  m_slot = GetU16(r + 31);
  m_demonLevel = r[33];
  m_key1 = static_cast<int32_t>(GetU32(r + 34));
  m_key2 = static_cast<int32_t>(GetU32(r + 38));
  m_hasExtraValues = r[42];
  return true;
}

int Item::Type() const { return m_template ? m_template->Type : -1; }

// Only kind 2 keeps a record; any other kind drops the one stored before. The kind itself is
// remembered in both cases.
void Item::SetAttributes(int kind, const uint8_t* record, size_t length) {
  m_attrKind = static_cast<uint8_t>(kind);
  m_attributes = kind == 2 ? CopyOf(record, length, kItemAttributeKept) : nullptr;
}

void Item::SetBind(const uint8_t* record, bool bound) {
  m_bind = bound ? CopyOf(record, kItemBindSize, kItemBindSize) : nullptr;
}

// A first aura is set up silently; only a change of level on an existing aura can be announced.
void Item::SetSpiritLevel(uint8_t level, uint32_t value, bool announce) {
  if (!m_aura) {
    m_aura.reset(new ItemAura());
    m_aura->SetLevel(static_cast<uint16_t>(m_templateId), level);
  } else if (m_aura->m_level != level) {
    m_aura->SetLevel(static_cast<uint16_t>(m_templateId), level);
    if (announce && m_template)
      ChatSystem::ShowSystemMessage("%s的灵气等级提升了，当前等级为%d级", 3, 0, m_template->Name, level);
  }
  // Written after SetLevel on purpose: at the highest level SetLevel zeroes m_value, and the
  // server's value has to win.
  m_aura->m_level = level;
  m_aura->m_value = value;
}

// A null block removes the identification, after which GetFlag treats an item with Flag[18] set as
// unidentified again.
void Item::SetRecord69(const uint8_t* block) {
  m_identified = CopyOf(block, kAttributeBlockSize, kAttributeBlockSize);
}

void Item::SetRecord40(const uint8_t* record) {
  if (!record) {
    m_trump.reset();
    return;
  }
  m_trump.reset(new TrumpInfo());
  m_trump->Decode(record);
}

void Item::SetRecord44(const uint8_t* record) { m_engraving = CopyOf(record, kEngravingSize, kEngravingSize); }

// Spends the score level by level and keeps what is left. With needs of 10, 20 and 30, a score of
// 35 gives level 2 and a remainder of 5. Without a config the level is 0 and the whole score is
// the remainder.
void Item::SetPullulate(int32_t score) {
  m_pullulate.reset(new ItemGrowth());
  m_pullulate->score = score;
  int32_t left = score;
  const PullulateConfig* config = PullulateConfig::Instance();
  for (int n = 1; n <= 15 && config; ++n) {
    int need = config->GetLevelScore(n);
    if (need <= 0) break;  // past the configured levels
    if (left >= need) {
      m_pullulate->level = n;
      left -= need;
    }
  }
  m_pullulate->remainder = left;
}

void Item::SetTreasureLocation(const uint8_t* record) { m_treasureSpot = CopyOf(record, 12, 12); }

void Item::SetExtraValues(const uint8_t* r) {
  if (!r) return;
  // Source offset of each value: the order is not ascending, as the last value comes from offset
  // 18. The highest offset is 22, so the record must hold at least 24 bytes.
  static const int kFrom[8] = {0, 4, 6, 12, 14, 20, 22, 18};
  for (int i = 0; i < 8; ++i) m_extraValues[i] = GetU16(r + kFrom[i]);
}

// The array parameter is really a pointer and all ten values are copied, so the caller must supply
// ten.
void Item::SetShenQiValues(const int32_t values[10]) { std::memcpy(m_shenQi, values, sizeof m_shenQi); }

// Create empties the set before reading, so a record it refuses leaves the item with no opened
// sockets.
void Item::SetSockets(const uint8_t* record, size_t length) {
  if (!m_sockets) m_sockets.reset(new GemSockets());
  m_sockets->Create(record, length);
}

bool Item::OpenSocket() {
  if (!m_sockets) m_sockets.reset(new GemSockets());
  return m_sockets->slots.Burrow();
}

// On an item without sockets this creates an empty set and still returns false, because nothing is
// opened yet.
bool Item::SetSocketGem(int socket, uint32_t gemId) {
  if (!m_sockets) m_sockets.reset(new GemSockets());
  return m_sockets->SetGem(socket, gemId);
}

void Item::ClearSocketGem(int socket) {
  if (m_sockets) m_sockets->ClearGem(socket);
}

void Item::ReplaceSocketGem(int socket, uint32_t gemId) {
  if (m_sockets) m_sockets->ReplaceGem(socket, gemId);
}

// -1 stands for no running limit: either there is no timer or it has already reported.
int Item::Limit1Left() const { return m_limit1 && !m_limit1->m_reported ? m_limit1->m_left : -1; }
int Item::Limit2Left() const { return m_limit2 && !m_limit2->m_reported ? m_limit2->m_left : -1; }

// Picks one of three sources. An item that still needs identifying answers from the table's
// unjudgeFlags, a bound one from the row of its bind type, and any other from its template. A
// position outside 0 to 26 gives 0.
int Item::GetFlag(int position) const {
  const ItemTemplate* t = m_template;
  if (!t || position < 0 || position >= 27) return 0;
  const ItemTemplateTable* table = g_itemTemplates;
  if (t->Flag[18] == 1 && !m_identified) {
    if (position == 18) return 1;
    return table ? table->unjudgeFlags[position] : 0;
  }
  // These positions keep the template's value even on a bound item; the remaining ones come from
  // the bind table.
  static const int kKept[] = {0, 1, 8, 9, 10, 15, 16, 17, 18, 19, 20, 21, 24};
  bool kept = false;
  for (int k : kKept) kept = kept || k == position;
  if (IsBound() && !kept) {
    int kind = GetBindType();
    return table && kind >= 0 && kind < 5 && table->bindFlags[kind][position] == 1 ? 1 : 0;
  }
  return t->Flag[position];
}

// The message is written only on refusal, so the caller should set it beforehand. Without a
// scroll, or with one lacking a template, only the item itself is checked and the answer is true.
bool Item::CanIdentify(const Item* scroll, const char** messageOut) const {
  auto refuse = [&](const char* text) {
    if (messageOut) *messageOut = text;
    return false;
  };
  const ItemTemplate* t = m_template;
  if (!t || t->Flag[18] != 1) return refuse("该物品不能鉴定");
  if (m_identified) return refuse("该物品已经鉴定了");
  if (!scroll || !scroll->m_template) return true;
  const ItemTemplate* s = scroll->m_template;
  if (s->NeedLvl < t->NeedLvl) return refuse("鉴定卷轴等级过低");
  if (s->ItemColor < t->ItemColor) return refuse("鉴定卷轴品质过低");
  auto scrollFlag = [&](int position) {
    // A scroll that is itself unidentified answers from the same table as in GetFlag.
    if (s->Flag[18] == 1 && !scroll->m_identified) return g_itemTemplates ? g_itemTemplates->unjudgeFlags[position] : 0;
    return static_cast<int>(s->Flag[position]);
  };
  int type = t->Type;
  // Each equipment group needs its own flag on the scroll: 19 for weapons, 20 for armour, 21 for
  // jewellery. A ring-like type 7 with a scroll that has only flag 19 is refused.
  if (TypeIn(type, {1, 2, 22, 23})) return scrollFlag(19) == 1 ? true : refuse("指定鉴定卷轴不能鉴定武器");
  if (TypeIn(type, {3, 4, 5, 6, 8, 39, 42})) return scrollFlag(20) == 1 ? true : refuse("指定鉴定卷轴不能鉴定防具");
  if (TypeIn(type, {7, 9, 24})) return scrollFlag(21) == 1 ? true : refuse("指定鉴定卷轴不能鉴定首饰");
  return refuse("指定物品不能鉴定");
}

bool Item::CanSoulBind(const char** messageOut) const {
  auto refuse = [&](const char* text) {
    if (messageOut) *messageOut = text;
    return false;
  };
  const ItemTemplate* t = m_template;
  if (!t || !TypeIn(t->Type, {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 22, 24, 39, 42, 45})) return refuse("该物品不是装备");
  if (t->BindType != 2 && t->BindType != 3) return refuse("该物品不能进行灵魂绑定");
  // An item already bound in another way passes; only a stored value of 3 is refused.
  if (m_bind && GetU16(m_bind.get()) == 3) return refuse("该物品已绑定");
  return true;
}

// True only once durability has been lost: 30 of 30 gives false, 29 of 30 gives true. An item with
// a maximum of 0 gives false.
bool Item::UsesDurability(const Item* item) {
  if (!item || !item->m_template) return false;
  return item->m_maxDura > 0 && item->m_dura < item->m_maxDura &&
         TypeIn(item->m_template->Type, {1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 24, 39, 42, 48});
}

void Item::PlaySound(int type, bool first) {
  static const struct {
    int type, pair;
  } kPairs[] = {{14, 0}, {15, 0}, {1, 1}, {2, 1}, {23, 1}, {42, 1}, {4, 2}, {39, 2}, {3, 3},   {5, 4},
                {6, 5},  {7, 6},  {9, 7}, {24, 8}, {8, 9},  {16, 10}, {17, 10}};
  for (const auto& p : kPairs) {
    if (p.type != type) continue;
    // Sounds lie in pairs from index 8, the first of a pair for `first`: type 5 is pair 4, so 16
    // or 17. Types missing from the table and empty list entries stay silent.
    int slot = 8 + 2 * p.pair + (first ? 0 : 1);
    if (g_soundList[slot]) SoundManager::GetInstance()->PlaySound(g_soundList[slot], 255, 0, 0, 0);
    return;
  }
}

bool Item::CanUseAuto(uint16_t templateId, bool hp, bool forPet) {
  const ItemTemplate* t = FindItemTemplate(templateId);
  if (!t) return false;
  // For a pet the type alone decides; for the player the auto-fight lists are asked by id and
  // type.
  if (forPet) return t->Type == (hp ? 26 : 41);
  return hp ? ActionMode::IsHpItem(templateId, t->Type) : ActionMode::IsMpItem(templateId, t->Type);
}

void Item::DrawIcon(int x, int y, int drawMode, int width, int height, bool marked) const {
  if (!g_itemTemplates) return;
  uint16_t id = static_cast<uint16_t>(m_templateId);
  // The first attribute byte is passed on only when there is a record and the template's Slot is
  // below 16; otherwise the plain icon is drawn.
  if (m_attributes && m_template && m_template->Slot < 16)
    g_itemTemplates->DrawIconEx(id, x, y, drawMode, width, height, m_attributes[0], true, marked);
  else
    g_itemTemplates->DrawIcon(id, x, y, drawMode, width, height, true, true, marked);
}

void Item::DrawTip(int x, int y, int mode) const {
  if (g_itemTemplates)
    g_itemTemplates->DrawTip(static_cast<uint16_t>(m_templateId), x, y, m_dura, m_maxDura, mode, this);
}
