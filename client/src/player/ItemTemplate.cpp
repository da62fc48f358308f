/*
 * Loads the item templates, their icon sheets, glow animations, flag rows and suits, and answers
 * lookups and icon drawing from them. Load fills the tables from text files and then sorts the
 * templates by id, which Find depends on because it bisects. FindItemTemplate goes through
 * g_itemTemplates, so it answers once that global points at a loaded table. DrawIcon and
 * DrawIconEx share DrawCell for the icon and its frames, then lay glows and star effects over it.
 * Loading and freeing also forget the kept tooltip texts, because those were built from this data.
 */
#include "client/src/player/ItemTemplate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/net/protocol.h"
#include "client/src/player/BaseAttributes.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTip.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/interface.h"

// Load returns its table without setting this pointer. Free clears it when it points at the table
// being freed, so lookups afterwards give none instead of reading freed memory.
ItemTemplateTable* g_itemTemplates = nullptr;

// The attribute record of 64/19 starts with the free points (u16), then the
// five base attributes (u16 each).
constexpr int kBaseAttributesAt = 2;

// Reads bytes 2, 4, 6, 8 and 10 of the record, past the free points. Without a character all five
// values are 0, so callers need no check of their own.
void CharacterBaseAttributes(int out[5]) {
  for (int i = 0; i < 5; ++i)
    out[i] = g_character ? GetU16(g_character->attributeBlock1 + kBaseAttributesAt + 2 * i) : 0;
}

namespace {

bool GroupCoolingDown(int group) { return g_character && g_character->IsGroupCoolingDown(group); }
// The main HUD's item hint (kind 1 with a template id) is set by nothing the
// client receives or shows, so no icon draws its spin.
bool HudHintsTemplate(uint16_t) { return false; }

// Sorting and bisection of records by one key field.
template <typename Record, typename Key, Key Record::*Field>
int CompareRecords(const void* a, const void* b) {
  // Both arguments point at array cells that hold record pointers, hence the double step.
  // Comparing instead of subtracting keeps the sign right for 32-bit ids far apart.
  Key x = (*static_cast<Record* const*>(a))->*Field, y = (*static_cast<Record* const*>(b))->*Field;
  return x < y ? -1 : x > y ? 1 : 0;
}
template <typename Record, typename Key, Key Record::*Field>
int CompareKeyTo(const void* key, const void* slot) {
  // The arguments differ in kind here: the first points at the bare key, the second at an array
  // cell. The order must agree with CompareRecords on the same field, or bisection would miss
  // records that are present.
  Key x = *static_cast<const Key*>(key), y = (*static_cast<Record* const*>(slot))->*Field;
  return x < y ? -1 : x > y ? 1 : 0;
}
constexpr auto CompareTemplates = CompareRecords<ItemTemplate, uint16_t, &ItemTemplate::ID>;
constexpr auto CompareKey = CompareKeyTo<ItemTemplate, uint16_t, &ItemTemplate::ID>;
constexpr auto CompareSuits = CompareRecords<Suit, int32_t, &Suit::id>;
constexpr auto CompareSuitKey = CompareKeyTo<Suit, int32_t, &Suit::id>;

// Position i is 1 when character i of the value is '1' (flags) or not '0'
// (flag rows); positions past the value stay 0.
void ReadFlags(const char* value, uint8_t* out, int count, bool notZero) {
  // The text "0102" gives 0,1,0,0 when reading flags and 0,1,0,1 with notZero. The loop ends at
  // the terminator, so a short value is not read past its end.
  for (int i = 0; i < count && value[i]; ++i) out[i] = notZero ? value[i] != '0' : value[i] == '1';
}

template <typename T, int N>
void ReadList(IniFile* ini, const char* key, T (&out)[N]) {
  // Fills the array from numbers separated by '|'. A missing key leaves it untouched, and reading
  // ends at the first place without a number: "3||5" sets the first element to 3 and leaves the
  // others as they were.
  const char* v = IniFile::GetValue(ini, key, nullptr);
  if (!v) return;
  for (int i = 0; i < N && *v; ++i) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end == v) break;
    out[i] = static_cast<T>(n);
    v = end;
    if (*v != '|') break;
    ++v;
  }
}

const char* kSheets[3] = {"itemlist.spr", "ITEMLIST2.spr", "ITEMLIST3.spr"};

}  // namespace

// ---------------------------------------------------------------- templates

