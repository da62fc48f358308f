// Events, the download object's attempt loop and the resume record's checks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadTimings.h"
#include "launcher/download/HttpDownloadObject.h"
#include "platform/sock/sync.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

namespace {

// Builds the image of a temporary file: zero bytes as data, 12 bytes for each range, then the
// count. The count is passed separately from the ranges so that tests can build records that
// contradict themselves. Four ranges after 10 data bytes give 10 + 48 + 4 = 62 bytes.
std::vector<uint8_t> Record(const std::vector<DownloadRange>& ranges, uint32_t count, size_t dataBytes = 0) {
  std::vector<uint8_t> out(dataBytes, 0);
  auto put = [&out](uint32_t v) {
    // Low byte first, the order in which the resume record is stored.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const DownloadRange& r : ranges) {
    put(static_cast<uint32_t>(r.start));
    put(static_cast<uint32_t>(r.length));
    put(static_cast<uint32_t>(r.done));
  }
  put(count);
  return out;
}

TEST(EventTest, WithoutASinkAnEventGivesBackItsValue) {
  // The sink is shared by the whole process, so it is cleared first to keep the result independent
  // of what ran before.
  SetDownloadEventSink(nullptr, nullptr);
  EXPECT_EQ(RaiseDownloadEvent(-1, DOWNLOAD_EVENT_REMOTE_SIZE, 77, nullptr), 77);
  dltest::EventRecorder events;
  // Constructing the recorder installed a sink, so the call now returns the sink's answer, 0, and
  // no longer the value 5.
  EXPECT_EQ(RaiseDownloadEvent(2, DOWNLOAD_EVENT_TASK_DONE, 5, nullptr), 0);
  ASSERT_EQ(events.Events().size(), 1u);
  EXPECT_EQ(events.Events()[0].thread, 2);
}

TEST(ResumeRecordTest, Parse) {
  // The four ranges cover 10 bytes without a gap, matching the 10 data bytes of the valid case.
  const std::vector<DownloadRange> four = {{0, 4, 4}, {4, 2, 1}, {6, 2, 0}, {8, 2, 2}};
  struct Case {
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {
      {Record(four, 4, 10), true},
      {Record({}, 0, 10), false},            // count 0
      {Record(four, 17, 200), false},        // count 17
      {Record({{0, 1, 0}}, 3), false},       // fewer records than the count
      {{1, 0, 0}, false},                    // shorter than a count
  };
  for (const Case& c : cases) {
    uint32_t count = 0;
    std::vector<DownloadRange> ranges;
    // The case with count 17 has 252 bytes, enough for the 208 that 17 records and a count take,
    // so it is refused for the limit of 16 and not for its length. The case with count 3 has 16
    // bytes where 40 are needed.
    EXPECT_EQ(ParseResumeRecord(c.bytes.data(), c.bytes.size(), &count, &ranges), c.ok);
    if (!c.ok) continue;
    ASSERT_EQ(count, 4u);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[1].start, 4);
    // Start 4, length 2 and done 1 all differ in this range, so fields read in the wrong order
    // would show.
    EXPECT_EQ(ranges[1].done, 1);
  }
}

TEST(ResumeRecordTest, RangesMustFitTheRemoteFile) {
  struct Case {
    std::vector<DownloadRange> ranges;
    int64_t size;
    bool fits;
  } cases[] = {
      {{{0, 4, 4}, {4, 6, 1}}, 10, true},
      {{{0, 4, 4}, {4, 6, 1}}, 9, false},   // the remote file shrank
      {{{0, 4, 5}}, 10, false},             // more done than the range holds
      {{{-1, 4, 0}}, 10, false},
      {{{0, -1, 0}}, 10, false},
      {{{0, 0, 0}, {0, 10, 3}}, 10, true},  // an empty range is fine
  };
  // A range must not start or extend below zero, must not hold more done bytes than its length and
  // must end within the file. The range from 4 with length 6 ends at 10, so it fits a size of 10
  // but not one of 9.
  for (const Case& c : cases) EXPECT_EQ(ResumeRangesFit(c.ranges, c.size), c.fits);
}

class ObjectTest : public dltest::EngineTest {};

TEST_F(ObjectTest, StopDuringTheRetryWaitEndsTheThreadWithoutItsEndLine) {
  // Nobody listens on this port, so the connection is refused at once and the object goes into its
  // retry wait.
  const uint16_t refused = localservers::FreePort();
  auto set = dltest::ServerSet({"http://127.0.0.1:" + std::to_string(refused) + "/"}, "f.bin");
  CDownloadModule module(&set);
  // The wait is much longer than the one second allowed for Stop below, so Stop has to interrupt
  // it. It is set before the thread starts.
  Timings().retryWaitMs = 5000;
  CHttpDownloadObject o;
  o.SetId(0);
  o.SetModule(&module);
  o.SetURL(("http://127.0.0.1:" + std::to_string(refused) + "/f.bin").c_str(), nullptr, 0);
  o.SetLocalFile("obj.bin");
  EXPECT_TRUE(o.StartThread(0, 0, 0));  // nothing to fetch: no thread
  EXPECT_FALSE(o.IsRunning());
  ASSERT_TRUE(o.StartThread(0, 100, 0));
  // Long enough for the refused attempt, and far shorter than the 5000 ms wait, so the object
  // should still be waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(o.IsRunning());  // waiting to retry
  const uint32_t start = plat::sock::TickCount();
  o.Stop();
  EXPECT_LT(plat::sock::TickCount() - start, 1000u);
  EXPECT_FALSE(o.GetResult());
  std::ifstream in("log/update0.log", std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  // The log must hold the line for the thread's start but not the one for its end, which a stopped
  // thread does not write.
  EXPECT_NE(log.str().find("线程开始"), std::string::npos);
  EXPECT_EQ(log.str().find("线程结束"), std::string::npos);
}

TEST_F(ObjectTest, ForceDeletesTheTargetAndTheResumeRecord) {
  localservers::ScratchDir www("tessaly-www");
  std::ofstream(www.path() + "/f.bin", std::ios::binary) << std::string(200000, 'n');
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  auto set = dltest::ServerSet({nginx.Url("/")}, "f.bin");
  // A stale target and a temporary file with a plausible record for 2 threads.
  mkdir("forced", 0755);
  std::ofstream("forced/f.bin", std::ios::binary) << "old";
  // The record claims that both halves are complete while the data area is all zeros. If it were
  // used, nothing would be fetched and the target would hold 200000 zero bytes.
  auto stale = Record({{0, 100000, 100000}, {100000, 100000, 100000}}, 2, 200000);
  std::ofstream("forced/f.bin.~dl~", std::ios::binary).write(reinterpret_cast<const char*>(stale.data()), stale.size());
  dltest::EventRecorder events;
  // The argument true asks for a forced download. The record was made for 2 threads, the number
  // used here, so a different count cannot be why it is dropped.
  ASSERT_EQ(dltest::RunDownload(set, nginx.Url("/f.bin"), "forced", 2, true, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  for (int id = 0; id < 2; ++id) EXPECT_EQ(events.Of(DOWNLOAD_EVENT_TASK_DONE, id).front().value, 0);
  std::ifstream in("forced/f.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string(200000, 'n'));
}

TEST_F(ObjectTest, AResumeRecordOfAChangedRemoteFileIsNotTrusted) {
  localservers::ScratchDir www("tessaly-www");
  std::ofstream(www.path() + "/f.bin", std::ios::binary) << std::string(200000, 'v');
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  auto set = dltest::ServerSet({nginx.Url("/")}, "f.bin");
  // A record claiming everything is done, written long before the remote file changed.
  mkdir("changed", 0755);
  auto stale = Record({{0, 100000, 100000}, {100000, 100000, 100000}}, 2, 200000);
  std::ofstream("changed/f.bin.~dl~", std::ios::binary).write(reinterpret_cast<const char*>(stale.data()), stale.size());
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  // The time is set after the write, which would otherwise renew it. The temporary file is now
  // older than the served file, and that is what makes its record unusable.
  utimensat(AT_FDCWD, "changed/f.bin.~dl~", old, 0);
  dltest::EventRecorder events;
  // Without force and with a matching thread count, only the age of the record speaks against it.
  ASSERT_EQ(dltest::RunDownload(set, nginx.Url("/f.bin"), "changed", 2, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  std::ifstream in("changed/f.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Zeros in place of 'v' would mean that the old data area had been kept.
  EXPECT_EQ(got, std::string(200000, 'v'));
}

}  // namespace
