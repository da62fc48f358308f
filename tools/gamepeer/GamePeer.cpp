/*
 * Plays the server towards a game client, over TCP and optionally UDP. An accept thread keeps one
 * client at a time and a read thread cuts its bytes into frames, which are stored for waiting
 * callers and then answered by rules and a hook. Outgoing frames run from Send, which adds the
 * hero's stance, through SendFrame, which lets the book see them, to SendRaw. lock_ guards
 * received frames and rules, stanceLock_ the stance, and sendLock_ the socket writes. RunScript
 * drives the same calls from text.
 */
#include "tools/gamepeer/GamePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "client/src/core/checksum.h"
#include "client/src/net/protocol.h"
#include "platform/net/socket.h"
#include "tools/formats/pack/LzssEncoder.h"
#include "tools/gamepeer/NpcStance.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {

constexpr size_t kUdpDatagramMax = 307200;

// The length field has 16 bits, so a body must not exceed 65535 bytes. kFrameOverhead covers the
// header and the two-byte trailer behind the body.
std::vector<uint8_t> BuildFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, uint16_t key,
                                bool scramble, uint16_t keyField) {
  std::vector<uint8_t> f(body.size() + kFrameOverhead);
  WriteFrameHeader(f.data(), static_cast<uint16_t>(body.size()), main, sub);
  if (!body.empty()) std::memcpy(f.data() + kFrameHeaderSize, body.data(), body.size());
  SealFrame(f.data(), key, keyField, scramble);
  return f;
}

std::vector<uint8_t> BuildBundleBody(const std::vector<uint8_t>& frames) {
  std::vector<uint8_t> packed = LzssEncode(frames.data(), frames.size());
  std::vector<uint8_t> body(2 + packed.size());
  // The size before packing goes in front of the packed bytes. It has 16 bits, so the joined
  // frames may come to 65535 bytes at most.
  PutU16(body.data(), static_cast<uint16_t>(frames.size()));
  if (!packed.empty()) std::memcpy(body.data() + 2, packed.data(), packed.size());
  return body;
}

std::vector<uint8_t> BuildDatagram(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> d(6 + frame.size());
  PutU16(d.data(), kFrameTag);
  PutU16(d.data() + 2, static_cast<uint16_t>(frame.size()));
  // The checksum covers the frame exactly as passed in, so any scrambling must be done before this
  // call. UdpLoop checks in the matching order.
  PutU16(d.data() + 4, Crc16(frame.data(), frame.size()));
  std::memcpy(d.data() + 6, frame.data(), frame.size());
  return d;
}

GamePeer::GamePeer() : key_(kInitialKey) {}
// The threads use this object, and destroying a std::thread that is still joinable ends the
// program, so they are stopped and joined here.
GamePeer::~GamePeer() { Stop(); }

