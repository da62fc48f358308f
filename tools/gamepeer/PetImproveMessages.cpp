#include "tools/gamepeer/PetImproveMessages.h"

#include <cstdio>
#include <string>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

namespace {
uint32_t PetImproveU32At(const Frame& f, size_t at) {
  if (at + 4 > f.body.size()) return 0;
  return static_cast<uint32_t>(f.body[at]) | (static_cast<uint32_t>(f.body[at + 1]) << 8) |
         (static_cast<uint32_t>(f.body[at + 2]) << 16) | (static_cast<uint32_t>(f.body[at + 3]) << 24);
}
bool PetImproveIs(const Frame& f, uint8_t main, uint8_t sub) { return f.main == main && f.sub == sub; }
PetRecord Sample(uint32_t id, uint16_t type, uint16_t level, const char* name) {
  PetRecord r;
  r.id = id, r.typeId = type, r.level = level, r.name = name;
  r.attributes[5] = 0;
  return r;
}
WireItem Stack(uint32_t serial, uint32_t templateId, uint16_t count, uint16_t cell) {
  WireItem w;
  w.serial = serial, w.templateId = templateId, w.count = count, w.cell = cell;
  return w;
}
}  // namespace

bool ReadFusionRequest(const Frame& f, FusionRequest* out) {
  const bool fusion = f.main == 135 && f.sub >= 2 && f.sub <= 5 && f.body.size() >= 12;
  const bool evolve = PetImproveIs(f, 150, 6) && f.body.size() >= 8;
  if (!fusion && !evolve) return false;
  out->main = f.main, out->sub = f.sub;
  out->mainPet = PetImproveU32At(f, 0);
  out->secondPet = fusion ? PetImproveU32At(f, 4) : 0;
  out->itemSerial = PetImproveU32At(f, fusion ? 8 : 4);
  return true;
}

bool ReadStrengthenRequest(const Frame& f, StrengthenRequest* out) {
  if (!PetImproveIs(f, 78, 53) || f.body.size() < 21) return false;
  out->petId = PetImproveU32At(f, 0);
  for (int i = 0; i < 4; ++i) out->materials[i] = PetImproveU32At(f, 4 + 4 * static_cast<size_t>(i));
  out->attribute = f.body[20];
  return true;
}

bool ReadBankTransfer(const Frame& f, BankTransfer* out) {
  if (!PetImproveIs(f, 78, 45) || f.body.size() < 10) return false;
  out->petId = PetImproveU32At(f, 0);
  out->source = f.body[4], out->destination = f.body[5];
  return true;
}

std::vector<uint8_t> BankTransferBody(uint32_t petId, uint8_t source, uint8_t destination, uint32_t newId) {
  std::vector<uint8_t> b;
  body::U32(&b, petId);
  body::U8(&b, source);
  body::U8(&b, destination);
  body::U32(&b, newId);
  return b;
}

std::vector<uint8_t> FormationPointsBody(uint32_t points) {
  std::vector<uint8_t> b;
  body::U32(&b, points);
  return b;
}

PetRecord* PetImproveScene::Find(uint32_t id) {
  for (PetRecord& p : pets_)
    if (p.id == id) return &p;
  return nullptr;
}

void PetImproveScene::Update(GamePeer* peer, const PetRecord& r) { peer->Send(78, 23, PetArrivalBody(0, r, 2 + r.bloodline, 0)); }

void PetImproveScene::Remove(GamePeer* peer, uint32_t id) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  peer->Send(78, 25, b);
  for (size_t i = 0; i < pets_.size(); ++i)
    if (pets_[i].id == id) pets_.erase(pets_.begin() + static_cast<long>(i));
}

