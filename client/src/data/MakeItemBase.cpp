/*
 * Parses crafting recipes from an INI file into a global list of groups, each owning its name and
 * a list of recipes. Load turns every section into a group and passes each of its values to
 * ParseLine, which returns null for text that is not a recipe. Find and GetRecipe return pointers
 * into this tree, valid until Free releases it from the leaves up.
 */
#include "client/src/data/MakeItemBase.h"


#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "platform/fs/path.h"

PtrArray* g_makeItemBase = nullptr;

namespace {

void FreeParts(char** parts, int n) {
  for (int i = 0; i < n; ++i) MemFree(parts[i]);
}

}  // namespace

namespace MakeItemBase {

PtrArray* Create() {
  // An existing table is reused, so a second Load appends its groups; call Free first to replace
  // them.
  if (!g_makeItemBase) g_makeItemBase = PtrArray::Create();
  return g_makeItemBase;
}

Recipe* ParseLine(const char* line, int32_t groupVigor) {
  if (!line) return nullptr;
  char* text = MemStrDup(line);
  char* halves[2] = {};
  int n = SplitString(text, '<', halves, 2);
  // The halves are separate strings, released by FreeParts at the end, so the working copy can go
  // now.
  MemFree(text);
  Recipe* recipe = nullptr;
  char* products[6] = {};
  char* materials[6] = {};
  int np = 0, nm = 0;
  if (n == 2) np = SplitString(halves[0], '|', products, 6);
  if (np > 0) nm = SplitString(halves[1], '|', materials, 6);
  if (np > 0 && nm > 0) {
    // Slots without a product or material are not written below, so their null relies on MemAlloc
    // returning zeroed memory.
    recipe = static_cast<Recipe*>(MemAlloc(sizeof(Recipe)));
  }
  if (recipe) {
    // Preset with the group's vigor, which stays unless the line gives a third number.
    // "100:1:50|200:30:2<300:5" makes one of item 100 at vigor 50, with by-product 200 at 30
    // percent, count 2, from five of item 300.
    int id = 0, count = 0, vigor = groupVigor;
    std::sscanf(products[0], "%d:%d:%d", &id, &count, &vigor);
    recipe->productId = static_cast<uint16_t>(id);
    recipe->productCount = static_cast<uint8_t>(count);
    recipe->vigor = vigor;
    int third = vigor;
    for (int i = 1; i < np; ++i) {
      int pid = 0, percent = 0;
      // The text order is id, percent, count, while the struct declares count before percent.
      std::sscanf(products[i], "%d:%d:%d", &pid, &percent, &third);
      RecipeByProduct* b = static_cast<RecipeByProduct*>(MemAlloc(sizeof(RecipeByProduct)));
      if (!b) continue;
      b->itemId = static_cast<uint16_t>(pid);
      b->percent = static_cast<uint8_t>(percent);
      b->count = static_cast<uint8_t>(third);
      recipe->byProducts[i - 1] = b;
    }
    for (int i = 0; i < nm; ++i) {
      int mid = 0, count = 0;
      std::sscanf(materials[i], "%d:%d", &mid, &count);
      RecipeMaterial* m = static_cast<RecipeMaterial*>(MemAlloc(sizeof(RecipeMaterial)));
      if (!m) continue;
      m->itemId = static_cast<uint16_t>(mid);
      m->count = static_cast<uint8_t>(count);
      recipe->materials[i] = m;
    }
  }
  // Rejected lines pass here too; a list that was never split has count 0.
  FreeParts(halves, n);
  FreeParts(products, np);
  FreeParts(materials, nm);
  return recipe;
}

void FreeRecipe(Recipe* recipe) {
  if (!recipe) return;
  for (RecipeByProduct* b : recipe->byProducts) MemFree(b);
  for (RecipeMaterial* m : recipe->materials) MemFree(m);
  MemFree(recipe);
}

bool Load(const char* fileName) {
  Create();
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) return false;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    RecipeGroup* group = static_cast<RecipeGroup*>(MemAlloc(sizeof(RecipeGroup)));
    if (!group) break;
    group->name = MemStrDup(ini->sectionName ? ini->sectionName : "");
    group->kind = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "type", "0")));
    int32_t vigor = std::atoi(IniFile::GetValue(ini, "vigor", "0"));
    group->recipes = PtrArray::Create();
    // The "type" and "vigor" entries also reach the parser, which drops them because a plain
    // number has no '<'.
    for (int j = 0; j < ini->entryCount; ++j)
      if (Recipe* r = ParseLine(IniFile::GetValueAt(ini, j, ""), vigor)) PtrArray::Add(group->recipes, r);
    PtrArray::Add(g_makeItemBase, group);
  }
  IniFile::Close(ini);
  return true;
}

const RecipeGroup* Find(const char* name) {
  if (!g_makeItemBase || !name) return nullptr;
  for (int i = 0; i < g_makeItemBase->count; ++i) {
    const RecipeGroup* g = static_cast<const RecipeGroup*>(g_makeItemBase->items[i]);
    // Case is ignored, and the first group in file order wins.
    if (plat::fs::CompareNoCase(g->name, name) == 0) return g;
  }
  return nullptr;
}

const Recipe* GetRecipe(const RecipeGroup* group, int index) {
  if (!group || index < 0 || index >= group->recipes->count) return nullptr;
  return static_cast<const Recipe*>(group->recipes->items[index]);
}

void Free() {
  if (!g_makeItemBase) return;
  for (int i = 0; i < g_makeItemBase->count; ++i) {
    RecipeGroup* g = static_cast<RecipeGroup*>(g_makeItemBase->items[i]);
    // Recipes go before the list that holds them, since the list is needed to reach them.
    for (int j = 0; j < g->recipes->count; ++j) FreeRecipe(static_cast<Recipe*>(g->recipes->items[j]));
    PtrArray::Free(g->recipes);
    MemFree(g->name);
    MemFree(g);
  }
  PtrArray::Free(g_makeItemBase);
  g_makeItemBase = nullptr;
}

}  // namespace MakeItemBase
