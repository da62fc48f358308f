/*
 * Fills the "guancha" window with one player's name, rank, family and equipped items, built from
 * server messages and the map. OnItemPacket picks out the messages: sub 28 goes to ShowPlayer,
 * which replaces the previous view and creates the items, and the others go to SetItemDetail,
 * which completes an item already there. The summary therefore has to arrive before its details,
 * as a detail for another player or an empty place is dropped. playerId links the two steps and
 * Clear resets it. The draw and tip callbacks read the same items array, which owns its items.
 */
#include "client/src/windows/chat/ViewEquipMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"

DailyLog* g_privateMessageLog = nullptr;
bool g_privateMessageLogOn = false;

// ---------------------------------------------------------------- the equipment view

namespace {

constexpr int kCentred = 1;
// The order is tied to the messages: a record's place is the index here plus one, so "weapon" at
// index 4 is place 5. Reordering the names would show items in the wrong slots.
const char* const kPlaceNames[ViewEquipMenu::kPlaces] = {"head",   "body",   "hand", "shoes",     "weapon",
                                                         "ammo",   "neck",   "ring", "bangle",    "mantle",
                                                         "ride",   "shizhuang", "fabao1", "fabao2", "fly"};

ViewEquipMenu* Hud() { return g_mainMenu ? g_mainMenu->viewEquipMenu : nullptr; }

int PlaceOf(const ViewEquipMenu* w, const Component* c) {
  for (int i = 0; i < ViewEquipMenu::kPlaces; ++i)
    if (w->slots[i] == c) return i;
  return -1;
}

// The family name in a displayed family title "<name rank>": what lies after
// the first character and before the first blank, when 1 to 99 bytes long.
std::string FamilyOfTitle(const char* title) {
  if (!title || !title[0]) return std::string();
  const char* from = title + 1;
  const char* blank = std::strchr(from, ' ');
  if (!blank) return std::string();
  size_t n = static_cast<size_t>(blank - from);
  // For "<Wolves 3>" the text from 'W' up to the blank gives "Wolves". A title without a blank
  // gives an empty name, which ShowPlayer shows as no family.
  return n >= 1 && n <= 99 ? std::string(from, n) : std::string();
}

void SetText(Component* c, const char* text) {
  if (c) c->SetCaption(text, kCentred);
}

}  // namespace

int InspectionEnhanceSum(Item* const* items, int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i)
    if (items[i] && items[i]->m_attributes) sum += items[i]->m_attributes[0];
  return sum;
}

std::string InspectionBadgeName(int sex, int job) {
  static const char* const kJobs[5] = {"j", "x", "d", "y", "g"};
  // Sex 1 with job 3 gives "mb_static_md.spr". A sex other than 0 or 1, or a job outside 1 to 5,
  // leaves its letter out.
  return std::string("mb_static_") + (sex == 0 ? "w" : sex == 1 ? "m" : "") + (job >= 1 && job <= 5 ? kJobs[job - 1] : "") +
         ".spr";
}

std::string InspectionPortraitName(int sex, int job) {
  char name[48];
  // Sex 0 with job 2 gives "bt_tx_woman_2.spr". Unlike the badge, any sex other than 0 counts as a
  // man here, and the job number is not checked.
  std::snprintf(name, sizeof name, "bt_tx_%s_%d.spr", sex == 0 ? "woman" : "man", job);
  return name;
}

ViewEquipMenu* ViewEquipMenu::Create() {
  auto* w = new ViewEquipMenu();
  w->form = hud::FindForm("guancha");
  w->glow = new ActionSprite("Effect\\JIEMIAN.spr", "Effect\\JIEMIAN.ACT", "action", 0);
  Form* f = w->form;
  if (!f) return w;
  for (int i = 0; i < kPlaces; ++i) {
    Component* c = f->GetComponent(kPlaceNames[i]);
    // Stored even when null: a place whose component is missing is not drawn but can still hold an
    // item.
    w->slots[i] = c;
    if (!c) continue;
    c->SetDrawCallback(DrawSlot, w);
    c->SetTipCallback(SlotTip, w);
  }
  w->nameText = f->GetComponent("nametext");
  w->rankText = f->GetComponent("guanjietext");
  w->familyText = f->GetComponent("familytext");
  w->idText = f->GetComponent("idtext");
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  if (Component* c = f->GetComponent("infor")) c->SetDrawCallback(DrawBadge, w);
  if (Component* c = f->GetComponent("headico")) c->SetDrawCallback(DrawPortrait, w);
  return w;
}

