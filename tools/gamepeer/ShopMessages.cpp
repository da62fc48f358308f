#include "tools/gamepeer/ShopMessages.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <set>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

using namespace body;

Body ShopOpenBody(uint8_t kind, const std::string& name) {
  Body b;
  U8(&b, kind);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  return b;
}

Body ShopGoodsBody(const std::vector<ShopGoodsEntry>& goods, int claimedCount) {
  Body b;
  U8(&b, static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(goods.size())));
  for (const ShopGoodsEntry& g : goods) {
    U16(&b, g.templateId);
    I32(&b, g.stock);
    U8(&b, g.category);
  }
  return b;
}

Body ShopStockBody(uint16_t templateId, int32_t stock) {
  Body b;
  U16(&b, templateId);
  I32(&b, stock);
  return b;
}

bool ReadShopBuy(const Frame& f, ShopBuy* out) {
  if (f.body.size() < 4) return false;
  out->goodsId = GetU16(f.body.data());
  out->count = GetU16(f.body.data() + 2);
  return true;
}

bool ReadSerialRequest(const Frame& f, uint32_t* serial) {
  if (f.body.size() < 4) return false;
  *serial = GetU32(f.body.data());
  return true;
}

Body RepairOpenBody(uint8_t mode) { return {mode}; }
Body RepairResultBody(uint8_t code) { return {code}; }

Body MallVerdictBody(uint8_t verdict) { return {0, 0, 0, 0, verdict}; }
Body MallResultBody(uint8_t code) { return {0, 0, 0, 0, code}; }

Body MallGoodsBody(uint32_t stamp, const std::vector<MallEntry>& goods, int claimedCount) {
  Body b;
  U32(&b, stamp);
  I32(&b, claimedCount >= 0 ? claimedCount : static_cast<int32_t>(goods.size()));
  for (const MallEntry& g : goods) {
    U32(&b, g.itemId);
    U8(&b, g.category);
    U32(&b, g.price);
    U8(&b, g.goldType);
    U8(&b, g.canSell);
    U8(&b, g.canGive);
    U16(&b, g.limit);
  }
  return b;
}

bool ReadMallOpen(const Frame& f, MallOpen* out) {
  if (f.body.size() < 8) return false;
  out->characterId = GetU32(f.body.data());
  out->stamp = GetU32(f.body.data() + 4);
  return true;
}

bool ReadMallPurchase(const Frame& f, MallPurchase* out) {
  if (f.body.size() < 19) return false;
  const uint8_t* p = f.body.data();
  out->characterId = GetU32(p);
  out->itemId = GetU32(p + 4);
  out->goldType = p[8];
  out->count = GetU32(p + 9);
  out->stamp = GetU32(p + 13);
  out->text.clear();
  for (size_t i = 17; i < f.body.size() && p[i]; ++i) out->text.push_back(static_cast<char>(p[i]));
  out->bodySize = f.body.size();
  return true;
}

Body TeleportRecordBytes(const TeleportRecordEntry& r) {
  Body b(33, 0);
  for (size_t i = 0; i < r.description.size() && i < 32; ++i) b[i] = static_cast<uint8_t>(r.description[i]);
  I32(&b, r.mapId);
  I32(&b, r.x);
  I32(&b, r.y);
  return b;
}

