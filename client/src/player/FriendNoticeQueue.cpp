/*
 * Holds friend notices from their arrival until the player has dealt with them. Add appends to the
 * list, Pump moves the oldest live notice into shown_ and opens a box for it, and Update later
 * reads the box's result and may reply. The list owns a notice until Pump takes it; from then on
 * shown_ owns it until the next Pump or Free. One box at most is open at a time.
 */
#include "client/src/player/FriendNoticeQueue.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint32_t kLevelUpLifetimeMs = 300000;
constexpr int kNoticeSound = 59;  // of the UI sound list

// The text goes first, since its pointer is stored in the notice.
void FreeNotice(FriendNotice* notice) {
  if (!notice) return;
  MemFree(notice->text);
  MemFree(notice);
}

// Milliseconds from the expiry to now, the clock compared as an unsigned
// difference; only for a notice whose expiry is set.
int32_t SinceExpiry(const FriendNotice* n, uint32_t now) { return static_cast<int32_t>(now - n->expiry); }

Component* FriendButton() {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm("main1") : nullptr;
  return form ? form->GetComponent("frindup") : nullptr;
}

}  // namespace

FriendNoticeQueue* FriendNoticeQueue::Create() {
  auto* queue = new FriendNoticeQueue();
  queue->notices_ = PtrArray::Create();
  return queue;
}

void FriendNoticeQueue::Free(FriendNoticeQueue* queue) {
  if (!queue) return;
  if (queue->notices_) {
    // The array holds bare pointers, so the notices are freed before it. The shown notice has
    // already left the list and is freed separately below.
    for (int i = 0; i < queue->notices_->count; ++i) FreeNotice(static_cast<FriendNotice*>((*queue->notices_)[i]));
    PtrArray::Free(queue->notices_);
  }
  MsgBox::Destroy(queue->box_);
  FreeNotice(queue->shown_);
  delete queue;
}

void FriendNoticeQueue::Add(int32_t friendId, const char* name, int32_t level, int32_t kind) {
  auto* notice = static_cast<FriendNotice*>(MemAlloc(sizeof(FriendNotice)));
  if (!notice) return;
  notice->friendId = friendId;
  // The name may come straight from a message's 20-byte field: read no further.
  size_t length = name ? strnlen(name, sizeof notice->friendName - 1) : 0;
  std::memcpy(notice->friendName, name ? name : "", length);
  // The length is at most 19, so the closing zero fits in the 20-byte field; a null name becomes
  // an empty one.
  notice->friendName[length] = '\0';
  notice->level = level;
  notice->expiry = 0;
  notice->kind = kind;
  notice->text = nullptr;
  char text[160];
  if (kind == 0) {
    // Five minutes from now. Kind 1 keeps the expiry 0 set above and so waits without limit.
    notice->expiry = plat::TimeGetTime() + kLevelUpLifetimeMs;
    std::snprintf(text, sizeof text, "    你的好友 %s 等级提升到了 %d级，是否发送恭喜信息？", notice->friendName, level);
    notice->text = MemStrDup(text);
  } else if (kind == 1) {
    std::snprintf(text, sizeof text, "    你的好友 %s 恭喜你升级！", notice->friendName);
    notice->text = MemStrDup(text);
  }
  PtrArray::Add(notices_, notice);
}

void FriendNoticeQueue::Update() {
  uint32_t now = plat::TimeGetTime();
  // Walking backwards means that a removal shifts only entries already visited.
  for (int i = notices_->count - 1; i >= 0; --i) {
    auto* n = static_cast<FriendNotice*>((*notices_)[i]);
    // The signed difference survives the clock's wrap: with now at 0xFFFFFFF0 and an expiry of 100
    // just past the wrap it is -116, so the notice stays.
    if (n->expiry != 0 && SinceExpiry(n, now) > 0) {
      PtrArray::RemoveAt(notices_, i);
      FreeNotice(n);
    }
  }
  // A result of -1 means no answer yet. Any other closes the box, but only 0 sends the reply;
  // shown_ stays until the next Pump.
  if (box_ && box_->GetResult() != -1) {
    if (box_->GetResult() == 0) SendReply(shown_);
    MsgBox::Destroy(box_);
    box_ = nullptr;
  }
  bool waiting = notices_->count > 0;
  if (Component* button = FriendButton()) {
    // Tested before SetVisible, so the sound plays only when the button goes from hidden to
    // visible, not for further notices.
    if (waiting && !button->visible && kNoticeSound < kSoundListSlots && g_soundList[kNoticeSound])
      SoundManager::GetInstance()->PlaySound(g_soundList[kNoticeSound], 255, 0, 0, 0);
    button->SetVisible(waiting);
  }
}

void FriendNoticeQueue::SendReply(const FriendNotice* notice) {
  // Null is accepted because shown_ may be empty.
  if (!notice || (notice->kind != 0 && notice->kind != 1)) return;
  uint8_t frame[kSendBufferSize] = {};
  PutU32(FrameBody(frame), static_cast<uint32_t>(notice->friendId));
  WriteFrameHeader(frame, 4, 64, notice->kind == 0 ? 103 : 105);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

void FriendNoticeQueue::Pump() {
  // A box still open belongs to the notice given up here.
  MsgBox::Destroy(box_);
  box_ = nullptr;
  FreeNotice(shown_);
  shown_ = nullptr;
  uint32_t now = plat::TimeGetTime();
  // Expired notices are passed over here too, since a click can come before the next Update.
  while (notices_->count > 0) {
    auto* n = static_cast<FriendNotice*>(PtrArray::RemoveAt(notices_, 0));
    if (n->expiry != 0 && SinceExpiry(n, now) >= 0) {
      FreeNotice(n);
      continue;
    }
    shown_ = n;
    break;
  }
  // A notice of another kind still leaves the list and stays in shown_ without a box.
  if (!shown_ || (shown_->kind != 0 && shown_->kind != 1)) return;
  box_ = MsgBox::Create("好友信息", shown_->text ? shown_->text : "", shown_->kind == 0 ? 2 : 1, 0);
}

int FriendNoticeQueue::Count() const { return notices_->count; }

const FriendNotice* FriendNoticeQueue::At(int index) const {
  return index >= 0 && index < notices_->count ? static_cast<const FriendNotice*>((*notices_)[index]) : nullptr;
}
