// The ranking messages of main command 82 and the equipment ranking's item
// details (144/14, 144/15), and the world-mode peer's ranking scene: it
// answers every ranking request with a list and, on the chat word
// "演示 排行", raises the hero to level 20 and sends the sample rankings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

struct RankRecord {
  uint32_t id = 0;
  int32_t value = 0, value2 = 0;
  uint8_t rank = 0, online = 1;
  std::string name;
};
std::vector<uint8_t> RankListStart(uint8_t list, uint8_t category);  // 82/0
std::vector<uint8_t> RankRecordBody(const RankRecord& r);            // 82/1

struct ContestRecord {
  uint32_t id = 0;
  int32_t effort = 0;
  uint8_t level = 0, job = 0, rank = 0, country = 0, listFlag = 0, colour = 0;
  std::string name, family, show, web;
};
std::vector<uint8_t> ContestEntryBody(const ContestRecord& r);  // 82/3

struct EquipmentRecord {
  uint32_t entryId = 0;
  int32_t score = 0;
  uint16_t templateId = 0;
  uint8_t rank = 0, list = 17, category = 0;
  std::string owner;
};
std::vector<uint8_t> EquipmentEntryBody(const EquipmentRecord& r);  // 82/6
// 144/14: the entry id, then a packed item (head and core; with a bind kind
// its bind block).
std::vector<uint8_t> EquipmentDetailBody(uint32_t entryId, uint16_t durability, uint16_t maxDurability,
                                         uint8_t bindKind = 0);

// 82/2 {u32 own id, u16 list, u8 category, u8 0}.
struct RankRequest {
  uint32_t ownId = 0;
  uint16_t list = 0;
  uint8_t category = 0;
};
bool ReadRankRequest(const Frame& f, RankRequest* out);

// The equipment ranking's sample: 23 entries of list 17, category 0.
std::vector<EquipmentRecord> SampleEquipment(uint8_t list, uint8_t category);

class RankingScene {
 public:
  // Answers 82/2, 82/4, 82/5 and 144/15, prints 65/80, 65/81 and 73/96, and
  // takes the chat word; true when the frame was one of these.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);

 private:
  void SendList(GamePeer* peer, uint16_t list, uint8_t category, uint32_t heroId);
  void SendContestPage(GamePeer* peer, uint8_t tab, uint8_t first, uint8_t count, uint32_t heroId);
};

}  // namespace gamepeer
