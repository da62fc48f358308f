// Action files (".act") and the player that runs their clips in real time.
//
// An action file is a sequence of records (integers little-endian), each a
// type byte and:
//   1    len32, len bytes of name ending in a zero: the current clip name
//   2    n32, n x (frame32, duration32 ms): one clip with the current name
//        and loop flag
//   3    len32, len bytes whose first is the loop flag for the clips after
//   4    len32, position32, len - 4 bytes of event text ending in a zero:
//        the text of a frame of the latest clip
//   255  the end
// A file whose records run past its end, or that has an unknown record, is
// refused.
#pragma once
#include <cstddef>
#include <cstdint>

struct PtrArray;

struct ActionClip {
  const char* name = nullptr;     // in the file data; null before any name record
  int32_t count = 0;
  const uint8_t* pairs = nullptr;  // count x (frame, duration) in the file data
  const char** events = nullptr;   // count texts (null: none), in the file data
  uint8_t loop = 1;

  int Frame(int position) const;
  int Duration(int position) const;
};

struct ActionFile {
  char* fileName = nullptr;
  PtrArray* clips = nullptr;  // ActionClip*, file order
  uint8_t* data = nullptr;    // owned
  size_t size = 0;
};

// Reads and parses; false when the file is found nowhere or is damaged.
bool LoadActionFile(ActionFile* file, const char* fileName);
// Parses bytes (copied) into an empty ActionFile.
bool ParseActionFile(ActionFile* file, const uint8_t* data, size_t size);
void FreeActionFile(ActionFile* file);
// The cached file of that name (byte-compared), loaded on first use; null
// when it cannot be loaded (nothing cached then).
ActionFile* GetActionFile(const char* name);

using ActionEventCallback = void (*)(const char* text, void* user);

struct ActionPlayer {
  enum State { kNone = 0, kPlaying = 1, kFinished = 2, kLooped = 3 };

  int32_t frame = 0;        // the sprite frame to draw
  int32_t position = 0;     // index in the clip
  uint32_t nextTime = 0;    // when the next frame is due; 0: not started
  ActionClip* clip = nullptr;
  int32_t state = kNone;
  int32_t duration = 0;     // the current frame's scaled duration
  ActionEventCallback callback = nullptr;
  void* user = nullptr;
  PtrArray* clips = nullptr;
  int32_t scale = 40;       // scaled duration = stored x scale / 40

  void SetEventCallback(ActionEventCallback cb, void* userData);
  // Selects the first clip of that name (letter case ignored) with frames.
  bool SetAction(const char* name);
  void SelectClip(ActionClip* c);
  void SetFrame(int n);
  void JumpToLast();
  void Restart();
  int SetFps(int fps);
  void Advance();
  // Catches up with the clock; the state.
  int Update();
};

ActionPlayer* CreateActionPlayer(const char* actFileName);
void FreeActionPlayer(ActionPlayer* player);
// Splits an event text at ';' (not at its first byte) and hands each
// non-empty piece to the callback.
void FireActionEvent(const char* text, ActionEventCallback callback, void* user);
