/*
 * Keeps at most two players, the current track and the one it replaced, each with its own volume.
 * Play moves current to old and starts the new track; repeated FadeTick calls then raise one,
 * lower the other and free the old one. The stored volumes exclude the master, which GraphVolume
 * applies at each change.
 */
#include "client/src/media/GraphMusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/src/media/VideoPlayer.h"

int32_t GraphVolume(int volume, int master) {
  if (volume <= 0 || master <= 0) return -10000;
  // Volume 128 under master 100 is level 0.5, so 2000 * log10(0.5) gives -602; the test above
  // keeps log10 away from 0.
  const double level = volume / 256.0 * master / 100.0;
  return std::max<int32_t>(-10000, static_cast<int32_t>(2000 * std::log10(level)));
}

GraphMusicPlayer::~GraphMusicPlayer() {
  ReleaseOld();
  old_ = current_;
  current_ = nullptr;
  ReleaseOld();
}

void GraphMusicPlayer::ReleaseOld() {
  if (old_) {
    old_->Stop();
    old_->ReleaseAll();
    delete old_;
  }
  old_ = nullptr;
  oldVolume_ = 0;
}

void GraphMusicPlayer::Play(const char* name, int volume) {
  ReleaseOld();
  old_ = current_;
  oldVolume_ = currentVolume_;
  current_ = nullptr;
  currentVolume_ = volume;
  char path[260];
  const int n = std::snprintf(path, sizeof path, "Data/Music/%s", name ? name : "");
  // Returning here or below leaves no current track, while the old one still fades out.
  if (!name || n < 0 || n >= static_cast<int>(sizeof path)) return;
  auto* player = new VideoPlayer;
  if (VideoFailed(player->CreateGraph()) || VideoFailed(player->Open(path, true))) {
    player->ReleaseAll();
    delete player;
    return;
  }
  current_ = player;
  player->SetAudioVolume(GraphVolume(volume, master_));
  player->SetNotifyWindow(notifyWindow_);
  player->Play();
}

void GraphMusicPlayer::FadeTick() {
  if (current_ && currentVolume_ < 255) {
    currentVolume_ = std::min(255, currentVolume_ + 4);
    current_->SetAudioVolume(GraphVolume(currentVolume_, master_));
  }
  if (old_) {
    // An old volume of 10 goes to 6, 2 and -2, so the third call releases it.
    oldVolume_ -= 4;
    if (oldVolume_ <= 0) {
      ReleaseOld();
    } else {
      old_->SetAudioVolume(GraphVolume(oldVolume_, master_));
    }
  }
}

void GraphMusicPlayer::SetMaster(int master) {
  master_ = master;
  if (current_) current_->SetAudioVolume(GraphVolume(currentVolume_, master_));
  if (old_) old_->SetAudioVolume(GraphVolume(oldVolume_, master_));
}
