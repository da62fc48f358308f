#include "client/src/windows/social/SafeLock.h"

#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"

namespace {
SafeLock::Hooks g_hooks;
}

void SafeLock::SetHooks(const Hooks& hooks) { g_hooks = hooks; }

bool SafeLock::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != 145) return false;
  const uint8_t* body = FrameBody(frame);
  switch (FrameSub(frame)) {
    case 0:
      if (g_hooks.askPassword) g_hooks.askPassword();
      break;
    case 1:
      if (g_hooks.askPasswordChange) g_hooks.askPasswordChange();
      break;
    case 2:
      if (FrameLength(frame) < 4) break;
      for (int k = 0; k < 4; ++k) locked[k] = body[k] != 0;
      if (g_hooks.lockStateChanged) g_hooks.lockStateChanged();
      break;
    default:
      break;
  }
  return true;
}

void SafeLock::ResetFlags() {
  std::memset(wanted, 0, sizeof wanted);
  std::memset(changed, 0, sizeof changed);
}

void SafeLock::SetWanted(int kind, uint8_t value) {
  if (kind < 0 || kind > 3 || locked[kind] || wanted[kind] == value) return;
  wanted[kind] = value;
  changed[kind] = 1;
}

void SafeLock::SendChanges() {
  if (!g_tcpClient) return;
  for (int k = 0; k < 4; ++k) {
    if (!changed[k]) continue;
    uint8_t frame[kSendBufferSize] = {};
    WriteFrameHeader(frame, 8, 145, 4);
    PutU32(FrameBody(frame), static_cast<uint32_t>(k));
    FrameBody(frame)[4] = wanted[k];
    g_tcpClient->sendPacket(frame, false, false);
  }
}
