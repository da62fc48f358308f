/*
 * Plays the other side of every trade the hero can make: a direct trade, a visited stall, the
 * hero's own stall, the consignment market and the auction house. Small builders and readers turn
 * records into message bodies and back, and TradeScene::Handle runs a frame through them one after
 * another until a branch claims it. The scene keeps the goods, bids and locks between frames,
 * while the hero's bag, money and pets live in the peer's book and change through HeroBook calls
 * and sent messages. A direct trade must be opened, locked and confirmed in that order. A market
 * purchase is paid first and taken in a later request.
 */
#include "tools/gamepeer/TradeMessages.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/NoticeMessages.h"
#include "tools/gamepeer/PetMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/ShopMessages.h"

namespace gamepeer {

using namespace body;

// Writes at fixed offsets into 43 zero bytes, so offsets not named here (17, 18, 31, 32 and 34 to
// 41) go out as zero. The trade offer and the stall list both repeat this record, and a changed
// size would shift every record after the first.
Body PartnerItemBytes(const PartnerItem& i) {
  Body b(43, 0);
  PutU32(b.data(), i.serial);
  b[4] = 245;
  PutU32(b.data() + 5, i.templateId);
  PutU16(b.data() + 9, i.durability);
  PutU16(b.data() + 11, i.maxDurability);
  PutU32(b.data() + 13, i.count);
  PutU32(b.data() + 19, static_cast<uint32_t>(i.unitPrice));
  PutU32(b.data() + 23, static_cast<uint32_t>(i.limit1));
  PutU32(b.data() + 27, static_cast<uint32_t>(i.limit2));
  b[33] = i.demonLevel;
  b[42] = i.extraByte;
  return b;
}

Body TradeNameBody(const std::string& name) {
  Body b(name.begin(), name.end());
  b.push_back(0);
  return b;
}
Body TradeMoneyBody(uint32_t playerId, int32_t money) {
  Body b;
  U32(&b, playerId);
  I32(&b, money);
  return b;
}
Body TradeSerialBody(uint32_t serial) {
  Body b;
  U32(&b, serial);
  return b;
}
// Code 0 accepts the lock; otherwise id carries the low byte of the serial that was refused, or 0
// when the money was.
Body TradeLockResultBody(uint8_t code, uint8_t id) { return {code, id}; }

// A 376-byte record with the id at 4, the type at 8 and the name at 24. The name keeps at most 19
// bytes, so byte 43 stays zero and ends it.
std::vector<uint8_t> PetRecordBytes(uint32_t id, uint16_t typeId, const std::string& name) {
  std::vector<uint8_t> r(376, 0);
  PutU32(r.data() + 4, id);
  PutU16(r.data() + 8, typeId);
  std::memcpy(r.data() + 24, name.data(), std::min<size_t>(name.size(), 19));
  return r;
}

// The head is 16 bytes: money, a zero field and eight one-byte counts. The groups follow in the
// order of the counts, and a reader can find them only if both orders agree.
Body TradeOfferBody(const TradeOffer& o) {
  Body b;
  I32(&b, o.money);
  U32(&b, 0);
  // The socket entries are built ahead of the rest because their count byte holds their total size
  // in bytes, not their number. An entry with 8 data bytes takes 1 + 4 + 4 + 8 + 1 = 18, so one
  // such entry is announced as 18. The total has to stay within 255.
  Body sockets;
  for (const TradeOffer::Sockets& s : o.sockets) {
    U8(&sockets, 245);
    U32(&sockets, s.serial);
    U32(&sockets, static_cast<uint32_t>(s.data.size()));
    sockets.insert(sockets.end(), s.data.begin(), s.data.end());
    U8(&sockets, 0);
  }
  for (size_t n : {o.items.size(), o.attributes.size(), o.pets.size(), o.spirits.size(), sockets.size(),
                   o.records69.size(), o.treasures.size(), o.records44.size()})
    U8(&b, static_cast<uint8_t>(n));
  // Brings a record to its exact width, with zeros for missing bytes and a cut for surplus ones,
  // so a short record cannot shift the next.
  auto fixed = [&b](const std::vector<uint8_t>& bytes, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < bytes.size() ? bytes[i] : 0);
  };
  for (const PartnerItem& i : o.items) {
    Body r = PartnerItemBytes(i);
    b.insert(b.end(), r.begin(), r.end());
  }
  for (const TradeOffer::Attributes& a : o.attributes) {
    U32(&b, a.serial);
    U8(&b, 245);
    fixed(a.record, 45);
  }
  for (const std::vector<uint8_t>& p : o.pets) fixed(p, 376);
  for (const TradeOffer::Spirit& s : o.spirits) {
    U32(&b, s.serial);
    U8(&b, 245);
    U8(&b, s.level);
    U32(&b, s.value);
    U8(&b, 0);
  }
  b.insert(b.end(), sockets.begin(), sockets.end());
  for (const TradeOffer::Record& r : o.records69) {
    U32(&b, r.serial);
    U8(&b, 245);
    fixed(r.bytes, 69);
  }
  for (const TradeOffer::Record& r : o.treasures) {
    // In this group the 245 stands before the serial, not after it as in the neighbouring groups.
    U8(&b, 245);
    U32(&b, r.serial);
    fixed(r.bytes, 33);
  }
  for (const TradeOffer::Record& r : o.records44) {
    U32(&b, r.serial);
    U8(&b, 245);
    fixed(r.bytes, 44);
  }
  return b;
}

// The 72 bytes are money 4, 4 skipped, twelve serials (48) and four pet ids (16). An empty slot is
// 0. A longer body is accepted, and bodySize keeps its real length.
bool ReadTradeLock(const Frame& f, TradeLock* out) {
  if (f.main != 69 || f.sub != 20 || f.body.size() < 72) return false;
  const uint8_t* p = f.body.data();
  out->money = static_cast<int32_t>(GetU32(p));
  for (int i = 0; i < 12; ++i) out->serials[i] = GetU32(p + 8 + 4 * i);
  for (int i = 0; i < 4; ++i) out->pets[i] = GetU32(p + 56 + 4 * i);
  out->bodySize = f.body.size();
  return true;
}
bool IsTradeConfirm(const Frame& f) { return f.main == 69 && f.sub == 23; }
bool IsTradeClosed(const Frame& f) { return f.main == 69 && f.sub == 4; }

