/*
 * Keeps a duration and start time per cooldown group and draws the time left over an icon.
 * SetCooldown starts a group, and IsGroupCoolingDown looks only at the duration, so a group ends
 * when ExpireCooldowns zeroes it; that call has to run regularly. The drawn text is worked out
 * from the clock instead.
 */
#include "client/src/player/CooldownGroups.h"

#include <cstdio>

#include "client/src/data/DataServices.h"
#include "client/src/data/skillList.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "platform/sys/clock.h"

namespace {
bool InRange(int group) { return group >= 0 && group < kCooldownGroups; }
}  // namespace

bool FormatCooldownText(int32_t leftMs, char* out, size_t size) {
  if (leftMs < 0 || !out || !size) return false;
  // Rounds down: 59999 gives "59", 60000 and 119999 both give "1m".
  int seconds = leftMs / 1000;
  if (seconds < 60)
    std::snprintf(out, size, "%d", seconds);
  else
    std::snprintf(out, size, "%dm", seconds / 60);
  return true;
}

void UseCharacterCooldowns() {
  // g_character is read on each call, so the hook can be set before a character exists.
  GetDataServices().drawCharacterCooldown = [](uint8_t group, int x, int y, int width, int height) {
    if (g_character) g_character->DrawCooldownText(group, x, y, width, height);
  };
}

void Character::SetCooldown(int group, int32_t durationMs) {
  if (!InRange(group)) return;
  cooldowns[group].duration = static_cast<uint32_t>(durationMs);
  cooldowns[group].startTime = plat::TimeGetTime();
}

void Character::ExpireCooldowns() {
  uint32_t now = plat::TimeGetTime();
  for (CooldownEntry& e : cooldowns)
    if (now - e.startTime > e.duration) e.duration = 0;
}

bool Character::IsGroupCoolingDown(int group) const {
  return InRange(group) && static_cast<int32_t>(cooldowns[group].duration) > 0;
}

bool Character::IsCoolingDown(const SkillRecord* skill) const {
  return skill && IsGroupCoolingDown(skill->cooldownGroup);
}

void Character::DrawCooldownText(int group, int x, int y, int width, int height) const {
  if (!InRange(group) || !g_smallFont) return;
  const CooldownEntry& e = cooldowns[group];
  int32_t left = static_cast<int32_t>(e.startTime + e.duration - plat::TimeGetTime());
  char text[16];
  if (!FormatCooldownText(left, text, sizeof text)) return;
  Font* font = g_smallFont;
  // The font is shared, so its four settings are saved here and put back after drawing.
  uint16_t color = font->color, edge = font->edgeColor;
  uint8_t shadow = font->shadow, outline = font->outline;
  Font::SetColor(font, 255, 255, 0);
  Font::SetEdgeColor(font, 0, 0, 0);
  font->shadow = 1;
  font->outline = 0;
  int w = MeasureTextWidth(font, "%s", text);
  int h = FontLineHeight(font);
  DrawText(font, x + width / 2 - w / 2, y + height / 2 - h / 2, 0, "%s", text);
  font->color = color;
  font->edgeColor = edge;
  font->shadow = shadow;
  font->outline = outline;
}
