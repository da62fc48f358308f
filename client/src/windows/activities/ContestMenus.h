// The contest voting windows: the list of the two contest rankings
// ("order2", twelve entries a page), the entry view with its text and web
// page ("show2") and the search-or-vote box ("enterbox2").
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct Form;
struct Component;
struct ComponentEvent;
class ListBox;

struct ContestEntry {
  uint32_t id = 0;
  std::string effort, level, job, rankText, country;
  uint8_t rank = 0;
  uint8_t listFlag = 0;
  uint8_t colour = 0;  // 0..3
  std::string name, family, show, web;
};

// Reads an 82/3 payload; false when it is too short for its fixed part.
bool ParseContestEntry(const uint8_t* body, size_t length, ContestEntry* out);

class ContestViewMenu {
 public:
  static ContestViewMenu* Create();
  static void Destroy(ContestViewMenu* w);
  void View(const ContestEntry& entry);
  bool Showing() const { return shown; }
  // "bianji": saves the own entry's text.
  void SaveText();
  // "chakan": the entry's web page in the browser (http and https only).
  void OpenPage();

  Form* form = nullptr;
  ContestEntry entry;
  bool shown = false;

 private:
  static void OnButton(ComponentEvent* e, void* user);
};

class ContestBoxMenu {
 public:
  static ContestBoxMenu* Create();
  static void Destroy(ContestBoxMenu* w);
  void OpenSearch();
  void OpenVote(const ContestEntry& target);
  void Search(const char* text);
  void Vote();

  Form* form = nullptr;
  uint8_t mode = 0;  // 0 search, 1 vote
  bool hasTarget = false;
  ContestEntry target;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawTitle(Component* c, int formX, int formY, int alpha, void* user);
};

class Order2Menu {
 public:
  static constexpr int kRows = 12;
  static constexpr int kPages = 9;
  static constexpr uint32_t kRequestInterval = 30000;
  using EntryMap = std::map<uint8_t, std::unique_ptr<ContestEntry>>;

  static Order2Menu* Create();
  static void Destroy(Order2Menu* w);
  static Order2Menu* Current();
  // Selects the tab and opens the form.
  static void Open(int tab);
  // 82/3 (handed on by the ranking window): one entry.
  static void OnEntry(const uint8_t* body, size_t length);
  // Shows a player's entry, asking the server when the current tab lacks it.
  static void ViewPlayer(int32_t id);
  static void ViewByName(const char* name);

  void SelectTab(int tab);
  void SelectPage(int page);
  void RequestPage(int tab, int page);
  void Add(const ContestEntry& entry);
  EntryMap& TabMap() { return tab == 0 ? mapA : mapB; }
  const ContestEntry* FindById(uint32_t id);
  void LookUp(uint32_t id);
  void LookUp(const char* name);
  bool RowShows(uint32_t id) const;

  Form* form = nullptr;
  ListBox* list = nullptr;
  EntryMap mapA, mapB;  // list flag non-zero / zero, by rank
  ContestViewMenu* view = nullptr;
  ContestBoxMenu* box = nullptr;
  uint8_t tab = 0;
  int page = 0;
  std::string pending;  // the name or id last asked for with 82/5
  uint32_t nextRequest[2][kPages] = {};
  uint16_t colours[4] = {};

 private:
  void ShowRow(const ContestEntry& entry);
  void SendLookUp(const std::string& text);
  static void OnButton(ComponentEvent* e, void* user);
};
