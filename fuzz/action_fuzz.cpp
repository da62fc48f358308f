// Action files from outside bytes: parsing, then every clip played on the
// fake clock with its events split.
// fuzz-links: client_render
#include <cstddef>
#include <cstdint>

#include "client/src/core/PtrArray.h"
#include "client/src/render/ActionPlayer.h"
#include "platform/sys/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::FakeClock clock(1000);
  plat::SetClock(&clock);
  ActionFile* file = new ActionFile();
  if (ParseActionFile(file, data, size)) {
    ActionPlayer player;
    player.clips = file->clips;
    player.SetEventCallback([](const char*, void*) {}, nullptr);
    for (int i = 0; i < file->clips->count && i < 16; ++i) {
      auto* clip = static_cast<ActionClip*>((*file->clips)[i]);
      if (clip->name) player.SetAction(clip->name);
      player.SelectClip(clip);
      for (int step = 0; step < 4; ++step) {
        clock.Advance(37);
        player.Update();
      }
      player.SetFps(50);
      player.JumpToLast();
      player.Update();
    }
  }
  FreeActionFile(file);
  plat::SetClock(nullptr);
  return 0;
}
