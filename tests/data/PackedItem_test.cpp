// The packed items of the auction and ranking replies: walks over lists and
// groups, and the decoder, on bytes built here field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/src/data/PackedItem.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void AppendU32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  PutU32(b, b.size() - 4, v);
}

// A packed item: head, a core whose bytes count up from `seed`, then the
// blocks of the mask with their own bytes (sockets: n, then n bytes).
Bytes Item(uint8_t mask, uint8_t seed = 1, uint32_t sockets = 0) {
  static const size_t kSizes[7] = {45, 6, 5, 69, 0, 33, 44};
  Bytes b(7);
  b[6] = mask;
  for (int i = 0; i < 30; ++i) b.push_back(static_cast<uint8_t>(seed + i));
  for (int bit = 0; bit < 7; ++bit) {
    if (!(mask & (1 << bit))) continue;
    if (bit == 4) AppendU32(b, sockets);
    size_t n = bit == 4 ? sockets : kSizes[bit];
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(0xA0 + bit));
  }
  PutU32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}

Bytes Group(uint32_t value, const std::vector<Bytes>& items, int claimedCount = -1) {
  Bytes b(11);
  PutU32(b, 6, value);
  b[10] = static_cast<uint8_t>(claimedCount < 0 ? items.size() : claimedCount);
  for (const Bytes& item : items) b.insert(b.end(), item.begin(), item.end());
  PutU32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}

Bytes List(const std::vector<Bytes>& groups) {
  Bytes b(8);
  b[6] = static_cast<uint8_t>(groups.size());
  for (const Bytes& g : groups) b.insert(b.end(), g.begin(), g.end());
  PutU32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}

PackedBytes Of(const Bytes& b) { return {b.data(), b.size()}; }

TEST(PackedItem, MaskZeroIsTheCoreAlone) {
  Bytes item = Item(0, 10);
  ASSERT_EQ(item.size(), 37u);
  auto d = DecodeItemData(Of(item));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->length, 37u);
  EXPECT_EQ(d->mask, 0);
  EXPECT_EQ(d->core[0], 10);
  EXPECT_EQ(d->core[29], 39);
  EXPECT_EQ(d->DemonizeLevel(), 39);
  EXPECT_EQ(d->Durability(), 13 | 14 << 8);
  for (const std::vector<uint8_t>* block :
       {&d->attributes, &d->block6, &d->aura, &d->block69, &d->sockets, &d->block33, &d->block44})
    EXPECT_TRUE(block->empty());
}

TEST(PackedItem, AuraAndSocketsFollowTheCoreInBitOrder) {
  Bytes item = Item(0x14, 1, 10);
  ASSERT_EQ(item.size(), 56u);
  item[37] = 7;        // the aura's level
  PutU32(item, 38, 900);
  ASSERT_EQ(item[42], 10) << "the socket count starts at 42";
  auto d = DecodeItemData(Of(item));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->aura.size(), 5u);
  EXPECT_EQ(d->aura[0], 7);
  EXPECT_EQ(d->aura[1] | d->aura[2] << 8, 900);
  EXPECT_EQ(d->socketsLength, 10u);
  EXPECT_EQ(d->sockets, Bytes(10, 0xA4));
  EXPECT_TRUE(d->attributes.empty());
  // Bit 7 means nothing.
  item[6] = 0x94;
  EXPECT_NE(DecodeItemData(Of(item)), nullptr);
}

TEST(PackedItem, BlocksMustLieInsideTheItem) {
  Bytes all = Item(0x7F, 1, 3);
  ASSERT_NE(DecodeItemData(Of(all)), nullptr);
  struct Case {
    const char* what;
    Bytes bytes;
    size_t readable;
  };
  Bytes shortLength = all;
  PutU32(shortLength, 0, static_cast<uint32_t>(all.size() - 1));
  Bytes hugeSockets = Item(0x10, 1, 3);
  PutU32(hugeSockets, 37, 0xFFFFFFF0u);
  Bytes tooShort = Item(0);
  PutU32(tooShort, 0, 36);
  const Case cases[] = {
      {"the last block ends one byte past the item's length", shortLength, shortLength.size()},
      {"a socket count past the end", hugeSockets, hugeSockets.size()},
      {"the bytes end before the blocks", all, all.size() - 10},
      {"an item shorter than its core", tooShort, tooShort.size()},
      {"fewer bytes than the core", all, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeItemData({c.bytes.data(), c.readable}), nullptr) << c.what;
}

TEST(PackedItem, GroupsAndItemsAreWalkedByTheirLengths) {
  Bytes list = List({Group(501, {Item(0, 1), Item(0x04, 2)}), Group(502, {Item(0x10, 3, 2)})});
  PackedBytes l = Of(list);
  EXPECT_EQ(ItemListGroupCount(l), 2);
  PackedBytes g0 = ItemListGroupAt(l, 0), g1 = ItemListGroupAt(l, 1);
  ASSERT_TRUE(g0);
  ASSERT_TRUE(g1);
  EXPECT_EQ(ItemGroupValue(g0), 501u);
  EXPECT_EQ(ItemGroupValue(g1), 502u);
  EXPECT_FALSE(ItemListGroupAt(l, 2)) << "no third group";
  PackedBytes second = ItemGroupItemAt(g0, 1);
  ASSERT_TRUE(second);
  auto d = DecodeItemData(second);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->core[0], 2);
  EXPECT_EQ(d->aura.size(), 5u);
  EXPECT_FALSE(ItemGroupItemAt(g0, 2)) << "an index equal to the count";
  EXPECT_FALSE(ItemGroupItemAt(g1, -1));
}

TEST(PackedItem, WalksStayInsideTheirLengths) {
  // A group that claims more than is left of the list: it is read up to the
  // list's end, and nothing follows it.
  Bytes list = List({Group(1, {Item(0)}), Group(2, {Item(0)})});
  PutU32(list, 8, 1000);
  PackedBytes l = Of(list);
  PackedBytes g0 = ItemListGroupAt(l, 0);
  ASSERT_TRUE(g0);
  EXPECT_EQ(g0.size, list.size() - 8);
  EXPECT_FALSE(ItemListGroupAt(l, 1));

  // A count byte that promises more items than the group holds.
  Bytes group = Group(7, {Item(0)}, 3);
  EXPECT_TRUE(ItemGroupItemAt(Of(group), 0));
  EXPECT_FALSE(ItemGroupItemAt(Of(group), 1));
  EXPECT_FALSE(ItemGroupItemAt(Of(group), 2));

  // An item claiming zero length cannot be stepped over (nor loop the walk).
  Bytes zero = Group(7, {Item(0), Item(0)});
  PutU32(zero, 11, 0);
  EXPECT_FALSE(ItemGroupItemAt(Of(zero), 1));

  // A list whose head claims more bytes than arrived, and one shorter than its head.
  Bytes cut = List({Group(1, {Item(0)}), Group(2, {Item(0)})});
  PackedBytes partial{cut.data(), cut.size() - 5};
  EXPECT_TRUE(ItemGroupItemAt(ItemListGroupAt(partial, 0), 0));
  PackedBytes cutGroup = ItemListGroupAt(partial, 1);
  ASSERT_TRUE(cutGroup) << "the second group starts inside what arrived";
  EXPECT_FALSE(ItemGroupItemAt(cutGroup, 0)) << "but its item is not whole";
  EXPECT_EQ(ItemListGroupCount({cut.data(), 7}), 0);
  EXPECT_FALSE(ItemListGroupAt({cut.data(), 7}, 0));
}

}  // namespace
