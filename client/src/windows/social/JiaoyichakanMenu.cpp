/*
 * Receives the frames of main 148 and keeps what they say about one character in the members; the
 * form hooks read those members back whenever a component is drawn or pointed at. OnPacket sends
 * subs 0 to 3 to ShowAttributes, AddItems, AddPets and AddSkills. Sub 0 first clears a character
 * already on show, so it has to come before the items, pets and skills of the new one. Each hook
 * receives the window as its user pointer and finds its slot by looking the component up in the
 * arrays filled by Create. Items and pet records belong to the window until Clear frees them.
 */
#include "client/src/windows/social/JiaoyichakanMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/social/SocialTables.h"

namespace {

constexpr int kCentred = 1;
constexpr uint8_t kMain = 148;
constexpr uint8_t kBagPlace = 245;
// Tested for bag items alone: AddItems skips an item of this type in the bag but would still
// accept it in an equipment place.
constexpr int kUntakenType = 49;
// Four bytes more than the offset of the last field ShowAttributes reads, 168.
constexpr size_t kAttributePageSize = 172;
const char* const kPlaceNames[JiaoyichakanMenu::kPlaces] = {
    "head", "body", "hand", "shoes", "weapon", "ammo", "neck", "ring", "bangle", "mantle", "ride", "shizhuang",
    "fabao1", "fabao2", "fly"};

// One hook serves a whole row of components, so this search tells it which one it was called for.
// The index also addresses the data, as places[n] goes with equipment[n]; -1 means the component
// is not in the list.
template <typename T>
int IndexIn(T* const* list, int count, const T* c) {
  for (int i = 0; i < count; ++i)
    if (list[i] == c) return i;
  return -1;
}

// 1234567 as "1,234,567".
std::string WithSeparators(uint32_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before digit i when the digits left, i included, are a multiple of three. The
    // test on i stops a leading comma: for "123456" six digits are left at i = 0, which would
    // otherwise give ",123,456".
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void DrawFrame0(SpriteHandle& h, const char* name, int x, int y, int alpha) {
  h.Load(name, true);
  if (SpriteResource* s = h.Get()) s->DrawFrame(0, x, y, alpha, 0);
}

}  // namespace

// The glow, bag and pet array are made before the form is looked up, so packets can still be
// stored if the form is missing. Components that are not found stay null in their arrays and get
// no hooks.
JiaoyichakanMenu* JiaoyichakanMenu::Create() {
  auto* w = new JiaoyichakanMenu();
  w->glow = new ActionSprite("Effect\\JIEMIAN.spr", "Effect\\JIEMIAN.ACT", "action", 0);
  w->bag = ItemSlots::Create(kBagSlots, true);
  w->pets = PtrArray::Create();
  w->form = hud::FindForm("jiaoyichakan");
  Form* f = w->form;
  if (!f) return w;
  char name[32];
  for (int i = 0; i < kPlaces; ++i) {
    Component* c = w->places[i] = f->GetComponent(kPlaceNames[i]);
    if (!c) continue;
    c->SetDrawCallback(DrawPlace, w);
    c->SetTipCallback(PlaceTip, w);
  }
  // Components are named from 1 while the arrays start at 0: cell "42" is cells[41]. The skill
  // names below follow the same pattern, "skill11" to "skill16" for skillSlots_[0] to [5].
  for (int n = 1; n <= kCells; ++n) {
    std::snprintf(name, sizeof name, "%d", n);
    Component* c = w->cells[n - 1] = f->GetComponent(name);
    if (!c) continue;
    c->SetDrawCallback(DrawCell, w);
    c->SetTipCallback(CellTip, w);
  }
  Component* normal[kPages] = {};
  Component* selected[kPages] = {};
  // Each page has two components, "bpage1a" for the normal look and "bpage1b" for the selected
  // one. PageChanged stores the chosen index in page, from which SlotOfCell works out the bag
  // slots.
  for (int p = 0; p < kPages; ++p) {
    std::snprintf(name, sizeof name, "bpage%da", p + 1);
    normal[p] = f->GetComponent(name);
    std::snprintf(name, sizeof name, "bpage%db", p + 1);
    selected[p] = f->GetComponent(name);
  }
  w->pageTabs = new PageGroup(kPages, normal, selected);
  w->pageTabs->SetCallback(PageChanged, w);
  w->pageTabs->Select(0, false);
  for (int n = 1; n <= kSkills; ++n) {
    std::snprintf(name, sizeof name, "skill1%d", n);
    Component* c = w->skillSlots_[n - 1] = f->GetComponent(name);
    if (!c) continue;
    c->SetDrawCallback(DrawSkill, w);
    c->SetTipCallback(SkillTip, w);
  }
  for (int n = 1; n <= kPetSlots; ++n) {
    std::snprintf(name, sizeof name, "name%d", n);
    Component* c = w->petSlots_[n - 1] = f->GetComponent(name);
    if (!c) continue;
    c->SetDrawCallback(DrawPet, w);
    c->SetTipCallback(PetTip, w);
  }
  if (Component* c = f->GetComponent("headico")) c->SetDrawCallback(DrawPortrait, w);
  if (Component* c = f->GetComponent("infor")) c->SetDrawCallback(DrawBadge, w);
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  // The bars get the addresses of fields inside the window, so Destroy frees them before it
  // deletes the window. For hp and mp the same field serves as both arguments, as just one value
  // of each is kept; experience has its own maximum.
  if ((w->hpBar = CreateProgressBar(f, "hp", MakeColor(255, 0, 0), false))) w->hpBar->Bind(&w->hp, &w->hp);
  if ((w->mpBar = CreateProgressBar(f, "mp", MakeColor(0, 0, 255), false))) w->mpBar->Bind(&w->mp, &w->mp);
  if ((w->expBar = CreateProgressBar(f, "exp", MakeColor(255, 0, 0), false))) w->expBar->Bind(&w->expMax, &w->exp);
  return w;
}

// Clear has to run first: it still needs the form, the bag and the pet array, and it frees the
// items and records they hold. The form hooks carry this window as user pointer, so they are
// released before it is deleted.
void JiaoyichakanMenu::Destroy(JiaoyichakanMenu* w) {
  if (!w) return;
  Clear(w);
  for (ProgressBar* b : {w->hpBar, w->mpBar, w->expBar})
    if (b) b->Free();
  delete w->glow;
  delete w->pageTabs;
  ItemSlots::Free(w->bag);
  PtrArray::Free(w->pets);
  ReleaseFormHooks(w->form, w);
  delete w;
}

// Used for closing, for destruction and before a new character is shown, so it may run on a window
// that is already empty. The containers themselves stay allocated for the next character.
void JiaoyichakanMenu::Clear(JiaoyichakanMenu* w) {
  if (!w) return;
  if (w->form) w->form->Close(true);
  w->shown = w->unlockedCells = w->unlockedPets = 0;
  w->job = w->sex = 0;
  w->hp = w->mp = w->exp = w->expMax = 0;
  w->page = 0;
  // The array stores plain pointers, so the records made by AddPets must be deleted here before
  // the array forgets them.
  for (int i = 0; i < w->pets->count; ++i) delete[] static_cast<uint8_t*>(w->pets->items[i]);
  PtrArray::Clear(w->pets);
  // Items are freed while the bag still lists them; the Clear that follows drops the pointers,
  // which must not be used in between.
  for (int i = 0; i < w->bag->GetCount(); ++i) Item::Free(w->bag->GetAt(i));
  w->bag->Clear();
  for (Item*& item : w->equipment) {
    if (item) Item::Free(item);
    item = nullptr;
  }
  w->skills.clear();
}

bool JiaoyichakanMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame) return false;
  if (FrameMain(frame) != kMain || FrameSub(frame) > 3) return false;
  // A size of 0 means the caller did not give one, so the length is taken from the frame header
  // plus the header itself.
  if (!size) size = kFrameHeaderSize + FrameLength(frame);
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 0:
      // A new inspection replaces the one on show; the items, pets and
      // skills that follow it are kept.
      if (shown || (form && form->open)) Clear(this);
      ShowAttributes(p.bytes, p.size);
      break;
    case 1:
      AddItems(p.bytes, p.size);
      break;
    case 2:
      AddPets(p.bytes, p.size);
      break;
    default:
      AddSkills(p.bytes, p.size);
      break;
  }
  return true;
}

