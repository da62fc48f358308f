// Sprites the map draws by file name (banners, battle flags, the search
// indicator, monster actions), read once and kept until FreeMapSprites.
// This stands in for the renderer's shared sprite cache and its handles
// until those exist; callers only see this function.
#pragma once

struct Sprite;

// The sprite of that file, or null when it cannot be read (asked again on
// the next call).
const Sprite* GetMapSprite(const char* file);
void FreeMapSprites();
