/*
 * Keeps wave clips in a list sorted by name, loading each file when it is first asked for, and
 * cross-fades two music tracks, which moves on only when FadeTick is called. The cache needs
 * InitWaveSound beforehand, and its Free has to come before ShutdownWaveSound, which frees the
 * same clips.
 */
#include "client/src/media/musctrl.h"

#include <algorithm>

#include "client/src/core/PtrArray.h"
#include "client/src/media/StreamedMusic.h"
#include "client/src/media/WaveSound.h"
#include "platform/fs/path.h"

namespace {

struct NamedClip {
  WaveClip* clip;
  char* name;
};

int CompareSlots(const void* a, const void* b) {
  const auto* x = *static_cast<NamedClip* const*>(a);
  const auto* y = *static_cast<NamedClip* const*>(b);
  return plat::fs::CompareNoCase(x->name, y->name);
}

// Must order names exactly as CompareSlots does, or Find would miss entries that Sort has placed.
int CompareKey(const void* key, const void* slot) {
  return plat::fs::CompareNoCase(static_cast<const char*>(key), (*static_cast<NamedClip* const*>(slot))->name);
}

}  // namespace

ClipCache::ClipCache() : clips_(PtrArray::Create()) {}

ClipCache::~ClipCache() {
  Free();
  PtrArray::Free(clips_);
}

int ClipCache::count() const { return clips_ ? clips_->count : 0; }

WaveClip* ClipCache::Get(const char* name) {
  if (!clips_ || !name) return nullptr;
  if (void** slot = PtrArray::Find(clips_, name, &CompareKey)) return static_cast<NamedClip*>(*slot)->clip;
  WaveClip* clip = CreateWaveSoundFromFile(name, 4);
  if (!clip) return nullptr;
  auto* entry = static_cast<NamedClip*>(MemAlloc(sizeof(NamedClip)));
  if (!entry) {
    FreeWaveSound(clip);
    return nullptr;
  }
  entry->clip = clip;
  entry->name = MemStrDup(name);
  PtrArray::Add(clips_, entry);
  PtrArray::Sort(clips_, &CompareSlots);
  return clip;
}

// As no entry is kept busy, the four buffers take turns, and a fifth overlapping play cuts off the
// first.
void ClipCache::Play(const char* name, int volume, int pan) {
  if (!name || !*name) return;
  if (WaveClip* clip = Get(name)) PlayWaveSound(clip, volume, pan, false, false);
}

void ClipCache::Free() {
  if (!clips_) return;
  for (int i = 0; i < clips_->count; ++i) {
    auto* entry = static_cast<NamedClip*>((*clips_)[i]);
    FreeWaveSound(entry->clip);
    MemFree(entry->name);
    MemFree(entry);
  }
  PtrArray::Clear(clips_);
}

MusicFader::~MusicFader() {
  FreeOld();
  delete current_;
}

void MusicFader::FreeOld() {
  if (old_) old_->Stop();
  delete old_;
  old_ = nullptr;
  oldVolume_ = 0;
}

// There is room for one old track, so a new start during a fade silences the oldest at once. If
// the file cannot be opened, the previous track still fades out.
void MusicFader::Play(const char* path, int startVolume) {
  FreeOld();
  old_ = current_;
  oldVolume_ = currentVolume_;
  current_ = StreamedMusic::Open(path, true);
  currentVolume_ = startVolume;
  if (current_) current_->Play(startVolume * master_ / 256, true);
}

// From 0 the current track reaches 255 in 64 calls, the last step being cut from 256.
void MusicFader::FadeTick() {
  if (current_ && currentVolume_ < 255) {
    currentVolume_ = std::min(255, currentVolume_ + 4);
    current_->SetVolume(currentVolume_ * master_ / 256);
  }
  if (old_ && oldVolume_ > 0) {
    oldVolume_ -= 4;
    if (oldVolume_ <= 0) {
      FreeOld();
    } else {
      old_->SetVolume(oldVolume_ * master_ / 256);
    }
  }
}

void MusicFader::SetMaster(int volume) {
  master_ = volume;
  if (current_) current_->SetVolume(currentVolume_ * master_ / 256);
  if (old_) old_->SetVolume(oldVolume_ * master_ / 256);
}

// The current track fades out through later FadeTick calls; a second Stop ends it at once.
void MusicFader::Stop() {
  FreeOld();
  old_ = current_;
  oldVolume_ = currentVolume_;
  current_ = nullptr;
}
