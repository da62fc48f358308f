// The in-game stage: the current map, drawn through the stage's tile cache
// and frame cache, and the map change.
#pragma once

class Map;
struct Bitmap16;

namespace GameStage {
bool Init(int parameter);
void Exit();
void Update();
void Draw();
// Frees the current map and loads the map of that index of the map list
// ("map\<directory>"), the camera around the character; false (and no map)
// when the list has no such map or its files are refused.
bool ChangeMap(int mapIndex);
Map* CurrentMap();
// Loads the character's map when it differs from the one last asked for.
void FollowCharacterMap();
Bitmap16* TileCache();
}  // namespace GameStage

// Gives the chat the hero, auto-play and the speech bubbles of the map.
void InstallChatHooks();
