// The forbidden word lists: "effect\Forbid.txt" (texts) and
// "effect\ForbidName.txt" (names).
#pragma once

struct PtrArray;

namespace ForbidBase {
// The words of every section's "Cnt" keys "1".."Cnt"; null when the file
// is found nowhere. A word made only of '*' is left out (it would match its
// own masking).
PtrArray* Load(const char* fileName);
void Free(PtrArray* list);
// A new copy (MemFree) of the text with every listed word covered by '*'.
char* Mask(const PtrArray* list, const char* text);
}  // namespace ForbidBase

extern PtrArray* g_forbidText;  // effect\Forbid.txt
extern PtrArray* g_forbidName;  // effect\ForbidName.txt

// A new buffer (MemFree) of the text without ASCII and full-width spaces.
char* StripSpaces(const char* text);
