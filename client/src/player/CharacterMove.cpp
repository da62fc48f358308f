// The hero's walk orders, following, cross-map routes, automatic paths,
// guided moves and rides.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/data/GameConfig.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {

const char kNoRouteText[] = "对不起，此项不能自动寻路";

bool HeroRides(const MapObj_Player* hero) { return hero && hero->m_avatar && hero->m_avatar->IsMounted(); }
bool HeroCarried(const MapObj_Player* hero) { return hero && hero->GetRideHostId() != 0; }
// True in the states that take no walk orders and while carried on another's ride. The hero must
// not be null, since m_state is read before the checked helper runs.
bool HeroBusy(const MapObj_Player* hero) {
  const int s = hero->m_state;
  return s == 6 || s == 9 || s == 10 || s == 11 || s == 13 || HeroCarried(hero);
}

// The ride requests share one timer for the whole client.
uint32_t g_rideRequestTime = 0;
// Tells whether a request was made at all, so that the first one is not held back by a time of 0.
bool g_rideRequested = false;

// The payload is all zeros, and the header gives its length: 4 sends four zero bytes. Without a
// connection nothing is sent.
void SendBare(uint8_t main, uint8_t sub, size_t payload = 0) {
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, static_cast<uint16_t>(payload), main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

// Following ended: the status window shown for it closes.
void ResetFollowButton() {
  if (g_mainMenu && g_mainMenu->activateMenu) g_mainMenu->activateMenu->Close(1);
}

}  // namespace

// Returns the point at the given distance from the first point towards the second: from (0,0) to
// (30,40) the length is 50, so distance 10 gives (6,8). If both points coincide it returns the
// first, avoiding a division by zero. A distance beyond the length goes past the second point.
GeoPoint PointAlongLine(int x1, int y1, int x2, int y2, int distance) {
  const double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0) return {x1, y1};
  const double f = distance / length;
  return {static_cast<int32_t>(x1 + f * dx), static_cast<int32_t>(y1 + f * dy)};
}

void Character::ClearMoveTarget() {
  // With -1 stored, the repeat check in MoveTo no longer matches the last order, so the same
  // target can be ordered again. The walk in progress is not stopped.
  lastMoveTarget[0] = lastMoveTarget[1] = -1;
  npcOrderName[0] = 0;
  autoMove = 0;
}

// A mounted hero always counts as running; the toggle matters on foot.
bool Character::IsRunning() const { return HeroRides(hero) ? true : runToggle != 0; }

bool Character::MayMove() const { return CheckCanAct(1); }

// The walk orders of this class end here. True means a path was set up or redirected; false means
// the order was refused and the walk in progress goes on.
bool Character::MoveTo(const MoveOrder& order) {
  if (!hero || !map) return false;
  const uint32_t now = plat::TimeGetTime();
  if (!order.skipChecks) {
    // Orders less than 200 ms after the last accepted one are refused. A lastMoveTime of 0 means
    // there was none, and the unsigned difference holds when the clock wraps.
    if (lastMoveTime != 0 && now - lastMoveTime < 200) return false;
    if (!MayMove() || HeroBusy(hero)) return false;
  }
  if (hero->m_state == 3) StandUp();
  // A repeat of the last target is ignored while the hero is in a state other than 0 and 15. It
  // compares the raw order, before the target is shifted below, which is why the raw values are
  // stored at the end.
  if (order.x == lastMoveTarget[0] && order.y == lastMoveTarget[1] && hero->m_state != 0 && hero->m_state != 15)
    return false;
  // An order from elsewhere ends following; UpdateFollow sets keepFollowing so that its own steps
  // do not.
  if (!order.keepFollowing && followTarget) {
    followTarget = nullptr;
    ResetFollowButton();
  }
  int tx = order.x, ty = order.y;
  // Both differences must be non-zero, because the step calculation below divides by them.
  if (Barrier::IsBlocked(map->m_barrier, tx, ty) && tx != x && ty != y) {
    // Walk back from the target towards the hero, one row a step, to the first free cell.
    const int dx = x - tx, dy = y - ty, ady = std::abs(dy), adx = std::abs(dx);
    if (ady != adx) {
      // With the hero at (100,100) and a target at (140,110), dx is -40 and dy -10, so each step
      // is (-4,-1): the first tries (136,109), the tenth reaches the hero.
      const int stepX = ady > adx ? dx / adx : dx / ady, stepY = dy / ady;
      bool found = false;
      for (int i = 1; i <= ady && !found; ++i) {
        const int px = tx + stepX * i, py = ty + stepY * i;
        if (!Barrier::IsBlocked(map->m_barrier, px, py)) tx = px, ty = py, found = true;
      }
      if (!found) return false;
    }
  }
  // Tested again after the shift, which may have moved the target onto the hero.
  if (tx == x && ty == y && hero->m_state != 15) return false;
  // A walk ordered by hand forgets the NPC, so CheckNpcArrival opens no talk at its end.
  if (!order.automatic) npcOrderName[0] = 0;
  autoMove = order.automatic;
  if (order.automatic) autoMoveTarget[0] = tx, autoMoveTarget[1] = ty;
  // Moves x to the middle of its 16-wide column: 100 becomes 6 * 16 + 8 = 104. The row is left
  // alone.
  tx = tx / 16 * 16 + 8;
  // An existing walk is redirected rather than replaced; order and running are set first so that
  // the new destination is taken with them.
  if (movePath) {
    movePath->order = order.object;
    movePath->running = order.running;
    movePath->SetDestination(tx, ty, order.near, true);
  } else {
    movePath = MoveTarget::Create(map, hero, order.running, tx, ty, order.near, order.object);
  }
  lastMoveTarget[0] = order.x, lastMoveTarget[1] = order.y;
  lastMoveTime = now;
  return true;
}

