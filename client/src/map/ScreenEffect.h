// Pictures drawn in screen coordinates: screen effects (an animation played
// once at a point of the screen) and the combat numbers and words that
// spring from an object, drift in one of eight directions and fade.
#pragma once
#include <cstdint>

struct ActionPlayer;
struct Sprite;
class MapObj;

class ScreenEffect {
 public:
  static ScreenEffect* Create(const char* name, int x, int y);
  ~ScreenEffect();
  // false when the animation has finished (the list then drops and frees it).
  bool Update();
  void Draw();

  char* m_name = nullptr;
  int32_t m_x = 0, m_y = 0;
  ActionPlayer* m_action = nullptr;
};

class FloatingNumber {
 public:
  static FloatingNumber* Create(MapObj* object, uint8_t flags, int32_t value, uint8_t highlight, int32_t lifetime);
  bool Update();  // false: faded out
  void Draw();

  int SignKind() const { return m_flags & 3; }
  int LabelKind() const { return (m_flags >> 2) & 31; }
  bool Critical() const { return (m_flags & 0x80) != 0; }
  int MeasureWidth() const;
  int DrawLabel(int x, int y, int alpha) const;
  int DrawSign(int x, int y, int alpha) const;
  void DrawDigits(int x, int y, int alpha) const;
  static void ShowCriticalEffect(MapObj* object, int labelKind, bool critical);

  MapObj* m_obj = nullptr;
  uint8_t m_flags = 0;
  int32_t m_value = 0;
  int32_t m_lifetime = 10;
  uint32_t m_startTime = 0, m_stepTime = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_vx = 0, m_vy = 0;
  int32_t m_alpha = 256;
  uint8_t m_highlight = 0;
  int32_t m_width = 0, m_height = 0;

 private:
  int ColourFrame() const;
};

// The number sprites ("num0.spr".."num9.spr" and the words and signs).
void LoadNumberSprites();
void FreeNumberSprites();
// The number sprite of that file name as loaded, or null.
const Sprite* NumberSprite(const char* name);
