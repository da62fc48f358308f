// Re-balancing: when an object finishes, it takes over the upper half of
// the busiest running range, but only when at least 102400 bytes are left.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "launcher/download/DownloadModule.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

namespace {

using localservers::ReadHttpRequest;
using localservers::ScriptedServer;
using localservers::SendAll;

class RebalanceTest : public dltest::EngineTest {};

std::string Body(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + (i >> 8));
  return s;
}

// Serves a file of two ranges of `half` bytes. The range from byte 0 comes
// after 150 ms; the range from `half` sends `early` bytes at once and the
// rest 500 ms later; any other range comes at once.
void Serve(int fd, const std::string& body, size_t half, size_t early) {
  const std::string request = ReadHttpRequest(fd);
  if (request.rfind("HEAD", 0) == 0) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nAccept-Ranges: bytes\r\n\r\n");
    return;
  }
  size_t from = 0, to = 0;
  sscanf(request.c_str() + request.find("Range: bytes="), "Range: bytes=%zu-%zu", &from, &to);
  const std::string head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                           std::to_string(body.size()) + "\r\nContent-Length: " + std::to_string(to - from + 1) + "\r\n\r\n";
  const std::string part = body.substr(from, to - from + 1);
  if (from == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  if (from == half) {
    SendAll(fd, head + part.substr(0, early));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SendAll(fd, part.substr(early));
    return;
  }
  SendAll(fd, head + part);
}

TEST_F(RebalanceTest, TheSplitNeedsAtLeast102400BytesLeft) {
  const size_t half = 150000;
  const std::string body = Body(2 * half);
  struct Case {
    size_t left;  // bytes of object 1's range not yet received when object 0 finishes
    bool split;
  } cases[] = {{102400, true}, {102399, false}};
  for (const Case& c : cases) {
    ScriptedServer server([&](int fd) { Serve(fd, body, half, half - c.left); });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto set = dltest::ServerSet({base + "/"}, "r.bin");
    dltest::EventRecorder events;
    const std::string folder = "split" + std::to_string(c.left);
    ASSERT_EQ(dltest::RunDownload(set, base + "/r.bin", folder, 2, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS) << c.left;
    auto zero = events.Of(DOWNLOAD_EVENT_TASK_LENGTH, 0);
    auto one = events.Of(DOWNLOAD_EVENT_TASK_LENGTH, 1);
    if (c.split) {
      // Object 0 takes the upper 51200 bytes; object 1 keeps the rest.
      ASSERT_EQ(zero.size(), 2u);
      EXPECT_EQ(zero[1].value, 51200);
      ASSERT_EQ(one.size(), 2u);
      EXPECT_EQ(one[1].value, static_cast<int>(half - 51200));
    } else {
      EXPECT_EQ(zero.size(), 1u);
      EXPECT_EQ(one.size(), 1u);
    }
    std::ifstream in(dir_.path() + "/" + folder + "/r.bin", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == body) << c.left;
  }
}

}  // namespace
