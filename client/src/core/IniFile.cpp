/*
 * Turns an ini text into sections of keys and values and answers lookups in the selected section.
 * Open loads the file, converts UTF-16 text to GBK and gives Parse a writable buffer, which Parse
 * cuts up in place. Names, keys and values are pointers into that buffer, so they end with Close.
 * Parse selects the first section; the getters read whichever section is selected at the time.
 */
#include "client/src/core/IniFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "platform/fs/path.h"
#include "platform/text/codepage.h"
#include "platform/window/window.h"

namespace {

bool IsLead(char c) { return plat::text::IsLeadByte(static_cast<uint8_t>(c)); }

// Finds the first of the given bytes on the line, stepping over double-byte
// characters; returns the line's end when none is there.
char* ScanLine(char* p, const char* stops) {
  while (*p) {
    // The second byte of a GBK character can be 0x5D, the code of "]", and must not end a section
    // name. A lead byte right before the NUL is stepped over alone, so the scan stays within the
    // line.
    if (IsLead(*p) && p[1]) {
      p += 2;
      continue;
    }
    if (std::strchr(stops, *p)) return p;
    ++p;
  }
  return p;
}

IniFile* ReportFailure(const char* path) {
  char text[1100];
  std::snprintf(text, sizeof text, "load ini file '%s' failed.", path);
  plat::MessageBox(nullptr, text, "error", plat::MsgBoxButtons::kOk);
  return nullptr;
}

void ClearSelection(IniFile* ini) {
  ini->sectionName = nullptr;
  ini->sectionIndex = -1;
  ini->entryCount = -1;
  // A null current makes the getters return their default.
  ini->current = nullptr;
}

void Select(IniFile* ini, int index) {
  auto* s = static_cast<IniSection*>(ini->sections->items[index]);
  ini->current = s;
  ini->sectionIndex = index;
  ini->sectionName = s->name;
  ini->entryCount = s->entries->count;
}

}  // namespace

IniFile* IniFile::Open(const char* path) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(path, &length, false);
  if (!data) return nullptr;
  char* text;
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    // Skips the two mark bytes and drops an odd last byte: a length of 7 leaves 5, which is cut to
    // 4.
    std::string gbk = plat::text::Convert(
        std::string_view(reinterpret_cast<char*>(data) + 2, (length - 2) & ~size_t(1)), plat::text::kUtf16Le,
        plat::text::kCp936);
    FreeFileData(data);
    length = gbk.size();
    text = static_cast<char*>(MemAlloc(length + 2));
    if (!text) return ReportFailure(path);
    std::memcpy(text, gbk.data(), length);
  } else {
    text = static_cast<char*>(MemAlloc(length + 2));
    if (!text) {
      FreeFileData(data);
      return ReportFailure(path);
    }
    std::memcpy(text, data, length);
    FreeFileData(data);
  }
  // The buffer now belongs to the IniFile, and Close frees it.
  return Parse(text, length + 1);
}

IniFile* IniFile::Parse(char* text, size_t length) {
  auto* ini = new IniFile();
  ini->text = text;
  ini->textLength = length;
  ini->sections = PtrArray::Create();
  // Lines end at CR or LF.
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '\r' || text[i] == '\n') text[i] = '\0';
  // Null until the first "[" line; keys before that are dropped.
  IniSection* section = nullptr;
  size_t pos = 0;
  while (pos < length) {
    char* line = text + pos;
    // Measured before the line is cut, because the NULs written below would shorten it and the
    // step to the next line would land inside this one.
    size_t lineLength = std::strlen(line);
    char* p = line;
    while (*p == ' ') ++p;
    if (*p == '\0' || *p == '#') {
      // comment or empty line
    } else if (*p == '[') {
      char* name = p + 1;
      char* close = ScanLine(name, "]");
      *close = '\0';  // a "[" without "]" names the section by the rest of the line
      section = new IniSection{PtrArray::Create(), name};
      PtrArray::Add(ini->sections, section);
    } else if (section) {
      // The first "." or "=" ends the key, so "a.b=c" gives the key "a" and the value "b=c".
      // Spaces are trimmed around the key and before the value, but kept after the value.
      char* sep = ScanLine(p, ".=");
      char* value = sep;
      if (*sep) {
        value = sep + 1;
        while (*value == ' ') ++value;
      }
      // A line without a separator gives a key with an empty value.
      char* keyEnd = sep;
      while (keyEnd > p && keyEnd[-1] == ' ') --keyEnd;
      *keyEnd = '\0';
      *sep = '\0';
      PtrArray::Add(section->entries, new IniEntry{p, value});
    }
    pos += lineLength + 1;
  }
  ini->sectionCount = ini->sections->count;
  if (ini->sectionCount > 0) Select(ini, 0);
  return ini;
}

void IniFile::Close(IniFile* ini) {
  if (!ini) return;
  for (int i = 0; i < ini->sections->count; ++i) {
    auto* s = static_cast<IniSection*>(ini->sections->items[i]);
    // Entries and sections are freed before the text they point into.
    for (int j = 0; j < s->entries->count; ++j) delete static_cast<IniEntry*>(s->entries->items[j]);
    PtrArray::Free(s->entries);
    delete s;
  }
  PtrArray::Free(ini->sections);
  MemFree(ini->text);
  delete ini;
}

bool IniFile::SelectSectionByName(IniFile* ini, const char* name) {
  if (!ini || !name) return false;
  for (int i = 0; i < ini->sections->count; ++i) {
    if (plat::fs::CompareNoCase(static_cast<IniSection*>(ini->sections->items[i])->name, name) == 0) {
      Select(ini, i);
      return true;
    }
  }
  // A failed selection drops the old one, so later lookups give defaults instead of values from
  // the wrong section.
  ClearSelection(ini);
  return false;
}

bool IniFile::SelectSection(IniFile* ini, int index) {
  if (!ini) return false;
  if (index < 0 || index >= ini->sectionCount) {
    ClearSelection(ini);
    return false;
  }
  Select(ini, index);
  return true;
}

const char* IniFile::GetValue(IniFile* ini, const char* key, const char* defaultValue) {
  if (!ini || !ini->current || !key) return defaultValue;
  PtrArray* entries = ini->current->entries;
  for (int i = 0; i < entries->count; ++i) {
    auto* e = static_cast<IniEntry*>(entries->items[i]);
    // Repeated keys are all kept by Parse, and the first one wins here.
    if (plat::fs::CompareNoCase(e->key, key) == 0) return e->value;
  }
  return defaultValue;
}

const char* IniFile::GetValueAt(IniFile* ini, int index, const char* defaultValue) {
  // The index follows the order of lines in the section, repeated keys included.
  if (!ini || !ini->current || index < 0 || index >= ini->current->entries->count) return defaultValue;
  return static_cast<IniEntry*>(ini->current->entries->items[index])->value;
}

const char* IniFile::GetKeyAt(IniFile* ini, int index, const char* defaultValue) {
  if (!ini || !ini->current || index < 0 || index >= ini->current->entries->count) return defaultValue;
  return static_cast<IniEntry*>(ini->current->entries->items[index])->key;
}
