/*
 * Loads a sprite under a plain file name or a tint key, keeps it in a form that can be drawn, and
 * answers frame queries and draw calls from it. A tint key carries colour factors and a mode in
 * front of the file name, and loading one recolours the file's sprite before storing it. The
 * stored sprite is published through an atomic kind, which the queries and draws check first, so
 * before loading they report zeros and draw nothing. A draw with tint arguments is handed to a
 * second resource that holds the recoloured sprite.
 */
#include "client/src/render/SpriteResource.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"

namespace {

// Splits a tint key; false when it is not one.
bool ParseTintKey(const char* key, int* red, int* green, int* blue, int* mode, char (&file)[kTintKeySize]) {
  if (!key || key[0] != '*') return false;
  // Keeps the buffer a valid empty string when the scan stops before the file part.
  file[0] = '\0';
  // All five fields must be read: "*256*128*256*0*a.spr" passes, while "*256*128*256*0*" yields
  // four and is refused.
  return std::sscanf(key, "*%d*%d*%d*%d*%1023s", red, green, blue, mode, file) == 5;
}

}  // namespace

// The colours wrap to 16 bits as in IsTinted, so -1 is written as 65535; mode is written
// unchanged. A key longer than 1023 characters is cut.
void MakeTintKey(char (&key)[kTintKeySize], const char* file, int red, int green, int blue, int mode) {
  std::snprintf(key, kTintKeySize, "*%d*%d*%d*%d*%s", static_cast<uint16_t>(red), static_cast<uint16_t>(green),
                static_cast<uint16_t>(blue), mode, file ? file : "");
}

// 256 is the neutral factor for each colour. With all three neutral, modes 1 to 7 and negative
// ones still count as tinted, while 0 and 8 upwards do not.
bool IsTinted(int red, int green, int blue, int mode) {
  return static_cast<uint16_t>(red) != 256 || static_cast<uint16_t>(green) != 256 ||
         static_cast<uint16_t>(blue) != 256 || (mode != 0 && mode < 8);
}

SpriteResource::~SpriteResource() {
  // Cleared first, so GetSprite() returns null before the sprites are freed.
  kind_.store(0, std::memory_order_release);
  FreeSprite(palettised_);
  FreeSprite(drawing_);
  MemFree(name_);
}

// Only the file part of a tint key is kept because tinted draws build their variant from name_.
// The old name is freed before the copy, so key must not be the pointer GetName() returned.
bool SpriteResource::SetName(const char* key) {
  MemFree(name_);
  name_ = nullptr;
  if (!key) return true;
  int r, g, b, mode;
  char file[kTintKeySize];
  name_ = MemStrDup(ParseTintKey(key, &r, &g, &b, &mode, file) ? file : key);
  return true;
}

bool SpriteResource::Load(const char* key, bool privateHandle) {
  if (!key) return true;
  int r, g, b, mode;
  char file[kTintKeySize];
  if (key[0] == '*') {
    // A malformed tint key is not tried as a file name; the resource stays as it was.
    if (!ParseTintKey(key, &r, &g, &b, &mode, file)) return true;
    Sprite* loaded = LoadSpriteKeepPalette(file, privateHandle);
    if (!loaded) return true;
    Sprite* tinted = TintSprite(loaded, r, g, b, mode);
    // The tinted result is a separate sprite, so the source is released whether or not tinting
    // succeeded.
    FreeSprite(loaded);
    if (tinted) SetSprite(tinted);
    return true;
  }
  if (Sprite* loaded = LoadSpriteKeepPalette(key, privateHandle)) SetSprite(loaded);
  return true;
}

void SpriteResource::SetSprite(Sprite* sprite) {
  if (!sprite) return;
  FreeSprite(palettised_);
  palettised_ = nullptr;
  // Versions 8 and 9 are palettised: the converted copy is drawn and the source is kept beside it.
  // Other versions are stored in drawing_ alone, so the destructor frees them once.
  if (sprite->version == 8 || sprite->version == 9) {
    drawing_ = PaletteToDirect(sprite, 0);
    palettised_ = sprite;
  } else {
    drawing_ = sprite;
  }
  // Must follow the write to drawing_: the release store pairs with the acquire load in Kind(). A
  // failed conversion publishes 0.
  kind_.store(drawing_ ? 1 : 0, std::memory_order_release);
}

