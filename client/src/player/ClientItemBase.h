// One item the player owns or sees: its template, the 43-byte record the
// server sends it in, and the records the server adds later (bind,
// attributes, identification, sockets, aura, treasure data, engraving,
// growth). The client keeps what it is told and decides no item rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

struct ItemTemplate;
struct ItemTimer;
#include "client/src/data/ItemTrump.h"

// The opened sockets of an item and the gem in each (0: empty).
struct EnchaseSlots {
  static constexpr int kMax = 8;
  uint32_t m_gems[kMax] = {};
  int32_t m_filled = 0;
  int32_t m_opened = 0;

  void Clear() { *this = EnchaseSlots(); }
  void CopyFrom(const EnchaseSlots* other) { *this = other ? *other : EnchaseSlots(); }
  // A socket record: uint32 layout 0, uint32 opened count, then entries of
  // {uint8 socket, uint32 gem}. An opened count above 8 is held at 8.
  void Read(const uint8_t* record, size_t length);
  // The record of the current sockets into `out` (at least 8 + 5 x 8 bytes).
  void Write(uint8_t* out, size_t* lengthOut) const;
  bool SetGem(int socket, uint32_t gemId);
  uint32_t RemoveGem(int socket);
  uint32_t GetGem(int socket) const;
  bool Burrow();
  uint32_t ChangeGem(int socket, uint32_t gemId);
};

// An item's socket set with the summed bonuses of its gems (16-bit, wrapping).
struct GemSockets {
  EnchaseSlots slots;
  uint16_t addAttrib[14] = {};
  uint16_t baseAttrib[5] = {};  // 膂力, 根骨, 悟性, 身法, 灵性
  uint16_t reserved = 0;

  // False (and an empty set) for a record shorter than its head or of a
  // layout other than 0.
  bool Create(const uint8_t* record, size_t length);
  void SumAll();
  bool AddGemBonus(uint32_t gemId) { return ApplyGem(gemId, 1); }
  bool SubtractGemBonus(uint32_t gemId) { return ApplyGem(gemId, -1); }
  bool SetGem(int socket, uint32_t gemId);
  void ClearGem(int socket);
  void ReplaceGem(int socket, uint32_t gemId);

 private:
  bool ApplyGem(uint32_t gemId, int sign);
};

inline constexpr size_t kAttributeBlockSize = 69;

// The aura (灵气) of an item: level, value and the level's attribute block.
struct ItemAura {
  uint32_t m_value = 0;
  uint32_t m_nextNeed = 0;
  uint8_t m_level = 0;
  std::unique_ptr<uint8_t[]> m_block;  // 69 bytes or none

  void Clear();
  void CopyFrom(const ItemAura& other);
  void FreeBlock() { m_block.reset(); }
  void SetBlock(const uint8_t* block);
  void SetLevel(uint16_t templateId, uint8_t level);
};

// "data\itemexpextendconfig.dat": per item template, per aura level, the
// value needed to reach the level and the level's attribute block.
class ItemExpExtendConfig {
 public:
  static constexpr size_t kRecordSize = 80;
  struct Record {
    uint8_t bytes[kRecordSize];
  };
  static ItemExpExtendConfig* Instance();  // creates and loads "data\itemexpextendconfig.dat"
  static ItemExpExtendConfig* Current();   // none until made
  static void Free();
  bool Load(const char* file);  // false when missing or empty
  bool Lookup(uint16_t templateId, uint8_t level, Record* out) const;
  size_t TemplateCount() const { return table_.size(); }

 private:
  std::map<uint16_t, std::map<uint8_t, Record>> table_;
};

inline constexpr size_t kWireItemSize = 43;
inline constexpr size_t kItemAttributeSize = 45;
inline constexpr size_t kItemBindSize = 6;
inline constexpr size_t kEngravingSize = 44;

// A follower's two skill ids lie past the 45 bytes of the attribute record:
// the item keeps 48 bytes so that they read 0 unless a longer record came.
inline constexpr size_t kItemAttributeKept = 48;

struct ItemGrowth {
  int32_t level = 0, score = 0, remainder = 0;
};

class Item {
 public:
  static Item* Create() { return new Item(); }
  // Frees the records and the item; its timers are flagged for removal.
  static void Free(Item* item);

