// The crafting recipes of "Item\MakeItem.txt": one group per section, one
// recipe per value of the form "products<materials".
#pragma once
#include <cstdint>

struct PtrArray;

struct RecipeByProduct {
  uint16_t itemId;
  uint8_t count;
  uint8_t percent;
};

struct RecipeMaterial {
  uint16_t itemId;
  uint8_t count;
};

struct Recipe {
  RecipeByProduct* byProducts[5];  // products 2..6, null when absent
  uint16_t productId;
  uint8_t productCount;
  int32_t vigor;
  RecipeMaterial* materials[6];  // null when absent
};

struct RecipeGroup {
  char* name;
  uint8_t kind;
  PtrArray* recipes;  // Recipe*
};

namespace MakeItemBase {
PtrArray* Create();  // the global table g_makeItemBase when absent
bool Load(const char* fileName);
const RecipeGroup* Find(const char* name);
const Recipe* GetRecipe(const RecipeGroup* group, int index);
void Free();
// The line parser: a new recipe or null for a rejected line.
Recipe* ParseLine(const char* line, int32_t groupVigor);
void FreeRecipe(Recipe* recipe);
}  // namespace MakeItemBase

extern PtrArray* g_makeItemBase;  // RecipeGroup*
