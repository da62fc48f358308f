// The sample world's demonstrations on demand: the hero says "演示" and a
// topic in the chat ("演示 组队", or "/演示 组队"), and the world-mode peer
// plays that scene instead of echoing the line.
#pragma once
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

enum class Demo {
  kList,        // "演示" alone or an unknown topic: the list of topics
  kTeam,        // "组队": the team, its loot rolls and the family question
  kSocial,      // "社交": the note from Ann and the partner list
  kNotices,     // "公告": banners, broadcasts, the bounty board
  kInspection,  // "查看": the inspection sheet of another player
  kLevelCap,    // "等级": the level-cap notice
  kReconnect,   // "断线": the server drops the connection; the client comes back by itself
};

// A 68/1 chat line of the hero asking for a demonstration: true, with the
// demonstration asked for.
bool ReadDemoRequest(const Frame& f, Demo* demo);
// The topic word of a demonstration (GBK).
const char* DemoWord(Demo demo);

// 68/2 on the system channel: how to ask, and every topic.
void SendDemoList(GamePeer* peer);

// The "演示" NPC's menu: an option's caption and the chat line it stands for.
struct DemoMenuEntry {
  const char* caption;
  const char* chatLine;
};
const std::vector<DemoMenuEntry>& DemoMenu();
// 68/1 as the client sends a line on the say channel.
Frame ChatRequestFrame(const std::string& text);

}  // namespace gamepeer
