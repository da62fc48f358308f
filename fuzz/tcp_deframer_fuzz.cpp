// The TCP deframer and the network-level handling of frames, bundles
// included: any received bytes, cut into frames and queued.
// fuzz-links: client_net
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TCPClient client;
  // The first byte chooses the key: the initial one, or a greeting's.
  if (size > 2 && data[0] & 1) client.setKey(GetU16(data + 1));
  std::vector<uint8_t> bytes(data, data + size);
  // Offered as the socket layer does: in runs, the unconsumed rest first.
  size_t held = 0;
  std::vector<uint8_t> buffer(kSocketRecvBufferSize);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t run = std::min<size_t>(bytes.size() - at, 1 + (bytes[at] % 97) * 37);
    run = std::min(run, buffer.size() - held);
    if (run == 0) break;
    std::memcpy(buffer.data() + held, bytes.data() + at, run);
    at += run;
    held += run;
    size_t used = NetDispatcher::Deframe(&client, buffer.data(), held);
    if (used > held) __builtin_trap();
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
  }
  client.flipPackets();
  while (uint8_t* f = client.popPacket()) {
    // Every queued frame is whole: its size agrees with its length field.
    volatile uint8_t last = f[FrameSize(f) - 1];
    (void)last;
    std::free(f);
  }
  return 0;
}
