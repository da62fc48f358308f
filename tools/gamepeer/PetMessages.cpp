/*
 * Builds the bodies of the pet replies, reads the client's pet requests and plays the server's
 * side of the pet scene. A frame enters Handle, which first takes the hero's position from it and
 * then tries the chat word, the binding requests and the requests of main 78. Give fills pets_,
 * the list that later requests look up and change, so until it has run Find returns null. Update
 * resends a changed pet as a whole record, while Appear puts a summoned pet on the map at the
 * tracked position. OnItemUse is a separate entry for potions and relies on the battle flag that
 * Handle sets.
 */
#include "tools/gamepeer/PetMessages.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {

namespace {
// The buffer must already have its full size: nothing here grows the vector or checks that the two
// bytes at this offset lie inside it.
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) { PutU16(b->data() + at, v); }
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { PutU32(b->data() + at, v); }
}  // namespace

// Fields go to absolute offsets in a zeroed buffer, so bytes without a field, such as 110 to 113,
// stay zero and the size does not depend on the name or the skill lists. A field added here must
// take free bytes, or it overwrites a neighbour.
std::vector<uint8_t> PetRecordBytes(const PetRecord& r) {
  std::vector<uint8_t> b(376, 0);
  Put32(&b, 4, r.id);
  Put16(&b, 8, r.typeId);
  b[10] = r.inBattle;
  Put16(&b, 11, r.level);
  b[13] = r.phase;
  Put32(&b, 14, r.exp);
  Put32(&b, 18, r.nextExp);
  Put16(&b, 22, static_cast<uint16_t>(r.lifespan));
  // The name owns bytes 24 to 43. Copying at most 19 bytes leaves byte 43 zero, which ends the
  // text before hp starts at 44.
  for (size_t i = 0; i < r.name.size() && i < 19; ++i) b[24 + i] = static_cast<uint8_t>(r.name[i]);
  Put32(&b, 44, static_cast<uint32_t>(r.hp));
  Put32(&b, 48, static_cast<uint32_t>(r.mp));
  Put16(&b, 52, r.growth);
  for (int i = 0; i < 8; ++i) Put16(&b, 54 + 2 * i, r.aptitudes[i]);
  for (int i = 0; i < 10; ++i) Put32(&b, 70 + 4 * i, static_cast<uint32_t>(r.combat[i]));
  for (int i = 0; i < 6; ++i) Put16(&b, 114 + 2 * i, r.attributes[i]);
  Put32(&b, 126, static_cast<uint32_t>(r.yinYangAttack));
  Put32(&b, 130, static_cast<uint32_t>(r.yinYangDefence));
  Put16(&b, 154, r.ignoreDefence);
  b[242] = static_cast<uint8_t>(r.skills.size());
  for (size_t i = 0; i < r.skills.size() && i < 9; ++i) Put16(&b, 243 + 2 * i, r.skills[i]);
  b[261] = static_cast<uint8_t>(r.autoSkills.size());
  for (size_t i = 0; i < r.autoSkills.size() && i < 9; ++i) Put16(&b, 262 + 2 * i, r.autoSkills[i]);
  b[288] = r.location;
  b[289] = r.baby;
  for (int i = 0; i < 6; ++i) b[290 + i] = r.strengthen[i];
  Put32(&b, 296, r.unlockedSlots);
  for (int i = 0; i < 4; ++i) Put32(&b, 300 + 4 * i, r.equip[i]);
  for (int i = 0; i < 4; ++i) b[316 + i] = r.equipStars[i];
  Put32(&b, 320, r.bloodline);
  Put32(&b, 325, r.trigram);
  Put32(&b, 329, static_cast<uint32_t>(r.trigramValue));
  b[333] = r.inFormation;
  Put32(&b, 334, r.bindKind);
  Put32(&b, 338, static_cast<uint32_t>(r.unbindSeconds));
  Put32(&b, 342, r.unbindEnd);
  Put32(&b, 346, r.restriction);
  Put32(&b, 354, r.food);
  Put32(&b, 358, r.loyalty);
  b[362] = r.loyaltyGrade;
  Put32(&b, 363, r.busy);
  b[367] = r.possession;
  uint32_t power;
  // The bit pattern of the float is sent, not its rounded value: 1.0f goes out as 0x3F800000,
  // where a cast would give 1.
  std::memcpy(&power, &r.possessionPower, sizeof power);
  Put32(&b, 368, power);
  Put32(&b, 372, r.possessionValue);
  return b;
}

