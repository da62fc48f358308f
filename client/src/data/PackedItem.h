// Items that are not the player's own (the auction house, the equipment
// ranking) arrive packed: a list of groups, each a list of packed items, each
// a 30-byte core followed by the optional blocks its mask names. The walkers
// take the bytes together with how many of them are readable and never step
// outside a list, group or item; a walk that would, gives none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Bytes of a packed list, group or item: where they start and how many can
// be read from there.
struct PackedBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Sizes of the packed form.
inline constexpr size_t kPackedListHead = 8;
inline constexpr size_t kPackedGroupHead = 11;
inline constexpr size_t kPackedItemHead = 7;
inline constexpr size_t kPackedCoreSize = 30;
inline constexpr size_t kPackedItemMinSize = kPackedItemHead + kPackedCoreSize;  // 37

// A decoded packed item. Each block is a copy of the bytes sent, empty when
// its bit of the mask is clear.
struct ItemDetail {
  uint8_t core[kPackedCoreSize] = {};
  std::vector<uint8_t> attributes;  // bit 0, 45 bytes
  std::vector<uint8_t> block6;      // bit 1
  std::vector<uint8_t> aura;        // bit 2: byte level, u32 value
  std::vector<uint8_t> block69;     // bit 3
  std::vector<uint8_t> sockets;     // bit 4: the socket records
  std::vector<uint8_t> block33;     // bit 5
  std::vector<uint8_t> block44;     // bit 6
  uint32_t socketsLength = 0;
  uint32_t length = 0;  // the packed item's length
  uint8_t mask = 0;

  // What the readers take from the core.
  uint16_t Durability() const;
  uint16_t MaxDurability() const;
  uint16_t CountWord() const;
  uint32_t TimeLimit() const;  // 0 none
  uint8_t DemonizeLevel() const;
};

// The number of groups of a list (0 when the head is not there).
uint16_t ItemListGroupCount(PackedBytes list);
// Group i of a list, or none when it does not start inside the list: the
// walk starts after the head and steps over i groups by their lengths; a
// group is cut to what is left of the list.
PackedBytes ItemListGroupAt(PackedBytes list, int i);
// A group's value (the auction house's entry id).
uint32_t ItemGroupValue(PackedBytes group);
// Packed item i of a group, or none: i must be below the group's count and
// the item must start inside the group; it is cut to what is left of it.
PackedBytes ItemGroupItemAt(PackedBytes group, int i);
// The item's core and blocks; none when the item is shorter than its core or
// a block reaches past the item's length.
std::unique_ptr<ItemDetail> DecodeItemData(PackedBytes item);
