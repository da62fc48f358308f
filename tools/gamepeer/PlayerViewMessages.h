// The inspections as the server speaks them: the equipment view of another
// player (73/28 in answer to 73/31, then one detail message per improved
// item) and the player inspection (148/0 attribute page, 148/1 items,
// 148/2 pets, 148/3 special skills), as named messages with named fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {

// 73/28: {uint32 player id, uint8 count, uint8 job, uint8 sex, char name[32],
// count x {uint8 place, uint32 template, uint16 durability, uint16 maximum,
// uint16 stack count}}. `claimedCount` overrides the count; `rawName` puts
// the name's bytes in the field as they are (no terminator when 32 long).
struct ViewedItem {
  uint8_t place = 1;
  uint32_t templateId = 0;
  uint16_t durability = 0, maxDurability = 0, count = 1;
};
struct EquipmentView {
  uint32_t playerId = 0;
  uint8_t job = 1, sex = 1;
  std::string name;
  std::vector<ViewedItem> items;
  int claimedCount = -1;
  bool rawName = false;
};
Body EquipmentViewBody(const EquipmentView& v);
// 73/30: an item's 45-byte attribute block; its first byte is the
// enhancement level the glow sums.
Body ViewedAttributesBody(uint32_t playerId, uint8_t place, uint8_t enhancement);
// 73/113: an item's growth points.
Body ViewedGrowthBody(uint32_t playerId, uint8_t place, uint32_t points);
// 73/110: an artifact's five attribute pairs {attribute index, percent}.
Body ViewedArtifactBody(uint32_t playerId, uint8_t place, const std::vector<ArtifactPair>& pairs);
// 73/57: an item's bind record {uint16 kind, uint32 minutes}.
Body ViewedBindBody(uint32_t playerId, uint8_t place, uint16_t kind, uint32_t minutes);
// 73/31: the client asks for a player's equipment {uint32 player id}.
bool ReadEquipmentViewRequest(const Frame& f, uint32_t* playerId);

// 148/0: the attribute page (172 bytes; the fields the window reads).
struct InspectionPage {
  std::string name;  // char[20]
  uint32_t id = 0;
  uint8_t job = 1, country = 1, level = 1;
  uint32_t money = 0;
  uint8_t sex = 1;
  int32_t contribution = 0, pk = 0;
  uint32_t unlockedCells = 42, unlockedPets = 2;
  uint16_t str = 0, con = 0, ing = 0, dex = 0, wis = 0, points = 0;
  int32_t atkw = 0, defw = 0, ppw = 0, dpw = 0;
  int32_t metal = 0, wood = 0, water = 0, fire = 0, earth = 0;  // "jin", "mu", "shui", "huo", "tu"
  int32_t atkn = 0, defn = 0, apn = 0, ppn = 0;
  uint32_t hp = 0, mp = 0, exp = 0, expMax = 0;
};
Body InspectionPageBody(const InspectionPage& p);
// 148/1: {uint32 count, count x the 43-byte item record}.
Body InspectionItemsBody(const std::vector<WireItem>& items, int claimedCount = -1);
// 148/2: {uint32 count, count x the 376-byte pet record}; the record holds
// the pet's monster template id (uint16 at 8) and its name (char[20] at 24).
struct InspectedPet {
  std::string name;
  uint32_t monsterId = 0;
};
Body InspectionPetsBody(const std::vector<InspectedPet>& pets, int claimedCount = -1);
// 148/3: {4 bytes, six 17-byte learned-skill entries}.
Body InspectionSkillsBody(const std::vector<LearnedSkillEntry>& skills);

// The world's answer to 73/31 for any player: a few worn items, two of
// them enhanced; true when the frame was that request.
bool AnswerEquipmentView(GamePeer* peer, const Frame& f);
// The demo's inspection of another character (148/0..3).
void SendInspectionScene(GamePeer* peer);

}  // namespace gamepeer
