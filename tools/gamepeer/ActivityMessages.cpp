/*
 * Builds and reads the bodies of the arena, dice, pick-one and country messages, and plays the
 * server's part in short scripted demonstrations of them. The body functions append fields in wire
 * order to a byte vector; the readers check message numbers and minimum length before they touch
 * the body, and leave their outputs alone when they return false. ActivityScene::Handle ties both
 * together: a chat word on channel 4 opens a window, and later requests from that window are
 * answered from fixed sample data, the peer's money and two members, the dice round counter and
 * the treasury, which last from one frame to the next.
 */
#include "tools/gamepeer/ActivityMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

namespace {
// The text has no length prefix, so its zero byte is what marks the end. In the bodies built here
// it comes last, which keeps the fields before it at fixed offsets.
void ActivityText(std::vector<uint8_t>* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}
// The resize zero-fills the field first, and at most width - 1 bytes are copied, so the last byte
// stays zero. A 25-byte name in a 20-byte field keeps 19 bytes and the terminator. The width must
// be at least 1, because width - 1 is unsigned.
void Field(std::vector<uint8_t>* b, const std::string& s, size_t width) {
  size_t at = b->size();
  b->resize(at + width, 0);
  std::memcpy(b->data() + at, s.data(), s.size() < width - 1 ? s.size() : width - 1);
}
}  // namespace

std::vector<uint8_t> ArenaCountBody(uint8_t count) { return {count}; }

std::vector<uint8_t> ArenaEntryBody(const ArenaEntryMessage& e) {
  std::vector<uint8_t> b;
  body::U32(&b, e.first);
  body::U32(&b, e.second);
  body::U8(&b, e.number);
  ActivityText(&b, e.name);
  return b;
}

// The names are padded to 20 bytes each, so the levels sit at offsets 40 and 41 and the first
// int32 at 42.
std::vector<uint8_t> ArenaMatchBody(const ArenaMatch& m) {
  std::vector<uint8_t> b;
  Field(&b, m.name0, 20);
  Field(&b, m.name1, 20);
  body::U8(&b, m.level0);
  body::U8(&b, m.level1);
  for (int32_t v : {m.points0, m.points1, m.total0, m.total1}) body::I32(&b, v);
  return b;
}

// The side comes first here and the amount after it, the reverse of ReadGambleBet.
bool ReadArenaBet(const Frame& f, ArenaBet* out) {
  if (f.main != 86 || f.sub != 9 || f.body.size() < 5) return false;
  out->side = f.body[0];
  out->amount = GetU32(f.body.data() + 1);
  return true;
}

std::vector<uint8_t> GambleValueBody(int32_t value) {
  std::vector<uint8_t> b;
  body::I32(&b, value);
  return b;
}

std::vector<uint8_t> GambleDiceBody(int32_t first, int32_t second) {
  std::vector<uint8_t> b;
  body::I32(&b, first);
  body::I32(&b, second);
  return b;
}

std::vector<uint8_t> GamblePlayerBody(const std::string& name) {
  std::vector<uint8_t> b;
  ActivityText(&b, name);
  return b;
}

// The amount is signed and is passed on unchecked, so the caller must refuse zero and negative
// bets, as Handle does.
bool ReadGambleBet(const Frame& f, GambleBet* out) {
  if (f.main != 81 || f.sub != 9 || f.body.size() < 5) return false;
  out->amount = static_cast<int32_t>(GetU32(f.body.data()));
  out->side = f.body[4];
  return true;
}

// Eight keys are written whatever the vector holds: missing ones become 0 and those past the
// eighth are dropped. The body is therefore 4 + 4 + 8 * 4 = 40 bytes.
std::vector<uint8_t> CropGameBody(int32_t formType, uint32_t limitMs, const std::vector<int32_t>& keys) {
  std::vector<uint8_t> b;
  body::I32(&b, formType);
  body::U32(&b, limitMs);
  for (size_t i = 0; i < 8; ++i) body::I32(&b, i < keys.size() ? keys[i] : 0);
  return b;
}

bool ReadCropPick(const Frame& f, int32_t* key) {
  if (f.main != 147 || f.sub != 1 || f.body.size() < 4) return false;
  *key = static_cast<int32_t>(GetU32(f.body.data()));
  return true;
}

// The fixed size adds up as 5 bytes of lead, 16 of ids, 80 of names, 24 of zeros and 20 of closing
// values, 145 in all. Changing one width moves the fields after it.
std::vector<uint8_t> CountryStateBody(const CountryState& s) {
  std::vector<uint8_t> b;
  body::U8(&b, 1);
  body::U32(&b, 0);
  for (uint32_t id : s.ids) body::U32(&b, id);
  for (const std::string& n : s.names) Field(&b, n, 20);
  b.resize(b.size() + 24, 0);
  body::I32(&b, s.strength);
  body::I32(&b, s.panelCount);
  body::I32(&b, s.treasury);
  body::U32(&b, 0);
  body::U32(&b, s.accession);
  return b;
}

