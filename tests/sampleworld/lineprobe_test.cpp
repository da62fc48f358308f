// The sample world's server program answers the line list's UDP probe on
// its port + 1 with the line's load, so the lines show it instead of
// "(未开放)".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/gamepeer/GamePeer.h"
#include "tests/support/BuiltProgram.h"

namespace {

TEST(LineProbe, TheWorldServerEchoesTheProbeWithItsLoad) {
  testsupport::TempDir dir;
  // The program on a free port, its "port <n>" line kept in a file.
  dir.Write("world.sh", std::string("#!/bin/sh\nexec ") + GAMEPEER_PROGRAM + " --world 0 >port.txt\n");
  ASSERT_EQ(chmod((dir.path() + "/world.sh").c_str(), 0755), 0);
  testsupport::ChildProcess world(dir.path() + "/world.sh", dir.path(), {});
  ASSERT_TRUE(world.WaitForText("port.txt", "port ", 10000)) << world.Stderr();
  int port = 0;
  ASSERT_EQ(std::sscanf(dir.Read("port.txt").c_str(), "port %d", &port), 1);

  gamepeer::GamePeer probe;
  probe.SetLineLoad(-1);  // the probing side answers nothing itself
  ASSERT_TRUE(probe.StartUdp());
  // {time, 0, line id 1, cycle 3, 0} as the client sends it, scrambled.
  std::vector<uint8_t> body = {0x10, 0x20, 0x30, 0x40, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  // Sent again while unanswered: a datagram may go before the socket is read.
  gamepeer::Frame reply;
  bool answered = false;
  for (int tries = 0; tries < 50 && !answered; ++tries) {
    ASSERT_TRUE(probe.SendDatagram("127.0.0.1", static_cast<uint16_t>(port + 1), 1, 4, body, true));
    answered = probe.WaitForDatagram(1, 4, 200, &reply);
  }
  probe.Stop();
  ASSERT_TRUE(answered) << "no answer on UDP " << port + 1 << world.Stderr();
  ASSERT_GE(reply.body.size(), 17u);
  EXPECT_EQ(reply.body[4], port % 2) << "the line's load";
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 9u}) EXPECT_EQ(reply.body[i], body[i]) << "byte " << i << " echoed";
}

}  // namespace