void Character::MoveTo(int toX, int toY, bool run, bool automatic) {
  MoveOrder order;
  order.running = run ? 1 : 0;
  order.x = toX, order.y = toY;
  order.automatic = automatic ? 1 : 0;
  MoveTo(order);
}

// In states 1 to 3 it tells the server, stops the hero and frees the path, returning true and
// keeping a route plan. In other states it drops the plan and returns false.
bool Character::StopWalking(int direction) {
  if (hero && hero->m_state >= 1 && hero->m_state <= 3) {
    SendHeroAction(0, direction, 1);
    hero->SetDirection(direction);
    hero->SetAction(0);
    MoveTarget::Free(movePath);
    movePath = nullptr;
    return true;
  }
  routeActive = 0;
  Route::Free(routePlan);
  routePlan = nullptr;
  return false;
}

void Character::UpdateMovePath() {
  if (!movePath) return;
  if (!hero || !MayMove() || HeroBusy(hero)) {
    // Empties the path while the hero cannot walk but keeps the object, so a later order can reuse
    // it.
    movePath->ClearPath();
    return;
  }
  movePath->PollPath();
}

void Character::SendMovePath() {
  if (movePath) movePath->SendWalk();
}

// Works as a toggle: state 3 sends action 0, states 0 to 2 send action 3. Higher states and a
// mounted hero are left alone.
void Character::StandUp() {
  if (!hero || hero->m_state > 3 || HeroRides(hero)) return;
  SendHeroAction(hero->m_state == 3 ? 0 : 3, hero->m_dir, 0);
}

// --- routes

bool Character::WalkTo(int tx, int ty, MapObj* object, int mapId) {
  ClearSkillTarget();
  ClearAttackTarget();
  // The old route goes first, so that its later legs cannot take over from this walk.
  CancelRoute();
  MoveOrder order;
  order.running = IsRunning() ? 1 : 0;
  order.x = tx, order.y = ty;
  order.automatic = 1;
  order.object = object;
  // Skips the 200 ms limit and the state checks, so the order also works straight after another
  // one.
  order.skipChecks = 1;
  order.tail = 1;
  if (MoveTo(order)) {
    // Recorded when MoveTo took the order; the method returns true either way, so routeActive is
    // what tells the difference.
    routeTargetMap = mapId, routeTargetX = tx, routeTargetY = ty;
    routeActive = 1;
  }
  return true;
}

bool Character::TravelTo(int mapId, int tx, int ty, MapObj* object, bool async) {
  if (!map || !MayMove()) return false;
  // A target on this map needs no plan; another map goes through PlanRoute.
  if (mapId == map->m_id) return WalkTo(tx, ty, object, mapId);
  return PlanRoute(tx, ty, object, mapId, async);
}

