// The star upgrade window ("itemup", main 107) and the sun upgrade window
// ("itemup2", main 151): one piece of equipment in "up", three gems in
// "up1".."up3" (and, for stars, four stones in "save1".."save4") holding a
// reserved unit of their bag items; one level per operation. "lvdest" and
// "combo" run operation after operation up to a target level.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/render/sprCache.h"
#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/forge/ForgeWindows.h"

class CheckButton;
struct ItemTemplate;
struct ComponentEvent;

namespace upgrade {
// Success rates in hundredths of a percent by level (stars 0..9, suns 10..19).
extern const int kStarRates[10];
extern const int kSunRates[10];
// The upgrade level of an item: byte 0 of its upgrade record (0 without one).
int LevelOf(const Item* item);
// Byte 44 of the record: 0 point gems, 1 percent gems, other no restriction.
int GemKindOf(const Item* item);
// The ninth AddAttrib value.
int GradeOf(const ItemTemplate* t);
// The rate in words.
const char* RateWords(int rate);
// The category of a template Type; `sun` for the sun window (Type 46 gems).
int Category(int type, bool sun);
// The gem flag bit that lets a gem upgrade a category; -1 none.
int CategoryBit(int category);
}  // namespace upgrade

class UpgradeWindow : public ForgeWindow {
 public:
  static constexpr int kGem = 12, kUnusable = 14;
  ~UpgradeWindow() override;
  void Build() override;
  bool Update() override;
  bool OnPacket(const uint8_t* frame, size_t size) override;
  void Close() override;
  void Dismiss() override;
  bool ReturnItem() override;

  // The category of a bag item here (14 when all its units are reserved).
  int CategoryOf(const Item* item) const;
  void Pick(Item* item);
  // Validation code (0 passes); the start click shows its text.
  virtual int Validate() = 0;
  virtual const char* CodeText(int code) const = 0;
  // The gem check of one slot item against the equipment.
  virtual int CheckGem(int category, const Item* item) = 0;
  int Rate() const;
  void RefreshMessage();
  void StartClick();
  void AutoClick();
  void CancelClick();
  void ReleaseMaterials();
  void ClearSlot(uint32_t& slot);

  Item* equipment = nullptr;
  uint32_t equipmentSerial = 0;
  uint32_t gems[3] = {};
  uint32_t stones[4] = {};
  int stoneCount = 0;  // 4 for stars, 0 for suns
  forge::ProgressTimer progress;
  std::string message;
  MsgBox* box = nullptr;
  bool confirmPending = false;
  int target = -1;
  int shown = 0;
  std::string name;
  uint32_t lastProgressFrame = 0;
  CheckButton* combo = nullptr;
  forge::MallStrip strip;
  SpriteHandle effect;  // "DB_UPITEM_EFF.spr", drawn on "eff" while the bar runs
  int effectFrame = 0;

 protected:
  UpgradeWindow(int ownTab, uint8_t main, bool sun) : ForgeWindow(ownTab), main_(main), sun_(sun) {}
  Item* Find(uint32_t serial) const;
  void CheckHeld();
  // The three gems: 0 when all are there and of one template, else 2.
  int CheckThreeGems(Item* out[3]) const;
  void SendRequest();
  void AfterResult(bool success);
  void Refill();
  virtual const char* Question(char* text, size_t size) const = 0;
  virtual void ResultText(bool success, char* text, size_t size) const = 0;
  virtual int TargetFromCaption(int caption) const { return caption; }
  uint8_t main_;
  bool sun_;

 private:
  static void OnSlot(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawMessage(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawEffect(Component* c, int formX, int formY, int alpha, void* user);
  uint32_t* SlotOf(const Component* c, bool* isEquipment);
};

class UpgradeMenu : public UpgradeWindow {
 public:
  UpgradeMenu() : UpgradeWindow(0, 107, false) { stoneCount = 4; }
  int Validate() override;
  const char* CodeText(int code) const override;
  int CheckGem(int category, const Item* item) override;
  // Base by ItemColor x grade x the fourth price rate / 100, truncated.
  int GetCost() const;

  std::string crystalName, flag13Name;
  bool crystalTaken = false, flag13Taken = false;
  int gemKind = -1;  // of the last validation: -1 none, 0 point, 1 percent

 private:
  const char* Question(char* text, size_t size) const override;
  void ResultText(bool success, char* text, size_t size) const override;
};

class ItemLevelUp2Menu : public UpgradeWindow {
 public:
  ItemLevelUp2Menu() : UpgradeWindow(11, 151, true) {}
  int Validate() override;
  const char* CodeText(int code) const override;
  int CheckGem(int category, const Item* item) override;
  // The confirm text by the equipment's template and level.
  static const char* SunQuestion(uint32_t templateId, int level);

 private:
  const char* Question(char* text, size_t size) const override;
  void ResultText(bool success, char* text, size_t size) const override;
  int TargetFromCaption(int caption) const override { return caption + 10; }
};
