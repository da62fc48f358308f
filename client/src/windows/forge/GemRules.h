// Which equipment a socket gem fits: the bit of the gem's ReadyTime flags
// named for the equipment's template Type.
#pragma once
#include <cstdint>

struct ItemTemplate;

// The flag bit of an equipment Type; -1 for a Type every gem fits, -2 for
// Type 0 (none fits).
int GemBitOfType(int equipmentType);
bool GemFitsEquipment(uint32_t gemFlags, int equipmentType);
bool GemFitsEquipment(const ItemTemplate* gem, const ItemTemplate* equipment);
