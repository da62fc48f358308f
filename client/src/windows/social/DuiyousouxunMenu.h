// The nearby-players window "duiyousouxun": the other players on the
// current map, one row each (level, name, job badge), to find team mates.
// The map hands over every player object it adds or removes; a player waits
// in the pending list until its name has arrived. A press on a row targets
// the player and opens the player menu beside it, "jiahaoyou%d" asks the
// row's player to be a friend, "autoteam" opens the auto-play team page.
// The window folds into the button "down3" of the HUD form "map".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MapObj;
class ListBox;
struct Component;
struct ComponentEvent;
struct Form;
struct ScrollBar;

class DuiyousouxunMenu {
 public:
  static constexpr int kLines = 8;

  static DuiyousouxunMenu* Create();
  static void Destroy(DuiyousouxunMenu* m);
  void Init() {}
  // Every frame: named pending players become rows; the add buttons follow
  // the rows shown and the friend list.
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's window (none outside the game stage).
  static DuiyousouxunMenu* Instance();

  // The map's side: every object it adds or removes (other players only
  // are kept), and the whole list dropped when the map goes.
  static void AddPlayer(MapObj* object);
  static void RemovePlayer(MapObj* object);
  static void Clear();
  // Players waiting for their names, and those listed in row order.
  static const std::vector<MapObj*>& Pending();
  static const std::vector<MapObj*>& Listed();
  // Both together (the map's count of the players it handed over).
  static std::vector<MapObj*> Players();

  // What the counter "cnt" shows.
  std::string CounterText() const;

  Form* form = nullptr;
  Component* down3 = nullptr;
  Component* counter = nullptr;
  Component* addButtons[kLines] = {};
  ListBox* list = nullptr;
  ScrollBar* scroll = nullptr;

 private:
  void AddRow(MapObj* player);
  MapObj* PlayerOnLine(int line) const;
  void OnRowPress(int line, Component* row);
  static void OnRowEvent(ComponentEvent* e, void* control);
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawCounter(Component* c, int formX, int formY, int alpha, void* user);
};