bool GamePeer::Start(uint16_t port, const char* address) {
  port_ = port;
  listen_ = plat::net::ListenTcpOn(address, &port_);
  if (listen_ < 0) return false;
  // Set before the thread starts, since AcceptLoop leaves as soon as it sees this false.
  running_ = true;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void GamePeer::Stop() {
  // The exchange lets one call do the work and makes later ones return at once, so the destructor
  // may follow an explicit Stop.
  if (!running_.exchange(false)) return;
  CloseConnection();
  // The accept thread is joined before the read thread because it is the one that starts read
  // threads. The listening socket is closed only when nobody polls it any more.
  if (acceptThread_.joinable()) acceptThread_.join();
  if (readThread_.joinable()) readThread_.join();
  close(listen_);
  listen_ = -1;
  if (udpThread_.joinable()) udpThread_.join();
  if (udp_ >= 0) close(udp_);
  udp_ = -1;
}

bool GamePeer::StartUdp(uint16_t port) {
  udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // Bound to loopback, so only programs on the same machine can reach it.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (udp_ < 0 || bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  // Asks the socket for its port, which gives the real number when port 0 left the choice to the
  // system.
  udpPort_ = plat::net::LocalPort(udp_);
  running_ = true;
  udpThread_ = std::thread([this] { UdpLoop(); });
  return true;
}

void GamePeer::UdpLoop() {
  std::vector<uint8_t> buf(kUdpDatagramMax);
  while (running_) {
    // The short wait lets the loop look at running_ again about every 50 ms, which bounds how long
    // Stop waits for it.
    if (!plat::net::WaitReadable(udp_, 50)) continue;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    long n = plat::net::RecvFrom(udp_, buf.data(), buf.size(), &from, &fromPort);
    // The comparison is signed, so a failed receive with a negative count is dropped here together
    // with datagrams too short for envelope and frame.
    if (n < 6 + static_cast<long>(kFrameOverhead) || GetU16(buf.data()) != kFrameTag) continue;
    size_t payload = GetU16(buf.data() + 2);
    // The size comes from the sender, so it is held against the bytes received before any are
    // copied. Extra bytes behind the frame are ignored.
    if (payload + 6 > static_cast<size_t>(n) || payload < kFrameOverhead) continue;
    std::vector<uint8_t> f(buf.begin() + 6, buf.begin() + 6 + payload);
    if (Crc16(f.data(), f.size()) != GetU16(buf.data() + 4)) continue;
    bool scrambled = GetU16(f.data()) == kScrambledTag;
    // The same function scrambles and unscrambles: SendDatagram and the ping reply use it in the
    // other direction.
    if (scrambled) ScrambleUdpFrame(f.data());
    // Datagrams are checked against the initial key, not key_, so a key changed for the TCP side
    // has no effect here.
    if (FrameSize(f.data()) != f.size() || FrameTrailer(f.data()) != kInitialKey) continue;
    Frame fr;
    fr.main = FrameMain(f.data());
    fr.sub = FrameSub(f.data());
    fr.scrambled = scrambled;
    fr.body.assign(f.begin() + kFrameHeaderSize, f.end() - 2);
    {
      std::lock_guard<std::mutex> g(lock_);
      datagrams_.push_back(fr);
    }
    wake_.notify_all();
    // Read once, so the value tested is the value sent. A negative load leaves pings unanswered.
    int load = lineLoad_.load();
    if (fr.main == 1 && fr.sub == 4 && load >= 0 && fr.body.size() >= 17) {
      // The reply is the ping itself with body byte 4 replaced by the load. f is unscrambled by
      // now, so the reply is scrambled whether or not the ping was.
      std::vector<uint8_t> reply = f;
      reply[kFrameHeaderSize + 4] = static_cast<uint8_t>(load);
      ScrambleUdpFrame(reply.data());
      std::vector<uint8_t> d = BuildDatagram(reply);
      plat::net::SendTo(udp_, d.data(), d.size(), from, fromPort);
      ++pingsAnswered_;
    }
  }
}

bool GamePeer::SendDatagram(const std::string& ip, uint16_t port, uint8_t main, uint8_t sub,
                            const std::vector<uint8_t>& body, bool scramble, bool badCrc) {
  std::vector<uint8_t> f(body.size() + kFrameOverhead);
  WriteFrameHeader(f.data(), static_cast<uint16_t>(body.size()), main, sub);
  if (!body.empty()) std::memcpy(f.data() + kFrameHeaderSize, body.data(), body.size());
  // The trailer is written by hand with the initial key, which UdpLoop on another peer would
  // expect. StartUdp must have opened the socket before this is called.
  PutU16(f.data() + kFrameHeaderSize + body.size(), kInitialKey);
  if (scramble) ScrambleUdpFrame(f.data());
  std::vector<uint8_t> d = BuildDatagram(f);
  // Flipping bits in one checksum byte guarantees a mismatch, for testing how a receiver treats
  // damaged datagrams.
  if (badCrc) d[4] ^= 0x5A;
  uint32_t address = 0;
  if (!plat::net::ParseIPv4(ip.c_str(), &address)) return false;
  return plat::net::SendTo(udp_, d.data(), d.size(), address, port) == static_cast<long>(d.size());
}

// A match isn't used up: asking again for the same main and sub returns the same first datagram,
// unlike WaitForFrame.
bool GamePeer::WaitForDatagram(uint8_t main, uint8_t sub, int timeoutMs, Frame* out) {
  std::unique_lock<std::mutex> g(lock_);
  return wake_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
    for (const Frame& f : datagrams_)
      if (f.main == main && f.sub == sub) {
        if (out) *out = f;
        return true;
      }
    return false;
  });
}

