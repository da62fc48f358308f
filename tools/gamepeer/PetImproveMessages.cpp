/*
 * Plays the server's side of the pet improvement windows from pets held in memory. Give fills the
 * carried pets and the bank and sends them with the materials and money. Handle then tests each
 * frame against the chat words first and the request readers after them, and answers the first
 * that fits. In the paid fusion, strengthening and advancement branches the rule, item and money
 * checks come before any change, so a refusal leaves the pet as it was. A changed pet goes back to
 * the client whole through Update, while items and money move through HeroBook.
 */
#include "tools/gamepeer/PetImproveMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "client/src/core/IniFile.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/NoticeMessages.h"

namespace gamepeer {

namespace {
// Reads four bytes, low byte first: 2C 01 00 00 gives 300. A field that would run past the body
// reads as 0, the same as a real zero, so the readers below check the body's length first where
// the difference matters.
uint32_t PetImproveU32At(const Frame& f, size_t at) {
  if (at + 4 > f.body.size()) return 0;
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // shifted by 24 would reach the sign bit.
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

// What the pet improvements cost, from the game's pet tables (the same the
// pages read): each monster type's generation, the evolution rules by type
// and by bloodline, the three syncretize tables' charges by generation and
// the third evolution's rules by type.
struct FusionRule {
  int64_t charge = 0;
  uint32_t itemId = 0;
};
// The first index of syncretize is the table, in the order of the fusion subs 3, 4 and 5; the
// second is the main pet's generation, 0 to 2.
struct PetTables {
  std::map<uint32_t, int> generation;
  std::map<uint32_t, FusionRule> byType, byBloodline, third;
  int64_t syncretize[3][3] = {};
};
// The fallback is text because it takes the same path through strtoll as a value from the table.
// Text that does not start with a number counts as 0.
int64_t TableNumber(IniFile* ini, const char* key, const char* fallback) {
  return std::strtoll(IniFile::GetValue(ini, key, fallback), nullptr, 10);
}
// The rules of the sections whose names begin with a prefix and a number,
// the first of a number counting.
void ReadRules(IniFile* ini, const char* prefix, const char* charge, std::map<uint32_t, FusionRule>* out) {
  const size_t n = std::strlen(prefix);
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const char* name = ini->sectionName ? ini->sectionName : "";
    // Only the start of the name is compared, and the digits after it become the key: with the
    // prefix "BloodPulse", a section "BloodPulse2" gives rule 2. A name with no digits after the
    // prefix gives key 0.
    if (std::strncmp(name, prefix, n) != 0) continue;
    const auto number = static_cast<uint32_t>(std::strtoul(name + n, nullptr, 10));
    if (out->count(number)) continue;
    (*out)[number] = {TableNumber(ini, "Charge", charge), static_cast<uint32_t>(TableNumber(ini, "ItemId", "0"))};
  }
}
// Reads the tables on the first call and hands out the same object afterwards. Callers use the
// reference after the lock is released, which works only because nothing writes to t once the
// first call is over; a reload added here would break that.
const PetTables& Tables() {
  static std::mutex lock;
  static PetTables t;
  static bool read = false;
  std::lock_guard<std::mutex> g(lock);
  if (read) return t;
  // Set before the files are opened, so a table that cannot be opened is not tried again: its map
  // stays empty, or its charges stay 0, until the program ends.
  read = true;
  if (IniFile* ini = OpenWorldTable("data\\monster\\Mon.clt")) {
    // Here the last section with a given ID wins, unlike ReadRules, where the first one does.
    for (int i = 0; IniFile::SelectSection(ini, i); ++i)
      t.generation[static_cast<uint32_t>(TableNumber(ini, "ID", "0"))] =
          static_cast<int>(TableNumber(ini, "EvolutionTimes", "0"));
    IniFile::Close(ini);
  }
  if (IniFile* ini = OpenWorldTable("data\\slavesystem\\SlaveEvolution.ini")) {
    ReadRules(ini, "BloodPulse", "100000000", &t.byBloodline);
    ReadRules(ini, "SlaveEvolution", "100000000", &t.byType);
    IniFile::Close(ini);
  }
  const char* files[3] = {"data\\slavesystem\\SlaveMainAttribSyncretize.ini",
                          "data\\slavesystem\\SlaveSubAttribSyncretize.ini",
                          "data\\slavesystem\\SlaveDivinatoryValueSyncretize.ini"};
  for (int f = 0; f < 3; ++f) {
    IniFile* ini = OpenWorldTable(files[f]);
    // Sections "1" to "3" fill the indexes 0 to 2. A missing file or section leaves the charge at
    // 0, while a section without a "Charge" line costs the fallback of 100000000.
    for (int g = 0; g < 3 && ini; ++g)
      if (IniFile::SelectSectionByName(ini, std::to_string(g + 1).c_str()))
        t.syncretize[f][g] = TableNumber(ini, "Charge", "100000000");
    if (ini) IniFile::Close(ini);
  }
  if (IniFile* ini = OpenWorldTable("data\\slavesystem\\Slave3rdEvolution.ini")) {
    ReadRules(ini, "SlaveEvolution", "1000000", &t.third);
    IniFile::Close(ini);
  }
  return t;
}
// A type the monster table does not list counts as generation 0, so it pays the first generation's
// charge and needs one rebirth medicine.
int Generation(uint16_t typeId) {
  const auto& g = Tables().generation;
  auto it = g.find(typeId);
  return it == g.end() ? 0 : it->second;
}
// The money the hero carries (none told yet: none).
int64_t MoneyOf(GamePeer* peer) { return std::max<int32_t>(peer->money(), 0); }
}  // namespace

// Reads two layouts into one struct. A fusion has the item at offset 8, after the second pet; an
// evolution has no second pet, so its item is at offset 4 and secondPet becomes 0, which later
// tells Handle to remove no pet. On false, out is left untouched.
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

// The 21 bytes are the pet (4), four material serials (16) and the attribute (1). The attribute is
// passed on unchecked; Handle bounds it before using it as an index.
bool ReadStrengthenRequest(const Frame& f, StrengthenRequest* out) {
  if (!PetImproveIs(f, 78, 53) || f.body.size() < 21) return false;
  out->petId = PetImproveU32At(f, 0);
  for (int i = 0; i < 4; ++i) out->materials[i] = PetImproveU32At(f, 4 + 4 * static_cast<size_t>(i));
  out->attribute = f.body[20];
  return true;
}

// Asks for the full 10 bytes, the length BankTransferBody writes, though only the first six are
// read.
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

// A binding (63) needs 8 bytes because its duration follows the pet's id; the other two carry the
// id alone.
bool IsPetBindingRequest(const Frame& f) {
  return f.main == 78 && (f.sub == 63 || f.sub == 64 || f.sub == 65) && f.body.size() >= (f.sub == 63 ? 8u : 4u);
}

uint32_t PetBindingPet(const Frame& f) { return PetImproveU32At(f, 0); }

// Moves bindKind between three states: 78/63 takes 0 to 1 (bound), 78/64 takes 1 to 2 (unbinding),
// 78/65 takes 2 back to 1. A request that does not fit the present state is refused. Each refusal
// returns before anything is taken, so update runs only for a pet that changed.
void AnswerPetBinding(GamePeer* peer, const Frame& f, PetRecord* pet, const std::function<void(const PetRecord&)>& update) {
  const HeroBook& book = peer->book();
  std::printf("pet binding request 78/%d for %u\n", f.sub, PetBindingPet(f));
  // Takes n of the two templates, the first one's stacks first.
  auto take = [&](uint32_t first, uint32_t second, int n) {
    // With n = 4 and three of the first template in the bag, three come from it and one from the
    // second. The callers have already checked that both together hold at least n.
    const int fromFirst = std::min(n, book.CountOf(first));
    if (fromFirst) HeroBook::TakeTemplate(peer, first, fromFirst);
    if (n > fromFirst) HeroBook::TakeTemplate(peer, second, n - fromFirst);
  };
  if (f.sub == 63) {
    // The safe time after an unbinding, by the duration chosen: six
    // hours, a day, three days, seven days.
    static const int32_t kSeconds[4] = {6 * 3600, 86400, 3 * 86400, 7 * 86400};
    const uint32_t duration = PetImproveU32At(f, 4);
    if (!pet) return SendRefusal(peer, "没有指定需要绑定的宠物");
    if (pet->bindKind != 0) return SendRefusal(peer, "该宠物已绑定");
    // Must come before the shift and the kSeconds lookup, which hold only for 0 to 3. A larger
    // duration gets no answer at all.
    if (duration > 3) return;
    // Each step doubles the ropes: duration 2 needs 1 << 2 = 4 ropes and gives a safe time of
    // three days, 259200 seconds.
    const int need = 1 << duration;
    if (book.CountOf(kBindingRope) + book.CountOf(kGoldBindingRope) < need)
      return SendRefusal(peer, "你没有足够多的缚龙索，无法绑定");
    take(kBindingRope, kGoldBindingRope, need);
    pet->bindKind = 1, pet->unbindSeconds = kSeconds[duration], pet->unbindEnd = 0;
  } else if (f.sub == 64) {
    if (!pet) return SendRefusal(peer, "没有指定需要解绑的宠物");
    if (pet->bindKind != 1) return SendRefusal(peer, "宠物还未绑定，无法解绑");
    // -1 stands for a permanent binding. It has to be caught here, since the cast below would turn
    // it into 4294967295 seconds.
    if (pet->unbindSeconds == -1) return SendRefusal(peer, "宠物永久绑定，无法解绑");
    if (book.CountOf(kUnbindingScissors) + book.CountOf(kGoldUnbindingScissors) < 1)
      return SendRefusal(peer, "你没有足够多的天工剪，无法解绑");
    take(kUnbindingScissors, kGoldUnbindingScissors, 1);
    // The unbinding runs for the bind's safe time, told as the seconds left.
    pet->bindKind = 2, pet->unbindEnd = static_cast<uint32_t>(pet->unbindSeconds);
  } else {
    if (!pet) return SendRefusal(peer, "没有指定需要取消解绑的宠物");
    if (pet->bindKind != 2) return SendRefusal(peer, "该宠物未在解绑，无法取消");
    pet->bindKind = 1, pet->unbindEnd = 0;
  }
  update(*pet);
}

// Searches the carried pets only; a pet in the bank is not found until a transfer brings it over.
// The pointer leads into pets_, so adding or erasing a pet makes it invalid.
PetRecord* PetImproveScene::Find(uint32_t id) {
  for (PetRecord& p : pets_)
    if (p.id == id) return &p;
  return nullptr;
}

// Sends the record as it stands, so callers finish their changes to the pet first.
void PetImproveScene::Update(GamePeer* peer, const PetRecord& r) { peer->Send(78, 23, PetArrivalBody(0, r, 2 + r.bloodline, 0)); }

// The client is told even when pets_ does not hold the id. The erase moves the later pets, so
// pointers obtained from Find must not be used after this call.
void PetImproveScene::Remove(GamePeer* peer, uint32_t id) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  peer->Send(78, 25, b);
  for (size_t i = 0; i < pets_.size(); ++i)
    if (pets_[i].id == id) pets_.erase(pets_.begin() + static_cast<long>(i));
}

