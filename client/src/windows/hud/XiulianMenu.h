// The cultivation window "xiulian", tab 3 of the skill window: six
// cultivation skills (ids 8001..8006, their level in the learned entry's
// proficiency) raised level by level up to 120 for gold, experience and
// family contribution; the sum of the levels gives the realm, shown as a
// picture with a tooltip of its stars and bonuses.
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
class ClientHome;
class MsgBox;
class SkillsMenu;

// base to the power of exponent by squaring; a negative exponent gives
// 1 / result in integer division (a zero base then gives 0).
int32_t IntPow(int32_t base, int32_t exponent);

class XiulianMenu {
 public:
  static constexpr int kSkills = 6;
  static constexpr int kFirstSkill = 8001;
  static constexpr int kTopLevel = 120;

  struct Cost {
    int64_t gold = 0, experience = 0, contribution = 0;
  };
  // The cost of reaching level L.
  static Cost CostOf(int level);
  struct Realm {
    int realm = 0, stars = 0;
  };
  static Realm RealmOf(const int levels[kSkills]);
  static const char* RealmName(int realm);
  static std::string RealmTip(int realm, int stars);

  // The family contribution of a member, from the family record (a test
  // may put its own reader here).
  static int64_t (*memberContribution)(const ClientHome* family, uint32_t playerId);

  static XiulianMenu* Create(SkillsMenu* owner);
  static void Destroy(XiulianMenu* w);
  void Update();
  void Refresh();
  void ToggleOpen();
  // Opens at the place of another form (the skill window's).
  void OpenAt(Form* at);
  void ConfirmLevelUp();
  // The level of cultivation skill n (0..5); 0 when not learned.
  int LevelOf(int n, bool* learned = nullptr) const;

  Form* form = nullptr;
  int selected = 0;
  SkillsMenu* owner = nullptr;
  MsgBox* box = nullptr;

 private:
  int NextLevel() const;
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool DrawSlotTip(Component* c, int x, int y, int alpha, void* user);
  static void OnSlotClick(ComponentEvent* e, void* user);
  static void OnTabClick(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void OnLevelUp(ComponentEvent* e, void* user);
  static void DrawRealm(Component* c, int formX, int formY, int alpha, void* user);
  static bool DrawRealmTip(Component* c, int x, int y, int alpha, void* user);
};