Body StallGoodsBody(uint32_t serial, uint16_t templateId, int32_t price, int32_t count) {
  Body b;
  U32(&b, serial);
  U16(&b, templateId);
  I32(&b, price);
  I32(&b, count);
  return b;
}
// The flag separates the two ways goods leave a stall: 1 withdrawn, 0 sold.
Body StallRemovedBody(uint32_t serial, bool withdrawn, int32_t count) {
  Body b;
  U32(&b, serial);
  U8(&b, withdrawn ? 1 : 0);
  I32(&b, count);
  return b;
}
Body StallAnswerBody(uint8_t code) { return {code}; }
Body StallPetRemovedBody(uint32_t petId, bool withdrawn) {
  Body b;
  U32(&b, petId);
  U8(&b, withdrawn ? 1 : 0);
  return b;
}
Body StallPetGoodsBody(uint32_t petId, uint16_t value, int32_t price) {
  Body b;
  U32(&b, petId);
  U16(&b, value);
  I32(&b, price);
  return b;
}
// The client sends count before price, while StallGoodsBody writes price before count.
bool ReadStallPlace(const Frame& f, StallPlace* out) {
  if (f.main != 98 || f.sub != 3 || f.body.size() < 12) return false;
  out->serial = GetU32(f.body.data());
  out->count = static_cast<int32_t>(GetU32(f.body.data() + 4));
  out->price = static_cast<int32_t>(GetU32(f.body.data() + 8));
  return true;
}
// The text ends at the first zero or at the end of the body, so an unclosed or empty shout is
// accepted too.
bool ReadStallShout(const Frame& f, std::string* out) {
  if (f.main != 98 || f.sub != 5) return false;
  out->clear();
  for (size_t i = 0; i < f.body.size() && f.body[i]; ++i) out->push_back(static_cast<char>(f.body[i]));
  return true;
}

// A negative claimedCount announces the real number of items. Any other value is announced as
// given, whatever number of records follows, so count and content can be made to differ.
Body StallItemsBody(const std::vector<PartnerItem>& items, int claimedCount) {
  Body b{static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(items.size()))};
  for (const PartnerItem& i : items) {
    Body r = PartnerItemBytes(i);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}
Body StallOwnerBody(uint32_t ownerId) {
  Body b;
  U32(&b, ownerId);
  return b;
}
Body StallSoldBody(uint32_t serial, int32_t sold) {
  Body b;
  U32(&b, serial);
  I32(&b, sold);
  return b;
}
// Always 50 bytes: serial, a zero byte where the trade offer has 245, and the record padded or cut
// to 45.
Body StallAttributesBody(uint32_t serial, const std::vector<uint8_t>& record) {
  Body b;
  U32(&b, serial);
  U8(&b, 0);
  for (size_t i = 0; i < 45; ++i) b.push_back(i < record.size() ? record[i] : 0);
  return b;
}
// Each pet takes 386 bytes: a zero, the 376-byte record, the icon, another zero and the price.
// claimedCount works as in StallItemsBody.
Body StallPetsBody(const std::vector<StallPet>& pets, int claimedCount) {
  Body b{static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(pets.size()))};
  for (const StallPet& p : pets) {
    U8(&b, 0);
    for (size_t i = 0; i < 376; ++i) b.push_back(i < p.record.size() ? p.record[i] : 0);
    I32(&b, p.headIcon);
    U8(&b, 0);
    I32(&b, p.price);
  }
  return b;
}
// Sub 8 buys goods and sub 24 a pet. Both share this layout, so the caller tells them apart by
// f.sub.
bool ReadStallPurchase(const Frame& f, StallPurchase* out) {
  if (f.main != 99 || (f.sub != 8 && f.sub != 24) || f.body.size() < 12) return false;
  out->serial = GetU32(f.body.data());
  out->quantity = static_cast<int32_t>(GetU32(f.body.data() + 4));
  out->ownerId = GetU32(f.body.data() + 8);
  return true;
}
bool ReadStallVisit(const Frame& f, uint32_t* ownerId) {
  if (f.main != 99 || (f.sub != 12 && f.sub != 13) || f.body.size() < 4) return false;
  *ownerId = GetU32(f.body.data());
  return true;
}

const char kStallKeeperName[] = "王掌柜";

