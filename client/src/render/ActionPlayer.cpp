/*
 * Parses action files into clips of frames with durations and events, and plays them against the
 * frame clock. GetActionFile keeps loaded files in a process-wide cache, and players borrow their
 * clips from it. SetAction and SetFrame only position a player; Update then calls Advance as often
 * as the clock demands, which moves the frame and fires its events. A nextTime of 0 stands for a
 * clip that has not started.
 */
#include "client/src/render/ActionPlayer.h"


#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "platform/sys/frametime.h"
#include "platform/fs/path.h"

namespace {

// Little-endian and read bytewise, so p needs no alignment. The cast keeps a top byte of 128 or
// more from being shifted into the sign bit of an int.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The process-wide cache of parsed files, freed at exit.
struct ActionFileCache {
  std::vector<ActionFile*> files;
  ~ActionFileCache() {
    for (ActionFile* f : files) FreeActionFile(f);
  }
};
ActionFileCache g_actionFiles;

void FreeClips(ActionFile* file) {
  if (!file->clips) return;
  for (int i = 0; i < file->clips->count; ++i) {
    auto* clip = static_cast<ActionClip*>((*file->clips)[i]);
    // Only the pointer array belongs to the clip; the event texts and the name lie inside the
    // file's data buffer.
    delete[] clip->events;
    delete clip;
  }
  PtrArray::Free(file->clips);
  file->clips = nullptr;
}

// A stored duration scaled by the frame rate; a file's duration can be any
// 32-bit value, so the product is taken wide and held to 32 bits.
int32_t ScaledDuration(int stored, int32_t scale) {
  // Stored durations hold for a scale of 40, which is 25 fps. At 50 fps the scale is 20, so a
  // stored 80 becomes 40.
  const int64_t scaled = static_cast<int64_t>(stored) * scale / 40;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

}  // namespace

int ActionClip::Frame(int position) const {
  return position >= 0 && position < count ? static_cast<int32_t>(Read32(pairs + 8 * position)) : 0;
}

int ActionClip::Duration(int position) const {
  return position >= 0 && position < count ? static_cast<int32_t>(Read32(pairs + 8 * position + 4)) : 0;
}

// Reads records of a type byte, a 32-bit length and a payload until type 255. A name (1) and a
// loop flag (3) stay in force for the clips (2) that follow; an event (4) belongs to the latest
// clip. The bytes are copied first because clips point into the copy, so parsing a file again
// invalidates its earlier clips.
bool ParseActionFile(ActionFile* file, const uint8_t* bytes, size_t size) {
  FreeClips(file);
  std::free(file->data);
  file->data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(file->data, bytes, size);
  file->size = size;
  file->clips = PtrArray::Create();
  const uint8_t* data = file->data;
  const char* name = nullptr;
  uint8_t loop = 1;
  ActionClip* last = nullptr;
  size_t at = 0;
  // Subtracting from size avoids an overflowing sum: with size 20 and at 10, a payload of up to 5
  // bytes fits.
  auto lengthFits = [&](uint64_t len) { return at + 5 <= size && len <= size - at - 5; };
  for (;;) {
    if (at >= size) break;  // no end record
    uint8_t type = data[at];
    if (type == 255) return true;
    if (at + 5 > size) break;
    uint64_t len = Read32(data + at + 1);
    if (type == 1) {
      if (len == 0 || !lengthFits(len) || data[at + 5 + len - 1] != 0) break;
      name = reinterpret_cast<const char*>(data + at + 5);
      at += 5 + len;
    } else if (type == 2) {
      // Here the length counts pairs of 8 bytes, frame then duration: 3 pairs advance by 5 + 24 =
      // 29 bytes.
      if (len > 0x7FFFFFFF || !lengthFits(len * 8)) break;
      auto* clip = new ActionClip();
      clip->name = name;
      clip->count = static_cast<int32_t>(len);
      clip->pairs = data + at + 5;
      clip->events = len ? new const char*[len]() : nullptr;
      clip->loop = loop;
      PtrArray::Add(file->clips, clip);
      last = clip;
      at += 5 + len * 8;
    } else if (type == 3) {
      if (len == 0 || !lengthFits(len)) break;
      loop = data[at + 5];
      at += 5 + len;
    } else if (type == 4) {
      if (len < 5 || !lengthFits(len)) break;
      const uint8_t* text = data + at + 9;
      // The text follows the 4-byte position and must end inside its record, as it is used in
      // place as a C string.
      if (!std::memchr(text, 0, len - 4)) break;
      uint32_t position = Read32(data + at + 5);
      // An event before any clip or past the clip's end is skipped without failing the file.
      if (last && position < static_cast<uint32_t>(last->count))
        last->events[position] = reinterpret_cast<const char*>(text);
      at += 5 + len;
    } else {
      break;
    }
  }
  FreeClips(file);  // damaged: nothing of it is kept
  return false;
}

bool LoadActionFile(ActionFile* file, const char* fileName) {
  if (!fileName) return false;
  size_t length = 0;
  uint8_t* data = ReadWholeFile(fileName, &length, false);
  if (!data) return false;
  bool ok = ParseActionFile(file, data, length);
  FreeFileData(data);
  if (ok) {
    std::free(file->fileName);
    file->fileName = strdup(fileName);
  }
  return ok;
}

void FreeActionFile(ActionFile* file) {
  if (!file) return;
  FreeClips(file);
  std::free(file->data);
  std::free(file->fileName);
  delete file;
}

ActionFile* GetActionFile(const char* name) {
  if (!name) return nullptr;
  for (ActionFile* f : g_actionFiles.files)
    if (std::strcmp(f->fileName, name) == 0) return f;
  auto* file = new ActionFile();
  // A file that fails to load is not cached, so the next request reads it again.
  if (!LoadActionFile(file, name)) {
    FreeActionFile(file);
    return nullptr;
  }
  g_actionFiles.files.push_back(file);
  return file;
}

ActionPlayer* CreateActionPlayer(const char* actFileName) {
  ActionFile* file = GetActionFile(actFileName);
  if (!file) return nullptr;
  auto* player = new ActionPlayer();
  player->clips = file->clips;
  return player;
}

void FreeActionPlayer(ActionPlayer* player) { delete player; }

// Splits at semicolons and skips empty pieces between them: "a;;b" calls back with "a", then "b".
// Each string lives only for the duration of its call.
void FireActionEvent(const char* text, ActionEventCallback callback, void* user) {
  if (!callback || !text || !*text) return;
  size_t len = std::strlen(text);
  size_t start = 0;
  for (size_t i = 1; i <= len; ++i) {
    if (i < len && text[i] != ';') continue;
    if (i > start) {
      std::string piece(text + start, i - start);
      callback(piece.c_str(), user);
    }
    start = i + 1;
  }
}

void ActionPlayer::SetEventCallback(ActionEventCallback cb, void* userData) {
  callback = cb;
  user = userData;
}

// Takes the first clip of that name that has frames, ignoring case. An unknown name stops
// playback, while a null or empty one leaves the current action running.
bool ActionPlayer::SetAction(const char* name) {
  if (!name || !*name || !clips) return false;
  for (int i = 0; i < clips->count; ++i) {
    auto* c = static_cast<ActionClip*>((*clips)[i]);
    if (c->name && c->count > 0 && plat::fs::CompareNoCase(c->name, name) == 0) {
      SelectClip(c);
      return true;
    }
  }
  clip = nullptr;
  state = kNone;
  frame = 0;
  position = 0;
  duration = 0;
  return false;
}

void ActionPlayer::SelectClip(ActionClip* c) {
  clip = c;
  SetFrame(0);
}

void ActionPlayer::SetFrame(int n) {
  if (!clip || clip->count <= 0) return;
  // Parks one position before n, because the first Advance steps forward before it shows anything.
  // SetFrame(0) on 4 frames parks at 3, and Advance then wraps to 0 and fires that frame's event
  // too.
  position = n - 1 >= 0 && n - 1 < clip->count ? n - 1 : clip->count - 1;
  state = kPlaying;
  frame = clip->Frame(position);
  duration = ScaledDuration(clip->Duration(position), scale);
  nextTime = 0;
}

void ActionPlayer::JumpToLast() {
  if (clip) SetFrame(clip->count - 1);
}

void ActionPlayer::Restart() { SetFrame(0); }

int ActionPlayer::SetFps(int fps) {
  if (fps <= 0) return 0;
  scale = 1000 / fps;
  if (scale == 0) scale = 40;
  if (!clip) return 1000 / fps;
  if (nextTime == 0) return 0;
  // Keeps the moment the current frame began and moves only its end: due at 1080 after 80 ms means
  // a start at 1000, so a new duration of 40 makes it due at 1040.
  uint32_t start = nextTime - static_cast<uint32_t>(duration);
  // A clip that has ended stays on its last frame: that frame is the one
  // being shown and the one whose time changes.
  const int shown = position < clip->count ? position : clip->count - 1;
  duration = ScaledDuration(clip->Duration(shown), scale);
  nextTime = start + static_cast<uint32_t>(duration);
  return duration;
}

void ActionPlayer::Advance() {
  if (!clip || clip->count <= 0) return;
  ++position;
  if (position >= clip->count) {
    // Running off the end counts as a loop or a finish only once the clip has started; with
    // nextTime at 0 it is the first step after SetFrame. A finished clip keeps its last frame.
    if (nextTime != 0 && clip->loop) {
      state = kLooped;
      position = 0;
    } else if (nextTime != 0) {
      state = kFinished;
      position = clip->count;
      return;
    } else {
      state = kPlaying;
      position = 0;
    }
  }
  if (clip->events[position]) FireActionEvent(clip->events[position], callback, user);
  frame = clip->Frame(position);
  duration = ScaledDuration(clip->Duration(position), scale);
  // Adds to the previous due time, not to the current time, so late updates cause no drift.
  nextTime = (nextTime ? nextTime : plat::FrameTime()) + static_cast<uint32_t>(duration);
}

int ActionPlayer::Update() {
  if (!clip) return 0;
  uint32_t now = plat::FrameTime();
  // A whole pass of the clip that does not move the time forward (frames of
  // 0 ms, or a file's durations that add up to nothing or less) would never
  // catch up: the update ends there.
  int steps = 0;
  uint32_t passStart = nextTime;
  // A clip not yet started has no valid passStart, so its first pass goes unmeasured and the check
  // begins with the second.
  bool timed = nextTime != 0;
  // Catches up on missed frames, firing their events: due at 1000 with 40 ms frames and now at
  // 1100, it advances three times, to 1120.
  while ((state == kPlaying || state == kLooped) && now >= nextTime) {
    Advance();
    if (state == kFinished) break;
    if (++steps % (clip->count > 0 ? clip->count : 1) == 0) {
      if (timed && static_cast<int32_t>(nextTime - passStart) <= 0) break;
      passStart = nextTime;
      timed = true;
    }
  }
  return state;
}
