// Sprites the map draws by file name (banners, battle flags, the search
// indicator, monster actions), read once and kept until FreeMapSprites: a
// small cache of the map's own beside the renderer's shared one.
#pragma once

struct Sprite;

// The sprite of that file, or null when it cannot be read (asked again on
// the next call).
const Sprite* GetMapSprite(const char* file);
void FreeMapSprites();
