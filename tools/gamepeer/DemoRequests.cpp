#include "tools/gamepeer/DemoRequests.h"

#include <cstdio>

#include "tools/gamepeer/ChatMessages.h"

namespace gamepeer {
namespace {

struct Topic {
  Demo demo;
  const char* word;
};
const Topic kTopics[] = {
    {Demo::kTeam, "组队"},     {Demo::kSocial, "社交"},   {Demo::kNotices, "公告"},
    {Demo::kInspection, "查看"}, {Demo::kLevelCap, "等级"},
};

}  // namespace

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

const char* DemoWord(Demo demo) {
  for (const Topic& t : kTopics)
    if (t.demo == demo) return t.word;
  return "";
}

void SendDemoList(GamePeer* peer) {
  ChatLine line;
  line.channel = 8;
  line.text = "演示:";
  for (const Topic& t : kTopics) line.text += std::string(" \"演示 ") + t.word + "\"";
  peer->Send(68, 2, ChatLineBody(line));
  std::printf("demonstrations listed\n");
}

}  // namespace gamepeer