std::vector<uint8_t> CountryValueBody(int32_t value) {
  std::vector<uint8_t> b = {0};
  body::I32(&b, value);
  return b;
}

std::vector<uint8_t> OfficeBadgeBody(uint32_t playerId, int32_t office) {
  std::vector<uint8_t> b;
  body::U32(&b, playerId);
  body::I32(&b, office);
  return b;
}

std::vector<uint8_t> TaxResultBody(int32_t gain, int32_t change) {
  std::vector<uint8_t> b = {0};
  body::I32(&b, gain);
  body::I32(&b, change);
  return b;
}

std::vector<uint8_t> NewKingBody(uint8_t country, uint32_t id, const std::string& name, uint32_t generation, uint32_t time) {
  std::vector<uint8_t> b = {country};
  body::U32(&b, id);
  Field(&b, name, 20);
  body::U32(&b, generation);
  body::U32(&b, time);
  return b;
}

std::vector<uint8_t> NewMinisterBody(uint32_t id, const std::string& name) {
  std::vector<uint8_t> b = {0};
  body::U32(&b, id);
  Field(&b, name, 20);
  return b;
}

// The row count is taken from the list itself, so it matches the rows that follow. Three kings
// give 5 + 3 * 32 = 101 bytes.
std::vector<uint8_t> LineageBody(uint8_t country, const std::vector<std::pair<uint32_t, std::string>>& kings) {
  std::vector<uint8_t> b = {country};
  body::I32(&b, static_cast<int32_t>(kings.size()));
  for (const auto& [generation, name] : kings) {
    body::U32(&b, generation);
    body::U32(&b, 0);
    Field(&b, name, 24);
  }
  return b;
}

// The sub number is left for the caller to test. The four leading bytes are skipped without a
// look, and rest may come back empty: a 9-byte body leaves 4 bytes in it, just enough for a
// donation's amount.
bool ReadCountryRequest(const Frame& f, uint8_t* country, std::vector<uint8_t>* rest) {
  if (f.main != 125 || f.body.size() < 5) return false;
  *country = f.body[4];
  rest->assign(f.body.begin() + 5, f.body.end());
  return true;
}

namespace {
constexpr int32_t kTaxGain = 5000;
}  // namespace

