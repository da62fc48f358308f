/*
 * Hands out revive pills and answers the requests to revive. Handle first checks that the hero is
 * dead, then collects the price, and only then sends the place, the vitals and the standing
 * action, so a refused request leaves the hero dead.
 */
#include "tools/gamepeer/ReviveMessages.h"

#include <cstdio>

#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CharacterWindowMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {

void ReviveScene::GivePills(GamePeer* peer) {
  std::vector<WireItem> pill(1);
  pill[0].serial = kPillSerial, pill[0].templateId = kPillTemplate, pill[0].cell = 34, pill[0].count = kPills;
  peer->Send(73, 1, ItemRecords(pill));
  std::printf("%u revive pills given\n", static_cast<unsigned>(kPills));
}

// A refused request also returns true, but *hp and *moved are written only when the hero revives,
// so the caller must set them beforehand.
bool ReviveScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId, int32_t* hp, bool* moved) {
  const ReviveRequest r = ReadReviveRequest(f);
  if (r == ReviveRequest::kNone) return false;
  static const char* const kWays[4] = {"", "at the revive point", "with a revive item", "for gold ingots"};
  if (!dead_ || !heroId) {
    std::printf("revive %s asked while alive: nothing\n", kWays[static_cast<int>(r)]);
    return true;
  }
  // The check itself takes the pill, so it has to stay behind the alive check and the test of the
  // request kind.
  if (r == ReviveRequest::kWithItem && !HeroBook::TakeTemplate(peer, kPillTemplate, 1)) {
    std::printf("revive with a revive item asked without one: nothing\n");
    return true;
  }
  if (r == ReviveRequest::kForIngots) {
    // The price the sample's "ReviveSet.txt" names (Revive_RMB).
    const HeroBook::Ingots in = peer->book().ingots();
    // Exactly 45 gold is enough and leaves 0.
    if (in.gold < kIngotPrice) {
      std::printf("revive for gold ingots asked with %d: nothing\n", in.gold);
      return true;
    }
    HeroBook::SetIngots(peer, in.gold - kIngotPrice, in.silver);
  }
  *moved = r == ReviveRequest::kAtRevivePoint;
  if (*moved) peer->Send(65, 29, PlayerPushBody(heroId, kRevivePointX, kRevivePointY, 0));
  *hp = kMaxHp;
  peer->Send(64, 12, Vitals(heroId, kMaxHp, kMaxHp, 100, 100));
  PlayerAction up;
  up.id = heroId, up.actionState = 0, up.direction = 4;
  peer->Send(65, 11, PlayerActionBody(up));
  // From here a repeated request ends in the alive branch and is not charged again.
  dead_ = false;
  std::printf("revive %s: the hero stands with %d HP\n", kWays[static_cast<int>(r)], kMaxHp);
  return true;
}

}  // namespace gamepeer
