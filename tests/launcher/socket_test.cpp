// The logged socket: replies line by line, passive-mode replies, waits that
// a stop event or another thread ends, and masked secrets in the log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "launcher/download/DownloadTimings.h"
#include "launcher/download/LogSocket.h"
#include "platform/sock/sync.h"
#include "tests/launcher/download_support.h"
#include "tools/localservers/LocalServers.h"

namespace {

class SocketTest : public dltest::EngineTest {};

// Keeps a connection open and silent until the server goes.
void HoldOpen(int fd) {
  char c;
  // Bytes that arrive are dropped; recv gives 0 when the peer closes and -1 on an error, and
  // either ends the loop.
  while (recv(fd, &c, 1, 0) > 0) {
  }
}

// The last two numbers are the port's high and low byte: 19 * 256 + 137 = 5001. Spaces after the
// commas and a missing full stop are accepted, while a reply without parentheses, or with five or
// seven numbers instead of six, is refused.
TEST(PasvTest, ParsePasvReply) {
  struct Case {
    const char* line;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"227 Entering Passive Mode (10,0,0,1,19,137).", true, "10.0.0.1", 5001},
      {"227 Entering Passive Mode (10, 0, 0, 1, 19, 137)", true, "10.0.0.1", 5001},
      {"227 =127,0,0,1,4,1", false, "", 0},
      {"227 (10,0,0,1,19)", false, "", 0},
      {"227 (10,0,0,1,19,137,1)", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(CLogSocket::ParsePasvReply(c.line, &host, &port), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

// A password is replaced up to the line end, and an Authorization header loses its scheme along
// with its credentials; line ends and other headers stay. A user name is not masked.
TEST(MaskTest, PasswordsAndAuthorizationAreMasked) {
  EXPECT_EQ(MaskSecrets("PASS hunter2\r\n"), "PASS  ****\r\n");
  EXPECT_EQ(MaskSecrets("GET / HTTP/1.1\r\nAuthorization: Basic dTpw\r\nHost: h\r\n"),
            "GET / HTTP/1.1\r\nAuthorization: ****\r\nHost: h\r\n");
  EXPECT_EQ(MaskSecrets("USER bob\r\n"), "USER bob\r\n");
}

TEST_F(SocketTest, RepliesAreTakenOneLineAtATime) {
  localservers::ScriptedServer server([](int fd) {
    localservers::SendAll(fd, "220-Welcome\r\n220 Ready\r\n");
    // Waiting for the client's line holds back the second batch until USER has been sent. The
    // second ReadLine keeps the connection open, so that the last ReadReply finds nothing to read
    // rather than a close.
    localservers::ReadLine(fd);
    localservers::SendAll(fd, "530 Not logged in\r\nhello\r\n");
    localservers::ReadLine(fd);
  });
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  std::string line;
  EXPECT_EQ(socket.ReadReply(&line, true), 220);
  EXPECT_EQ(line, "220-Welcome");
  EXPECT_EQ(socket.ReadReply(&line, true), 220);
  EXPECT_EQ(line, "220 Ready");
  ASSERT_TRUE(socket.SendText("USER %s\r\n", "x"));
  EXPECT_TRUE(socket.ExpectReply(530, &line));
  EXPECT_EQ(socket.ReadReply(&line, true), 0);  // a line without a leading digit
  EXPECT_EQ(line, "hello");
  EXPECT_EQ(socket.ReadReply(&line, false), 0);  // nothing more yet
}

TEST_F(SocketTest, APercentSignIsSentUnchanged) {
  std::string got;
  localservers::ScriptedServer server([&got](int fd) { got = localservers::ReadLine(fd); });
  {
    CLogSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
    // Taken as a format, %s and %n would use arguments that were not passed; SendString has to
    // send the text as it is, unlike SendText, which fills in its format.
    ASSERT_TRUE(socket.SendString("GET /a%20b%s%n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(got, "GET /a%20b%s%n");
}

TEST_F(SocketTest, ASilentPeerEndsAWaitingReceiveAfterTheAttempts) {
  localservers::ScriptedServer server([](int fd) { HoldOpen(fd); });
  Timings().receiveAttempts = 20;  // 20 x 25 ms
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  char buffer[16];
  const uint32_t start = plat::sock::TickCount();
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, true), -1);
  const uint32_t spent = plat::sock::TickCount() - start;
  // Twenty slices of 25 ms make 500 ms; the bounds leave room on both sides. The unsigned
  // subtraction stays right even if the tick count wraps between the two readings.
  EXPECT_GE(spent, 400u);
  EXPECT_LT(spent, 1400u);
  EXPECT_FALSE(socket.IsConnected());
  EXPECT_EQ(socket.Receive(nullptr, 4, true), -1);
}

TEST_F(SocketTest, AClosedPeerReadsAsZero) {
  // The handler returns at once, which closes the connection: that reads as 0, where a silent peer
  // gives -1.
  localservers::ScriptedServer server([](int fd) {});
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  char buffer[16];
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, true), 0);
}

TEST_F(SocketTest, ARefusedConnectFails) {
  CLogSocket socket;
  EXPECT_FALSE(socket.Connect("127.0.0.1", localservers::FreePort()));
  EXPECT_FALSE(socket.Connect("", 80));
  EXPECT_FALSE(socket.Connect("127.0.0.1", 0));
}

TEST_F(SocketTest, TheStopEventEndsAWaitingConnect) {
  // A listener that never accepts, its backlog filled: a further connect waits.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, because a connect that finds the backlog full would otherwise hang the test
    // itself here.
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    fillers.push_back(f);
  }
  plat::sock::Event stop;
  // From here on the name socket means this object and hides the system's socket(), so the raw
  // descriptors have to be made above.
  CLogSocket socket;
  socket.SetStopEvent(&stop);
  std::atomic<uint32_t> setAt{0};
  std::thread setter([&stop, &setAt]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Noted before the event is set, so a connect ended by the event cannot return at an earlier
    // tick.
    setAt = plat::sock::TickCount();
    stop.Set();
  });
  EXPECT_FALSE(socket.Connect("127.0.0.1", ntohs(sa.sin_port)));
  const uint32_t end = plat::sock::TickCount();
  // Joined before the ASSERT below: leaving the test with a joinable thread would terminate the
  // program. After the join setAt is written in any case, so a connect that returned too early
  // shows as end below setAt.
  setter.join();
  // It waited for the event, and the event ended it (not the system's own
  // connect limit of a minute or more); the bound leaves room for a loaded machine.
  ASSERT_NE(setAt.load(), 0u);
  EXPECT_GE(end, setAt.load());
  EXPECT_LT(end - setAt.load(), 10000u);
  for (int f : fillers) close(f);
  close(listener);
}

TEST_F(SocketTest, AnotherThreadCancelsAWaitingReceive) {
  localservers::ScriptedServer server([](int fd) { HoldOpen(fd); });
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  std::thread canceller([&socket]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket.CancelBlockingCall();
  });
  char buffer[16];
  const uint32_t start = plat::sock::TickCount();
  // The cancel has to wake a receive that is already waiting; the result is -1, as after a
  // time-out, not the 0 of a close.
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, true), -1);
  EXPECT_LT(plat::sock::TickCount() - start, 1000u);
  canceller.join();
}

