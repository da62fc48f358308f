// Brings the player back into the game after the game connection is lost,
// without the login screens: a client of its own connects on a worker
// thread, logs in again with the remembered account, asks for the
// character list and enters with the remembered character through a login
// queue window; the game stage then takes its client.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "client/src/net/ReconnectLineStep.h"

class ITCPClient;
class LoginQueueMenu;

class Reconnector {
 public:
  enum State {
    kIdle = 0,
    kConnecting = 1,
    kAwaitGreeting = 2,
    kAwaitLogin = 3,
    kAwaitCharList = 4,
    kAwaitEntry = 5,
    kReconnected = 6,
    kRetryDue = 7,
    kGivenUp = 8,
  };
  static constexpr int kMaxRetries = 10;
  // Every state that waits for the server gives up after this long.
  static constexpr uint32_t kStateTimeLimitMs = 30000;

  // Hooks the game side gives: the tips on screen (posted to the main
  // thread by the caller's own means; the reconnector calls them only from
  // the main thread), the queue window's maker and the world reset.
  struct Hooks {
    void (*showTip)(const char* name, bool fade) = nullptr;
    LoginQueueMenu* (*makeQueue)(void (*done)()) = nullptr;
    void (*freeQueue)(LoginQueueMenu* queue) = nullptr;
    bool (*queuePacket)(LoginQueueMenu* queue, const uint8_t* frame) = nullptr;  // true: entered
    void (*refreshQueue)(LoginQueueMenu* queue) = nullptr;
    void (*worldReset)() = nullptr;
    uint8_t (*settingsByte)() = nullptr;  // the first byte of the settings record
  };

  Reconnector();  // registers itself in g_reconnector
  ~Reconnector();
  void SetHooks(const Hooks& hooks) { hooks_ = hooks; }

  void SetLine(const char* ip, uint16_t port);
  void SetAccount(const char* account, const char* password);
  void SetCharacter(uint32_t accountId, uint32_t characterId);
  void Start();
  int GetState();
  ITCPClient* TakeClient();
  void Reset();
  // Clears the kept password (at exit and on reset).
  void ForgetPassword();

  int retries() const { return retries_; }
  const ReconnectLineStep& line() const { return line_; }
  bool hasPassword() const { return password_[0] != 0; }
  const char* account() const { return account_; }

 private:
  void Advance();
  void Step();
  void OnFailure(bool retry);
  void ConnectThread();
  void JoinThread();
  void SendRelogin();
  void SendEnter();
  void ShowTip(const char* name, bool fade);
  // The line step's operations: running it only waits for the greeting.
  static void RunLineStep(ReconnectLineStep* step, Reconnector* owner);
  static void AwaitLineGreeting(ReconnectLineStep* step, Reconnector* owner);
  static const ReconnectLineStep::Ops kLineOps;
  // The next frame with main/sub, others are freed; null when none is queued.
  uint8_t* PopUntil(uint8_t main, uint8_t sub1, uint8_t sub2 = 0xFF);

  ReconnectLineStep line_{&kLineOps};  // the first step, built before the others
  std::mutex lock_;
  ITCPClient* client_ = nullptr;
  std::atomic<int> state_{0};
  int retries_ = 0;
  uint32_t stateSince_ = 0;
  int timedState_ = -1;
  char account_[50] = {};
  char password_[20] = {};
  uint32_t accountId_ = 0;
  uint32_t characterId_ = 0;
  LoginQueueMenu* queue_ = nullptr;
  std::thread thread_;
  Hooks hooks_;
};
extern Reconnector* g_reconnector;
