// Two of the older music paths, reached by nothing in the game: a cache of
// named wave clips played through the wave output, and a cross-fade between
// two streamed MP3 tracks.
#pragma once
#include <cstdint>

struct PtrArray;
struct WaveClip;
class StreamedMusic;

// Named clips kept sorted by name without regard to letter case.
class ClipCache {
 public:
  ClipCache();
  ~ClipCache();
  ClipCache(const ClipCache&) = delete;
  ClipCache& operator=(const ClipCache&) = delete;

  // The clip of that file, loaded (four buffers) on first use; null when it
  // cannot be made.
  WaveClip* Get(const char* name);
  // Plays once, not kept busy; nothing for an empty name.
  void Play(const char* name, int volume, int pan);
  void Free();
  int count() const;

 private:
  PtrArray* clips_ = nullptr;
};

class MusicFader {
 public:
  MusicFader() = default;
  ~MusicFader();
  MusicFader(const MusicFader&) = delete;
  MusicFader& operator=(const MusicFader&) = delete;

  // The old track goes, the current one becomes old and a new one starts
  // (read into memory, looping) at startVolume.
  void Play(const char* path, int startVolume);
  // Each call: the current track 4 louder up to 255, the old one 4 quieter
  // and freed at 0.
  void FadeTick();
  void SetMaster(int volume);
  void Stop();

  StreamedMusic* old() const { return old_; }
  StreamedMusic* current() const { return current_; }
  int oldVolume() const { return oldVolume_; }
  int currentVolume() const { return currentVolume_; }

 private:
  void FreeOld();
  StreamedMusic* old_ = nullptr;
  StreamedMusic* current_ = nullptr;
  int oldVolume_ = 0;
  int currentVolume_ = 0;
  int master_ = 255;
};
