// The HTTP download object: its request bytes, reply parsing, the race
// across download-server addresses and the receive loop against faults.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadTimings.h"
#include "launcher/download/HttpDownloadObject.h"
#include "platform/sock/sync.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

namespace {

using dltest::Local;

using localservers::ReadHttpRequest;
using localservers::ScriptedServer;
using localservers::SendAll;

// Exposes the task fields a range object gets from its module.
class TestObject : public CHttpDownloadObject {
 public:
  // Stands in for the module, which otherwise sets the range. The length -1 means unknown, and
  // done counts bytes of the range already fetched.
  void SetTask(int start, int length, int done, int remoteSize = -1) {
    m_start = start;
    m_length = length;
    m_done = done;
    m_remoteSize = remoteSize;
  }
};

TEST(HttpTextTest, RequestBytes) {
  TestObject o;
  o.SetURL("http://h/x.bin", nullptr, 0);
  o.SetTask(5000, 1000, 300);
  // The range resumes after the bytes already done: it starts at 5000 + 300 = 5300 and ends at the
  // inclusive last byte, 5000 + 1000 - 1 = 5999.
  EXPECT_EQ(o.BuildHttpRequest(HTTP_GET, "10.0.0.1:8080", "patch", "data/x.bin"),
            "GET /patch/data/x.bin HTTP/1.1\r\n"
            "Host: 10.0.0.1:8080\r\n"
            "Accept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
            "User-Agent: AutoUpdate/1.0\r\n"
            "Connection: close\r\n"
            "Range: bytes=5300-5999\r\n"
            "\r\n");
  o.SetCredentials("user", "pa:ss");
  o.SetTask(0, -1, 0);
  // With neither a length nor a remote size there is no end to ask for, so the Range line is left
  // out. An empty folder and file name still leave their slashes, which gives the path "//".
  EXPECT_EQ(o.BuildHttpRequest(HTTP_HEAD, "mirror", "", ""),
            "HEAD // HTTP/1.1\r\n"
            "Authorization: Basic dXNlcjpwYTpzcw==\r\n"
            "Host: mirror\r\n"
            "Accept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
            "User-Agent: AutoUpdate/1.0\r\n"
            "Connection: close\r\n"
            "\r\n");
  // A password without a user sends no Authorization line.
  o.SetCredentials("", "secret");
  EXPECT_EQ(o.BuildHttpRequest(HTTP_HEAD, "m:80", "", "f").find("Authorization"), std::string::npos);
  // The default port 80 is dropped from the Host line, while 8080 above is kept.
  EXPECT_NE(o.BuildHttpRequest(HTTP_HEAD, "m:80", "", "f").find("Host: m\r\n"), std::string::npos);
  // An unknown length with a known remote size asks up to that size.
  o.SetTask(100, -1, 10, 4000);
  EXPECT_NE(o.BuildHttpRequest(HTTP_GET, "m", "", "f").find("Range: bytes=110-4000\r\n"), std::string::npos);
}

TEST(HttpTextTest, StatusLines) {
  struct Case {
    const char* line;
    int status;
  } cases[] = {{"HTTP/1.1 200", 200}, {"HTTP/1.1 206 Partial Content", 206}, {"HTTP/1.0  404  Not Found", 404}, {"garbage", 0}, {"HTTP/1.1 abc", 0}};
  // 0 stands for a line without a readable status. Extra blanks around the number are accepted,
  // and so is a line that ends right after it.
  for (const Case& c : cases) EXPECT_EQ(ParseHttpStatus(c.line), c.status) << c.line;
}

TEST(HttpTextTest, Dates) {
  struct Case {
    const char* text;
    int64_t time;
  } cases[] = {
      {"Mon, 03 Jun 2013 10:20:30 GMT", Local(2013, 6, 3, 10, 20, 30)},
      {"Fri, 08 nov 2019 07:19:30 GMT", Local(2019, 11, 8, 7, 19, 30)},
      {"Mon, 03 Jun 2013 10:20:30", -1},  // no zone
      {"03 Jun 2013 10:20:30 GMT", -1},   // no comma
      {"Mon,", -1},
      {"Mon, 03 Foo 2013 10:20:30 GMT", Local(2013, 1, 3, 10, 20, 30)},  // an unknown month reads as January
  };
  // The expected values come from Local, so the clock fields are taken as local time and the zone
  // merely has to be present. Month names match in any letter case.
  for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.time) << c.text;
}

