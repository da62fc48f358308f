// The treasure window ("fabao"): the treasures worn in equipment slots 13
// and 14 (tabs 1 and 2) with their five skills, four services that consume
// an item, the refining window and a statistics page; tab 3 switches to the
// special-item page ("baowu") with the ring upgrade. Made with the HUD.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/windows/forge/ItemCtrlMenu.h"

struct Form;
struct Component;
struct ComponentEvent;
struct ProgressBar;
struct ScrollBar;
struct ItemTemplate;
class Item;
class MsgBox;
class PageGroup;

// The refining window ("fabaocuilian"): the treasure preset in slot 1, a
// material (equipment, 43166 or 43175) in slot 2, the crystal 43164 in
// slot 3; half a second's bar, then 73/90.
class FabaocuilianMenu : public ItemCtrlMenu {
 public:
  static constexpr uint32_t kEssence = 43166, kEssenceCrystal = 43175, kDoubler = 43164;
  FabaocuilianMenu();
  ~FabaocuilianMenu() override;
  void Update() override;
  bool CheckStart(char* text) override;
  void Execute() override;
  uint8_t ClassifyItem(Item* item) override;
  // The essence a material gives the treasure in slot 1.
  int EssenceValue(const Item* material) const;

  class CheckButton* autoRefillMaterial = nullptr;
  class CheckButton* autoRefillCrystal = nullptr;
};

namespace treasure {
// The spirit bonus, in single precision, truncated: m by ItemColor x
// ((A/10 + 1) x L) up to level 10, m x ((L-1) x (A/10 + 1) x 1.2^(L-10)) above.
int SpiritBonus(int level, int addAttrib8, int itemColor);
// The skill-point cost of upgrading slot 0..4: 100, 100, 100, 200, 300.
int SkillCost(int slot);
// Whether slot 0..4 shows the locked-slot picture for a template quality:
// slots 4 and 5 up to quality 2, slot 5 at qualities 3 and 4, none above.
bool SkillSlotLocked(int quality, int slot);
}  // namespace treasure

class FabaoMenu {
 public:
  static FabaoMenu* Create();
  static void Destroy(FabaoMenu* w);
  static void Toggle();
  void Update();
  void UpdateSpecialPage(int mouseX, int mouseY);
  // The treasure of the shown tab, none without one or its treasure state.
  Item* ShownTreasure() const;
  void SkillClick(int slot);
  void ServiceClick(const char* button);
  void ShowTab(int tab);

  Form* treasureForm = nullptr;
  Form* specialForm = nullptr;
  PageGroup* treasureTabs = nullptr;
  PageGroup* specialTabs = nullptr;
  ScrollBar* specialScroll = nullptr;
  std::vector<int> specialItems;  // entry indexes of the configured list
  int selectedSpecial = -1;
  int selectedSkill = 0;
  MsgBox* confirmBox = nullptr;
  Item* currentTreasure = nullptr;
  FabaocuilianMenu* refiningWindow = nullptr;
  ProgressBar* bars[3] = {};
  uint32_t spiritMax = 0, spirit = 0, experienceNeeded = 0, experience = 0, hundred = 100, skillExperience = 0;

 private:
  void Clear();
  void ShowStatistics(const Item* item, const ItemTemplate* t);
  static void OnTab(int page, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnSkill(ComponentEvent* e, void* user);
  static void DrawSkill(Component* c, int formX, int formY, int alpha, void* user);
  static bool SkillTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawDescription(Component* c, int formX, int formY, int alpha, void* user);
  static void OnSpecialRow(ComponentEvent* e, void* user);
  static void DrawSpecialRow(Component* c, int formX, int formY, int alpha, void* user);
  static bool SpecialRowTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawLongText(Component* c, int formX, int formY, int alpha, void* user);
};

// The special-item page of the treasure window, stepped by the HUD.
class BaowuMenu {
 public:
  static void Update(FabaoMenu* w, int mouseX, int mouseY) {
    if (w) w->UpdateSpecialPage(mouseX, mouseY);
  }
};
