// The magic-treasure window as the hot keys reach it.
#pragma once

class FabaoMenu {
 public:
  static void Toggle();
};