TEST(HttpTextTest, HeaderValuesAndBase64) {
  const std::string headers = "Content-Length: 42 \r\nACCEPT-RANGES: none\r\nX-Last: tail";
  // Header names match in any letter case, and the blank before CR LF is cut from the value.
  EXPECT_EQ(GetHeaderValue(headers, "content-length:"), "42");
  EXPECT_EQ(GetHeaderValue(headers, "Accept-Ranges:"), "none");
  EXPECT_EQ(GetHeaderValue(headers, "x-last:"), "");  // no CR LF after it
  EXPECT_EQ(GetHeaderValue(headers, "missing:"), "");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"user:pass", "dXNlcjpwYXNz"}};
  // The inputs cover each padding case: a last group of one byte ends in two equals signs, of two
  // bytes in one, and a full group of three in none.
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
}

TEST(HttpTextTest, ParseReplyOfTheInformationObject) {
  dltest::EventRecorder events;
  CHttpDownloadObject info;
  info.ParseReply("HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nLast-Modified: Mon, 03 Jun 2013 10:20:30 GMT\r\nAccept-Ranges: none\r\n\r\n");
  EXPECT_EQ(info.GetRemoteSize(), 1234);
  EXPECT_EQ(info.GetRemoteTime(), Local(2013, 6, 3, 10, 20, 30));
  EXPECT_TRUE(info.RangeSupported());  // any Accept-Ranges value counts
  ASSERT_EQ(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE).size(), 1u);
  EXPECT_EQ(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE)[0].value, 1234);
  // The second reply goes to the same object to show that nothing of the first survives: without
  // Content-Length the size becomes 0 rather than staying 1234, an unreadable date gives -1, and
  // range support is withdrawn.
  info.ParseReply("HTTP/1.1 200 OK\r\nLast-Modified: yesterday\r\n\r\n");
  EXPECT_EQ(info.GetRemoteSize(), 0);
  EXPECT_EQ(info.GetRemoteTime(), -1);
  EXPECT_FALSE(info.RangeSupported());
}

class RaceTest : public dltest::EngineTest {
 protected:
  std::string Base(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }
};

const char kHeadReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nAccept-Ranges: bytes\r\n\r\n";

