// The ranking lists window ("order"): level, wealth, villain, class level,
// family, country and official-rank lists, for the whole server or one
// country. It also keeps every list the server sends with main command 82
// (the popularity board reads list 19 from here) and hands the contest
// entries (82/3) and the equipment-ranking entries (82/6) to their windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
struct Sprite;
class PageGroup;

class RankMenu {
 public:
  static constexpr int kCategories = 6;  // 0 the whole server, 1..4 a country (5 kept for the server's use)
  static constexpr int kLists = 20;
  static constexpr int kRows = 13;
  static constexpr int kListButtons = 17;
  static constexpr int kNamedLists = 15;
  static constexpr int kCountryList = 13;      // keeps at most four records
  static constexpr int kPopularityList = 19;
  static constexpr uint32_t kRequestInterval = 60000;

  struct Record {
    uint32_t id = 0;
    int32_t value = 0;
    int32_t value2 = 0;
    uint8_t rank = 0;
    uint8_t online = 0;
    std::string name;
  };
  using List = std::vector<Record*>;

  static RankMenu* Create();
  static void Destroy(RankMenu* w);
  // The window the HUD made (null without one).
  static RankMenu* Current();
  // Open: closes. Closed: list 0 when none was chosen, an unthrottled request, opens.
  static void Toggle();
  bool Update();
  // Main 82 (the NPC-service holder's entry): false when there is no window
  // or the sub is not the ranking's.
  static bool OnPacket(const uint8_t* frame, size_t size);
  bool Handle(const uint8_t* frame, size_t size);

  // The records of (category, list); an empty list for numbers out of range.
  const List& Records(int category, int list) const;
  // The title of an official-rank value (9981..10000), else "".
  static const char* OfficialTitle(int32_t value);
  // The caption of list n (0..14), else "".
  static const char* ListName(int list);

  // Sends 82/2 for the current (category, list); nothing without a list.
  void Request();
  // The same, at most once a minute per (category, list).
  void ThrottledRequest();
  // What a list button and a category tab do.
  void SelectList(int list);
  void SelectCategory(int category);
  int RowScrollMax() const;
  int RowScrollPos() const;
  void SetRowScrollPos(int position);
  // The own rank line of the current list.
  std::string OwnRankText() const;

  Form* form = nullptr;
  List lists[kCategories][kLists];
  int currentList = -1;
  int currentCategory = 0;
  int targetCategory = 0, targetList = 0;  // where 82/1 records go
  uint32_t requestTimes[kCategories * kLists] = {};
  ScrollBar* listBar = nullptr;
  ScrollBar* secondBar = nullptr;
  ScrollBar* rowBar = nullptr;
  Sprite* highlight = nullptr;
  PageGroup* tabs = nullptr;

 private:
  void EmptyList(int category, int list);
  void FitRowScroll();
  void QueryRow(int row);
  static void OnListButton(ComponentEvent* e, void* user);
  static void DrawListButton(Component* c, int formX, int formY, int alpha, void* user);
  static void OnTab(int page, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void OnQuery(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
};
