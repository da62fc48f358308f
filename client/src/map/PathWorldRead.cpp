#include "client/src/map/PathWorldRead.h"

PathWorldRead* g_pathWorld = nullptr;

PathWorldRead::PathWorldRead() { g_pathWorld = this; }
PathWorldRead::~PathWorldRead() {
  if (g_pathWorld == this) g_pathWorld = nullptr;
}