void ViewEquipMenu::Destroy(ViewEquipMenu* w) {
  if (!w) return;
  w->Clear();
  delete w->glow;
  if (w->form) w->form->Close(true);
  // The form's callbacks carry this window as their user pointer, so they have to be released
  // before it is deleted.
  ReleaseFormHooks(w->form, w);
  delete w;
}

bool ViewEquipMenu::Update(int, int) {
  if (!GlowShown() || !glow) return false;
  return glow->Update();
}

void ViewEquipMenu::Clear() {
  for (Item*& item : items) {
    if (item) Item::Free(item);
    item = nullptr;
  }
  // With the id at 0, ItemOfDetail turns away any detail that arrives later and ViewedObject finds
  // nothing.
  playerId = 0;
  // Only the pointer is dropped; the object was found in the map and is not freed here.
  playerObject = nullptr;
}

int ViewEquipMenu::EnhanceSum() const { return InspectionEnhanceSum(items, kPlaces); }
std::string ViewEquipMenu::BadgeName() const { return InspectionBadgeName(sex, job); }
std::string ViewEquipMenu::PortraitName() const { return InspectionPortraitName(sex, job); }

MapObj* ViewEquipMenu::ViewedObject(uint32_t id) {
  ViewEquipMenu* w = Hud();
  // Id 0 is excluded because playerId is 0 while nobody is viewed, so it would otherwise match an
  // empty window.
  return w && id != 0 && w->playerId == id ? w->playerObject : nullptr;
}

bool ViewEquipMenu::OnItemPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 73) return false;
  const uint8_t sub = FrameSub(frame);
  switch (sub) {
    // Sub 62 is absent on purpose of routing: it reaches SetItemDetail through SetItemLevel
    // instead.
    case 28: case 30: case 57: case 67: case 69: case 71: case 87: case 101: case 105: case 110: case 113:
      break;
    default:
      return false;
  }
  ViewEquipMenu* w = Hud();
  // True means the message was taken, so a listed one counts as handled even when there is no
  // window to show it.
  if (!w) return true;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  if (sub == 28)
    w->ShowPlayer(p.bytes, p.size);
  else
    w->SetItemDetail(sub, p.bytes, p.size);
  return true;
}

void ViewEquipMenu::SetItemLevel(const uint8_t* payload, size_t size) {
  if (ViewEquipMenu* w = Hud()) w->SetItemDetail(62, payload, size);
}

void ViewEquipMenu::ShowPlayer(const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  const uint32_t id = p.U32(0);
  // The count is held to the records the message carries.
  size_t count = p.U8(4);
  const size_t carried = p.Left(kRecordsAt) / kRecordSize;
  if (count > carried) count = carried;
  SetText(nameText, p.Text(7, 32).c_str());
  Map* map = g_character ? g_character->map : nullptr;
  // The message itself carries name, job, sex and items; rank and family come from the player's
  // map object. When that is not found, both texts read as unknown and the items are still shown.
  auto* player = static_cast<MapObj_Player*>(map ? map->FindObject(1, id) : nullptr);
  if (player) {
    SetText(rankText, OfficeRankName(player->m_officeRank));
    std::string family = FamilyOfTitle(player->m_familyTitle);
    SetText(familyText, family.empty() ? "无" : family.c_str());
  } else {
    SetText(rankText, "未知");
    SetText(familyText, "未知");
  }
  job = p.U8(5);
  sex = p.U8(6);
  // The outside id scrambler is not loaded: the id shows as it is.
  char idCaption[16];
  std::snprintf(idCaption, sizeof idCaption, "%u", id);
  SetText(idText, idCaption);
  // Has to come before the two assignments below, since Clear also resets the player's id and
  // object.
  Clear();
  playerObject = player;
  playerId = id;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = kRecordsAt + k * kRecordSize;
    const uint8_t place = p.U8(at);
    const uint32_t templateId = p.U32(at + 1);
    // The template id has 32 bits in the message but is looked up with 16. Without the limit 65537
    // would be cut to 1 and show a different item.
    if (place < 1 || place > kPlaces || templateId > 0xFFFF) continue;
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(templateId));
    if (!t) continue;
    // A record holds the place at 0, the template id at 1, the two durability values at 5 and 7
    // and the count at 9. Attributes and the rest are set later by SetItemDetail.
    Item* item = Item::Create();
    item->m_serial = 0;
    item->m_count = p.U16(at + 9);
    item->m_templateId = templateId;
    item->m_place = place;
    item->m_dura = p.U16(at + 5);
    item->m_maxDura = p.U16(at + 7);
    item->m_template = t;
    // When two records name the same place the later one wins, and the earlier item is freed
    // instead of leaking.
    if (items[place - 1]) Item::Free(items[place - 1]);
    items[place - 1] = item;
  }
  if (form) form->Open(false);
}