// The first nine bytes (seller, consign id, key byte) are the entry's key, which ConsignKeyBody
// cuts out and the client sends back. The seller's name keeps 19 bytes at offset 37, leaving the
// last of the 57 bytes zero.
std::vector<uint8_t> ConsignEntryBytes(const ConsignItem& e) {
  std::vector<uint8_t> b(57, 0);
  PutU32(b.data(), e.sellerId);
  PutU32(b.data() + 4, e.consignId);
  b[8] = e.keyByte;
  PutU16(b.data() + 9, e.templateId);
  PutU16(b.data() + 11, e.durability);
  PutU16(b.data() + 13, e.maxDurability);
  b[15] = e.currency;
  PutU16(b.data() + 16, e.count);
  b[18] = e.attributeKind;
  PutU32(b.data() + 20, static_cast<uint32_t>(e.timeValue));
  PutU32(b.data() + 24, e.buyerId);
  PutU32(b.data() + 28, static_cast<uint32_t>(e.price));
  b[32] = e.status;
  std::memcpy(b.data() + 37, e.sellerName.data(), std::min<size_t>(e.sellerName.size(), 19));
  return b;
}
// The optional parts are nested: 57 bytes alone, 102 with attributes, and 106 plus the data with
// sockets as well. Sockets given without attributes are left out.
Body ConsignEntryBody(const ConsignItem& e, const std::vector<uint8_t>& attributes, const std::vector<uint8_t>& sockets) {
  Body b = ConsignEntryBytes(e);
  if (!attributes.empty()) {
    for (size_t i = 0; i < 45; ++i) b.push_back(i < attributes.size() ? attributes[i] : 0);
    if (!sockets.empty()) {
      U32(&b, static_cast<uint32_t>(sockets.size()));
      b.insert(b.end(), sockets.begin(), sockets.end());
    }
  }
  return b;
}
// Cutting the full entry keeps the key in step with the entry's own layout. ConsignGoneBody adds
// the currency to it (10 bytes) and ConsignSoldBody the buyer after that (14).
Body ConsignKeyBody(const ConsignItem& e) {
  Body b = ConsignEntryBytes(e);
  b.resize(9);
  return b;
}
Body ConsignGoneBody(const ConsignItem& e) {
  Body b = ConsignKeyBody(e);
  U8(&b, e.currency);
  return b;
}
Body ConsignSoldBody(const ConsignItem& e, uint32_t buyerId) {
  Body b = ConsignGoneBody(e);
  U32(&b, buyerId);
  return b;
}
Body ConsignResultBody(uint32_t serial, uint32_t code) {
  Body b;
  U32(&b, serial);
  U32(&b, code);
  return b;
}
bool ReadConsignRequest(const Frame& f, ConsignRequest* out) {
  if (f.main != 120 || f.sub != 4 || f.body.size() < 13) return false;
  out->characterId = GetU32(f.body.data());
  out->serial = GetU32(f.body.data() + 4);
  out->price = static_cast<int32_t>(GetU32(f.body.data() + 8));
  out->currency = f.body[12];
  return true;
}
// Returns the raw nine bytes rather than fields, because Handle compares them whole with
// ConsignKeyBody.
bool ReadConsignKey(const Frame& f, std::vector<uint8_t>* key) {
  if (f.main != 120 || f.sub < 6 || f.sub > 8 || f.body.size() < 9) return false;
  key->assign(f.body.begin(), f.body.begin() + 9);
  return true;
}

// A 53-byte record. Both names sit in 16-byte fields and keep at most 15 bytes, so each ends in a
// zero.
std::vector<uint8_t> AuctionListingBytes(const AuctionListing& l) {
  std::vector<uint8_t> b(53, 0);
  std::memcpy(b.data(), l.seller.data(), std::min<size_t>(l.seller.size(), 15));
  std::memcpy(b.data() + 16, l.bidder.data(), std::min<size_t>(l.bidder.size(), 15));
  PutU32(b.data() + 32, static_cast<uint32_t>(l.price));
  PutU32(b.data() + 36, static_cast<uint32_t>(l.buyOut));
  PutU32(b.data() + 40, l.id);
  PutU32(b.data() + 44, static_cast<uint32_t>(l.secondsLeft));
  b[48] = l.level;
  b[49] = l.ingots;
  PutU16(b.data() + 50, l.templateId);
  b[52] = l.status;
  return b;
}
// A zero byte and a 16-bit count come before the records, so two listings make 3 + 2 × 53 = 109
// bytes. claimedCount works as in StallItemsBody.
Body AuctionListBody(const std::vector<AuctionListing>& listings, int claimedCount) {
  Body b{0};
  U16(&b, static_cast<uint16_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(listings.size())));
  for (const AuctionListing& l : listings) {
    std::vector<uint8_t> r = AuctionListingBytes(l);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}
Body AuctionSoldBody(uint32_t id) {
  Body b;
  U32(&b, id);
  return b;
}
// Three lengths are nested, and each counts its own four bytes. Without attributes an item is 4 +
// 2 + 1 + 30 = 37 bytes, its group 11 + 37 = 48, and a body with that one group 8 + 48 = 56.
// Attributes add 45 to each of the three.
Body AuctionDetailsBody(const std::vector<AuctionDetail>& details) {
  Body groups;
  for (const AuctionDetail& d : details) {
    Body item;
    U32(&item, 0);  // the length, set below
    U16(&item, 0);
    U8(&item, d.attributes.empty() ? 0 : 1);  // the mask: bit 0 attributes
    Body core(30, 0);
    PutU16(core.data() + 3, d.durability);
    PutU16(core.data() + 5, d.maxDurability);
    PutU16(core.data() + 7, d.count);
    PutU32(core.data() + 13, d.timeLimit);
    item.insert(item.end(), core.begin(), core.end());
    if (!d.attributes.empty())
      for (size_t i = 0; i < 45; ++i) item.push_back(i < d.attributes.size() ? d.attributes[i] : 0);
    // The length can be set only now, after the optional attributes have been appended.
    PutU32(item.data(), static_cast<uint32_t>(item.size()));
    Body group;
    // The 11 is the group's own head: length 4, zero 2, listing id 4 and one byte.
    U32(&group, static_cast<uint32_t>(11 + item.size()));
    U16(&group, 0);
    U32(&group, d.listingId);
    U8(&group, 1);
    group.insert(group.end(), item.begin(), item.end());
    groups.insert(groups.end(), group.begin(), group.end());
  }
  Body b;
  U32(&b, static_cast<uint32_t>(8 + groups.size()));
  U16(&b, 0);
  U16(&b, static_cast<uint16_t>(details.size()));
  b.insert(b.end(), groups.begin(), groups.end());
  return b;
}
bool ReadHouseBid(const Frame& f, HouseBid* out) {
  if (f.main != 144 || f.sub != 1 || f.body.size() < 8) return false;
  out->id = GetU32(f.body.data());
  out->amount = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}