std::vector<Frame> GamePeer::ReceivedDatagrams() {
  std::lock_guard<std::mutex> g(lock_);
  return datagrams_;
}

void GamePeer::AcceptLoop() {
  while (running_) {
    int fd = plat::net::AcceptTcp(listen_, 50);
    if (fd < 0) continue;
    // The former client is cut off and its thread joined before readThread_ is assigned again;
    // assigning over a joinable thread would end the program.
    CloseConnection();
    if (readThread_.joinable()) readThread_.join();
    // Set before the read thread starts, because ReadLoop gives up when client_ no longer names
    // its descriptor.
    client_ = fd;
    ++accepted_;
    readThread_ = std::thread([this, fd] { ReadLoop(fd); });
    wake_.notify_all();
  }
}

void GamePeer::CloseConnection() {
  int fd = client_.exchange(-1);
  // Only shut down here, which wakes the reader. ReadLoop does the close, so the descriptor number
  // can't be reused while that thread still reads from it.
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  wake_.notify_all();
}

void GamePeer::ReadLoop(int fd) {
  // Holds bytes of a frame that hasn't fully arrived until later reads complete it.
  std::vector<uint8_t> pending;
  uint8_t buf[65536];
  for (;;) {
    if (!plat::net::WaitReadable(fd, 50)) {
      // Ends the thread on Stop or once its connection has been dropped, even if the client sends
      // nothing more.
      if (!running_ || client_.load() != fd) break;
      continue;
    }
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    pending.insert(pending.end(), buf, buf + n);
    Parse(&pending);
  }
  int expected = fd;
  // Clears client_ only if it still names this descriptor; CloseConnection may have done so
  // already.
  client_.compare_exchange_strong(expected, -1);
  close(fd);
  wake_.notify_all();
}

// The server's side of the deframing: NOOPs, plain and scrambled frames
// whose trailer is the key; anything else is skipped byte by byte.
void GamePeer::Parse(std::vector<uint8_t>* pending) {
  uint8_t* p = pending->data();
  size_t remaining = pending->size();
  while (remaining >= 4) {
    uint16_t tag = remaining >= 2 ? GetU16(p) : 0;
    // NOOPs are tested first and have four bytes, which is why the loop needs at least four to go
    // on.
    if (IsNoop(p)) {
      ++noops_;
      p += 4;
      remaining -= 4;
      continue;
    }
    if ((tag == kFrameTag || tag == kScrambledTag) && remaining >= kFrameOverhead) {
      size_t size = FrameSize(p);
      // The rest of the frame is still to come, so its bytes stay in pending for the next read.
      if (remaining < size) break;
      // Worked on as a copy: if the trailer turns out wrong after unscrambling, the original bytes
      // are still there to be searched one by one.
      std::vector<uint8_t> f(p, p + size);
      bool scrambled = tag == kScrambledTag;
      if (scrambled) UnscrambleFrame(f.data());
      // A frame under the right key but not scrambled is dropped whole and counted, so it doesn't
      // add to the stray bytes.
      if (FrameTrailer(f.data()) == key_.load() && !scrambled && refusePlain_.load()) {
        ++plainRefused_;
        p += size;
        remaining -= size;
        continue;
      }
      if (FrameTrailer(f.data()) == key_.load()) {
        Frame fr;
        fr.main = FrameMain(f.data());
        fr.sub = FrameSub(f.data());
        fr.keyField = FrameKeyField(f.data());
        fr.scrambled = scrambled;
        fr.body.assign(f.begin() + kFrameHeaderSize, f.end() - 2);
        Frame copy = fr;
        // The hero stands before anyone waiting on this frame sees it: what
        // is sent after the wait then finds the stance already ended.
        if (endStanceOnClose_.load()) EndNpcStanceOn(copy);
        {
          std::lock_guard<std::mutex> g(lock_);
          // received_ and taken_ run side by side by index, so both grow under the same lock.
          received_.push_back(std::move(fr));
          taken_.push_back(false);
        }
        wake_.notify_all();
        // Called after the lock is released, since ApplyRules takes lock_ itself. It gets the copy
        // because fr has been moved away.
        ApplyRules(copy);
        p += size;
        remaining -= size;
        continue;
      }
    } else if (tag == kFrameTag || tag == kScrambledTag) {
      break;  // a header not yet whole
    }
    // Reached also by a whole frame with the wrong trailer: stepping one byte at a time finds the
    // next real frame after it.
    ++stray_;
    ++p;
    --remaining;
  }
  pending->erase(pending->begin(), pending->begin() + (pending->size() - remaining));
}

