// The mouse cursor the game draws itself: the back buffer under it is saved
// before it is drawn and put back after the frame was presented.
#pragma once

struct Sprite;

void SetCursorSprite(Sprite* sprite);
void SetCursorFrame(int frame);
void ShowGameCursor();
void HideGameCursor();
// Per rendered frame, around the present.
void SaveCursorBackground();
void DrawCursor();
void RestoreCursorBackground();
// The draw function (DrawSpriteFrame at full alpha unless replaced).
void SetCursorDrawFunction(void (*draw)(const Sprite* sprite, int frame, int x, int y));
// Frees the saved background; the cursor keeps no sprite afterwards.
void FreeCursor();
