// Small services the HUD's windows share: forms by name, interface sounds,
// requests to the game server.
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
struct Component;

namespace hud {

Form* FindForm(const char* name);
Component* FindComponent(Form* form, const char* name);
// The component whose name the format makes ("slot%d"), or null.
Component* FindComponentF(Form* form, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Interface sound of g_soundList at volume 255 on channel 0.
void PlaySound(int slot);
// A request built in a zeroed buffer: payload bytes after the header.
void Send(uint8_t main, uint8_t sub, const void* payload, uint16_t length);
void SetVisible(Form* form, const char* component, bool visible);
bool IsVisible(Form* form, const char* component);
// A number under a slot's icon at (x + 2, y + 20) in the default colour with
// a grey outline; the font's colours are restored afterwards.
void DrawSlotNumber(int x, int y, const char* text);
// Whether a deadline is set (not 0) and still ahead of now (millisecond
// clock, wrapping).
inline bool Before(uint32_t deadline, uint32_t now) { return deadline && static_cast<int32_t>(deadline - now) > 0; }
// Locks the interface to the active form (a window waiting for the server),
// or unlocks it.
void LockInterface(bool on);

constexpr int kClickSound = 2;
constexpr int kCloseSound = 4;
constexpr int kNoticeSound = 59;

}  // namespace hud
