/*
 * Keeps one kill notice as ready-made question text plus a target number, and turns it into a
 * support request when the player agrees. SetNotice fills the record from a server message,
 * SendRequest shows it in a message box, and OnAnswer passes an agreement on to SendSupport, which
 * sends the target. A target of -1 means that there is no notice. The text and target outlive the
 * box, so the same notice can be offered again until it is replaced or cleared.
 */
#include "client/src/windows/activities/SupportRequest.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/map/MapList.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
constexpr const char* kSupportRequestCountries[7] = {"无国籍", "天瑞", "万梁", "大乾", "周武", "九黎", "未知"};
// Five 4-byte values fill bytes 0 to 19, the victim's name bytes 20 to 39, and the killer's name
// starts at 40.
constexpr size_t kVictimAt = 20, kVictimSize = 20, kKillerAt = 40;
}  // namespace

SupportRequest& SupportRequest::Instance() {
  static SupportRequest instance;
  return instance;
}

// At exit the interface that shows a pending box may already be gone: the
// box is only forgotten.
SupportRequest::~SupportRequest() { box_ = nullptr; }

void SupportRequest::Clear() {
  SupportRequest& s = Instance();
  s.text_[0] = 0;
  s.target_ = -1;
}

void SupportRequest::SetNotice(const uint8_t* payload, size_t size) {
  CharacterPayload p;
  p.bytes = payload;
  p.size = payload ? size : 0;
  const MapListEntry* map = g_mapList ? g_mapList->Find(p.I32(0)) : nullptr;
  // An unknown map leaves the earlier text and target untouched.
  if (!map) return;
  // The victim's name ends at its zero or its 20 bytes, the killer's at its
  // zero or the message's end.
  std::string victim, killer;
  if (const uint8_t* v = p.At(kVictimAt)) {
    size_t n = p.Left(kVictimAt) < kVictimSize ? p.Left(kVictimAt) : kVictimSize;
    victim.assign(reinterpret_cast<const char*>(v), strnlen(reinterpret_cast<const char*>(v), n));
  }
  if (const uint8_t* k = p.At(kKillerAt))
    killer.assign(reinterpret_cast<const char*>(k), strnlen(reinterpret_cast<const char*>(k), p.Left(kKillerAt)));
  uint32_t country = p.U32(12);
  // The value is unsigned, so a negative number from the wire also fails the test: 3 picks the
  // fourth name, 9 or -1 the last.
  const char* countryName = country < 7 ? kSupportRequestCountries[country] : kSupportRequestCountries[6];
  SupportRequest& s = Instance();
  std::snprintf(s.text_, sizeof s.text_, "%s 在 %s(%d,%d) 被 [%s]%s 击杀!\n是否支援?(将消耗支援令箭)", victim.c_str(),
                map->dir ? map->dir : "", p.I32(4), p.I32(8), countryName, killer.c_str());
  s.target_ = p.I32(16);
}

void SupportRequest::SendRequest() {
  SupportRequest& s = Instance();
  int rank = g_character ? g_character->meritRank : 0;
  bool ranked = rank >= 1 && rank <= 4;
  // An unranked player is told about the rank whether or not a notice is stored; the missing
  // target is reported to ranked players only.
  if (ranked && s.target_ != -1) {
    // A box left from an earlier use is destroyed first, so box_ never has to track two.
    MsgBox::Destroy(s.box_);
    s.box_ = MsgBox::Create("提示", s.text_, 2, 0);
    if (s.box_) s.box_->SetCallback(OnAnswer, 0);
  } else if (ranked) {
    ChatSystem::ShowSystemMessage("没有可支援的对象", 5, 0);
  } else {
    ChatSystem::ShowSystemMessage("您的官衔没有达到要求", 5, 0);
  }
}

void SupportRequest::SendSupport() {
  SupportRequest& s = Instance();
  // The target is tested again here because Clear may have emptied the notice while the box was
  // waiting for its answer.
  if (s.target_ == -1 || !g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  PutU32(FrameBody(frame), static_cast<uint32_t>(s.target_));
  WriteFrameHeader(frame, 4, 64, 129);
  g_tcpClient->sendPacket(frame, true, true);
}

void SupportRequest::OnAnswer(int32_t result, int32_t) {
  // The box frees itself after this call; the notice stays for a later use.
  Instance().box_ = nullptr;
  if (result == 0) SendSupport();
}
