// Frames from outside through the real in-game message chain: the game
// stage runs in process on the sample run folder and enters map 1; each
// input is a run of frames (main, sub, the body's length in two bytes, the
// body) that the scripted server sends over the loopback connection, each
// followed by a marked frame the client must come back through. Every input
// starts from a fresh entry on a fresh copy of the run folder, so nothing an
// input left behind (the hero's state, windows, objects, files the client
// wrote) changes how the next one runs.
// fuzz-links: client_app tools_gamepeer tests_support GTest::gtest
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/GameHarness.h"
#include "tests/support/BuiltProgram.h"

namespace {

// The sample run folder, built once per process and copied for each input.
const std::string& SampleFolder() {
  static const std::string folder = [] {
    testsupport::TempDir scratch;  // only for a unique name
    std::string path = scratch.path() + ".sample";
    std::string cmd = std::string(SAMPLEDATA_PROGRAM) + " " + path + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "game_chain: the sample data builder failed (%s)\n", SAMPLEDATA_PROGRAM);
      std::abort();
    }
    static struct Remove {
      std::string path;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remove{path};
    return path;
  }();
  return folder;
}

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

 protected:
  void MakeRunFolder() override {
    std::filesystem::copy(SampleFolder(), dir_.path(), std::filesystem::copy_options::recursive);
  }
};

}  // namespace

#ifdef GAME_CHAIN_FRESH_ENTRY
// A campaign: every input from a fresh entry, so a saved finding replays alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChainHarness harness;
  if (!harness.Start()) {
    std::fprintf(stderr, "game_chain: the sample world could not be entered\n");
    std::abort();
  }
  // A frame that ends the session (a kick, a lost line) is no fault.
  harness.Feed(data, size);
  harness.Stop();
  return 0;
}
#else
// The corpus replay: one entry serves the files one after another (an entry
// takes seconds under the sanitizers), and a file that ends the session has
// the next one start from a fresh entry.
namespace {
std::unique_ptr<ChainHarness> g_harness;
// At exit the stage is closed as a test's end closes it, before the statics
// it uses go.
void CloseHarness() {
  if (!g_harness) return;
  g_harness->Stop();
  g_harness.reset();
}
bool Enter() {
  g_harness = std::make_unique<ChainHarness>();
  return g_harness->Start();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_harness) {
    if (!Enter()) {
      std::fprintf(stderr, "game_chain: the sample world could not be entered\n");
      std::abort();
    }
    std::atexit(CloseHarness);
  }
  if (!g_harness->Feed(data, size)) {
    g_harness->Stop();
    if (!Enter()) std::abort();
  }
  return 0;
}
#endif
