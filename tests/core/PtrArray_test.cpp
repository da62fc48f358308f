/*
 * Tests a growable array of raw pointers and the zero-filling allocator declared with it. Small
 * integers stand in for pointers and are never dereferenced, so contents can be compared as plain
 * number lists. Most array tests build with Make, act through the static PtrArray calls, compare
 * through Slots and release with Free. The allocator tests go on to force a failed allocation and
 * read back the dump file it leaves.
 */
#include "client/src/core/PtrArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"

// A failed allocation must come back as null under AddressSanitizer too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Turns a number into a pointer value that serves purely as a label; nothing may read through it.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

// Reads just the first count slots; the spare capacity behind them is not looked at.
std::vector<intptr_t> Slots(const PtrArray* a) {
  std::vector<intptr_t> out;
  for (int i = 0; i < a->count; ++i) out.push_back(reinterpret_cast<intptr_t>((*a)[i]));
  return out;
}

// The caller owns the result and must pass it to PtrArray::Free.
PtrArray* Make(const std::vector<intptr_t>& values) {
  PtrArray* a = PtrArray::Create();
  for (intptr_t v : values) PtrArray::Add(a, P(v));
  return a;
}

// Sort hands over the addresses of two slots, so each argument is dereferenced once to reach the
// stored value. Comparing rather than subtracting avoids overflow and the narrowing of a 64-bit
// difference to int.
int CompareSlots(const void* x, const void* y) {
  auto a = reinterpret_cast<intptr_t>(*static_cast<void* const*>(x));
  auto b = reinterpret_cast<intptr_t>(*static_cast<void* const*>(y));
  return a < b ? -1 : a > b ? 1 : 0;
}

// Counts CompareKey calls. It is shared by all tests in this file, so a test that checks it must
// set it to zero first.
int g_calls = 0;
// Key is the value itself; the slot is the address of a slot.
int CompareKey(const void* key, const void* slot) {
  ++g_calls;
  auto a = reinterpret_cast<intptr_t>(key);
  auto b = reinterpret_cast<intptr_t>(*static_cast<void* const*>(slot));
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST(PtrArrayTest, CapacityDoublesWhenTheLastSlotWouldBeUsed) {
  PtrArray* a = PtrArray::Create();
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->capacity, 8);
  std::vector<intptr_t> expected;
  // count after the add -> capacity
  const std::vector<std::pair<int, int>> steps = {{7, 8}, {8, 16}, {15, 16}, {16, 32}, {40, 64}};
  int added = 0;
  for (auto [count, capacity] : steps) {
    while (added < count) {
      // Add returns the index of the new slot, which is the count before the call. The stored
      // value is that index plus one.
      EXPECT_EQ(PtrArray::Add(a, P(added + 1)), added);
      expected.push_back(++added);
    }
    EXPECT_EQ(a->capacity, capacity) << "after " << count;
    // At least one slot stays spare after the adds, which a test of capacity alone would not
    // state.
    EXPECT_LT(a->count, a->capacity);
  }
  EXPECT_EQ(Slots(a), expected);
  PtrArray::Free(a);
}

TEST(PtrArrayTest, Insert) {
  struct Case {
    std::vector<intptr_t> start;
    int index;
    int result;
    std::vector<intptr_t> after;
  };
  // An index past the end is pulled back to the count, so 5 on three items returns 3, while a
  // negative index is refused with -1 and leaves the array as it was.
  const std::vector<Case> cases = {
      {{1, 2, 3}, 5, 3, {1, 2, 3, 9}},  // past the end appends
      {{1, 2, 3}, 3, 3, {1, 2, 3, 9}},
      {{1, 2, 3}, 0, 0, {9, 1, 2, 3}},
      {{1, 2, 3}, 1, 1, {1, 9, 2, 3}},
      {{1, 2, 3}, -1, -1, {1, 2, 3}},
      {{}, 0, 0, {9}},
      {{1, 2, 3, 4, 5, 6, 7}, 2, 2, {1, 2, 9, 3, 4, 5, 6, 7}},  // grows while shifting
  };
  for (const Case& c : cases) {
    PtrArray* a = Make(c.start);
    EXPECT_EQ(PtrArray::Insert(a, c.index, P(9)), c.result) << "index " << c.index;
    EXPECT_EQ(Slots(a), c.after) << "index " << c.index;
    PtrArray::Free(a);
  }
}

