#include "tools/gamepeer/CraftAuctionMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ShopMessages.h"

namespace gamepeer {

namespace {
void CraftAuctionField(std::vector<uint8_t>* b, const std::string& s, size_t width) {
  size_t at = b->size();
  b->resize(at + width, 0);
  std::memcpy(b->data() + at, s.data(), s.size() < width - 1 ? s.size() : width - 1);
}
// The demonstration's materials: ore for three amulets, their herbs, and
// the item the hero may put up for auction.
constexpr uint32_t kOreSerial = 9301, kHerbSerial = 9302, kJadeSerial = 9303;
constexpr uint16_t kOre = 4201, kHerb = 4202, kAmulet = 4211;
constexpr uint32_t kShownAuction = 77;
constexpr int64_t kIngotPricedFee = 5000;
}  // namespace

std::vector<uint8_t> MakeOpenBody(uint16_t baseGroup, uint16_t lifeSkill) {
  std::vector<uint8_t> b;
  body::U16(&b, baseGroup);
  body::U16(&b, lifeSkill);
  return b;
}

std::vector<uint8_t> MakeResultBody(uint16_t product, uint8_t result, const std::vector<uint16_t>& missing) {
  std::vector<uint8_t> b;
  body::U16(&b, product);
  body::U8(&b, result);
  for (uint16_t id : missing) body::U16(&b, id);
  return b;
}

bool ReadMakeRequest(const Frame& f, MakeRequest* out) {
  if (f.main != 80 || f.sub != 2 || f.body.size() < 5) return false;
  out->group = GetU16(f.body.data());
  out->product = GetU16(f.body.data() + 2);
  out->usesBound = f.body[4];
  return true;
}

bool ReadAuctionSale(const Frame& f, AuctionSale* out) {
  if (f.main != 73 || f.sub != 79 || f.body.size() < 13) return false;
  out->serial = GetU32(f.body.data());
  out->kind = f.body[4];
  out->start = static_cast<int32_t>(GetU32(f.body.data() + 5));
  out->buyout = static_cast<int32_t>(GetU32(f.body.data() + 9));
  return true;
}

bool ReadAuctionBid(const Frame& f, AuctionBid* out) {
  if (f.main != 129 || f.sub != 3 || f.body.size() < 12) return false;
  out->owner = GetU32(f.body.data());
  out->serial = GetU32(f.body.data() + 4);
  out->price = static_cast<int32_t>(GetU32(f.body.data() + 8));
  return true;
}

bool ReadAuctionAsk(const Frame& f, uint32_t* id) {
  if (f.main != 129 || f.sub != 0 || f.body.size() < 4) return false;
  *id = GetU32(f.body.data());
  return true;
}

std::vector<uint8_t> AuctionShownBody(const AuctionShown& a) {
  std::vector<uint8_t> b;
  body::U32(&b, 0);
  body::I32(&b, a.bid);
  body::I32(&b, a.remainingMs);
  body::I32(&b, a.buyout);
  CraftAuctionField(&b, a.bidder, 20);
  body::U32(&b, a.id);
  body::U32(&b, a.ownerId);
  CraftAuctionField(&b, a.owner, 20);
  body::U8(&b, a.money);
  body::I32(&b, a.start);
  b.resize(77, 0);
  std::vector<uint8_t> item = WireItemBytes(a.item);
  b.insert(b.end(), item.begin(), item.end());
  b.resize(120, 0);
  // Presence bytes 120..126; only the attribute block is sent.
  b.resize(127, 0);
  b[120] = a.attributes ? 1 : 0;
  if (a.attributes) {
    b.resize(172, 0);
    b[127] = 1;
  }
  return b;
}

std::vector<uint8_t> AuctionResultBody(uint8_t kind, uint8_t code) { return {kind, code}; }

bool CraftAuctionScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest say;
  if (ReadChatRequest(f, &say) && say.channel == 4) {
    if (say.text == "演示 合成") {
      // Materials for three more amulets (in cells 20 and 21 when the bag
      // holds none), then the window of group 1.
      for (auto [serial, templateId, cell, n] : {std::tuple<uint32_t, uint16_t, uint16_t, int>{kOreSerial, kOre, 20, 6},
                                                 {kHerbSerial, kHerb, 21, 3}}) {
        if (peer->book().FindItem(templateId)) {
          HeroBook::GiveTemplate(peer, templateId, n, serial);
          continue;
        }
        WireItem w;
        w.serial = serial, w.templateId = templateId, w.cell = cell, w.count = static_cast<uint16_t>(n);
        peer->Send(73, 4, WireItemBytes(w));
      }
      peer->Send(80, 0, MakeOpenBody(1, 0));
      std::printf("crafting window opened\n");
      return true;
    }
    if (say.text == "演示 拍卖") {
      if (!peer->book().HasItem(kJadeSerial)) {
        WireItem jade;
        jade.serial = kJadeSerial, jade.templateId = 4213, jade.cell = 22, jade.count = 1;
        peer->Send(73, 4, WireItemBytes(jade));
      }
      // Auctions are from level 30 on (ingots; coins from 20): the hero gets there.
      peer->Send(64, 17, LevelUp(heroId, 30, 0, 100000, 0));
      raisedTo_ = 30;
      peer->Send(129, 7, {});
      std::printf("auction sell page opened\n");
      return true;
    }
    return false;
  }
  if (MakeRequest make; ReadMakeRequest(f, &make)) {
    std::printf("make group %u product %u bound %u\n", make.group, make.product, make.usesBound);
    // An amulet takes two ore and a herb from the bag and comes into it.
    if (make.product == kAmulet && peer->book().CountOf(kOre) >= 2 && peer->book().CountOf(kHerb) >= 1) {
      HeroBook::TakeTemplate(peer, kOre, 2);
      HeroBook::TakeTemplate(peer, kHerb, 1);
      WireItem amulet;
      amulet.serial = nextMade_++, amulet.templateId = kAmulet;
      HeroBook::GiveItem(peer, amulet);
      peer->Send(80, 1, MakeResultBody(make.product, 0));
    } else if (make.product == kAmulet) {
      peer->Send(80, 1, MakeResultBody(make.product, 2, {4201, 4202}));
    } else {
      peer->Send(80, 1, MakeResultBody(make.product, 0));
    }
    return true;
  }
  if (f.main == 80 && f.sub == 4) {
    std::printf("crafting window closed\n");
    return true;
  }
  if (AuctionSale sale; ReadAuctionSale(f, &sale)) {
    std::printf("auction sale %u kind %u start %d buy-out %d\n", sale.serial, sale.kind, sale.start, sale.buyout);
    // What is put up leaves the hero, the item from the bag or the ingots,
    // and the fee the sell page shows leaves the money: 5000 for an item
    // priced in ingots, else a twentieth of the start price.
    const int64_t fee = sale.kind == 0 ? kIngotPricedFee : std::max<int32_t>(sale.start, 0) / 20;
    const HeroBook::Ingots in = peer->book().ingots();
    uint8_t refusal = 0;
    if (sale.kind == 2 && static_cast<int64_t>(sale.serial) > in.gold) {
      refusal = 2;
    } else if (sale.kind != 2 && !peer->book().InBag(sale.serial)) {
      refusal = 4;
    } else if (fee > std::max(peer->money(), 0)) {
      refusal = 1;
    }
    if (refusal) {
      peer->Send(129, 5, AuctionResultBody(0, refusal));
      return true;
    }
    if (sale.kind == 2) {
      HeroBook::SetIngots(peer, in.gold - static_cast<int32_t>(sale.serial), in.silver);
    } else {
      HeroBook::TakeItem(peer, sale.serial);
    }
    if (fee) HeroBook::AddMoney(peer, -fee);
    peer->Send(129, 5, AuctionResultBody(0, 0));
    // News for the auction: the map frame's "拍卖" blinks until it is pressed.
    peer->Send(129, 8, {1});
    return true;
  }
  // The auction on show: another player's amulet, at first a bid of 200 on a start of 95.
  auto show = [&] {
    AuctionShown a;
    a.bid = shownBid_, a.remainingMs = 600000, a.buyout = 0, a.start = 95;
    a.bidder = shownBidder_, a.owner = "王芳", a.id = kShownAuction, a.ownerId = heroId + 1000, a.money = 1;
    a.item.serial = 8801, a.item.templateId = kAmulet, a.item.count = 1;
    peer->Send(129, 4, AuctionShownBody(a));
  };
  if (uint32_t id = 0; ReadAuctionAsk(f, &id)) {
    show();
    std::printf("auction %u shown\n", id);
    return true;
  }
  if (AuctionBid bid; ReadAuctionBid(f, &bid)) {
    std::printf("auction bid %d on %u of %u\n", bid.price, bid.serial, bid.owner);
    if (bid.price <= shownBid_) {
      peer->Send(129, 5, AuctionResultBody(2, 5));
      return true;
    }
    // A bid is paid when it is made (the hero's own standing bid counts
    // towards it).
    const int32_t due = bid.price - heroBid_;
    if (due > peer->money()) {
      peer->Send(129, 5, AuctionResultBody(2, 1));
      return true;
    }
    HeroBook::AddMoney(peer, -due);
    heroBid_ = bid.price;
    // The bid is taken: the auction on show has a new top bid and bidder.
    shownBid_ = bid.price, shownBidder_ = heroName_;
    peer->Send(129, 5, AuctionResultBody(2, 0));
    show();
    return true;
  }
  if (f.main == 129 && f.sub == 1) {
    std::printf("auction windows closed\n");
    return true;
  }
  return false;
}

}  // namespace gamepeer
