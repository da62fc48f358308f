/*
 * Drives a reconnect as a state machine that GetState polls. Start makes sure there is a client
 * and enters kConnecting; Advance raises the state by one and does the new state's entry work,
 * such as starting the connect thread or sending a request, while Step looks for the answer and
 * calls Advance or OnFailure. The connect runs on a worker thread that reports through an atomic
 * result. A failure worth retrying parks the machine in kRetryDue, and the next poll starts over.
 */
#include "client/src/net/Reconnector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"

Reconnector* g_reconnector = nullptr;

namespace {
void Wipe(char* p, size_t n) {
  // Stores through a volatile pointer are not dropped as dead when the buffer is never read again.
  volatile char* v = p;
  for (size_t i = 0; i < n; ++i) v[i] = 0;
}
// The connect thread's outcome, read by the main thread in state 1.
enum ConnectResult { kPending = 0, kConnected = 1, kFailed = 2 };
std::atomic<int> g_connectResult{kPending};
}  // namespace

const ReconnectLineStep::Ops Reconnector::kLineOps = {&Reconnector::RunLineStep, &Reconnector::AwaitLineGreeting};

Reconnector::Reconnector() { g_reconnector = this; }

Reconnector::~Reconnector() {
  // The connect thread uses client_ and line_, so it must have ended before the client is
  // released.
  JoinThread();
  ForgetPassword();
  if (client_ && INetClientMgr::getInstancePtr()) INetClientMgr::getInstance().releaseTCPClient(client_);
  client_ = nullptr;
  if (queue_ && hooks_.freeQueue) hooks_.freeQueue(queue_);
  if (g_reconnector == this) g_reconnector = nullptr;
}

void Reconnector::SetLine(const char* ip, uint16_t port) { line_.SetLine(ip, port); }

void Reconnector::RunLineStep(ReconnectLineStep* step, Reconnector* owner) { step->AwaitGreeting(owner); }

void Reconnector::AwaitLineGreeting(ReconnectLineStep*, Reconnector* owner) {
  ITCPClient* client = owner->client_;
  if (!client->isConnected()) {
    owner->OnFailure(true);
    return;
  }
  if (uint8_t* f = owner->PopUntil(1, 0)) {
    // The first two bytes of the greeting's body become the client's key. It is set before
    // Advance, which sends the relogin straight away.
    if (FrameLength(f) >= 2) client->setKey(GetU16(FrameBody(f)));
    std::free(f);
    owner->Advance();
  }
}

void Reconnector::SetAccount(const char* account, const char* password) {
  std::snprintf(account_, sizeof account_, "%s", account ? account : "");
  // snprintf stops at the terminator, so without the wipe a shorter password would leave the tail
  // of a longer old one in the buffer.
  Wipe(password_, sizeof password_);
  std::snprintf(password_, sizeof password_, "%s", password ? password : "");
}

void Reconnector::SetCharacter(uint32_t accountId, uint32_t characterId) {
  accountId_ = accountId;
  characterId_ = characterId;
}

void Reconnector::ForgetPassword() { Wipe(password_, sizeof password_); }

void Reconnector::ShowTip(const char* name, bool fade) {
  if (hooks_.showTip) hooks_.showTip(name, fade);
}

void Reconnector::JoinThread() {
  if (thread_.joinable()) thread_.join();
}

void Reconnector::Start() {
  ShowTip("reconnect_ing", false);
  if (!client_) {
    if (!INetClientMgr::getInstancePtr()) return;
    client_ = INetClientMgr::getInstance().createTCPClient();
    if (!client_) return;
  }
  state_ = kIdle;
  Advance();
}

void Reconnector::ConnectThread() {
  std::lock_guard<std::mutex> hold(lock_);
  int32_t port = line_.port();
  // A port outside 1 to 65535 counts as a failed connect without an attempt, so the cast never
  // cuts off bits.
  bool connected = port > 0 && port <= 0xFFFF && client_->connect(line_.address(), static_cast<uint16_t>(port)) == 0;
  g_connectResult = connected ? kConnected : kFailed;
}

void Reconnector::Advance() {
  // The enum order is the sequence itself: Start sets kIdle (0) so that this gives kConnecting
  // (1). The timestamp restarts with each state, so the time limit applies to a single wait and
  // not to the whole reconnect.
  int state = state_.load() + 1;
  state_ = state;
  stateSince_ = plat::TimeGetTime();
  switch (state) {
    case kConnecting:
      if (line_.HasLine()) {
        // Assigning to a std::thread that is still joinable terminates the program. The result is
        // reset before the new thread starts, so Step cannot read an earlier outcome.
        JoinThread();
        g_connectResult = kPending;
        thread_ = std::thread(&Reconnector::ConnectThread, this);
      } else {
        OnFailure(false);
      }
      break;
    case kAwaitLogin:
      SendRelogin();
      break;
    case kAwaitCharList: {
      uint8_t frame[kSendBufferSize] = {};
      WriteFrameHeader(frame, 0, 64, 4);
      client_->sendPacket(frame, true, true);
      break;
    }
    case kAwaitEntry:
      if (!queue_ && hooks_.makeQueue) queue_ = hooks_.makeQueue(hooks_.worldReset);
      SendEnter();
      break;
    case kReconnected:
      ShowTip("reconnect_ok", true);
      if (queue_ && hooks_.freeQueue) hooks_.freeQueue(queue_);
      queue_ = nullptr;
      break;
    case kGivenUp:
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void Reconnector::SendRelogin() {
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 95, 1, 1);
  uint8_t* body = FrameBody(frame);
  // The account field takes body bytes 0 to 49 and the password field 50 to 69. Copying at most 49
  // and 19 characters into the zeroed frame leaves a terminator in each.
  std::memcpy(body, account_, strnlen(account_, 49));
  std::memcpy(body + 50, password_, strnlen(password_, 19));
  PutU32(body + 70, INetClientMgr::protocolConstant());
  PutU32(body + 86, 0);
  PutU32(body + 90, 0xFFFFFFFFu);
  body[94] = hooks_.settingsByte ? hooks_.settingsByte() : 0;
  client_->sendPacket(frame, true, true);
  // The frame carried the password, so this stack copy is cleared once sendPacket returns.
  Wipe(reinterpret_cast<char*>(frame), sizeof frame);
}

void Reconnector::SendEnter() {
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 9, 64, 0);
  uint8_t* body = FrameBody(frame);
  PutU32(body, accountId_);
  PutU32(body + 4, characterId_);
  body[8] = 3;
  client_->sendPacket(frame, true, true);
}

