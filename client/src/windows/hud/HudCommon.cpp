/*
 * Looks up forms and components by name, plays interface sounds, frames requests to the server and
 * draws slot numbers for the HUD's windows. The lookups pass null along, so a missing interface,
 * form or component makes the helpers built on them do nothing or answer false. The sound, send
 * and drawing helpers test their globals themselves, so they can be called before those are set.
 */
#include "client/src/windows/hud/HudCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"

namespace hud {

Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

Component* FindComponent(Form* form, const char* name) { return form ? form->GetComponent(name) : nullptr; }

Component* FindComponentF(Form* form, const char* format, ...) {
  char name[64];
  va_list args;
  va_start(args, format);
  // A name longer than 63 characters is cut, and the lookup then runs on the cut name.
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  return FindComponent(form, name);
}

void PlaySound(int slot) {
  if (slot >= 0 && slot < kSoundListSlots && g_soundList[slot])
    SoundManager::GetInstance()->PlaySound(g_soundList[slot], 255, 0, 0, 0);
}

void Send(uint8_t main, uint8_t sub, const void* payload, uint16_t length) {
  // An oversized payload is dropped whole, so the copy below stays inside the frame.
  if (!g_tcpClient || length > kSendBufferSize - kFrameOverhead) return;
  uint8_t frame[kSendBufferSize] = {};
  // With length 0 the payload is not touched, so it may be null.
  if (length) std::memcpy(FrameBody(frame), payload, length);
  WriteFrameHeader(frame, length, main, sub);
  g_tcpClient->sendPacket(frame, true, true);
}

void LockInterface(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}

void SetVisible(Form* form, const char* component, bool visible) {
  if (Component* c = FindComponent(form, component)) c->SetVisible(visible);
}

bool IsVisible(Form* form, const char* component) {
  Component* c = FindComponent(form, component);
  return c && c->visible;
}

void DrawSlotNumber(int x, int y, const char* text) {
  Font* font = g_smallFont;
  if (!font) return;
  // g_smallFont is shared, so the outline flag is put back along with the colours.
  uint16_t colour = font->color, edge = font->edgeColor;
  uint8_t outline = font->outline;
  font->color = g_defaultTextColor;
  Font::SetEdgeColor(font, 51, 51, 51);
  font->outline = 1;
  DrawText(font, x + 2, y + 20, 0, "%s", text);
  font->color = colour, font->edgeColor = edge, font->outline = outline;
}

}  // namespace hud
