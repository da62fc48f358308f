// The background music: one looping track at a time on sound channel 1,
// cross-faded when the track changes. All of its work runs on the sound
// thread (g_soundThread); the main thread only posts messages to it.
#pragma once
#include <cstdint>

namespace plat { class Window; }
class Sound;
struct xnMessage;

// Thread messages of the sound thread (message id; parameters as noted).
constexpr uint32_t kMusicRelease = 0x8002;    // second: the sound
constexpr uint32_t kMusicPlay = 0x8004;       // first: start volume; second: a heap copy of the name
constexpr uint32_t kMusicStop = 0x8005;
constexpr uint32_t kMusicFadeTick = 0x8006;
constexpr uint32_t kMusicSetVolume = 0x8007;  // first: the channel volume

class MusicPlayer {
 public:
  explicit MusicPlayer(plat::Window* window);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // onSoundThread 0 posts the request to the sound thread (false when that
  // fails); the sound thread calls the same operation with 1.
  bool Play(const char* name, int startVolume, int onSoundThread);
  void Stop(int onSoundThread);
  void FadeTick(int onSoundThread);
  void SetVolume(int volume, int onSoundThread);
  void ReleaseOld();
  // Releases both tracks at once (shutdown, after the sound thread ended).
  void StopAll();

  Sound* old() const { return old_; }
  Sound* current() const { return current_; }
  int oldVolume() const { return oldVolume_; }
  int currentVolume() const { return currentVolume_; }
  int channelVolume() const { return channelVolume_; }
  const char* name() const { return name_; }

 private:
  Sound* old_ = nullptr;
  Sound* current_ = nullptr;
  int oldVolume_ = 0;
  int currentVolume_ = 0;
  int requestedVolume_ = 0;  // main thread only
  int channelVolume_ = 0;
  char name_[256] = {};
};
extern MusicPlayer* g_musicPlayer;

// The sound thread's callback: the music messages above; others are ignored.
bool SoundThreadProc(void* user, const xnMessage& message);
// Ends the sound thread after the message it is handling.
void StopSoundThread();