TEST(PtrArrayTest, RemoveAtAndRemove) {
  PtrArray* a = Make({7});
  EXPECT_EQ(PtrArray::RemoveAt(a, 0), P(7));
  EXPECT_EQ(a->count, 0);
  // Removing the last item does not shrink the storage.
  EXPECT_EQ(a->capacity, 8);
  PtrArray::Free(a);

  a = Make({1, 2, 3, 2});
  // Index 4 equals the count, the first position out of range; the refused calls must leave all
  // four items for the removal that follows.
  EXPECT_EQ(PtrArray::RemoveAt(a, 4), nullptr);
  EXPECT_EQ(PtrArray::RemoveAt(a, -1), nullptr);
  EXPECT_EQ(PtrArray::RemoveAt(a, 1), P(2));
  EXPECT_EQ(Slots(a), (std::vector<intptr_t>{1, 3, 2}));
  // Remove searches by value and returns the index the item had, or -1, whereas RemoveAt returns
  // the pointer it took out.
  EXPECT_EQ(PtrArray::Remove(a, P(5)), -1);
  EXPECT_EQ(PtrArray::Remove(a, P(1)), 0);
  EXPECT_EQ(Slots(a), (std::vector<intptr_t>{3, 2}));
  EXPECT_EQ(PtrArray::IndexOf(a, P(2)), 1);
  EXPECT_EQ(PtrArray::IndexOf(a, P(1)), -1);
  PtrArray::Free(a);

  a = Make({4, 5, 4});
  EXPECT_EQ(PtrArray::Remove(a, P(4)), 0);  // the first equal slot
  EXPECT_EQ(Slots(a), (std::vector<intptr_t>{5, 4}));
  PtrArray::Free(a);
}

TEST(PtrArrayTest, SwapChecksBothIndexesAndClearKeepsStorage) {
  PtrArray* a = Make({1, 2, 3});
  EXPECT_TRUE(PtrArray::Swap(a, 0, 2));
  EXPECT_EQ(Slots(a), (std::vector<intptr_t>{3, 2, 1}));
  // Each side is tried with an index equal to the count and with a negative one, so checking one
  // argument alone would not pass.
  for (auto [i, j] : std::vector<std::pair<int, int>>{{0, 3}, {3, 0}, {-1, 1}, {1, -1}})
    EXPECT_FALSE(PtrArray::Swap(a, i, j)) << i << "," << j;
  EXPECT_EQ(Slots(a), (std::vector<intptr_t>{3, 2, 1}));

  for (int i = 0; i < 20; ++i) PtrArray::Add(a, P(i));
  void** storage = a->items;
  PtrArray::Clear(a);
  EXPECT_EQ(a->count, 0);
  // 3 + 20 = 23 items took the capacity from 8 through 16 to 32, and Clear resets the count
  // without giving that back.
  EXPECT_EQ(a->capacity, 32);
  EXPECT_EQ(a->items, storage);
  EXPECT_EQ(PtrArray::Add(a, P(5)), 0);
  PtrArray::Free(a);
}

TEST(PtrArrayTest, NullArrayDoesNothing) {
  EXPECT_EQ(PtrArray::Add(nullptr, P(1)), -1);
  EXPECT_EQ(PtrArray::Insert(nullptr, 0, P(1)), -1);
  EXPECT_EQ(PtrArray::RemoveAt(nullptr, 0), nullptr);
  EXPECT_EQ(PtrArray::Remove(nullptr, P(1)), -1);
  EXPECT_EQ(PtrArray::IndexOf(nullptr, P(1)), -1);
  EXPECT_FALSE(PtrArray::Swap(nullptr, 0, 0));
  PtrArray::Clear(nullptr);
  PtrArray::Sort(nullptr, &CompareSlots);
  EXPECT_EQ(PtrArray::FindLinear(nullptr, P(1), &CompareKey), nullptr);
  EXPECT_EQ(PtrArray::Find(nullptr, P(1), &CompareKey), nullptr);
  PtrArray::Free(nullptr);
}

TEST(PtrArrayTest, SortThenFindEveryValueAndMissNoneOther) {
  // Sizes 0 to 20 cover empty, single, odd and even arrays, where the bounds of a search are
  // easiest to get wrong.
  for (int n = 0; n <= 20; ++n) {
    std::vector<intptr_t> values;
    // Multiples of ten leave gaps, so a value ending in 5 is certain to be absent. For n = 3 the
    // input is 30, 20, 10.
    for (int i = 0; i < n; ++i) values.push_back((n - i) * 10);  // descending
    PtrArray* a = Make(values);
    PtrArray::Sort(a, &CompareSlots);
    for (int i = 1; i < a->count; ++i) ASSERT_LT((*a)[i - 1], (*a)[i]);

    g_calls = 0;
    EXPECT_EQ(PtrArray::Find(a, P(10), &CompareKey) == nullptr, n == 0);
    if (n == 0) {
      EXPECT_EQ(g_calls, 0);  // an empty array never calls the comparator
    }

    for (int i = 0; i < n; ++i) {
      void** slot = PtrArray::Find(a, P((i + 1) * 10), &CompareKey);
      ASSERT_NE(slot, nullptr) << n << " " << i;
      // Find returns the address of the slot inside the array, not the stored pointer. After
      // sorting, (i + 1) * 10 sits at index i.
      EXPECT_EQ(slot, &a->items[i]);
      // Misses just above each value, including beyond the largest; the search for 5 after the
      // loop misses below the smallest.
      EXPECT_EQ(PtrArray::Find(a, P((i + 1) * 10 + 5), &CompareKey), nullptr);
    }
    EXPECT_EQ(PtrArray::Find(a, P(5), &CompareKey), nullptr);
    PtrArray::Free(a);
  }
}

