/*
 * Runs the fights between the hero and the creature scene's monsters by reading the client's
 * frames and answering with damage, deaths, loot and returns. Tick walks the frames not yet seen
 * and passes strikes to Hit and pick-ups to Take, then handles what depends on time: announcing
 * loot again and reviving the fallen. FightScene decides the HP, and each change is passed to
 * CreatureScene so that its details and walking agree. Enter must come first, since it fills the
 * list of foes that hits are looked up in.
 */
#include "tools/gamepeer/FightMessages.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {
namespace {
constexpr uint8_t kAttackState = 2, kFightDeadState = 5;
constexpr uint8_t kDamage = 1;  // the number's sign kind: a minus
constexpr uint8_t kFightSayChannel = 4, kSystemChannel = 8;
constexpr uint16_t kShieldState = 2;  // 护盾 of the sample's state table
// GBK (this file includes <chrono>, so it is not compiled as GBK): "演示 战斗".
const char kFightDemoWord[] = "\xD1\xDD\xCA\xBE \xD5\xBD\xB6\xB7";
// "村外的怪物回来了:点击怪物攻击,右键点快捷栏的火球术施法,怪物倒下后点击或按空格拾取掉落。"
const char kDemoHint[] =
    "\xB4\xE5\xCD\xE2\xB5\xC4\xB9\xD6\xCE\xEF\xBB\xD8\xC0\xB4\xC1\xCB:\xB5\xE3\xBB\xF7\xB9\xD6\xCE\xEF"
    "\xB9\xA5\xBB\xF7,\xD3\xD2\xBC\xFC\xB5\xE3\xBF\xEC\xBD\xDD\xC0\xB8\xB5\xC4\xBB\xF0\xC7\xF2\xCA\xF5"
    "\xCA\xA9\xB7\xA8,\xB9\xD6\xCE\xEF\xB5\xB9\xCF\xC2\xBA\xF3\xB5\xE3\xBB\xF7\xBB\xF2\xB0\xB4\xBF\xD5"
    "\xB8\xF1\xCA\xB0\xC8\xA1\xB5\xF4\xC2\xE4\xA1\xA3";

uint64_t FightNowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The direction (0 north, clockwise in eighths) from one point to another.
uint8_t Facing(int fromX, int fromY, int toX, int toY) {
  // No direction exists between equal points, so south is used.
  if (fromX == toX && fromY == toY) return 4;
  // The arguments are swapped against the usual y, x order and y is flipped because it grows
  // downwards; this puts 0 at north and counts clockwise. A target due east gives a quarter turn,
  // 2; due west gives -2, which the + 8 and the remainder turn into 6.
  const double a = std::atan2(static_cast<double>(toX - fromX), static_cast<double>(fromY - toY));
  int d = static_cast<int>(std::lround(a / (M_PI / 4)));
  return static_cast<uint8_t>((d + 8) % 8);
}
}  // namespace

// The loot and serial counters are not reset, so ids handed out before a second Enter are not used
// again.
void FightScene::Enter(uint32_t heroId) {
  heroId_ = heroId;
  heroX_ = 1200, heroY_ = 900;
  foes_.clear();
  ground_.clear();
  for (uint32_t id : CreatureScene::kMonsters) {
    const int32_t hp = CreatureScene::StartHp(id);
    foes_.push_back({id, hp, CreatureScene::kMaxHp, 0});
  }
  // The scene's sword on the ground is loot as well, where the creature scene laid it.
  ground_.push_back({CreatureScene::kGroundItem, CreatureScene::kGroundItemTemplate, CreatureScene::kGroundItemX,
                     CreatureScene::kGroundItemY});
}

// The pointer leads into foes_ and holds only until that vector changes.
FightScene::Foe* FightScene::Find(uint32_t id) {
  for (Foe& f : foes_)
    if (f.id == id) return &f;
  return nullptr;
}

int32_t FightScene::HpOf(uint32_t id) const {
  for (const Foe& f : foes_)
    if (f.id == id) return f.hp;
  // -1 tells an unknown id from a dead monster, which has 0.
  return -1;
}

