// The pick-one games of main command 147 (source CropMenu): the server
// sends eight item keys, a time limit and a form type (147/0); the client
// lays the items out in random order and the player picks one (147/1)
// before the time runs out. Form type 1 is fishing, over an animated water
// scene with hooks on the marked items and decoys; any other type is a farm
// plot with the items in fixed places. The forms and item sprites come
// from "data\CropInstead.Txt".
//
// CultivationMenu ("skillquanyang") is the husbandry window of the same
// source area: a stock of meat and five statistics, with a button to take
// meat out (73/33).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
class ActionSprite;
class InputDialog;

class CropMenu : public HolderWindow {
 public:
  struct Entry {
    int32_t key = 0;
    std::string text;
  };
  struct Hook {
    Sprite* sprite = nullptr;
    int x = 0, y = 0;
    std::string file;  // the hook image's file name
  };
  static constexpr int kWaterAnimations = 7;
  static constexpr int kHooks = 6;

  CropMenu() : HolderWindow("CropMenu") {}
  ~CropMenu() override;
  static CropMenu* Create();
  // Every 147 message while the window exists; only 147/0 acts.
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Take(const uint8_t* frame, size_t size) override { return OnPacket(frame, size); }
  // Advances the water; true while the current form is open.
  bool Update() override;
  // After the interface: frame 0 of every hook at its screen position.
  static void DrawHooks();
  static void Destroy(CropMenu* w) { delete w; }

  const char* FormName(int32_t type) const;
  const char* ItemSprite(int32_t key) const;

  std::vector<Entry> forms, items;
  Form* form = nullptr;
  bool answered = false;
  uint32_t deadline = 0;
  int32_t formType = 0;
  ActionSprite* water[kWaterAnimations] = {};
  std::vector<Hook> hooks;
  int32_t keys[8] = {};  // in the order laid out
  int32_t marked[2] = {};
  int scatterWidth = 1, scatterHeight = 1;
  // The item key stored in each "Plant%d" (1 to 8) of the current game.
  int32_t plantKey[8] = {};

 private:
  void Start(int32_t type, uint32_t limit, const int32_t* keys);
  void EndGame(bool closeForm);
  void StartFishing();
  void StartFarm();
  void AddHook(const std::string& file, int x, int y);
  void Pick(int32_t key);
  static void OnPlant(ComponentEvent* e, void* user);
  static void OnBack(ComponentEvent* e, void* user);
  static void DrawTime(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawWater(Component* c, int formX, int formY, int alpha, void* user);
  static CropMenu* s_current;
};

class CultivationMenu {
 public:
  // stats: the five statistic bytes as sent.
  static CultivationMenu* Create(uint16_t meatCount, const uint8_t stats[5]);
  static void Destroy(CultivationMenu* w);
  void Toggle();
  // Polls the amount box (OK: take the meat out).
  void Update();

  Form* form = nullptr;
  uint16_t meat = 0;
  InputDialog* box = nullptr;

 private:
  void ShowMeat();
  void Answer(int result, const char* text);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawMeat(Component* c, int formX, int formY, int alpha, void* user);
};