// The search stops at the match and pops nothing behind it; the caller must free the returned
// frame.
uint8_t* Reconnector::PopUntil(uint8_t main, uint8_t sub1, uint8_t sub2) {
  client_->flipPackets();
  while (uint8_t* f = client_->popPacket()) {
    if (FrameMain(f) == main && (FrameSub(f) == sub1 || FrameSub(f) == sub2)) return f;
    std::free(f);
  }
  return nullptr;
}

// The poll in which the entry succeeds returns kReconnected and the next one returns kIdle, so a
// caller sees success once. kGivenUp, in contrast, is returned until Start or Reset changes it.
int Reconnector::GetState() {
  int state = state_.load();
  if (state == kIdle) return kIdle;
  if (!client_) return kGivenUp;
  Step();
  client_->flush();
  return state_.load();
}

void Reconnector::Step() {
  int state = state_.load();
  // A server that stays silent does not keep the reconnector waiting for ever.
  if (state >= kAwaitGreeting && state <= kAwaitEntry &&
      plat::TimeGetTime() - stateSince_ > kStateTimeLimitMs) {
    // Silence while waiting for the greeting or the login answer is retried; after an accepted
    // login it gives up. The unsigned difference above stays right when the clock wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    OnFailure(state <= kAwaitLogin);
    return;
  }
  switch (state) {
    case kConnecting: {
      int result = g_connectResult.load();
      if (result == kPending) break;
      // The result is the last thing the thread stores, so this join waits only for it to return.
      JoinThread();
      if (result == kConnected) {
        Advance();
      } else {
        OnFailure(false);
      }
      break;
    }
    case kAwaitGreeting:
      line_.Run(this);
      break;
    case kAwaitLogin:
      if (!client_->isConnected()) {
        OnFailure(true);
        break;
      }
      if (uint8_t* f = PopUntil(1, 2)) {
        // Only a first body byte of 9 accepts the login; another value or an empty body is a
        // failure that may be retried.
        bool accepted = FrameLength(f) >= 1 && FrameBody(f)[0] == 9;
        std::free(f);
        if (accepted) {
          Advance();
        } else {
          OnFailure(true);
        }
      }
      break;
    case kAwaitCharList:
      if (!client_->isConnected()) {
        OnFailure(false);
        break;
      }
      if (uint8_t* f = PopUntil(64, 5, 33)) {
        // Two answers end this wait: 64/33 moves on to the entry, 64/5 is a refusal and is not
        // retried.
        bool refused = FrameSub(f) == 5;
        std::free(f);
        if (refused) {
          OnFailure(false);
        } else {
          Advance();
        }
      }
      break;
    case kAwaitEntry:
      if (!client_->isConnected()) {
        OnFailure(false);
        break;
      }
      if (queue_) {
        client_->flipPackets();
        while (uint8_t* f = client_->popPacket()) {
          bool entered = false;
          if (FrameMain(f) == 64 && FrameSub(f) == 43 && hooks_.queuePacket) entered = hooks_.queuePacket(queue_, f);
          std::free(f);
          if (entered) {
            Advance();
            break;
          }
        }
        // Advance frees the queue window and clears queue_ on entry, so the pointer must be tested
        // again here.
        if (queue_ && hooks_.refreshQueue) hooks_.refreshQueue(queue_);
      }
      break;
    case kReconnected:
      state_ = kIdle;
      break;
    case kRetryDue:
      Start();
      break;
    default:
      break;
  }
}

void Reconnector::OnFailure(bool retry) {
  ShowTip("reconnect_fail", true);
  // The state is tested before it is overwritten below, as the queue window is dropped here only
  // when the entry itself failed.
  if (state_.load() == kAwaitEntry && queue_) {
    if (hooks_.freeQueue) hooks_.freeQueue(queue_);
    queue_ = nullptr;
  }
  state_ = kGivenUp;
  if (client_) client_->shutdown();
  // With a limit of 10, ten retryable failures each schedule another attempt; the eleventh stays
  // in kGivenUp and clears the count.
  if (retry && retries_ < kMaxRetries) {
    ++retries_;
    state_ = kRetryDue;
  } else {
    retries_ = 0;
  }
}

// The caller takes over the old client. A new one replaces it at once, or null without a manager,
// in which case Start tries to create it later.
ITCPClient* Reconnector::TakeClient() {
  ITCPClient* taken = client_;
  client_ = INetClientMgr::getInstancePtr() ? INetClientMgr::getInstance().createTCPClient() : nullptr;
  return taken;
}

void Reconnector::Reset() {
  // ConnectThread takes lock_ itself, so joining it with the lock already held could wait for
  // ever.
  JoinThread();
  std::lock_guard<std::mutex> hold(lock_);
  if (client_) client_->shutdown();
  state_ = kIdle;
  retries_ = 0;
  if (queue_ && hooks_.freeQueue) hooks_.freeQueue(queue_);
  queue_ = nullptr;
}
