// The item database "ItemClient.txt": one template per section, sorted by
// id; the three icon sheets and the glow and hint animations every item
// drawing shares; the flag rows of "OtherItemFlagConfig.txt" and the suits
// of "SuitClient.txt".
#pragma once
#include <cstdint>

#include "client/src/render/sprCache.h"

struct ActionPlayer;
struct PtrArray;

struct ItemTemplate {
  char* Name;  // owned
  char* Desc;  // owned
  int32_t ItemIcon;
  char* DropIcon;  // owned
  uint16_t ID;
  uint8_t Type;
  int32_t ReadyTime;
  int8_t DelayType;  // cooldown group; -1 none
  int32_t Price;
  int32_t RMB;
  uint16_t durability;  // always 0
  uint16_t MaxDura;
  uint8_t Flag[27];
  uint8_t Job[6];
  uint8_t Slot;
  uint8_t GroupID;
  uint8_t Sex;
  uint8_t BindType;
  uint8_t NeedLvl;
  uint8_t ColorIndex;
  uint8_t ItemColor;
  uint8_t Skin;
  int32_t Skin2;
  uint8_t CanDup;
  int32_t DupNum;
  int16_t NeedAttrib[5];
  uint8_t CanAddDeadLine;
  int16_t AddBaseAttrib[6];
  int16_t upBaseAttrib[6];
  int32_t AddAttrib[18];
  int32_t UpAttrib[15];
  int32_t extraValues[8];  // the shown instance's values (tooltips)
  int16_t HoldDays;
  uint8_t reserved[4];
  int32_t trumpid;
  uint8_t hasExtraValues;

  // Whether the local character may use the template (job, level, sex,
  // attributes).
  static bool IsJobAllowed(const ItemTemplate* t);
};

struct SuitBonus {
  uint8_t needed;
  char text[256];
};

struct Suit {
  int32_t id;
  int32_t partCount;
  char name[33];
  char text[37];
  int32_t parts[16];
  PtrArray* bonuses;  // SuitBonus*
  // Worn items of the character whose template's GroupID is this suit's id.
  static int CountEquipped(const Suit* suit);
};

struct SuitTable {
  PtrArray* suits = nullptr;  // Suit*, sorted by id
  void Load(const char* path);
  const Suit* Find(int suitId) const;
  void Free();
};

// One animation drawn over icons: a sprite and its action player.
struct IconAnimation {
  SpriteHandle sprite;
  ActionPlayer* action = nullptr;
  void Create(const char* spr, const char* act);
  void Draw(int x, int y);  // draws the current frame and advances one step
  void Free();
};

class ItemTemplateTable {
 public:
  static ItemTemplateTable* Load(const char* fileName);  // none when the file cannot be opened
  static void Free(ItemTemplateTable* table);
  const ItemTemplate* Find(uint16_t id) const;
  // The icon sheet and frame of an icon number: sheet 1 below 500, 2 below
  // 1000, 3 from 1000 on.
  static int SheetOf(int icon, int* frame);
  void DrawIcon(uint16_t id, int x, int y, int drawMode, int width, int height, bool glow, bool cooldown,
                bool marked);
  void DrawIconEx(uint16_t id, int x, int y, int drawMode, int width, int height, int starGrade, bool glow,
                  bool marked);
  // The template's icon alone, tinted by the colour (256 each: untinted).
  void DrawIconTinted(uint16_t id, int x, int y, int red, int green, int blue);
  void LoadFlags(const char* path);
  // Builds, draws and destroys the tooltip of a template, with an item's
  // data when one is given.
  void DrawTip(uint16_t id, int x, int y, int dura, int maxDura, int mode, const class Item* item);

  PtrArray* templates = nullptr;
  SpriteHandle iconSheet1, iconSheet2, iconSheet3;
  SuitTable suits;
  IconAnimation glowRed, glowYellow, glowGreen, glowBlue, glowPurple;
  IconAnimation hintSpin;
  IconAnimation starEffect1, starEffect2;
  uint8_t bindFlags[5][27] = {};
  uint8_t unjudgeFlags[27] = {};

 private:
  bool DrawCell(const ItemTemplate* t, int x, int y, int drawMode, int width, int height, bool marked);
  IconAnimation* GlowOf(const ItemTemplate* t);
  void DrawHint(uint16_t id, int x, int y);
};

extern ItemTemplateTable* g_itemTemplates;
const ItemTemplate* FindItemTemplate(uint16_t id);  // in g_itemTemplates

// The tooltip name colour of an item quality (ItemColor).
void ItemNameColour(int index, int* red, int* green, int* blue);
