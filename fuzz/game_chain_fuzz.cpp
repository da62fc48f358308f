// Frames from outside through the real in-game message chain: the game
// stage runs in process on the sample run folder and enters map 1 once; each
// input is a run of frames (main, sub, the body's length in two bytes, the
// body) that the scripted server sends over the loopback connection, each
// followed by a marked frame the client must come back through. A client
// that stops answering is made again for the next input.
// fuzz-links: client_app tools_gamepeer tests_support GTest::gtest
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/GameHarness.h"

namespace {

class ChainHarness : public testsupport::GameHarness {
 public:
  void TestBody() override {}
  bool Start() {
    SetUp();
    if (::testing::Test::HasFatalFailure()) return false;
    EnterMapOne();
    return !::testing::Test::HasFatalFailure();
  }
  void Stop() { TearDown(); }
  // False when the client stopped answering.
  bool Feed(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (size - at >= 4) {
      uint8_t main = data[at], sub = data[at + 1];
      size_t length = data[at + 2] | static_cast<size_t>(data[at + 3]) << 8;
      at += 4;
      if (length > size - at) length = size - at;
      std::vector<uint8_t> body(data + at, data + at + length);
      at += length;
      if (!Deliver(main, sub, body)) return false;
    }
    return Settle();
  }
};

std::unique_ptr<ChainHarness> g_harness;

// At exit the stage is closed as a test's end closes it, before the
// statics it uses go.
void CloseHarness() {
  if (!g_harness) return;
  g_harness->Stop();
  g_harness.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_harness) {
    g_harness = std::make_unique<ChainHarness>();
    if (!g_harness->Start()) {
      std::fprintf(stderr, "game_chain: the sample world could not be entered\n");
      std::abort();
    }
    static bool registered = false;
    if (!registered) registered = std::atexit(CloseHarness) == 0;
  }
  if (!g_harness->Feed(data, size)) {
    // A frame that ends the session (a kick, a lost line) is no fault; the
    // next input starts from a fresh entry.
    g_harness->Stop();
    g_harness = std::make_unique<ChainHarness>();
    if (!g_harness->Start()) std::abort();
  }
  return 0;
}