bool GamePeer::WaitConnected(int timeoutMs) {
  std::unique_lock<std::mutex> g(lock_);
  return wake_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return client_.load() >= 0; });
}

bool GamePeer::SendRaw(const std::vector<uint8_t>& bytes) {
  // Held for the whole write, so frames sent from the read thread and from callers don't mix on
  // the wire.
  std::lock_guard<std::mutex> g(sendLock_);
  int fd = client_.load();
  return fd >= 0 && plat::net::SendAll(fd, bytes.data(), bytes.size());
}

// Seals with any key and leaves key_ as it is. The frame goes straight to SendRaw, past the
// stance, the book and the recording.
bool GamePeer::SendUnderKey(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, uint16_t key) {
  return SendRaw(BuildFrame(main, sub, body, key));
}

// With GAMEPEER_FRAME_DIR set, every game frame sent is also written there as
// one file ("<main>_<sub>_<crc>": main, sub, the body's length in two bytes,
// the body): the in-game fuzz harness's corpus comes from a session of the
// sample world recorded this way.
static void RecordSentFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  const char* dir = std::getenv("GAMEPEER_FRAME_DIR");
  if (!dir || !*dir || body.size() > 0xFFFF) return;
  // The length goes low byte first: 300 bytes are written as 2C 01.
  std::vector<uint8_t> record{main, sub, static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)};
  record.insert(record.end(), body.begin(), body.end());
  char path[4096];
  // With the checksum of the record in the name, a repeated identical frame writes the same file
  // again instead of adding one.
  std::snprintf(path, sizeof path, "%s/%u_%u_%08x", dir, main, sub, Crc32Update(0, record.data(), record.size()));
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }
}

bool GamePeer::SendFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, bool scramble) {
  RecordSentFrame(main, sub, body);
  // The book sees the frame before it is sent, and also when no client is connected and the send
  // then fails.
  book_->Observe(this, main, sub, body);
  return SendRaw(BuildFrame(main, sub, body, key_.load(), scramble, scramble ? 0x5A5A : 0));
}

bool GamePeer::Send(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, bool scramble) {
  const uint32_t hero = stanceHero_.load();
  if (!hero) return SendFrame(main, sub, body, scramble);
  // Held over the stance message and the frame itself, so no other Send can slip between them.
  std::lock_guard<std::mutex> g(stanceLock_);
  // A 65/11 frame naming the hero sets its state directly. The id is read low byte first, and
  // heroState_ follows so that later decisions start from what the client was told.
  if (main == 65 && sub == 11 && body.size() >= 5 &&
      (body[0] | body[1] << 8 | body[2] << 16 | static_cast<uint32_t>(body[3]) << 24) == hero)
    heroState_ = body[4];
  // A dead hero takes no service: it keeps lying (the client then closes the window at once).
  if (const uint8_t stance = ServiceStance(main, sub); stance && !IsNpcState(heroState_) && heroState_ != kDeadState)
    SendHeroState(stance);
  const bool sent = SendFrame(main, sub, body, scramble);
  // 74/2 ends the service, so the hero goes back to state 0 after the frame. State 13 is left
  // alone, as in EndNpcStanceOn.
  if (main == 74 && sub == 2 && IsNpcState(heroState_) && heroState_ != 13) SendHeroState(0);
  return sent;
}

