/*
 * Loads lists of forbidden words, masks them with stars in a copy of a text, and strips spaces
 * from texts. Matching and stripping both step over double-byte characters as whole units, so a
 * trail byte is never taken for a character of its own. Returned strings are new blocks that
 * belong to the caller.
 */
#include "client/src/data/ForbidBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"

PtrArray* g_forbidText = nullptr;
PtrArray* g_forbidName = nullptr;

namespace {

// Takes an unsigned char because a plain char may be signed, and bytes from 0x81 up would then
// compare as negative.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Also true for an empty word. Star-only words must stay out of Mask, where they would match their
// own replacement forever.
bool OnlyStars(const char* word) {
  for (const char* p = word; *p; ++p)
    if (*p != '*') return false;
  return true;
}

// The first match of word in text starting at a character boundary.
char* FindAtBoundary(char* text, const char* word, size_t wordLength) {
  for (char* p = text; *p;) {
    if (std::strncmp(p, word, wordLength) == 0) return p;
    // A lead byte right before the NUL counts as one byte, so the walk cannot jump past the end.
    p += (IsLead(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
  }
  return nullptr;
}

}  // namespace

namespace ForbidBase {

PtrArray* Load(const char* fileName) {
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) return nullptr;
  PtrArray* list = PtrArray::Create();
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    int n = std::atoi(IniFile::GetValue(ini, "Cnt", "0"));
    for (int k = 1; k <= n && k <= ini->entryCount; ++k) {
      char key[16];
      std::snprintf(key, sizeof key, "%d", k);
      // The null default tells a missing key apart; a gap in the numbering is skipped and does not
      // end the list.
      const char* word = IniFile::GetValue(ini, key, nullptr);
      if (!word || !*word || OnlyStars(word)) continue;
      PtrArray::Add(list, MemStrDup(word));
    }
  }
  IniFile::Close(ini);
  return list;
}

void Free(PtrArray* list) {
  if (!list) return;
  for (int i = 0; i < list->count; ++i) MemFree(list->items[i]);
  PtrArray::Free(list);
}

// A null text counts as empty, and a null list gives a plain copy. Words apply in list order to
// the already masked copy: with "ab" before "abc", the text "abc" becomes "**c" and the second
// word no longer matches.
char* Mask(const PtrArray* list, const char* text) {
  char* copy = MemStrDup(text ? text : "");
  if (!copy || !list) return copy;
  for (int i = 0; i < list->count; ++i) {
    const char* word = static_cast<const char*>(list->items[i]);
    size_t length = std::strlen(word);
    if (length == 0 || OnlyStars(word)) continue;
    // Each masking turns at least one non-'*' byte into '*', so this ends.
    for (char* at = FindAtBoundary(copy, word, length); at; at = FindAtBoundary(copy, word, length))
      std::memset(at, '*', length);
  }
  return copy;
}

}  // namespace ForbidBase

char* StripSpaces(const char* text) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  char* out = static_cast<char*>(MemAlloc(length + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < length;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A pair is dropped only when it is 0xA1 0xA1, the full-width space of GBK. A lead byte at the
    // very end has no partner and is copied as a single byte.
    if (IsLead(c) && i + 1 < length) {
      if (!(c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1)) {
        out[o++] = text[i];
        out[o++] = text[i + 1];
      }
      i += 2;
    } else {
      if (c != ' ') out[o++] = text[i];
      ++i;
    }
  }
  return out;
}
