// The player's pet window: the list of carried pets, the shown pet's values,
// model, skills and state, and the buttons that summon, call back, release,
// revive, rename and seal pets. The HUD makes the full window on "suicong";
// the same record without buttons is the pet info panel on "cwshow". The
// reply handler of main 78 (SlavePackets.cpp) keeps the records.
#pragma once
#include <cstdint>

#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/render/sprCache.h"
#include "client/src/windows/pets/SlaveRecord.h"

class ActionSprite;

struct Component;
struct ComponentEvent;
struct Form;
class MsgBox;
class InputDialog;
struct ProgressBar;
class CwzhuangbeiMenu;

class SlaveMenu {
 public:
  static SlaveMenu* Create(const char* formName, int full);
  static void Destroy(SlaveMenu* w);
  void Update(int mouseX = 0, int mouseY = 0);
  // Main 78 replies (Part of the HUD's chain); true when consumed.
  bool OnPacket(const uint8_t* frame);

  void Open(int viewOnly, int x, int y);
  void Close();
  void SetPet(const SlaveRecord* record, int force);
  void SelectPet(int n);
  void SendIntoBattle();
  // Auto-play's pet recovery thresholds from the shown maxima (summoning).
  void SetPetThresholds() const;
  void SetBattleButtons(bool summon, bool rest, bool others, bool revive);
  // The attribute page.
  void ShowAttributes(const SlaveRecord* record);
  void PreviewStats(const SlaveRecord* record);
  void SetAddButtonsEnabled(bool on);
  void SetConfirmEnabled(bool on);
  int AddedPoints() const;
  void AssignPointsByBloodline();
  void AutoAssignPoints();
  void PointStep(const char* componentName);
  void ConfirmPoints();
  void CancelPoints();
  // A click on list entry n (1-based).
  void ClickEntry(int n);
  void AskRelease();
  void AskRevive();
  void AskRename();
  void AskSeal();
  void ToggleAttributes();
  void ToggleEquipment();

  // The full window the HUD made (null before and after).
  static SlaveMenu* Main();
  // The main window's shown pet, 0 when none.
  static int SelectedPet();
  // Summons the pet (0: the shown one) or calls it back when it fights.
  static void ToggleBattle(uint32_t petId);
  // Calls the pet back (0: the team panel's selected pet): with send set
  // by request 78/15, else at once. True when it acted.
  static bool RecallPet(int petId, int send);
  static void SetPetHp(uint32_t petId, int32_t hp);
  static void SetPetMp(uint32_t petId, int32_t mp);
  static void SetPetExp(uint32_t petId, uint32_t exp);
  static void SetHpText(int32_t hp, int32_t maxHp);  // "%d/%d"
  static void SetMpText(int32_t mp, int32_t maxMp);
  static void ShowPet(const void* entry, int force);
  static void DeployPet();
  // The equipment page: it exists only while the pet window shows it.
  static bool HasEquipPage();
  static void GiveEquipItem(uint32_t serial, uint8_t kind);

  Form* form() const { return form_; }
  uint32_t shownId() const { return shownId_; }
  int selectedPosition() const { return selected_; }
  const uint16_t* added() const { return added_; }
  const int32_t* preview() const { return preview_; }
  CwzhuangbeiMenu* equipment() const { return equip_; }
  MsgBox* releaseBox() const { return releaseBox_; }
  InputDialog* renameBox() const { return renameBox_; }
  uint32_t lastValue() const { return lastValue_; }
  // The shown pet's model ("petshow"): the object type it was loaded for
  // (-1 none) and the animation.
  int32_t modelType() const { return modelType_; }
  const ActionSprite* model() const { return model_; }
  // Loads the model of an appearance; a type not in the list keeps the old one.
  void LoadModel(int32_t appearance);
  // Shows or hides "dasuo" after the pet lock (the compose window's list).
  void RefreshLock() { safeLock_.Refresh(); }
  bool lockShown() const { return safeLock_.shown(); }

 private:
  friend struct SlavePacketHandler;
  void ShowButtons(bool summon, bool rest, bool others, bool revive);
  void UpdateBoxes();
  void UpdateAddButtons();
  void FreeBoxes();
  static void OnButton(ComponentEvent* e, void* user);
  static void OnPointButton(ComponentEvent* e, void* user);
  static void DrawPointButton(Component* c, int formX, int formY, int alpha, void* user);
  static void OnEntry(ComponentEvent* e, void* user);
  static void DrawEntry(Component* c, int formX, int formY, int alpha, void* user);
  static bool EntryTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawName(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawSkill(Component* c, int formX, int formY, int alpha, void* user);
  static bool SkillTip(Component* c, int rightX, int topY, int alpha, void* user);
  static bool BindTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawLoyalty(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawModel(Component* c, int formX, int formY, int alpha, void* user);

  Form* form_ = nullptr;
  uint8_t full_ = 0;
  uint8_t viewOnly_ = 0;
  uint8_t expanded_ = 0;

 public:
  uint8_t bankMode = 0;  // set by the pet bank
  int picked = -1;       // the list index of the pet double-clicked last, -1 none (the compose window reads it)

 private:
  uint32_t shownId_ = 0;
  int32_t appearance_ = -1;
  int32_t hp_ = 0, mp_ = 0, maxHp_ = 0, maxMp_ = 0;
  int selected_ = 0;
  uint16_t added_[5] = {};
  int32_t preview_[10] = {};
  // Replaces the box with a new yes/no question about the pet.
  static void Ask(MsgBox*& box, const char* title, const char* text, uint32_t petId);
  MsgBox* reviveFailBox_ = nullptr;
  MsgBox* reviveBox_ = nullptr;
  MsgBox* releaseBox_ = nullptr;
  MsgBox* sealBox_ = nullptr;
  InputDialog* renameBox_ = nullptr;
  uint32_t renamePet_ = 0;
  CwzhuangbeiMenu* equip_ = nullptr;
  ProgressBar* expBar_ = nullptr;
  ProgressBar* loyaltyBar_ = nullptr;
  ProgressBar* aptitudeBars_[8] = {};
  uint32_t aptitudeValue_[8] = {};
  uint32_t aptitudeMax_[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  uint32_t expValue_ = 0, expMax_ = 1, loyaltyValue_ = 0, loyaltyMax_ = 200000;
  uint32_t lastValue_ = 0;
  SpriteHandle icons_, lock_, skillLock_;
  SafeLockIndicator safeLock_;  // lock kind 2 on "dasuo"
  ActionSprite* model_ = nullptr;
  int32_t modelType_ = -1;

 public:
  int32_t windowMaxHp() const { return maxHp_; }
  int32_t windowMaxMp() const { return maxMp_; }
};

// The five pet pages shown at one place: 0 this window, 1 blood fusion,
// 2 strengthening, 3 advancement, 4 rebirth.
class SlaveTabs {
 public:
  static SlaveTabs* Create();
  static void Destroy(SlaveTabs* t);
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  // Page 0..4; -1 closes the open page, or reopens the current one when closed.
  static void ShowPage(int page);
  static SlaveTabs* Instance();
  // Takes the open page from the pages' forms.
  void Follow();

  int page = 0;
  uint8_t open = 0;
  int x = 0, y = 0;
};