// Returns true when the frame was taken. Chat on channel 4 is settled first and other words there
// return false at once; the other tests then go by main and sub number.
bool ActivityScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest say;
  if (ReadChatRequest(f, &say) && say.channel == 4) {
    if (say.text == "演示 擂台") {
      static const char* kNames[] = {"李飞", "王芳", "赵云", "孙武", "周瑜", "吕布", "貂蝉", "黄忠", "马超", "张飞"};
      peer->Send(86, 1, ArenaCountBody(10));
      // The loop bound, the count sent in 86/1 and the size of kNames must stay the same number.
      for (uint8_t i = 0; i < 10; ++i) {
        ArenaEntryMessage e;
        e.first = 1000u + i, e.second = 20u + i, e.number = i, e.name = kNames[i];
        peer->Send(86, 2, ArenaEntryBody(e));
      }
      std::printf("arena opened\n");
      return true;
    }
    if (say.text == "演示 赌桌") {
      peer->Send(81, 1, {});
      peer->Send(81, 5, GambleValueBody(50000));
      peer->Send(81, 16, GamblePlayerBody("李飞"));
      peer->Send(81, 19, {});
      std::printf("dice table opened\n");
      return true;
    }
    if (say.text == "演示 钓鱼" || say.text == "演示 农场") {
      const bool fishing = say.text == "演示 钓鱼";
      const int32_t base = fishing ? 100 : 200;
      std::vector<int32_t> keys;
      // Fishing offers the keys 101 to 108 and the farm 201 to 208, so the printed pick shows
      // which game it came from.
      for (int32_t i = 1; i <= 8; ++i) keys.push_back(base + i);
      peer->Send(147, 0, CropGameBody(fishing ? 1 : 2, 20000, keys));
      std::printf("%s game started\n", fishing ? "fishing" : "farm");
      return true;
    }
    if (say.text == "演示 国家") {
      CountryState s;
      s.ids[0] = heroId, s.names[0] = "勇者";
      s.ids[1] = 5001, s.names[1] = "李飞";
      // Opening the window again puts the treasury back to its starting sum, dropping earlier
      // taxes and donations.
      treasury_ = 120000;
      s.strength = 800, s.panelCount = 3, s.treasury = treasury_, s.accession = 1767225600;  // 2026-01-01
      // The hero becomes king of 天瑞 (office badge 1 on the map).
      peer->Send(65, 99, OfficeBadgeBody(heroId, 1));
      peer->Send(125, 23, {});
      peer->Send(125, 2, CountryStateBody(s));
      peer->Send(125, 20, LineageBody(1, {{1, "开国者"}, {2, "守成者"}, {3, "勇者"}}));
      std::printf("country window opened\n");
      return true;
    }
    return false;
  }
  if (uint8_t country = 0; f.main == 125 && f.sub != 23) {
    std::vector<uint8_t> rest;
    // Sub 22 is accepted before its body is read, so it may be empty. Another sub with a body too
    // short for the country byte is logged and reported as not handled.
    if (f.sub == 22 || !ReadCountryRequest(f, &country, &rest)) {
      std::printf("country request %u\n", f.sub);
      return f.sub == 22;
    }
    std::printf("country request %u of country %u (%zu bytes)\n", f.sub, country, rest.size());
    // The tax fills the treasury; a donation moves the hero's money into it.
    if (f.sub == 14) {
      // The treasury is raised before both sends: 120000 becomes 125000, 125/15 carries the gain
      // of 5000 and 125/10 the new total.
      treasury_ += kTaxGain;
      peer->Send(125, 15, TaxResultBody(kTaxGain, 0));
      peer->Send(125, 10, CountryValueBody(treasury_));
    }
    const int32_t money = peer->money();
    // A body without four bytes after the country gives the amount 0, which the test for a
    // positive amount then rejects. The upper bound keeps the hero's money from going below zero.
    if (const int32_t amount = rest.size() >= 4 ? static_cast<int32_t>(GetU32(rest.data())) : 0;
        f.sub == 11 && amount > 0 && amount <= money) {
      treasury_ += amount;
      peer->Send(73, 5, Money(money - amount));
      peer->Send(125, 10, CountryValueBody(treasury_));
    }
    return true;
  }
  if (int32_t key = 0; ReadCropPick(f, &key)) {
    std::printf("picked item %d\n", key);
    return true;
  }
  // Sub 3 is answered with an empty 86/5 and sub 7 with the sample match. A bet, sub 9, passes on
  // to the reader below.
  if (f.main == 86 && (f.sub == 3 || f.sub == 7)) {
    if (f.sub == 3) {
      peer->Send(86, 5, {});
    } else {
      ArenaMatch m;
      m.name0 = "李飞", m.name1 = "王芳", m.level0 = 30, m.level1 = 28;
      m.points0 = 120, m.points1 = 95, m.total0 = 30000, m.total1 = 18000;
      peer->Send(86, 8, ArenaMatchBody(m));
    }
    std::printf("arena request %u\n", f.sub);
    return true;
  }
  if (ArenaBet bet; ReadArenaBet(f, &bet)) {
    std::printf("arena bet side %u amount %u\n", bet.side, bet.amount);
    // The stake leaves the money; more than the hero carries is refused.
    const int32_t money = peer->money();
    // The clamp to 0 comes before the cast, since a negative sum would turn into a huge unsigned
    // one and let the bet through. An accepted amount is no larger than money, so it fits the
    // int32 cast below.
    if (bet.amount == 0 || bet.amount > static_cast<uint32_t>(std::max(money, 0)))
      peer->Send(86, 10, {});
    else
      peer->Send(73, 5, Money(money - static_cast<int32_t>(bet.amount)));
    return true;
  }
  if (GambleBet bet; ReadGambleBet(f, &bet)) {
    std::printf("dice bet %d side %u\n", bet.amount, bet.side);
    // The stake leaves the money when the bet is taken; a stake the hero
    // does not carry is not taken.
    if (bet.amount <= 0 || bet.amount > peer->money()) {
      std::printf("dice bet refused\n");
      return true;
    }
    // The stake is taken before the dice are sent, so a lost round needs no further change of
    // money.
    HeroBook::AddMoney(peer, -static_cast<int64_t>(bet.amount));
    peer->Send(81, bet.side ? 6 : 7, GambleValueBody(bet.amount));
    peer->Send(81, 18, {});
    // The rounds alternate: 3 and 4 (small), then 4 and 4 (big).
    const bool big = diceRound_++ % 2 == 1;
    peer->Send(81, 8, GambleDiceBody(big ? 4 : 3, 4));
    // The settlement: a winner gets the stake back and as much again.
    const bool won = (bet.side == 1) == big;
    peer->Send(81, won ? 11 : 12, GambleValueBody(bet.amount));
    // With 100 staked on side 0 in the first round, the dice show 3 and 4, the bet wins, and the
    // hero loses 100 and then gets 200, a net gain of 100. The widening comes before the doubling
    // because a stake of 1500000000 doubled does not fit in 32 bits.
    if (won) HeroBook::AddMoney(peer, 2 * static_cast<int64_t>(bet.amount));
    return true;
  }
  if (f.main == 81 && (f.sub == 2 || f.sub == 3 || f.sub == 5)) {
    std::printf("dice request %u\n", f.sub);
    return true;
  }
  return false;
}

}  // namespace gamepeer