bool Character::PlanRoute(int tx, int ty, MapObj* object, int mapId, bool async) {
  // One request at a time: while one is pending, further calls leave it as it is.
  if (routeRequest != 0) return true;
  if (!map) return false;
  if (routePlan) {
    RouteWaypoint* first = routePlan->At(0);
    RouteWaypoint* last = routePlan->Last();
    // A plan that starts on this map and ends on the wanted one is reused with a new end point,
    // which saves a search.
    if (first && last && first->mapId == map->m_id && last->mapId == mapId) {
      last->x = tx, last->y = ty;
    } else {
      CancelRoute();
    }
  }
  if (!routePlan) {
    if (async) {
      routeRequest = routeWorker ? routeWorker->Request(map->m_id, mapId, x, y, tx, ty, country, object) : 0;
      if (hero) StopWalking(hero->m_dir);
      // Set after StopWalking, which clears routeActive when the hero was not walking.
      routeActive = 1;
      return true;
    }
    Route* route = FindRoute(map->m_id, mapId, x, y, tx, ty, country);
    if (!route || route->Count() == 0) {
      Route::Free(route);
      ChatSystem::ShowSystemMessage("%s", 5, 0, kNoRouteText);
      return false;
    }
    route->userData = object;
    routePlan = route;
  }
  ClearSkillTarget();
  ClearAttackTarget();
  StartRouteLeg(false);
  return true;
}

// Walks to the plan's current waypoint when it lies on this map.
void Character::StartRouteLeg(bool skipChecks) {
  RouteWaypoint* wp = routePlan ? routePlan->At(routePlan->index) : nullptr;
  if (!wp || !map || wp->mapId != map->m_id) return;
  MoveOrder order;
  order.running = IsRunning() ? 1 : 0;
  order.x = wp->x, order.y = wp->y;
  order.automatic = 1;
  order.object = static_cast<MapObj*>(routePlan->userData);
  // PlanRoute passes false for an order given now; PollRoute and ContinueRoute pass true, as
  // theirs follows a search or map change.
  order.skipChecks = skipChecks ? 1 : 0;
  order.tail = 1;
  if (MoveTo(order)) {
    RouteWaypoint* last = routePlan->Last();
    // Records the end of the whole route, not of this leg.
    routeTargetMap = last->mapId, routeTargetX = last->x, routeTargetY = last->y;
    routeActive = 1;
  }
}

void Character::PollRoute() {
  if (routeWorker) routeWorker->PurgeCancelled();
  if (routeRequest == 0 || !routeWorker) return;
  Route* route = nullptr;
  // False means the search is still running; the next poll asks again.
  if (!routeWorker->TakeResult(routeRequest, &route)) return;
  // Cleared before CancelRoute can run, so that a finished request is not cancelled.
  routeRequest = 0;
  if (!route || route->Count() == 0) {
    Route::Free(route);
    CancelRoute();
    return;
  }
  Route::Free(routePlan);
  routePlan = route;
  ClearSkillTarget();
  ClearAttackTarget();
  StartRouteLeg(true);
}

void Character::CancelRoute() {
  Route::Free(routePlan);
  routePlan = nullptr;
  if (routeRequest != 0 && routeWorker) routeWorker->Cancel(routeRequest);
  routeRequest = 0;
  routeActive = 0;
}

// Goes on after a map change. If no waypoint of the plan lies on the new map, the route is given
// up.
void Character::ContinueRoute() {
  if (!routePlan || !map) return;
  RouteWaypoint* wp = routePlan->At(routePlan->index);
  // The waypoint just reached lies on the map left behind: go on with the next.
  if (wp && wp->mapId != map->m_id) wp = routePlan->Next();
  if (!wp || wp->mapId != map->m_id) {
    CancelRoute();
    return;
  }
  // The last waypoint needs no plan any more. The order copies its values before the plan is
  // freed, since wp points into it, and with routePlan null CheckNpcArrival may act at the end of
  // the walk.
  if (routePlan->index == routePlan->Count() - 1) {
    MoveOrder order;
    order.running = IsRunning() ? 1 : 0;
    order.x = wp->x, order.y = wp->y;
    order.automatic = 1;
    order.object = static_cast<MapObj*>(routePlan->userData);
    order.skipChecks = 1;
    Route::Free(routePlan);
    routePlan = nullptr;
    MoveTo(order);
    return;
  }
  StartRouteLeg(true);
}

