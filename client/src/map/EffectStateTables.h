// The special effects the server announces by id ("Effect\SpecialEffect.txt":
// effect name, attack effect name, sound) and the state table
// ("Effect\StateClient.txt": every state's icon, texts, parameters and the
// effect shown while it lasts). Both sorted by id after loading.
#pragma once
#include <cstdint>

#include "client/src/data/StateList.h"

struct PtrArray;

struct SpecialEffectEntry {
  uint16_t id;
  char* effectName;  // owned; "0" when the key is missing
  char* attackEffect;
  char* sound;
};

class SpecialEffectTable {
 public:
  SpecialEffectTable();
  bool Load(const char* path);  // false only when the file cannot be opened
  // Binary search by id; none for a none table or an absent id.
  static const SpecialEffectEntry* Find(const SpecialEffectTable* table, uint16_t id);
  static void Free(SpecialEffectTable* table);
  PtrArray* entries;
};

class StateClientTable {
 public:
  StateClientTable();
  bool Load(const char* path);
  static const StateClientEntry* Find(const StateClientTable* table, uint16_t id);
  // The name of the effect shown while the state lasts, or none.
  static const char* GetEffectName(const StateClientTable* table, uint16_t stateId);
  static void Free(StateClientTable* table);
  PtrArray* entries;
};

extern SpecialEffectTable* g_specialEffectTable;
extern StateClientTable* g_stateClientTable;