TEST_F(SocketTest, BytesReadAheadStayWithTheSocketObject) {
  std::string sent(10000, 0);
  // i * 7 alone repeats every 256 bytes; adding i / 256 makes byte 256 a 1 where byte 0 is 0, so a
  // block lost or given twice shows up.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 256);
  localservers::ScriptedServer server([&sent](int fd) { localservers::SendAll(fd, sent); });
  auto socket = std::make_unique<CLogSocket>();
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // every byte has arrived
  char buffer[4096];
  ASSERT_EQ(socket->Receive(buffer, 100, true), 100);
  EXPECT_EQ(socket->Buffered(), 9900);  // one system call took them all
  // Handed to another owner on another thread, the socket gives the rest
  // in order, at most the size asked each time, then the close.
  std::string got(buffer, 100);
  // The closure takes ownership, so the buffered bytes have to travel with the object and not with
  // the thread that read them. In full pieces the 9900 bytes come as 3000, 3000, 3000 and 900.
  std::thread other([&got, owned = std::move(socket)]() {
    char piece[3000];
    long n;
    while ((n = owned->Receive(piece, sizeof piece, true)) > 0) {
      EXPECT_LE(n, 3000);
      got.append(piece, static_cast<size_t>(n));
    }
    EXPECT_EQ(n, 0);
  });
  other.join();
  EXPECT_EQ(got, sent);
}

TEST_F(SocketTest, ADisconnectDropsTheBytesReadAhead) {
  localservers::ScriptedServer server([](int fd) {
    localservers::SendAll(fd, std::string(5000, 'x'));
    HoldOpen(fd);
  });
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  char buffer[16];
  ASSERT_EQ(socket.Receive(buffer, sizeof buffer, true), 16);
  EXPECT_GT(socket.Buffered(), 0);
  // Up to 4984 of the 5000 bytes are still held here; after the disconnect a receive gives -1
  // instead of handing out old data.
  socket.Disconnect();
  EXPECT_EQ(socket.Buffered(), 0);
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, false), -1);
}

TEST_F(SocketTest, AWaitForMoreBytesStillTakesATrickleWithinASlice) {
  localservers::ScriptedServer server([](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    localservers::SendAll(fd, "0123456789");
    HoldOpen(fd);
  });
  CLogSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  // More bytes are announced than will come. The receive has to hand over the ten that arrive
  // instead of holding out for the rest, and HoldOpen makes sure that no close ended the wait.
  socket.SetExpected(CLogSocket::kReadAhead);
  char buffer[4096];
  const uint32_t start = plat::sock::TickCount();
  ASSERT_EQ(socket.Receive(buffer, sizeof buffer, true), 10);
  EXPECT_LT(plat::sock::TickCount() - start, 500u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

}  // namespace
