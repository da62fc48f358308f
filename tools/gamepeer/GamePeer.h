// A scripted game server on loopback (127.0.0.1 unless told): it accepts
// the client's TCP connection, speaks the frame format of
// client/src/net/protocol.h, plays scripts of messages, and records what
// the client sent.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ReactiveRules.h"

namespace gamepeer {

struct Frame {
  uint8_t main = 0;
  uint8_t sub = 0;
  uint16_t keyField = 0;
  bool scrambled = false;
  std::vector<uint8_t> body;
};

// A frame as the server puts it on the wire: header, body, trailer = key;
// scrambled with the shared transform when asked (key field chosen by the caller).
std::vector<uint8_t> BuildFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, uint16_t key,
                                bool scramble = false, uint16_t keyField = 0);
// The body of a bundle 0/27: the unpacked size, then the LZSS data of the bytes.
std::vector<uint8_t> BuildBundleBody(const std::vector<uint8_t>& frames);

// How many of the frames have that main and sub.
inline size_t CountFrames(const std::vector<Frame>& frames, uint8_t main, uint8_t sub) {
  size_t n = 0;
  for (const Frame& f : frames) n += f.main == main && f.sub == sub;
  return n;
}

class GamePeer {
 public:
  GamePeer();
  ~GamePeer();
  GamePeer(const GamePeer&) = delete;
  GamePeer& operator=(const GamePeer&) = delete;

  // Listens on that port (0: a free one) of that local address.
  bool Start(uint16_t port = 0, const char* address = "127.0.0.1");
  void Stop();
  uint16_t port() const { return port_; }

  // The key its frames carry and that the client's frames must carry.
  void SetKey(uint16_t key) { key_ = key; }
  uint16_t key() const { return key_; }

  bool WaitConnected(int timeoutMs);
  bool connected() const { return client_.load() >= 0; }
  // Connections accepted so far (a new one may replace the last at once).
  int connectionCount() const { return accepted_.load(); }
  // Drops the current connection.
  void CloseConnection();

  bool Send(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, bool scramble = false);
  bool SendRaw(const std::vector<uint8_t>& bytes);
  // A frame under the given key, whatever key is current. The greeting goes
  // this way under the initial key once the connection key is set: a client
  // that answers at once is then never read under the old key.
  bool SendUnderKey(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, uint16_t key);
  // A bundle 0/27 of whole frames (as built by BuildFrame), LZSS packed.
  bool SendBundle(const std::vector<std::vector<uint8_t>>& frames);

  // Waits for a frame with main/sub from the client (one not yet taken).
  bool WaitForFrame(uint8_t main, uint8_t sub, int timeoutMs, Frame* out = nullptr);
  std::vector<Frame> Received();
  // Waits until the frames received so far pass the test (woken by each
  // arrival), or the time runs out. The test sees a copy and runs without
  // the peer's lock, so it may call Received or send.
  bool WaitUntilReceived(const std::function<bool(const std::vector<Frame>&)>& test, int timeoutMs);
  int noopCount() const { return noops_.load(); }
  // As a real server: frames that arrive unscrambled (tag 0x1234) are
  // dropped unread and counted.
  void SetRefusePlain(bool refuse) { refusePlain_ = refuse; }
  int plainRefused() const { return plainRefused_.load(); }
  // Bytes received that were neither NOOP nor a frame with the key.
  size_t strayBytes() const { return stray_.load(); }

  // Datagrams: a UDP socket on 127.0.0.1 that records the frames the client
  // sends and answers line pings (1/4) with the line's load, scrambled, as
  // a line does. A load of -1 leaves the pings unanswered.
  bool StartUdp(uint16_t port = 0);  // 0: a free port
  uint16_t udpPort() const { return udpPort_; }
  void SetLineLoad(int load) { lineLoad_ = load; }
  // A datagram with one frame (trailer = UDP key) to address:port; a bad
  // CRC when asked.
  bool SendDatagram(const std::string& ip, uint16_t port, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body,
                    bool scramble = false, bool badCrc = false);
  std::vector<Frame> ReceivedDatagrams();
  // Waits for a datagram with main/sub (any received so far counts).
  bool WaitForDatagram(uint8_t main, uint8_t sub, int timeoutMs, Frame* out = nullptr);
  int pingsAnswered() const { return pingsAnswered_.load(); }