const ItemTemplate* FindItemTemplate(uint16_t id) { return g_itemTemplates ? g_itemTemplates->Find(id) : nullptr; }

ItemTemplateTable* ItemTemplateTable::Load(const char* fileName) {
  // A kept tooltip text is found again by a key that holds the table's address and not the
  // contents of its suits, so texts from an earlier table have to go before new data comes in.
  ForgetItemTipTexts();
  auto* table = new ItemTemplateTable();
  table->templates = PtrArray::Create();
  table->iconSheet1.Load(kSheets[0], false);
  table->iconSheet2.Load(kSheets[1], false);
  table->iconSheet3.Load(kSheets[2], false);
  table->suits.Load("SuitClient.txt");
  table->LoadFlags("OtherItemFlagConfig.txt");
  // The sheets, suits and flags are already loaded at this point, so a missing template file has
  // to go through Free and not a plain delete.
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) {
    Free(table);
    return nullptr;
  }
  auto num = [&](const char* key, const char* def = "0") { return std::atoi(IniFile::GetValue(ini, key, def)); };
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    auto* t = static_cast<ItemTemplate*>(MemAlloc(sizeof(ItemTemplate)));
    // Running out of memory ends the reading, and the templates added so far stay in use.
    if (!t) break;
    t->Name = MemStrDup(IniFile::GetValue(ini, "Name", ""));
    t->Desc = MemStrDup(IniFile::GetValue(ini, "Desc", ""));
    t->ItemIcon = num("ItemIcon");
    t->DropIcon = MemStrDup(IniFile::GetValue(ini, "DropIcon", ""));
    t->ID = static_cast<uint16_t>(num("ID"));
    t->trumpid = num("trumpid");
    t->Type = static_cast<uint8_t>(num("Type"));
    t->ReadyTime = num("ReadyTime");
    // The file counts cooldown groups from 1 and the code from 0. A value of 3 becomes group 2,
    // and a missing or zero value becomes -1, which means no group.
    t->DelayType = static_cast<int8_t>(num("DelayType") - 1);
    t->Price = num("Price");
    t->RMB = num("RMB");
    t->MaxDura = static_cast<uint16_t>(num("MaxDura"));
    t->Slot = static_cast<uint8_t>(num("Slot"));
    t->GroupID = static_cast<uint8_t>(num("GroupID"));
    t->Sex = static_cast<uint8_t>(num("Sex"));
    t->BindType = static_cast<uint8_t>(num("BindType"));
    t->NeedLvl = static_cast<uint8_t>(num("NeedLvl"));
    t->ColorIndex = static_cast<uint8_t>(num("ColorIndex"));
    t->ItemColor = static_cast<uint8_t>(num("ItemColor"));
    t->Skin = static_cast<uint8_t>(num("Skin"));
    t->Skin2 = num("Skin2");
    t->CanDup = num("CanDup") != 0;
    // A template without this key stacks to 20. CanAddDeadLine below likewise defaults to 1, so
    // extending the time is allowed unless the file forbids it.
    t->DupNum = num("DupNum", "20");
    ReadList(ini, "NeedAttrib", t->NeedAttrib);
    t->CanAddDeadLine = num("CanAddDeadLine", "1") != 0;
    ReadList(ini, "AddBaseAttrib", t->AddBaseAttrib);
    ReadList(ini, "upBaseAttrib", t->upBaseAttrib);
    ReadList(ini, "AddAttrib", t->AddAttrib);
    ReadList(ini, "UpAttrib", t->UpAttrib);
    ReadFlags(IniFile::GetValue(ini, "Flag", ""), t->Flag, 27, false);
    ReadFlags(IniFile::GetValue(ini, "Job", ""), t->Job, 6, false);
    t->HoldDays = static_cast<int16_t>(num("HoldDays"));
    PtrArray::Add(table->templates, t);
  }
  IniFile::Close(ini);
  table->glowRed.Create("ITEMGUANG_HONG.spr", "ITEMGUANG.ACT");
  table->glowYellow.Create("ITEMGUANG_HUANG.spr", "ITEMGUANG.ACT");
  table->glowGreen.Create("ITEMGUANG_LV.spr", "ITEMGUANG.ACT");
  table->glowBlue.Create("ITEMGUANG_LAN.spr", "ITEMGUANG.ACT");
  table->glowPurple.Create("ITEMGUANG_ZI.spr", "ITEMGUANG.ACT");
  table->hintSpin.Create("BAOGUO_ZHUANQUAN.spr", "BAOGUO_ZHUANQUAN.ACT");
  table->starEffect1.Create("Effect\\ZHUANGBEILAN.spr", "Effect\\ZHUANGBEILAN.ACT");
  table->starEffect2.Create("Effect\\ZHUANGBEILAN2.spr", "Effect\\ZHUANGBEILAN2.ACT");
  // Must come after the last Add and before any Find, since the sections may stand in the file in
  // any order.
  PtrArray::Sort(table->templates, CompareTemplates);
  GetDataServices().itemTemplateName = [](uint32_t id) -> const char* {
    // Larger ids are refused before the cast. Otherwise 65537 would be cut to 1 and return the
    // name of an unrelated item.
    const ItemTemplate* t = id <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(id)) : nullptr;
    return t ? t->Name : nullptr;
  };
  return table;
}

