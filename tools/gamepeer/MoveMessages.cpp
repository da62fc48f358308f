/*
 * Turns the hero's movement frames into log lines and, at a gate, into a map change sent back to
 * the client. OnFrame tries one reader after another, and the readers here check codes and exact
 * body size before they write any output. map_ selects the gates that apply, so Enter must be
 * called whenever the hero changes maps by another way.
 */
#include "tools/gamepeer/MoveMessages.h"

#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {

bool ReadActionRequest(const Frame& f, ActionRequest* out) {
  if (f.main != 65 || f.sub != 12 || f.body.size() != 11) return false;
  const uint8_t* b = f.body.data();
  out->action = b[0], out->direction = b[1];
  out->x = GetU16(b + 2), out->y = GetU16(b + 4);
  out->mapIndex = static_cast<int32_t>(GetU32(b + 6));
  out->flag = b[10];
  return true;
}

bool ReadGatherRequest(const Frame& f, uint32_t* objectId) {
  if (f.main != 65 || f.sub != 70 || f.body.size() != 4) return false;
  *objectId = GetU32(f.body.data());
  return true;
}

// Each arrival point is the centre of the tile beside the return gate, so arriving does not send
// the hero straight back: x = 3 * 64 + 32 = 224 is on tile 3, and map 2's gate is on tile 2.
std::vector<Gate> SampleGates() { return {{1, 5, 18, 2, 3 * 64 + 32, 7 * 64 + 32}, {2, 2, 7, 1, 6 * 64 + 32, 18 * 64 + 32}}; }

bool MoveWorld::OnFrame(GamePeer* peer, const Frame& f) {
  MoveLeg walk;
  ActionRequest action;
  PositionReport report;
  uint32_t id = 0;
  if (ReadMoveLeg(f, &walk)) {
    std::printf("walk (%u, %u) to (%u, %u)%s\n", walk.fromX, walk.fromY, walk.toX, walk.toY, walk.running ? " running" : "");
  } else if (ReadActionRequest(f, &action)) {
    std::printf("action %u direction %u at (%u, %u) map %d flag %u\n", action.action, action.direction, action.x,
                action.y, action.mapIndex, action.flag);
  } else if (ReadGatherRequest(f, &id)) {
    std::printf("gather %u\n", id);
  } else if (ReadPositionReport(f, &report)) {
    for (const Gate& g : gates_) {
      if (g.map != map_ || report.x / 64 != g.tileX || report.y / 64 != g.tileY) continue;
      MapChange m;
      m.mapIndex = g.toMap, m.x = g.arriveX, m.y = g.arriveY;
      peer->Send(64, 18, MapChangeBody(m));
      std::printf("through the gate to map %d at (%u, %u)\n", g.toMap, g.arriveX, g.arriveY);
      map_ = g.toMap;
      // map_ has just changed, so going on would test the old position against the new map's
      // gates.
      break;
    }
    // False even after a gate was taken, which leaves the report to other handlers.
    return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