TEST_F(RaceTest, ARefusedAddressLosesToOneThatAnswers) {
  ScriptedServer good([](int fd) {
    ReadHttpRequest(fd);
    SendAll(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\nAccept-Ranges: bytes\r\n\r\n");
  });
  // A port with no listener, so connecting to it is refused. It comes first in the set and is also
  // the one in the object's URL, which shows that neither gives it preference.
  const uint16_t refused = localservers::FreePort();
  auto set = dltest::ServerSet({Base(refused) + "/", Base(good.port()) + "/"}, "f.bin");
  // Servers that do not resolve are left out of the set; with fewer than two there would be no
  // race to test.
  ASSERT_EQ(set.servers.size(), 2u);
  CDownloadModule module(&set);
  CHttpDownloadObject info;
  info.SetModule(&module);
  info.SetURL((Base(refused) + "/f.bin").c_str(), nullptr, 0);
  ASSERT_TRUE(info.QueryRemoteInfo());
  EXPECT_EQ(info.GetHost(), "127.0.0.1");
  // The winner's address replaces the one from the URL, so later requests of this object go to the
  // server that answered.
  EXPECT_EQ(info.GetPort(), good.port());
  EXPECT_EQ(info.GetRemoteSize(), 10);
}

TEST_F(RaceTest, RedirectionsLoseAndWhenAllLoseTheRequestFailsAtOnce) {
  ScriptedServer moved([](int fd) {
    ReadHttpRequest(fd);
    SendAll(fd, "HTTP/1.1 301 Moved Permanently\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n");
  });
  ScriptedServer missing([](int fd) {
    ReadHttpRequest(fd);
    SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  // Longer than the 800 ms allowed below: a query that waited for the cleanup would take at least
  // 1200 ms and fail the test.
  Timings().raceCleanupMs = 1200;  // the failure must not wait for the cleanup
  auto set = dltest::ServerSet({Base(moved.port()) + "/", Base(missing.port()) + "/"}, "f.bin");
  CDownloadModule module(&set);
  CHttpDownloadObject info;
  info.SetModule(&module);
  info.SetURL((Base(moved.port()) + "/f.bin").c_str(), nullptr, 0);
  const uint32_t start = plat::sock::TickCount();
  EXPECT_FALSE(info.QueryRemoteInfo());
  // Unsigned subtraction gives the right elapsed time even when the tick counter wraps to 0
  // between the two readings.
  EXPECT_LT(plat::sock::TickCount() - start, 800u);
  // The query returned ahead of the cleanup, so the rest of the race is waited for here, before
  // the module and the set leave scope.
  WaitForServerRaces(10000);
}

TEST_F(RaceTest, AReplyHeaderPastItsBoundLoses) {
  // A 200 header of 1 MB, and one just inside the bound: only the second wins.
  for (const size_t pad : {size_t{1} << 20, size_t{16000}}) {
    ScriptedServer huge([pad](int fd) {
      ReadHttpRequest(fd);
      SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Pad: " + std::string(pad, 'a') + "\r\n\r\n");
      char c;
      // Keeps the connection open until the client closes it, so the outcome depends on the
      // header's size and not on an early close.
      while (recv(fd, &c, 1, 0) > 0) {
      }
    });
    auto set = dltest::ServerSet({Base(huge.port()) + "/"}, "f.bin");
    CDownloadModule module(&set);
    CHttpDownloadObject info;
    info.SetModule(&module);
    info.SetURL((Base(huge.port()) + "/f.bin").c_str(), nullptr, 0);
    // The text around the padding is 48 bytes, so the smaller header has 16048 bytes and stays
    // below 16384, while the 1 MB one goes far past it.
    EXPECT_EQ(info.QueryRemoteInfo(), pad < 16384) << pad;
    WaitForServerRaces(10000);
  }
}

TEST_F(RaceTest, NoServersNoRace) {
  DownloadServerSet set;
  CDownloadModule module(&set);
  CHttpDownloadObject info;
  info.SetModule(&module);
  info.SetURL("http://127.0.0.1/f.bin", nullptr, 0);
  // The race takes its addresses from the module's server set; with an empty set, the host in the
  // object's URL is not enough for a query to succeed.
  EXPECT_FALSE(info.QueryRemoteInfo());
}

TEST_F(RaceTest, AHeaderSplitAcrossSegmentsIsRecognised) {
  ScriptedServer split([](int fd) {
    ReadHttpRequest(fd);
    // Cuts the closing CR LF CR LF after its third byte. The end is found only if the search
    // covers bytes from both receives, not just the newest ones.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nAccept-Ranges: bytes\r\n\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SendAll(fd, "\n");
    char c;
    // The connection stays open after the last byte, so the client cannot take a close as the end
    // of the header.
    while (recv(fd, &c, 1, 0) > 0) {
    }
  });
  auto set = dltest::ServerSet({Base(split.port()) + "/"}, "f.bin");
  CDownloadModule module(&set);
  CHttpDownloadObject info;
  info.SetModule(&module);
  info.SetURL((Base(split.port()) + "/f.bin").c_str(), nullptr, 0);
  EXPECT_TRUE(info.QueryRemoteInfo());
  EXPECT_EQ(info.GetRemoteSize(), 10);
}

TEST_F(RaceTest, StoppingTheObjectEndsTheRace) {
  ScriptedServer stall([](int fd) {
    // Reads the request but never answers, so the race can neither be won nor lost by a reply.
    char c;
    while (recv(fd, &c, 1, 0) > 0) {
    }
  });
  auto set = dltest::ServerSet({Base(stall.port()) + "/"}, "f.bin");
  CDownloadModule module(&set);
  CHttpDownloadObject info;
  info.SetModule(&module);
  info.SetURL((Base(stall.port()) + "/f.bin").c_str(), nullptr, 0);
  // QueryWithRetry blocks the test's own thread, so Stop has to come from a second one, after 100
  // ms in which the race gets under way.
  std::thread stopper([&info]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info.Stop();
  });
  const uint32_t start = plat::sock::TickCount();
  EXPECT_FALSE(info.QueryWithRetry());
  // The fixture lets a silent receive last about 2 seconds, so returning within 1.5 seconds is the
  // work of Stop, which must also prevent another try.
  EXPECT_LT(plat::sock::TickCount() - start, 1500u);
  // The thread holds a reference to info and must end before info is destroyed.
  stopper.join();
}

// A whole one-object download against a scripted server.
int Fetch(ScriptedServer& server, const std::string& folder, int threads, dltest::EventRecorder* events) {
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  auto set = dltest::ServerSet({base + "/"}, "f.bin");
  return dltest::RunDownload(set, base + "/f.bin", folder, threads, false, events, 20000);
}

std::string Body(size_t n) {
  std::string s(n, 0);
  // The letters repeat every 26 bytes, so data written at a wrong offset shows up unless the shift
  // is a multiple of 26. Byte 100000, for example, is 'e', since 100000 % 26 = 4.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Answers HEAD with the size and GET with the asked range (or a fault), and
// `surplus` bytes of '#' after the range.
void ServeRanges(int fd, const std::string& body, bool closeMidBody, bool ignoreRange, size_t surplus = 0) {
  const std::string request = ReadHttpRequest(fd);
  if (request.rfind("HEAD", 0) == 0) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nAccept-Ranges: bytes\r\n\r\n");
    return;
  }
  // Both ends are inclusive, and without a Range line they cover the whole body. The body must not
  // be empty, because size() - 1 would wrap around.
  size_t from = 0, to = body.size() - 1;
  size_t r = request.find("Range: bytes=");
  if (r != std::string::npos) sscanf(request.c_str() + r, "Range: bytes=%zu-%zu", &from, &to);
  if (ignoreRange) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return;
  }
  std::string part = body.substr(from, to - from + 1);
  // Halves the bytes but not the Content-Length sent below, so the client can tell that the body
  // was cut short.
  if (closeMidBody) part = part.substr(0, part.size() / 2);
  SendAll(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                  std::to_string(body.size()) + "\r\nContent-Length: " + std::to_string(to - from + 1) + "\r\n\r\n" + part +
                  std::string(surplus, '#'));
}

TEST_F(RaceTest, AConnectionClosedMidBodyFailsAndKeepsWhatArrived) {
  const std::string body = Body(200000);
  ScriptedServer server([&body](int fd) { ServeRanges(fd, body, true, false); });
  dltest::EventRecorder events;
  // Every answer stops halfway through what was asked, so resuming does not complete a range: of
  // 100000 bytes 50000 arrive, then 25000 of the remaining 50000, and so on until the attempts are
  // used up.
  EXPECT_EQ(Fetch(server, "mid", 2, &events), ENUM_DOWNLOAD_RESULT_FAILED);
  // Each object saw its bytes written before the close, and the second
  // attempt started from there.
  for (int id = 0; id < 2; ++id) {
    auto done = events.Of(DOWNLOAD_EVENT_TASK_DONE, id);
    ASSERT_FALSE(done.empty());
    EXPECT_GT(done.back().value, 0);
  }
}

TEST_F(RaceTest, AWholeFileAnswerToALaterRangeFailsTheAttempt) {
  const std::string body = Body(200000);
  ScriptedServer server([&body](int fd) { ServeRanges(fd, body, false, true); });
  dltest::EventRecorder events;
  EXPECT_EQ(Fetch(server, "whole", 2, &events), ENUM_DOWNLOAD_RESULT_FAILED);
  // The object whose range starts at 0 could use the whole file; the other never wrote.
  auto second = events.Of(DOWNLOAD_EVENT_TASK_DONE, 1);
  // The second object asked for bytes from the middle; writing an answer that begins at byte 0
  // there would corrupt the file. The loop also accepts that no done event came at all.
  for (const auto& e : second) EXPECT_EQ(e.value, 0);
  struct stat st {};
  const std::string temp = dir_.path() + "/whole/f.bin.~dl~";
  // A failed download leaves its data under the temporary name, so that file is the one to
  // inspect.
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  std::ifstream in(temp, std::ios::binary);
  std::string head(50000, 0);
  // The first 50000 bytes lie within the first object's half, the part that a whole-file answer
  // can fill correctly.
  in.read(head.data(), head.size());
  EXPECT_EQ(head, body.substr(0, 50000));
}

TEST_F(RaceTest, BytesSentPastTheRangeAreNeverWritten) {
  // The server sends more than each range; the surplus arrives together
  // with the range's last bytes.
  const std::string body = Body(200000);
  ScriptedServer server([&body](int fd) { ServeRanges(fd, body, false, false, 3000); });
  dltest::EventRecorder events;
  ASSERT_EQ(Fetch(server, "extra", 2, &events), ENUM_DOWNLOAD_RESULT_SUCCESS);
  for (int id = 0; id < 2; ++id) {
    // Each of the two ranges is 100000 bytes long. A count of up to 103000 would mean the surplus
    // was taken in, and for the first object it would land on the start of the second one's half.
    for (const auto& e : events.Of(DOWNLOAD_EVENT_TASK_DONE, id)) EXPECT_LE(e.value, 100000);
  }
  std::ifstream in(dir_.path() + "/extra/f.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares inside EXPECT_TRUE, so a mismatch does not print two strings of 200000 bytes.
  EXPECT_TRUE(got == body);
}

TEST_F(RaceTest, AReplyWithoutContentLengthEndsAsFailed) {
  ScriptedServer server([](int fd) {
    ReadHttpRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n\r\n");
  });
  dltest::EventRecorder events;
  EXPECT_EQ(Fetch(server, "nolen", 3, &events), ENUM_DOWNLOAD_RESULT_FAILED);
  ASSERT_FALSE(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE).empty());
  // A missing Content-Length is reported as size 0: the event is still raised, and the download
  // then ends as failed instead of waiting for a length.
  EXPECT_EQ(events.Of(DOWNLOAD_EVENT_REMOTE_SIZE)[0].value, 0);
}

TEST_F(RaceTest, ATaskAlreadyDoneSucceedsWithoutConnecting) {
  DownloadServerSet set;
  CDownloadModule module(&set);
  TestObject o;
  o.SetModule(&module);
  o.SetURL("http://127.0.0.1:9/f.bin", nullptr, 0);
  // Done equals length, so nothing is left to fetch. The server set is empty as well, which leaves
  // no address to race for.
  o.SetTask(0, 100, 100);
  EXPECT_TRUE(o.OpenTransfer());
  // OpenTransfer has to set the result itself here, since no receive loop follows that could do
  // so.
  EXPECT_TRUE(o.GetResult());
}

}  // namespace