// Without an attribute page on show, or with an enhancement sum below kGlowSum, the animation
// stands still.
void JiaoyichakanMenu::Update(int, int) {
  if (GlowShown() && glow) glow->Update();
}

int JiaoyichakanMenu::EnhanceSum() const { return InspectionEnhanceSum(equipment, kPlaces); }

// The bag is not indexed by slot number: IndexOfSlot turns the slot into a list position first.
// The range test rejects slots outside 0 to 251, and callers take null as an empty cell.
Item* JiaoyichakanMenu::BagItem(int slot) const {
  return slot >= 0 && slot < kBagSlots ? bag->GetAt(bag->IndexOfSlot(slot)) : nullptr;
}

// The pointer stays owned by the pet array and is valid until Clear. The index is the order of
// arrival.
const uint8_t* JiaoyichakanMenu::Pet(int slot) const {
  return slot >= 0 && slot < pets->count ? static_cast<const uint8_t*>(pets->items[slot]) : nullptr;
}

// The result points into the skills vector, so it must not be kept across AddSkills or Clear,
// which can move or remove the entries.
const LearnedSkill* JiaoyichakanMenu::FindSkill(uint16_t id) const {
  for (const LearnedSkill& s : skills)
    if (s.skillId == id) return &s;
  return nullptr;
}

