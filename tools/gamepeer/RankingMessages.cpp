/*
 * Builds the bodies of the ranking messages and plays the server side of the ranking windows.
 * RankingScene::Handle tests a frame against one request shape after another and either answers it
 * or just prints it. The rows it sends are computed from the list and the row number, with the
 * caller's hero id put into one of them, so the scene keeps no state and the same request gets the
 * same rows. The body builders append fixed fields first and zero-terminated texts last, so the
 * order of the calls is the wire layout.
 */
#include "tools/gamepeer/RankingMessages.h"

#include <cstdio>
#include <cstdlib>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"

namespace gamepeer {

namespace {

using body::I32;
using body::U16;
using body::U32;
using body::U8;

// No length goes with the text, so the zero is what separates it from the next one. An empty
// string still costs that one byte, which keeps the texts behind it in their places.
void RankingText(std::vector<uint8_t>* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}

// Stops at the first zero or at the body's end, so text without a terminator is taken whole and a
// start beyond the body gives an empty string.
std::string TextFrom(const Frame& f, size_t at) {
  std::string out;
  for (size_t i = at; i < f.body.size() && f.body[i] != 0; ++i) out += static_cast<char>(f.body[i]);
  return out;
}

// The 23 names cover the 23 equipment rows once each; longer lists wrap round, so contest rank 24
// has the name of rank 1 again.
constexpr const char* kNames[] = {"风清扬", "任我行", "令狐冲", "岳不群", "东方白", "林平之", "田伯光",
                                  "向问天", "曲洋",   "莫大",   "刘正风", "左冷禅", "余沧海", "木高峰",
                                  "仪琳",   "蓝凤凰", "盈盈",   "宁中则", "方证",   "冲虚",   "定逸",
                                  "天门",   "陆大有"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

}  // namespace

std::vector<uint8_t> RankListStart(uint8_t list, uint8_t category) { return {0, list, category}; }

// Fourteen fixed bytes, then the name.
std::vector<uint8_t> RankRecordBody(const RankRecord& r) {
  std::vector<uint8_t> b;
  U32(&b, r.id), I32(&b, r.value), I32(&b, r.value2), U8(&b, r.rank), U8(&b, r.online);
  RankingText(&b, r.name);
  return b;
}

std::vector<uint8_t> ContestEntryBody(const ContestRecord& r) {
  std::vector<uint8_t> b;
  U32(&b, r.id), I32(&b, r.effort);
  // The closing zero is typed uint8_t because the elements of a braced list in a range-for must
  // share one type; a plain 0 would be an int and not compile.
  for (uint8_t v : {r.level, r.job, r.rank, r.country, r.listFlag, r.colour, uint8_t{0}}) U8(&b, v);
  RankingText(&b, r.name), RankingText(&b, r.family), RankingText(&b, r.show), RankingText(&b, r.web);
  return b;
}

std::vector<uint8_t> EquipmentEntryBody(const EquipmentRecord& r) {
  std::vector<uint8_t> b;
  // The zero after the template id fills two bytes, which puts the rank at offset 12.
  U32(&b, r.entryId), I32(&b, r.score), U16(&b, r.templateId), U16(&b, 0);
  U8(&b, r.rank), U8(&b, r.list), U8(&b, r.category);
  RankingText(&b, r.owner);
  return b;
}

std::vector<uint8_t> EquipmentDetailBody(uint32_t entryId, uint16_t durability, uint16_t maxDurability,
                                         uint8_t bindKind) {
  std::vector<uint8_t> b;
  U32(&b, entryId);
  // The packed item: its length, two bytes, the block mask, the 30-byte core,
  // then with a bind kind the 6-byte bind block (mask bit 1).
  U32(&b, bindKind ? 43 : 37), U16(&b, 0), U8(&b, bindKind ? 2 : 0);
  // An offset is kept, not a pointer, because the resize may move the buffer. Here it is 11: id 4,
  // length 4, two bytes and the mask. The length counts its own four bytes too: 4 + 2 + 1 + 30 =
  // 37, and 43 with the bind block.
  size_t core = b.size();
  b.resize(core + 30, 0);
  PutU16(b.data() + core + 3, durability);
  PutU16(b.data() + core + 5, maxDurability);
  if (bindKind) {
    U8(&b, bindKind);
    b.resize(b.size() + 5, 0);
  }
  return b;
}

// Seven bytes are enough, as the eighth is not read. *out is left alone when the frame does not
// match.
bool ReadRankRequest(const Frame& f, RankRequest* out) {
  if (f.main != 82 || f.sub != 2 || f.body.size() < 7) return false;
  out->ownId = GetU32(f.body.data());
  out->list = GetU16(f.body.data() + 4);
  out->category = f.body[6];
  return true;
}

std::vector<EquipmentRecord> SampleEquipment(uint8_t list, uint8_t category) {
  std::vector<EquipmentRecord> out;
  for (uint8_t rank = 1; rank <= 23; ++rank) {
    EquipmentRecord r;
    // Categories lie 30 ids apart, more than the 23 rows, so they do not overlap within a list.
    // List 17, category 0, rank 1 gets 8000 + 1700 + 0 + 1 = 9701.
    r.entryId = 8000u + list * 100u + category * 30u + rank;
    r.score = 5000 - 37 * rank;
    r.templateId = rank % 2 ? 1001 : 1050;  // 长剑, 龙鳞甲
    r.rank = rank, r.list = list, r.category = category;
    r.owner = kNames[(rank - 1) % kNameCount];
    out.push_back(r);
  }
  return out;
}

void RankingScene::SendList(GamePeer* peer, uint16_t list, uint8_t category, uint32_t heroId) {
  // The equipment lists go out as 82/6 rows alone, without the 82/0 that opens the others.
  if (list == 17 || list == 18) {
    for (const EquipmentRecord& r : SampleEquipment(static_cast<uint8_t>(list), category))
      peer->Send(82, 6, EquipmentEntryBody(r));
    return;
  }
  peer->Send(82, 0, RankListStart(static_cast<uint8_t>(list), category));
  int count = list == 19 ? 15 : list == 13 ? 6 : 20;
  for (int i = 0; i < count; ++i) {
    RankRecord r;
    r.rank = static_cast<uint8_t>(i + 1);
    // The third row is the hero. Other ids step by 40 per list, more than the longest list of 20
    // rows, so list 1 starts at 5040.
    r.id = i == 2 ? heroId : 5000u + list * 40u + static_cast<uint32_t>(i);
    r.name = i == 2 ? std::string("勇者") : std::string(kNames[static_cast<size_t>(i) % kNameCount]);
    r.online = i % 3 != 1;
    // Each formula falls as i grows, so the values agree with the ranks.
    r.value = list == 14 ? 10000 - i : list == 1 ? 1500000 - 40000 * i : list == 19 ? 3000 - 100 * i : 80 - i;
    r.value2 = 30 - i;
    peer->Send(82, 1, RankRecordBody(r));
  }
  if (list == 19) peer->Send(64, 157, {0xD2, 0x04, 0, 0});  // own popularity 1234
}

void RankingScene::SendContestPage(GamePeer* peer, uint8_t tab, uint8_t first, uint8_t count, uint32_t heroId) {
  // Ranks end at 108: a page from 105 with a count of 10 sends only four rows.
  for (uint8_t k = 0; k < count && first + k <= 108; ++k) {
    ContestRecord r;
    r.rank = static_cast<uint8_t>(first + k);
    bool own = tab == 0 && r.rank == 2;
    // Tab 0 reaches 6108 at most and tab 1 starts above 6200, so their ids stay apart.
    r.id = own ? heroId : 6000u + tab * 200u + r.rank;
    r.name = own ? std::string("勇者") : std::string(kNames[(r.rank - 1u) % kNameCount]);
    r.effort = 900 - 7 * r.rank;
    r.level = static_cast<uint8_t>(20 + r.rank % 30);
    r.job = static_cast<uint8_t>(1 + r.rank % 4);
    r.country = static_cast<uint8_t>(1 + r.rank % 4);
    r.listFlag = tab == 0 ? 1 : 0;
    r.colour = static_cast<uint8_t>(r.rank <= 3 ? r.rank : 0);
    r.family = "逍遥";
    r.show = own ? "大家好" : "请为我投票";
    r.web = r.rank % 2 ? "http://example.com/contest/" + std::to_string(r.id) : std::string();
    peer->Send(82, 3, ContestEntryBody(r));
  }
}

bool RankingScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  if (ChatRequest say; ReadChatRequest(f, &say) && say.channel == 4 && say.text == "演示 排行") {
    peer->Send(64, 17, LevelUp(heroId, 20, 0, 1000, 0));
    SendList(peer, 0, 0, heroId);
    SendList(peer, 19, 1, heroId);
    std::printf("rankings shown\n");
    return true;
  }
  if (RankRequest r; ReadRankRequest(f, &r)) {
    std::printf("rank request list %u category %u\n", r.list, r.category);
    SendList(peer, r.list, r.category, heroId);
    return true;
  }
  // The list is at offset 4, the first rank at 7 and the count at 8, hence the nine bytes; byte 6
  // is not used.
  if (f.main == 82 && f.sub == 4 && f.body.size() >= 9) {
    uint16_t list = GetU16(f.body.data() + 4);
    std::printf("contest page list %u first %u count %u\n", list, f.body[7], f.body[8]);
    SendContestPage(peer, static_cast<uint8_t>(list == 15 ? 0 : 1), f.body[7], f.body[8], heroId);
    return true;
  }
  if (f.main == 82 && f.sub == 5 && f.body.size() >= 4) {
    std::string text = TextFrom(f, 4);
    std::printf("contest look-up %s\n", text.c_str());
    ContestRecord r;
    // The first character alone decides between id and name: "123" looks up id 123, while other
    // text comes back as the name under the fixed id 6999.
    bool number = !text.empty() && text[0] >= '0' && text[0] <= '9';
    r.id = number ? static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)) : 6999;
    r.name = number ? std::string("寻人") : text;
    r.rank = 40, r.listFlag = 0, r.level = 33, r.job = 2, r.country = 3, r.effort = 321;
    r.family = "逍遥", r.show = "找到了", r.web = "http://example.com/contest/found";
    peer->Send(82, 3, ContestEntryBody(r));
    return true;
  }
  if (f.main == 144 && f.sub == 15 && !f.body.empty()) {
    size_t n = f.body[0];
    std::printf("equipment details asked for %zu entries\n", n);
    // The count byte is only a claim, so the body's size also bounds the loop: nine bytes with a
    // count of 5 yield two answers.
    for (size_t i = 0; i < n && 1 + 4 * i + 4 <= f.body.size(); ++i)
      peer->Send(144, 14, EquipmentDetailBody(GetU32(f.body.data() + 1 + 4 * i), 4200, 5000));
    return true;
  }
  if (f.main == 65 && f.sub == 80 && f.body.size() >= 5) {
    std::printf("contest vote for %u flag %u\n", GetU32(f.body.data()), f.body[4]);
    return true;
  }
  if (f.main == 65 && f.sub == 81 && f.body.size() >= 4) {
    std::printf("contest text of %u: %s\n", GetU32(f.body.data()), TextFrom(f, 4).c_str());
    return true;
  }
  if (f.main == 73 && f.sub == 96 && f.body.size() >= 4) {
    std::printf("equipment %u registered\n", GetU32(f.body.data()));
    return true;
  }
  return false;
}

}  // namespace gamepeer