  // The fields of the 43-byte wire record; false when it is short.
  bool ReadWire(const uint8_t* record, size_t length);

  void SetAttributes(int kind, const uint8_t* record, size_t length = kItemAttributeSize);
  void SetBind(const uint8_t* record, bool bound);
  bool IsBound() const { return m_bind != nullptr; }
  int GetBindType() const { return m_bind ? m_bind[0] : 0; }
  void SetSpiritLevel(uint8_t level, uint32_t value, bool announce);
  void SetRecord69(const uint8_t* block);
  void SetRecord40(const uint8_t* record);  // 33-byte treasure record, none drops it
  void SetRecord44(const uint8_t* record);
  void SetPullulate(int32_t score);
  void SetTreasureLocation(const uint8_t* record);
  void SetExtraValues(const uint8_t* record);
  void SetShenQiValues(const int32_t values[10]);
  void SetSockets(const uint8_t* record, size_t length);
  bool OpenSocket();
  bool SetSocketGem(int socket, uint32_t gemId);
  void ClearSocketGem(int socket);
  void ReplaceSocketGem(int socket, uint32_t gemId);
  int GetSocketCount() const { return m_sockets ? m_sockets->slots.m_opened : 0; }
  int Limit1Left() const;
  int Limit2Left() const;
  int GetFlag(int position) const;
  bool CanIdentify(const Item* scroll, const char** messageOut) const;
  bool CanSoulBind(const char** messageOut) const;
  static bool UsesDurability(const Item* item);
  static void PlaySound(int type, bool first);
  static bool CanUseAuto(uint16_t templateId, bool hp, bool forPet);
  void DrawIcon(int x, int y, int drawMode, int width, int height, bool marked) const;
  void DrawTip(int x, int y, int mode) const;

  int Type() const;
  // The bound location of a Type 34 item.
  int LocationMap() const { return ((m_count >> 15) << 8) | (m_count & 0xFF); }
  int LocationUses() const { return (m_count >> 8) & 0x7F; }

  int32_t m_dura = 0;
  int32_t m_maxDura = 0;
  uint32_t m_serial = 0;
  uint8_t m_place = 0;
  uint8_t m_attrKind = 0;
  uint16_t m_slot = 0;
  int32_t m_inUse = 0;
  int32_t m_count = 0;
  uint8_t m_heldCount = 0;
  uint32_t m_templateId = 0;
  int32_t m_expired = 0;
  ItemTimer* m_limit1 = nullptr;
  ItemTimer* m_limit2 = nullptr;
  std::unique_ptr<uint8_t[]> m_attributes;  // kItemAttributeKept bytes
  const ItemTemplate* m_template = nullptr;
  std::unique_ptr<GemSockets> m_sockets;
  std::unique_ptr<uint8_t[]> m_bind;  // 6 bytes
  std::unique_ptr<ItemAura> m_aura;
  std::unique_ptr<uint8_t[]> m_identified;  // 69 bytes
  std::unique_ptr<TrumpInfo> m_trump;
  std::unique_ptr<uint8_t[]> m_engraving;  // 44 bytes
  std::unique_ptr<ItemGrowth> m_pullulate;
  std::unique_ptr<uint8_t[]> m_treasureSpot;  // 12 bytes
  int32_t m_extraValues[8] = {};
  int32_t m_demonLevel = 0;
  int32_t m_key1 = 0, m_key2 = 0;
  uint8_t m_hasExtraValues = 0;
  int32_t m_shenQi[10] = {};  // five {attribute index, percent}
  uint8_t m_levelByte = 0;    // the upgrade level the server sets (73/62)
  uint8_t m_mountMark = 0;
  std::unique_ptr<uint8_t[]> m_mount;  // the mount record (73/104), 64 bytes
  uint8_t m_growthByte = 0;
  int32_t m_growthValue = 0;
  int32_t m_growthCounter = 0;
  std::unique_ptr<uint8_t[]> m_further;  // the further 12-byte record (73/114)
  uint8_t m_spiritAnnounce = 0;
  int32_t m_unitPrice = 0;  // the unit price of an item on another player's stall

 private:
  Item() = default;
  ~Item();
};
