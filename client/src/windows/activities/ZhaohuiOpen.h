// The recall window as the map's player messages open it.
#pragma once

class ZhaohuiMenu {
 public:
  static void Open();  // form "zhaohui"
};
