// The FTP download object: listing lines, the log-in dialogue and a
// scripted server's faults.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "launcher/download/DownloadModule.h"
#include "launcher/download/FtpDownloadObject.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

namespace {

using localservers::ReadLine;
using localservers::SendAll;

int64_t Local(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// A listing line with a clock time carries no year, and the parser is expected to fill in the
// current one; the test needs the same year to build its expected value.
int ThisYear() {
  time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

TEST(FtpListTest, ListingLines) {
  struct Case {
    const char* line;
    int size;
    int64_t time;
  } cases[] = {
      {"-rw-r--r--   1 owner group  1048576 Nov  8 07:19 file.bin", 1048576, Local(ThisYear(), 11, 8, 7, 19)},
      {"-rw-r--r-- 1 o g 77 Mar 3 2018 old name with blanks.txt", 77, Local(2018, 3, 3, 0, 0)},
      {"-rw-r--r-- 1 o g 5 Xyz 3 2018 f", 5, Local(2018, 1, 3, 0, 0)},  // unknown month: January
      {"   ", -1, -1},
  };
  for (const Case& c : cases) {
    // Recorder and object are new for each line, so the event count below belongs to this line
    // alone and a blank line shows the untouched -1 values.
    dltest::EventRecorder events;
    CFtpDownloadObject info;
    info.ParseListLine(c.line);
    EXPECT_EQ(info.GetRemoteSize(), c.size) << c.line;
    EXPECT_EQ(info.GetRemoteTime(), c.time) << c.line;
    EXPECT_EQ(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE).size(), c.size == -1 ? 0u : 1u) << c.line;
  }
}

// A scripted FTP server: one control dialogue per connection and a data
// listener whose address the PASV reply names (as 10.9.9.9, which is not
// this machine: data must still go to the control connection's peer).
class FakeFtp {
 public:
  struct Options {
    bool userLogsInDirectly = false;
    bool refuseRest = false;
    bool multiLineGreeting = false;
    bool listingEndsLate = false;
    std::string file = std::string(3000, 'q');
  };
  // The control server is built before the data listener, but clients learn its port through
  // port(), after construction, so data_ and dataPort_ are set by the time a dialogue uses them.
  explicit FakeFtp(Options options) : options_(std::move(options)), server_([this](int fd) { Dialogue(fd); }) {
    data_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one; getsockname then reads
    // it back for the PASV reply.
    bind(data_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(data_, 16);
    socklen_t len = sizeof sa;
    getsockname(data_, reinterpret_cast<sockaddr*>(&sa), &len);
    dataPort_ = ntohs(sa.sin_port);
  }
  ~FakeFtp() {
    // The shutdown wakes a dialogue still blocked in accept on this listener; on Linux, close
    // alone would leave it waiting.
    shutdown(data_, SHUT_RDWR);
    close(data_);
  }
  uint16_t port() const { return server_.port(); }
  std::vector<std::string> commands() {
    // Returns a copy under the lock, because a dialogue thread may still be appending.
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

 private:
  void Dialogue(int fd) {
    SendAll(fd, options_.multiLineGreeting ? "220-Hello\r\n220 Ready\r\n" : "220 Ready\r\n");
    // Belongs to one control connection: a REST here moves the start of the next RETR on this
    // connection and leaves parallel ones alone.
    long rest = 0;
    for (;;) {
      const std::string line = ReadLine(fd);
      if (line.empty()) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(line);
      }
      // A command without a blank, such as PASV, makes find return npos, and substr then yields
      // the whole line.
      const std::string verb = line.substr(0, line.find(' '));
      if (verb == "USER") {
        SendAll(fd, options_.userLogsInDirectly ? "230 In\r\n" : "331 Password\r\n");
      } else if (verb == "PASS") {
        SendAll(fd, "230 In\r\n");
      } else if (verb == "TYPE") {
        SendAll(fd, "200 Ok\r\n");
      } else if (verb == "REST") {
        // Skips the five characters of "REST ", so "REST 1000" stores 1000.
        rest = atol(line.c_str() + 5);
        SendAll(fd, options_.refuseRest ? "502 No\r\n" : "350 Ok\r\n");
      } else if (verb == "PASV") {
        // The port travels as high and low byte: 50000 is sent as 195,80, since 195 * 256 + 80 =
        // 50000.
        SendAll(fd, "227 Entering Passive Mode (10,9,9,9," + std::to_string(dataPort_ / 256) + "," + std::to_string(dataPort_ % 256) + ")\r\n");
      } else if (verb == "LIST" || verb == "RETR") {
        // Blocks until the client has opened its data connection, so a client that waited for the
        // 150 reply before connecting would hang here.
        int d = accept(data_, nullptr, nullptr);
        SendAll(fd, "150 Opening\r\n");
        if (verb == "LIST") {
          SendAll(d, "-rw-r--r-- 1 o g " + std::to_string(options_.file.size()) + " Mar 3 2018 f.bin\r\n");
          close(d);
          // The data connection is already closed while the closing 226 is held back, so the
          // client sees the end of the listing well before its reply.
          if (options_.listingEndsLate) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
          // Sends everything from the restart offset to the end of the file: with 3000 bytes and
          // an offset of 1000, 2000 bytes go out, however short the object's own range is. The
          // offset must not exceed the file size, or substr throws.
          SendAll(d, options_.file.substr(static_cast<size_t>(rest)));
          close(d);
        }
        SendAll(fd, "226 Done\r\n");
      } else {
        SendAll(fd, "500 ?\r\n");
      }
    }
  }
  Options options_;
  localservers::ScriptedServer server_;
  int data_ = -1;
  uint16_t dataPort_ = 0;
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

class FtpTest : public dltest::EngineTest {
 protected:
  // Runs one download with an empty server set, so the FTP object has just the URL to go by.
  // Returns -1 when the download does not start or no finished event comes within 20 seconds.
  int Fetch(FakeFtp& ftp, int threads, dltest::EventRecorder* events, const std::string& user = "") {
    DownloadServerSet set;
    CDownloadModule module(&set);
    module.SetThreadCount(threads);
    const std::string url = "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/pub/f.bin";
    // An empty user is passed as null, which logs in as anonymous; the password is passed either
    // way, so a log-in without PASS is the object's own decision.
    if (!module.Download(url.c_str(), "ftp", nullptr, user.empty() ? nullptr : user.c_str(), "pw", false)) return -1;
    if (!events->WaitFinished(20000)) return -1;
    module.WaitFinished(20000);
    return events->Result();
  }
};

TEST_F(FtpTest, AMultiLineGreetingAndADirectLogInSendNoPassword) {
  FakeFtp::Options options;
  options.userLogsInDirectly = true;
  options.multiLineGreeting = true;
  FakeFtp ftp(options);
  dltest::EventRecorder events;
  ASSERT_EQ(Fetch(ftp, 3, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  // rfind with position 0 tests for a prefix. PASV differs from PASS in its fourth letter and is
  // not caught.
  for (const std::string& c : ftp.commands()) EXPECT_NE(c.rfind("PASS", 0), 0u) << c;
  EXPECT_EQ(ftp.commands()[0], "USER anonymous");
  std::ifstream in(dir_.path() + "/ftp/f.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string(3000, 'q'));
}

TEST_F(FtpTest, TheDataConnectionGoesToTheControlPeer) {
  FakeFtp ftp(FakeFtp::Options{});
  dltest::EventRecorder events;
  // Success is itself the proof: a client that used the host named in the PASV reply would not
  // reach the data listener.
  ASSERT_EQ(Fetch(ftp, 2, &events, "bob"), ENUM_DOWNLOAD_RESULT_SUCCESS);
  bool sawPass = false;
  for (const std::string& c : ftp.commands()) sawPass = sawPass || c == "PASS pw";
  EXPECT_TRUE(sawPass);
}

TEST_F(FtpTest, ARefusedRestartIsNoRangeSupportAndFailsTheRangeAttempt) {
  FakeFtp::Options options;
  options.refuseRest = true;
  FakeFtp ftp(options);
  dltest::EventRecorder events;
  EXPECT_EQ(Fetch(ftp, 4, &events), ENUM_DOWNLOAD_RESULT_FAILED);
  // The listing still ran; then one range object asked for REST 0 and was refused.
  const auto commands = ftp.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "LIST /pub/f.bin"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), "REST 0"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "RETR /pub/f.bin"), commands.end());
  // No length events for objects 1 to 3 means the file was not split, although four threads were
  // asked for.
  for (int id = 1; id < 4; ++id) EXPECT_TRUE(events.Of(DOWNLOAD_EVENT_TASK_LENGTH, id).empty());
}

TEST_F(FtpTest, AListingEndingBeforeItsReplyIsWaitedFor) {
  FakeFtp::Options options;
  options.listingEndsLate = true;
  FakeFtp ftp(options);
  dltest::EventRecorder events;
  EXPECT_EQ(Fetch(ftp, 2, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  ASSERT_FALSE(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE).empty());
  EXPECT_EQ(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE)[0].value, 3000);
}

}  // namespace
