// The player inspection window "jiaoyichakan": another character as the
// server reports it for an inspection (main 148): the attribute page (0),
// its items (1), pets (2) and special skills (3). Equipment places, six
// pages of 42 bag cells, fourteen pet slots and six skills, with tooltips.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/data/skillList.h"
#include "client/src/render/sprCache.h"

class ActionSprite;
class Item;
class ItemSlots;
class PageGroup;
struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
struct PtrArray;

class JiaoyichakanMenu {
 public:
  static constexpr int kPlaces = 15;
  static constexpr int kCells = 42;
  static constexpr int kPages = 6;
  static constexpr int kBagSlots = 252;
  static constexpr int kPetSlots = 14;
  static constexpr int kSkills = 6;
  static constexpr int kGlowSum = 80;

  static JiaoyichakanMenu* Create();
  static void Destroy(JiaoyichakanMenu* w);
  // Closes the form at once and forgets the character shown.
  static void Clear(JiaoyichakanMenu* w);
  // Takes 148/0..3; other mains and subs go on (nothing is cleared for them).
  bool OnPacket(const uint8_t* frame, size_t size = 0);
  // Advances the glow while an attribute page is shown and the equipment is
  // enhanced enough.
  void Update(int = 0, int = 0);
  void SetPage(int n) { page = n; }

  int EnhanceSum() const;
  bool GlowShown() const { return shown && EnhanceSum() >= kGlowSum; }
  // The bag slot cell n (1..42) of the current page shows, and its item.
  int SlotOfCell(int n) const { return page * kCells + n - 1; }
  Item* BagItem(int slot) const;
  const uint8_t* Pet(int slot) const;
  const LearnedSkill* FindSkill(uint16_t id) const;

  ActionSprite* glow = nullptr;
  Item* equipment[kPlaces] = {};
  Component* places[kPlaces] = {};
  ItemSlots* bag = nullptr;
  Component* cells[kCells] = {};
  PageGroup* pageTabs = nullptr;
  uint32_t unlockedCells = 0;
  int32_t page = 0;
  std::vector<LearnedSkill> skills;  // by skill id
  uint32_t unlockedPets = 0;
  PtrArray* pets = nullptr;  // 376-byte pet records, owned
  Form* form = nullptr;
  uint32_t shown = 0;
  uint8_t sex = 0;
  uint8_t job = 0;
  ProgressBar* hpBar = nullptr;
  ProgressBar* mpBar = nullptr;
  ProgressBar* expBar = nullptr;
  uint32_t hp = 0, mp = 0, exp = 0, expMax = 0;

 private:
  void ShowAttributes(const uint8_t* payload, size_t size);
  void AddItems(const uint8_t* payload, size_t size);
  void AddPets(const uint8_t* payload, size_t size);
  void AddSkills(const uint8_t* payload, size_t size);
  void Caption(const char* component, const char* text);
  static void DrawPlace(Component* c, int formX, int formY, int alpha, void* user);
  static bool PlaceTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawSkill(Component* c, int formX, int formY, int alpha, void* user);
  static bool SkillTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawPet(Component* c, int formX, int formY, int alpha, void* user);
  static bool PetTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawPortrait(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawBadge(Component* c, int formX, int formY, int alpha, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void PageChanged(int page, void* user);
  Component* skillSlots_[kSkills] = {};
  Component* petSlots_[kPetSlots] = {};
  SpriteHandle portrait_, badge_, lock_, skillFrame_, petIcons_;
};