void Character::CheckNpcArrival() {
  // Waits until no route is planned or requested, so it does not fire on an intermediate leg.
  if (!npcOrderName[0] || routePlan || routeRequest || !hero || !map || !movePath || !movePath->path ||
      movePath->path->count < 1)
    return;
  const GeoPoint end = movePath->path->Points()[movePath->path->count - 1];
  // Arrival means less than 70 units from the end of the path on both axes.
  if (std::abs(hero->m_posX - end.x) >= 70 || std::abs(hero->m_posY - end.y) >= 70) return;
  hero->SetAction(0);
  hero->PlaceAt(hero->m_x, hero->m_y);
  if (MapObj_NPC* npc = map->GetNpcByName(npcOrderName)) {
    SelectObject(npc);
    npc->AttachInfoPanel();
    autoMove = 0;
    MainMenu::CancelCast();
    // Reuses the attack target if it accepts the NPC, and otherwise makes a new one.
    if (!attackTarget || !attackTarget->SetObject(16, static_cast<int32_t>(npc->m_id))) {
      MouseTarget::Free(attackTarget);
      attackTarget = MouseTarget::Create(map, 16, npc->m_id);
    }
    attackAfterSkill = 1;
    UpdateAttack();  // the talk, within reach
  }
  // Cleared even if no NPC of that name is found, so the arrival is handled once.
  npcOrderName[0] = 0;
  MoveTarget::Free(movePath);
  movePath = nullptr;
}

// --- automatic paths

int Character::AutoPathTo(int mapId, int tx, int ty, MapObj* object) {
  if (!map || !MayMove() || guidedMove) return 0;
  // The NPC is remembered by name: the object itself may be gone by the
  // time the walk ends on another map.
  const char* npcName = object && object->m_kind == 16 ? static_cast<MapObj_NPC*>(object)->m_name : nullptr;
  // Without an NPC this stores an empty name, which also removes one left from an earlier path.
  std::snprintf(npcOrderName, sizeof npcOrderName, "%s", npcName ? npcName : "");
  if (HeroRides(hero)) {
    TravelTo(mapId, tx, ty, object, true);
    return 1;
  }
  // On this map and within half a screen on both axes the hero goes on foot, without calling the
  // ride.
  if (mapId == map->m_id && std::abs(ty - y) < g_screenHeight / 2 && std::abs(tx - x) < g_screenWidth / 2)
    return TravelTo(mapId, tx, ty, object, true) ? 1 : 0;
  // Asks for the ride without a message. If no request goes out, for instance without a mount, the
  // hero walks at once; otherwise the target waits for ResumeAutoPath.
  if (!ToggleRide(1, 0)) return TravelTo(mapId, tx, ty, object, true) ? 1 : 0;
  pendingAutoPath[0] = mapId, pendingAutoPath[1] = tx, pendingAutoPath[2] = ty;
  pendingAutoPathObject = object;
  return 1;
}

void Character::ResumeAutoPath() {
  if (pendingAutoPath[0] == -1 || pendingAutoPath[1] == -1 || pendingAutoPath[2] == -1) return;
  const int m = pendingAutoPath[0], tx = pendingAutoPath[1], ty = pendingAutoPath[2];
  MapObj* object = pendingAutoPathObject;
  // Cleared before travelling, so that a second call does not start the same path again.
  pendingAutoPath[0] = pendingAutoPath[1] = pendingAutoPath[2] = -1;
  pendingAutoPathObject = nullptr;
  TravelTo(m, tx, ty, object, true);
}

bool Character::AutoPathFromChat(int mapId, int tx, int ty) {
  if (followTarget || guidedMove || questionBox) {
    ChatSystem::ShowSystemMessage("%s", 5, 1, "当前不可自动寻路");
    return false;
  }
  ClearSkillTarget();
  ClearAttackTarget();
  ActionMode::RaiseManualAction(2);  // a walk ordered by hand
  return AutoPathTo(mapId, tx, ty, nullptr) != 0;
}

// --- following

