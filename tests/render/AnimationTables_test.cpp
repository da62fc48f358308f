// The animation tables from their INI files, the player's timing, loops and
// chaining, the mover and the factory registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/render/AnimationTables.h"
#include "tests/support/TempDir.h"
#include "tools/formats/act/ActWriter.h"

namespace {

// Loads actions, animations and images from small INI files and an action file, then drives one
// player through looping, chaining and moving. An animation names its action and its pictures by
// id, so the three tables are loaded before Play. Time is passed in by hand, in milliseconds, and
// the listener collects the event texts here.
std::vector<std::string> g_events;

TEST(AnimationTables, PlayerLoopsChainsAndMoves) {
  testsupport::TempDir dir;
  InitFileSystem();
  ASSERT_TRUE(actwriter::ActFile()
                  .Name("Attack")
                  .Clip({{4, 100}, {5, 100}, {6, 100}})
                  .Event(1, "hit")
                  .Name("stand")
                  .Clip({{0, 50}})
                  .End()
                  .WriteFile("avatar.act"));
  dir.Write("action.ini",
            "[1]\nactionfile=avatar.act\nactionname=attack\n[2]\nactionfile=avatar.act\nactionname=stand\n[x]\n");
  dir.Write("Animation.ini", "[1]\nactionid=1\navatarid=7\nloopcount=2\nnextid=2\n[2]\nactionid=2\n");
  dir.Write("image.ini", "[7]\nhas8direction=1\npalindex=1\nname0=a0.spr\nname3=a3.spr\n");
  ASSERT_TRUE(ActionTable::Instance().Load("action.ini"));
  ASSERT_TRUE(AnimationTable::Instance().Load("Animation.ini"));
  ASSERT_TRUE(ImageTable::Instance().Load("image.ini"));
  EXPECT_FALSE(ActionTable::Instance().Load("missing.ini"));
  ASSERT_NE(ActionTable::Instance().Find(1), nullptr);
  EXPECT_EQ(ActionTable::Instance().Find(1)->frames.size(), 3u);
  EXPECT_EQ(AnimationTable::Instance().Find(2)->nextId, -1) << "the default";
  EXPECT_EQ(ImageTable::Instance().Find(7)->names[3], "a3.spr");

  auto& registry = AnimationFactoryRegistry::Instance();
  // The name "sprite" is already taken, so the registration is refused and MakeDrawer below still
  // uses the existing one.
  EXPECT_FALSE(registry.RegisterDrawer("sprite", [] { return std::unique_ptr<AnimationDrawer>(); }));
  AnimationPlayer player(registry.MakeDrawer("sprite"), registry.MakeMover("line"));
  player.SetListener([](const std::string& e, void*) { g_events.push_back(e); }, nullptr);
  g_events.clear();
  player.Play(2, 0, 0);  // the first one played is the default
  player.Play(1, 0, 3);
  EXPECT_EQ(player.frame(), 4);
  player.Update(100);
  EXPECT_EQ(player.frame(), 5);
  // Three frames of 100 ms end the first run at exactly 300, and the second begins there on frame
  // 4.
  player.Update(300);
  EXPECT_EQ(player.loops(), 1) << "the first run ended and the action restarted";
  EXPECT_EQ(player.frame(), 4);
  player.SetSpeed(200);  // frames now last 50 ms
  // At double speed the second run takes 150 ms, from 300 to 450. That uses up loopcount=2, so
  // nextid=2 takes over. The event sits on one frame and fires once in each run.
  player.Update(450);
  EXPECT_EQ(player.current(), 2) << "two runs, then the next animation";
  EXPECT_EQ(g_events, (std::vector<std::string>{"hit", "hit"}));

  AnimPoint position{0, 0}, target{100, 0};
  player.Play(1, 1000, 3);
  // The mover writes into position through the pointer, so both points must outlive the move.
  // Starting at 1000 with 100 px per second, it is at 50 after 500 ms and arrives at 2000.
  player.MoveTo(&position, &target, 100, 1000);
  player.Update(1500);
  EXPECT_EQ(position.x, 50);
  EXPECT_TRUE(player.moving());
  player.Update(2000);
  EXPECT_EQ(position.x, 100);
  EXPECT_FALSE(player.moving());
  EXPECT_EQ(player.current(), 2) << "arrived: the default animation";
  ShutdownFileSystem();
}

}  // namespace