// The fixed-size record makes the body 382 bytes: 1 + 376 + 4 + 1.
std::vector<uint8_t> PetArrivalBody(uint8_t destination, const PetRecord& r, uint32_t appearance, uint8_t open) {
  std::vector<uint8_t> b;
  body::U8(&b, destination);
  const std::vector<uint8_t> record = PetRecordBytes(r);
  b.insert(b.end(), record.begin(), record.end());
  body::U32(&b, appearance);
  body::U8(&b, open);
  return b;
}

std::vector<uint8_t> PetCapacityBody(uint8_t kind, uint8_t capacity) { return {kind, capacity}; }

// Accepts only the listed subs with at least the 4-byte pet id. A body too short for its sub's own
// fields still counts as a request, with those fields left at their defaults; out is written only
// on success.
bool ReadPetRequest(const Frame& f, PetRequest* out) {
  if (f.main != 78 || f.body.size() < 4) return false;
  static const uint8_t kSubs[] = {14, 15, 25, 28, 31, 32, 40, 42, 44, 45, 50, 73, 74};
  bool known = false;
  for (uint8_t s : kSubs) known = known || s == f.sub;
  if (!known) return false;
  PetRequest r;
  const uint8_t* b = f.body.data();
  const size_t n = f.body.size();
  r.sub = f.sub;
  r.petId = GetU32(b);
  r.bodySize = n;
  // Needs the id and the full 20-byte name field, 24 bytes in all. strnlen stops at the first
  // zero, or at 20 when the field has none.
  if (f.sub == 31 && n >= 24) r.name.assign(reinterpret_cast<const char*>(b + 4), strnlen(reinterpret_cast<const char*>(b + 4), 20));
  if (f.sub == 44 && n >= 14)
    for (int i = 0; i < 5; ++i) r.points[i] = GetU16(b + 4 + 2 * i);
  if ((f.sub == 40 || f.sub == 42) && n >= 6) r.skillId = GetU16(b + 4);
  if (f.sub == 40 && n >= 7) r.on = b[6];
  if (f.sub == 73 && n >= 8) r.serial = GetU32(b + 4);
  // The slot byte comes before the serial here, so the serial starts at 5 and not at 4 as in sub
  // 73.
  if (f.sub == 74 && n >= 9) r.slot = b[4], r.serial = GetU32(b + 5);
  *out = r;
  return true;
}

std::vector<PetRecord> PetScene::SamplePets(uint32_t heroId) {
  std::vector<PetRecord> pets(3);
  const char* names[3] = {"小狐", "小凤", "小龟"};
  const uint16_t types[3] = {3100, 3101, 3102};
  for (size_t i = 0; i < 3; ++i) {
    PetRecord& p = pets[i];
    // The pet's number sits in the top four bits above the low 28 bits of the hero's id, which
    // keeps the three ids distinct: hero 1001 (0x3E9) gets 0x100003E9, 0x200003E9 and 0x300003E9.
    p.id = (static_cast<uint32_t>(i + 1) << 28) | (heroId & 0x0FFFFFFF);
    p.typeId = types[i];
    p.name = names[i];
    // Gives levels 20, 50 and 80; the third is raised to 85 below.
    p.level = static_cast<uint16_t>(20 + 30 * i);
    p.phase = static_cast<uint8_t>(i);
    p.growth = static_cast<uint16_t>(45 + 20 * i);
    p.bloodline = static_cast<uint32_t>(i);
    p.trigram = static_cast<uint32_t>(2 * i);
    p.trigramValue = static_cast<int32_t>(10 * i);
    p.hp = 300 + 200 * static_cast<int32_t>(i), p.mp = 100 + 50 * static_cast<int32_t>(i);
    p.combat[0] = p.hp, p.combat[1] = p.mp;
    for (uint16_t& a : p.aptitudes) a = static_cast<uint16_t>(1000 + 100 * i);
    p.food = 12;
    p.baby = i == 0 ? 1 : 0;
  }
  // The first generation has points to place; the second keeps them for the player.
  pets[0].attributes[5] = 5;
  pets[1].attributes[5] = 8;
  pets[0].skills = {5001, 5002};
  pets[0].autoSkills = {5001};
  pets[1].skills = {5002, 5003, 3021};
  pets[2].skills = {5003};
  pets[2].level = 85;
  pets[2].bindKind = 2;
  // Three hours, given as 10800 seconds remaining.
  pets[2].unbindEnd = 3 * 3600;
  return pets;
}

