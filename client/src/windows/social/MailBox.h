// The mail box, the received-notes list and the safe lock. Kept minimal
// until the mail issue: no mail box or note list exists yet.
#pragma once
#include <cstddef>
#include <cstdint>

class MailBox {
 public:
  static MailBox* Instance();  // none while the mail window has none
  static void Free();
  bool OnPacket(const uint8_t* frame, size_t size);
};

class NoteList {
 public:
  static NoteList* Instance();  // none until the notes window makes it
  static void Destroy();
  static bool rewardIdle;  // the reward window takes no note while busy
  void TakeNote(const uint8_t* payload, size_t size);
};

class SafeLock {
 public:
  // Main 145 with the character's 20-byte safe-lock record.
  static bool OnPacket(uint8_t record[20], const uint8_t* frame, size_t size);
};
