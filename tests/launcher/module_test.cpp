// Whole downloads against real servers on 127.0.0.1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadTimings.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

using namespace dltest;
using localservers::BigFile;
using localservers::FileCrc32;

namespace {

// 200 MiB is 209715200 bytes, which still fits the signed 32-bit fields that ReadRecord reads
// back.
constexpr uint64_t kBig = 200ull * 1024 * 1024;
// 4194304 does not divide by 5: each range gets 838860 bytes and 4 are left over, which the skew
// test relies on.
constexpr uint64_t kMedium = 4ull * 1024 * 1024;

// Both helpers cut at the last slash and drop it. Without a slash, rfind gives npos, so FolderOf
// returns the whole string, and NameOf does too because npos + 1 wraps to 0.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A missing file gives -1 and an empty one 0, so callers can tell the two apart and can use -1 to
// assert absence.
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

time_t FileTime(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A small file of the given bytes in its own served folder.
struct SmallFiles {
  // Tests declare this struct before the server that serves from it, so the server is destroyed
  // first and the folder outlives it.
  localservers::ScratchDir dir{"tessaly-www"};
  void Add(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before a server is asked for them.
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
  }
};

// The resume record at the end of a temporary file: count, then records.
struct ResumeRecord {
  uint32_t count = 0;
  std::vector<DownloadRange> ranges;
};

// Reads the count from the last 4 bytes, then steps back over that many 12-byte records. With 5
// ranges the second seek goes 4 + 60 = 64 bytes before the end. A file that cannot be opened gives
// count 0, and a count outside 1 to 16 leaves the ranges empty, so tests check the count before
// they index.
ResumeRecord ReadRecord(const std::string& path) {
  ResumeRecord r;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return r;
  fseeko(f, -4, SEEK_END);
  uint8_t b[4];
  // The count is put together as little-endian. The top byte is widened to uint32_t first, because
  // shifting a set high bit into a signed int would overflow.
  if (fread(b, 1, 4, f) == 4) r.count = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
  if (r.count >= 1 && r.count <= 16) {
    // The cast to off_t makes the arithmetic signed. In uint32_t the negated offset would wrap to
    // a large positive one and seek past the end.
    fseeko(f, -(4 + 12 * static_cast<off_t>(r.count)), SEEK_END);
    r.ranges.resize(r.count);
    for (auto& range : r.ranges) {
      int32_t v[3];
      if (fread(v, 4, 3, f) != 3) break;
      range = DownloadRange{v[0], v[1], v[2]};
    }
  }
  fclose(f);
  return r;
}

// Gives these tests their own name on top of the shared engine fixture. A relative download folder
// such as "down" is expected to appear under its dir_.
class ModuleTest : public EngineTest {};

TEST_F(ModuleTest, BigFileFromNginxWithFiveConnectionsIsIdenticalAndKeepsTheServerTime) {
  const std::string big = BigFile(kBig);
  localservers::NginxServer nginx(FolderOf(big));
  ASSERT_TRUE(nginx.ok());
  const time_t stamp = 1371000000;  // a server time far from now
  struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  // nginx sends the modification time of a file as Last-Modified, so stamping the source decides
  // what the download sees. It has to happen before the request. HTTP dates hold whole seconds, so
  // the nanoseconds are zero.
  utimensat(AT_FDCWD, big.c_str(), times, 0);

  // The recorder installs itself as the event sink when it is constructed, so it has to exist
  // before the download starts or the first events are lost.
  EventRecorder events;
  auto set = ServerSet({nginx.Url("/")}, NameOf(big));
  const int result = RunDownload(set, nginx.Url("/" + NameOf(big)), "down", 5, false, &events);
  ASSERT_EQ(result, ENUM_DOWNLOAD_RESULT_SUCCESS);
  const std::string got = dir_.path() + "/down/" + NameOf(big);
  EXPECT_EQ(FileSize(got), static_cast<int64_t>(kBig));
  EXPECT_EQ(FileCrc32(got), FileCrc32(big));
  EXPECT_EQ(FileTime(got), stamp);
  // The temporary file is the target name plus ".~dl~", and it must be gone once the download has
  // succeeded.
  EXPECT_FALSE(access((got + ".~dl~").c_str(), F_OK) == 0);
  // A done event from each of the five ids shows that all five objects took part, which the
  // checksum alone would not reveal.
  for (int id = 0; id < 5; ++id) EXPECT_FALSE(events.Of(DOWNLOAD_EVENT_TASK_DONE, id).empty()) << id;
}

TEST_F(ModuleTest, BigFileFromFtpIsIdentical) {
  const std::string big = BigFile(kBig);
  localservers::FtpServer ftp(FolderOf(big));
  ASSERT_TRUE(ftp.ok());
  EventRecorder events;
  DownloadServerSet set;  // FTP needs no race servers
  const std::string url = "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/" + NameOf(big);
  const int result = RunDownload(set, url, "ftpdown", 5, false, &events, 120000);
  ASSERT_EQ(result, ENUM_DOWNLOAD_RESULT_SUCCESS);
  const std::string got = dir_.path() + "/ftpdown/" + NameOf(big);
  EXPECT_EQ(FileSize(got), static_cast<int64_t>(kBig));
  EXPECT_EQ(FileCrc32(got), FileCrc32(big));
}

// The first run goes through the slow location so that Stop lands in the middle. The second uses
// another URL with the same file name and the same local folder, so it finds the same temporary
// file.
TEST_F(ModuleTest, StopLeavesAResumeRecordAndTheNextRunResumes) {
  const std::string file = BigFile(kMedium);
  localservers::NginxServer nginx(FolderOf(file), localservers::NginxOptions{262144, 131072});
  ASSERT_TRUE(nginx.ok());
  auto set = ServerSet({nginx.Url("/slow")}, NameOf(file));
  const std::string url = nginx.Url("/slow/" + NameOf(file));
  const std::string target = dir_.path() + "/res/" + NameOf(file);
  const std::string temp = target + ".~dl~";
  {
    // The inner scope ends the first recorder and module before the second pair exists, so each
    // recorder holds the events of one run. The module is declared last and destroyed first, while
    // its recorder is still there.
    EventRecorder events;
    CDownloadModule module(&set);
    module.SetThreadCount(5);
    ASSERT_TRUE(module.Download(url.c_str(), "res", nullptr, nullptr, nullptr, false));
    // Let every range get some bytes, then stop in the middle.
    ASSERT_TRUE(events.WaitDone(1000000, 20000)) << "no megabyte arrived";
    module.Stop();
    // The result is read without a wait, so Stop must have raised the finishing event by the time
    // it returns.
    EXPECT_EQ(events.Result(), ENUM_DOWNLOAD_RESULT_CANCEL);
  }
  // The data area already has its full length although the download is incomplete, and the record
  // follows it: 4194304 + 60 + 4 = 4194368 bytes.
  ASSERT_EQ(FileSize(temp), static_cast<int64_t>(kMedium + 12 * 5 + 4));
  ResumeRecord record = ReadRecord(temp);
  ASSERT_EQ(record.count, 5u);
  int64_t done = 0, covered = 0;
  for (const DownloadRange& r : record.ranges) {
    EXPECT_GE(r.done, 0);
    EXPECT_LE(r.done, r.length);
    done += r.done;
    covered += r.length;
  }
  // A hand-over moves length from one range to another, so the lengths still have to add up to the
  // whole file.
  EXPECT_EQ(covered, static_cast<int64_t>(kMedium));
  EXPECT_GT(done, 0);
  // Progress must lie strictly between nothing and everything, or the second run could not show
  // that it resumes.
  EXPECT_LT(done, static_cast<int64_t>(kMedium));

  // The next run continues where each range stopped: its objects start at
  // their saved done counts and fetch only what was missing.
  auto fast = ServerSet({nginx.Url("/")}, NameOf(file));
  EventRecorder events;
  CDownloadModule module(&fast);
  module.SetThreadCount(5);
  ASSERT_TRUE(module.Download(nginx.Url("/" + NameOf(file)).c_str(), "res", nullptr, nullptr, nullptr, false));
  ASSERT_TRUE(events.WaitFinished(30000));
  // The finish event brings the result. The second wait is for the module itself, before its byte
  // counter and the target file are read.
  module.WaitFinished(30000);
  EXPECT_EQ(events.Result(), ENUM_DOWNLOAD_RESULT_SUCCESS);
  EXPECT_EQ(FileCrc32(target), FileCrc32(file));
  // Only what was missing is fetched: a hand-over to an idle object may
  // fetch twice at most the one read the busy object had under way.
  EXPECT_GE(module.GetDownloadedBytes(), static_cast<int>(kMedium - done));
  // If the first run saved 1000000 bytes, the second must fetch at least 3194304 and at most
  // 3259840.
  EXPECT_LE(module.GetDownloadedBytes(), static_cast<int>(kMedium - done + 64 * 1024));
  for (int id = 0; id < 5; ++id) {
    auto first = events.Of(DOWNLOAD_EVENT_TASK_DONE, id);
    // A range that was already complete has nothing left to fetch, so its object need not begin
    // with the saved done count.
    if (record.ranges[id].length == record.ranges[id].done) continue;
    ASSERT_FALSE(first.empty());
    // The first done event carries the starting point of the object, before new bytes are added to
    // it.
    EXPECT_EQ(first.front().value, record.ranges[id].done) << id;
  }
}

// The temporary file of the first run holds a record for 5 ranges. The second run asks for 4, so
// the record does not match and must be dropped.
TEST_F(ModuleTest, AChangedThreadCountStartsAfresh) {
  const std::string file = BigFile(kMedium);
  localservers::NginxServer nginx(FolderOf(file));
  ASSERT_TRUE(nginx.ok());
  auto slow = ServerSet({nginx.Url("/slow")}, NameOf(file));
  {
    EventRecorder events;
    CDownloadModule module(&slow);
    module.SetThreadCount(5);
    ASSERT_TRUE(module.Download(nginx.Url("/slow/" + NameOf(file)).c_str(), "fresh", nullptr, nullptr, nullptr, false));
    // Waiting for real progress matters: with nothing saved, a resumed run and a fresh one would
    // look the same.
    ASSERT_TRUE(events.WaitDone(500000, 20000)) << "no half megabyte arrived";
    module.Stop();
  }
  auto fast = ServerSet({nginx.Url("/")}, NameOf(file));
  EventRecorder events;
  CDownloadModule module(&fast);
  module.SetThreadCount(4);
  ASSERT_TRUE(module.Download(nginx.Url("/" + NameOf(file)).c_str(), "fresh", nullptr, nullptr, nullptr, false));
  ASSERT_TRUE(events.WaitFinished(30000));
  module.WaitFinished(30000);
  EXPECT_EQ(events.Result(), ENUM_DOWNLOAD_RESULT_SUCCESS);
  // Re-balancing may fetch a few bytes twice; nothing of the first run counts.
  EXPECT_GE(module.GetDownloadedBytes(), static_cast<int>(kMedium));
  for (int id = 0; id < 4; ++id) {
    auto done = events.Of(DOWNLOAD_EVENT_TASK_DONE, id);
    ASSERT_FALSE(done.empty());
    // A first done count of 0 means that the object started at the beginning of its range.
    EXPECT_EQ(done.front().value, 0);
  }
  EXPECT_EQ(FileCrc32(dir_.path() + "/fresh/" + NameOf(file)), FileCrc32(file));
}

TEST_F(ModuleTest, AServerWithoutRangesIsFetchedAsOneRange) {
  SmallFiles www;
  std::string bytes(300000, 0);
  // i * 7 repeats every 256 bytes, and the added i >> 9 shifts the pattern by one every 512 bytes,
  // so a block written 512 bytes off changes the checksum.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 9));
  www.Add("plain.bin", bytes);
  // The plain Python file server ignores Range headers and answers with the whole file, so
  // splitting the work would write wrong data.
  localservers::PythonHttpServer python(www.dir.path());
  ASSERT_TRUE(python.ok());
  const std::string base = "http://127.0.0.1:" + std::to_string(python.port());
  auto set = ServerSet({base + "/"}, "plain.bin");
  EventRecorder events;
  ASSERT_EQ(RunDownload(set, base + "/plain.bin", "one", 5, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  EXPECT_FALSE(events.Of(DOWNLOAD_EVENT_TASK_LENGTH, 0).empty());
  // A length event is raised for an object that is given a range. Five connections were asked for,
  // yet ids 1 to 4 must stay silent.
  for (int id = 1; id < 5; ++id) EXPECT_TRUE(events.Of(DOWNLOAD_EVENT_TASK_LENGTH, id).empty()) << id;
  EXPECT_EQ(FileCrc32(dir_.path() + "/one/plain.bin"), FileCrc32(www.dir.path() + "/plain.bin"));
}

TEST_F(ModuleTest, AnIdleObjectTakesOverTheUpperHalfOfASlowRange) {
  const std::string file = BigFile(kMedium);
  localservers::NginxServer nginx(FolderOf(file), localservers::NginxOptions{262144, 262144});
  ASSERT_TRUE(nginx.ok());
  auto set = ServerSet({nginx.Url("/skew")}, NameOf(file));
  EventRecorder events;
  ASSERT_EQ(RunDownload(set, nginx.Url("/skew/" + NameOf(file)), "skew", 5, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  // Object 0 (the only throttled range) had its task cut down while it ran.
  auto lengths = events.Of(DOWNLOAD_EVENT_TASK_LENGTH, 0);
  // The first event is the length assigned at the start. At least one more must follow when an
  // idle object takes part of the range away.
  ASSERT_GE(lengths.size(), 2u);
  const int initial = lengths.front().value;
  // 4194304 / 5 is 838860 with remainder 4, and range 0 takes the remainder: 838864 bytes.
  EXPECT_EQ(initial, static_cast<int>(kMedium / 5 + kMedium % 5));
  EXPECT_LT(lengths.back().value, initial);
  // The cut range was written by two objects, so the checksum also proves that their parts meet
  // without a gap.
  EXPECT_EQ(FileCrc32(dir_.path() + "/skew/" + NameOf(file)), FileCrc32(file));
}

TEST_F(ModuleTest, ACurrentLocalFileYieldsOnlyStartSizeAndFinish) {
  SmallFiles www;
  www.Add("cur.bin", std::string(5000, 'c'));
  localservers::NginxServer nginx(www.dir.path());
  ASSERT_TRUE(nginx.ok());
  auto set = ServerSet({nginx.Url("/")}, "cur.bin");
  {
    // This run only puts the current file in place. Its recorder goes out of scope before the next
    // one installs itself as the sink.
    EventRecorder first;
    ASSERT_EQ(RunDownload(set, nginx.Url("/cur.bin"), "cur", 5, false, &first), ENUM_DOWNLOAD_RESULT_SUCCESS);
  }
  EventRecorder events;
  ASSERT_EQ(RunDownload(set, nginx.Url("/cur.bin"), "cur", 5, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  std::vector<uint32_t> kinds;
  for (const Recorded& e : events.Events()) kinds.push_back(e.kind);
  // The whole sequence is compared, so a single task event, which would mean that data was fetched
  // again, fails the test.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{DOWNLOAD_EVENT_STARTED, DOWNLOAD_EVENT_REMOTE_SIZE, DOWNLOAD_EVENT_FINISHED}));
  EXPECT_EQ(FileSize(dir_.path() + "/cur/cur.bin"), 5000);
}

TEST_F(ModuleTest, RangesAreSplitWithTheRemainderInTheFirst) {
  SmallFiles www;
  // 262146 bytes is 2 more than four times 65536, which gives four ranges of at least 65536 bytes
  // and a remainder of 2.
  std::string bytes(4 * 65536 + 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 8));
  www.Add("four.bin", bytes);
  localservers::NginxServer nginx(www.dir.path());
  ASSERT_TRUE(nginx.ok());
  auto set = ServerSet({nginx.Url("/")}, "four.bin");
  EventRecorder events;
  ASSERT_EQ(RunDownload(set, nginx.Url("/four.bin"), "split", 4, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  std::vector<int> lengths;
  // Only the first length of each object is taken, because a later hand-over may report a smaller
  // one.
  for (int id = 0; id < 4; ++id) lengths.push_back(events.Of(DOWNLOAD_EVENT_TASK_LENGTH, id).front().value);
  EXPECT_EQ(lengths, (std::vector<int>{65538, 65536, 65536, 65536}));
  EXPECT_EQ(FileCrc32(dir_.path() + "/split/four.bin"), FileCrc32(www.dir.path() + "/four.bin"));
}

TEST_F(ModuleTest, SmallAndEmptyFilesSucceedOnTheFirstTry) {
  // name, bytes, connections used.
  const struct {
    const char* name;
    std::string bytes;
    int connections;
  } cases[] = {{"three.bin", "abc", 1}, {"empty.bin", "", 0}, {"small.bin", std::string(100000, 's'), 1},
               {"two.bin", std::string(140000, 't'), 2}};
  SmallFiles www;
  for (const auto& c : cases) www.Add(c.name, c.bytes);
  localservers::NginxServer nginx(www.dir.path());
  ASSERT_TRUE(nginx.ok());
  for (const auto& c : cases) {
    auto set = ServerSet({nginx.Url("/")}, c.name);
    EventRecorder events;
    ASSERT_EQ(RunDownload(set, nginx.Url(std::string("/") + c.name), "small", 5, false, &events), ENUM_DOWNLOAD_RESULT_SUCCESS)
        << c.name;
    // The empty file must really be created: a missing one would give -1 here, not 0.
    EXPECT_EQ(FileSize(dir_.path() + "/small/" + c.name), static_cast<int64_t>(c.bytes.size())) << c.name;
    EXPECT_EQ(FileCrc32(dir_.path() + "/small/" + c.name), FileCrc32(www.dir.path() + "/" + c.name)) << c.name;
    int used = 0;
    for (int id = 0; id < 5; ++id) used += events.Of(DOWNLOAD_EVENT_TASK_LENGTH, id).empty() ? 0 : 1;
    // Five connections are offered each time, but the size decides: 100000 bytes stay in one
    // range, 140000 are split in two, and an empty file needs none.
    EXPECT_EQ(used, c.connections) << c.name;
    EXPECT_NE(access((dir_.path() + "/small/" + c.name + ".~dl~").c_str(), F_OK), 0) << c.name;
  }
}

// These starts are turned down inside Download itself, which returns false, so no server is needed
// and the server set stays empty.
TEST_F(ModuleTest, RefusedStartsReportTheirReason) {
  DownloadServerSet set;
  EventRecorder events;
  CDownloadModule module(&set);
  EXPECT_FALSE(module.Download("gopher://host/file.bin", "x", nullptr, nullptr, nullptr, false));
  EXPECT_EQ(events.Result(), ENUM_DOWNLOAD_RESULT_FAILED);
  // This URL has a host but no file name. The next call has a good URL but an empty local folder.
  EXPECT_FALSE(module.Download("http://host", "x", nullptr, nullptr, nullptr, false));
  EXPECT_FALSE(module.Download("http://host/a.bin", "", nullptr, nullptr, nullptr, false));
  EXPECT_FALSE(module.SetThreadCount(0));
  // Thread counts from 1 to 16 are accepted. A resume record has the same upper limit of 16
  // ranges.
  EXPECT_FALSE(module.SetThreadCount(17));
  EXPECT_TRUE(module.SetThreadCount(16));
  module.Stop();
  // The arguments are well formed here, so the refusal comes from the earlier Stop: a stopped
  // module takes no new download.
  EXPECT_FALSE(module.Download("http://host/a.bin", "x", nullptr, nullptr, nullptr, false));
}

TEST_F(ModuleTest, AServerNamedFileThatLeavesTheFolderIsRefused) {
  // A server that answers every request with a small ranged file.
  localservers::ScriptedServer server([](int fd) {
    // The requested path is ignored and each request gets a valid 3-byte answer, so a failure
    // cannot come from a server error and must come from the file name.
    localservers::ReadHttpRequest(fd);
    localservers::SendAll(fd, "HTTP/1.1 206 Partial\r\nContent-Length: 3\r\nContent-Range: bytes 0-2/3\r\nAccept-Ranges: bytes\r\n\r\nabc");
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  // The last path parts are "..", "." and an empty name, none of which can name a file inside the
  // folder.
  for (const char* path : {"/x/..", "/x/.", "/x/"}) {
    auto set = ServerSet({base + "/"}, "f");
    EventRecorder events;
    EXPECT_EQ(RunDownload(set, base + path, "safe/inner", 2, false, &events), ENUM_DOWNLOAD_RESULT_FAILED) << path;
    // No length event means that the name was refused before a range was handed to an object.
    EXPECT_TRUE(events.Of(DOWNLOAD_EVENT_TASK_LENGTH).empty()) << path;
  }
  // Adding ".~dl~" to ".." gives "...~dl~". Both the target folder and its parent are searched for
  // such a file.
  EXPECT_FALSE(access((dir_.path() + "/safe/...~dl~").c_str(), F_OK) == 0);
  EXPECT_FALSE(access((dir_.path() + "/safe/inner/...~dl~").c_str(), F_OK) == 0);
}

TEST_F(ModuleTest, AStatedSizeAboveTheListedOneIsADamagedServerAndNothingIsFetched) {
  // Every request is answered with a length of 2^31 - 1 bytes and ranges.
  std::atomic<int> requests{0};
  // The handler keeps a reference to the counter, which is therefore declared first and outlives
  // the server. It is atomic because the handler can run on another thread than the test.
  localservers::ScriptedServer server([&requests](int fd) {
    localservers::ReadHttpRequest(fd);
    ++requests;
    localservers::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\nAccept-Ranges: bytes\r\n\r\n");
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  auto set = ServerSet({base + "/"}, "big.bin");
  EventRecorder events;
  CDownloadModule module(&set);
  module.SetThreadCount(5);
  // The limit has to be set before Download. The server states 2147483647 bytes, far above the
  // 300000 allowed here.
  module.SetSizeLimit(300000);
  ASSERT_TRUE(module.Download((base + "/big.bin").c_str(), dir_.path().c_str(), nullptr, nullptr, nullptr, false));
  ASSERT_TRUE(events.WaitFinished(60000));
  module.WaitFinished(60000);
  EXPECT_EQ(events.Result(), ENUM_DOWNLOAD_RESULT_FAILED);
  // One request shows that the bad size was neither asked for again nor followed by a range
  // request.
  EXPECT_EQ(requests.load(), 1) << "only the size was asked";
  // A temporary file is created at full length, so the size check has to come first or almost 2
  // GiB would be set aside.
  EXPECT_EQ(FileSize(dir_.path() + "/big.bin.~dl~"), -1) << "no temporary file";
  EXPECT_EQ(FileSize(dir_.path() + "/big.bin"), -1);
}

}  // namespace
