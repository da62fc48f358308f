// The pets as the server speaks of them: the 376-byte pet record built from
// named fields, the record's arrival (78/23) and the other replies of main
// 78, the pet requests read from the client's frames, and the world's pet
// scene: the chat word "演示 宠物" gives the hero three pets (generations 0,
// 1 and 2, the third in unbinding) and opens the pet window; the scene then
// answers the pet requests as the server would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// The pet demonstration's bag items: a pet collar (55301) and star stones (55205).
constexpr uint32_t kWorldPetCollarSerial = 9741, kWorldStarStoneSerial = 9742;

struct PetRecord {
  uint32_t id = 0;
  uint16_t typeId = 0;  // the monster template
  uint8_t inBattle = 0;
  uint16_t level = 1;
  uint8_t phase = 0;
  uint32_t exp = 0, nextExp = 100;
  int16_t lifespan = 100;
  std::string name;
  int32_t hp = 100, mp = 50;
  uint16_t growth = 50;
  uint16_t aptitudes[8] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
  // Maximum HP, maximum MP, physical and magic attack and defence, hit,
  // dodge, combat values 9 and 10.
  int32_t combat[10] = {100, 50, 20, 20, 10, 10, 30, 30, 0, 0};
  uint16_t attributes[6] = {10, 10, 10, 10, 10, 0};  // strength .. constitution, free points
  int32_t yinYangAttack = 0, yinYangDefence = 0;
  uint16_t ignoreDefence = 0;
  std::vector<uint16_t> skills, autoSkills;  // at most 9 each
  uint8_t location = 0, baby = 0;
  uint8_t strengthen[6] = {};
  uint32_t unlockedSlots = 9;
  uint32_t equip[4] = {};
  uint8_t equipStars[4] = {};
  uint32_t bloodline = 0, trigram = 0;
  int32_t trigramValue = 0;
  uint8_t inFormation = 0;
  uint32_t bindKind = 0;
  int32_t unbindSeconds = 0;
  uint32_t unbindEnd = 0;  // kind 2: seconds remaining
  uint32_t restriction = 0;
  uint32_t food = 0, loyalty = 100000;
  uint8_t loyaltyGrade = 2;
  uint32_t busy = 0;
  uint8_t possession = 0;
  float possessionPower = 0;
  uint32_t possessionValue = 0;
};
// The 376 wire bytes.
std::vector<uint8_t> PetRecordBytes(const PetRecord& r);
// 78/23: {uint8 destination, record, uint32 appearance, uint8 open the window}.
std::vector<uint8_t> PetArrivalBody(uint8_t destination, const PetRecord& r, uint32_t appearance, uint8_t open);
// 78/48: {uint8 kind (0 carried, 1 bank), uint8 capacity}.
std::vector<uint8_t> PetCapacityBody(uint8_t kind, uint8_t capacity);

// A pet request of main 78 as the client sent it.
struct PetRequest {
  uint8_t sub = 0;
  uint32_t petId = 0;
  size_t bodySize = 0;
  std::string name;          // 31
  uint16_t points[5] = {};   // 44
  uint16_t skillId = 0;      // 40, 42
  uint8_t on = 0;            // 40
  uint32_t serial = 0;       // 73, 74
  uint8_t slot = 0;          // 74
};
bool ReadPetRequest(const Frame& f, PetRequest* out);

class PetScene {
 public:
  // The demo's three pets of the hero with that id.
  static std::vector<PetRecord> SamplePets(uint32_t heroId);
  static uint32_t SampleAppearance(size_t index) { return static_cast<uint32_t>(2 + index); }
  // Gives the pets (78/48 then three 78/23, the last opening the window).
  void Give(GamePeer* peer, uint32_t heroId);
  // The chat word and the pet requests; true when the frame was one of them.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // A pet's potion the hero used: a pet HP potion (its template of type 26)
  // heals the fighting pet whole and one is taken; without a pet in battle
  // nothing happens.
  static constexpr int kPetHpPotionType = 26;
  void OnItemUse(GamePeer* peer, uint32_t serial);

 private:
  PetRecord* Find(uint32_t id);
  void Update(GamePeer* peer, const PetRecord& r);
  // The summoned pet as a map object beside the hero (78/0, then its name and values, 78/2).
  void Appear(GamePeer* peer, const PetRecord& r);
  std::vector<PetRecord> pets_;
  // Where the hero stands (its position reports and walks).
  uint16_t heroX_ = 1200, heroY_ = 900;
};

}  // namespace gamepeer
