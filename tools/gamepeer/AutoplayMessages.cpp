/*
 * Reads the client's auto-play requests and stages the fights, loot and interruptions that
 * auto-play has to react to. A chat word makes AutoplayScene::Handle spawn scripted monsters and
 * hand out potions; other requests are logged, and some are answered. Blows take a second path:
 * Tick goes through the peer's received frames and passes each hit to Hit, which lowers the
 * monster, drops loot and strikes back at the hero. The two paths share the monster list, the
 * ground items and the hero id, which Handle stores and Hit needs before it can harm the hero.
 */
#include "tools/gamepeer/AutoplayMessages.h"

#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {

namespace {
// Spawn places are offsets in pixels from this point: the scarecrow at {-220, 100} stands at 980,
// 1000.
constexpr uint16_t kHomeX = 1200, kHomeY = 900;
constexpr uint8_t kDeadState = 5;
constexpr uint8_t kSayChannel = 4;
const char kDemoWord[] = "演示 挂机";
const char kAdvancedDemoWord[] = "演示 高级挂机";
constexpr uint32_t kScarecrowTemplate = 3003;  // "稻草人" in the sample's monster table
// The village's own monsters (CreatureScene): they fall when the demonstration
// starts, so that auto-play fights only the scarecrows.
constexpr uint32_t kVillageMonsters[] = {501, 502, 503};

// The size is a minimum, so longer bodies pass. The readers below rely on it before indexing into
// the body, so it must cover the bytes they read.
bool Is(const Frame& f, uint8_t main, uint8_t sub, size_t size) {
  return f.main == main && f.sub == sub && f.body.size() >= size;
}
}  // namespace

std::vector<uint8_t> AutoplayValue(int32_t value) {
  std::vector<uint8_t> b;
  body::I32(&b, value);
  return b;
}

std::vector<uint8_t> RemainingTimeBody(const RemainingTime& t) {
  std::vector<uint8_t> b;
  body::U32(&b, t.time1);
  body::U32(&b, t.time2);
  return b;
}

bool ReadAutoplaySettings(const Frame& f, AutoplaySettings* out) {
  if (!Is(f, 64, 121, 5)) return false;
  out->mode = f.body[0];
  out->map = static_cast<int32_t>(GetU32(f.body.data() + 1));
  return true;
}

bool ReadAutoplayStart(const Frame& f, uint8_t* advance) {
  if (!Is(f, 64, 62, 1)) return false;
  *advance = f.body[0];
  return true;
}

bool IsAutoplayStop(const Frame& f) { return f.main == 64 && f.sub == 63; }

// The low byte comes first: the bytes 0x34, 0x12 give 0x1234.
bool ReadPickupFilters(const Frame& f, uint16_t* bits) {
  if (!Is(f, 64, 72, 2)) return false;
  *bits = static_cast<uint16_t>(f.body[0] | f.body[1] << 8);
  return true;
}

// The body is a count byte, that many 4-byte ids and four more bytes that must be present but are
// not read. Two ids need 1 + 8 + 4 = 13 bytes. The length is tested before the list is cleared, so
// a refused frame leaves ids as it was, while a count of 0 succeeds with an empty list.
bool ReadPickupRequest(const Frame& f, std::vector<uint32_t>* ids) {
  if (!Is(f, 64, 113, 1)) return false;
  const size_t n = f.body[0];
  if (f.body.size() < 1 + 4 * n + 4) return false;
  ids->clear();
  for (size_t k = 0; k < n; ++k) ids->push_back(GetU32(f.body.data() + 1 + 4 * k));
  return true;
}

bool ReadRepairRequest(const Frame& f, RepairRequest* out) {
  if (!Is(f, 64, 65, 9)) return false;
  out->equipment = GetU32(f.body.data());
  out->tool = GetU32(f.body.data() + 4);
  return true;
}

bool ReadDestroyRequest(const Frame& f, uint32_t* serial) {
  if (!Is(f, 73, 10, 4)) return false;
  *serial = GetU32(f.body.data());
  return true;
}

// A hit arrives in one of two forms, a cast release or a 65/15 frame that starts with the
// monster's id. A cast counts when its target kind is 2; one aimed at another kind is refused at
// once and the second form is not tried.
bool ReadMonsterHit(const Frame& f, uint32_t* monsterId) {
  CastRelease cast;
  if (ReadCastRelease(f, &cast)) {
    if (cast.targetKind != 2) return false;
    *monsterId = static_cast<uint32_t>(cast.target);
    return true;
  }
  if (!Is(f, 65, 15, 4)) return false;
  *monsterId = GetU32(f.body.data());
  return true;
}