void PetImproveScene::Give(GamePeer* peer, uint32_t heroId) {
  const uint32_t base = (heroId & 0x0FFFFFFF) | 0x20000000;
  nextId_ = base + 100;
  pets_.clear();
  // Three first-generation foxes of one bloodline: the fox with the lower
  // attack learns from another (fusion mode 2, which takes the other), and
  // it joins the third in a formation.
  PetRecord a = Sample(base + 1, 3100, 30, "灵狐甲");
  a.aptitudes[2] = 900, a.trigramValue = 20, a.trigram = 0;
  PetRecord b = Sample(base + 2, 3100, 30, "灵狐乙");
  b.aptitudes[2] = 1400, b.trigramValue = 35, b.trigram = 1;
  PetRecord e = Sample(base + 7, 3100, 30, "灵狐丙");
  e.aptitudes[2] = 1100, e.trigramValue = 25, e.trigram = 1;
  // A second-generation phoenix to strengthen and advance, and a dead one to bring back.
  PetRecord c = Sample(base + 3, 3101, 45, "火凤");
  c.phase = 1, c.bloodline = 1;
  PetRecord d = Sample(base + 4, 3101, 40, "亡凤");
  d.lifespan = 0, d.bloodline = 1;
  pets_ = {a, b, c, d, e};
  peer->Send(78, 48, PetCapacityBody(0, 8));
  peer->Send(78, 48, PetCapacityBody(1, 6));
  for (const PetRecord& r : pets_) Update(peer, r);
  bank_ = {Sample(base + 5, 3100, 12, "存狐"), Sample(base + 6, 3102, 60, "存龟")};
  for (const PetRecord& r : bank_) peer->Send(78, 23, PetArrivalBody(1, r, 2, 0));
  WireItem follower = Stack(kFollowerSerial, 1070, 1, 40);
  // Its maximum durability (50) prices its revival at 100 a point in the
  // confirmation and at its whole "Price" (5000) in the window: the same sum.
  follower.durability = 0, follower.maxDurability = kFollowerMaxDurability;
  followerDead_ = true;
  std::vector<WireItem> items = {Stack(9602, 34901, 3, 30), Stack(9603, 35026, 3, 31), Stack(9604, 35048, 6, 32),
                                 Stack(9605, 35245, 4, 33), Stack(9606, 35049, 2, 34), Stack(9607, 35201, 2, 35),
                                 Stack(9611, 35111, 5, 36), Stack(9612, 35112, 5, 37), Stack(9613, 35113, 5, 38),
                                 Stack(9614, 35114, 5, 39), follower};
  // Given again, what the hero still carries is filled up to the gift's
  // count (and the follower is dead again); the rest comes new.
  std::vector<WireItem> fresh;
  for (const WireItem& w : items) {
    HeroBook::Item held;
    if (!peer->book().InBag(w.serial, &held)) {
      fresh.push_back(w);
    } else if (w.serial == kFollowerSerial) {
      peer->Send(73, 8, Durability(w.serial, 0, kFollowerMaxDurability));
    } else if (held.count != w.count) {
      peer->Send(73, 26, StackCount(w.serial, w.count));
    }
  }
  if (!fresh.empty()) peer->Send(73, 1, ItemRecords(fresh));
  peer->Send(73, 5, Money(5000000));
  peer->Send(136, 0, FormationPointsBody(points_));
  peer->Send(135, 0, {});
  std::printf("pet improvement given: %zu pets, %zu in the bank\n", pets_.size(), bank_.size());
}

bool PetImproveScene::Carried(GamePeer* peer) const {
  const std::set<uint32_t> carried = peer->book().pets();
  for (const PetRecord& r : pets_)
    if (carried.count(r.id)) return true;
  return false;
}