// The caller must hold stanceLock_. This goes through SendFrame because Send would lock the same
// mutex again and hang.
void GamePeer::SendHeroState(uint8_t state) {
  PlayerAction a;
  a.id = stanceHero_.load(), a.actionState = state;
  SendFrame(65, 11, PlayerActionBody(a), false);
  heroState_ = state;
}

// A hero id of 0 switches the stance handling off, and Send then passes frames straight on.
void GamePeer::KeepNpcStance(uint32_t heroId, bool endOnClientClose) {
  std::lock_guard<std::mutex> g(stanceLock_);
  stanceHero_ = heroId;
  heroState_ = 0;
  endStanceOnClose_ = endOnClientClose;
}

bool GamePeer::EndNpcStanceOn(const Frame& f) {
  if (!stanceHero_.load() || !EndsService(f)) return false;
  std::lock_guard<std::mutex> g(stanceLock_);
  // Nothing is sent when the hero is in no such state, so a second closing frame has no effect.
  if (!IsNpcState(heroState_) || heroState_ == 13) return false;
  SendHeroState(0);
  return true;
}

uint8_t GamePeer::heroState() {
  std::lock_guard<std::mutex> g(stanceLock_);
  return heroState_;
}

// The frames must already be sealed, as BuildFrame returns them. Send sees only the outer 0/27, so
// the frames inside cause no change of stance.
bool GamePeer::SendBundle(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  return Send(0, 27, BuildBundleBody(all));
}

bool GamePeer::WaitForFrame(uint8_t main, uint8_t sub, int timeoutMs, Frame* out) {
  std::unique_lock<std::mutex> g(lock_);
  bool found = wake_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
    for (size_t i = 0; i < received_.size(); ++i) {
      if (!taken_[i] && received_[i].main == main && received_[i].sub == sub) {
        // Marking the frame as taken makes the next call find the next match: after two equal
        // frames, two calls return one each and a third waits. Received() still lists them all.
        taken_[i] = true;
        if (out) *out = received_[i];
        return true;
      }
    }
    return false;
  });
  return found;
}

bool GamePeer::WaitUntilReceived(const std::function<bool(const std::vector<Frame>&)>& test, int timeoutMs) {
  // The test runs on a copy, without the lock: it may ask the peer itself
  // (Received, Send) without blocking the reading thread or itself.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is fixed once for all rounds, and the test runs at least once even with a timeout
  // of 0.
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    std::vector<Frame> seen = received_;
    g.unlock();
    if (test(seen)) return true;
    g.lock();
    // Frames are only ever added: a longer list is a new arrival.
    if (!wake_.wait_until(g, end, [&] { return received_.size() != seen.size(); })) return false;
  }
}

std::vector<Frame> GamePeer::Received() {
  std::lock_guard<std::mutex> g(lock_);
  return received_;
}

namespace {
// White space is dropped before pairing, so "0 1 23" gives 01 23. Empty text is valid and gives no
// bytes, while an odd number of digits fails.
bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
  std::string digits;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    std::string byte = digits.substr(i, 2);
    long v = std::strtol(byte.c_str(), &end, 16);
    // strtol stops at the first character it can't use, so anything but the end of the pair here
    // means a bad digit.
    if (*end) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}
}  // namespace

void GamePeer::AddRule(uint8_t main, uint8_t sub, uint8_t replyMain, uint8_t replySub,
                       const std::vector<uint8_t>& body) {
  AddRule(main, sub, replyMain, replySub, ReplyTemplate::Literal(body));
}

void GamePeer::AddRule(uint8_t main, uint8_t sub, uint8_t replyMain, uint8_t replySub, const ReplyTemplate& reply) {
  std::lock_guard<std::mutex> g(lock_);
  // Rules add up: several for one main and sub all reply, in the order they were added.
  rules_.push_back({main, sub, replyMain, replySub, reply});
}

