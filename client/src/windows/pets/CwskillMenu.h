// The pet skill bar "cwskill": the skills of up to two fighting pets with
// their auto-cast marks and cooldowns, and the nine skill icons "CWJN0".."CWJN8"
// of the team form through which the player switches auto-cast (click) or
// casts (right press). The bar keeps pet ids and looks their records up in
// the character's pet list at each use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct SkillRecord;
struct SlaveRecord;

class ActionSprite;

class CwskillMenu {
 public:
  struct Entry {
    const SkillRecord* skill = nullptr;
    uint16_t skillId = 0;
    uint8_t autoCast = 0;  // 0, or the 1-based position in the pet's auto-cast list
  };
  static constexpr uint16_t kHiddenSkill = 3021;  // kept in the entries, never counted by index

  static CwskillMenu* Create();
  static void Destroy(CwskillMenu* w);
  static CwskillMenu* Instance();  // the HUD's bar, null without one
  void Update(int mouseX, int mouseY);
  bool OnPacket(const uint8_t*) { return false; }

  void AddPet(const SlaveRecord* record);
  void RemovePet(uint32_t petId);
  void ShowSlots(int n);
  void SetCooldown(uint32_t petId, int index, uint32_t lengthMs);
  bool IsCooling(uint32_t petId, int index) const;
  void ExpireCooldowns();
  // The remaining time as drawn: "%d" seconds below a minute, "%dm" above,
  // "" once over, "0" for a pet not in the bar.
  std::string CooldownText(uint32_t petId, int index) const;
  void DrawCooldown(uint32_t petId, int index, int x, int y, int width, int height) const;
  void SetAutoSkill(uint32_t petId, uint16_t skillId, uint8_t on);
  const Entry* GetSkillEntry(int row, int n) const;
  const Entry* FindSkillEntry(uint32_t petId, int n) const;
  static void CastSkill(uint32_t petId, const Entry* entry);
  // Sends the auto-cast switch of entry n of the fighting pet (the click of "CWJN%d").
  void ToggleAutoCast(int n);
  void CastSlot(int n);

  int PetCount() const { return count_; }
  uint32_t PetId(int row) const { return row >= 0 && row < 2 ? petIds_[row] : 0; }
  const std::vector<Entry>& Entries(int row) const { return entries_[row & 1]; }
  bool Collapsed() const { return collapsed_ != 0; }
  void ToggleCollapsed();

 private:
  struct Cooldown {
    uint32_t start = 0, length = 0;
  };
  int RowOf(uint32_t petId) const;
  void ShowFrame();
  Component* Find(const char* name) const;
  static void OnHide(ComponentEvent* e, void* user);
  static void OnHide1(ComponentEvent* e, void* user);
  static void OnIcon(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawLook(Component* c, int formX, int formY, int alpha, void* user);

  Form* form_ = nullptr;
  Form* team_ = nullptr;
  Component* icons_[9] = {};
  int count_ = 0;
  uint32_t petIds_[2] = {};
  std::vector<Entry> entries_[2];
  Cooldown cooldowns_[2][256] = {};
  uint8_t collapsed_ = 0;
  int dragState_ = 0, lastX_ = 0, lastY_ = 0;
  ActionSprite* ring_ = nullptr;  // the auto-cast ring ("cwjn_zhuangquan")

 public:
  const ActionSprite* ring() const { return ring_; }
};

// The fighting pet of the team form's pet list (its first row), 0 when none.
uint32_t FightingPetId();
