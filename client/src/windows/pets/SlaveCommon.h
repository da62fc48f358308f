// What the pet windows share: the requests of main 78 and small lookups of
// the character's pet list and the interface.
#pragma once
#include <cstddef>
#include <cstdint>

struct Component;
struct Form;
struct SlaveRecord;
class SpriteHandle;

// Sends 78/sub with the payload (at most 1000 bytes) in a zeroed 1024-byte buffer.
void SendSlaveRequest(uint8_t sub, const uint8_t* payload, size_t length);
// 78/sub {uint32 pet id}.
void SendSlaveIdRequest(uint8_t sub, uint32_t petId);

// The character's carried pets.
int SlaveCount();
SlaveRecord* SlaveAt(int index);  // 0-based, null out of range
SlaveRecord* FindSlave(uint32_t petId);
int SlavePosition(uint32_t petId);  // 1-based, 0 when absent
// The pet capacity (78/48 kind 0) and the pet bank's (kind 1).
extern uint8_t g_slaveCapacity;
extern uint8_t g_slaveBankCapacity;

Form* FindSlaveForm(const char* name);
Component* FindSlaveComponent(Form* f, const char* name);
void ShowSlaveComponent(Form* f, const char* name, bool on);
void EnableSlaveComponent(Form* f, const char* name, bool on);
void SetSlaveCaption(Form* f, const char* name, const char* text);
// Draws frame `frame` of the sprite file when the frame exists.
void DrawSlaveFrame(SpriteHandle& handle, const char* file, int frame, int x, int y, int alpha);
bool SlaveKeyHeld(int key);  // 13 Ctrl, 14 Shift
