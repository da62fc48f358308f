// The potions auto-play knows: its HP and mana item id ranges and the
// potion types.
#include "client/src/windows/autoplay/AutoFight.h"

bool ActionMode::IsHpItem(int id, int type) {
  return (id >= 32001 && id <= 32050) || (id >= 32101 && id <= 32150) || type == 28;
}

bool ActionMode::IsMpItem(int id, int type) {
  return (id >= 32051 && id <= 32100) || (id >= 32151 && id <= 32250) || type == 29;
}