// The pointer leads into pets_, so it holds only until Give replaces the list or a release erases
// from it.
PetRecord* PetScene::Find(uint32_t id) {
  for (PetRecord& p : pets_)
    if (p.id == id) return &p;
  return nullptr;
}

// Replaces the whole list, so saying the chat word again discards earlier renames, points and
// equipment. The open flag is 1 only for the last pet, when the others have already been sent.
void PetScene::Give(GamePeer* peer, uint32_t heroId) {
  pets_ = SamplePets(heroId);
  peer->Send(78, 48, PetCapacityBody(0, 6));
  for (size_t i = 0; i < pets_.size(); ++i)
    peer->Send(78, 23, PetArrivalBody(0, pets_[i], SampleAppearance(i), i + 1 == pets_.size() ? 1 : 0));
  std::printf("pets given: %zu\n", pets_.size());
}

// The pet's index is searched for because its appearance is derived from it. The open flag is 0,
// so a refresh does not ask for the window again, and an id no longer in the list sends nothing.
void PetScene::Update(GamePeer* peer, const PetRecord& r) {
  for (size_t i = 0; i < pets_.size(); ++i)
    if (pets_[i].id == r.id) peer->Send(78, 23, PetArrivalBody(0, r, SampleAppearance(i), 0));
}

// Only the shown HP is reduced; the record keeps its own. A pet with 500 HP appears with 500 * 2 /
// 3 = 333, and a later potion sends the full 500.
void PetScene::Appear(GamePeer* peer, const PetRecord& r) {
  // Two steps right of the hero, facing the same way as the sample's monsters.
  // It comes in worn from its rest, at two thirds of its HP.
  const uint32_t hp = static_cast<uint32_t>(r.hp) * 2 / 3;
  peer->Send(78, 0, PetUpdateBody(r.id, static_cast<uint16_t>(heroX_ + 48), heroY_, 2, 3, hp));
  PetDetails d;
  // The maximum is taken from the current HP in the record, with 100 as its floor.
  d.id = r.id, d.hp = hp, d.maxHp = std::max<uint32_t>(static_cast<uint32_t>(r.hp), 100);
  d.mp = static_cast<uint32_t>(r.mp), d.maxMp = std::max<uint32_t>(d.mp, 100);
  d.level = static_cast<uint8_t>(r.level), d.name = r.name.substr(0, 19);
  peer->Send(78, 2, PetDetailsBody(d));
  // Its row in the own pet panel.
  PetRowMessage row;
  row.id = r.id, row.hp = d.hp, row.maxHp = d.maxHp, row.mp = d.mp, row.maxMp = d.maxMp, row.templateId = r.typeId;
  peer->Send(78, 20, PetRowBody(row));
  std::printf("pet %u stands beside the hero at (%u, %u)\n", r.id, heroX_ + 48, heroY_);
}

