/*
 * Matches socket gems to equipment by turning the equipment's Type into a bit number and testing
 * that bit in the gem's ReadyTime.
 */
#include "client/src/windows/forge/GemRules.h"

#include "client/src/player/ItemTemplate.h"

int GemBitOfType(int type) {
  static const struct {
    int type, bit;
  } kBits[] = {{1, 0}, {2, 1}, {22, 2}, {3, 3}, {4, 4},  {5, 5},   {6, 6},  {7, 7},
               {8, 8}, {9, 9}, {24, 10}, {20, 11}, {45, 11}, {39, 17}, {42, 18}};
  if (type == 0) return -2;
  for (const auto& b : kBits)
    if (b.type == type) return b.bit;
  return -1;
}

bool GemFitsEquipment(uint32_t gemFlags, int equipmentType) {
  const int bit = GemBitOfType(equipmentType);
  if (bit == -2) return false;
  if (bit == -1) return true;
  // Type 22 gives bit 2, so flags of 0x4 fit it and flags of 0x3 do not.
  return (gemFlags >> bit) & 1;
}

bool GemFitsEquipment(const ItemTemplate* gem, const ItemTemplate* equipment) {
  if (!gem || !equipment) return false;
  return GemFitsEquipment(static_cast<uint32_t>(gem->ReadyTime), equipment->Type);
}
