/*
 * Fills five tables of 256 slots from text files and answers lookups by id. A slot counts as
 * present only when it stores its own index, which is why the block is first filled with a pattern
 * no valid id can equal. Load returns the block without publishing it, and the getters give null
 * until the caller has set g_clothTables.
 */
#include "client/src/data/Cloth.h"

#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"

ClothBlock* g_clothTables = nullptr;

namespace ClothTables {
namespace {

// Taking the array by reference makes sizeof give 64 and rejects buffers of another size at
// compile time.
void ClothText(IniFile* ini, const char* key, const char* def, char (&out)[64]) {
  SafeCopyString(out, IniFile::GetValue(ini, key, def), sizeof out);
}
int32_t Int(IniFile* ini, const char* key, const char* def) { return std::atoi(IniFile::GetValue(ini, key, def)); }

// Shared by three tables; the caller sets the id. The folder texts default to a single space, not
// to an empty text as the clothing path does.
void ReadWear(IniFile* ini, WearEntry* e) {
  ClothText(ini, "woman", " ", e->woman);
  ClothText(ini, "man", " ", e->man);
  e->paletteIndex = Int(ini, "paletteindex", "0");
}

// Each row of a file whose id (its section name) is 0..255 goes to `fill`.
template <typename Fill>
void ReadFile(const char* name, Fill fill) {
  IniFile* ini = IniFile::Open(name);
  if (!ini) return;
  // The loop has no count of its own and ends when no section i can be selected. If two sections
  // carry the same id, the later one overwrites the earlier.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    int id = std::atoi(ini->sectionName ? ini->sectionName : "");
    if (id < 0 || id > 255) continue;
    fill(ini, id);
  }
  IniFile::Close(ini);
}

template <typename Entry>
const Entry* Lookup(const Entry* table, int id) {
  // The range test must come before the array access. An untouched slot holds -1 and so fails the
  // comparison.
  if (id < 0 || id > 255) return nullptr;
  return table[id].id == id ? &table[id] : nullptr;
}

}  // namespace

ClothBlock* Load() {
  ClothBlock* b = static_cast<ClothBlock*>(MemAlloc(sizeof(ClothBlock)));
  if (!b) return nullptr;
  // All bytes 0xFF make every 32-bit id -1. Zeroing would make slot 0 look filled, since 0 is a
  // valid id.
  std::memset(b, 0xFF, sizeof *b);
  ReadFile("cloth.txt", [b](IniFile* ini, int id) {
    ClothEntry* e = &b->cloth[id];
    e->id = id;
    ClothText(ini, "path", "", e->path);
    ClothText(ini, "light", "", e->light);
    e->paletteIndex = Int(ini, "paletteindex", "0");
    e->onlyShowSkin = Int(ini, "onlyshowskin", "0");
  });
  ReadFile("hourse.txt", [b](IniFile* ini, int id) {
    HorseEntry* e = &b->horses[id];
    e->id = id;
    ClothText(ini, "path", "bai", e->path);
    e->relativeHeight = Int(ini, "relativeheight", "0");
    ClothText(ini, "action", "H_Run", e->action);
    e->paletteIndex = Int(ini, "paletteindex", "0");
    ClothText(ini, "sound", "", e->sound);
    // Any nonzero number is stored as 1, so it fits the one-byte field.
    e->isMulLayer = Int(ini, "ismullayer", "0") != 0 ? 1 : 0;
  });
  ReadFile("weapon.txt", [b](IniFile* ini, int id) {
    b->weapons[id].id = id;
    ReadWear(ini, &b->weapons[id]);
  });
  ReadFile("weaponeff.txt", [b](IniFile* ini, int id) {
    b->weaponEffects[id].id = id;
    ReadWear(ini, &b->weaponEffects[id]);
  });
  ReadFile("mantel.txt", [b](IniFile* ini, int id) {
    b->mantels[id].id = id;
    ReadWear(ini, &b->mantels[id]);
  });
  return b;
}

// One release is enough because all texts are stored inside the block. The global pointer is not
// reset here.
void Free(ClothBlock* block) { MemFree(block); }

const ClothEntry* GetCloth(int id) { return g_clothTables ? Lookup(g_clothTables->cloth, id) : nullptr; }
// The height is written only when the entry exists; otherwise the caller's variable keeps its
// value.
const HorseEntry* GetHorse(int id, int32_t* relativeHeight) {
  const HorseEntry* e = g_clothTables ? Lookup(g_clothTables->horses, id) : nullptr;
  if (e && relativeHeight) *relativeHeight = e->relativeHeight;
  return e;
}
const WearEntry* GetWeapon(int id) { return g_clothTables ? Lookup(g_clothTables->weapons, id) : nullptr; }
const WearEntry* GetWeaponEffect(int id) {
  return g_clothTables ? Lookup(g_clothTables->weaponEffects, id) : nullptr;
}
const WearEntry* GetMantel(int id) { return g_clothTables ? Lookup(g_clothTables->mantels, id) : nullptr; }

}  // namespace ClothTables
