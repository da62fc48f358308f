// An animated picture: a sprite and an action player running one of its
// clips. Effects, icons, tips and the cut-scene actors are made of it.
#pragma once
#include "client/src/render/sprCache.h"

struct ActionPlayer;

class ActionSprite {
 public:
  // The sprite is loaded at once as an entry of its own (the tint key with
  // red, green and blue 256 and the mode); a player is made for the action
  // file when one is given, and the named clip selected.
  ActionSprite(const char* spriteFile, const char* actionFile, const char* action, int tintMode);
  ~ActionSprite();
  ActionSprite(const ActionSprite&) = delete;
  ActionSprite& operator=(const ActionSprite&) = delete;

  void Reset(const char* spriteFile, const char* actionFile, const char* action, int tintMode);
  // False once the clip has finished; true without a player.
  bool Update();
  // The player's frame, at most the sprite's last frame; 0 without a player.
  int CurrentFrame() const;
  // Draws the current frame scaled by zoom (sizes truncated). Always true.
  bool Draw(int x, int y, int alpha, int mirror, float zoom);
  // Scaled down to a height when the frames are taller; drawn as it is
  // (opaque, unmirrored) otherwise.
  bool DrawFitHeight(int x, int y, int alpha, int mirror, int height);
  bool HitTest(int x, int y, int pointX, int pointY) const;
  void SetDefaultAction();
  void Restart();

  SpriteResource* resource() const;
  ActionPlayer* player() const { return player_; }

 private:
  void Load(const char* spriteFile, const char* actionFile, const char* action, int tintMode);
  SpriteHandle sprite_;
  ActionPlayer* player_ = nullptr;
};