// Frees the strings before the template that points at them, then the suits and animations. It
// accepts none, and also a table whose loading stopped before the animations were created.
void ItemTemplateTable::Free(ItemTemplateTable* table) {
  if (!table) return;
  ForgetItemTipTexts();
  for (int i = 0; table->templates && i < table->templates->count; ++i) {
    auto* t = static_cast<ItemTemplate*>(table->templates->items[i]);
    MemFree(t->Name);
    MemFree(t->Desc);
    MemFree(t->DropIcon);
    MemFree(t);
  }
  PtrArray::Free(table->templates);
  table->suits.Free();
  for (IconAnimation* a : {&table->glowRed, &table->glowYellow, &table->glowGreen, &table->glowBlue,
                           &table->glowPurple, &table->hintSpin, &table->starEffect1, &table->starEffect2})
    a->Free();
  if (g_itemTemplates == table) g_itemTemplates = nullptr;
  delete table;
}

const ItemTemplate* ItemTemplateTable::Find(uint16_t id) const {
  void** slot = templates ? PtrArray::Find(templates, &id, CompareKey) : nullptr;
  return slot ? static_cast<const ItemTemplate*>(*slot) : nullptr;
}

// Each entry of the first section fills one row of bindFlags by its position, up to five rows.
// Rows shorter than 27 characters keep the zeros the table was created with.
void ItemTemplateTable::LoadFlags(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  if (IniFile::SelectSectionByName(ini, "BindFlag")) {
    for (int i = 0; i < ini->entryCount && i < 5; ++i)
      ReadFlags(IniFile::GetValueAt(ini, i, "00000000000000"), bindFlags[i], 27, true);
    if (IniFile::SelectSectionByName(ini, "UnjudgeFlag"))
      ReadFlags(IniFile::GetValueAt(ini, 0, "00000000000000"), unjudgeFlags, 27, true);
  }
  IniFile::Close(ini);
}

bool ItemTemplate::IsJobAllowed(const ItemTemplate* t) {
  const Character* c = g_character;
  if (!t || !c) return false;
  // When all six job flags are set, the job test passes even for a character whose job number lies
  // outside 0 to 5. Otherwise that number is checked before it is used as an index.
  bool allJobs = true;
  for (uint8_t j : t->Job) allJobs = allJobs && j == 1;
  bool job = allJobs || (c->job >= 0 && c->job < 6 && t->Job[c->job] == 1);
  // Type 30 is exempt from the level test. For sex, 1 refuses a character with 0 and 0 refuses one
  // with 1; any other value, such as 2, accepts both.
  bool level = t->Type == 30 || c->level >= t->NeedLvl;
  bool sex = !(t->Sex == 1 && c->sex == 0) && !(t->Sex == 0 && c->sex == 1);
  // The character keeps 膂力, 根骨, 悟性, 身法, 灵性; the template asks 膂力,
  // 根骨, 悟性, 灵性, 身法.
  int a[5];
  CharacterBaseAttributes(a);
  // The last two values change places here so that both arrays can be compared index by index.
  // Without the swap 身法 would be tested against the need for 灵性.
  const int have[5] = {a[0], a[1], a[2], a[4], a[3]};
  bool attributes = true;
  for (int i = 0; i < 5; ++i) attributes = attributes && have[i] >= t->NeedAttrib[i];
  return job && level && sex && attributes;
}

// ---------------------------------------------------------------- drawing

