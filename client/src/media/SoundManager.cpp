/*
 * Caches sound files per channel and path, and hands out playable instances made from them.
 * One-shots come from a pool that reuses idle instances, while loops and created sounds belong to
 * the caller until ReleaseSound. A worker thread loads files when asked to and deletes released
 * instances; if a message cannot be posted, the calling thread does the job. Init must succeed
 * before any sound is returned.
 */
#include "client/src/media/SoundManager.h"

#include <mpg123.h>

#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/xnThread.h"
#include "client/src/media/Sound.h"
#include "platform/audio/audio.h"
#include "platform/fs/path.h"

namespace {
SoundManager* g_soundManager = nullptr;

// Only the last extension counts, in any case: "a.MP3" matches and "a.mp3.wav" does not.
bool EndsWithMp3(const std::string& path) {
  size_t dot = path.rfind('.');
  return dot != std::string::npos && plat::fs::CompareNoCase(path.c_str() + dot, ".mp3") == 0;
}

const char* Text(const char* s) { return s ? s : ""; }
}  // namespace

// ------------------------------------------------------------------ entry

SoundEntry::SoundEntry(SoundManager* owner, const char* file, int ch)
    : manager(owner), path(file), isMp3(EndsWithMp3(path)), channel(ch) {}

// The sounds go first because they read directly from the file bytes, streams even from their own
// threads.
SoundEntry::~SoundEntry() {
  for (Sound* s : pooled) delete s;
  for (Sound* s : owned) delete s;
  FreeFileData(data.load());
}

void SoundEntry::LoadFile() {
  size_t length = 0;
  uint8_t* bytes = ReadWholeFile(path.c_str(), &length, true);
  LogFile::Printf(g_systemLog, "LoadFile file: %s, data: %d", path.c_str(),
                  static_cast<int>(reinterpret_cast<uintptr_t>(bytes)));
  if (!bytes) return;
  // The size is stored before the pointer, since other threads take a non-null pointer as the sign
  // that loading is done. After a failed read the pointer stays null and the cached entry is not
  // loaded again.
  size = static_cast<int>(length);
  data.store(bytes);
}

// The new instance is in no list yet; GetInstance adds it to the one that fits.
Sound* SoundEntry::CreateInstance() {
  Sound* s = isMp3 ? static_cast<Sound*>(new Mp3StreamSound(path.c_str(), channel))
                   : static_cast<Sound*>(new WaveFileSound(path.c_str(), channel));
  if (!s->Create(data.load(), static_cast<size_t>(size))) {
    delete s;
    return nullptr;
  }
  return s;
}

// Returns null while a queued load is unfinished, so a first request with multithread set may be
// silent and a later one succeed.
Sound* SoundEntry::GetInstance(bool usebuffer) {
  if (!data.load()) return nullptr;
  if (!usebuffer) {
    Sound* s = CreateInstance();
    if (s) owned.push_back(s);
    return s;
  }
  for (Sound* s : pooled)
    if (!s->IsPlaying()) return s;
  Sound* s = CreateInstance();
  if (!s) return nullptr;
  pooled.push_back(s);
  // May release the oldest pooled instance, possibly one of this same entry.
  manager->TrackRecent(s);
  return s;
}

// Only unlinks the sound; deleting it is left to the caller. False means it was not in that list.
bool SoundEntry::RemoveInstance(Sound* sound, bool fromPool) {
  std::list<Sound*>& list = fromPool ? pooled : owned;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == sound) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

void SoundEntry::ApplyVolume() {
  for (Sound* s : pooled) s->ApplyVolume();
  for (Sound* s : owned) s->ApplyVolume();
}

// ------------------------------------------------------------------ manager

SoundManager* SoundManager::GetInstance() {
  if (!g_soundManager) g_soundManager = new SoundManager();
  return g_soundManager;
}

void SoundManager::DestroyInstance() {
  delete g_soundManager;
  g_soundManager = nullptr;
}

SoundManager::SoundManager() { worker_ = xnThread::Create(&SoundManager::WorkerProc, this); }

