// The titles a player may carry ("Data\TitleConfig.txt"), sorted by id.
#pragma once
#include <cstdint>

struct PtrArray;

struct TitleRecord {
  uint16_t id;
  char* name;
  uint8_t relation;
  char* description;
  uint16_t colour;  // a pixel of the current format
  uint8_t type;
  uint16_t states[2];
  uint16_t skills[3];
  char* attributeTexts[6];
};

class TitleTable {
 public:
  TitleTable();
  ~TitleTable();
  // False when the file cannot be opened (the table stays empty).
  bool Load(const char* path);
  const TitleRecord* Find(uint16_t id) const;
  void Free();
  int Count() const;

 private:
  PtrArray* records_;
};

extern TitleTable* g_titleTable;
