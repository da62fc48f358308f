// The growable list of untyped pointers used for nearly every collection.
// It never owns what its slots point to. Every operation accepts a null array.
#pragma once
#include <cstddef>
#include <cstdint>

struct PtrArray {
  int32_t count = 0;
  void** items = nullptr;
  int32_t capacity = 0;

  using Compare = int (*)(const void* a, const void* b);

  static PtrArray* Create();
  static void Free(PtrArray* a);
  static int Add(PtrArray* a, void* p);
  static int Insert(PtrArray* a, int index, void* p);
  static void* RemoveAt(PtrArray* a, int index);
  static int Remove(PtrArray* a, void* p);
  static int IndexOf(const PtrArray* a, const void* p);
  static bool Swap(PtrArray* a, int i, int j);
  static void Clear(PtrArray* a);
  // The comparator receives the addresses of two slots.
  static void Sort(PtrArray* a, Compare compare);
  // comparator(key, slot address) == 0 finds the slot.
  static void** FindLinear(const PtrArray* a, const void* key, Compare compare);
  static void** Find(const PtrArray* a, const void* key, Compare compare);

  void* operator[](int i) const { return items[i]; }
};

// Zero-filled memory; a failure is reported in the error dump and gives null.
void* MemAllocImpl(size_t size, const char* file, int line);
void MemFreeImpl(void* block, const char* file);
char* MemStrDup(const char* text);

#define MemAlloc(size) MemAllocImpl((size), __FILE__, __LINE__)
#define MemFree(block) MemFreeImpl((block), __FILE__)

// The text that reports a failed allocation (the error dump's entry).
int FormatAllocFailure(char* out, size_t outSize, const char* file, int line, size_t size);