Body TeleportRecordsBody(const std::vector<TeleportRecordEntry>& records, int claimedCount) {
  Body b;
  I32(&b, claimedCount >= 0 ? claimedCount : static_cast<int32_t>(records.size()));
  for (const TeleportRecordEntry& r : records) {
    Body one = TeleportRecordBytes(r);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

Body TeleportRowBody(int32_t row, const TeleportRecordEntry& r) {
  Body b;
  I32(&b, row);
  Body one = TeleportRecordBytes(r);
  b.insert(b.end(), one.begin(), one.end());
  return b;
}

bool ReadTeleportDescribe(const Frame& f, TeleportDescribe* out) {
  if (f.body.size() < 41) return false;
  out->flag = GetU32(f.body.data());
  out->text.clear();
  for (size_t i = 4; i < 37 && f.body[i]; ++i) out->text.push_back(static_cast<char>(f.body[i]));
  out->row = GetU32(f.body.data() + 37);
  return true;
}

Body PaymentValuesBody(int32_t gold, int32_t silver, int32_t paid, int32_t targetIndex, int32_t firstCharge) {
  return Ingots(gold, silver, paid, targetIndex, firstCharge);
}
bool IsTargetClaim(const Frame& f) { return f.main == 65 && f.sub == kClaimTargetSub; }
bool IsFirstChargeClaim(const Frame& f) { return f.main == 65 && f.sub == kClaimFirstChargeSub; }

namespace {
// The grocer's prices, as the sample's item table gives them.
int32_t ShopPrice(uint32_t templateId) {
  switch (templateId) {
    case 1001: return 200;
    case 1007: return 20;
    case 1100: return 30;
    case 1101: return 800;
    case 1103: return 1200;
    case 60145: case 60146: case 60147: case 60148: return 500;
    case 9701: return 3000;
    case 9702: return 80;
    case 9703: return 900;
    default: return 0;
  }
}
// What the grocer pays for an item of the hero's: half its price, in the
// part of its durability left, at least 1; a stack at that much apiece.
int32_t ShopSalePrice(const HeroBook::Item& item, uint16_t durability, uint16_t maxDurability) {
  int64_t each = ShopPrice(item.templateId) / 2;
  if (maxDurability > 1) each = each * durability / maxDurability;
  each = std::max<int64_t>(each, 1);
  return static_cast<int32_t>(each * std::max<int>(item.count, 1));
}
// The mall's catalogue: the gold-ingot goods, then the silver-ingot goods.
std::vector<MallEntry> MallCatalogue(bool gold) {
  std::vector<MallEntry> goods;
  if (!gold) {
    for (uint32_t id : {37169u, 37164u}) goods.push_back({id, 15, 20, 0, 1, 0, 0});
    return goods;
  }
  for (uint32_t id : {1100u, 1101u, 1102u, 1103u, 60145u, 60146u, 36166u, 36167u})
    goods.push_back({id, 0, id == 36166 ? 40u : 10u, 1, 1, 1, static_cast<uint16_t>(id == 60145 ? 5 : 0)});
  goods.push_back({1104, 0, 0, 1, 0, 1, 0});  // shown only
  goods.push_back({35302, 0, 30, 1, 1, 1, 0});  // a fashion to try on
  // The charm bag (category 7), the page the mall opens on.
  for (uint32_t id : {1102u, 37169u}) goods.push_back({id, 7, 10, 1, 1, 1, 0});
  return goods;
}

// How the sample's item table keeps a template in the bag: how many make a
// stack ("DupNum"; 1 each its own record) and the durability a new record
// comes with.
struct ShopBagKind {
  int stack;
  uint16_t durability, maxDurability;
};
ShopBagKind ShopBagKindOf(uint32_t templateId) {
  switch (templateId) {
    case 1100: return {50, 0, 1};  // a potion box
    case 1101: return {1, 3000, 3000};
    case 1103: return {1, 2000, 2000};
    case 36166: case 36167: case 36168: case 36169: case 37164: case 37169: return {99, 1000, 1000};
    default: return {1, 1000, 1000};
  }
}

// The payment rewards of the sample's gift table ("Data/PayGiftCfg.txt"):
// row 0 the first charge's, then the recharge targets, each with the
// accumulated payment it needs and its items.
struct PayGiftRow {
  int32_t payval;
  std::vector<std::pair<uint32_t, int>> items;  // template, count
};
const std::vector<PayGiftRow>& PayGiftRows() {
  static const std::vector<PayGiftRow> rows = {
      {0, {{1100, 20}, {1101, 1}, {36166, 5}}},
      {1000, {{36167, 2}, {37169, 10}}},
      {5000, {{1103, 1}, {36169, 3}, {37164, 1}}},
  };
  return rows;
}

// Closing n wheel cells costs 15 gold ingots for the first and 5 more for
// each further one: 15, 35, 60, ... 840 for sixteen, the most there may be.
constexpr int kMostClosedCells = 16;
int64_t ClosingPrice(int n) { return 15LL * n + 5LL * n * (n - 1) / 2; }
}  // namespace

bool ShopScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest say;
  if (ReadChatRequest(f, &say)) {
    if (say.text.find("演示 商店") != std::string::npos) {
      // The marked goods 60145 stand fourth, so they are bought as 60148.
      goods_ = {{1100, -1, 255}, {1101, 3, 255}, {1103, -1, 255}, {60145, 5, 255}, {1102, -1, 255}, {1001, -1, 0}};
      peer->Send(73, 5, Money(100000));
      peer->Send(75, 0, ShopOpenBody(0, "杂货店"));
      peer->Send(75, 2, ShopGoodsBody(goods_));
      std::printf("shop demo: the grocer's goods sent to %u\n", heroId);
      return true;
    }
    if (say.text.find("演示 修理") != std::string::npos) {
      // Worn goods the hero does not carry yet.
      auto give = [&](uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t dura, uint16_t maxDura) {
        if (peer->book().HasItem(serial)) return;
        WireItem w;
        w.serial = serial, w.templateId = templateId, w.place = 245, w.cell = cell;
        w.durability = dura, w.maxDurability = maxDura;
        peer->Send(73, 4, WireItemBytes(w));
      };
      give(7101, 1001, 30, 1000, 5000);
      give(7102, 1101, 31, 2000, 3000);
      give(7103, 1103, 32, 1500, 2000);
      worn_ = {{7101, 200, 1000, 5000}, {7102, 800, 2000, 3000}, {7103, 1200, 1500, 2000}};
      peer->Send(73, 5, Money(100000));
      peer->Send(79, 0, RepairOpenBody(0));
      std::printf("repair demo: three worn items and the smith sent to %u\n", heroId);
      return true;
    }
    if (say.text.find("演示 商城") != std::string::npos) {
      // Ingots to shop with: at least 500 gold and 200 silver.
      const HeroBook::Ingots in = peer->book().ingots();
      HeroBook::SetIngots(peer, std::max(in.gold, 500), std::max(in.silver, 200));
      std::printf("mall demo: ingots sent to %u; the mall button opens it\n", heroId);
      return true;
    }
    if (say.text.find("演示 寄售") != std::string::npos) {
      // Ingots for the ingot market, the market's first tab; the market's
      // own answer (coins) follows from the trade scene.
      const HeroBook::Ingots in = peer->book().ingots();
      HeroBook::SetIngots(peer, in.gold + 1000, in.silver);
      std::printf("market demo: %d ingots\n", in.gold + 1000);
      return false;
    }
    if (say.text.find("演示 充值") != std::string::npos) {
      HeroBook::SetPayment(peer, 1500, 0, 1);
      std::printf("top-up demo: 1500 paid, the first charge unclaimed; the map frame's 首充 and 福利 open the rewards\n");
      return true;
    }
    if (say.text.find("演示 转盘") != std::string::npos || say.text.find("演示 骰子") != std::string::npos) {
      bool wheel = say.text.find("转盘") != std::string::npos;
      int cells = wheel ? 25 : 12;
      std::vector<Prize>& prizes = wheel ? wheel_ : dice_;
      prizes.clear();
      Body b(4, 0);
      b[0] = wheel ? 0 : 2;
      for (int i = 0; i < cells; ++i) {
        // Items and every other kind of reward by turns.
        const uint16_t kind = static_cast<uint16_t>(1 + i % 6);
        prizes.push_back({kind, kind == 1 ? (i % 8 < 4 ? 1100u : 1103u) : 100u * (i + 1)});
        U16(&b, kind);
        U16(&b, 0);
        U32(&b, prizes.back().value);
        U32(&b, 100);
      }
      if (wheel) {
        // Ingots to close cells with: at least 500 gold.
        const HeroBook::Ingots in = peer->book().ingots();
        if (in.gold < 500) HeroBook::SetIngots(peer, 500, in.silver);
        wheelStage_ = 1, closedCells_ = 0;
      } else {
        diceOpen_ = true;
      }
      peer->Send(126, wheel ? 4 : 0, b);
      std::printf("%s demo sent to %u\n", wheel ? "wheel" : "dice", heroId);
      return true;
    }
    if (say.text.find("演示 传送") != std::string::npos) {
      peer->Send(64, 146, TeleportRecordsBody({{"新手村", 1, 1200, 900}, {"矿洞入口", -1, 0, 0}, {"河边", 1, 640, 640}}));
      std::printf("teleport demo: three records sent to %u; the map frame's button opens them\n", heroId);
      return true;
    }
    return false;
  }
  if (IsFirstChargeClaim(f) || IsTargetClaim(f)) {
    // The first charge's reward once paid and not yet claimed; a target's
    // reward (the row after the target reached) once the payment reaches
    // it, the target moving on to it. Either claim is answered with the
    // payment values as they then stand, so the windows refresh.
    HeroBook::Ingots in = peer->book().ingots();
    const std::vector<PayGiftRow>& rows = PayGiftRows();
    const PayGiftRow* row = nullptr;
    if (IsFirstChargeClaim(f) && in.firstCharge == 1) {
      row = &rows[0];
      in.firstCharge = 2;
    } else if (IsTargetClaim(f) && in.target >= 0 && static_cast<size_t>(in.target) + 1 < rows.size() &&
               in.paid >= rows[in.target + 1].payval) {
      row = &rows[++in.target];
    }
    if (row)
      for (const auto& [templateId, count] : row->items) GiveGoods(peer, templateId, count);
    std::printf("payment reward %s: %s\n", row ? "claimed" : "refused", IsTargetClaim(f) ? "target" : "first charge");
    HeroBook::SetPayment(peer, in.paid, in.target, in.firstCharge);
    return true;
  }
  if (f.main == 75 && f.sub == 6) {
    ShopBuy b;
    if (!ReadShopBuy(f, &b)) return true;
    std::printf("shop: %u x %u bought\n", b.goodsId, b.count);
    // The goods come into the bag and their price ("Price" of the sample's
    // item table) leaves the money; goods out of stock or beyond the money
    // are not sold.
    const int64_t price = static_cast<int64_t>(ShopPrice(b.goodsId)) * b.count;
    ShopGoodsEntry* goods = nullptr;
    for (ShopGoodsEntry& g : goods_)
      if (g.templateId == b.goodsId && (g.stock < 0 || g.stock >= b.count)) goods = &g;
    if (!goods || b.count == 0 || price > peer->money()) return true;
    if (goods->stock >= 0) {
      goods->stock -= b.count;
      peer->Send(75, 4, ShopStockBody(goods->templateId, goods->stock));
    }
    WireItem w;
    w.serial = boughtSerial_++, w.templateId = b.goodsId, w.count = b.count;
    w.durability = w.maxDurability = 1000;
    // 金创药 is a potion box: a stock of 10000, "1W" in its cell.
    if (b.goodsId == 1100) w.durability = 0, w.maxDurability = 1;
    HeroBook::GiveItem(peer, w);
    HeroBook::AddMoney(peer, -price);
    std::printf("shop: item %u (template %u) into the bag, money %d\n", w.serial, w.templateId, peer->money());
    return true;
  }
  if (f.main == 75 && f.sub == 5) {
    // The grocer buys what the hero sells: the item leaves the bag and its
    // sale price comes into the money.
    uint32_t serial = 0;
    if (!ReadSerialRequest(f, &serial)) return true;
    HeroBook::Item item;
    if (!peer->book().InBag(serial, &item)) return true;
    uint16_t durability = 0, maxDurability = 0;
    for (const Worn& x : worn_)
      if (x.serial == serial) durability = x.durability, maxDurability = x.maxDurability;
    const int32_t price = ShopSalePrice(item, durability, maxDurability);
    HeroBook::TakeItem(peer, serial);
    HeroBook::AddMoney(peer, price);
    std::printf("shop: item %u sold for %d\n", serial, price);
    return true;
  }
  if (f.main == 79 && (f.sub == 1 || f.sub == 4)) {
    uint32_t serial = 0;
    if (f.sub == 1 && ReadSerialRequest(f, &serial)) {
      // The smith mends the item whole and charges as the window reckons an
      // ordinary repair: the worn part of the price, at the repair rate of
      // 100 %, at least 1.
      const Worn* w = nullptr;
      for (const Worn& x : worn_)
        if (x.serial == serial && x.durability < x.maxDurability) w = &x;
      const int32_t money = peer->money();
      const int32_t cost = w ? std::max(1, (w->maxDurability - w->durability) * w->price / w->maxDurability) : 0;
      if (!w) {
        peer->Send(79, 3, RepairResultBody(1));
      } else if (money < cost) {
        peer->Send(79, 3, RepairResultBody(2));
      } else {
        peer->Send(73, 8, Durability(serial, w->maxDurability, w->maxDurability));
        peer->Send(73, 5, Money(money - cost));
        peer->Send(79, 3, RepairResultBody(0));
        for (Worn& x : worn_)
          if (x.serial == serial) x.durability = x.maxDurability;
      }
      std::printf("repair of %u: %d\n", serial, cost);
    }
    return true;
  }
  if (f.main == 126) {
    Body b;
    if (f.sub == 8 && f.body.size() >= 4) {
      // Cells closed before the spin, paid for in gold ingots; refused
      // beyond the ingots or sixteen cells, or once the wheel has turned.
      const uint32_t mask = GetU32(f.body.data()) & 0x1FFFFFFu;
      const int n = std::popcount(mask);
      const HeroBook::Ingots in = peer->book().ingots();
      const int64_t price = ClosingPrice(n);
      const bool accepted = wheelStage_ == 1 && n <= kMostClosedCells && price <= in.gold;
      if (accepted) {
        if (price > 0) HeroBook::SetIngots(peer, static_cast<int32_t>(in.gold - price), in.silver);
        closedCells_ = mask, wheelStage_ = 2;
      }
      peer->Send(126, 9, {static_cast<uint8_t>(accepted ? 1 : 0)});
      std::printf("wheel: %d cells closed for %lld ingots: %s\n", n, static_cast<long long>(price),
                  accepted ? "accepted" : "refused");
    } else if (f.sub == 5) {
      // The wheel stops on cell 7, or on the next open cell after it, and
      // its prize is the hero's; one draw a spin.
      if (wheelStage_ != 1 && wheelStage_ != 2) return true;
      int cell = 7;
      while (closedCells_ & (1u << (cell - 1))) cell = cell % 25 + 1;
      wheelStage_ = 3;
      I32(&b, cell);
      peer->Send(126, 5, b);
      if (static_cast<size_t>(cell) <= wheel_.size()) GivePrize(peer, wheel_[cell - 1]);
      std::printf("wheel: stops on cell %d\n", cell);
    } else if (f.sub == 1) {
      // The dice's runner B stops on its fourth cell (place 24) and its
      // prize is the hero's; one throw a window.
      if (!diceOpen_) return true;
      diceOpen_ = false;
      const int32_t target = 24;
      I32(&b, target);
      peer->Send(126, 1, b);
      // The demonstration's dice are of kind 2: runner B's place 21..32 is
      // the cell of the prize.
      if (static_cast<size_t>(target - 21) < dice_.size()) GivePrize(peer, dice_[target - 21]);
      std::printf("dice: stops on %d\n", target);
    } else {
      // 126/6 the wheel has stopped, 126/7 it was closed (also when a new
      // wheel replaces it), 126/2 and 126/3 the dice's run ended and their
      // window closed: nothing to answer.
      std::printf("lottery: 126/%d\n", f.sub);
    }
    return true;
  }
  if (MallOpen o; f.main == 65 && f.sub == 60 && ReadMallOpen(f, &o)) {
    if (o.stamp == stamp_) {
      peer->Send(65, 61, MallVerdictBody(1));
      return true;
    }
    peer->Send(65, 61, MallVerdictBody(0));
    peer->Send(65, 62, MallGoodsBody(stamp_, MallCatalogue(true)));
    peer->Send(65, 62, MallGoodsBody(stamp_, MallCatalogue(false)));
    peer->Send(65, 63, {});
    return true;
  }
  if (MallPurchase p; f.main == 65 && f.sub == 55 && ReadMallPurchase(f, &p)) {
    std::printf("mall: %u x %u for %s ingots\n", p.itemId, p.count, p.goldType == 1 ? "gold" : "silver");
    // The goods come into the bag and their price leaves the ingots.
    const MallEntry* entry = nullptr;
    const std::vector<MallEntry> goods = MallCatalogue(p.goldType == 1);
    for (const MallEntry& g : goods)
      if (g.itemId == p.itemId && g.canSell) entry = &g;
    HeroBook::Ingots in = peer->book().ingots();
    int32_t& ingots = p.goldType == 1 ? in.gold : in.silver;
    const int64_t price = entry ? static_cast<int64_t>(entry->price) * p.count : 0;
    if (!entry || p.count < 1 || p.count > 999) {
      peer->Send(65, 56, MallResultBody(5));
    } else if (price > ingots) {
      peer->Send(65, 56, MallResultBody(p.goldType == 1 ? 2 : 3));
    } else {
      ingots -= static_cast<int32_t>(price);
      WireItem w;
      w.serial = boughtSerial_++, w.templateId = p.itemId, w.count = static_cast<uint16_t>(p.count);
      w.durability = w.maxDurability = 1000;
      if (p.itemId == 1100) w.durability = 0, w.maxDurability = 1;  // a potion box, as at the grocer's
      HeroBook::GiveItem(peer, w);
      HeroBook::SetIngots(peer, in.gold, in.silver);
      peer->Send(65, 56, MallResultBody(6));
      std::printf("mall: item %u into the bag, %d %s ingots left\n", w.serial, ingots,
                  p.goldType == 1 ? "gold" : "silver");
    }
    return true;
  }
  return false;
}

void ShopScene::GiveGoods(GamePeer* peer, uint32_t templateId, int n) {
  const ShopBagKind kind = ShopBagKindOf(templateId);
  while (n > 0) {
    HeroBook::Item stack;
    if (kind.stack > 1)
      if (const uint32_t serial = peer->book().FindItem(templateId); peer->book().InBag(serial, &stack)) {
        const int held = stack.count;
        if (held < kind.stack) {
          const int more = std::min(n, kind.stack - held);
          peer->Send(73, 26, StackCount(serial, static_cast<uint16_t>(held + more)));
          n -= more;
          continue;
        }
      }
    WireItem w;
    w.serial = boughtSerial_++, w.templateId = templateId;
    w.count = static_cast<uint16_t>(std::min(n, kind.stack));
    w.durability = kind.durability, w.maxDurability = kind.maxDurability;
    HeroBook::GiveItem(peer, w);
    n -= w.count;
  }
}

void ShopScene::GivePrize(GamePeer* peer, const Prize& prize) {
  if (prize.kind == 1)
    GiveGoods(peer, prize.value, 1);
  else if (prize.kind == 4)
    HeroBook::AddMoney(peer, prize.value);
}

}  // namespace gamepeer