  // Plays a script, one command a line ('#' starts a comment):
  //   key <hex>                        the connection key from now on
  //   wait-connect [ms]
  //   send <main> <sub> [hex body]     a frame; "send!" scrambles it
  //   raw <hex>                        bytes as they stand
  //   bundle <main> <sub> [hex body]   adds a frame to the next bundle
  //   send-bundle                      sends the frames gathered so far as one 0/27
  //   expect <main> <sub> [ms]         waits for that frame from the client
  //   sleep <ms>
  //   close                            drops the connection
  //   on <main> <sub> <rmain> <rsub> [hex body]
  //                                    from now on answers every <main>/<sub>
  //                                    of the client, whenever it comes; the
  //                                    body may copy fields of the request:
  //                                    "{offset:length}" (ReactiveRules.h)
  // Returns false at the first step that fails, with a message in *error.
  bool RunScript(const std::string& script, std::string* error);
  // A standing answer: each frame main/sub from the client is answered with
  // reply main/sub and the body (from the reading thread, as it arrives).
  void AddRule(uint8_t main, uint8_t sub, uint8_t replyMain, uint8_t replySub, const std::vector<uint8_t>& body);
  // The same with a body built from the request's fields.
  void AddRule(uint8_t main, uint8_t sub, uint8_t replyMain, uint8_t replySub, const ReplyTemplate& reply);
  // Called on the reading thread with every frame received (after the
  // rules); set it before the client connects.
  void SetFrameHook(std::function<void(const Frame&)> hook) { hook_ = std::move(hook); }

  // Keeps the hero's stance at NPC services as a server does (NpcStance.h):
  // a message that opens an NPC-service window goes after 65/11 putting the
  // hero into its NPC state when the hero is in none, and the dialog's close
  // (74/2) is followed by 65/11 setting the hero standing. With
  // endOnClientClose the client's word that the service ended
  // (NpcStance.h EndsService) also sets the hero standing, as the frame
  // arrives. A dead hero (state 6) is left lying. Hero 0 stops it.
  void KeepNpcStance(uint32_t heroId, bool endOnClientClose = false);
  // A hero at an NPC service is set standing (65/11 state 0) when the
  // client's frame ends the service. True when it was.
  bool EndNpcStanceOn(const Frame& f);
  // The hero's state as this peer last set it through 65/11.
  uint8_t heroState();
  // The hero's money as this peer last sent it (73/5); -1 before the first.
  // A scene that sells or charges takes its price from here, so the money
  // follows every purchase whichever scene set it last.
  int32_t money() const { return book_->money(); }
  // The hero as this peer has told the client (HeroBook.h): every frame
  // sent goes through it.
  HeroBook& book() { return *book_; }
  const HeroBook& book() const { return *book_; }
  // Files into another peer's book from now on: the lines of one world
  // keep one book of the hero, whichever line he is on. Call before the
  // client connects.
  void ShareBook(HeroBook* book) { book_ = book ? book : &ownBook_; }

 private:
  void AcceptLoop();
  void ReadLoop(int fd);
  void Parse(std::vector<uint8_t>* pending);

  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> client_{-1};
  std::atomic<uint16_t> key_;
  std::atomic<bool> running_{false};
  std::thread acceptThread_;
  std::thread readThread_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<Frame> received_;
  std::vector<bool> taken_;
  std::atomic<int> noops_{0};
  std::atomic<int> accepted_{0};
  std::atomic<size_t> stray_{0};
  std::atomic<bool> refusePlain_{false};
  std::atomic<int> plainRefused_{0};
  std::mutex sendLock_;

  void UdpLoop();
  int udp_ = -1;
  uint16_t udpPort_ = 0;
  std::thread udpThread_;
  std::atomic<int> lineLoad_{0};
  std::atomic<int> pingsAnswered_{0};
  std::vector<Frame> datagrams_;
  struct Rule {
    uint8_t main, sub, replyMain, replySub;
    ReplyTemplate reply;
  };
  std::vector<Rule> rules_;  // under lock_
  std::function<void(const Frame&)> hook_;
  void ApplyRules(const Frame& f);
  bool SendFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, bool scramble);
  void SendHeroState(uint8_t state);  // under stanceLock_
  std::mutex stanceLock_;            // keeps a stance and its message together
  std::atomic<uint32_t> stanceHero_{0};
  std::atomic<bool> endStanceOnClose_{false};
  HeroBook ownBook_;
  HeroBook* book_ = &ownBook_;
  uint8_t heroState_ = 0;  // under stanceLock_
  static constexpr uint8_t kDeadState = 6;
};

// A datagram as it goes on the wire: tag, payload length, CRC-16, the frame.
std::vector<uint8_t> BuildDatagram(const std::vector<uint8_t>& frame);

}  // namespace gamepeer
