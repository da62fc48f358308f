// The friends' level-up notices (64/102) and congratulations (64/104) that
// wait for the player: the HUD's "frindup" button shows while some wait,
// and a click opens them one by one (Pump); agreeing to a level-up notice
// sends the congratulation.
#pragma once
#include <cstdint>

struct PtrArray;
class MsgBox;

struct FriendNotice {
  int32_t friendId;
  char friendName[20];
  int32_t level;    // the friend's new level (kind 0)
  uint32_t expiry;  // the clock's milliseconds after which it is dropped; 0 never
  int32_t kind;     // 0 level-up (ask to congratulate), 1 congratulated
  char* text;       // owned
};

class FriendNoticeQueue {
 public:
  static FriendNoticeQueue* Create();
  static void Free(FriendNoticeQueue* queue);  // also the queued notices and the box

  // At most 19 bytes of the name are read (it need not end in a zero).
  void Add(int32_t friendId, const char* name, int32_t level, int32_t kind);
  // Once a frame: drops expired notices, answers the box, shows or hides
  // the HUD's button.
  void Update();
  // 64/103 {friend id} for kind 0, 64/105 for kind 1, nothing otherwise.
  void SendReply(const FriendNotice* notice);
  // Shows the next live notice in a box (the HUD button's click).
  void Pump();

  int Count() const;
  const FriendNotice* At(int index) const;
  const FriendNotice* shown() const { return shown_; }
  MsgBox* box() const { return box_; }

 private:
  FriendNoticeQueue() = default;
  PtrArray* notices_ = nullptr;  // FriendNotice*, oldest first
  FriendNotice* shown_ = nullptr;  // owned once taken from the list
  MsgBox* box_ = nullptr;
};
