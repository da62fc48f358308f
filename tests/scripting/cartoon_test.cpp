/*
 * Checks sprite cartoons and on-screen sprite tips against small files made on the spot. Each test
 * writes solid red sprites and action files into the temporary folder, loads them through the
 * client's own classes and steps them by hand. Cartoon actors run on a fake clock, so their frame
 * times can be worked out to the millisecond, while the tips are counted in calls of Update. The
 * script test reaches the same stages through Lua, and the zoom test reads pixels back from a
 * screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/render/ActionSprite.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/SprCartoon.h"
#include "client/src/ui/SpriteTip.h"
#include "platform/sys/clock.h"
#include "tests/render/RenderFixture.h"
#include "tests/scripting/ScriptFixture.h"
#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// Full red in the 565 layout that SetUp selects: the top five bits are set.
constexpr uint16_t kRed = 0xF800;

class Cartoons : public uitest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    rendertest::UseTable(rendertest::Fmt::k565);
    // Start with no cached sprites, since tests write their own files under names of their
    // choosing.
    SpriteCache::Destroy();
  }
  void TearDown() override {
    // The tips and the cache go first; the base class then shuts the file system down.
    SpriteTipManager::Free();
    SpriteTipTable::Free();
    SpriteCache::Destroy();
    ScriptTest::TearDown();
  }
  // A solid red sprite of `frames` frames, w x h, hot spot at the top left.
  void WriteSprite(const std::string& name, int w, int h, int frames = 1) {
    spritewriter::SpriteFile file;
    for (int i = 0; i < frames; ++i)
      file.frames.push_back(spritewriter::FrameFromPicture(w, h, std::vector<uint16_t>(w * h, kRed), 0, 0, 0));
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // without the file.
    ASSERT_TRUE(spritewriter::WriteFile(dir_.path() + "/" + name, file));
  }
  void WriteAct(const std::string& name, const actwriter::ActFile& act) {
    ASSERT_TRUE(act.WriteFile(dir_.path() + "/" + name));
  }
};

TEST_F(Cartoons, LoopEventsReplayTheClipAndEndRemovesTheActor) {
  plat::ScopedFakeClock clock(5000);
  WriteSprite("walker.spr", 8, 8, 3);
  actwriter::ActFile act;
  // One pass lasts 300 ms. Loop:3 sits on the first frame and End on the last, so End is passed
  // over while replays remain.
  act.Name("action").Loop(true).Clip({{0, 100}, {1, 100}, {2, 100}}).Event(0, "Loop:3").Event(2, "End").End();
  WriteAct("walker.act", act);
  CSprCartoonStage stage;
  CSprCartoonActor* actor = stage.addActor("walker.spr", "walker.act", 0, 0, 1.0f);
  ASSERT_NE(actor, nullptr);
  std::vector<int> counters;
  int removedAt = -1;
  for (int t = 0; t <= 1500 && removedAt < 0; t += 10) {
    // The update comes before the clock step, so the pass at t sees the time 5000 + t.
    stage.update();
    // The count is tested before the actor is read, because the pointer must not be used once the
    // stage has dropped it. The samples at t = 50, 350, 650 and 950 fall inside the first frame of
    // each pass.
    if (stage.ActorCount() == 0) removedAt = t;
    else if (t % 300 == 50) counters.push_back(actor->loopCounter);
    clock.Advance(10);
  }
  EXPECT_EQ(counters, (std::vector<int>{3, 2, 1, 0})) << "four passes";
  // Three full passes take 900 ms and the third frame of the fourth starts 200 ms later: 1100.
  EXPECT_EQ(removedAt, 1100) << "removed when End comes on the fourth pass";
}

TEST_F(Cartoons, StageScrollsOnePixelEverySecondUpdateAndWraps) {
  plat::ScopedFakeClock clock(0);
  WriteSprite("sky.spr", 40, 10);
  actwriter::ActFile act;
  act.Name("action").Loop(false).Clip({{0, 100000}}).Event(0, "StageMoveX:-2").End();
  WriteAct("sky.act", act);
  CSprCartoonStage stage;
  stage.addActor("sky.spr", "sky.act", 0, 0, 1.0f);
  EXPECT_EQ(stage.width, 40);
  std::vector<int> xs;
  // The clock stands still here, so the scrolling depends on the number of updates, not on time.
  for (int i = 0; i < 7; ++i) {
    stage.update();
    xs.push_back(stage.x);
  }
  // The position moves on the third, fifth and seventh update; one step left of 0 wraps to width -
  // 1 = 39.
  EXPECT_EQ(xs, (std::vector<int>{0, 0, 39, 39, 38, 38, 37}));
  EXPECT_EQ(stage.Actor(0)->scrollMark, 39);
}

TEST_F(Cartoons, MoveKeepsItsSpeedAndSpawnedActorsJoinTheStage) {
  plat::ScopedFakeClock clock(1000);
  WriteSprite("cart.spr", 4, 4);
  WriteSprite("dust.spr", 2, 2);
  actwriter::ActFile act;
  // Three events share one frame, split by semicolons. NewActor gives only the base name, so both
  // dust.spr and dust.act must exist before the first update.
  act.Name("action").Loop(false).Clip({{0, 100000}}).Event(0, "MoveX:100,1000,0;NewActor:3,4,dust;SetAlpha:300").End();
  WriteAct("cart.act", act);
  WriteAct("dust.act", actwriter::ActFile().Name("action").Loop(false).Clip({{0, 100000}}).End());
  CSprCartoonStage stage;
  CSprCartoonActor* cart = stage.addActor("cart.spr", "cart.act", 10, 0, 1.0f);
  stage.update();
  ASSERT_EQ(stage.ActorCount(), 2);
  EXPECT_EQ(stage.Actor(1)->x, 3);
  // Alpha keeps the low byte only: 300 becomes 44.
  EXPECT_EQ(cart->alpha, 300 & 0xFF);
  clock.Advance(1500);
  stage.update();
  // 10 + 100 * 1.5 s = 160; stopping after the 1000 ms would have given 110.
  EXPECT_EQ(cart->x, 160) << "100 pixels a second, past the first second";
}

TEST_F(Cartoons, ZoomScalesTheFrame) {
  rendertest::Screen screen(100, 60);
  WriteSprite("wide.spr", 41, 10);
  ActionSprite sprite("wide.spr", nullptr, "action", 0);
  sprite.Draw(5, 5, 256, 0, 0.5f);
  int width = 0;
  for (int x = 0; x < 100; ++x) width += screen.At(x, 6) == kRed;
  // Half of 41 is 20.5, cut to 20. Row 6 is inside the picture, which starts at row 5.
  EXPECT_EQ(width, 20);
  // Fitting a height above the frame's draws it as it is.
  rendertest::Screen again(100, 60);
  sprite.DrawFitHeight(0, 0, 10, 1, 50);
  EXPECT_EQ(again.At(40, 0), kRed);
  EXPECT_EQ(again.At(41, 0), 0);
}

TEST_F(Cartoons, ScriptsDriveStagesAndStaleActorsAreHarmless) {
  WriteSprite("hero.spr", 6, 6);
  WriteAct("hero.act", actwriter::ActFile().Name("action").Loop(false).Clip({{0, 50}}).End());
  // The files are in place before the script state is made.
  Start();
  plat::ScopedFakeClock clock(0);
  // The stage is turned into a string inside Lua because Global returns "?" for a value with no
  // text form.
  EXPECT_EQ(Run("stage = SprCartoonStageModule.createStage()\n"
                "actor = stage:addActor('hero.spr', 'hero.act', 7, 8, 1)\n"
                "actor:setActPos(1, 2) actor:setActAlpha(100)\n"
                "same = actor:getStage() == nil and 'nil' or 'stage'\n"),
            "");
  EXPECT_EQ(Global("same"), "stage");
  clock.Advance(10);
  Run("stage:update()");
  // The step is longer than the 50 ms clip, so the next update finds it ended.
  clock.Advance(100);
  EXPECT_EQ(Run("stage:update() actor:setActPos(3, 4) gone = actor:getStage()"), "") << "the clip ended; the actor is gone";
  EXPECT_EQ(Global("gone"), "nil");
  // Updating a released stage and releasing it twice must raise no Lua error.
  EXPECT_EQ(Run("SprCartoonStageModule.releaseStage(stage) stage:update() SprCartoonStageModule.releaseStage(stage)"), "");
}

// ---- sprite tips

class SpriteTips : public Cartoons {
 protected:
  void SetUp() override {
    Cartoons::SetUp();
    WriteSprite("tip.spr", 4, 4);
    WriteAct("tip.act", actwriter::ActFile().Name("action").Loop(true).Clip({{0, 100}}).End());
    // The repeated section names another sprite, to show which one is kept; reconnect_ok has no
    // action file.
    dir_.Write("data/spritetip/spritetip.txt",
               "[reconnect_ing]\nspritefile=tip.spr\nactionfile=tip.act\n"
               "[reconnect_ok]\nspritefile=tip.spr\n"
               "[reconnect_ing]\nspritefile=other.spr\n");
    ASSERT_TRUE(SpriteTipTable::Instance()->LoadTable("data\\spritetip\\spritetip.txt"));
  }
};

TEST_F(SpriteTips, TimedTipFadesInHoldsAndFadesOut) {
  EXPECT_EQ(SpriteTipTable::Instance()->Find("reconnect_ing")->spriteFile, "tip.spr") << "the first section wins";
  SpriteTip* tip = SpriteTipManager::Instance()->Show("reconnect_ing", 400, 300, true);
  ASSERT_NE(tip, nullptr);
  auto run = [](int n) {
    for (int i = 0; i < n; ++i) SpriteTipManager::Instance()->Update();
  };
  // Fading in adds 5 to the alpha and lifts the tip one pixel per update, so 255 is reached on
  // update 51, not 50.
  run(50);
  EXPECT_EQ(tip->state, SpriteTip::kFadingIn);
  run(1);
  EXPECT_EQ(tip->state, SpriteTip::kShown);
  EXPECT_EQ(tip->alpha, 255);
  EXPECT_EQ(tip->y, 300 - 51);
  // The tip holds for 100 updates: 99 leave it shown and one more starts the fade.
  run(99);
  EXPECT_EQ(tip->state, SpriteTip::kShown);
  run(1);
  EXPECT_EQ(tip->state, SpriteTip::kFadingOut);
  run(51);
  EXPECT_EQ(tip->state, SpriteTip::kFinished);
  EXPECT_EQ(tip->alpha, 0);
  // Fading out also takes 51 updates but rises 6 pixels in each: 51 * 6 = 306.
  EXPECT_EQ(tip->y, 300 - 51 - 306);
  // A finished tip stays listed until the next update, which is why its fields can still be read
  // above.
  EXPECT_EQ(SpriteTipManager::Instance()->tips().size(), 1u);
  run(1);
  EXPECT_TRUE(SpriteTipManager::Instance()->tips().empty());
}

TEST_F(SpriteTips, NewTipReplacesTheShownOneAndClearRules) {
  SpriteTipManager* tips = SpriteTipManager::Instance();
  SpriteTip* old = tips->Show("reconnect_ing", 400, 300, false);
  for (int i = 0; i < 10; ++i) tips->Update();
  // Ten updates of 5 each.
  EXPECT_EQ(old->alpha, 50);
  SpriteTip* fresh = tips->Show("reconnect_ok", 400, 300, false);
  EXPECT_EQ(old->state, SpriteTip::kFadingOut);
  EXPECT_EQ(old->alpha, 255) << "the old tip fades out from full opacity";
  EXPECT_EQ(fresh->state, SpriteTip::kFadingIn);
  EXPECT_EQ(tips->Show("no_such_tip", 0, 0, false), nullptr);
  EXPECT_EQ(fresh->state, SpriteTip::kFadingOut) << "an unknown name still fades the others";

  SpriteTip* third = tips->Show("reconnect_ok", 400, 300, false);
  tips->Update();
  int fadingAlpha = old->alpha;
  tips->Clear(false);
  EXPECT_EQ(old->alpha, fadingAlpha) << "a fading tip is left as it is";
  EXPECT_EQ(third->state, SpriteTip::kFadingOut);
  // Clear(false) fades from the alpha reached so far, 5 after one update, whereas Show sets the
  // tip it replaces to 255 first.
  EXPECT_EQ(third->alpha, 5);
  // Clear(true) empties the list at once, without a fade, so the tip pointers are not read after
  // it.
  tips->Clear(true);
  EXPECT_TRUE(tips->tips().empty());
}

}  // namespace