TEST(PtrArrayTest, FindLinearReturnsTheFirstEqualSlot) {
  PtrArray* a = Make({3, 1, 3, 2});
  EXPECT_EQ(PtrArray::FindLinear(a, P(3), &CompareKey), &a->items[0]);
  EXPECT_EQ(PtrArray::FindLinear(a, P(2), &CompareKey), &a->items[3]);
  EXPECT_EQ(PtrArray::FindLinear(a, P(4), &CompareKey), nullptr);
  PtrArray::Free(a);
}

TEST(MemAllocTest, ZeroFilledBlocksAndCopies) {
  auto* block = static_cast<unsigned char*>(MemAlloc(100));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
  MemFree(block);

  char* copy = MemStrDup("副本 copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "副本 copy");
  MemFree(copy);
  // Null gives null instead of a copy, and MemFree accepts null.
  EXPECT_EQ(MemStrDup(nullptr), nullptr);
  MemFree(nullptr);
}

TEST(MemAllocTest, FailureWritesStackThenSizeLineAndMemoryStatus) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  // The fixed date sets both the name of the dump file, 20261214.dump, and the time stamps
  // expected inside it.
  clock.SetLocal(2026, 12, 14, 8, 0, 0);
  ASSERT_TRUE(plat::fs::MakeDirectory("Errors"));

  const size_t huge = SIZE_MAX / 4;
  // Must stay directly above the MemAlloc call: the dump reports the line of that call, and this
  // computes it as the next line.
  const int line = __LINE__ + 1;
  void* block = MemAlloc(huge);
  EXPECT_EQ(block, nullptr);

  const std::string dump = dir.Read("Errors/20261214.dump");
  const std::string expectedHead = "TIME2026/12/14 08:00:00DUMP_CALL_STACK\nSvnVersion:14878\n";
  ASSERT_EQ(dump.substr(0, expectedHead.size()), expectedHead) << dump;

  const std::string dashes = "-------------------------------------------------\n";
  const size_t dashesAt = dump.find(dashes);
  ASSERT_NE(dashesAt, std::string::npos) << dump;
  // The frames differ from run to run, so the stack between the fixed head and the dashes is only
  // checked for holding a frame line.
  const std::string stack = dump.substr(expectedHead.size(), dashesAt - expectedHead.size());
  EXPECT_NE(stack.find(" offset:"), std::string::npos) << "no frame line in\n" << stack;

  const std::string failure = dump.substr(dashesAt + dashes.size());
  // The call site as the compiler names this file (the compile cache may
  // give it relative to the build folder).
  const std::string sizeLine = std::string("TIME2026/12/14 08:00:00") + __FILE__ + ":" +
                               std::to_string(line) + " malloc size(" + std::to_string(huge) +
                               "), fail\n\nMemroy Status:\nTotalPhys: ";
  EXPECT_EQ(failure.substr(0, sizeLine.size()), sizeLine) << failure;
  for (const char* key : {"\nTotalVirtual: ", " kb\nAvailPhys: ", " kb\nAvailVirtual: "})
    EXPECT_NE(failure.find(key), std::string::npos) << key;
  EXPECT_EQ(failure.substr(failure.size() - 5), " kb\n\n");
}

TEST(MemAllocTest, FailureTextFitsItsBuffer) {
  std::string longName(2000, 'f');
  char text[1024];
  int n = FormatAllocFailure(text, sizeof text, longName.c_str(), 12, 100);
  // The result is the number of characters kept, 1024 less the terminator, not the full length
  // that snprintf would report for cut text.
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(std::string(text).size(), 1023u);

  n = FormatAllocFailure(text, sizeof text, "core/x.cpp", 12, 100);
  // Building the string from n checks that the count also matches when the text is short; the
  // first 46 characters end inside the memory heading.
  EXPECT_EQ(std::string(text, n).substr(0, 46), "core/x.cpp:12 malloc size(100), fail\n\nMemroy S");
}

}  // namespace