bool FightScene::Hit(GamePeer* peer, CreatureScene* creatures, uint32_t id, int32_t damage) {
  Foe* foe = Find(id);
  // A dead monster takes no more hits, so it cannot die twice and drop loot twice before it
  // returns.
  if (!foe || foe->hp <= 0) return false;
  uint16_t x = 0, y = 0;
  creatures->Where(id, &x, &y);
  // HP stops at 0, the value that means dead everywhere in this class. The guard's 60 HP go in
  // three strikes of 20 or one fire ball of 60; the bandit's 100 need two fire balls.
  foe->hp = foe->hp > damage ? foe->hp - damage : 0;
  creatures->SetHp(id, foe->hp);
  peer->Send(105, 0, CombatNumbers({{2, id, kDamage, damage, 0}}));
  peer->Send(67, 6, MonsterHp(id, static_cast<uint32_t>(foe->hp)));
  std::printf("monster %u takes %d, %d HP left\n", id, damage, foe->hp);
  if (foe->hp == 0) {
    foe->diedMs = FightNowMs();
    // Without this the creature scene's next step would send the dead walker on its way again.
    creatures->SetDown(id, true);
    peer->Send(67, 4, MonsterStateMove(id, kFightDeadState, 4, x, y));
    const uint32_t loot = nextLoot_++;
    const uint16_t lootX = static_cast<uint16_t>(x + 24);
    // Stamped with the present time because the item is announced on the next line; Tick then
    // waits the full interval before repeating it.
    ground_.push_back({loot, kLootTemplate, lootX, y, FightNowMs()});
    peer->Send(73, 11, GroundItem(loot, kLootTemplate, lootX, y));
    std::printf("monster %u dies and drops ground item %u\n", id, loot);
    return true;
  }
  // It strikes back at once.
  peer->Send(67, 4, MonsterStateMove(id, kAttackState, Facing(x, y, heroX_, heroY_), x, y));
  const int32_t hp = peer->book().vitals().hp;
  if (heroId_ && hp > 1) {
    // The hero always keeps at least 1 HP: at 10 he loses 3, at 3 he loses 2, and at 1 the outer
    // test spares him. No monster kills him here.
    const int32_t lost = hp > kStrikeBack ? kStrikeBack : hp - 1;
    peer->Send(105, 0, CombatNumbers({{1, heroId_, kDamage, lost, 0}}));
    peer->Send(64, 13, IdValue(heroId_, hp - lost));
    std::printf("monster %u strikes back: hero at %d HP\n", id, hp - lost);
  }
  return true;
}

// The whole line must equal the phrase on the say channel, with no trimming or slash as in
// ReadDemoRequest.
bool FightScene::Handle(GamePeer* peer, const Frame& f, CreatureScene* creatures) {
  ChatRequest chat;
  if (!ReadChatRequest(f, &chat) || chat.channel != kFightSayChannel || chat.text != kFightDemoWord) return false;
  // Living monsters are reset as well as dead ones, and fight HP and scene HP must be set
  // together. Loot already on the ground stays.
  for (Foe& foe : foes_) {
    foe.hp = CreatureScene::StartHp(foe.id);
    creatures->Respawn(peer, foe.id);
  }
  LearnedSkillEntry heal;
  heal.number = 3, heal.skillId = kLearnedInDemo;
  peer->Send(77, 1, LearnedSkillBody(heal));
  // A minute under the shield: its icon stands left of the mini-map.
  StateAdd shield;
  // 1500 ticks of 40 ms make the 60 seconds.
  shield.stateId = kShieldState, shield.objectId = heroId_, shield.kind = 1, shield.duration = 1500;
  peer->Send(101, 0, StateAddBody(shield));
  ChatLine line;
  line.channel = kSystemChannel;
  line.text = kDemoHint;
  peer->Send(68, 2, ChatLineBody(line));
  std::printf("fight demonstration: monsters whole, skill %u taught, shield on the hero\n", kLearnedInDemo);
  return true;
}

