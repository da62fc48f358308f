/*
 * Gives the pet windows a common set of helpers: sending requests of group 78, finding pet records
 * in the character's list, and reaching form components by name. The lookups return null, or 0 for
 * counts and positions, when there is no character.
 */
#include "client/src/windows/pets/SlaveCommon.h"

#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/hud/HudCommon.h"

uint8_t g_slaveCapacity = 0;
uint8_t g_slaveBankCapacity = 0;

void SendSlaveRequest(uint8_t sub, const uint8_t* payload, size_t length) {
  // The length is sent as 16 bits, so a longer payload is dropped silently instead of being cut.
  if (length <= UINT16_MAX) hud::Send(78, sub, payload, static_cast<uint16_t>(length));
}

void SendSlaveIdRequest(uint8_t sub, uint32_t petId) {
  uint8_t p[4];
  PutU32(p, petId);
  SendSlaveRequest(sub, p, sizeof p);
}

int SlaveCount() { return g_character && g_character->pets ? g_character->pets->count : 0; }

SlaveRecord* SlaveAt(int i) {
  // SlaveCount is 0 without a character or pet list, so this range check also guards the access
  // below.
  if (i < 0 || i >= SlaveCount()) return nullptr;
  return static_cast<SlaveRecord*>(g_character->pets->items[i]);
}

SlaveRecord* FindSlave(uint32_t petId) {
  return g_character ? static_cast<SlaveRecord*>(g_character->FindPet(static_cast<int32_t>(petId))) : nullptr;
}

// Positions count from 1, so the first pet gives 1 and 0 is free to mean "not found".
int SlavePosition(uint32_t petId) {
  for (int i = 0; i < SlaveCount(); ++i)
    if (SlaveAt(i)->Id() == petId) return i + 1;
  return 0;
}

Form* FindSlaveForm(const char* name) { return hud::FindForm(name); }
Component* FindSlaveComponent(Form* f, const char* name) { return hud::FindComponent(f, name); }
void ShowSlaveComponent(Form* f, const char* name, bool on) { hud::SetVisible(f, name, on); }
void EnableSlaveComponent(Form* f, const char* name, bool on) {
  if (Component* c = FindSlaveComponent(f, name)) c->SetEnable(on);
}
void SetSlaveCaption(Form* f, const char* name, const char* text) {
  if (Component* c = FindSlaveComponent(f, name)) c->SetCaption(text, -1);
}

void DrawSlaveFrame(SpriteHandle& handle, const char* file, int frame, int x, int y, int alpha) {
  handle.Load(file, false);
  SpriteResource* s = handle.Get();
  // A frame number outside the sprite draws nothing, so callers may pass a pet's appearance
  // unchecked.
  if (s && frame >= 0 && frame < s->GetFrameCount()) s->DrawFrame(frame, x, y, alpha, 0);
}

bool SlaveKeyHeld(int key) { return g_keyboardDevice && g_keyboardDevice->IsDown(key); }
