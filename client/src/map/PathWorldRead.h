// The cross-map route graph, filled by the start-up loader.
#pragma once

class PathWorldRead {
 public:
  PathWorldRead();  // registers itself in g_pathWorld
  ~PathWorldRead();
};
extern PathWorldRead* g_pathWorld;
