// The battle's result windows: the player table "warph" that scripts fill
// row by row (InsertBattlePlayer / DeleteBattlePlayer), and the score
// window "warjiangli" with the reward reached and the next one, or the
// notice "wargaoshi" while no score has come.
#pragma once
#include <cstdint>

class ListBox;
struct Component;
struct ComponentEvent;
struct Form;
struct ScrollBar;

class WarphMenu {
 public:
  static constexpr int kRows = 12;
  static constexpr int kColumns = 9;

  static WarphMenu* Create();
  static void Destroy(WarphMenu* w);
  // The HUD's table, or null.
  static WarphMenu* Instance() { return s_instance; }
  void Open();
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }

  // The text's "_"-separated parts fill the row of the id (a new row's
  // first part is its first cell); the row's colour is r, g, b. The row
  // number, or -1 when the text has no part.
  int InsertPlayer(int id, const char* text, int r, int g, int b);
  // -1 clears the table: 1; otherwise 1 when a row of the id went, else 0.
  int DeletePlayer(int id);

  Form* form = nullptr;
  ListBox* list = nullptr;
  ScrollBar* bar = nullptr;

 private:
  // "close" (its "x", and Esc) closes the table; the rows stay.
  static void OnClose(ComponentEvent* e, void* user);
  static WarphMenu* s_instance;
};

class WarjiangliMenu {
 public:
  static WarjiangliMenu* Create();
  static void Destroy(WarjiangliMenu* w);
  static WarjiangliMenu* Instance() { return s_instance; }
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle() { if (s_instance) s_instance->Open(); }

  // The reward form with a score; without one, the notice (or, in the
  // Saturday evening battle on map 68, a system message).
  void Open();
  // The score of 64/93: a negative one forgets the score and closes.
  static void SetScore(int score);

  Form* rewardForm = nullptr;
  Form* noticeForm = nullptr;
  int32_t score = 0;
  int32_t nextThreshold = 0;
  int32_t rewardItem = 0;
  int32_t nextRewardItem = 0;
  bool hasScore = false;

 private:
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawReward(Component* c, int formX, int formY, int alpha, void* user);
  static bool RewardTip(Component* c, int rightX, int topY, int alpha, void* user);
  static WarjiangliMenu* s_instance;
};
