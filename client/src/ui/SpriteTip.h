// Sprite tips: named animated notices over the game screen ("reconnect_ing",
// "reconnect_ok", ...) that float up while fading in, stay, and float up
// faster while fading out. Names map to a sprite and an action file in
// "data\spritetip\spritetip.txt".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ActionSprite;

class SpriteTipTable {
 public:
  struct Entry {
    std::string spriteFile;
    std::string actionFile;
  };
  static SpriteTipTable* Instance();
  static void Free();
  // False when the file cannot be opened. The first section of a name wins.
  bool LoadTable(const char* fileName);
  const Entry* Find(const char* name) const;

 private:
  std::map<std::string, Entry> entries_;
};

struct SpriteTip {
  SpriteTip() = default;
  ~SpriteTip();
  SpriteTip(const SpriteTip&) = delete;
  SpriteTip& operator=(const SpriteTip&) = delete;
  enum State : uint8_t { kFadingIn = 0, kShown = 1, kFadingOut = 2, kFinished = 3 };
  ActionSprite* sprite = nullptr;  // owned
  int x = 0, y = 0;
  int alpha = 0;
  uint8_t state = kFadingIn;
  int holdCount = 100;
  uint8_t timed = 0;
  // One frame; false once finished.
  bool Update();
};

class SpriteTipManager {
 public:
  static SpriteTipManager* Instance();
  static void Free();
  // Fades out every tip still shown, then adds the named tip (none when the
  // name is not in the table). Callers pass the centre of the screen.
  SpriteTip* Show(const char* name, int x, int y, bool timed);
  void Update();
  void Draw();
  // At once: deletes every tip; otherwise starts the fade-out of the others.
  void Clear(bool atOnce);
  const std::vector<SpriteTip*>& tips() const { return tips_; }

 private:
  ~SpriteTipManager() { Clear(true); }
  std::vector<SpriteTip*> tips_;
};
