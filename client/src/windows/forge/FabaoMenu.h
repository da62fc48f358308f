// The magic-treasure window as the hot keys reach it.
#pragma once
#include "client/src/ui/InertWindow.h"

class FabaoMenu {
  INERT_WINDOW(FabaoMenu)

 public:
  static void Toggle();
};

// The treasure page of the magic-treasure window: it works on the
// FabaoMenu record.
class BaowuMenu {
 public:
  static void Update(FabaoMenu*, int, int) {}
};