bool PetImproveScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest chat;
  if (ReadChatRequest(f, &chat)) {
    if (chat.text.find("演示 宠物强化") != std::string::npos) {
      Give(peer, heroId);
    } else if (chat.text.find("演示 宠物仓库") != std::string::npos) {
      // The bank holds pets and the hero carries some to put in it.
      if (!Carried(peer)) Give(peer, heroId);
      peer->Send(78, 46, {});
    } else if (chat.text.find("演示 随从") != std::string::npos) {
      if (!Carried(peer)) Give(peer, heroId);
      peer->Send(79, 0, {2});
      reviveOpen_ = true;
    } else if (chat.text.find("演示 宠物绑定") != std::string::npos) {
      peer->Send(78, static_cast<uint8_t>(63 + bindStep_), {});
      bindStep_ = (bindStep_ + 1) % 3;
    } else {
      return false;
    }
    return true;
  }
  std::vector<uint8_t> b;
  if (FusionRequest q; ReadFusionRequest(f, &q)) {
    std::printf("fusion request %d/%d: %u %u item %u\n", q.main, q.sub, q.mainPet, q.secondPet, q.itemSerial);
    PetRecord* main = Find(q.mainPet);
    if (!main) return true;
    if (q.main == 150) {
      main->typeId = 3102;
    } else if (q.sub == 2) {
      main->typeId = 3101;
    } else if (q.sub == 3) {
      main->aptitudes[2] = static_cast<uint16_t>(main->aptitudes[2] + 150);
    } else if (q.sub == 4) {
      for (int i = 0; i < 8; ++i)
        if (i != 2) main->aptitudes[i] = static_cast<uint16_t>(main->aptitudes[i] + 50);
    } else {
      main->trigramValue += 5;
    }
    Update(peer, *main);
    if (q.secondPet) Remove(peer, q.secondPet);
    if (q.itemSerial) HeroBook::TakeItem(peer, q.itemSerial, 1);  // the charm the fusion used
    return true;
  }
  if (PetImproveIs(f, 136, 1) || PetImproveIs(f, 136, 2)) {
    std::printf("formation request 136/%d\n", f.sub);
    if (f.sub == 1) {
      points_ = points_ >= 10 ? points_ - 10 : 0;
      peer->Send(136, 0, FormationPointsBody(points_));
    }
    peer->Send(136, f.sub, {});
    return true;
  }
  if (StrengthenRequest q; ReadStrengthenRequest(f, &q)) {
    std::printf("strengthen request for %u, attribute %d\n", q.petId, q.attribute);
    PetRecord* p = Find(q.petId);
    if (p && q.attribute < 6 && p->strengthen[q.attribute] < 9) ++p->strengthen[q.attribute];
    if (p) Update(peer, *p);
    // One of each material put in goes.
    for (uint32_t serial : q.materials)
      if (p && serial) HeroBook::TakeItem(peer, serial, 1);
    peer->Send(78, 55, {0});
    return true;
  }
  if (PetImproveIs(f, 78, 54) || PetImproveIs(f, 78, 60)) {
    PetRecord* p = Find(PetImproveU32At(f, 0));
    std::printf("%s request for %u\n", f.sub == 54 ? "advancement" : "rebirth", PetImproveU32At(f, 0));
    if (p && f.sub == 54 && p->phase < 5) ++p->phase, p->aptitudes[0] = static_cast<uint16_t>(p->aptitudes[0] + 100);
    if (p && f.sub == 60) p->lifespan = 100, p->hp = p->combat[0];
    if (p) Update(peer, *p);
    peer->Send(78, 56, {static_cast<uint8_t>(p ? 0 : 1)});
    return true;
  }
  if (PetImproveIs(f, 78, 35) && f.body.size() >= 8) {
    const uint32_t first = PetImproveU32At(f, 0), second = PetImproveU32At(f, 4);
    std::printf("compose request %u %u\n", first, second);
    peer->Send(78, 37, {0});
    Remove(peer, first);
    Remove(peer, second);
    PetRecord born = Sample(++nextId_, 3100, 1, "新宠");
    pets_.push_back(born);
    Update(peer, born);
    return true;
  }
  if (BankTransfer q; ReadBankTransfer(f, &q)) {
    std::printf("bank transfer %u from %d to %d\n", q.petId, q.source, q.destination);
    auto& from = q.source == 1 ? bank_ : pets_;
    auto& to = q.source == 1 ? pets_ : bank_;
    for (size_t i = 0; i < from.size(); ++i)
      if (from[i].id == q.petId) {
        to.push_back(from[i]);
        from.erase(from.begin() + static_cast<long>(i));
        peer->Send(78, 45, BankTransferBody(q.petId, q.source, q.destination, q.petId));
        break;
      }
    return true;
  }
  if (PetImproveIs(f, 79, 1) && f.body.size() >= 4 && reviveOpen_) {
    const uint32_t serial = PetImproveU32At(f, 0);
    std::printf("follower revive request for %u\n", serial);
    const int32_t money = peer->money();
    if (serial != kFollowerSerial || !followerDead_) {
      peer->Send(79, 3, {1});
    } else if (money < kFollowerRevivePrice) {
      peer->Send(79, 3, {2});
    } else {
      followerDead_ = false;
      peer->Send(73, 8, Durability(serial, kFollowerMaxDurability, kFollowerMaxDurability));
      peer->Send(73, 5, Money(money - kFollowerRevivePrice));
      peer->Send(79, 3, {0});
    }
    return true;
  }
  if (PetImproveIs(f, 79, 4)) reviveOpen_ = false;
  if (PetImproveIs(f, 79, 4) || PetImproveIs(f, 135, 1) || PetImproveIs(f, 78, 38)) {
    std::printf("window closed: %d/%d\n", f.main, f.sub);
    return false;
  }
  return false;
}

}  // namespace gamepeer
