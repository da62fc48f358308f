// The sample server's texts reach the client as GBK: the frames its scenes
// send carry each text as the GBK bytes of the expected Chinese, never as
// UTF-8. And the build's check that catches a source holding Chinese
// literals without being compiled as GBK.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "tests/support/TempDir.h"
#include "tools/gamepeer/DemoRequests.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/NoticeMessages.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;

// The frames a scene sends, as the peer records them: {main, sub, u16
// length, body} in one file each.
struct Sent {
  int main, sub;
  std::string body;
};
std::vector<Sent> Record(const std::function<void(gamepeer::GamePeer*)>& scene) {
  testsupport::TempDir dir;
  const std::string frames = dir.path() + "/frames";
  fs::create_directory(frames);
  setenv("GAMEPEER_FRAME_DIR", frames.c_str(), 1);
  gamepeer::GamePeer peer;
  scene(&peer);
  unsetenv("GAMEPEER_FRAME_DIR");
  std::vector<Sent> out;
  for (const auto& e : fs::directory_iterator(frames)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 4) out.push_back({static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]), bytes.substr(4)});
  }
  return out;
}

TEST(PeerTexts, ScenesSendTheirChineseAsGbk) {
  using gamepeer::GamePeer;
  const auto team = Record([](GamePeer* p) { gamepeer::SendTeamWorld(p, 7, "勇者"); });
  const auto list = Record([](GamePeer* p) { gamepeer::SendDemoList(p); });
  const auto notices = Record([](GamePeer* p) {
    gamepeer::NoticeScene scene;
    scene.Enter(7, "勇者", 0);
    for (uint32_t t = 0; t <= 40000; t += 1000) scene.Tick(p, t);
  });
  struct Case {
    const char* scene;
    const std::vector<Sent>* frames;
    int main, sub;
    std::string text;  // GBK: this file is compiled as the client is
  };
  const Case kCases[] = {
      {"team member", &team, 71, 4, "青衣"},
      {"team member", &team, 71, 4, "铁拳"},
      {"family", &team, 113, 3, "青龙会"},
      {"family notice", &team, 113, 3, "今晚八点家族战!"},
      {"family member", &team, 113, 11, "白石"},
      {"family list", &team, 113, 48, "白虎堂"},
      {"alliance question", &team, 113, 44, "朱雀门"},
      {"master", &team, 123, 3, "紫阳真人"},
      {"apprentice", &team, 123, 2, "小叶"},
      {"demonstrations", &list, 68, 2, "演示 组队"},
      {"demonstrations", &list, 68, 2, "演示 高级挂机"},
      {"banner", &notices, 68, 10, "【公告】欢迎来到天下英雄的世界"},
      {"announcement", &notices, 68, 7, "今晚八点国战开启"},
      {"shout", &notices, 68, 8, "有人一起去打狼吗?"},
      {"bounty board", &notices, 84, 1, "山贼王"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.scene) + ": " + plat::text::GbkToUtf8(c.text));
    const std::string utf8 = plat::text::GbkToUtf8(c.text);
    ASSERT_NE(utf8, c.text) << "the expected text is Chinese";
    bool found = false;
    for (const Sent& s : *c.frames) {
      EXPECT_EQ(s.body.find(utf8), std::string::npos) << "UTF-8 in " << s.main << "/" << s.sub;
      found = found || (s.main == c.main && s.sub == c.sub && s.body.find(c.text) != std::string::npos);
    }
    EXPECT_TRUE(found) << "not sent as GBK in " << c.main << "/" << c.sub;
  }
  // Every caption of the "演示" NPC's dialog reads as Chinese, each once.
  std::set<std::string> captions;
  for (const gamepeer::DemoMenuEntry& e : gamepeer::DemoMenu()) {
    EXPECT_TRUE(captions.insert(e.caption).second) << "twice in the dialog: " << e.caption;
    std::u16string wide;
    EXPECT_TRUE(plat::text::GbkToUtf16Exact(e.caption, &wide)) << e.caption;
    EXPECT_EQ(std::string(e.chatLine).rfind("演示 ", 0), 0u) << e.chatLine;
  }
}

// The build's check on the peer's sources: Chinese in a literal of a source
// not compiled as GBK stops the build; comments and escapes do not.
TEST(PeerTexts, TheBuildCheckFindsUtf8InLiterals) {
  testsupport::TempDir dir;
  const std::string han = "\xE7\xBB\x84\xE9\x98\x9F";  // UTF-8 bytes of two characters
  const struct {
    const char* name;
    std::string source;
    bool refused;
  } kCases[] = {
      {"string", "const char* a = \"" + han + "\";\n", true},
      {"character", "int c = '" + han.substr(0, 3) + "';\n", true},
      {"raw string", "const char* r = R\"x(\n" + han + ")x\";\n", true},
      {"after an escaped quote", "const char* a = \"\\\"\" \"" + han + "\";\n", true},
      {"line comment", "int a = 1;  // " + han + "\n", false},
      {"block comment", "/* \"" + han + "\n*/ int a = 1;\n", false},
      {"escapes", "const char* a = \"\\xE7\\xBB\\x84\";  // " + han + "\n", false},
      {"digit separator", "int n = 1'000; // '" + han + "'\n", false},
      {"comment text in a string", "const char* a = \"//\"; // " + han + "\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path() + "/case.cpp";
    std::ofstream(path, std::ios::binary) << c.source;
    const int status = std::system((std::string(TEXTCHECK_PROGRAM) + " " + path + " 2>/dev/null").c_str());
    EXPECT_EQ(status != 0, c.refused);
  }
}

}  // namespace