SoundManager::~SoundManager() {
  // The worker finishes the deletions queued before its end message.
  if (worker_->PostMessage(kSoundWorkerMessage, kSoundEndWorker, 0)) worker_->Stop(false);
  // The order matters: the worker ends before the entries its messages point to are deleted, and
  // the device closes last because each sound gives its buffer back to it.
  xnThread::Destroy(worker_);
  worker_ = nullptr;
  for (auto& channel : channels_) {
    for (auto& [path, entry] : channel) delete entry;
    channel.clear();
  }
  plat::AudioDevice::Close(device_);
  device_ = nullptr;
}

bool SoundManager::Init(plat::Window* window) {
  if (ready_) return true;
  device_ = plat::AudioDevice::Open();
  if (!device_) return false;
  device_->SetRolloff(5.0f);  // the listener stays at the origin
  window_ = window;
  if (mpg123_init() != MPG123_OK) return false;
  ready_ = true;
  // The worker is resumed only once the device and the decoder library are ready.
  worker_->Resume();
  return true;
}

bool SoundManager::WorkerProc(void*, const xnMessage& m) {
  if (m.message != kSoundWorkerMessage) return true;
  switch (m.wParam) {
    case kSoundLoadEntry:
      // The entry pointer remains valid while queued, since entries are deleted only after the
      // worker has ended.
      reinterpret_cast<SoundEntry*>(m.lParam)->LoadFile();
      return true;
    case kSoundDeleteInstance:
      delete reinterpret_cast<Sound*>(m.lParam);
      return true;
    case kSoundEndWorker:
      return false;
    default:
      return true;
  }
}

// An unusable path or channel also counts as a first use, so such requests are logged every time.
bool SoundManager::FirstUse(const char* path, int channel) const {
  if (!path || !*path || channel < 0 || channel >= kChannels) return true;
  return channels_[channel].find(path) == channels_[channel].end();
}

// The path must not be null; both callers check it. The same file on two channels gets two entries
// and is loaded twice.
SoundEntry* SoundManager::GetEntry(const char* path, int multithread, int channel) {
  if (channel < 0 || channel >= kChannels) return nullptr;
  auto& map = channels_[channel];
  auto it = map.find(path);
  if (it != map.end()) return it->second;
  auto* entry = new SoundEntry(this, path, channel);
  // The entry is cached before its file is loaded, so another request for the path finds it
  // instead of starting a second load.
  map.emplace(entry->path, entry);
  if (!multithread || !worker_->PostMessage(kSoundWorkerMessage, kSoundLoadEntry, reinterpret_cast<intptr_t>(entry)))
    entry->LoadFile();
  return entry;
}

SoundEntry* SoundManager::Preload(const char* path, int multithread, int channel) {
  if (!path || !*path) return nullptr;
  return GetEntry(path, multithread, channel);
}

Sound* SoundManager::_GetSound(const char* path, bool usebuffer, int multithread, int channel) {
  if (!ready_) return nullptr;
  // A sound is logged the first time it is asked for: the interface's clicks
  // and the footsteps repeat every second or so.
  if (FirstUse(path, channel))
    LogFile::Printf(g_systemLog, "_GetSound file: %s, usebuffer: %d, multithread: %d, channel: %d", Text(path),
                    usebuffer ? 1 : 0, multithread, channel);
  if (!path || !*path) return nullptr;
  SoundEntry* entry = GetEntry(path, multithread, channel);
  return entry ? entry->GetInstance(usebuffer) : nullptr;
}

Sound* SoundManager::_Play(const char* path, int x, int y, int volume, bool loop, int multithread, int channel) {
  // Asked before _GetSound, which creates the entry and would make the answer false.
  bool first = FirstUse(path, channel);
  Sound* s = _GetSound(path, !loop, multithread, channel);
  if (first)
    LogFile::Printf(g_systemLog, "_Play file: %s, channel: %d, volume: %d, mainvolume: %d", Text(path), channel,
                    volume, GetChannelVolume(channel));
  // Volume and position are set before playing because a reused pooled instance still has those of
  // its last use.
  if (s && s->SetVolume(volume) && s->SetPosition(x, y) && s->Play(loop)) return s;
  return nullptr;
}

