// The third of the older music paths, reached by nothing in the game: a
// cross-fade between two media graphs (VideoPlayer) playing files from
// "Data/Music/".
#pragma once
#include <cstdint>

namespace plat { class Window; }
class VideoPlayer;

// Hundredths of a decibel for a volume (0..255) under a master (0..100):
// -10000 when either is 0.
int32_t GraphVolume(int volume, int master);

class GraphMusicPlayer {
 public:
  // Graph events go to the notification window (null: the player's owner).
  explicit GraphMusicPlayer(plat::Window* notifyWindow = nullptr) : notifyWindow_(notifyWindow) {}
  ~GraphMusicPlayer();
  GraphMusicPlayer(const GraphMusicPlayer&) = delete;
  GraphMusicPlayer& operator=(const GraphMusicPlayer&) = delete;

  // The old track goes, the current one becomes old and "Data/Music/<name>"
  // starts looping at the volume; nothing new plays when it cannot be
  // rendered.
  void Play(const char* name, int volume);
  // Each call: the current track 4 louder up to 255, the old one 4 quieter
  // and released at 0.
  void FadeTick();
  void SetMaster(int master);

  VideoPlayer* old() const { return old_; }
  VideoPlayer* current() const { return current_; }
  int oldVolume() const { return oldVolume_; }
  int currentVolume() const { return currentVolume_; }

 private:
  void ReleaseOld();
  VideoPlayer* old_ = nullptr;
  VideoPlayer* current_ = nullptr;
  int oldVolume_ = 0;
  int currentVolume_ = 0;
  int master_ = 100;
  plat::Window* notifyWindow_ = nullptr;
};
