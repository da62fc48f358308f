/*
 * Recognises chat lines that ask for a demonstration and lists the ones on offer. ReadDemoRequest
 * maps the word after the prefix to a Demo through kTopics, and DemoWord goes the other way
 * through the same table. DemoMenu joins a fixed list of other scenes' phrases with entries built
 * from kTopics, and SendDemoList turns that menu into one chat line. A new row in kTopics thus
 * reaches the parser, the menu and the list together.
 */
#include "tools/gamepeer/DemoRequests.h"

#include <cstdio>

#include "tools/gamepeer/ChatMessages.h"

namespace gamepeer {
namespace {

struct Topic {
  Demo demo;
  const char* word;
};
// Words are compared byte for byte with the chat text, so these literals must be in the encoding
// the chat uses. Demo::kList has no row: it is what remains when no word matches.
const Topic kTopics[] = {
    {Demo::kTeam, "组队"},     {Demo::kSocial, "社交"},   {Demo::kNotices, "公告"},
    {Demo::kInspection, "查看"}, {Demo::kLevelCap, "等级"}, {Demo::kReconnect, "断线"},
};

}  // namespace

// Writes *demo only when it returns true. One leading slash is dropped and the spaces around the
// topic are trimmed, so "/演示  组队 " gives kTeam. No space is needed after the prefix, and any
// unknown remainder still counts as a request, for the list.
bool ReadDemoRequest(const Frame& f, Demo* demo) {
  ChatRequest request;
  if (!ReadChatRequest(f, &request)) return false;
  static const std::string kWord = "演示";
  std::string text = request.text;
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  if (text.compare(0, kWord.size(), kWord) != 0) return false;
  std::string rest = text.substr(kWord.size());
  size_t begin = rest.find_first_not_of(' ');
  size_t end = rest.find_last_not_of(' ');
  std::string topic = begin == std::string::npos ? std::string() : rest.substr(begin, end - begin + 1);
  *demo = Demo::kList;
  for (const Topic& t : kTopics)
    if (topic == t.word) *demo = t.demo;
  return true;
}

// Demo::kList gives an empty string, never a null pointer.
const char* DemoWord(Demo demo) {
  for (const Topic& t : kTopics)
    if (t.demo == demo) return t.word;
  return "";
}

const std::vector<DemoMenuEntry>& DemoMenu() {
  // The demonstrations other scenes play on their own chat words come first.
  static const std::vector<DemoMenuEntry> menu = [] {
    std::vector<DemoMenuEntry> m = {
        {"战场", "演示 战场"}, {"宠物", "演示 宠物"}, {"排行", "演示 排行"},
        {"奖励", "演示 奖励"}, {"挂机", "演示 挂机"}, {"高级挂机", "演示 高级挂机"},
        {"宠物强化", "演示 宠物强化"},
        {"商店", "演示 商店"}, {"修理", "演示 修理"}, {"商城", "演示 商城"}, {"传送", "演示 传送"},
        {"转盘", "演示 转盘"}, {"骰子", "演示 骰子"}, {"充值", "演示 充值"},
        {"擂台", "演示 擂台"}, {"赌桌", "演示 赌桌"}, {"钓鱼", "演示 钓鱼"}, {"农场", "演示 农场"},
        {"国家", "演示 国家"},
        {"锻造", "演示 锻造"},
        {"合成", "演示 合成"}, {"拍卖", "演示 拍卖"},
        {"寻路", "演示 寻路"},
        {"交易", "演示 交易"}, {"摆摊", "演示 摆摊"}, {"寄售", "演示 寄售"}, {"拍卖行", "演示 拍卖行"},
        {"魔化", "演示 魔化"},
        {"战斗", "演示 战斗"},
        {"提醒", "演示 提醒"}, {"面板", "演示 面板"},
        {"支援", "演示 支援"}, {"梦境", "演示 梦境"},
        {"引路", "演示 引路"},
    };
    // The menu keeps bare pointers into these strings, so they must live as long as the menu does
    // and must not move. Reserving the full count first prevents a reallocation, which would leave
    // earlier chatLine pointers dangling.
    static std::vector<std::string> lines;
    lines.reserve(sizeof kTopics / sizeof kTopics[0]);
    for (const Topic& t : kTopics) {
      lines.push_back(std::string("演示 ") + t.word);
      m.push_back({t.word, lines.back().c_str()});
    }
    return m;
  }();
  return menu;
}

// Channel byte, text, closing zero: the shape ReadChatRequest is meant to take apart.
Frame ChatRequestFrame(const std::string& text) {
  Frame f;
  f.main = 68, f.sub = 1;
  f.body.push_back(4);
  f.body.insert(f.body.end(), text.begin(), text.end());
  f.body.push_back(0);
  return f;
}

void SendDemoList(GamePeer* peer) {
  ChatLine line;
  line.channel = 8;
  // DemoMenu() has no entry for this first phrase, so it is written out here.
  line.text = "演示: \"演示 任务\"";
  for (const DemoMenuEntry& e : DemoMenu()) line.text += std::string(" \"") + e.chatLine + "\"";
  peer->Send(68, 2, ChatLineBody(line));
  std::printf("demonstrations listed\n");
}

}  // namespace gamepeer