// The vitals with 0 HP go out before the action frame, while the other vitals keep their full
// values. This function keeps no record of the death; Hit sets heroKilled_ itself.
void KillHero(GamePeer* peer, uint32_t heroId) {
  peer->Send(64, 12, Vitals(heroId, 0, AutoplayScene::kHeroMaxHp, 100, 100));
  PlayerAction dead;
  dead.id = heroId, dead.actionState = 6, dead.direction = 4;
  peer->Send(65, 11, PlayerActionBody(dead));
  std::printf("hero %u killed\n", heroId);
}

void WhisperToHero(GamePeer* peer, uint32_t heroId, const std::string& text) {
  ChatLine l;
  l.channel = 3, l.senderId = kPasserById, l.addresseeId = heroId;
  l.senderName = "\xC2\xB7\xC8\xCB", l.addresseeName = "\xD3\xC2\xD5\xDF";  // 路人, 勇者
  l.text = text;
  peer->Send(68, 2, ChatLineBody(l));
  std::printf("passer-by whispers \"%s\"\n", text.c_str());
}

// The inviter has the same id as the sender in WhisperToHero, so both messages come from one
// passer-by.
void InviteHero(GamePeer* peer) {
  Invitation inv;
  inv.kind = 1, inv.inviterId = kPasserById;
  peer->Send(68, 5, InvitationBody(inv));
  std::printf("passer-by invites the hero into a team\n");
}

namespace {
// The serials are constants, so starting a demonstration again sends the same four serials in the
// same cells, 30 to 33, rather than new items.
void GivePotions(GamePeer* peer) {
  // The potions the demonstration's settings name: 金创药 and 回气散; and
  // the pet page's 宠物金创药 and 宠物回气散.
  std::vector<WireItem> potions(4);
  potions[0].serial = AutoplayScene::kHpPotionSerial, potions[0].templateId = 32001, potions[0].cell = 30;
  potions[0].count = 20;
  potions[1].serial = AutoplayScene::kMpPotionSerial, potions[1].templateId = 32051, potions[1].cell = 31;
  potions[1].count = 20;
  potions[2].serial = AutoplayScene::kPetHpPotionSerial, potions[2].templateId = 32701, potions[2].cell = 32;
  potions[2].count = 10;
  potions[3].serial = AutoplayScene::kPetMpPotionSerial, potions[3].templateId = 32751, potions[3].cell = 33;
  potions[3].count = 10;
  peer->Send(73, 1, ItemRecords(potions));
}
}  // namespace

// Clearing the list first lets the demonstration start over with unhurt monsters, and also drops
// those of the advanced one. For each monster the record 67/0 goes out before its details 67/2,
// both under the same id.
void AutoplayScene::Spawn(GamePeer* peer) {
  monsters_.clear();
  const struct {
    int dx, dy;
  } places[] = {{180, 40}, {-220, 100}, {60, 240}};
  uint32_t id = kFirstMonster;
  for (const auto& p : places) {
    ScriptedMonster m;
    m.id = id++;
    m.x = static_cast<uint16_t>(kHomeX + p.dx), m.y = static_cast<uint16_t>(kHomeY + p.dy);
    m.level = 10, m.templateId = kScarecrowTemplate;
    monsters_.push_back(m);
    MonsterRecord r;
    r.id = m.id, r.x = m.x, r.y = m.y, r.typeId = 3, r.fps = 8;
    peer->Send(67, 0, MonsterBody(r));
    MonsterDetails d;
    d.id = m.id, d.hp = static_cast<uint32_t>(m.maxHp), d.maxHp = static_cast<uint32_t>(m.maxHp), d.level = m.level;
    d.templateId = m.templateId;
    peer->Send(67, 2, MonsterDetailsBody(d));
  }
  for (uint32_t village : kVillageMonsters) peer->Send(67, 6, MonsterHp(village, 0));
  GivePotions(peer);
  wounded_ = false;
  std::printf("auto-play monsters %u %u %u appear\n", kFirstMonster, kFirstMonster + 1, kFirstMonster + 2);
}