void Character::UpdateFollow() {
  if (!followTarget) {
    // The flag lets each notice appear once per change, although this method may run many times.
    if (followNoticeShown) ChatSystem::ShowSystemMessage("%s", 4, 0, "您已停止跟随");
    followNoticeShown = 0;
    return;
  }
  if (!followNoticeShown) {
    ChatSystem::ShowSystemMessage("%s", 4, 0, "您进入跟随模式");
    followNoticeShown = 1;
  }
  if (!hero) return;
  const int fx = followTarget->m_x, fy = followTarget->m_y;
  const double d = std::sqrt(double(fx - hero->m_posX) * (fx - hero->m_posX) + double(fy - hero->m_posY) * (fy - hero->m_posY));
  // Beyond 800 following ends; the next call shows the notice.
  if (d > 800) {
    followTarget = nullptr;
    ResetFollowButton();
    return;
  }
  ClearSkillTarget();
  ClearAttackTarget();
  // Within 100 the hero stays put. Farther away he heads for a point 40 short of the target:
  // target (0,0) and hero (300,400) give (24,32).
  if (d > 100 && hero->m_state <= 3) {
    const GeoPoint p = PointAlongLine(fx, fy, hero->m_posX, hero->m_posY, 40);
    MoveOrder order;
    order.running = IsRunning() ? 1 : 0;
    order.x = p.x, order.y = p.y;
    order.keepFollowing = 1;
    MoveTo(order);
  }
}

bool Character::FindFreeSpotNear(int mapId, GeoPoint* point) {
  // A map id of -1 stands for the current map.
  if (!map || (mapId != -1 && mapId != map->m_id)) return false;
  for (int i = 0; i < 3; ++i) {
    // Each axis moves by -50 to 49. The point changes when the straight line to it is free; after
    // three failures it keeps its value.
    const GeoPoint p{point->x + std::rand() % 100 - 50, point->y + std::rand() % 100 - 50};
    if (!Barrier::IsLineBlocked(map->m_barrier, p, *point)) {
      *point = p;
      return true;
    }
  }
  return false;
}

// --- guided moves (64/144)

void Character::SetGuidedMove(bool on) {
  if (on && hero && map) {
    if (!movePath) {
      movePath = new MoveTarget();
      movePath->map = map;
      movePath->walker = hero;
      movePath->created = plat::TimeGetTime();
    }
    movePath->ClearPath();
    // The guided walk follows the fixed path of "Data\pathconfig.txt", given in tiles.
    const std::vector<PathPoint>& route = PathConfig::Instance()->points;
    const int n = static_cast<int>(route.size());
    // One point more than the configured path, because the walk starts at the hero's own position.
    GridPath* path = NewGridPath(n + 1);
    if (path) {
      path->Points()[0] = {x, y};
      // Tiles are 64 units wide: tile (3,2) becomes (192,128).
      for (int i = 0; i < n; ++i) path->Points()[i + 1] = {route[i].x * 64, route[i].y * 64};
      movePath->path = path;
      movePath->SendWalk();
    }
  }
  // While set, AutoPathTo and AutoPathFromChat refuse new paths.
  guidedMove = on ? 1 : 0;
}

// --- rides

bool Character::ToggleRide(int mode, int message) {
  // Mode 2 dismounts, 0 switches and others mount. True means a request was sent, not that the
  // ride has changed.
  const uint32_t now = plat::TimeGetTime();
  // At most one request a second, for mounting and dismounting together.
  if (g_rideRequested && now - g_rideRequestTime < 1000) return false;
  const bool rides = HeroRides(hero), carried = HeroCarried(hero);
  const bool dismount = mode == 2 || (mode == 0 && (rides || carried));
  if (dismount) {
    // Being carried is tested first, as leaving another's ride takes a different request from
    // leaving one's own.
    if (carried)
      SendBare(65, 95);
    else if (rides)
      SendBare(65, 21);
    else
      return false;
    // The hero keeps running on foot after dismounting.
    runToggle = 1;
  } else {
    if (carried) return false;
    Item* mount = activeList ? activeList->m_equip[11] : nullptr;
    if (!mount) {
      if (message) ChatSystem::ShowSystemMessage("%s", 5, 0, "未装备坐骑!");
      return false;
    }
    // Mounts with template ids 35260 to 35280 use their own request, with four zero bytes as
    // payload.
    if (mount->m_templateId >= 35260 && mount->m_templateId <= 35280)
      SendBare(65, 94, 4);
    else
      SendBare(65, 20);
    autoRepeatSlot = -1;
  }
  g_rideRequestTime = now;
  g_rideRequested = true;
  return true;
}
