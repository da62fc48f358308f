#include "client/src/data/PackedItem.h"

#include "client/src/data/RecordCursor.h"

namespace {

uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// How much of the bytes the length at their head claims, never more than
// can be read; 0 when even the length is not there.
size_t ClaimedSize(PackedBytes b) {
  if (!b.data || b.size < 4) return 0;
  uint32_t claimed = U32At(b.data);
  return claimed < b.size ? claimed : b.size;
}

// Steps over `count` records that each begin with their own u32 length,
// from `pos` inside `limit` bytes; each must be at least `minSize` long.
// The record then found, cut to the limit, or none.
PackedBytes StepRecords(const uint8_t* base, size_t limit, size_t pos, int count, size_t minSize) {
  for (int k = 0; k < count; ++k) {
    if (limit - pos < 4) return {};
    uint32_t length = U32At(base + pos);
    if (length < minSize || length >= limit - pos) return {};
    pos += length;
  }
  if (pos >= limit || limit - pos < minSize) return {};
  return {base + pos, limit - pos};
}

// The block sizes by mask bit; bit 4 (the sockets) has its own length.
constexpr size_t kBlockSizes[7] = {45, 6, 5, 69, 4, 33, 44};

}  // namespace

uint16_t ItemDetail::Durability() const { return U16At(core + 3); }
uint16_t ItemDetail::MaxDurability() const { return U16At(core + 5); }
uint16_t ItemDetail::CountWord() const { return U16At(core + 7); }
uint32_t ItemDetail::TimeLimit() const { return U32At(core + 13); }
uint8_t ItemDetail::DemonizeLevel() const { return core[29]; }

uint16_t ItemListGroupCount(PackedBytes list) {
  return ClaimedSize(list) >= kPackedListHead ? U16At(list.data + 6) : 0;
}

PackedBytes ItemListGroupAt(PackedBytes list, int i) {
  size_t limit = ClaimedSize(list);
  if (i < 0 || limit < kPackedListHead) return {};
  PackedBytes group = StepRecords(list.data, limit, kPackedListHead, i, kPackedGroupHead);
  if (group) group.size = ClaimedSize(group);
  return group.size >= kPackedGroupHead ? group : PackedBytes{};
}

uint32_t ItemGroupValue(PackedBytes group) { return ClaimedSize(group) >= kPackedGroupHead ? U32At(group.data + 6) : 0; }

PackedBytes ItemGroupItemAt(PackedBytes group, int i) {
  size_t limit = ClaimedSize(group);
  if (i < 0 || limit < kPackedGroupHead || i >= group.data[10]) return {};
  PackedBytes item = StepRecords(group.data, limit, kPackedGroupHead, i, kPackedItemMinSize);
  if (item) item.size = ClaimedSize(item);
  return item.size >= kPackedItemMinSize ? item : PackedBytes{};
}

std::unique_ptr<ItemDetail> DecodeItemData(PackedBytes item) {
  size_t limit = ClaimedSize(item);
  if (limit < kPackedItemMinSize || U32At(item.data) < kPackedItemMinSize) return nullptr;
  auto detail = std::make_unique<ItemDetail>();
  detail->length = U32At(item.data);
  detail->mask = item.data[6];
  RecordCursor in(item.data, limit, kPackedItemHead);
  in.Bytes(detail->core, kPackedCoreSize);
  std::vector<uint8_t>* blocks[7] = {&detail->attributes, &detail->block6,  &detail->aura,   &detail->block69,
                                     &detail->sockets,    &detail->block33, &detail->block44};
  for (int bit = 0; bit < 7; ++bit) {
    if (!(detail->mask & (1u << bit))) continue;
    size_t size = kBlockSizes[bit];
    if (bit == 4) {
      detail->socketsLength = in.U32();
      size = detail->socketsLength;
    }
    // A block that reaches past the item's length makes the whole item unreadable.
    if (!in.ok() || in.left() < size) return nullptr;
    blocks[bit]->resize(size);
    in.Bytes(blocks[bit]->data(), size);
  }
  return detail;
}