void JiaoyichakanMenu::Caption(const char* component, const char* text) {
  if (Component* c = form ? form->GetComponent(component) : nullptr) c->SetCaption(text, kCentred);
}

// Reads the page by fixed byte offsets. Most values go straight into captions; those the hooks and
// bars need later, such as job, sex, hp and the unlocked counts, are also kept in members.
void JiaoyichakanMenu::ShowAttributes(const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  // The 64-bit parameter holds both kinds of field unchanged: an unsigned 3000000000 stays
  // positive and a signed -5 stays negative.
  auto number = [&](const char* component, int64_t value) { Caption(component, std::to_string(value).c_str()); };
  Caption("name", p.Text(0, 20).c_str());
  number("id2", p.U32(20));
  job = p.U8(24);
  Caption("zy", JobName(job));
  Caption("country", CountryName(p.U8(25)));
  number("lv", p.U8(26));
  Caption("money", WithSeparators(p.U32(27)).c_str());
  sex = p.U8(31);
  number("gx", p.I32(32));
  number("PK", p.I32(36));
  unlockedCells = p.U32(40);
  unlockedPets = p.U32(44);
  static const char* const kBase[6] = {"str", "con", "ing", "dex", "wis", "point"};
  // Six 16-bit values in a row: "str" is at 48, "con" at 50 and "point" at 58, so the next field
  // starts at 60.
  for (int k = 0; k < 6; ++k) number(kBase[k], p.U16(48 + 2 * k));
  static const struct {
    const char* name;
    size_t at;
  } kValues[] = {{"atkw", 60}, {"defw", 64},  {"ppw", 72},   {"dpw", 76},   {"jin", 88},   {"mu", 92},  {"shui", 96},
                 {"huo", 100}, {"tu", 104},   {"atkn", 108}, {"defn", 112}, {"apn", 116},  {"ppn", 120}};
  for (const auto& v : kValues) number(v.name, p.I32(v.at));
  hp = p.U32(156);
  mp = p.U32(160);
  exp = p.U32(164);
  expMax = p.U32(168);
  static_assert(kAttributePageSize == 172, "the page ends with the experience maximum");
  // Set once all fields are in place; it lets the badge and the glow appear and makes the next
  // attribute page clear this one.
  shown = 1;
  if (form) form->Open(false);
}

