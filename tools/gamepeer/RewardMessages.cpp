#include "tools/gamepeer/RewardMessages.h"

#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/ShopMessages.h"

namespace gamepeer {

namespace {
// A demonstration's goods: that many of the stack with this serial in the
// bag. A stack the hero still carries takes the count (the client keeps
// the first record of a serial, so a second 73/4 would not reach it).
void ProvideRewardGoods(GamePeer* peer, uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count) {
  if (HeroBook::Item held; peer->book().HasItem(serial, &held) && held.templateId == templateId) {
    if (held.count != count) peer->Send(73, 26, StackCount(serial, count));
    return;
  }
  WireItem w;
  w.serial = serial, w.templateId = templateId, w.place = 245, w.cell = cell, w.count = count;
  peer->Send(73, 4, WireItemBytes(w));
}

// The results of 65/56 the pill purchase answers with.
constexpr uint8_t kPurchaseShortOfGold = 2, kPurchaseRefused = 5, kPurchaseDone = 6;
}  // namespace

int32_t PillPrice(uint32_t templateId) {
  static const int32_t kPrices[4] = {99, 199, 297, 398};
  return templateId >= kFirstOfflinePill && templateId < kFirstOfflinePill + 4 ? kPrices[templateId - kFirstOfflinePill]
                                                                                : 0;
}

uint32_t RenewalStones(uint32_t days) { return days == 7 ? 2 : days == 15 ? 4 : days == 30 ? 7 : 0; }

bool ReadRenewItem(const Frame& f, RenewItem* out) {
  if (f.main != 146 || f.sub != 2 || f.body.size() != 12) return false;
  out->serial = GetU32(f.body.data());
  out->days = GetU32(f.body.data() + 4);
  out->stones = GetU32(f.body.data() + 8);
  return true;
}

std::vector<uint8_t> KillNoticeBody(const KillNotice& k) {
  std::vector<uint8_t> b;
  body::I32(&b, k.mapId);
  body::I32(&b, k.x);
  body::I32(&b, k.y);
  body::I32(&b, k.killerCountry);
  body::I32(&b, k.target);
  size_t at = b.size();
  b.resize(at + 20);
  std::memcpy(b.data() + at, k.victim.data(), k.victim.size() < 20 ? k.victim.size() : 20);
  b.insert(b.end(), k.killer.begin(), k.killer.end());
  b.push_back(0);
  return b;
}

bool ReadSupportRequest(const Frame& f, int32_t* target) {
  if (f.main != 64 || f.sub != 129 || f.body.size() != 4) return false;
  *target = static_cast<int32_t>(GetU32(f.body.data()));
  return true;
}

bool ReadStateCancel(const Frame& f, StateCancel* out) {
  if (f.main != 101 || f.sub != 4 || f.body.size() != 7) return false;
  out->stateId = GetU16(f.body.data());
  out->playerId = GetU32(f.body.data() + 2);
  out->kind = f.body[6];
  return true;
}

bool ReadRecallRequest(const Frame& f, RecallRequest* out) {
  if (f.main != 65 || f.sub != 112 || f.body.size() != 6) return false;
  out->serial = GetU32(f.body.data());
  out->page = f.body[4];
  out->number = f.body[5];
  return true;
}

bool ReadGiftAnswer(const Frame& f, GiftAnswer* out) {
  if (f.main != 64 || (f.sub != 136 && f.sub != 137) || f.body.size() != 5) return false;
  out->claim = f.sub == 136;
  out->index = f.body[0];
  out->item = static_cast<int32_t>(GetU32(f.body.data() + 1));
  return true;
}

bool ReadPillUse(const Frame& f, PillUse* out) {
  if (f.main != 73 || f.sub != 95 || f.body.size() != 3) return false;
  out->templateId = GetU16(f.body.data());
  out->count = f.body[2];
  return true;
}

bool ReadPillPurchase(const Frame& f, PillPurchase* out) {
  if (f.main != 65 || f.sub != 55 || f.body.size() < 18) return false;
  const uint8_t* b = f.body.data();
  out->head = GetU32(b);
  out->templateId = GetU32(b + 4);
  out->count = GetU32(b + 9);
  const char* text = reinterpret_cast<const char*>(b + 17);
  size_t length = strnlen(text, f.body.size() - 17);
  out->playerText.assign(text, length);
  out->laidOut = b[8] == 1 && GetU32(b + 13) == 0 && f.body.size() == 18 + length;
  return true;
}

bool ReadTransferId(const Frame& f, int32_t* id) {
  if (f.main != 148 || f.sub != 5 || f.body.size() != 4) return false;
  *id = static_cast<int32_t>(GetU32(f.body.data()));
  return true;
}

std::vector<uint8_t> TransferResultBody(int32_t result) {
  std::vector<uint8_t> b;
  body::I32(&b, result);
  return b;
}

bool RewardScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest say;
  if (ReadChatRequest(f, &say) && say.text.find("演示 奖励") != std::string::npos) {
    // The goods the windows need: a mount and a fashion with hold days, a
    // permanent mount, three time stones, a support token and pills.
    // On the bag's first columns, clear of the renewal window beside it.
    ProvideRewardGoods(peer, 7001, kRenewMount, 14, 1);
    ProvideRewardGoods(peer, 7002, kRenewFashion, 15, 1);
    ProvideRewardGoods(peer, 7003, kPermanentMount, 16, 1);
    ProvideRewardGoods(peer, 7004, kTimeStone, 17, 3);
    ProvideRewardGoods(peer, 7005, kSupportToken, 21, 1);
    ProvideRewardGoods(peer, 7006, kFirstOfflinePill, 22, 3);
    giftIndex_ = 1, giftItem_ = 1080, giftReady_ = false;
    peer->Send(64, 135, NewbieGiftBody({giftIndex_, giftItem_, 5}));
    readyAt_ = now_ + 5000;
    peer->Send(64, 122, OnlineSecondsBody(36000, 90000));
    peer->Send(146, 0, {});
    std::printf("reward demo: gift, offline time and renewal sent to %u\n", heroId);
    return true;
  }
  if (ReadChatRequest(f, &say) && say.text.find("演示 支援") != std::string::npos) {
    // The hero made a rank-1 officer with a support token; a countryman has
    // just been killed, so the token's double click asks to go and help.
    peer->Send(64, 50, Merit(0, 20000, 1));
    ProvideRewardGoods(peer, 7005, kSupportToken, 21, 1);
    KillNotice k;
    k.mapId = 1, k.x = 30, k.y = 40, k.killerCountry = 2, k.target = 555;
    k.victim = "阿明", k.killer = "恶霸";
    peer->Send(64, 128, KillNoticeBody(k));
    std::printf("support demo: kill notice sent to %u\n", heroId);
    return true;
  }
  if (ReadChatRequest(f, &say) && say.text.find("演示 梦境") != std::string::npos) {
    // A minute in the dream state (its panel wakes the hero through 101/4),
    // the recall window with a time stone to drop in, the transfer query.
    StateAdd dream;
    dream.stateId = 9706, dream.objectId = heroId, dream.kind = 1, dream.duration = 1500;
    peer->Send(101, 0, StateAddBody(dream));
    ProvideRewardGoods(peer, 7004, kTimeStone, 17, 3);
    peer->Send(65, 113, {});
    peer->Send(148, 4, {});
    std::printf("dream demo: dream state, recall window and transfer query sent to %u\n", heroId);
    return true;
  }
  if (StateCancel c; ReadStateCancel(f, &c)) {
    peer->Send(101, 1, StateRemove(c.stateId, c.playerId, c.kind, 0));
    std::printf("state %u of %u ended on request\n", c.stateId, c.playerId);
    return true;
  }
  if (RenewItem r; ReadRenewItem(f, &r)) {
    std::printf("renewal of %u by %u days for %u stones\n", r.serial, r.days, r.stones);
    // The duration's stones leave the bag; a renewal of an item the hero
    // does not carry, at another price or beyond the stones held is refused.
    if (!peer->book().HasItem(r.serial) || r.stones == 0 || r.stones != RenewalStones(r.days) ||
        !HeroBook::TakeTemplate(peer, kTimeStone, static_cast<int>(r.stones)))
      std::printf("renewal refused\n");
    return true;
  }
  if (GiftAnswer a; ReadGiftAnswer(f, &a)) {
    std::printf("gift %u (item %d) %s\n", a.index, a.item, a.claim ? "claimed" : "discarded");
    // Only the gift in hand, once it may be taken; a claimed one comes into the bag.
    if (!giftReady_ || a.index != giftIndex_ || a.item != giftItem_) return true;
    if (a.claim) HeroBook::GiveTemplate(peer, static_cast<uint32_t>(giftItem_), 1, nextSerial_++);
    NextGift(peer);
    return true;
  }
  if (PillUse u; ReadPillUse(f, &u)) {
    std::printf("offline pills %u used: %u\n", u.templateId, u.count);
    // Each pill takes its five hours offline; the hours and the pills must be there.
    const HeroBook& book = peer->book();
    const uint32_t hours = u.count * kSecondsPerPill;
    if (PillPrice(u.templateId) == 0 || u.count == 0 || book.offlineSeconds() < hours ||
        !HeroBook::TakeTemplate(peer, u.templateId, u.count)) {
      std::printf("pill use refused\n");
      return true;
    }
    HeroBook::SetOffline(peer, book.offlineSeconds() - hours, book.offlineObtainable());
    return true;
  }
  if (PillPurchase p; ReadPillPurchase(f, &p) && PillPrice(p.templateId) > 0) {
    std::printf("offline pills %u bought: %u\n", p.templateId, p.count);
    // Paid in gold ingots, answered as a purchase of the mall.
    const HeroBook::Ingots ingots = peer->book().ingots();
    const int64_t cost = static_cast<int64_t>(PillPrice(p.templateId)) * p.count;
    if (p.count == 0 || p.count > 999) {
      peer->Send(65, 56, MallResultBody(kPurchaseRefused));
    } else if (cost > ingots.gold) {
      peer->Send(65, 56, MallResultBody(kPurchaseShortOfGold));
    } else {
      HeroBook::GiveTemplate(peer, p.templateId, static_cast<int>(p.count), nextSerial_++);
      HeroBook::SetIngots(peer, static_cast<int32_t>(ingots.gold - cost), ingots.silver);
      peer->Send(65, 56, MallResultBody(kPurchaseDone));
    }
    return true;
  }
  if (int32_t target; ReadSupportRequest(f, &target)) {
    // Answering the call spends a support token.
    const bool spent = HeroBook::TakeTemplate(peer, kSupportToken, 1);
    std::printf("support for %d asked%s\n", target, spent ? "" : " without a token");
    return true;
  }
  if (RecallRequest r; ReadRecallRequest(f, &r)) {
    std::printf("recall of %u, page %u, number %u\n", r.serial, r.page, r.number);
    return true;
  }
  if (int32_t id; ReadTransferId(f, &id)) {
    peer->Send(148, 6, TransferResultBody(id == 12345 ? 0 : -1));
    std::printf("transfer query for %d\n", id);
    return true;
  }
  return false;
}

void RewardScene::NextGift(GamePeer* peer) {
  // The second gift, then the end of the gifts.
  ++giftIndex_;
  NewbieGift next{giftIndex_, giftIndex_ <= 2 ? 1081 : 0, giftIndex_ <= 2 ? 10 : 0};
  if (giftIndex_ > 2) next.index = 0;
  peer->Send(64, 138, NewbieGiftBody(next));
  giftItem_ = next.item, giftReady_ = false;
  readyAt_ = next.seconds ? now_ + static_cast<uint32_t>(next.seconds) * 1000 : 0;
}

void RewardScene::Tick(GamePeer* peer, uint32_t now) {
  now_ = now;
  if (readyAt_ && static_cast<int32_t>(now_ - readyAt_) >= 0) {
    readyAt_ = 0;
    giftReady_ = true;
    peer->Send(64, 136, {});
    std::printf("newbie gift ready\n");
  }
}

}  // namespace gamepeer
