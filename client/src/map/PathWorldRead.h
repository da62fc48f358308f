// The cross-map route graph: every map gate is a node, read once at start-up
// from "PosConfig.ini" (where the gates stand) and "DistConfig.ini" (walking
// distances between the gates of one map). FindRoute plans a journey over it.
#pragma once
#include <cstdint>
#include <vector>

struct PtrArray;

struct GateNode {
  int32_t index = -1;
  int32_t mapId = -1;           // the map the gate stands on
  int32_t neighbourMapId = -1;  // the map it leads to
  int32_t country = -1;         // 0 open to all, else only that country passes
  int32_t x = -1, y = -1;       // in 64-pixel tiles
};

// A pixel point on a map.
struct RouteWaypoint {
  int32_t mapId, x, y;
};

// A cross-map route: the gate to leave each map by, then the target point.
struct Route {
  int32_t index = 0;
  PtrArray* waypoints = nullptr;  // RouteWaypoint*, owned
  void* userData = nullptr;       // the requester's, not read here

  static Route* Create();
  static void Free(Route* route);  // null is ignored
  int Count() const;
  RouteWaypoint* At(int i) const;  // none outside 0..count-1
  RouteWaypoint* Last() const;
  RouteWaypoint* Next();           // index += 1, then the waypoint there
  void Add(int mapId, int x, int y);
};

class PathWorldRead {
 public:
  static constexpr int kSlots = 500;
  static constexpr int32_t kNoEdge = 65535;

  PathWorldRead();  // registers itself in g_pathWorld
  ~PathWorldRead();
  void Load(const char* posPath, const char* distPath);
  int32_t GetDistance(int i, int j) const;
  const GateNode* GetNode(int i) const;
  int GetCount() const { return count_; }
  void FreeNodes();
  // The whole matrix, row-major kSlots x kSlots.
  const int32_t* Matrix() const { return distance_; }
  // The edges of a gate (other gates at a distance below kNoEdge, in slot
  // order), listed once at load: *count of them, none outside 0..kSlots-1.
  struct Edge {
    int32_t to, length;
  };
  const Edge* Edges(int i, int* count) const;

 private:
  void ListEdges();

  GateNode* nodes_[kSlots] = {};
  int32_t* distance_ = nullptr;
  int32_t count_ = 0;
  std::vector<int32_t> edgeStart_;  // kSlots + 1 offsets into edges_
  std::vector<Edge> edges_;
};
extern PathWorldRead* g_pathWorld;

// Reads one "PosConfig.ini" value: "x,y" or "x,y:country". False when it is
// not a gate (empty, over 15 characters, no digits after the comma).
bool ParseGateValue(const char* value, int32_t* x, int32_t* y, int32_t* country);

// The shortest journey from (x, y) on fromMap to (targetX, targetY) on
// toMap for a player of that country over the graph; none when no gate of
// the player's country leads there. Reads only the graph, so any thread may
// call it.
Route* FindRoute(const PathWorldRead* graph, int fromMap, int toMap, int x, int y, int targetX, int targetY,
                 int country);
// The same over g_pathWorld.
Route* FindRoute(int fromMap, int toMap, int x, int y, int targetX, int targetY, int country);