int ItemTemplateTable::SheetOf(int icon, int* frame) {
  // Icon 499 is frame 499 of sheet 1, icon 750 is frame 250 of sheet 2, and icon 1000 is frame 0
  // of sheet 3.
  if (icon < 500) {
    *frame = icon;
    return 1;
  }
  if (icon < 1000) {
    *frame = icon - 500;
    return 2;
  }
  *frame = icon - 1000;
  return 3;
}

// Draws background, icon and frames in that order, so the frames for a marked item and for one the
// character cannot use lie on top. Returns false, with nothing drawn, while the icon sheet has no
// sprite.
bool ItemTemplateTable::DrawCell(const ItemTemplate* t, int x, int y, int drawMode, int width, int height,
                                 bool marked) {
  int frame = 0;
  int sheet = SheetOf(t->ItemIcon, &frame);
  SpriteHandle* handles[3] = {&iconSheet1, &iconSheet2, &iconSheet3};
  SpriteResource* s = handles[sheet - 1]->Get();
  if (!s || !s->GetSprite()) return false;
  DrawFrameRect(x, y, x + width, y + height, 0, 255, true, 0);
  s->DrawFrame(frame, x, y, drawMode, 0);
  DrawSelectFrame(x, y, 6, 255);
  if (marked) DrawSelectFrame(x, y, 1, 255);
  if (!ItemTemplate::IsJobAllowed(t)) DrawSelectFrame(x, y, 2, 255);
  return true;
}

// Draws nothing but the icon: no background, no frames and no test of whether the character may
// use the item.
void ItemTemplateTable::DrawIconTinted(uint16_t id, int x, int y, int red, int green, int blue) {
  const ItemTemplate* t = Find(id);
  if (!t) return;
  int frame = 0;
  int sheet = SheetOf(t->ItemIcon, &frame);
  SpriteHandle* handles[3] = {&iconSheet1, &iconSheet2, &iconSheet3};
  SpriteResource* s = handles[sheet - 1]->Get();
  if (s && s->GetSprite()) s->DrawFrame(frame, x, y, 256, 0, 0, red, green, blue);
}

// Qualities other than 3, 4 and 8 have no glow and give none, which the callers test before
// drawing.
IconAnimation* ItemTemplateTable::GlowOf(const ItemTemplate* t) {
  switch (t->ItemColor) {
    case 3: return &glowBlue;
    case 4: return &glowPurple;
    case 8: return &glowRed;
    default: return nullptr;
  }
}

void ItemTemplateTable::DrawHint(uint16_t id, int x, int y) {
  if (HudHintsTemplate(id)) hintSpin.Draw(x, y);
}

void ItemTemplateTable::DrawIcon(uint16_t id, int x, int y, int drawMode, int width, int height, bool glow,
                                 bool cooldown, bool marked) {
  const ItemTemplate* t = Find(id);
  if (!t) return;
  DrawCell(t, x, y, drawMode, width, height, marked);
  // The sign is tested first because -1 stands for no group. The cooldown picture itself comes
  // from a service that may not be set, and then just the frame shows.
  if (cooldown && t->DelayType >= 0 && GroupCoolingDown(t->DelayType)) {
    DrawSelectFrame(x, y, 1, 255);
    if (GetDataServices().drawCharacterCooldown)
      GetDataServices().drawCharacterCooldown(static_cast<uint8_t>(t->DelayType), x, y, width, height);
  }
  if (glow)
    if (IconAnimation* a = GlowOf(t)) a->Draw(x, y);
  DrawHint(id, x, y);
}

// Like DrawIcon, but for items with a star grade and without the cooldown. From grade 11 on the
// yellow glow replaces the quality's glow; the star effects do not depend on the glow argument.
// Grade 12 with glow on shows the yellow glow and starEffect1, grade 19 the yellow glow and
// starEffect2.
void ItemTemplateTable::DrawIconEx(uint16_t id, int x, int y, int drawMode, int width, int height, int starGrade,
                                   bool glow, bool marked) {
  const ItemTemplate* t = Find(id);
  if (!t) return;
  DrawCell(t, x, y, drawMode, width, height, marked);
  if (glow)
    if (IconAnimation* a = starGrade >= 11 ? &glowYellow : GlowOf(t)) a->Draw(x, y);
  if (starGrade >= 9 && starGrade <= 18) starEffect1.Draw(x, y);
  if (starGrade >= 19) starEffect2.Draw(x, y);
  DrawHint(id, x, y);
}

void IconAnimation::Create(const char* spr, const char* act) {
  sprite.Load(spr, false);
  action = CreateActionPlayer(act);
  if (action) action->SetAction("action");
}

