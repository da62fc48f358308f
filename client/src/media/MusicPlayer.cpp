/*
 * Plays background music as a current and an outgoing looping stream and cross-fades between them.
 * Calls from the main thread become messages, which SoundThreadProc hands back to the same method
 * with onSoundThread 1 to do the work. Play and Stop move the current track to the outgoing slot;
 * repeated FadeTick calls then shift both volumes and release the outgoing track.
 */
#include "client/src/media/MusicPlayer.h"

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/core/xnThread.h"
#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"

MusicPlayer* g_musicPlayer = nullptr;

MusicPlayer::MusicPlayer(plat::Window*) {
  SoundManager::GetInstance()->SetChannelVolume(0, 1);  // silent until the settings apply the music volume
  SetSoundThreadHandler(&SoundThreadProc);
}

MusicPlayer::~MusicPlayer() { StopAll(); }

bool MusicPlayer::Play(const char* name, int startVolume, int onSoundThread) {
  if (!name) return false;
  // The message owns a copy of the name, because the caller's string may be gone when it is
  // handled. SoundThreadProc frees the copy, or this branch does when posting fails.
  if (!onSoundThread) {
    char* copy = MemStrDup(name);
    if (g_soundThread && copy &&
        g_soundThread->PostMessage(kMusicPlay, static_cast<uintptr_t>(startVolume), reinterpret_cast<intptr_t>(copy)))
      return true;
    MemFree(copy);
    return false;
  }
  if (name_[0] && std::strcmp(name_, name) == 0) return true;  // the same track plays on
  if (old_) ReleaseOld();
  old_ = current_;
  oldVolume_ = currentVolume_;
  // The 0 before the channel loads the file on this thread; a load still queued would yield no
  // sound.
  current_ = SoundManager::GetInstance()->PlayStream(name, startVolume, 0, 0, 1);
  currentVolume_ = startVolume;
  SafeCopyString(name_, name, sizeof name_);  // kept even when the track did not start
  return current_ != nullptr;
}

void MusicPlayer::Stop(int onSoundThread) {
  if (!onSoundThread) {
    if (g_soundThread) g_soundThread->PostMessage(kMusicStop, 0, 0);
    return;
  }
  if (old_) ReleaseOld();
  old_ = current_;
  oldVolume_ = currentVolume_;
  current_ = nullptr;
  currentVolume_ = 0;
}

void MusicPlayer::FadeTick(int onSoundThread) {
  if (!onSoundThread) {
    if (g_soundThread) g_soundThread->PostMessage(kMusicFadeTick, 0, 0);
    return;
  }
  // From 0 the volume reaches 256 after 64 ticks, which Sound::SetVolume clamps to 255. An
  // outgoing 255 ends at -1 after 64 ticks, clamped to 0, and the tick after that releases the
  // track.
  if (currentVolume_ < 255) {
    currentVolume_ += 4;
    if (current_) current_->SetVolume(currentVolume_);
  }
  if (oldVolume_ > 0) {
    oldVolume_ -= 4;
    if (old_) old_->SetVolume(oldVolume_);
  } else if (old_) {
    ReleaseOld();
  }
}

void MusicPlayer::SetVolume(int volume, int onSoundThread) {
  if (!onSoundThread) {
    if (volume == requestedVolume_) return;
    requestedVolume_ = volume;
    if (g_soundThread) g_soundThread->PostMessage(kMusicSetVolume, static_cast<uintptr_t>(volume), 0);
    return;
  }
  channelVolume_ = volume;
  SoundManager::GetInstance()->SetChannelVolume(volume, 1);
}

void MusicPlayer::ReleaseOld() {
  if (!old_) return;
  old_->Stop();
  // Without a sound thread to take the message, the sound is released directly.
  if (!g_soundThread || !g_soundThread->PostMessage(kMusicRelease, 0, reinterpret_cast<intptr_t>(old_)))
    SoundManager::GetInstance()->ReleaseSound(old_);
  old_ = nullptr;
}

void MusicPlayer::StopAll() {
  SoundManager* manager = SoundManager::GetInstance();
  manager->ReleaseSound(old_);
  manager->ReleaseSound(current_);
  old_ = nullptr;
  current_ = nullptr;
}

bool SoundThreadProc(void*, const xnMessage& m) {
  MusicPlayer* player = g_musicPlayer;
  switch (m.message) {
    case kMusicRelease:
      SoundManager::GetInstance()->ReleaseSound(reinterpret_cast<Sound*>(m.lParam));
      break;
    case kMusicPlay: {
      char* name = reinterpret_cast<char*>(m.lParam);
      if (player) player->Play(name, static_cast<int>(m.wParam), 1);
      // Freed even without a player, since the message owned the copy.
      MemFree(name);
      break;
    }
    case kMusicStop:
      if (player) player->Stop(1);
      break;
    case kMusicFadeTick:
      if (player) player->FadeTick(1);
      break;
    case kMusicSetVolume:
      if (player) player->SetVolume(static_cast<int>(m.wParam), 1);
      break;
    default:
      break;
  }
  return true;
}

void StopSoundThread() {
  if (!g_soundThread) return;
  xnThread::Destroy(g_soundThread);
  g_soundThread = nullptr;
}
