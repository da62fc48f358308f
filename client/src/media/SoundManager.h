// Sound effects, background music, wave output, the intro video and the
// Flash host. The video and Flash hosts have no engine on this desktop and
// report that they are not available.
#pragma once
#include <cstdint>

namespace plat { class Window; }

class SoundManager {
 public:
  static SoundManager* GetInstance();  // created on first use
  static void DestroyInstance();
  bool Init(plat::Window* window);
  void SetChannelVolume(int volume, int channel);
  bool Preload(const char* name, int a, int b);
  bool PlaySound(const char* name, int volume, int a, int b, int c);

 private:
  int volume_ = 255;
};

class MusicPlayer {
 public:
  explicit MusicPlayer(plat::Window* window);
  bool Play(const char* name, int volume, int flags);
  void SetVolume(int volume, int flags);
  void FadeTick(int flags);
  void StopAll();

 private:
  int volume_ = 255;
};
extern MusicPlayer* g_musicPlayer;

bool InitWaveSound();
void ShutdownWaveSound();
void StopSoundThread();

class VideoPlayer {
 public:
  int CreateGraph();  // negative: not available
  int Open(const char* file, bool loop);
  int AttachWindow(plat::Window* window);
  void SetNotifyWindow();
  void Play();
  bool IsPlaying() const { return false; }
  void Stop();
  void ReleaseAll();
};
void HookVideoWndProc(plat::Window* window, bool on);
void SetVideoSkippable(bool flag);

namespace FlashPlayerWindow {
bool Create(plat::Window* window);  // false: not available
void Destroy();
void CloseMovie();
bool IsMovieOpen();
}  // namespace FlashPlayerWindow
