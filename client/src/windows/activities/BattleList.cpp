/*
 * Keeps one process-wide table of rows keyed by id, each row holding text columns and three
 * numbers, and records the bag window's toggle as a service call.
 */
#include "client/src/windows/activities/BattleList.h"

#include "client/src/core/ServiceCalls.h"

BattleList* BattleList::s_instance = nullptr;

BattleList* BattleList::Create() {
  if (!s_instance) s_instance = new BattleList();
  return s_instance;
}

void BattleList::Destroy() {
  delete s_instance;
  s_instance = nullptr;
}

// Cuts the text at '_' and drops empty pieces, so "a__b_" gives the columns "a" and "b"; at most
// 32 are kept. A known id is overwritten in its place, and text without columns returns -1 and
// changes nothing.
int BattleList::Insert(int id, const char* text, int a, int b, int c) {
  std::vector<std::string> columns;
  std::string part;
  for (const char* p = text ? text : ""; *p && columns.size() < 32; ++p) {
    if (*p == '_') {
      if (!part.empty()) columns.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty() && columns.size() < 32) columns.push_back(part);
  if (columns.empty()) return -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) {
      rows_[i] = {id, columns, a, b, c};
      return static_cast<int>(i);
    }
  }
  rows_.push_back({id, columns, a, b, c});
  return static_cast<int>(rows_.size() - 1);
}

int BattleList::Delete(int id) {
  if (id == -1) {
    rows_.clear();
    return 1;
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) {
      rows_.erase(rows_.begin() + static_cast<long>(i));
      return 1;
    }
  }
  return 0;
}

void WarbagMenu::Toggle() { RecordServiceCall("WarbagMenu::Toggle"); }
