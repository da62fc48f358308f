// What the chat asks of the game: the hero, auto-play and speech bubbles.
#include "client/src/app/GameStage.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {

constexpr int kStallState = 13;

// Returns 0 while there is no character.
int32_t HeroId() { return g_character ? g_character->id : 0; }

bool AutoPlayRunning() { return AutoFight::IsRunning(); }

// Looks the player up on the current map and sets the text there. Without a map or a matching
// object it returns false and leaves *stall unwritten, so callers must check the result first. The
// cast relies on kind 1 being players.
bool SetSpeech(int32_t playerId, const char* text, bool* stall) {
  Map* map = GameStage::CurrentMap();
  MapObj* obj = map ? map->FindObject(1, static_cast<uint32_t>(playerId)) : nullptr;
  if (!obj) return false;
  auto* player = static_cast<MapObj_Player*>(obj);
  player->SetSpeech(text);
  *stall = player->m_state == kStallState;
  return true;
}

}  // namespace

void InstallChatHooks() {
  g_chatGameHooks.heroId = HeroId;
  g_chatGameHooks.autoPlayRunning = AutoPlayRunning;
  g_chatGameHooks.setSpeech = SetSpeech;
}