bool PetScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  // The hero's place, for a pet summoned beside it (the frame goes on to the others).
  PositionReport at;
  MoveLeg leg;
  // These two reads do not end the handling or claim the frame, so position keeping works without
  // a reply being sent.
  if (ReadPositionReport(f, &at)) heroX_ = at.x, heroY_ = at.y;
  if (ReadMoveLeg(f, &leg)) heroX_ = leg.toX, heroY_ = leg.toY;
  ChatRequest chat;
  if (ReadChatRequest(f, &chat)) {
    // Other chat lines are left unclaimed for whoever handles chat next.
    if (chat.text.find("演示 宠物") == std::string::npos) return false;
    Give(peer, heroId);
    // A collar to put on the level-85 pet and star stones to raise it.
    std::vector<WireItem> items(2);
    items[0].serial = kWorldPetCollarSerial, items[0].templateId = 55301, items[0].cell = 88, items[0].count = 1;
    items[1].serial = kWorldStarStoneSerial, items[1].templateId = 55205, items[1].cell = 89, items[1].count = 20;
    peer->Send(73, 1, ItemRecords(items));
    return true;
  }
  if (IsPetBindingRequest(f)) {
    // Find may pass null here for an unknown pet. The callback lets the binding code resend a pet
    // through Update without access to pets_.
    AnswerPetBinding(peer, f, Find(PetBindingPet(f)), [&](const PetRecord& r) { Update(peer, r); });
    return true;
  }
  PetRequest q;
  if (!ReadPetRequest(f, &q)) return false;
  std::printf("pet request 78/%d for %u (%zu bytes)\n", q.sub, q.petId, q.bodySize);
  PetRecord* p = Find(q.petId);
  // A request for an unknown pet is claimed but gets no reply.
  if (!p) return true;
  std::vector<uint8_t> b;
  switch (q.sub) {
    case 14:
      p->inBattle = 1;
      Update(peer, *p);
      Appear(peer, *p);
      break;
    case 15:
      p->inBattle = 0;
      body::U32(&b, p->id);
      peer->Send(78, 27, b);
      // The same four-byte body serves both subs, as each carries just the pet id.
      peer->Send(78, 21, b);  // off the pet panel
      break;
    case 25:
      body::U32(&b, p->id);
      peer->Send(78, 25, b);
      for (size_t i = 0; i < pets_.size(); ++i)
        if (pets_[i].id == q.petId) pets_.erase(pets_.begin() + static_cast<long>(i));
      break;
    case 28:
      body::U32(&b, p->id);
      body::U8(&b, 0);
      peer->Send(78, 29, b);
      break;
    case 31: {
      p->name = q.name;
      body::U32(&b, p->id);
      std::vector<uint8_t> name(20, 0);
      // The reply carries a fixed 20-byte field; copying at most 19 bytes keeps its last byte
      // zero.
      for (size_t i = 0; i < q.name.size() && i < 19; ++i) name[i] = static_cast<uint8_t>(q.name[i]);
      b.insert(b.end(), name.begin(), name.end());
      peer->Send(78, 31, b);
      break;
    }
    case 44: {
      uint16_t sum = 0;
      for (int i = 0; i < 5; ++i) {
        p->attributes[i] = static_cast<uint16_t>(p->attributes[i] + q.points[i]);
        sum = static_cast<uint16_t>(sum + q.points[i]);
      }
      // Free points stop at 0, since the unsigned subtraction would wrap round. With 8 free,
      // placing 3 and 2 leaves 3.
      p->attributes[5] = sum > p->attributes[5] ? 0 : static_cast<uint16_t>(p->attributes[5] - sum);
      Update(peer, *p);
      break;
    }
    case 42: {
      body::U32(&b, p->id);
      body::U8(&b, 40);  // the skill's cooldown group in the sample skills
      body::U32(&b, 900);
      peer->Send(78, 43, b);
      break;
    }
    case 73:
      // The item leaves the bag for the pet's equipment.
      if (!peer->book().HasItem(q.serial)) break;
      HeroBook::TakeItem(peer, q.serial);
      p->equip[0] = 55301;
      Update(peer, *p);
      break;
    case 74:
      // Each step takes one star stone.
      if (q.slot <= 3 && peer->book().HasItem(q.serial)) {
        // The slot has been checked against the four entries of equipStars before it is used as an
        // index. The reply then carries the star count after the step, so the first stone reports
        // 1.
        HeroBook::TakeItem(peer, q.serial, 1);
        p->equipStars[q.slot] = static_cast<uint8_t>(p->equipStars[q.slot] + 1);
        body::U32(&b, p->id);
        body::U8(&b, q.slot);
        body::U8(&b, p->equipStars[q.slot]);
        peer->Send(78, 75, b);
      }
      break;
    // Subs that ReadPetRequest accepts but that have no case, such as 32 and 40, are logged and
    // claimed without a reply.
    default: break;
  }
  return true;
}

// Must run while the item is still in the bag, because its template is looked up there and the
// potion is taken here. The first pet in list order with the battle flag gets it.
void PetScene::OnItemUse(GamePeer* peer, uint32_t serial) {
  HeroBook::Item item;
  if (!peer->book().InBag(serial, &item) || WorldItemFactsOf(item.templateId).type != kPetHpPotionType) return;
  for (const PetRecord& p : pets_)
    if (p.inBattle) {
      peer->Send(78, 12, PetHpBody(p.id, static_cast<uint32_t>(p.hp)));
      HeroBook::TakeItem(peer, serial, 1);
      std::printf("pet potion: pet %u healed\n", p.id);
      return;
    }
}

}  // namespace gamepeer