void GamePeer::ApplyRules(const Frame& f) {
  // Matches are copied under the lock and sent without it, so a slow send doesn't hold up waiting
  // callers.
  std::vector<Rule> matched;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (const Rule& r : rules_)
      if (r.main == f.main && r.sub == f.sub) matched.push_back(r);
  }
  for (const Rule& r : matched) Send(r.replyMain, r.replySub, r.reply.Build(f.body));
  // Runs on the read thread after the rule replies and without lock_, so it may call Send or
  // Received. Waiting here for a further TCP frame would block the thread that has to deliver it.
  if (hook_) hook_(f);
}

// Runs line by line and stops at the first failure. Commands before it have already taken effect.
bool GamePeer::RunScript(const std::string& script, std::string* error) {
  std::istringstream lines(script);
  std::string line;
  int number = 0;
  std::vector<std::vector<uint8_t>> bundle;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Counts blank and comment lines too, so the number in an error matches the script.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) continue;
    if (cmd == "key") {
      std::string v;
      in >> v;
      SetKey(static_cast<uint16_t>(std::strtoul(v.c_str(), nullptr, 16)));
    } else if (cmd == "wait-connect") {
      // Stays at 5000 when the line gives no time.
      int ms = 5000;
      in >> ms;
      if (!WaitConnected(ms)) return fail("no connection");
    } else if (cmd == "send" || cmd == "send!") {
      // Starting from -1 shows up a missing number, because nothing is then read into it.
      int main = -1, sub = -1;
      in >> main >> sub;
      std::string rest;
      std::getline(in, rest);
      std::vector<uint8_t> body;
      if (main < 0 || sub < 0 || !ParseHex(rest, &body)) return fail("bad send");
      if (!Send(static_cast<uint8_t>(main), static_cast<uint8_t>(sub), body, cmd == "send!")) return fail("send failed");
    } else if (cmd == "bundle") {
      int main = -1, sub = -1;
      in >> main >> sub;
      std::string rest;
      std::getline(in, rest);
      std::vector<uint8_t> body;
      if (main < 0 || sub < 0 || !ParseHex(rest, &body)) return fail("bad bundle");
      // Sealed with the key in force at this line, so a later key command doesn't change frames
      // already gathered.
      bundle.push_back(BuildFrame(static_cast<uint8_t>(main), static_cast<uint8_t>(sub), body, key_.load()));
    } else if (cmd == "send-bundle") {
      if (!SendBundle(bundle)) return fail("send failed");
      bundle.clear();
    } else if (cmd == "raw") {
      std::string rest;
      std::getline(in, rest);
      std::vector<uint8_t> bytes;
      if (!ParseHex(rest, &bytes)) return fail("bad raw");
      // The bytes go out as written, with no header, key or book, which allows broken frames to be
      // sent on purpose.
      if (!SendRaw(bytes)) return fail("send failed");
    } else if (cmd == "expect") {
      int main = -1, sub = -1, ms = 5000;
      in >> main >> sub >> ms;
      // Uses up the frame it finds, so two expect lines for the same main and sub need two frames.
      if (!WaitForFrame(static_cast<uint8_t>(main), static_cast<uint8_t>(sub), ms)) return fail("frame not received");
    } else if (cmd == "sleep") {
      int ms = 0;
      in >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (cmd == "close") {
      CloseConnection();
    } else if (cmd == "on") {
      int main = -1, sub = -1, replyMain = -1, replySub = -1;
      in >> main >> sub >> replyMain >> replySub;
      std::string rest;
      std::getline(in, rest);
      ReplyTemplate reply;
      if (main < 0 || sub < 0 || replyMain < 0 || replySub < 0 || !ParseReplyTemplate(rest, &reply))
        return fail("bad rule");
      AddRule(static_cast<uint8_t>(main), static_cast<uint8_t>(sub), static_cast<uint8_t>(replyMain),
              static_cast<uint8_t>(replySub), reply);
    } else {
      return fail("unknown command " + cmd);
    }
  }
  return true;
}

}  // namespace gamepeer
