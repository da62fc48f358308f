// The sound engine: every effect, interface sound and the music is played by
// file name on one of three channels (0 effects and interface sounds, 1 the
// music, 2 unused). One SoundEntry per path and channel holds the whole file;
// instances are made from it. A worker thread loads files on request and
// deletes released instances off the caller's thread.
//
// Also here: the music player (MusicPlayer.h), wave output and voice
// messages (WaveSound.h), the intro video (VideoPlayer.h) and the Flash window (FlashPlayerWindow.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "client/src/media/MusicPlayer.h"
#include "client/src/media/FlashPlayerWindow.h"
#include "client/src/media/VideoPlayer.h"
#include "client/src/media/WaveSound.h"

namespace plat {
class Window;
class AudioDevice;
}  // namespace plat
class Sound;
class SoundManager;
struct xnMessage;
class xnThread;

// The worker's thread message and its codes (in the first parameter).
constexpr uint32_t kSoundWorkerMessage = 1124;
constexpr uintptr_t kSoundLoadEntry = 0x8001;
constexpr uintptr_t kSoundDeleteInstance = 0x8002;
constexpr uintptr_t kSoundEndWorker = 0x8003;

struct SoundEntry {
  std::list<Sound*> pooled;   // one-shot instances, reused when idle
  std::list<Sound*> owned;    // instances handed to an owner
  std::atomic<uint8_t*> data{nullptr};  // the whole file; null until loaded or when missing
  int size = 0;                         // written before data
  SoundManager* manager = nullptr;
  std::string path;
  bool isMp3 = false;
  int channel = 0;

  SoundEntry(SoundManager* manager, const char* path, int channel);
  ~SoundEntry();
  void LoadFile();
  Sound* GetInstance(bool usebuffer);
  Sound* CreateInstance();
  bool RemoveInstance(Sound* sound, bool pooled);
  void ApplyVolume();
};

// Tests watch what the game asks of the sound engine: every play, placed
// play and creation by file name is reported before it is carried out
// (op "PlaySound", "PlaySoundAt" or "CreateSound"; x and y 0 unless placed).
struct SoundCall {
  const char* op;
  const char* path;
  int x, y, volume;
};
using SoundCallWatcher = void (*)(const SoundCall& call, void* user);
void SetSoundCallWatcher(SoundCallWatcher watcher, void* user);

class SoundManager {
 public:
  static constexpr int kChannels = 3;
  static constexpr int kRecent = 30;

  static SoundManager* GetInstance();  // created on first use
  static void DestroyInstance();

  // Opens the output; false leaves the game silent (every play refused).
  bool Init(plat::Window* window);

  Sound* PlaySound(const char* path, int volume, int ignored, int multithread, int channel);
  Sound* PlaySoundAt(const char* path, int x, int y, int volume, int multithread, int channel);
  // Private looping instances; the caller releases them with ReleaseSound.
  Sound* PlayStream(const char* path, int volume, int ignored, int multithread, int channel);
  Sound* PlayStreamAt(const char* path, int x, int y, int volume, int multithread, int channel);
  // A private instance with its volume set, not started.
  Sound* CreateSound(const char* path, int volume, int multithread, int channel);
  void ReleaseSound(Sound* sound);
  SoundEntry* Preload(const char* path, int multithread, int channel);
  void SetChannelVolume(int volume, int channel);
  int GetChannelVolume(int channel) const;

  Sound* _GetSound(const char* path, bool usebuffer, int multithread, int channel);
  Sound* _Play(const char* path, int x, int y, int volume, bool loop, int multithread, int channel);
  SoundEntry* GetEntry(const char* path, int multithread, int channel);
  // No entry exists yet for this sound on this channel.
  bool FirstUse(const char* path, int channel) const;
  void TrackRecent(Sound* sound);
  void ReleaseInstance(Sound* sound, bool pooled);

  bool ready() const { return ready_; }
  plat::AudioDevice* device() const { return device_; }
  size_t EntryCount(int channel) const;

 private:
  SoundManager();
  ~SoundManager();
  static bool WorkerProc(void* user, const xnMessage& message);
  void DeleteOnWorker(Sound* sound);

  std::map<std::string, SoundEntry*> channels_[kChannels];
  plat::Window* window_ = nullptr;
  plat::AudioDevice* device_ = nullptr;
  int channelVolume_[kChannels] = {100, 100, 100};
  Sound* recent_[kRecent] = {};
  int recentNext_ = 0;
  bool ready_ = false;
  xnThread* worker_ = nullptr;
};
