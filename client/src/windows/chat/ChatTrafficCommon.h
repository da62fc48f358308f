// Small helpers the chat's traffic files share.
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;

// Copies at most size - 1 bytes and a terminator.
void SafeCopy(char* out, const char* text, size_t size);
// The longest length of the text up to `room` bytes that does not end inside
// a double-byte character.
size_t CutLength(const char* text, size_t room);
// Seals the frame's header (length, main, sub) and sends it on the game connection.
void SendFrame(uint8_t* frame, size_t length, uint8_t main, uint8_t sub);
// A form of the interface, null when it is missing.
Form* GetChatForm(const char* name);
// Plays entry `slot` of the sound list at full volume on channel 0.
void PlaySoundSlot(int slot);