namespace {
SoundCallWatcher g_soundWatcher = nullptr;
void* g_soundWatcherUser = nullptr;
// Called before the sound is looked up, so the watcher also hears of requests that end up
// returning null.
void Report(const char* op, const char* path, int x, int y, int volume) {
  if (g_soundWatcher) g_soundWatcher(SoundCall{op, path ? path : "", x, y, volume}, g_soundWatcherUser);
}
}  // namespace

void SetSoundCallWatcher(SoundCallWatcher watcher, void* user) {
  g_soundWatcher = watcher;
  g_soundWatcherUser = user;
}

Sound* SoundManager::PlaySound(const char* path, int volume, int, int multithread, int channel) {
  Report("PlaySound", path, 0, 0, volume);
  return _Play(path, 0, 0, volume, false, multithread, channel);
}

Sound* SoundManager::PlaySoundAt(const char* path, int x, int y, int volume, int multithread, int channel) {
  Report("PlaySoundAt", path, x, y, volume);
  return _Play(path, x, y, volume, false, multithread, channel);
}

Sound* SoundManager::PlayStream(const char* path, int volume, int, int multithread, int channel) {
  return _Play(path, 0, 0, volume, true, multithread, channel);
}

Sound* SoundManager::PlayStreamAt(const char* path, int x, int y, int volume, int multithread, int channel) {
  return _Play(path, x, y, volume, true, multithread, channel);
}

// The sound is returned without being started. The caller plays it and later passes it to
// ReleaseSound.
Sound* SoundManager::CreateSound(const char* path, int volume, int multithread, int channel) {
  Report("CreateSound", path, 0, 0, volume);
  Sound* s = _GetSound(path, false, multithread, channel);
  if (s) s->SetVolume(volume);
  return s;
}

// Limits the pooled instances of all entries together to kRecent. The slot about to be reused
// holds the oldest one, which is released even if it is still playing.
void SoundManager::TrackRecent(Sound* sound) {
  if (Sound* oldest = recent_[recentNext_]) ReleaseInstance(oldest, true);
  recent_[recentNext_] = sound;
  recentNext_ = (recentNext_ + 1) % kRecent;
}

// Deleting a stream waits for its refill thread to end; on the worker, that wait does not hold up
// the caller.
void SoundManager::DeleteOnWorker(Sound* sound) {
  if (!worker_->PostMessage(kSoundWorkerMessage, kSoundDeleteInstance, reinterpret_cast<intptr_t>(sound)))
    delete sound;
}

void SoundManager::ReleaseInstance(Sound* sound, bool pooled) {
  if (!sound) return;
  int channel = sound->channel();
  if (channel < 0 || channel >= kChannels) return;
  auto it = channels_[channel].find(sound->path());
  if (it == channels_[channel].end()) return;
  // A sound missing from the chosen list is left alone, so only an instance that was really
  // unlinked gets deleted.
  if (!it->second->RemoveInstance(sound, pooled)) return;
  // The slot is cleared so that TrackRecent does not later release a deleted sound.
  if (pooled)
    for (Sound*& slot : recent_)
      if (slot == sound) slot = nullptr;
  DeleteOnWorker(sound);
}

// Meant for sounds from PlayStream, PlayStreamAt and CreateSound. Pooled one-shots are not in that
// list, so passing one does nothing.
void SoundManager::ReleaseSound(Sound* sound) { ReleaseInstance(sound, false); }

void SoundManager::SetChannelVolume(int volume, int channel) {
  if (channel < 0 || channel >= kChannels || channelVolume_[channel] == volume) return;
  // Stored before the loop because each sound reads it back through GetChannelVolume to work out
  // its new level.
  channelVolume_[channel] = volume;
  for (auto& [path, entry] : channels_[channel]) entry->ApplyVolume();
}

// An unknown channel reports 0, which VolumeToDb turns into silence.
int SoundManager::GetChannelVolume(int channel) const {
  return channel >= 0 && channel < kChannels ? channelVolume_[channel] : 0;
}

// Counts cached files, including those still loading or that failed to load, not instances.
size_t SoundManager::EntryCount(int channel) const {
  return channel >= 0 && channel < kChannels ? channels_[channel].size() : 0;
}