void JiaoyichakanMenu::AddItems(const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  // The count is held to the records the message carries.
  size_t count = p.U32(0);
  // The records start after the four-byte count, and the division drops an incomplete last one. A
  // count of 10 with room for three whole records becomes 3.
  const size_t carried = p.Left(4) / kWireItemSize;
  if (count > carried) count = carried;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* record = p.At(4 + k * kWireItemSize);
    const uint32_t templateId = GetU32(record + 5);
    // Ids above 0xFFFF are rejected before the cast, which would otherwise cut 65537 down to 1 and
    // find another template.
    const ItemTemplate* t = templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(templateId)) : nullptr;
    if (!t) continue;
    const uint8_t place = record[4];
    const uint16_t slot = GetU16(record + 31);
    // Places 1 to 15 are equipment and map to equipment[0] to [14]. Anything else must be the bag
    // place with a slot below 252, or the record is skipped.
    const bool worn = place >= 1 && place <= kPlaces;
    if (!worn && (place != kBagPlace || t->Type == kUntakenType || slot >= kBagSlots)) continue;
    Item* item = Item::Create();
    item->ReadWire(record, kWireItemSize);
    item->m_template = t;
    if (worn) {
      // A second item for the same place replaces the first, which is freed here because nothing
      // else would hold it.
      if (equipment[place - 1]) Item::Free(equipment[place - 1]);
      equipment[place - 1] = item;
      continue;
    }
    // A second item for a taken slot replaces the first.
    if (Item* old = BagItem(slot)) {
      bag->Remove(old);
      Item::Free(old);
    }
    bag->Add(item);
  }
}

// Appends to the pets already held, so a further message continues the list instead of replacing
// it. The count is limited to whole records, as in AddItems.
void JiaoyichakanMenu::AddPets(const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  size_t count = p.U32(0);
  const size_t carried = p.Left(4) / kSlaveRecordSize;
  if (count > carried) count = carried;
  for (size_t k = 0; k < count; ++k) {
    // Each record is copied to its own block, so it does not depend on the frame after the call;
    // Clear deletes it.
    auto* record = new uint8_t[kSlaveRecordSize];
    std::memcpy(record, p.At(4 + k * kSlaveRecordSize), kSlaveRecordSize);
    PtrArray::Add(pets, record);
  }
}

// Reads at most six records after the first four bytes, whose value is not used, and stops at the
// first that is not whole. A skill id already present is skipped, so the first record wins.
void JiaoyichakanMenu::AddSkills(const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  for (int k = 0; k < kSkills; ++k) {
    const size_t at = 4 + k * kLearnedSkillSize;
    if (p.Left(at) < kLearnedSkillSize) break;
    LearnedSkill s = DecodeLearnedSkill(p.At(at));
    if (FindSkill(s.skillId)) continue;
    // Inserting at the upper bound keeps the vector sorted by skill id whatever order the records
    // come in.
    skills.insert(std::upper_bound(skills.begin(), skills.end(), s,
                                   [](const LearnedSkill& a, const LearnedSkill& b) { return a.skillId < b.skillId; }),
                  s);
  }
}

// ---------------------------------------------------------------- hooks

void JiaoyichakanMenu::DrawPlace(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->places, kPlaces, c);
  if (n >= 0 && w->equipment[n]) w->equipment[n]->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool JiaoyichakanMenu::PlaceTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->places, kPlaces, c);
  if (n < 0 || !w->equipment[n]) return false;
  w->equipment[n]->DrawTip(rightX, topY, 0);
  return true;
}

void JiaoyichakanMenu::DrawCell(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->cells, kCells, c);
  if (n < 0) return;
  const int x = formX + c->x, y = formY + c->y;
  // Cell numbers start at 1: the fifth cell on page 2 shows slot 2 * 42 + 5 - 1 = 88.
  const int slot = w->SlotOfCell(n + 1);
  Item* item = w->BagItem(slot);
  if (!item) {
    // The lock is drawn for empty slots alone, so an item in a slot past the unlocked count still
    // shows. Widening to 64 bits compares the signed slot with the unsigned count without turning
    // either into another value.
    if (slot >= static_cast<int64_t>(w->unlockedCells)) DrawFrame0(w->lock_, "BT_BAG_LOCK.spr", x, y, alpha);
    return;
  }
  item->DrawIcon(x, y, 256, 32, 32, false);
  DrawCellTexts(item, x, y, item->m_count);
}