// Unlike Spawn, this adds to the monster list, so scarecrows already there can still be hit.
void AutoplayScene::SpawnAdvanced(GamePeer* peer) {
  // The king stands south of the home point: west of it runs the map's wall.
  const struct {
    int dx, dy;
    uint8_t subKind;
    uint8_t level;
    uint32_t templateId;  // the sample's monster table names it: 灰狼, 狼王
  } wolves[] = {{300, 0, 0, 12, 3004}, {600, 0, 0, 14, 3004}, {0, 200, 2, 20, 3005}};
  // Ids follow the order of the table, and Hit knows the wolf king as the first id + 2. The king
  // must therefore stay the third row, here at 1200, 1100.
  uint32_t id = kFirstAdvancedMonster;
  for (const auto& w : wolves) {
    ScriptedMonster m;
    m.id = id++;
    m.x = static_cast<uint16_t>(kHomeX + w.dx), m.y = static_cast<uint16_t>(kHomeY + w.dy);
    m.level = w.level, m.templateId = w.templateId;
    monsters_.push_back(m);
    MonsterRecord r;
    r.id = m.id, r.x = m.x, r.y = m.y, r.typeId = 3, r.fps = 8, r.subKind = w.subKind;
    peer->Send(67, 0, MonsterBody(r));
    MonsterDetails d;
    d.id = m.id, d.hp = static_cast<uint32_t>(m.maxHp), d.maxHp = static_cast<uint32_t>(m.maxHp), d.level = m.level;
    d.templateId = m.templateId;
    peer->Send(67, 2, MonsterDetailsBody(d));
    std::printf("advanced auto-play monster %u (sub-kind %u) at %+d, %+d px\n", m.id, w.subKind, w.dx, w.dy);
  }
  for (uint32_t village : kVillageMonsters) peer->Send(67, 6, MonsterHp(village, 0));
  GivePotions(peer);
  wounded_ = false;
  villageCleared_ = true;
}

// Dead monsters are found too. The pointer goes into monsters_, so it must not be kept across a
// spawn, which may move or clear the elements.
const ScriptedMonster* AutoplayScene::Find(uint32_t id) const {
  for (const ScriptedMonster& m : monsters_)
    if (m.id == id) return &m;
  return nullptr;
}

// Counts one blow against the first living monster with this id. An unknown id or a monster
// already dead changes nothing and sends nothing, so late blows cannot drop the loot twice.
void AutoplayScene::Hit(GamePeer* peer, uint32_t id) {
  for (ScriptedMonster& m : monsters_) {
    if (m.id != id || !m.Alive()) continue;
    ++m.taken;
    // The blow is counted in taken before Hp() and Alive() are asked, so the HP goes out first and
    // the death frame, if there is one, follows it.
    peer->Send(67, 6, MonsterHp(m.id, static_cast<uint32_t>(m.Hp())));
    std::printf("monster %u hit, %d HP left\n", m.id, m.Hp());
    if (!m.Alive()) {
      peer->Send(67, 4, MonsterStateMove(m.id, kDeadState, 4, m.x, m.y));
      std::printf("monster %u dies\n", m.id);
      // The id alone separates the wolves, which drop loot, from the scarecrows, so the
      // scarecrows' ids must stay below kFirstAdvancedMonster.
      if (m.id >= kFirstAdvancedMonster) {
        // Its loot: a blue and a white coat beside it.
        for (uint16_t coat : {kBlueCoat, kWhiteCoat}) {
          // Each drop takes a new ground id and is remembered with its template, because a later
          // pick-up request names just the id. For a monster at x 1200 the blue coat lies at 1220
          // and the white one at 1180.
          const uint32_t item = nextGround_++;
          ground_.push_back({item, coat});
          peer->Send(73, 11, GroundItem(item, coat, static_cast<uint16_t>(m.x + (coat == kBlueCoat ? 20 : -20)), m.y));
          std::printf("ground item %u (template %u) dropped\n", item, coat);
        }
      }
      if (m.id == kFirstAdvancedMonster + 2 && heroId_) {
        // The wolf king's last blow: the hero falls, and a passer-by speaks to it.
        KillHero(peer, heroId_);
        heroKilled_ = true;
        WhisperToHero(peer, heroId_, "\xC4\xE3\xBA\xC3");  // 你好
        InviteHero(peer);
      }
    }
    // The flag limits this to one strike for each spawn; both spawn functions clear it. Without a
    // hero id the strike waits for a later blow.
    if (!wounded_ && heroId_) {
      // The monster strikes back once: the hero drops below the potion threshold.
      wounded_ = true;
      peer->Send(64, 12, Vitals(heroId_, kWoundedHp, kHeroMaxHp, 100, 100));
      std::printf("hero wounded to %d HP\n", kWoundedHp);
    }
    return;
  }
}

