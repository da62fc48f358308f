#include "client/src/media/SoundManager.h"

#include "client/src/core/xnThread.h"

namespace {
SoundManager* g_soundManager = nullptr;
}

MusicPlayer* g_musicPlayer = nullptr;

SoundManager* SoundManager::GetInstance() {
  if (!g_soundManager) g_soundManager = new SoundManager();
  return g_soundManager;
}

void SoundManager::DestroyInstance() {
  delete g_soundManager;
  g_soundManager = nullptr;
}

bool SoundManager::Init(plat::Window*) { return true; }
void SoundManager::SetChannelVolume(int volume, int) { volume_ = volume; }
bool SoundManager::Preload(const char*, int, int) { return false; }
bool SoundManager::PlaySound(const char*, int, int, int, int) { return false; }

MusicPlayer::MusicPlayer(plat::Window*) {}
bool MusicPlayer::Play(const char*, int, int) { return false; }
void MusicPlayer::SetVolume(int volume, int) { volume_ = volume; }
void MusicPlayer::FadeTick(int) {}
void MusicPlayer::StopAll() {}

bool InitWaveSound() { return true; }
void ShutdownWaveSound() {}

void StopSoundThread() {
  if (!g_soundThread) return;
  xnThread::Destroy(g_soundThread);
  g_soundThread = nullptr;
}

int VideoPlayer::CreateGraph() { return -1; }
int VideoPlayer::Open(const char*, bool) { return -1; }
int VideoPlayer::AttachWindow(plat::Window*) { return -1; }
void VideoPlayer::SetNotifyWindow() {}
void VideoPlayer::Play() {}
void VideoPlayer::Stop() {}
void VideoPlayer::ReleaseAll() {}
void HookVideoWndProc(plat::Window*, bool) {}
void SetVideoSkippable(bool) {}

namespace FlashPlayerWindow {
bool Create(plat::Window*) { return false; }
void Destroy() {}
void CloseMovie() {}
bool IsMovieOpen() { return false; }
}  // namespace FlashPlayerWindow