bool JiaoyichakanMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->cells, kCells, c);
  Item* item = n >= 0 ? w->BagItem(w->SlotOfCell(n + 1)) : nullptr;
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void JiaoyichakanMenu::DrawSkill(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->skillSlots_, kSkills, c);
  // The six positions stand for the fixed ids 8001 to 8006. With n = -1 the id would be 8000, but
  // the test on n below keeps it from being looked up.
  const uint16_t id = static_cast<uint16_t>(8001 + n);
  const SkillRecord* r = n >= 0 ? ::FindSkill(g_skillTable, id) : nullptr;
  if (!r) return;
  const int x = formX + c->x, y = formY + c->y;
  DrawSkillIcon(r, x, y, alpha, 0, 0, 0, nullptr, 0);
  DrawFrame0(w->skillFrame_, "MB_SKILL_GAI.spr", x - 2, y - 2, alpha);
  if (g_smallFont) {
    // The icon comes from the skill table and not from the packet, so a skill the character lacks
    // is still drawn, with progress 0.
    const LearnedSkill* learned = w->FindSkill(id);
    Font::SetColor(g_smallFont, 216, 200, 136);  // 0xDE51 in 5-6-5
    DrawText(g_smallFont, x + 22, y + 28, 0, "%d", learned ? static_cast<int>(learned->progress) : 0);
  }
}

bool JiaoyichakanMenu::SkillTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->skillSlots_, kSkills, c);
  const uint16_t id = static_cast<uint16_t>(8001 + n);
  const SkillRecord* r = n >= 0 ? ::FindSkill(g_skillTable, id) : nullptr;
  if (!r) return false;
  const LearnedSkill* learned = w->FindSkill(id);
  // An unlearned skill also gets a tooltip, built with owner -1 and progress 0.
  BuildSkillTooltip(r, rightX, topY, learned ? learned->owner : -1, learned ? learned->progress : 0, 0,
                    learned ? 1 : 0, 0);
  return false;
}

void JiaoyichakanMenu::DrawPet(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->petSlots_, kPetSlots, c);
  if (n < 0) return;
  const int x = formX + c->x, y = formY + c->y;
  // Unlike the bag cells, the lock goes first here: a pet beyond the unlocked count is hidden, and
  // PetTip applies the same limit.
  if (n >= static_cast<int64_t>(w->unlockedPets)) {
    DrawFrame0(w->lock_, "BT_BAG_LOCK.spr", x, y, alpha);
    return;
  }
  const uint8_t* pet = w->Pet(n);
  const MonTemplate* t = pet && g_monBase ? g_monBase->Find(static_cast<int32_t>(SlaveRecordTemplate(pet))) : nullptr;
  if (!t) return;
  w->petIcons_.Load("bt_human_f_mon.spr", true);
  SpriteResource* s = w->petIcons_.Get();
  // The template's skin is the frame number in the icon sprite, so it is checked against the frame
  // count before drawing.
  if (s && t->skin >= 0 && t->skin < s->GetFrameCount()) s->DrawFrame(t->skin, x, y, alpha, 0);
}

bool JiaoyichakanMenu::PetTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  const int n = IndexIn(w->petSlots_, kPetSlots, c);
  const uint8_t* pet = n >= 0 && n < static_cast<int64_t>(w->unlockedPets) ? w->Pet(n) : nullptr;
  if (!pet) return false;
  char text[1024] = {};
  BuildSlaveTooltip(pet, text, sizeof text);
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

void JiaoyichakanMenu::DrawPortrait(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  DrawFrame0(w->portrait_, InspectionPortraitName(w->sex, w->job).c_str(), formX + c->x, formY + c->y, alpha);
  // The glow is drawn from the portrait's hook but placed at the "infor" component, the one that
  // also carries the badge.
  Component* infor = w->form ? w->form->GetComponent("infor") : nullptr;
  if (infor && w->glow && w->EnhanceSum() >= kGlowSum)
    w->glow->Draw(formX + infor->x, formY + infor->y, alpha, 0, 1.0f);
}

void JiaoyichakanMenu::DrawBadge(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<JiaoyichakanMenu*>(user);
  if (w->shown) DrawFrame0(w->badge_, InspectionBadgeName(w->sex, w->job).c_str(), formX + c->x, formY + c->y, alpha);
}

void JiaoyichakanMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) Clear(static_cast<JiaoyichakanMenu*>(user));
}

void JiaoyichakanMenu::PageChanged(int n, void* user) { static_cast<JiaoyichakanMenu*>(user)->page = n; }