// The first eight bytes are skipped, and the text runs from offset 11 to a zero or the end of the
// body. A body of exactly 11 bytes is a search without text.
bool ReadAuctionSearch(const Frame& f, AuctionSearch* out) {
  if (f.main != 144 || f.sub != 2 || f.body.size() < 11) return false;
  out->type = f.body[8], out->lowest = f.body[9], out->highest = f.body[10];
  out->text.clear();
  for (size_t i = 11; i < f.body.size() && f.body[i]; ++i) out->text.push_back(static_cast<char>(f.body[i]));
  out->bodySize = f.body.size();
  return true;
}
bool ReadAuctionDetailsRequest(const Frame& f, std::vector<uint32_t>* ids) {
  if (f.main != 144 || f.sub != 3 || f.body.size() < 2) return false;
  size_t n = GetU16(f.body.data());
  ids->clear();
  // The announced number is not relied on: the loop also stops when the next id would pass the end
  // of the body. A count of 5 in a 10-byte body gives two ids.
  for (size_t i = 0; i < n && 2 + 4 * i + 4 <= f.body.size(); ++i) ids->push_back(GetU32(f.body.data() + 2 + 4 * i));
  return true;
}

namespace {
// The walker of the sample world trades: his locked offer is money, a
// stack of potions and a pet.
constexpr uint32_t kPartnerId = 1002;
const char* const kPartnerName = "李飞";
// The locked offer and the exchange on confirming both use these values, so what is shown and what
// is handed over agree.
constexpr int32_t kPartnerMoney = 1200;
constexpr uint16_t kPartnerPotions = 5;
constexpr uint32_t kPartnerPetId = 9703;
const char* const kPartnerPetName = "小白";
}  // namespace

namespace {
// A market entry's goods into the bag as a new record with that serial.
void GiveConsigned(GamePeer* peer, const ConsignItem& e, uint32_t serial) {
  WireItem w;
  w.serial = serial, w.templateId = e.templateId, w.count = e.count;
  w.durability = e.durability, w.maxDurability = e.maxDurability;
  HeroBook::GiveItem(peer, w);
}
}  // namespace

void TradeScene::StockAuctionHouse() {
  if (lots_.empty()) {
    // The 21 lots have ids 9760 to 9780. Prices rise from 90 to 110, buy-outs from 100 to 300, and
    // the time left falls from 7200 to 6000 seconds. Status 2 marks a lot that is on auction.
    for (uint32_t i = 0; i < 21; ++i) {
      AuctionListing l;
      l.seller = i == 0 ? "李飞" : "王掌柜";
      l.price = 90 + static_cast<int32_t>(i), l.buyOut = 100 + 10 * static_cast<int32_t>(i);
      l.id = 9760 + i, l.secondsLeft = 7200 - 60 * static_cast<int32_t>(i), l.level = static_cast<uint8_t>(10 + i);
      l.templateId = static_cast<uint16_t>(9701 + i % 3), l.status = 2;
      lots_.push_back(l);
    }
    // Overwrites the template the loop gave to lot 9763; the details request looks for this
    // template to add a time limit.
    lots_[3].templateId = kAuctionLeasedTemplate;
  }
  // Each character finds one listing of its own that found no buyer
  // before its time ran out (status 0): herbs put up earlier.
  if (!HeroName().empty() && !heroLots_.count(HeroName())) {
    AuctionListing l;
    l.seller = HeroName();
    l.price = 60, l.buyOut = 120, l.id = nextLot_++, l.secondsLeft = 0, l.level = 10;
    l.templateId = 9702, l.status = 0;
    // The name is remembered apart from the lot, so a character who has withdrawn the lot does not
    // find a new one at the next opening.
    heroLots_.insert(HeroName());
    lots_.push_back(l);
  }
}

