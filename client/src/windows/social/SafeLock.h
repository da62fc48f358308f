// The safe lock's state of the local player: which of the four kinds of
// belongings (0 bag, 1 warehouse, 2 pets, 3 ingots) are locked now, and the
// lock choices being edited. It takes the messages of main 145; the windows
// around it (network and login subsystem) answer through the hooks.
#pragma once
#include <cstdint>
#include <string>

class MsgBox;

class SafeLock {
 public:
  struct Hooks {
    void (*askPassword)() = nullptr;        // 145/0: the warehouse password prompt
    void (*askPasswordChange)() = nullptr;  // 145/1: the password change window
    void (*lockStateChanged)() = nullptr;   // 145/2: the safe-lock window's captions
  };
  static void SetHooks(const Hooks& hooks);

  // True for every message of main 145.
  bool OnPacket(const uint8_t* frame);
  // The wanted choices back to the confirmed automatic locks, nothing
  // changed; the locked flags stay as the server last told them.
  void ResetFlags();
  // The automatic lock of kinds 0..3 as the server confirmed it.
  void SetSetting(int kind, uint8_t value);
  uint8_t GetSetting(int kind) const { return kind >= 0 && kind < 4 ? setting[kind] : 0; }
  // The server's answer in a box "提示" (the previous one goes).
  void ShowMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "1天1小时1分钟1秒": each part only when the rest reaches past its unit.
  static std::string FormatDuration(uint32_t seconds);
  static const char* KindName(int kind);
  // Ignored for a kind above 3, a locked kind or an unchanged value.
  void SetWanted(int kind, uint8_t value);
  // 145/4 {u32 kind, byte wanted} for every changed kind.
  void SendChanges();
  bool IsLocked(int kind) const { return kind >= 0 && kind < 4 && locked[kind] != 0; }
  bool IsWanted(int kind) const { return kind >= 0 && kind < 4 && wanted[kind] != 0; }
  bool AnyLocked() const { return locked[0] || locked[1] || locked[2] || locked[3]; }

  uint8_t setting[4] = {};  // the automatic locks
  uint8_t locked[4] = {};
  uint8_t wanted[4] = {};
  uint8_t changed[4] = {};
  MsgBox* box = nullptr;

 private:
  void OnUnlockResult(uint32_t code, uint32_t triesLeft, uint32_t seconds);
};
