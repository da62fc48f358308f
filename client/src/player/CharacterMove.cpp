// The hero's walk orders as the character's messages give them. Kept
// minimal until movement is built: the orders are recorded.
#include "client/src/core/ServiceCalls.h"
#include "client/src/player/Character.h"

void Character::MoveTo(int toX, int toY, bool run, bool automatic) {
  RecordServiceCall("Character::MoveTo %d,%d,%d,%d", toX, toY, run ? 1 : 0, automatic ? 1 : 0);
}

void Character::SetGuidedMove(bool on) { guidedMove = on ? 1 : 0; }
