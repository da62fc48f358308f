// What the battlefield windows share: their forms and components by name,
// the frames they send, the battlefield table and the table's error box.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/hud/HudCommon.h"

struct BattleForce;
struct BattleRecord;
struct Component;
struct Form;

namespace war {

using hud::FindForm;
inline Component* Find(Form* form, const char* name) { return hud::FindComponent(form, name); }
// The component of a formatted name, or null.
inline Component* Findf(Form* form, const char* format, int a, int b = 0, int c = 0) {
  return hud::FindComponentF(form, format, a, b, c);
}
void Show(Component* c, bool visible);
// Sends main/sub with the body (at most a send buffer).
inline void Send(uint8_t main, uint8_t sub, const uint8_t* body, size_t length) {
  if (length <= UINT16_MAX) hud::Send(main, sub, body, static_cast<uint16_t>(length));
}
// The battlefield of that id, or null.
const BattleRecord* FindBattle(uint16_t id);
// Force f (0-based) of the battlefield, or null.
const BattleForce* Force(const BattleRecord* r, int f);
// The system box shown when the battlefield table lacks a battle.
void ShowTableError();
// The payload of a frame as it came (its length bounded by nothing more
// than the frame header: the receive chain hands whole frames).
inline size_t PayloadLength(const uint8_t* frame);

}  // namespace war

#include "client/src/net/protocol.h"
inline size_t war::PayloadLength(const uint8_t* frame) { return FrameLength(frame); }