int SpriteResource::GetFrameCount() const {
  const Sprite* s = GetSprite();
  return s ? s->frameCount : 0;
}

void SpriteResource::GetFrameRect(int frame, int* width, int* height) const {
  *width = *height = 0;
  if (const Sprite* s = GetSprite()) GetSpriteFrameSize(s, frame, width, height);
}

void SpriteResource::GetFrameHotSpot(int frame, int* x, int* y) const {
  *x = *y = 0;
  if (const Sprite* s = GetSprite()) GetSpriteFrameHotSpot(s, frame, x, y);
}

void SpriteResource::GetMaxFrameSize(int* width, int* height) const {
  *width = *height = 0;
  if (const Sprite* s = GetSprite()) GetSpriteMaxFrameSize(s, width, height);
}

int SpriteResource::GetFrameWidth(int frame) const {
  int w, h;
  GetFrameRect(frame, &w, &h);
  return w;
}

int SpriteResource::GetFrameHeight(int frame) const {
  int w, h;
  GetFrameRect(frame, &w, &h);
  return h;
}

int SpriteResource::GetFrameHotX(int frame) const {
  int x, y;
  GetFrameHotSpot(frame, &x, &y);
  return x;
}

int SpriteResource::GetFrameHotY(int frame) const {
  int x, y;
  GetFrameHotSpot(frame, &x, &y);
  return y;
}

bool SpriteResource::HitTest(int frame, int x, int y, int px, int py) const {
  const Sprite* s = GetSprite();
  return s && SpriteHitTest(s, frame, x, y, px, py);
}

// A tinted draw goes through the variant's own cache entry: the first time
// it is queued on the loader thread and draws nothing; the short-lived
// handle leaves it on the released list, where the next draw finds it.
#define DRAW_TINTED(CALL_VARIANT, CALL_DIRECT)                                   \
  const Sprite* s = GetSprite();                                                 \
  if (!s) return;                                                                \
  if (IsTinted(red, green, blue, mode)) {                                        \
    SpriteHandle variant(name_, red, green, blue, mode, true);                   \
    if (SpriteResource* v = variant.Get()) v->CALL_VARIANT;                      \
    return;                                                                      \
  }                                                                              \
  CALL_DIRECT;

// The call on the variant leaves out mode and colours, so their defaults (0 and 256) make it
// untinted and it draws directly instead of opening a further variant.
void SpriteResource::DrawFrame(int frame, int x, int y, int alpha, int mirror, int mode, int red, int green,
                               int blue) {
  DRAW_TINTED(DrawFrame(frame, x, y, alpha, mirror), DrawSpriteFrame(s, frame, x, y, alpha, mirror))
}

void SpriteResource::DrawFrameScaled(int frame, int x, int y, int width, int height, int alpha, int mirror,
                                     int mode, int red, int green, int blue) {
  // Checked before the macro, so an empty target never requests a variant.
  if (width == 0 || height == 0) return;
  DRAW_TINTED(DrawFrameScaled(frame, x, y, width, height, alpha, mirror),
              DrawSpriteFrameScaled(s, frame, x, y, width, height, alpha, mirror))
}

void SpriteResource::DrawFrameAdditive(int frame, int x, int y, int factor, int mirror, int mode, int red,
                                       int green, int blue) {
  DRAW_TINTED(DrawFrameAdditive(frame, x, y, factor, mirror), DrawSpriteFrameAdditive(s, frame, x, y, factor, mirror))
}

void SpriteResource::DrawFrameOutline(int frame, int x, int y, uint16_t colour, int width, int alpha, int mode,
                                      int red, int green, int blue) {
  DRAW_TINTED(DrawFrameOutline(frame, x, y, colour, width, alpha),
              DrawSpriteFrameOutline(s, frame, x, y, colour, width, alpha))
}

#undef DRAW_TINTED

// Takes no tint arguments and draws this resource's own sprite, without a variant handle.
void SpriteResource::DrawFrameSolid(int frame, int x, int y, uint16_t colour, int alpha, int mirror) {
  if (const Sprite* s = GetSprite()) DrawSpriteFrameSolid(s, frame, x, y, colour, alpha, mirror);
}

void SpriteResource::DrawFrameGrey(int frame, int x, int y, int alpha, int mirror) {
  if (const Sprite* s = GetSprite()) DrawSpriteFrameGrey(s, frame, x, y, alpha, mirror);
}
