// The world's pet improvement scene. "演示 宠物强化" gives the hero pets fit
// for every improvement page, their materials and money, stores two pets in
// the bank and opens the blood-fusion page (135/0); "演示 宠物仓库" opens the
// bank (78/46), "演示 随从" the follower revive (79/0 kind 2), "演示 宠物绑定"
// the three binding windows in turn (78/63, 78/64, 78/65). The scene then
// answers the improvement and binding requests as the server would.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/PetMessages.h"

namespace gamepeer {

// Named requests of the improvement windows.
struct FusionRequest {  // 135/2..5 {main, second, item}; 150/6 {main, item}
  uint8_t main = 0, sub = 0;
  uint32_t mainPet = 0, secondPet = 0, itemSerial = 0;
};
bool ReadFusionRequest(const Frame& f, FusionRequest* out);
struct StrengthenRequest {  // 78/53
  uint32_t petId = 0;
  uint32_t materials[4] = {};
  uint8_t attribute = 0;
};
bool ReadStrengthenRequest(const Frame& f, StrengthenRequest* out);
struct BankTransfer {  // 78/45
  uint32_t petId = 0;
  uint8_t source = 0, destination = 0;
};
bool ReadBankTransfer(const Frame& f, BankTransfer* out);
// 78/45 from the server: the move done, with the pet's new id.
std::vector<uint8_t> BankTransferBody(uint32_t petId, uint8_t source, uint8_t destination, uint32_t newId);
// 136/0: the formation points.
std::vector<uint8_t> FormationPointsBody(uint32_t points);

// The binding windows' requests: 78/63 {u32 pet, u32 duration 0..3} binds
// a pet for one, two, four or eight binding ropes (35048 and 35245, the
// first template first); 78/64 {u32 pet} starts its unbinding for one pair
// of unbinding scissors (35049, then 35299); 78/65 {u32 pet} cancels an
// unbinding. The pet's new record is the answer (78/23 through `update`);
// a request the pet or the bag does not allow is refused with the window's
// own text and changes nothing.
constexpr uint32_t kBindingRope = 35048, kGoldBindingRope = 35245;
constexpr uint32_t kUnbindingScissors = 35049, kGoldUnbindingScissors = 35299;
bool IsPetBindingRequest(const Frame& f);
uint32_t PetBindingPet(const Frame& f);
void AnswerPetBinding(GamePeer* peer, const Frame& f, PetRecord* pet, const std::function<void(const PetRecord&)>& update);

class PetImproveScene {
 public:
  static constexpr uint32_t kFollowerSerial = 9601;
  static constexpr uint16_t kFollowerMaxDurability = 50;
  static constexpr int32_t kFollowerRevivePrice = 5000;
  // What an advancement and a rebirth use up.
  static constexpr uint32_t kAdvancementJade = 34901, kRebirthMedicine = 35026;
  void Give(GamePeer* peer, uint32_t heroId);
  // The chat words and the improvement requests; true when the frame was one of them.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);

 private:
  // Whether the hero carries any of this scene's pets (another character entered since: no).
  bool Carried(GamePeer* peer) const;
  PetRecord* Find(uint32_t id);
  void Update(GamePeer* peer, const PetRecord& r);
  void Remove(GamePeer* peer, uint32_t id);
  std::vector<PetRecord> pets_, bank_;
  uint32_t points_ = 100;
  uint32_t nextId_ = 0;
  int bindStep_ = 0;
  // The follower revive window is open (79/0 mode 2 sent, no 79/4 since):
  // its 79/1 revives the follower; another 79/1 is the smith's repair.
  bool reviveOpen_ = false;
  bool followerDead_ = true;
};

}  // namespace gamepeer
