// The timed states (buffs and debuffs) an object carries: one StateIcon per
// state with its row of the state table, its remaining time and the sprites
// to draw it, and the row itself (StateClientEntry) that the state table
// ("Effect\StateClient.txt", client/src/map/EffectStateTables.h) holds.
#pragma once
#include <cstdint>

#include "client/src/render/sprCache.h"

struct PtrArray;

struct StateClientEntry {
  uint16_t id;
  uint16_t clientEffectId;
  int32_t icon;
  char* desc;     // owned
  char* sound;    // owned
  char* name;     // owned: the section's name
  uint8_t stateType;
  uint8_t resistedType;
  uint8_t paramType[3];
  int32_t paramVal[3];
  uint8_t paramPer[3];
  uint16_t shield;
  int32_t repeat;
  int32_t interval;
};

class StateIcon {
 public:
  explicit StateIcon(const StateClientEntry* record);
  virtual ~StateIcon();

  // Runs the countdown, then the text of the remaining time ("N/A", "%d",
  // "%dm"); out holds at least 32 bytes.
  const char* TimeText(char* out, int size);
  void Draw(int x, int y, int w, int h, bool small);
  void DrawTooltip(int x, int y);
  // The tooltip's text (the part DrawTooltip shows), written into out.
  void TooltipText(char* out, int size);

  const StateClientEntry* m_record;
  int64_t m_remaining = 0;
  uint32_t m_lastTime = 0;
  uint8_t m_counting = 1;
  uint8_t m_flag = 0;
  SpriteHandle m_frame;
  SpriteHandle m_smallIcons;
  SpriteHandle m_icons;

 private:
  void CountDown();
};

class StateList {
 public:
  StateList();
  ~StateList();
  void Add(uint16_t stateId, int64_t count, bool counting, uint8_t flag);
  void SetDuration(uint16_t stateId, int64_t count, uint8_t flag);
  StateIcon* Find(uint16_t stateId) const;
  void Remove(uint16_t stateId);
  void Clear();
  void Free();
  int Count() const;
  StateIcon* At(int i) const;

 private:
  PtrArray* icons_;
};

// The word shown after a state's description for its resisted type; empty
// for 0 and for types the table does not know.
const char* ResistedTypeWord(int type);
