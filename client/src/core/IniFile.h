// The INI reader behind every text table: sections of key/value pairs that
// point into the file's own text. It only reads.
#pragma once
#include <cstddef>

struct PtrArray;

struct IniEntry {
  const char* key;
  const char* value;
};

struct IniSection {
  PtrArray* entries;  // IniEntry*, file order
  const char* name;
};

struct IniFile {
  const char* sectionName = nullptr;  // current section, null when none
  int sectionIndex = -1;
  int entryCount = -1;
  int sectionCount = 0;
  size_t textLength = 0;
  char* text = nullptr;
  PtrArray* sections = nullptr;  // IniSection*, file order
  IniSection* current = nullptr;

  // Null when the file is found nowhere (no message).
  static IniFile* Open(const char* path);
  // Parses a text that the new IniFile owns (a MemAlloc block of length + 1 bytes at least, NUL-terminated).
  static IniFile* Parse(char* text, size_t length);
  static void Close(IniFile* ini);

  static bool SelectSectionByName(IniFile* ini, const char* name);
  static bool SelectSection(IniFile* ini, int index);
  static const char* GetValue(IniFile* ini, const char* key, const char* defaultValue);
  static const char* GetValueAt(IniFile* ini, int index, const char* defaultValue);
  static const char* GetKeyAt(IniFile* ini, int index, const char* defaultValue);
};
