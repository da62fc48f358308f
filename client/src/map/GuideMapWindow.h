// The guide map window's temporary marks, and the big map window, as the
// scripts and the hot keys reach them.
#pragma once
#include <cstdint>

struct PtrArray;

struct GuideMapMark {
  char* name;  // owned
  int x, y;
  uint8_t kind;
};

class GuideMapWindow {
 public:
  // The HUD's guide map window; null while it does not exist.
  static GuideMapWindow* Instance() { return s_instance; }
  static GuideMapWindow* Create();
  static void Destroy();

  // Replaces a mark of the same name; nothing for an empty name.
  void InsertTempMark(const char* name, int x, int y, int kind);
  // The first mark of the name; the empty name removes all.
  void RemoveTempMark(const char* name);
  int MarkCount() const;
  const GuideMapMark* Mark(int index) const;

 private:
  GuideMapWindow();
  ~GuideMapWindow();
  static GuideMapWindow* s_instance;
  PtrArray* marks_ = nullptr;
};

class BigMapMenu {
 public:
  // The big map window once it has been set up; null before.
  static BigMapMenu* Instance() { return nullptr; }
  void Toggle();
};
