// The game connection of a player test: the scripted game server on
// loopback and the client's TCP connection to it as g_tcpClient.
#pragma once
#include <gtest/gtest.h>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/GamePeer.h"

namespace playertest {

class PeerLink {
 public:
  // Call with ASSERT_NO_FATAL_FAILURE.
  void Open() {
    ASSERT_TRUE(peer.Start());
    mgr_ = INetClientMgr::init(kProtocolConstant, nullptr);
    g_tcpClient = mgr_->createTCPClient();
    ASSERT_EQ(g_tcpClient->connect("127.0.0.1", peer.port()), 0);
    ASSERT_TRUE(peer.WaitConnected(2000));
  }
  void Close() {
    if (mgr_) {
      mgr_->releaseTCPClient(g_tcpClient);
      g_tcpClient = nullptr;
      INetClientMgr::uninit();
      mgr_ = nullptr;
    }
    peer.Stop();
  }
  // The next frame main/sub from the client (an empty one after 3 s).
  gamepeer::Frame Next(uint8_t main, uint8_t sub) {
    gamepeer::Frame f;
    EXPECT_TRUE(peer.WaitForFrame(main, sub, 3000, &f)) << int(main) << "/" << int(sub);
    return f;
  }
  // Every frame main/sub the client sent so far.
  int CountSent(uint8_t main, uint8_t sub) {
    int n = 0;
    for (const gamepeer::Frame& f : peer.Received()) n += f.main == main && f.sub == sub;
    return n;
  }

  gamepeer::GamePeer peer;

 private:
  INetClientMgr* mgr_ = nullptr;
};

}  // namespace playertest
