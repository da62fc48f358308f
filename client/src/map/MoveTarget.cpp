/*
 * Turns a walk order into a grid path and walks it leg by leg. SetDestination gets a path at once
 * or queues a search that PollPath collects; SendWalk then reports the first two points to the
 * server and starts the walker, and NextLeg shifts the path forward. MoveTarget owns its path and
 * its pending request, and ClearPath releases both. MouseTarget stores kind and id and looks the
 * object up when asked, so it holds no object pointer.
 */
#include "client/src/map/MoveTarget.h"

#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/map/MTFindPath.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"

// --- MouseTarget

MouseTarget* MouseTarget::Create(Map* map, int kind, uint32_t id) {
  MapObj* o = map ? map->FindObject(kind, id) : nullptr;
  if (!o) return nullptr;
  auto* t = new MouseTarget();
  t->map = map;
  t->kind = kind;
  t->id = static_cast<int32_t>(id);
  t->relation = o->m_relation;
  t->x = o->m_x;
  t->y = o->m_y;
  return t;
}

MouseTarget* MouseTarget::CreatePoint(Map* map, int x, int y) {
  auto* t = new MouseTarget();
  t->map = map;
  t->x = x;
  t->y = y;
  return t;
}

void MouseTarget::Free(MouseTarget* target) { delete target; }

MapObj* MouseTarget::GetObject() const {
  // Kind -1 marks a fixed point, which has no object.
  if (kind == -1 || !map) return nullptr;
  return map->FindObject(kind, static_cast<uint32_t>(id));
}

bool MouseTarget::SetObject(int newKind, int32_t newId) {
  if (newId == -1 || !map) return false;
  MapObj* o = map->FindObject(newKind, static_cast<uint32_t>(newId));
  if (!o) return false;
  kind = newKind;
  id = newId;
  // Takes over the new object's relation but leaves x and y at their earlier values.
  relation = o->m_relation;
  return true;
}

void MouseTarget::SetPoint(int px, int py) {
  if (kind != -1) return;
  x = px;
  y = py;
}

// --- MoveTarget

MoveTarget* MoveTarget::Create(Map* map, MapObj_Player* walker, int running, int x, int y, int near, void* order) {
  auto* t = new MoveTarget();
  t->map = map;
  t->walker = walker;
  t->created = plat::TimeGetTime();
  t->running = static_cast<uint8_t>(running);
  t->order = order;
  if (!t->SetDestination(x, y, near, true)) {
    // Deleting is enough on refusal, since the destructor clears whatever was set.
    delete t;
    return nullptr;
  }
  return t;
}

void MoveTarget::Free(MoveTarget* target) { delete target; }

MoveTarget::~MoveTarget() { ClearPath(); }

bool MoveTarget::SetDestination(int x, int y, int near, bool direct) {
  // Tested before ClearPath; otherwise a refused order would already have thrown the current walk
  // away.
  if (!walker || walker->m_forcedMove) return false;
  ClearPath();
  // A path found here starts the walk within this call. If none is found, the map's worker takes
  // the search; without a worker both path and pending stay empty and IsActive is false, though
  // the call returns true.
  path = Map::FindPath(map ? map->m_barrier : nullptr, {walker->m_posX, walker->m_posY}, {x, y}, near, direct);
  if (path)
    SendWalk();
  else if (map && map->m_pathWorker)
    pending = map->m_pathWorker->Request(walker->m_posX, walker->m_posY, x, y, near);
  return true;
}

void MoveTarget::SendWalk() {
  // A leg needs a start and an end, so a path of one point sends nothing.
  if (!path || path->count < 2 || !walker) return;
  const GeoPoint* p = path->Points();
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  body[0] = running;
  PutU16(body + 1, static_cast<uint16_t>(p[0].x));
  PutU16(body + 3, static_cast<uint16_t>(p[0].y));
  PutU16(body + 5, static_cast<uint16_t>(p[1].x));
  PutU16(body + 7, static_cast<uint16_t>(p[1].y));
  // The body is 9 bytes: the running flag and four 16-bit coordinates, 1 + 4 * 2.
  WriteFrameHeader(frame, 9, 65, 4);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
  // The same leg is packed in the layout ApplyMove reads, so the walker sets off now instead of
  // waiting for a reply.
  uint8_t record[14] = {};
  PutU32(record, walker->m_id);
  record[4] = 2;
  PutU16(record + 5, static_cast<uint16_t>(p[0].x));
  PutU16(record + 7, static_cast<uint16_t>(p[0].y));
  PutU16(record + 9, static_cast<uint16_t>(p[1].x));
  PutU16(record + 11, static_cast<uint16_t>(p[1].y));
  walker->ApplyMove(record);
}

void MoveTarget::PollPath() {
  if (pending == 0 || !map || !map->m_pathWorker) return;
  GridPath* answer = nullptr;
  // No result yet: pending stays set and the next call asks again.
  if (!map->m_pathWorker->TakeResult(pending, &answer)) return;
  pending = 0;
  FreeGridPath(path);
  // The answer may be null when no way was found; with pending at 0 the order then becomes
  // inactive.
  path = answer;
  if (path) SendWalk();
}

void MoveTarget::ClearPath() {
  FreeGridPath(path);
  path = nullptr;
  if (pending != 0) {
    // The request must be withdrawn, or an answer to the old destination would be left with nobody
    // to collect it.
    if (map && map->m_pathWorker) map->m_pathWorker->Cancel(pending);
    pending = 0;
  }
}

int32_t MoveTarget::PathLength() const {
  if (!path) return 0;
  double total = 0;
  const GeoPoint* p = path->Points();
  // Summed as a double and truncated once at the end, so fractions of single legs are not lost.
  for (int i = 1; i < path->count; ++i) total += PointDistance(p[i - 1], p[i]);
  return static_cast<int32_t>(total);
}

int MoveTarget::PointCount() const { return path ? path->count : 0; }

bool MoveTarget::NextLeg() {
  if (!path || path->count <= 2) return false;
  GeoPoint* p = path->Points();
  // The ranges overlap, hence memmove. From A, B, C the points B, C remain, and B to C becomes the
  // leg SendWalk reports.
  std::memmove(p, p + 1, sizeof(GeoPoint) * static_cast<size_t>(path->count - 1));
  --path->count;
  SendWalk();
  return true;
}
