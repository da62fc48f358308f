/*
 * Keeps a growable array of pointers and supplies the zero-filled heap blocks it is built from.
 * Add and Insert make room through Reserve before they touch a slot, so a failed allocation
 * returns -1 and leaves the array as it was. MemAllocImpl writes a failure to the error dump
 * before returning null. Nothing here locks, so threads sharing an array have to take turns.
 */
#include "client/src/core/PtrArray.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "client/src/core/crashHandler.h"
#include "client/src/core/debug_def.h"
#include "platform/sys/debug.h"

namespace {

constexpr int32_t kInitialCapacity = 8;

// Makes room for one more slot: grows when count + 1 would reach the capacity.
bool Reserve(PtrArray* a) {
  // Leaves one slot spare after every addition: with capacity 8 the seventh item still fits, and
  // the eighth first doubles the capacity to 16.
  if (a->count + 1 < a->capacity) return true;
  if (a->capacity > INT32_MAX / 2) return false;
  int32_t capacity = a->capacity > 0 ? a->capacity * 2 : kInitialCapacity;
  void** items = static_cast<void**>(MemAlloc(sizeof(void*) * static_cast<size_t>(capacity)));
  if (!items) return false;
  if (a->items && a->capacity > 0) memcpy(items, a->items, sizeof(void*) * a->capacity);
  // The old block goes only after its pointers are copied; slot addresses obtained earlier, such
  // as from Find, are invalid from here on.
  MemFree(a->items);
  a->items = items;
  a->capacity = capacity;
  return true;
}

}  // namespace

PtrArray* PtrArray::Create() {
  void* block = MemAlloc(sizeof(PtrArray));
  if (!block) return nullptr;
  // MemAlloc gives raw zeroed memory, so the constructor is run in place; Free calls the
  // destructor by hand to match.
  PtrArray* a = new (block) PtrArray;
  a->items = static_cast<void**>(MemAlloc(sizeof(void*) * kInitialCapacity));
  if (!a->items) {
    MemFree(a);
    return nullptr;
  }
  a->capacity = kInitialCapacity;
  return a;
}

void PtrArray::Free(PtrArray* a) {
  if (!a) return;
  MemFree(a->items);
  a->~PtrArray();
  MemFree(a);
}

int PtrArray::Add(PtrArray* a, void* p) {
  if (!a || !Reserve(a)) return -1;
  a->items[a->count] = p;
  return a->count++;
}

int PtrArray::Insert(PtrArray* a, int index, void* p) {
  if (!a || index < 0) return -1;
  // An index past the end appends, and the result is the real position: index 10 in a list of 3
  // returns 3.
  if (index >= a->count) return Add(a, p);
  if (!Reserve(a)) return -1;
  memmove(&a->items[index + 1], &a->items[index], sizeof(void*) * (a->count - index));
  a->items[index] = p;
  ++a->count;
  return index;
}

void* PtrArray::RemoveAt(PtrArray* a, int index) {
  if (!a || index < 0 || index >= a->count) return nullptr;
  void* p = a->items[index];
  // Order is kept. For the last item the length is zero, and the source address still lies inside
  // the block thanks to the spare slot.
  memmove(&a->items[index], &a->items[index + 1], sizeof(void*) * (a->count - index - 1));
  --a->count;
  return p;
}

int PtrArray::Remove(PtrArray* a, void* p) {
  // Only the first match is removed; the result is the index it had, or -1.
  int index = IndexOf(a, p);
  if (index >= 0) RemoveAt(a, index);
  return index;
}

int PtrArray::IndexOf(const PtrArray* a, const void* p) {
  if (!a) return -1;
  for (int i = 0; i < a->count; ++i)
    if (a->items[i] == p) return i;
  return -1;
}

bool PtrArray::Swap(PtrArray* a, int i, int j) {
  if (!a || i < 0 || i >= a->count || j < 0 || j >= a->count) return false;
  void* t = a->items[i];
  a->items[i] = a->items[j];
  a->items[j] = t;
  return true;
}

void PtrArray::Clear(PtrArray* a) {
  // The slot block and its capacity stay for reuse, and the objects pointed to are not freed.
  if (a) a->count = 0;
}

void PtrArray::Sort(PtrArray* a, Compare compare) {
  if (!a || !compare || a->count < 2) return;
  qsort(a->items, static_cast<size_t>(a->count), sizeof(void*), compare);
}

void** PtrArray::FindLinear(const PtrArray* a, const void* key, Compare compare) {
  if (!a || !compare) return nullptr;
  for (int i = 0; i < a->count; ++i)
    if (compare(key, &a->items[i]) == 0) return &a->items[i];
  return nullptr;
}

// Binary search, so the array must already be in ascending order by the same comparison; among
// equal items whichever is hit first is returned. In five items, a key at index 3 is tried at 2,
// then found at 3.
void** PtrArray::Find(const PtrArray* a, const void* key, Compare compare) {
  if (!a || !compare) return nullptr;
  int low = 0;
  int high = a->count - 1;
  while (high >= low) {
    int middle = low + (high - low) / 2;
    int r = compare(key, &a->items[middle]);
    if (r == 0) return &a->items[middle];
    if (r < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return nullptr;
}

// ---------------------------------------------------------------- heap

int FormatAllocFailure(char* out, size_t outSize, const char* file, int line, size_t size) {
  if (!out || outSize == 0) return 0;
  int n = snprintf(out, outSize, "%s:%d malloc size(%zu), fail\n\n", file ? file : "", line, size);
  plat::sys::MemoryStatus status;
  // The memory figures are added only if the first line fitted whole, so the offset n stays inside
  // the buffer.
  if (n >= 0 && static_cast<size_t>(n) < outSize && plat::sys::GetMemoryStatus(&status)) {
    n += snprintf(out + n, outSize - n,
                  "Memroy Status:\n"
                  "TotalPhys: %llu kb\n"
                  "TotalVirtual: %llu kb\n"
                  "AvailPhys: %llu kb\n"
                  "AvailVirtual: %llu kb\n\n",
                  static_cast<unsigned long long>(status.totalPhys / 1024),
                  static_cast<unsigned long long>(status.totalVirtual / 1024),
                  static_cast<unsigned long long>(status.availPhys / 1024),
                  static_cast<unsigned long long>(status.availVirtual / 1024));
  }
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf returns the length it wanted, so a cut text is reported as outSize - 1, the
  // characters really stored.
  return static_cast<size_t>(n) < outSize ? n : static_cast<int>(outSize - 1);
}

void* MemAllocImpl(size_t size, const char* file, int line) {
  void* block = calloc(1, size);
  if (block) return block;
  DumpCallStack(nullptr);
  // On the stack, since the heap has just refused a block.
  char text[1024];
  int len = FormatAllocFailure(text, sizeof text, file, line, size);
  WriteErrorDump(text, static_cast<size_t>(len), true);
  return nullptr;
}

void MemFreeImpl(void* block, const char* /*file*/) { free(block); }

char* MemStrDup(const char* text) {
  if (!text) return nullptr;
  size_t len = strlen(text);
  // One byte more for the terminator; the caller releases the copy with MemFree.
  char* copy = static_cast<char*>(MemAlloc(len + 1));
  if (copy) memcpy(copy, text, len + 1);
  return copy;
}
