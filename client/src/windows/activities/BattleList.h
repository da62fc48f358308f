// The battle window's player list and the battle bag, as the scripts and
// the hot keys reach them.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <string>
#include <vector>

class BattleList {
 public:
  // The list of the battle window; null while the window does not exist.
  static BattleList* Instance() { return s_instance; }
  static BattleList* Create();
  static void Destroy();

  // Splits the text at "_" into at most 32 columns and adds a row for the
  // id, or updates the row that has it: the row number; -1 when the text
  // has no parts.
  int Insert(int id, const char* text, int a, int b, int c);
  // -1 clears the list; otherwise removes the row of the id: 1, or 0 when
  // no row has it.
  int Delete(int id);

  struct Row {
    int id;
    std::vector<std::string> columns;
    int a, b, c;
  };
  const std::vector<Row>& rows() const { return rows_; }

 private:
  static BattleList* s_instance;
  std::vector<Row> rows_;
};

class WarbagMenu {
  INERT_WINDOW(WarbagMenu)

 public:
  static void Toggle();
};
