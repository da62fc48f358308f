// The 256 cooldown groups that skills and usable items share. The table
// lives in the Character (Character::SetCooldown and the operations beside
// it); the server sends the lengths and the client counts them down.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kCooldownGroups = 256;

struct CooldownEntry {
  uint32_t startTime;  // the clock's milliseconds when the group was set
  uint32_t duration;   // milliseconds; running while above 0 read signed
};

// The text drawn over an icon for the milliseconds left: "%d" seconds under
// a minute, "%dm" whole minutes from a minute on. False (and nothing
// written) when no time is left to show.
bool FormatCooldownText(int32_t leftMs, char* out, size_t size);

// Lets the skill icons of the data tables draw the character's time left
// (DataServices::drawCharacterCooldown); Character::Create calls it.
void UseCharacterCooldowns();