void IconAnimation::Draw(int x, int y) {
  SpriteResource* s = sprite.Get();
  if (!s) return;
  s->DrawFrame(action ? action->frame : 0, x, y, 256, 0);
  // Update runs once per draw, after the current frame was shown. The icons share one animation,
  // so every icon drawn with it moves it on.
  if (action) action->Update();
}

void IconAnimation::Free() {
  FreeActionPlayer(action);
  action = nullptr;
  sprite.Release();
}

void ItemNameColour(int index, int* red, int* green, int* blue) {
  static const int kColours[10][3] = {{255, 255, 255}, {255, 126, 0}, {0, 255, 95}, {0, 208, 255}, {255, 0, 160},
                                      {128, 128, 120}, {0, 0, 0},     {0, 0, 0},    {255, 0, 0},   {0, 255, 255}};
  // An index outside the table falls back to row 6, which is black.
  const int* c = index >= 0 && index < 10 ? kColours[index] : kColours[6];
  *red = c[0];
  *green = c[1];
  *blue = c[2];
}

// ---------------------------------------------------------------- suits

void SuitTable::Load(const char* path) {
  // Suit names and bonus texts are part of kept tooltip texts, while their key does not hold the
  // suits' contents.
  ForgetItemTipTexts();
  // An existing array is kept, so loading another file adds to the suits already there.
  if (!suits) suits = PtrArray::Create();
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    auto* s = static_cast<Suit*>(MemAlloc(sizeof(Suit)));
    if (!s) break;
    s->bonuses = PtrArray::Create();
    // Entries are read by position, not by key: id, part count, name, text, then the parts, then
    // the bonuses. With 5 parts, entries 4 to 8 are the parts and the bonuses begin at entry 9.
    s->id = std::atoi(IniFile::GetValueAt(ini, 0, "0"));
    s->partCount = std::atoi(IniFile::GetValueAt(ini, 1, "0"));
    // Names and texts longer than their fields are cut.
    std::snprintf(s->name, sizeof s->name, "%s", IniFile::GetValueAt(ini, 2, ""));
    std::snprintf(s->text, sizeof s->text, "%s", IniFile::GetValueAt(ini, 3, ""));
    // A negative count is taken as 0, so the bonuses begin at entry 4 at the earliest. At most 16
    // parts are stored, but a larger count still moves the start of the bonuses.
    int parts = s->partCount < 0 ? 0 : s->partCount;
    for (int p = 0; p < parts && p < 16; ++p) s->parts[p] = std::atoi(IniFile::GetValueAt(ini, 4 + p, "0"));
    for (int v = 4 + parts; v < ini->entryCount; ++v) {
      auto* b = static_cast<SuitBonus*>(MemAlloc(sizeof(SuitBonus)));
      if (!b) break;
      int needed = 0;
      // A bonus such as "3-text" needs 3 worn pieces. The width 255 leaves room for the terminator
      // in the 256-byte field, and the text ends at the first white space.
      std::sscanf(IniFile::GetValueAt(ini, v, ""), "%d-%255s", &needed, b->text);
      b->needed = static_cast<uint8_t>(needed);
      PtrArray::Add(s->bonuses, b);
    }
    PtrArray::Add(suits, s);
    PtrArray::Sort(suits, CompareSuits);
  }
  IniFile::Close(ini);
}

const Suit* SuitTable::Find(int suitId) const {
  void** slot = suits ? PtrArray::Find(suits, &suitId, CompareSuitKey) : nullptr;
  return slot ? static_cast<const Suit*>(*slot) : nullptr;
}

void SuitTable::Free() {
  for (int i = 0; suits && i < suits->count; ++i) {
    auto* s = static_cast<Suit*>(suits->items[i]);
    for (int b = 0; b < s->bonuses->count; ++b) MemFree(s->bonuses->items[b]);
    PtrArray::Free(s->bonuses);
    MemFree(s);
  }
  PtrArray::Free(suits);
  suits = nullptr;
}

// Counts worn places, not different parts: two copies of one piece in two places count as 2.
// Without a suit or a character the result is 0.
int Suit::CountEquipped(const Suit* suit) {
  const ItemList* worn = g_character ? g_character->activeList : nullptr;
  if (!suit || !worn) return 0;
  int n = 0;
  for (const Item* item : worn->m_equip)
    if (item && item->m_template && item->m_template->GroupID == suit->id) ++n;
  return n;
}
