// The hero's markers, walk order and cross-map route, and the route worker
// that plans it. Kept minimal until movement and routes are built: empty
// records that the character creates and frees.
#pragma once
#include <cstdint>

struct MouseTarget {
  int32_t x = 0, y = 0;
  uint32_t objectId = 0;
};

struct MoveTarget {
  int32_t x = 0, y = 0;
};

struct Route {
  int32_t targetMap = -1;
};

struct AutoRouteWorker {
  void* owner = nullptr;  // the character
  static AutoRouteWorker* Create(void* owner) {
    auto* w = new AutoRouteWorker();
    w->owner = owner;
    return w;
  }
  static void Free(AutoRouteWorker* w) { delete w; }
  void Cancel(int32_t) {}
};