void PetImproveScene::Give(GamePeer* peer, uint32_t heroId) {
  // Keeps the low 28 bits of the hero's id and sets a fixed high bit: hero 0x000F4241 gets base
  // 0x200F4241. The same hero therefore gets the same pet ids each time, which Carried relies on.
  // The samples use base + 1 to base + 7, and composed pets start at base + 101.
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
    // A full stack the hero still holds causes no message. If one of the three 34901 was spent,
    // 73/26 sets the count back to 3.
    if (!peer->book().InBag(w.serial, &held)) {
      fresh.push_back(w);
    } else if (w.serial == kFollowerSerial) {
      peer->Send(73, 8, Durability(w.serial, 0, kFollowerMaxDurability));
    } else if (held.count != w.count) {
      peer->Send(73, 26, StackCount(w.serial, w.count));
    }
  }
  if (!fresh.empty()) peer->Send(73, 1, ItemRecords(fresh));
  // The figure is the hero's whole money, not an addition, so giving again resets it to 5000000.
  peer->Send(73, 5, Money(5000000));
  peer->Send(136, 0, FormationPointsBody(points_));
  // Sent last, so the pets, items and money have gone out before the page opens.
  peer->Send(135, 0, {});
  std::printf("pet improvement given: %zu pets, %zu in the bank\n", pets_.size(), bank_.size());
}

