// The team's voice messages: members' voice addresses (4/1), the recorded
// chunks sent to every member (4/2 over the datagram client) and a
// member's voice played once.
#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/media/WaveSound.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/IUDPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/chat/TeamMenu.h"

namespace {

constexpr size_t kVoiceBuffer = 2048;
// Borrowed, not copied: OnVoice reads the address through this pointer, so what it points to must
// outlive the handling of the datagram.
const PeerInfo* g_sender = nullptr;

PeerInfo PeerOf(const TeamMember& m) {
  PeerInfo p;
  std::memcpy(p.ip, m.voiceIp, sizeof p.ip);
  p.ip[sizeof p.ip - 1] = 0;
  p.port = static_cast<uint16_t>(m.voicePort);
  return p;
}

}  // namespace

void TeamMenu::SetDatagramSender(const PeerInfo* sender) { g_sender = sender; }

void TeamMenu::ForgetVoice(TeamMember& m) {
  // The peer is looked up by the stored address, so it has to be removed before the port is
  // zeroed.
  if (m.voicePort && g_udpClient) g_udpClient->removePeer(PeerOf(m));
  m.voicePort = 0;
  m.voiceSound.reset();
}

void TeamMenu::SendVoice() {
  if (!recorder) return;
  uint8_t* chunk = VoiceRecorder::TakeChunk(recorder);
  if (!chunk) return;
  uint8_t* blob = EncodeVoice(chunk, VoiceBlockSize(chunk));
  MemFree(chunk);
  if (!blob) return;
  uint32_t n = GetU32(blob + 40);
  // The whole frame has to stay below the buffer size: n = 1991 gives 2047 and is sent, n = 1992
  // gives 2048 and the chunk is dropped. The blob is still freed below.
  if (n + 56 < kVoiceBuffer && g_character) {
    uint8_t frame[kVoiceBuffer] = {};
    WriteFrameHeader(frame, static_cast<uint16_t>(n + 56), 4, 2);
    uint8_t* body = FrameBody(frame);
    PutU32(body, g_character->id);
    // The sender's id fills bytes 0 to 3, bytes 4 to 7 stay zero from the initialiser, and the
    // encoded clip starts at 8, where OnVoice reads it.
    std::memcpy(body + 8, blob, kVoiceHeaderSize + n);
    for (const TeamMember& m : Members()) {
      if (m.id == g_character->id || !m.voicePort || !g_udpClient) continue;
      g_udpClient->sendPacket(PeerOf(m), frame, false);
    }
  }
  MemFree(blob);
}

void TeamMenu::OnVoice(const uint8_t* frame) {
  CharacterPayload p = CharacterPayload::Of(frame, FrameSize(frame));
  TeamMember* m = FindMember(p.U32(0));
  if (!m) return;
  if (FrameSub(frame) == 1) {
    uint32_t port = p.U32(20);
    // PeerOf narrows the port to 16 bits, so a larger value would turn into a different port.
    if (port > 0xFFFF) return;
    // Must come before the new address is written, or the old peer could no longer be named and
    // removed.
    ForgetVoice(*m);
    m->voicePeerId = p.U32(0);
    std::string ip = p.Text(4, sizeof m->voiceIp - 1);
    std::memset(m->voiceIp, 0, sizeof m->voiceIp);
    std::memcpy(m->voiceIp, ip.data(), ip.size());
    m->voicePort = port;
    if (port && g_udpClient && m->id != (g_character ? g_character->id : 0)) g_udpClient->addPeer(PeerOf(*m), 4);
    return;
  }
  if (FrameSub(frame) != 2) return;
  // Only from the member's own address, and only a whole clip of a format
  // the codec speaks.
  if (!g_sender || !m->voicePort || g_sender->port != m->voicePort ||
      std::strncmp(g_sender->ip, m->voiceIp, sizeof m->voiceIp) != 0)
    return;
  // Dropped before the checks below, so a new clip from the member releases the previous one even
  // when it is muted or refused itself.
  m->voiceSound.reset();
  if (!m->voiceOn) return;
  const uint8_t* blob = p.At(8);
  if (!blob || p.Left(8) < kVoiceHeaderSize) return;
  uint32_t n = GetU32(blob + 40);
  // Summed in 64 bits because n comes from the message: near 0xFFFFFFFF a 32-bit sum would wrap to
  // a small number and pass.
  if (static_cast<uint64_t>(kVoiceHeaderSize) + n + 4 > p.Left(8)) return;
  uint16_t channels = GetU16(blob + 22), bits = GetU16(blob + 34);
  if (GetU32(blob + 24) != 8000 || bits != 16 || (channels != 1 && channels != 2)) return;
  uint8_t* pcm = DecodeVoice(blob, kVoiceHeaderSize + n);
  if (!pcm) return;
  WaveClip* clip = CreateWaveSound(pcm, VoiceBlockSize(pcm), 1);
  if (clip) {
    clip->wave = nullptr;  // the buffer holds its own copy
    // The shared pointer takes ownership, and FreeWaveSound runs when the last reference goes.
    m->voiceSound = std::shared_ptr<WaveClip>(clip, FreeWaveSound);
    PlayWaveSound(clip, 255, 128, false, false);
  }
  MemFree(pcm);
}
