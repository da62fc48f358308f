// The loaded form of one sprite key: a ".spr" file or a recoloured variant
// of it ("*r*g*b*mode*file"), its frame queries and the draw wrappers every
// window, map object and effect uses.
#pragma once
#include <atomic>
#include <cstdint>

struct Sprite;

// The tint key of a recoloured variant, written into a buffer of 1024 bytes.
constexpr int kTintKeySize = 1024;
void MakeTintKey(char (&key)[kTintKeySize], const char* file, int red, int green, int blue, int mode);
// True when a draw with these arguments goes through a recoloured variant.
bool IsTinted(int red, int green, int blue, int mode);

// A resource the sprite cache keeps: a loaded flag and two slot operations.
class CachedResource {
 public:
  virtual ~CachedResource() = default;
  virtual bool SetName(const char* key) = 0;
  virtual bool Load(const char* key, bool privateHandle) = 0;
  bool IsLoaded() const { return loaded_.load(std::memory_order_acquire) != 0; }
  void SetLoaded() { loaded_.store(1, std::memory_order_release); }

 private:
  std::atomic<uint8_t> loaded_{0};
};

class SpriteResource : public CachedResource {
 public:
  SpriteResource() = default;
  ~SpriteResource() override;
  SpriteResource(const SpriteResource&) = delete;
  SpriteResource& operator=(const SpriteResource&) = delete;

  // Keeps the key, or only its file part for a tint key. Always true.
  bool SetName(const char* key) override;
  // Loads the file (recoloured for a tint key). A missing file leaves
  // nothing to draw. Always true.
  bool Load(const char* key, bool privateHandle) override;
  // Takes the sprite; a palettised one is drawn through palette 0.
  void SetSprite(Sprite* sprite);

  const char* GetName() const { return name_; }
  // 0 nothing to draw, 1 a sprite (stored last, after the sprite).
  int Kind() const { return kind_.load(std::memory_order_acquire); }
  // The sprite that is drawn, or null while there is none.
  const Sprite* GetSprite() const { return Kind() == 1 ? drawing_ : nullptr; }

  // Queries; null resources are handled by the static forms below.
  int GetFrameCount() const;
  void GetFrameRect(int frame, int* width, int* height) const;
  void GetFrameHotSpot(int frame, int* x, int* y) const;
  void GetMaxFrameSize(int* width, int* height) const;
  int GetFrameWidth(int frame) const;
  int GetFrameHeight(int frame) const;
  int GetFrameHotX(int frame) const;
  int GetFrameHotY(int frame) const;
  bool HitTest(int frame, int x, int y, int px, int py) const;

  // Draw wrappers (the frame's hot spot on x, y; alpha 0..256). The tinted
  // ones draw an untinted sprite directly and a tinted one through its
  // cached variant, which draws nothing until the loader thread built it.
  void DrawFrame(int frame, int x, int y, int alpha, int mirror, int mode = 0, int red = 256, int green = 256,
                 int blue = 256);
  void DrawFrameScaled(int frame, int x, int y, int width, int height, int alpha, int mirror, int mode = 0,
                       int red = 256, int green = 256, int blue = 256);
  void DrawFrameAdditive(int frame, int x, int y, int factor, int mirror, int mode = 0, int red = 256,
                         int green = 256, int blue = 256);
  void DrawFrameOutline(int frame, int x, int y, uint16_t colour, int width, int alpha, int mode = 0, int red = 256,
                        int green = 256, int blue = 256);
  void DrawFrameSolid(int frame, int x, int y, uint16_t colour, int alpha, int mirror);
  void DrawFrameGrey(int frame, int x, int y, int alpha, int mirror);

 private:
  Sprite* drawing_ = nullptr;     // the direct-colour sprite that is drawn
  Sprite* palettised_ = nullptr;  // the file as loaded when it is palettised
  std::atomic<uint8_t> kind_{0};
  char* name_ = nullptr;          // the bare file name
};
