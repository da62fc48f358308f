// The mail box and the received-notes list. Kept minimal
// until the mail issue: no mail box or note list exists yet.
#pragma once
#include <cstddef>
#include <cstdint>

class MailBox {
 public:
  static MailBox* Instance();  // none while the mail window has none
  static void Free();
  bool OnPacket(const uint8_t* frame, size_t size);
  // Whether the mail being written carries the item (none while no mail is written).
  static bool IsItemAttached(uint32_t serial);
};

class NoteList {
 public:
  static NoteList* Instance();  // none until the notes window makes it
  static void Destroy();
  static bool rewardIdle;  // the reward window takes no note while busy
  void TakeNote(const uint8_t* payload, size_t size);
  int Count() const;
  const char* Text(int index) const;  // "" past the end
};
