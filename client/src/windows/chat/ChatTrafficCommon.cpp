/*
 * Copies and measures text within byte limits, sends frames, and looks up forms and sounds; a
 * missing interface gives null, a missing connection or empty sound slot is passed over.
 */
#include "client/src/windows/chat/ChatTrafficCommon.h"

#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"

void SafeCopy(char* out, const char* text, size_t size) {
  if (!out || !size) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

// A byte from 0x81 to 0xFE with a non-zero follower counts as two, so the terminator is not
// stepped over. "A" and two pairs in room 4: n goes 1, 3, and 5 would overrun, giving 3.
size_t CutLength(const char* text, size_t room) {
  size_t n = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (n < room && p[n]) {
    size_t step = p[n] >= 0x81 && p[n] <= 0xFE && p[n + 1] ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  return n;
}

void SendFrame(uint8_t* frame, size_t length, uint8_t main, uint8_t sub) {
  WriteFrameHeader(frame, static_cast<uint16_t>(length), main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

Form* GetChatForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

void PlaySoundSlot(int slot) {
  if (slot >= 0 && slot < kSoundListSlots && g_soundList[slot])
    SoundManager::GetInstance()->PlaySound(g_soundList[slot], 255, 0, 0, 0);
}