bool PetImproveScene::Carried(GamePeer* peer) const {
  // One matching id is enough. Another hero has a different base, so pets left from the previous
  // hero do not match and Give runs anew.
  const std::set<uint32_t> carried = peer->book().pets();
  for (const PetRecord& r : pets_)
    if (carried.count(r.id)) return true;
  return false;
}

// True means the frame is dealt with, including requests that were refused or named an unknown
// pet. False leaves it to others. The scene's state lasts between calls, so a revival or a
// transfer depends on the frames that came before it.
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
      // bindStep_ runs 0, 1, 2 and back to 0, so repeated chat words open 78/63, 78/64, 78/65 and
      // then 78/63 again.
      peer->Send(78, static_cast<uint8_t>(63 + bindStep_), {});
      bindStep_ = (bindStep_ + 1) % 3;
    } else {
      return false;
    }
    return true;
  }
  // A binding of one of this scene's pets (another pet's is the pet
  // scene's).
  if (IsPetBindingRequest(f) && Find(PetBindingPet(f))) {
    AnswerPetBinding(peer, f, Find(PetBindingPet(f)), [&](const PetRecord& r) { Update(peer, r); });
    return true;
  }
  std::vector<uint8_t> b;
  if (FusionRequest q; ReadFusionRequest(f, &q)) {
    std::printf("fusion request %d/%d: %u %u item %u\n", q.main, q.sub, q.mainPet, q.secondPet, q.itemSerial);
    PetRecord* main = Find(q.mainPet);
    if (!main) return true;
    // The charge of the page's mode (as its gold label shows it) and, for
    // the third evolution, the item it needs.
    const PetTables& t = Tables();
    int64_t charge = 0;
    uint32_t needed = 0;
    if (q.main == 150) {
      auto rule = t.third.find(main->typeId);
      // The comma sends the refusal and then returns true; the refusals below use the same form.
      if (rule == t.third.end()) return SendRefusal(peer, "该宠物无法进行进化"), true;
      charge = rule->second.charge, needed = rule->second.itemId;
    } else if (q.sub == 2) {
      const FusionRule* rule = nullptr;
      // A rule for the pet's own type wins; the bloodline's rule is taken only when the type has
      // none. With neither, the pet cannot evolve.
      if (auto it = t.byType.find(main->typeId); it != t.byType.end()) rule = &it->second;
      if (auto it = t.byBloodline.find(main->bloodline); !rule && it != t.byBloodline.end()) rule = &it->second;
      if (!rule) return SendRefusal(peer, "该血脉的宠物无法进行进化"), true;
      charge = rule->charge;
    } else {
      const int g = Generation(main->typeId);
      // Sub 3 to 5 select table 0 to 2: sub 4 with a generation 1 pet reads syncretize[1][1]. A
      // generation outside 0 to 2 would overrun the row, so it is charged 0 instead.
      charge = g >= 0 && g < 3 ? t.syncretize[q.sub - 3][g] : 0;
    }
    HeroBook::Item item;
    const bool hasItem = q.itemSerial && peer->book().InBag(q.itemSerial, &item);
    // Only the third evolution insists on an item. The order of the test matters: item is filled
    // in only when hasItem is true.
    if (q.main == 150 && (!hasItem || item.templateId != needed)) return SendRefusal(peer, "该物品无法适用于该宠物进化"), true;
    if (charge > MoneyOf(peer)) return SendRefusal(peer, "金钱不足"), true;
    if (q.main == 150) {
      main->typeId = 3102;
    } else if (q.sub == 2) {
      main->typeId = 3101;
    } else if (q.sub == 3) {
      // The sum is computed as int and cut back to 16 bits: the first sample fox goes from 900 to
      // 1050. Sub 4 is the counterpart, adding 50 to each of the other seven aptitudes.
      main->aptitudes[2] = static_cast<uint16_t>(main->aptitudes[2] + 150);
    } else if (q.sub == 4) {
      for (int i = 0; i < 8; ++i)
        if (i != 2) main->aptitudes[i] = static_cast<uint16_t>(main->aptitudes[i] + 50);
    } else {
      main->trigramValue += 5;
    }
    // Has to stay before Remove, because main points into pets_ and the erase can shift or end
    // what it points to.
    Update(peer, *main);
    if (q.secondPet) Remove(peer, q.secondPet);
    if (hasItem) HeroBook::TakeItem(peer, q.itemSerial, 1);  // the stone the fusion used
    if (charge) HeroBook::AddMoney(peer, -charge);
    return true;
  }
  if (PetImproveIs(f, 136, 1) || PetImproveIs(f, 136, 2)) {
    std::printf("formation request 136/%d\n", f.sub);
    if (f.sub == 1) {
      // points_ is unsigned, so the comparison keeps it from wrapping below 0. Each 136/1 costs
      // 10, from 100 to 90; 136/2 costs nothing, and both are answered with their own sub.
      points_ = points_ >= 10 ? points_ - 10 : 0;
      peer->Send(136, 0, FormationPointsBody(points_));
    }
    peer->Send(136, f.sub, {});
    return true;
  }
  if (StrengthenRequest q; ReadStrengthenRequest(f, &q)) {
    std::printf("strengthen request for %u, attribute %d\n", q.petId, q.attribute);
    PetRecord* p = Find(q.petId);
    if (p && q.attribute < 6) {
      // A level costs 30000 more than the one before; the materials put in
      // must be in the bag.
      const int64_t cost = 30000 * (static_cast<int64_t>(p->strengthen[q.attribute]) + 1);
      // The first slot must be filled; the other three may be 0, but a serial given there must be
      // in the bag as well.
      bool materials = q.materials[0] != 0;
      for (uint32_t serial : q.materials) materials = materials && (!serial || peer->book().InBag(serial));
      if (!materials) return SendRefusal(peer, "请放入强化材料"), true;
      if (p->strengthen[q.attribute] >= 9) return SendRefusal(peer, "该属性强化已经满级"), true;
      if (cost > MoneyOf(peer)) return SendRefusal(peer, "你的钱不够"), true;
      ++p->strengthen[q.attribute];
      HeroBook::AddMoney(peer, -cost);
    }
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
    // Phase 5 is the top: a pet already there skips the block, pays nothing and still gets its
    // record and the answer 0.
    if (p && f.sub == 54 && p->phase < 5) {
      // An advancement takes one jade and 500000 (the first, 50000).
      const int64_t cost = p->phase == 0 ? 50000 : 500000;
      // Jade and money are both checked before either is taken, so lacking one does not cost the
      // other.
      if (peer->book().CountOf(kAdvancementJade) < 1)
        return SendRefusal(peer, "进阶需要消耗一个进阶灵玉，你的进阶灵玉不够"), true;
      if (cost > MoneyOf(peer)) return SendRefusal(peer, "你的钱不够"), true;
      HeroBook::TakeTemplate(peer, kAdvancementJade, 1);
      HeroBook::AddMoney(peer, -cost);
      ++p->phase, p->aptitudes[0] = static_cast<uint16_t>(p->aptitudes[0] + 100);
    }
    if (p && f.sub == 60) {
      // A rebirth takes one medicine, two for a pet past the first generation.
      const int need = Generation(p->typeId) != 0 ? 2 : 1;
      // Tested before the medicine is taken, so a living pet uses none up. The amount needs no
      // separate count, since TakeTemplate's false result serves as the refusal.
      if (p->lifespan != 0) return SendRefusal(peer, "该宠物未死亡"), true;
      if (!HeroBook::TakeTemplate(peer, kRebirthMedicine, need)) return SendRefusal(peer, "所需重生药品不够"), true;
      p->lifespan = 100, p->hp = p->combat[0];
    }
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
    // The id is raised before use, so the first pet composed after Give gets base + 101, clear of
    // the samples.
    PetRecord born = Sample(++nextId_, 3100, 1, "新宠");
    pets_.push_back(born);
    Update(peer, born);
    return true;
  }
  if (BankTransfer q; ReadBankTransfer(f, &q)) {
    std::printf("bank transfer %u from %d to %d\n", q.petId, q.source, q.destination);
    // Source 1 means from the bank to the hero; another value means the reverse. The destination
    // does not affect the choice and is only sent back.
    auto& from = q.source == 1 ? bank_ : pets_;
    auto& to = q.source == 1 ? pets_ : bank_;
    for (size_t i = 0; i < from.size(); ++i)
      if (from[i].id == q.petId) {
        // Copied before the erase, which would otherwise destroy the record. The loop must stop
        // after the erase because the indexes have shifted.
        to.push_back(from[i]);
        from.erase(from.begin() + static_cast<long>(i));
        // The last argument is the pet's new id; this scene keeps the old one, so the same number
        // goes out twice.
        peer->Send(78, 45, BankTransferBody(q.petId, q.source, q.destination, q.petId));
        break;
      }
    return true;
  }
  if (PetImproveIs(f, 79, 1) && f.body.size() >= 4 && reviveOpen_) {
    const uint32_t serial = PetImproveU32At(f, 0);
    std::printf("follower revive request for %u\n", serial);
    const int32_t money = peer->money();
    // The answer's byte is 1 for another item or a follower already alive, 2 for too little money
    // and 0 for success. Because followerDead_ is cleared on success, repeating the request gets 1
    // and is not charged again.
    if (serial != kFollowerSerial || !followerDead_) {
      peer->Send(79, 3, {1});
    } else if (money < kFollowerRevivePrice) {
      peer->Send(79, 3, {2});
    } else {
      followerDead_ = false;
      peer->Send(73, 8, Durability(serial, kFollowerMaxDurability, kFollowerMaxDurability));
      // Sends the remaining total, not the price: 5000000 becomes 4995000.
      peer->Send(73, 5, Money(money - kFollowerRevivePrice));
      peer->Send(79, 3, {0});
    }
    return true;
  }
  // Closing the window ends the scene's claim on 79/1. The frame still returns false below, so it
  // counts as not handled here although the state has changed.
  if (PetImproveIs(f, 79, 4)) reviveOpen_ = false;
  if (PetImproveIs(f, 79, 4) || PetImproveIs(f, 135, 1) || PetImproveIs(f, 78, 38)) {
    std::printf("window closed: %d/%d\n", f.main, f.sub);
    return false;
  }
  return false;
}

}  // namespace gamepeer
