// What the NPC-service activity windows share: forms and components by
// name, captions, texts read from a message within their field, and sends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/windows/hud/HudCommon.h"

struct Component;
struct ComponentEvent;
struct Form;

namespace activity {

using hud::FindForm;
inline Component* Find(Form* form, const char* name) { return hud::FindComponent(form, name); }
inline Component* Findf(Form* form, const char* format, int a) { return hud::FindComponentF(form, format, a); }
inline void Show(Form* form, const char* name, bool visible) { hud::SetVisible(form, name, visible); }
void Caption(Form* form, const char* name, const char* text);
std::string CaptionOf(Form* form, const char* name);
// Hooks a click handler on a component when it exists.
void Hook(Form* form, const char* name, void (*fn)(ComponentEvent*, void*), void* user);
// Removes every hook that points at user, then closes the form at once.
void Unhook(Form* form, void* user);
// A text of at most width bytes from body[at], ended by NUL, the field's
// end or the body's end.
std::string Text(const uint8_t* body, size_t length, size_t at, size_t width);
// Sends main/sub with the body.
void Send(uint8_t main, uint8_t sub, const void* body, size_t length);
// The money the player carries: the active item list's (or the bag's).
int32_t CarriedMoney();
int32_t BagMoney();
// The payload of a frame (bounded by the bytes present).
inline size_t PayloadLength(const uint8_t* frame, size_t size);

}  // namespace activity

#include "client/src/net/protocol.h"
inline size_t activity::PayloadLength(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize) return 0;
  size_t n = FrameLength(frame);
  return n > size - kFrameHeaderSize ? size - kFrameHeaderSize : n;
}
