/*
 * Runs the guided-walk demonstration from the client's own frames. The chat word lends a mount if
 * the book holds none under its serial, sends a hint and switches the guided walk on. While
 * guiding_ is set, the hero's position reports are compared with the last point of kRoute, and
 * arrival switches the walk off. Mount requests do not depend on guiding_: they are answered
 * whether or not a guided walk runs.
 */
#include "tools/gamepeer/GuideMessages.h"

#include <cstdio>
#include <string>

#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {
namespace {
const char kGuideDemoWord[] = "演示 引路";
const char kHint[] =
    "服务器引路:英雄沿固定路线走到终点。之后在大地图(M)上点击远处,英雄先召唤坐骑,坐骑到了才出发。";
// Whether the hero wears the lent mount (in the mount's place 11).
bool WearsLentMount(GamePeer* peer) {
  HeroBook::Item mount;
  return peer->book().HasItem(GuideScene::kMountSerial, &mount) && mount.place == 11;
}
}  // namespace

std::vector<uint8_t> GuidedMoveBody(bool on) { return {static_cast<uint8_t>(on ? 1 : 0)}; }

bool IsMountRequest(const Frame& f) { return f.main == 65 && f.sub == 20 && f.body.empty(); }

bool GuideScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest say;
  if (ReadChatRequest(f, &say)) {
    std::string text = say.text;
    // The word counts with or without one leading slash.
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
    if (text != kGuideDemoWord) return false;
    if (!peer->book().HasItem(GuideScene::kMountSerial)) {
      // A mount in the worn place 11, so that a long walk calls it first.
      WireItem mount;
      mount.serial = kMountSerial, mount.templateId = kMountTemplate, mount.place = 11;
      mount.durability = mount.maxDurability = 100;
      peer->Send(73, 4, WireItemBytes(mount));
    }
    ChatLine hint;
    hint.channel = 8;
    hint.text = kHint;
    peer->Send(68, 2, ChatLineBody(hint));
    peer->Send(64, 144, GuidedMoveBody(true));
    guiding_ = true;
    std::printf("guided walk started\n");
    return true;
  }
  PositionReport at;
  if (guiding_ && ReadPositionReport(f, &at) && at.id == heroId) {
    const int* end = kRoute[sizeof kRoute / sizeof kRoute[0] - 1];
    // Tiles become pixels here: the last point {18, 12} is (1152, 768), and a report must match it
    // exactly to end the walk.
    if (at.x == end[0] * 64 && at.y == end[1] * 64) {
      peer->Send(64, 144, GuidedMoveBody(false));
      guiding_ = false;
      std::printf("guided walk ended at (%u, %u)\n", at.x, at.y);
    }
    return false;
  }
  if (IsMountRequest(f)) {
    // The mount comes: the walk that waited for it goes on.
    const bool mounted = WearsLentMount(peer);
    // Without the worn mount no 73/23 goes out, yet the request still counts as handled.
    if (mounted) peer->Send(73, 23, RideByte(1));
    std::printf("mount called%s\n", mounted ? ", ready" : " without one");
    return true;
  }
  return false;
}

}  // namespace gamepeer
