// The hero's walk orders as the character's messages and the map windows
// give them. Kept minimal until movement is built: orders are recorded, and
// an automatic walk on the current map goes to the server as one straight
// leg from the character's position (65/4).
#include "client/src/core/ServiceCalls.h"
#include "client/src/core/helpers.h"
#include "client/src/map/map.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"

void Character::MoveTo(int toX, int toY, bool run, bool automatic) {
  RecordServiceCall("Character::MoveTo %d,%d,%d,%d", toX, toY, run ? 1 : 0, automatic ? 1 : 0);
}

void Character::SetGuidedMove(bool on) { guidedMove = on ? 1 : 0; }

int Character::AutoPathTo(int mapId, int toX, int toY, MapObj*) {
  RecordServiceCall("Character::AutoPathTo %d,%d,%d", mapId, toX, toY);
  if (!map || mapId != map->m_id) return 0;
  autoMove = 1;
  autoMoveTarget[0] = toX, autoMoveTarget[1] = toY;
  routeTargetMap = mapId, routeTargetX = toX, routeTargetY = toY;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  body[0] = IsRunning() ? 1 : 0;
  const int32_t leg[4] = {x, y, toX, toY};
  for (int i = 0; i < 4; ++i) PutU16(body + 1 + 2 * i, static_cast<uint16_t>(leg[i]));
  WriteFrameHeader(frame, 9, 65, 4);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
  return 1;
}