// The branches are tried from top to bottom and each one returns, so the order decides when two
// could match. True means the frame belonged here, even if the request was refused or ignored;
// false leaves it to the caller.
bool TradeScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest asked;
  // Kept in a variable because asked is filled again by the next two checks.
  bool demoTrade = ReadChatRequest(f, &asked) && asked.text.find("演示 交易") != std::string::npos;
  if (ReadChatRequest(f, &asked) && asked.text.find("演示 寄售") != std::string::npos) {
    peer->Send(73, 5, Money(20000));
    std::printf("market demo: money sent to %u; the 寄售 button opens the market\n", heroId);
    return true;
  }
  if (ReadChatRequest(f, &asked) && asked.text.find("演示 拍卖行") != std::string::npos) {
    // Repeating the command does not send a second card while the book still has serial 9799.
    if (!peer->book().HasItem(9799)) {
      WireItem card;
      card.serial = 9799, card.templateId = 38153, card.count = 5, card.cell = 40;
      peer->Send(73, 4, WireItemBytes(card));
    }
    peer->Send(73, 5, Money(20000));
    std::printf("auction demo: the hawking card and money sent to %u; the mini-map's 拍卖行 opens the house\n", heroId);
    return true;
  }
  Invitation invite;
  if (demoTrade || (ReadInvitationRequest(f, &invite) && invite.kind == 0)) {
    open_ = true;
    // A lock left from an earlier trade must not count in this one, so both the lock and its flag
    // are reset.
    heroLock_ = TradeLock{};
    heroLocked_ = false;
    peer->Send(69, 7, {});
    peer->Send(69, 14, TradeNameBody(kPartnerName));
    PartnerItem sword;
    sword.serial = 9701, sword.templateId = 1001, sword.durability = 4000, sword.maxDurability = 5000;
    peer->Send(69, 11, PartnerItemBytes(sword));
    std::printf("trade demo: %s (%u) trades with %u\n", kPartnerName, kPartnerId, heroId);
    return true;
  }
  TradeLock lock;
  if (ReadTradeLock(f, &lock)) {
    int items = 0;
    // Zero serials are empty slots and are not counted.
    for (uint32_t s : lock.serials) items += s != 0;
    std::printf("trade lock: money %d, %d items\n", lock.money, items);
    // The offer must be the hero's: the money at hand, the items in the bag.
    uint8_t refused = 0, named = 0;
    // Money at hand below zero counts as zero, so an offer of no money still passes.
    if (lock.money < 0 || lock.money > std::max(peer->money(), 0)) refused = 7;
    // The first serial that is not in the bag is the one named, and a refusal for money skips this
    // test. The answer has one byte for the name: serial 9701 goes out as 229.
    for (uint32_t s : lock.serials)
      if (!refused && s && !peer->book().InBag(s)) refused = 1, named = static_cast<uint8_t>(s);
    peer->Send(69, 21, TradeLockResultBody(refused, named));
    if (refused) return true;
    // From here on a confirm can complete the trade, using this stored copy, since the confirm
    // itself is not read for goods.
    heroLock_ = lock;
    heroLocked_ = true;
    TradeOffer o;
    o.money = kPartnerMoney;
    PartnerItem potion;
    potion.serial = 9702, potion.templateId = 1100, potion.count = kPartnerPotions;
    potion.maxDurability = 1;  // a potion box: its stock of 10000 ("1W") under the count
    o.items = {potion};
    // This record and the spirit, socket and other records below carry serial 9701, the sword
    // shown when the trade opened.
    o.attributes = {{9701, std::vector<uint8_t>(45, 1)}};
    o.pets = {PetRecordBytes(kPartnerPetId, 1, kPartnerPetName)};
    o.spirits = {{9701, 2, 100}};
    o.sockets = {{9701, {0, 0, 0, 0, 1, 0, 0, 0}}};
    o.records69 = {{9701, std::vector<uint8_t>(69, 0)}};
    o.treasures = {{9701, std::vector<uint8_t>(33, 0)}};
    o.records44 = {{9701, std::vector<uint8_t>(44, 0)}};
    peer->Send(69, 22, TradeOfferBody(o));
    return true;
  }
  if (IsTradeConfirm(f)) {
    std::printf("trade confirmed\n");
    // A confirm without an open trade and an accepted lock is taken but exchanges nothing.
    if (!open_ || !heroLocked_) return true;
    peer->Send(69, 5, {});
    // Cleared before the goods move, so a repeated confirm finds no trade and cannot pay out
    // twice.
    open_ = heroLocked_ = false;
    // The exchange: the hero's items leave the bag, 李飞's potions and pet
    // come to the hero, the money moves both ways.
    for (uint32_t s : heroLock_.serials)
      if (s) HeroBook::TakeItem(peer, s);
    WireItem potions;
    // A fresh serial instead of the offer's 9702 gives each repeated trade its own bag record.
    potions.serial = nextBought_++, potions.templateId = 1100, potions.count = kPartnerPotions;
    potions.durability = 0, potions.maxDurability = 1;  // a potion box
    HeroBook::GiveItem(peer, potions);
    // The pet has a fixed id, so a hero who already has it does not get it again.
    if (!peer->book().pets().count(kPartnerPetId)) {
      PetRecord pet;
      pet.id = kPartnerPetId, pet.typeId = 1, pet.name = kPartnerPetName;
      peer->Send(78, 23, PetArrivalBody(0, pet, 1, 0));
    }
    // Both sums are settled as one change: against the partner's 1200, an offer of 300 adds 900
    // and an offer of 2000 takes 800.
    HeroBook::AddMoney(peer, kPartnerMoney - static_cast<int64_t>(heroLock_.money));
    return true;
  }
  ChatRequest say;
  if (ReadChatRequest(f, &say) && say.text.find("演示 摆摊") != std::string::npos) {
    PlayerRecord keeper;
    // Action state 13 is the selling state that the hero's own stall also uses below.
    keeper.id = kStallKeeperId, keeper.x = 1140, keeper.y = 930, keeper.direction = 4, keeper.actionState = 13;
    keeper.looks[6] = 1;
    peer->Send(65, 0, PlayerRecordBody(keeper));
    std::printf("stall demo: %s (%u) keeps a stall by %u; the bag's 摆摊 sets up the hero's own\n", kStallKeeperName,
                kStallKeeperId, heroId);
    return true;
  }
  uint32_t owner = 0;
  if (ReadStallVisit(f, &owner)) {
    // Leaving shares its reader with visiting but changes nothing here; the goods are set afresh
    // by the next visit.
    if (f.sub == 13) {
      std::printf("stall left: %u\n", owner);
      return true;
    }
    PartnerItem a, b;
    a.serial = 9711, a.templateId = 9701, a.durability = 5000, a.maxDurability = 5000, a.unitPrice = 2000;
    b.serial = 9712, b.templateId = 9702, b.count = 30, b.unitPrice = 15;
    // The stock is kept because purchases are checked against it. Each visit fills it up again and
    // puts the pet back on sale.
    keeperGoods_ = {a, b};
    petSold_ = false;
    peer->Send(99, 10, StallOwnerBody(owner));
    peer->Send(99, 9, StallItemsBody(keeperGoods_));
    peer->Send(99, 14, StallAttributesBody(9711, std::vector<uint8_t>(45, 2)));
    peer->Send(99, 25, StallPetsBody({{PetRecordBytes(kStallPetId, 1, "小花"), 0, kStallPetPrice}}));
    std::printf("stall visited: %u\n", owner);
    return true;
  }
  StallPurchase buy;
  if (ReadStallPurchase(f, &buy)) {
    std::printf("stall purchase: %u x%d from %u\n", buy.serial, buy.quantity, buy.ownerId);
    // The keeper's goods and pet at their prices: what the hero buys comes
    // into the bag and its price leaves the money; what it cannot pay for
    // stays on the stall.
    const int32_t money = peer->money();
    if (f.sub == 24 && buy.serial == kStallPetId && !petSold_ && money >= kStallPetPrice) {
      // Set at once, so a second request for the pet fails the test above until the stall is
      // visited again.
      petSold_ = true;
      // The body is just one 32-bit number; here it carries the pet's id, not an owner's.
      peer->Send(99, 26, StallOwnerBody(buy.serial));
      PetRecord pet;
      pet.id = kStallPetId, pet.typeId = 1, pet.name = "小花";
      peer->Send(78, 23, PetArrivalBody(0, pet, 1, 0));
      HeroBook::AddMoney(peer, -kStallPetPrice);
    }
    for (size_t i = 0; f.sub == 8 && i < keeperGoods_.size(); ++i) {
      PartnerItem& g = keeperGoods_[i];
      // The quantity is tested for at least 1 before it is cast to unsigned, where a negative
      // number would turn huge.
      if (g.serial != buy.serial || buy.quantity < 1 || static_cast<uint32_t>(buy.quantity) > g.count) continue;
      // Multiplied in 64 bits before it is compared with the money; 30 herbs at 15 cost 450.
      const int64_t price = static_cast<int64_t>(g.unitPrice) * buy.quantity;
      if (price > money) break;
      peer->Send(99, 11, StallSoldBody(buy.serial, buy.quantity));
      WireItem w;
      // A stack can be bought in parts, so each part needs a serial of its own: taking 10 of 30
      // leaves 20 on the stall under 9712.
      w.serial = nextBought_++, w.templateId = g.templateId;
      w.count = static_cast<uint16_t>(buy.quantity), w.durability = g.durability, w.maxDurability = g.maxDurability;
      HeroBook::GiveItem(peer, w);
      HeroBook::AddMoney(peer, -price);
      g.count -= static_cast<uint32_t>(buy.quantity);
      // g refers into the vector and is invalid after the erase, and so is the loop's place in it;
      // the break below ends both.
      if (g.count == 0) keeperGoods_.erase(keeperGoods_.begin() + static_cast<long>(i));
      break;
    }
    return true;
  }
  if (f.main == 98 && f.sub == 16) {
    // Items and pets are both dropped before the answer, so a later opening sells nothing from
    // before.
    placed_.clear();
    placedPets_.clear();
    peer->Send(98, 17, StallAnswerBody(2));
    return true;
  }
  StallPlace place;
  if (ReadStallPlace(f, &place)) {
    std::printf("stall place: %u x%d at %d\n", place.serial, place.count, place.price);
    // A pet the hero carries (and no bag item of that serial) goes on the
    // stall's pet page (98/22) at its price.
    if (!peer->book().InBag(place.serial) && peer->book().pets().count(place.serial)) {
      // A price below 1 or a pet already on the stall is ignored without an answer.
      if (place.price < 1 || placedPets_.count(place.serial)) return true;
      placedPets_[place.serial] = place.price;
      peer->Send(98, 22, StallPetGoodsBody(place.serial, 0, place.price));
      return true;
    }
    // A bag item of the hero's, at its unit price; anything else is not
    // placed.
    HeroBook::Item item;
    if (!peer->book().InBag(place.serial, &item) || place.price < 1 || place.count < 1) return true;
    // One serial may stand on the stall once. A second entry would be paid for twice when the
    // stall opens.
    bool again = false;
    for (const Placed& p : placed_) again = again || p.serial == place.serial;
    if (again) return true;
    // The stall takes no more than the bag record holds: asking for 50 of 10 places 10. A record
    // with count 0 is treated as one piece.
    const int32_t count = std::min<int32_t>(place.count, std::max<int>(item.count, 1));
    // What may not be traded (flag 4) or stalled (flag 13) stays the hero's:
    // the client, which has taken it off its bag, gets it back as withdrawn.
    if (const WorldItemFacts facts = WorldItemFactsOf(item.templateId); facts.Flag(4) || facts.Flag(13)) {
      peer->Send(98, 2, StallRemovedBody(place.serial, true, count));
      SendRefusal(peer, "该物品不允许摆摊出售");
      std::printf("stall place refused: %u may not be traded\n", place.serial);
      return true;
    }
    peer->Send(98, 1, StallGoodsBody(place.serial, static_cast<uint16_t>(item.templateId), place.price, count));
    // The cut count is stored, not the requested one, so a later sale or withdrawal matches what
    // the client was told.
    placed_.push_back({place.serial, count, place.price});
    return true;
  }
  if (f.main == 98 && f.sub == 4 && f.body.size() >= 4) {
    uint32_t serial = GetU32(f.body.data());
    for (size_t i = 0; i < placed_.size(); ++i)
      if (placed_[i].serial == serial) {
        peer->Send(98, 2, StallRemovedBody(serial, true, placed_[i].count));
        placed_.erase(placed_.begin() + static_cast<long>(i));
        break;
      }
    return true;
  }
  if (f.main == 98 && f.sub == 23 && f.body.size() >= 4) {
    // A stall pet withdrawn goes back among the carried pets.
    const uint32_t id = GetU32(f.body.data());
    // erase returns how many entries it removed, so an id that is not on the stall gets no answer.
    if (placedPets_.erase(id)) peer->Send(98, 21, StallPetRemovedBody(id, true));
    return true;
  }
  // The server drives the hero's stall states: 14 arranging, 13 selling,
  // 0 once the stall is closed (65/11, the hero's own position kept).
  auto heroState = [&](uint8_t state) {
    PlayerAction a;
    a.id = heroId, a.actionState = state;
    peer->Send(65, 11, PlayerActionBody(a));
  };
  std::string shout;
  if (ReadStallShout(f, &shout)) {
    std::printf("stall opened: %s\n", shout.c_str());
    // The selling state goes out before the sales that follow from it.
    heroState(13);
    // Buyers come at once: every item sells, and its price (the unit
    // price times the count) comes into the hero's money.
    for (const Placed& p : placed_) {
      peer->Send(98, 2, StallRemovedBody(p.serial, false, p.count));
      // The price is widened before multiplying, so a large price times a count does not overflow
      // 32 bits.
      HeroBook::AddMoney(peer, static_cast<int64_t>(p.price) * p.count);
      std::printf("stall sold %u x%d for %lld\n", p.serial, p.count, static_cast<long long>(p.price) * p.count);
    }
    // Sold entries are dropped so that closing the stall does not give them back. Placed pets are
    // not sold here and stay until withdrawn or the stall closes.
    placed_.clear();
    return true;
  }
  if (f.main == 98 && (f.sub == 6 || f.sub == 7)) {
    std::printf(f.sub == 6 ? "stall arranging\n" : "stall closed\n");
    // A closed stall gives back what it still holds (the client has put it
    // back into the bag already).
    if (f.sub == 7) {
      // Everything still held is reported before the two lists are cleared; the loops need them.
      for (const Placed& p : placed_) peer->Send(98, 2, StallRemovedBody(p.serial, true, p.count));
      for (const auto& [id, price] : placedPets_) peer->Send(98, 21, StallPetRemovedBody(id, true));
      placed_.clear();
      placedPets_.clear();
    }
    heroState(f.sub == 6 ? 14 : 0);
    return true;
  }
  if (f.main == 120 && f.sub == 0) {
    // The market keeps its goods: they are put up once, and what the hero
    // bought waits among the hero's purchases until taken. Each opening
    // clears the client's lists and sends them whole.
    if (!marketStocked_) {
      // Set once for this scene, so bought or withdrawn entries do not return at the next opening.
      marketStocked_ = true;
      for (uint32_t i = 0; i < 3; ++i) {
        ConsignItem e;
        e.sellerId = 1002 + i, e.consignId = 9750 + i, e.keyByte = static_cast<uint8_t>(i);
        e.templateId = static_cast<uint16_t>(i == 0 ? 9701 : i == 1 ? 9702 : 9703);
        e.durability = e.maxDurability = 100, e.count = i == 0 ? 1 : 10;
        // Currency 1 is coins and 0 gold ingots: the first two entries cost 500 and 600 coins, the
        // third 700 ingots.
        e.currency = static_cast<uint8_t>(i == 2 ? 0 : 1), e.price = 500 + 100 * static_cast<int32_t>(i);
        e.sellerName = i == 0 ? "李飞" : "王掌柜";
        market_.push_back(e);
      }
      // Five herbs the hero has put up earlier, among its own sales.
      ConsignItem herbs;
      herbs.sellerId = heroId, herbs.consignId = nextConsign_++, herbs.keyByte = 4, herbs.templateId = 9702;
      herbs.durability = herbs.maxDurability = 100, herbs.count = 5, herbs.currency = 1, herbs.price = 80;
      mine_.push_back(herbs);
    }
    // The clearing message must come before the entries. All three lists then use the same
    // message; a bought entry stands out by its buyer and status 10, the hero's sale by its
    // seller.
    peer->Send(120, 3, {});
    for (const ConsignItem& e : market_) peer->Send(120, 9, ConsignEntryBody(e));
    for (const ConsignItem& e : bought_) peer->Send(120, 9, ConsignEntryBody(e));
    for (const ConsignItem& e : mine_) peer->Send(120, 9, ConsignEntryBody(e));
    std::printf("market opened for %u: %zu entries, %zu bought\n", heroId, market_.size(), bought_.size());
    return true;
  }
  std::vector<uint8_t> key;
  if (ReadConsignKey(f, &key)) {
    // A purchase is paid at once, in coins from the money or in gold ingots
    // (64/31); the goods wait in the buyer's list (status 10) until taken
    // (120/7), when they come into the bag.
    for (size_t i = 0; f.sub == 6 && i < market_.size(); ++i) {
      // A copy, because the entry is erased from market_ before it is added to bought_.
      ConsignItem e = market_[i];
      if (ConsignKeyBody(e) != key) continue;
      std::printf("market purchase of entry %u\n", e.consignId);
      const HeroBook::Ingots in = peer->book().ingots();
      const bool coins = e.currency == 1;
      // The price is held against the purse the entry asks for. With 20 purchases waiting, or too
      // little to pay, nothing is sent and the entry stays.
      if (bought_.size() >= 20 || e.price > (coins ? peer->money() : in.gold)) break;
      peer->Send(120, 11, ConsignSoldBody(e, heroId));
      if (coins)
        HeroBook::AddMoney(peer, -e.price);
      else
        HeroBook::SetIngots(peer, in.gold - e.price, in.silver);
      market_.erase(market_.begin() + static_cast<long>(i));
      // Buyer and status are not part of the key, so the request to take the goods finds the entry
      // by the same nine bytes.
      e.buyerId = heroId, e.status = 10;
      bought_.push_back(e);
      break;
    }
    for (size_t i = 0; f.sub == 7 && i < bought_.size(); ++i) {
      const ConsignItem e = bought_[i];
      if (ConsignKeyBody(e) != key) continue;
      std::printf("market purchase %u taken\n", e.consignId);
      // The goods get a new bag serial; the consign id stays a market number.
      GiveConsigned(peer, e, nextBought_++);
      peer->Send(120, 13, ConsignKeyBody(e));
      bought_.erase(bought_.begin() + static_cast<long>(i));
      break;
    }
    return true;
  }
  if (f.main == 120 && f.sub == 5 && f.body.size() >= 8) {
    // A withdrawn sale comes back into the bag.
    const uint32_t id = GetU32(f.body.data() + 4);
    for (size_t i = 0; i < mine_.size(); ++i) {
      const ConsignItem e = mine_[i];
      if (e.consignId != id || e.status != 0) continue;
      peer->Send(120, 10, ConsignGoneBody(e));
      GiveConsigned(peer, e, nextBought_++);
      mine_.erase(mine_.begin() + static_cast<long>(i));
      std::printf("market sale %u withdrawn\n", id);
      break;
    }
    return true;
  }
  ConsignRequest consign;
  if (ReadConsignRequest(f, &consign)) {
    std::printf("consign %u at %d\n", consign.serial, consign.price);
    // The market's fee of 50 coins.
    HeroBook::Item item;
    if (!peer->book().InBag(consign.serial, &item)) {
      // An item that is not in the bag gets the same answer as a consignment that fails the checks
      // on fee, number of sales or currency.
      peer->Send(120, 14, {});
    } else if (peer->money() >= kConsignFee && mine_.size() < 20 && consign.currency <= 1) {
      // The item leaves the bag (the client drops it on the result) and
      // stands among the hero's sales.
      ConsignItem e;
      // The key byte is the low byte of the consign id: 300 gives 44.
      e.sellerId = heroId, e.consignId = nextConsign_++, e.keyByte = static_cast<uint8_t>(e.consignId);
      e.templateId = static_cast<uint16_t>(item.templateId), e.count = std::max<uint16_t>(item.count, 1);
      e.durability = e.maxDurability = 100, e.currency = consign.currency, e.price = consign.price;
      mine_.push_back(e);
      // The result names the bag serial, so the client can drop the item, and the entry that
      // follows shows it under its consign id.
      peer->Send(120, 15, ConsignResultBody(consign.serial, 0));
      peer->Send(120, 9, ConsignEntryBody(e));
      HeroBook::AddMoney(peer, -kConsignFee);
    } else {
      peer->Send(120, 14, {});
    }
    return true;
  }
  AuctionSearch search;
  if (ReadAuctionSearch(f, &search)) {
    // The house keeps its listings (and the hero's bids on them); a search
    // finds those still on auction.
    StockAuctionHouse();
    // The search text and level limits do not narrow the result; each listing with status 2 is
    // returned.
    std::vector<AuctionListing> found;
    for (const AuctionListing& l : lots_)
      if (l.status == 2) found.push_back(l);
    peer->Send(144, 6, AuctionListBody(found));
    std::printf("auction search '%s': %zu listings\n", search.text.c_str(), found.size());
    return true;
  }
  std::vector<uint32_t> ids;
  if (ReadAuctionDetailsRequest(f, &ids)) {
    std::vector<AuctionDetail> details;
    for (uint32_t id : ids) {
      // Each requested id gets a detail in the order asked, even if no lot has it. The time limit
      // stays at its default unless the lot has the leased template.
      details.push_back({id, 100, 100, 1, {}});
      for (const AuctionListing& l : lots_)
        if (l.id == id && l.templateId == kAuctionLeasedTemplate) details.back().timeLimit = kAuctionLeaseSeconds;
    }
    peer->Send(144, 7, AuctionDetailsBody(details));
    return true;
  }
  if (f.main == 144 && f.sub == 4) {
    // The hero's listings: what the hero put up, and what the hero bids on.
    StockAuctionHouse();
    std::vector<AuctionListing> mine;
    for (const AuctionListing& l : lots_)
      if (l.seller == HeroName() || l.bidder == HeroName()) mine.push_back(l);
    peer->Send(144, 6, AuctionListBody(mine));
    std::printf("auction house: %zu listings of the hero's\n", mine.size());
    return true;
  }
  if (f.main == 144 && f.sub == 5 && f.body.size() >= 4) {
    // A listing of the hero's that is off the auction (unsold when its
    // time ran out) comes back into the bag and leaves the house.
    const uint32_t id = GetU32(f.body.data());
    std::printf("auction house withdrawal of %u\n", id);
    for (size_t i = 0; i < lots_.size(); ++i) {
      const AuctionListing& l = lots_[i];
      if (l.id != id || l.seller != HeroName() || l.status >= 2) continue;
      // The goods and the id are read before the erase, since l refers to the element that is
      // removed.
      WireItem w;
      w.serial = nextBought_++, w.templateId = l.templateId, w.count = 1, w.durability = w.maxDurability = 100;
      peer->Send(144, 9, AuctionSoldBody(l.id));
      lots_.erase(lots_.begin() + static_cast<long>(i));
      HeroBook::GiveItem(peer, w);
      break;
    }
    return true;
  }
  if (f.main == 144 && f.sub == 12) {
    // Hawking takes one hawking card; without one it is refused.
    std::string text;
    for (size_t i = 0; i < f.body.size() && f.body[i]; ++i) text.push_back(static_cast<char>(f.body[i]));
    // An empty text costs no card.
    if (text.empty()) return true;
    // The result of taking the card decides, so no separate look into the bag is needed.
    if (!HeroBook::TakeTemplate(peer, kHawkingCard, 1)) {
      SendRefusal(peer, "缺少道具--叫卖卡");
      return true;
    }
    std::printf("auction house hawking: %s\n", text.c_str());
    return true;
  }
  HouseBid bid;
  if (ReadHouseBid(f, &bid)) {
    std::printf("auction bid %u: %d\n", bid.id, bid.amount);
    for (AuctionListing& l : lots_)
      if (l.id == bid.id && l.status == 2) {
        // A bid is paid when it is made (the hero's earlier bid on the
        // listing counts towards it); bought out, the listing is sold, the
        // buy-out price is paid and the goods come into the bag. A bid the
        // hero cannot pay is not taken.
        const int32_t earlier = heroBids_.count(l.id) ? heroBids_[l.id] : 0;
        // Only the difference to the earlier bid is due, and never more than the buy-out. With a
        // buy-out of 100, a first bid of 95 costs 95, and a later bid of 150 costs 100 - 95 = 5.
        const int32_t due = std::min(bid.amount, l.buyOut) - earlier;
        // A first bid may equal the price, but once there is a bidder it must be higher: at 90 the
        // next is at least 91. Lots priced in ingots take no bids here. A refused bid gets no
        // message.
        if (l.ingots || bid.amount < l.price || (bid.amount == l.price && !l.bidder.empty()) || due > peer->money()) break;
        l.price = std::min(bid.amount, l.buyOut);
        l.bidder = HeroName();
        HeroBook::AddMoney(peer, -due);
        if (bid.amount >= l.buyOut) {
          // Status 1 takes the lot out of later searches and bids, but it stays in lots_ under the
          // hero as bidder.
          l.status = 1;
          heroBids_.erase(l.id);
          peer->Send(144, 9, AuctionSoldBody(l.id));
          WireItem w;
          w.serial = nextBought_++, w.templateId = l.templateId, w.durability = w.maxDurability = 100;
          HeroBook::GiveItem(peer, w);
        } else {
          // Remembered so that the hero's next bid on this lot pays only what is added.
          heroBids_[l.id] = bid.amount;
          Body one = AuctionListingBytes(l);
          // The listing goes out as the bare 53-byte record, without the zero byte and count of a
          // list.
          peer->Send(144, 8, one);
        }
      }
    return true;
  }
  if (IsTradeClosed(f)) {
    std::printf("trade window closed\n");
    // Dropping the lock with the window means that a confirm arriving late exchanges nothing.
    open_ = heroLocked_ = false;
    return true;
  }
  return false;
}

}  // namespace gamepeer
