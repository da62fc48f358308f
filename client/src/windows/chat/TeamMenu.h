// The party window and panel as the hot keys and the map reach them. Kept
// minimal until the chat and team issue: the members and pet rows it was
// given (none by default), and the pet commands, which only record the call.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TeamMember {
  std::string name;
  uint32_t id = 0;
  int32_t mapId = 0, x = 0, y = 0;
};

class TeamMenu {
  INERT_WINDOW(TeamMenu)

 public:
  static std::vector<TeamMember>& Members();
  // The member with that player id, or none.
  static TeamMember* FindMember(uint32_t id);
  static void SetPetMode(int mode);  // 0 attack, 1 passive, 2 follow
  static void PetAttackTarget();
  static void NextPet();
  // The own entry refreshed from the character; the own bars (-1 keeps a value).
  static void RefreshSelf();
  static void SetOwnBars(int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level);
  // 64/45: true when the window took it.
  static bool OnPacket(const uint8_t* payload, size_t size);
  static int EntryCount() { return static_cast<int>(Members().size()); }
  static bool autoAnswer;  // answers the ghost question at once
  // The own frame's counter record {flag, counter} (65/82).
  static uint8_t ghostFlag;
  static int32_t ghostCounter;
};

struct PetRow {
  std::string name;
  uint32_t petId = 0;
  int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0, level = 0;
  uint8_t byte = 0;   // as the server gave it (78/20 byte 28)
  int32_t value = 0;  // as the server gave it (78/20 byte 33)
  int32_t skin = 0;   // the monster template's skin
};

class TeamPanel {
  INERT_WINDOW(TeamPanel)

 public:
  static std::vector<PetRow>& PetRows();  // at most two
  static PetRow* FindPetRow(uint32_t petId);
  // A row for a pet (not yet listed); AddPetRow lists it, false when two rows exist.
  static PetRow NewPetRow(uint32_t petId, int flag);
  static bool AddPetRow(const PetRow& row);
  static void RemovePetRow(uint32_t petId);
  // The row of that pet takes the value (HP, MP, maximum HP, maximum MP).
  static void UpdatePetValue(uint32_t petId, int32_t hp);
  static void SetPetMp(uint32_t petId, int32_t mp);
  static void SetPetMaxHp(uint32_t petId, int32_t maxHp);
  static void SetPetMaxMp(uint32_t petId, int32_t maxMp);
};
