// Cut-scene frame events from outside bytes (action files come from packs):
// each line of the input is one event text given to an actor on a stage.
// fuzz-links: client_ui
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/ui/SprCartoon.h"
#include "platform/sys/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::FakeClock clock(1000);
  plat::SetClock(&clock);
  CSprCartoonStage stage;
  CSprCartoonActor* actor = stage.addActor("none.spr", "none.act", 0, 0, 1.0f);
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    actor->OnFrameEvent(line.c_str());
    clock.Advance(16);
    stage.update();
    if (stage.ActorCount() == 0) break;
    actor = stage.Actor(0);
    start = end + 1;
  }
  plat::SetClock(nullptr);
  return 0;
}