Item* ViewEquipMenu::ItemOfDetail(const uint8_t* payload, size_t size, size_t placeAt) const {
  CharacterPayload p{payload, size};
  // Checks that the detail belongs to the player on view, so one that arrives late for a player
  // viewed before cannot alter the present items.
  if (playerId == 0 || p.U32(0) != playerId) return nullptr;
  const uint8_t place = p.U8(placeAt);
  return place >= 1 && place <= kPlaces ? items[place - 1] : nullptr;
}

void ViewEquipMenu::SetItemDetail(uint8_t sub, const uint8_t* payload, size_t size) {
  CharacterPayload p{payload, size};
  // Subs 30 and 57 keep the place at byte 4 with their data from 5; the others keep it at 8 with
  // data from 9.
  Item* item = ItemOfDetail(payload, size, sub == 30 || sub == 57 ? 4 : 8);
  if (!item) return;
  switch (sub) {
    case 30: {
      uint8_t block[kItemAttributeSize];
      p.Copy(5, block, sizeof block);
      block[43] = 0;
      item->SetAttributes(2, block);
      break;
    }
    case 57: {
      uint8_t record[kItemBindSize];
      p.Copy(5, record, sizeof record);
      item->SetBind(record, true);
      break;
    }
    case 67: {
      // The socket record's length, bounded by what the message holds.
      const uint32_t length = p.U32(9);
      const size_t present = p.Left(13);
      // The smaller of the stated and the present length is used: a record that claims 200 bytes
      // with 60 left in the message is read as 60.
      item->SetSockets(p.At(13), length < present ? length : present);
      break;
    }
    case 69:
      item->SetSpiritLevel(p.U8(9), p.U32(10), false);
      break;
    case 71: {
      uint8_t block[kAttributeBlockSize];
      p.Copy(9, block, sizeof block);
      item->SetRecord69(block);
      break;
    }
    case 87: {
      uint8_t record[33];
      p.Copy(9, record, sizeof record);
      item->SetRecord40(record);
      break;
    }
    case 101: {
      uint8_t record[kEngravingSize];
      p.Copy(9, record, sizeof record);
      item->SetRecord44(record);
      break;
    }
    case 105: {
      uint8_t record[24];
      p.Copy(9, record, sizeof record);
      item->SetExtraValues(record);
      item->m_hasExtraValues = 1;
      break;
    }
    case 110: {
      int32_t values[10];
      // Ten consecutive 32-bit values, from byte 9 to byte 48 of the payload.
      for (int k = 0; k < 10; ++k) values[k] = p.I32(9 + 4 * k);
      item->SetShenQiValues(values);
      break;
    }
    case 62:
      item->m_levelByte = p.U8(9);
      break;
    case 113:
      item->SetPullulate(p.I32(9));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- hooks

void ViewEquipMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ViewEquipMenu*>(user);
  const int n = PlaceOf(w, c);
  if (n >= 0 && w->items[n]) w->items[n]->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool ViewEquipMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ViewEquipMenu*>(user);
  const int n = PlaceOf(w, c);
  // An empty place reports that no tip was drawn.
  if (n < 0 || !w->items[n]) return false;
  w->items[n]->DrawTip(rightX, topY, 0);
  return true;
}

void ViewEquipMenu::DrawBadge(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<ViewEquipMenu*>(user);
  // The name is worked out from sex and job at each draw, so the badge follows a newly viewed
  // player without ShowPlayer having to reload it. The portrait works the same way.
  w->badge_.Load(w->BadgeName().c_str(), true);
  if (SpriteResource* s = w->badge_.Get()) s->DrawFrame(0, formX + c->x, formY + c->y, alpha, 0);
}

void ViewEquipMenu::DrawPortrait(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<ViewEquipMenu*>(user);
  w->portrait_.Load(w->PortraitName().c_str(), true);
  if (SpriteResource* s = w->portrait_.Get()) s->DrawFrame(0, formX + c->x, formY + c->y, alpha, 0);
  Component* infor = w->form ? w->form->GetComponent("infor") : nullptr;
  // Drawn from the portrait's callback but placed on the "infor" component, so the glow comes
  // after the portrait in this callback while sitting at the badge's position.
  if (w->GlowShown() && w->glow && infor) w->glow->Draw(formX + infor->x, formY + infor->y, alpha, 0, 1.0f);
}

void ViewEquipMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<ViewEquipMenu*>(user);
  // Closing also frees the items and forgets the player, so details still on their way are ignored
  // until the next ShowPlayer.
  w->Clear();
  if (w->form) w->form->Close(false);
}