// k must be a valid index into ground_. The entry is erased last because its template is read on
// the way; afterwards later items have moved down by one, so callers must not go on with old
// indexes or references.
void FightScene::Take(GamePeer* peer, size_t k) {
  const uint32_t id = ground_[k].id;
  peer->Send(73, 12, GroundItemGone(id));
  WireItem w;
  w.serial = nextSerial_++, w.templateId = ground_[k].templateId;
  w.durability = w.maxDurability = 1000;
  HeroBook::GiveItem(peer, w);
  HeroBook::AddMoney(peer, kLootMoney);
  std::printf("ground item %u picked up: item %u (template %u), money %d\n", id, w.serial, w.templateId,
              peer->book().money());
  ground_.erase(ground_.begin() + static_cast<long>(k));
}

void FightScene::Tick(GamePeer* peer, CreatureScene* creatures) {
  std::vector<Frame> got = peer->Received();
  // seen_ counts the frames already handled. A shorter list than that means it was started afresh,
  // so reading begins again at its first frame.
  if (got.size() < seen_) seen_ = 0;
  for (; seen_ < got.size(); ++seen_) {
    const Frame& f = got[seen_];
    CastRelease release;
    PositionReport at;
    MoveLeg leg;
    uint32_t id = 0;
    if (f.main == 65 && f.sub == 15 && f.body.size() >= 4) {
      Hit(peer, creatures, GetU32(f.body.data()), kStrikeDamage);
    } else if (ReadCastRelease(f, &release)) {
      // Only target kind 2, the kind the combat numbers use for monsters, is a hit; Hit itself
      // drops ids that are not in the field.
      if (release.targetKind == 2) Hit(peer, creatures, static_cast<uint32_t>(release.target), kFireballDamage);
    } else if (ReadPositionReport(f, &at)) {
      // Reports and legs are applied in the order received, so a strike or pick-up uses the hero's
      // place as known at that frame. For a leg that is its end point.
      heroX_ = at.x, heroY_ = at.y;
    } else if (ReadMoveLeg(f, &leg)) {
      heroX_ = leg.toX, heroY_ = leg.toY;
    } else if (ReadPickUpRequest(f, &id)) {
      for (size_t k = 0; k < ground_.size(); ++k) {
        if (ground_[k].id != id) continue;
        Take(peer, k);
        // Take has just erased the entry, so the loop must stop here.
        break;
      }
    } else if (IsPickUpAround(f)) {
      // SPACE: every item within reach of the hero, the scene's sword too.
      for (size_t k = ground_.size(); k-- > 0;) {
        const Loot& loot = ground_[k];
        const int dx = static_cast<int>(loot.x) - static_cast<int>(heroX_);
        const int dy = static_cast<int>(loot.y) - static_cast<int>(heroY_);
        // Compares squares, which needs no root. From (1200, 900) the sword at (1290, 910) gives
        // 8100 + 100 = 8200, under 14400, so it is in reach.
        if (dx * dx + dy * dy <= kPickUpReach * kPickUpReach) Take(peer, k);
      }
    }
  }
  // Read after the frames are handled, so deaths and drops from this turn are not later than now.
  // With an earlier reading the unsigned differences below could wrap to huge values and count as
  // elapsed.
  const uint64_t now = FightNowMs();
  for (Loot& loot : ground_) {
    if (now - loot.announcedMs < kAnnounceMs) continue;
    loot.announcedMs = now;
    peer->Send(73, 11, GroundItem(loot.id, loot.templateId, loot.x, loot.y));
  }
  // The fallen come back whole.
  for (Foe& foe : foes_) {
    // diedMs matters only at 0 HP, and Hit sets it whenever HP reaches 0, so the 0 from Enter is
    // never used as a time of death.
    if (foe.hp > 0 || now - foe.diedMs < kRespawnMs) continue;
    foe.hp = CreatureScene::StartHp(foe.id);
    creatures->Respawn(peer, foe.id);
    std::printf("monster %u is back\n", foe.id);
  }
}

}  // namespace gamepeer
