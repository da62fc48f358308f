// The UDP client's datagram reader: any received datagram, read field by
// field into records.
// fuzz-links: client_net
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/src/net/UDPClient.h"
#include "client/src/net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UDPClient client;
  PeerInfo sender;
  std::strcpy(sender.ip, "127.0.0.1");
  sender.port = 7001;
  for (int main = 0; main < 256; ++main) client.addPeer(sender, static_cast<uint8_t>(main));
  // A probe went to the sender, so its 1/4 replies are read as well.
  uint8_t probe[kFrameHeaderSize + 17 + 2] = {};
  WriteFrameHeader(probe, 17, 1, 4);
  client.sendPacket(sender, probe, true);
  size_t at = 0;
  while (at < size) {
    long used = client.ParseDatagram(sender, data + at, size - at);
    at += used > 0 ? static_cast<size_t>(used) : 1;
  }
  for (uint8_t* r; (r = client.popPacket()) || (r = client.popPacket2());) {
    const uint8_t* f = r + kUdpRecordFrameOffset;
    volatile uint8_t last = f[FrameSize(f) - 1];
    (void)last;
    std::free(r);
  }
  return 0;
}
