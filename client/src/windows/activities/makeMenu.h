// The crafting window (form "compound2", main command 80): the recipes of
// one recipe group ("compose%d") on rows of nine, the selected recipe's
// materials against the bag and its products, the vigor it costs, and one
// make or a batch, each make running a timed bar before 80/2 goes out.
// Four tabs switch to the neighbouring groups as the life skill allows;
// five category buttons ask the server for another crafting window (65/77).
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;
struct InputEvent;
struct ScrollBar;
struct ProgressBar;
struct Sprite;
struct Recipe;
struct RecipeGroup;
class PageGroup;
class CheckButton;

class MakeMenu : public HolderWindow {
 public:
  static constexpr int kRows = 9;
  static constexpr int kSlots = 7;
  static constexpr int kTabs = 4;

  MakeMenu() : HolderWindow("MakeMenu") {}
  ~MakeMenu() override;
  // Null when the recipe group "compose<baseGroup>" does not exist.
  static MakeMenu* Create(int baseGroup, int lifeSkillId);
  static void Destroy(MakeMenu* w) { delete w; }
  // Takes 80/1; every other message goes on.
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Take(const uint8_t* frame, size_t size) override { return OnPacket(frame, size); }
  // Per frame; false once the form is closed.
  bool Update() override;

  // Makes of the recipe the bag allows (999 without materials).
  int MakesAllowed(const Recipe* r) const;
  // Runs the material check and starts the timed make; false when refused.
  bool StartMake();
  void SelectRecipe(const Recipe* r);
  void ChangeTab(int tab);
  void SetPage(int page);
  int PageCount() const;
  bool Ticked() const;

  ProgressBar* bar = nullptr;
  bool busy = false;
  uint32_t duration = 0, elapsed = 0, started = 0;
  const RecipeGroup* group = nullptr;
  const Recipe* selected = nullptr;
  Form* form = nullptr;
  Component* rows[kRows] = {};
  Component* materials[kSlots] = {};
  Component* products[kSlots] = {};
  Component* pageText = nullptr;
  Component* left = nullptr;
  Component* right = nullptr;
  int page = 0;
  int baseGroup = 0, groupNumber = 0;
  int32_t allowance = 0, batchTotal = 0;
  uint16_t lifeSkill = 0, nextLifeSkill = 0;
  bool batch = false;
  uint8_t usesBound = 0;
  PageGroup* tabs = nullptr;
  int tab = 0;
  ScrollBar* scroll = nullptr;
  CheckButton* check = nullptr;
  Component* checkComponent = nullptr;
  Sprite* marker = nullptr;

 private:
  const Recipe* RowRecipe(const Component* c) const;
  void SetCheckFor(const Recipe* r);
  void ShowBatchButtons(bool running);
  void ShowTabs(bool shown);
  void UpdateLifeSkill();
  void SendMake();
  static void OnTab(int tab, void* user);
  static void OnFormUpdate(Form* f, int mouseX, int mouseY, void* user, InputEvent* mouseEvent);
  static void OnRow(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnCategory(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawMaterial(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawProduct(Component* c, int formX, int formY, int alpha, void* user);
  static bool Tip(Component* c, int rightX, int topY, int alpha, void* user);
  uint16_t TemplateUnder(const Component* c) const;
};
