// The network library's receive path: deframing, queueing and popping of
// 100-byte frames against memcpy of the same bytes, and a 1 MB stream of
// frames through the library against the same stream over a plain socket.
// Printed as ratios against the baselines measured in the same run.
// bench-links: client_net tools_gamepeer
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/net/socket.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

constexpr size_t kFrameBytes = 100;

// Returns whole frames only, never more than totalBytes: 8000 gives 80 frames, and 1 << 20 gives
// 10,485 frames or 1,048,500 bytes. The body is shortened by kFrameOverhead so that a built frame
// comes to kFrameBytes, which the callers divide by to count frames.
std::vector<uint8_t> Frames(size_t totalBytes) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> body(kFrameBytes - kFrameOverhead);
  for (size_t i = 0; out.size() + kFrameBytes <= totalBytes; ++i) {
    // A counter in the first byte makes neighbouring frames differ; it wraps, so frame 256 carries
    // 0 again.
    body[0] = static_cast<uint8_t>(i);
    auto f = gamepeer::BuildFrame(64, 1, body, kInitialKey);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

const std::vector<uint8_t>& Batch() {
  static std::vector<uint8_t> b = Frames(8000);  // 80 frames: what one receive holds
  return b;
}

void BM_Memcpy(benchmark::State& state) {
  const auto& src = Batch();
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * src.size());
}

void BM_DeframeQueuePop(benchmark::State& state) {
  const auto& src = Batch();
  std::vector<uint8_t> buf(src.size());
  TCPClient client;
  size_t frames = src.size() / kFrameBytes;
  for (auto _ : state) {
    // Deframe is handed a writable buffer, so each round starts from a fresh copy of the batch.
    // The copy is timed, so this rate already includes one memcpy like the baseline's.
    std::memcpy(buf.data(), src.data(), src.size());
    NetDispatcher::Deframe(&client, buf.data(), buf.size());
    // Flip first, then pop until null. Each popped frame belongs to the caller, who releases it
    // with std::free.
    client.flipPackets();
    while (uint8_t* f = client.popPacket()) std::free(f);
  }
  state.SetBytesProcessed(state.iterations() * src.size());
  state.SetItemsProcessed(state.iterations() * frames);
}

constexpr size_t kStream = 1 << 20;

void BM_PlainSocketStream(benchmark::State& state) {
  uint16_t port = 0;
  int listener = plat::net::ListenTcpLoopback(&port);
  int a = plat::net::ConnectTcp("127.0.0.1", port, "", 2000);
  int b = plat::net::AcceptTcp(listener, 2000);
  std::vector<uint8_t> src = Frames(kStream);
  std::vector<uint8_t> dst(10240);
  for (auto _ : state) {
    // Sending needs its own thread: the stream can be larger than the socket buffers, and a single
    // thread would then block in the send with nobody reading.
    std::thread sender([&] { plat::net::SendAll(b, src.data(), src.size()); });
    size_t got = 0;
    // TCP keeps no message boundaries, so the loop counts bytes until the full stream has come; a
    // closed or failed socket ends it early.
    while (got < src.size()) {
      ssize_t n = recv(a, dst.data(), dst.size(), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Ends the round with nothing left in flight, and a std::thread destroyed unjoined would
    // terminate the program.
    sender.join();
  }
  state.SetBytesProcessed(state.iterations() * src.size());
  close(a);
  close(b);
  close(listener);
}

void BM_LibraryStream(benchmark::State& state) {
  // init comes before the first getInstance, and uninit comes last, after the client is released
  // and the sockets are closed.
  INetClientMgr::init(kProtocolConstant, nullptr);
  uint16_t port = 0;
  int listener = plat::net::ListenTcpLoopback(&port);
  ITCPClient* client = INetClientMgr::getInstance().createTCPClient();
  client->connect("127.0.0.1", port);
  int server = plat::net::AcceptTcp(listener, 2000);
  char noop[4];
  // Takes four bytes off the connection before timing starts; MSG_WAITALL keeps the call from
  // returning with only some of them.
  recv(server, noop, 4, MSG_WAITALL);
  std::vector<uint8_t> src = Frames(kStream);
  size_t frames = src.size() / kFrameBytes;
  for (auto _ : state) {
    std::thread sender([&] { plat::net::SendAll(server, src.data(), src.size()); });
    size_t got = 0;
    // Counts frames, not bytes: a round is over once all 10,485 have been popped.
    while (got < frames) {
      client->flipPackets();
      size_t before = got;
      while (uint8_t* f = client->popPacket()) {
        std::free(f);
        ++got;
      }
      // Like the game's logic step, which flips once a step, this loop
      // leaves the lock to the network threads when nothing came.
      if (got == before) sched_yield();
    }
    sender.join();
  }
  state.SetBytesProcessed(state.iterations() * src.size());
  INetClientMgr::getInstance().releaseTCPClient(client);
  close(server);
  close(listener);
  INetClientMgr::uninit();
}

// Medians of five runs: the machine may be busy with other work.
BENCHMARK(BM_Memcpy)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeframeQueuePop)->Repetitions(5)->ReportAggregatesOnly(true);
// Much of the work runs on other threads, so the rate must come from wall time, not from this
// thread's CPU time.
BENCHMARK(BM_PlainSocketStream)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibraryStream)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the rates and prints ratios, never bare times.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  // Repeated runs also arrive as mean, deviation and so on; of the aggregates only the median is
  // kept.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) rate[r.benchmark_name()] = it->second;
      auto items = r.counters.find("items_per_second");
      if (items != r.counters.end()) frames[r.benchmark_name()] = items->second;
    }
  }
  std::map<std::string, double> rate, frames;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Looks up by prefix, because the stored names carry suffixes for repetitions, real time and the
  // aggregate. Gives 0 when no name matches, and the checks below then skip the line.
  auto r = [&](const char* n) {
    for (const auto& [name, value] : reporter.rate)
      if (name.rfind(n, 0) == 0) return value;
    return 0.0;
  };
  double copy = r("BM_Memcpy"), deframe = r("BM_DeframeQueuePop");
  double plain = r("BM_PlainSocketStream"), lib = r("BM_LibraryStream");
  if (copy > 0 && deframe > 0) {
    // Here the ratio is of speeds, so 0.250 means a quarter of memcpy's rate. Only
    // BM_DeframeQueuePop sets an item count, so the first entry in frames is its own.
    std::printf("deframe+queue+pop of 100-byte frames: %.3f of memcpy's rate (%.2f GB/s, %.1f M frames/s)\n",
                deframe / copy, deframe / 1e9, (reporter.frames.empty() ? 0.0 : reporter.frames.begin()->second) / 1e6);
  }
  if (plain > 0 && lib > 0) {
    // This one is a ratio of times, hence the baseline's rate on top: 3 GB/s plain and 2 GB/s
    // through the library print 1.50x.
    std::printf("1 MB stream of frames: the library takes %.2fx the plain socket's time (goal: within 1.5x)\n",
                plain / lib);
  }
  return 0;
}
