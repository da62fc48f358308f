// The attribute window "information": the player's character sheet (name,
// class, level, the five base attributes and the free points, combat
// values, elements, relations, bars) and the fifteen worn items. Points are
// added one at a time (65/17) or by the class's rule ("auto", 65/84) and
// then confirmed (65/41) or cancelled (65/42); below level 50 the window
// distributes them by itself. A double click on a worn item takes it off
// (73/6); a level bead is bought for experience (64/155).
#pragma once
#include <cstdint>

#include "client/src/net/login/SafeLockWindows.h"

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class ActionSprite;
class CheckButton;

// The attribute record of 64/19 as the window reads it.
struct AttributeSheet {
  static constexpr int kFreePoints = 0;   // u16
  static constexpr int kBase = 2;         // five u16: str, con, ing, wis, dex
  static constexpr int kCombat = 12;      // ten i32: atkw, atkn, defw, defn, apw, apn, dpw, dpn, ppw, ppn
  static constexpr int kYinYang = 52;     // two i32: attack, defence
  static constexpr int kElements = 60;    // five i32: jin, mu, shui, huo, tu
  static constexpr int kFriendliness = 80, kContribution = 84, kPk = 88, kVigor = 92;  // i32 each
  static int FreePoints();
  static void ClearFreePoints();
  static int32_t Value(int offset);  // an i32 of the record
  static int32_t YinYang(int k);     // 0 attack, 1 defence; yin below 0, never the bottom of the range
  static int Base(int index);        // 0..4
};

class InformationMenu {
 public:
  static constexpr int kEquipSlots = 15;
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr uint32_t kRepeatDelayMs = 1000, kRepeatEveryMs = 600;
  static constexpr uint32_t kBeadExperience = 500000000;

  static InformationMenu* Create();
  static void Destroy(InformationMenu* w);
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's window, as the hot keys, scripts and handlers reach it.
  static void Toggle();
  static void Show(int open);

  void Open();
  void CloseWindow();
  void AddPoint(int index);
  void AutoDistribute();
  void Confirm() { AnswerPoints(true); }
  void CancelPoints() { AnswerPoints(false); }
  void RefreshTexts();
  // The five values of 65/84 for the free points and the class.
  static void Distribution(int freePoints, int job, uint16_t out[5]);
  // The sum of the first extra byte of the worn items (the glow at 80).
  static int GlowSum();
  static constexpr int kGlowSum = 80;
  // The VIP state the hero carries (8571, 8572, 8573 in that order), 0 without.
  static int VipState();
  // The hero's element 1..5 (金 木 水 火 土): the strongest of the five
  // element values, 0 when all are 0 or without a hero.
  static int HeroElement();
  // The experience bar on the ball scale of "data\AdvExpConfig.txt": true
  // at a level with balls, with the bar's maximum and value in hundreds.
  static bool BallScale(uint32_t* maximum, uint32_t* value);
  // The second treasure slot is locked (no 73/94 since the character was made).
  static bool SecondTreasureLocked();

  Form* form = nullptr;
  Component* equip[kEquipSlots] = {};
  Component* time = nullptr;
  ProgressBar* bars[3] = {};
  Component* yes = nullptr;
  Component* no = nullptr;
  Component* autoButton = nullptr;
  uint32_t lastClickTime = 0;
  uint32_t repeatTime[5] = {};  // per add button: the last repeat
  // The two glows: the first always runs, the second over the head icon
  // once the worn items' glow sum reaches kGlowSum.
  ActionSprite* glow[2] = {};
  // The bag-and-ingots lock icon over "dasuo" and the "hide" tick over
  // "yincang", whose every change is told to the server.
  SafeLockIndicator lockIcon;
  CheckButton* hideCheck = nullptr;
  uint32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0, exp = 0, expMax = 0;

 private:
  void AnswerPoints(bool confirmed);
  void ShowAddButtons(bool shown);
  static void OnAddClick(ComponentEvent* e, void* user);
  static void RepeatAdd(Component* c, int formX, int formY, int alpha, void* user);
  static void OnAuto(ComponentEvent* e, void* user);
  static void OnYes(ComponentEvent* e, void* user);
  static void OnNo(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void OnEquipEvent(ComponentEvent* e, void* user);
  static bool DrawEquipTip(Component* c, int x, int y, int alpha, void* user);
  static void DrawEquipSlot(Component* c, int formX, int formY, int alpha, void* user);
  static void OnLevelBead(ComponentEvent* e, void* user);
  static void DrawTexts(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawHeadIcon(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawVip(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawClassPicture(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawYinYang(Component* c, int formX, int formY, int alpha, void* user);
  static void OnPersonal(ComponentEvent* e, void* user);
  static void OnOfflineExp(ComponentEvent* e, void* user);
  void UpdateVipTime();
};