// Returns true when a branch took the frame. The hero id is stored before anything else because
// Tick, which leads to Hit, is not given one. Blows are not handled here, so a hit frame is not
// counted twice.
bool AutoplayScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  heroId_ = heroId;
  ChatRequest chat;
  uint8_t advance = 0;
  uint16_t bits = 0;
  uint32_t id = 0;
  AutoplaySettings settings;
  if (ReadChatRequest(f, &chat) && chat.channel == kSayChannel && chat.text == kDemoWord) {
    Spawn(peer);
  } else if (ReadChatRequest(f, &chat) && chat.channel == kSayChannel && chat.text == kAdvancedDemoWord) {
    SpawnAdvanced(peer);
    // The two spans are in seconds: two hours and half an hour.
    RemainingTime t{7200, 1800};
    peer->Send(64, 118, RemainingTimeBody(t));
    ChatLine line;
    line.channel = 8;
    line.text = "高级挂机剩余时间已增加,打开挂机设置(高级)即可勾选高级挂机";
    peer->Send(68, 2, ChatLineBody(line));
    std::printf("advanced auto-play time %u + %u s sent\n", t.time1, t.time2);
  } else if (ReadAutoplaySettings(f, &settings)) {
    std::printf("auto-play settings mode %d map %d\n", settings.mode, settings.map);
  } else if (ReadAutoplayStart(f, &advance)) {
    std::printf("auto-play started (advance %d)\n", advance);
  } else if (IsAutoplayStop(f)) {
    std::printf("auto-play stopped\n");
  } else if (ReadPickupFilters(f, &bits)) {
    std::printf("pick-up filters %04x\n", bits);
  } else if (std::vector<uint32_t> ids; ReadPickupRequest(f, &ids)) {
    // Ids that are not on the ground are logged and otherwise passed over, so one stale id does
    // not stop the rest of the request.
    for (uint32_t item : ids) {
      for (size_t k = 0; k < ground_.size(); ++k) {
        if (ground_[k].id != item) continue;
        peer->Send(73, 12, GroundItemGone(item));
        // Into the bag's first free cell, as the book holds the bag.
        WireItem w;
        w.serial = nextSerial_++, w.templateId = ground_[k].templateId;
        w.durability = w.maxDurability = 1000;
        HeroBook::GiveItem(peer, w);
        // The template was copied into the new item before the entry goes. The break must follow,
        // since erasing shifts the later entries down under the index k.
        ground_.erase(ground_.begin() + static_cast<long>(k));
        break;
      }
      std::printf("pick-up asked for ground item %u\n", item);
    }
  } else if (RepairRequest r; ReadRepairRequest(f, &r)) {
    std::printf("repair of %u with %u asked\n", r.equipment, r.tool);
  } else if (ReadDestroyRequest(f, &id)) {
    peer->Send(73, 3, ItemSerial(id));
    std::printf("item %u destroyed\n", id);
  } else if (const ScriptedMonster* m = ReadIdRequest(f, 67, 1, &id) ? Find(id) : nullptr) {
    // The details of one of this scene's monsters, as they stand now.
    MonsterDetails d;
    // Hp() is used here where the spawn functions send maxHp, so a client asking in mid-fight does
    // not see the monster healed.
    d.id = m->id, d.hp = static_cast<uint32_t>(m->Hp()), d.maxHp = static_cast<uint32_t>(m->maxHp), d.level = m->level;
    d.templateId = m->templateId;
    peer->Send(67, 2, MonsterDetailsBody(d));
    std::printf("monster %u details asked\n", id);
  } else if (ReadIdRequest(f, 78, 14, &id)) {
    std::printf("pet %u called into battle\n", id);
  } else if (ReadIdRequest(f, 78, 28, &id)) {
    std::printf("pet %u revival asked\n", id);
  } else {
    // A 67/1 request for a monster this scene does not hold ends here as well, because Find
    // returned null for it.
    return false;
  }
  return true;
}

void AutoplayScene::Tick(GamePeer* peer) {
  // The frames are held in a local vector, so the reference into it stays valid while Hit sends
  // through the peer.
  std::vector<Frame> got = peer->Received();
  // seen_ counts the frames already looked at. When the list has become shorter, say 3 frames
  // after 12 were seen, the count no longer fits and reading starts again at the first frame.
  if (got.size() < seen_) seen_ = 0;
  for (; seen_ < got.size(); ++seen_) {
    const Frame& f = got[seen_];
    uint32_t id = 0;
    if (ReadMonsterHit(f, &id)) {
      Hit(peer, id);
    }
  }
}

}  // namespace gamepeer
