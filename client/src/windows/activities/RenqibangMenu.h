// The popularity board ("renqibang"): rank, name and popularity of the
// popularity list the ranking window keeps (list 19), the first ten rows
// coloured, and the player's own popularity.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/windows/activities/RankMenu.h"

struct Form;
struct ComponentEvent;
struct ScrollBar;
class ListBox;

class RenqibangMenu {
 public:
  static constexpr int kRows = 12;
  static constexpr uint32_t kRefreshMs = 2000;

  static RenqibangMenu* Create(RankMenu* rankMenu);
  static void Destroy(RenqibangMenu* w);
  static RenqibangMenu* Current();
  // Open: closes. Closed: opens and asks for the list.
  static void Toggle();
  // Empties the rows and asks for the popularity list.
  void Request(int page);
  void Update();
  // 64/157: the player's own popularity.
  static void SetOwnPopularity(int32_t popularity);

  Form* form = nullptr;
  RankMenu* rankMenu = nullptr;
  ScrollBar* bar = nullptr;
  ListBox* list = nullptr;
  std::vector<const RankMenu::Record*> shown;  // the record each row shows
  uint8_t page = 1;
  bool started = false;
  uint32_t lastRefresh = 0;

 private:
  void Refresh();
  static void OnClose(ComponentEvent* e, void* user);
};
