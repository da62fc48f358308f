// Effects on a map of the test's own: the effect table and its defaults, the
// flights by play type, the frame events, the creation limits, screen
// effects and combat numbers; the special-effect and state tables, state
// lists and item templates.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/StateList.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/map/ThingsFixture.h"

namespace {

using thingstest::Colour;

// The sections differ in the few keys a test looks at. FIRST and SECOND share id 12 to show which
// one wins, NOACT gets no action file on purpose, and BAD has a play type that cannot start.
const char kEffects[] =
    "[FLY]\nEffectID=1\nPlaytype=1\nType=2\nSpeed=0\n"
    "[FLYSEEK]\nEffectID=2\nPlaytype=1\nType=2\nAutosearch=1\n"
    "[FALL]\nEffectID=3\nPlaytype=4\nType=2\nDirection=0\n"
    "[MOUSEPOINT]\nEffectID=4\nPlaytype=0\nType=2\nDirection=0\n"
    "[LOB]\nEffectID=5\nPlaytype=2\nType=2\nDirection=0\n"
    "[CHAIN]\nEffectID=6\nPlaytype=7\nType=2\nDirection=0\n"
    "[SPARK]\nEffectID=7\nPlaytype=7\nType=2\nDirection=0\nFloor=1\n"
    "[BAD]\nEffectID=8\nPlaytype=9\nType=2\n"
    "[NOACT]\nEffectID=9\nPlaytype=7\nType=2\n"
    "[STAY]\nEffectID=10\nPlaytype=7\nType=2\nDirection=0\n"
    "[FIRST]\nEffectID=12\nPlaytype=7\nType=2\n"
    "[SECOND]\nEffectID=12\nPlaytype=7\nType=2\n"
    "[STILL]\nEffectID=14\nPlaytype=0\nType=2\nDirection=0\n"
    "[ODD]\nEffectID=15\nPlaytype=7\nType=2\nDirection=3\n";

class Effects : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    dir_.Write("Effect/effect.txt", kEffects);
    // Two colour rows for one id, to show that the first is kept. The file is written before the
    // effect table is loaded, which takes the colour type from it.
    dir_.Write("Effect/effectchangecolor.txt", "[a]\neffectid=1\ncolortype=3\n[b]\neffectid=1\ncolortype=5\n");
    for (const char* name : {"FLY", "FLYSEEK", "FALL", "MOUSEPOINT", "LOB", "SPARK", "BAD", "FIRST", "SECOND", "STILL",
                             "ODD"})
      thingstest::WriteAct(dir_.path() + "/effect/" + name + ".ACT", 10, 1000);
    // Frame 1 carries two events separated by a semicolon. The second is in lower case and asks
    // for effect 7, SPARK.
    thingstest::WriteAct(dir_.path() + "/effect/CHAIN.ACT", 3, 100, {{1, "SCREENMOVE:3_4;createeffect:7"}});
    // Two frames of 50: this animation is over after 100 ms, which the test of kept effects needs.
    thingstest::WriteAct(dir_.path() + "/effect/STAY.ACT", 2, 50);
    g_effectTable = LoadEffectTable("Effect\\effect.txt");
    ASSERT_NE(g_effectTable, nullptr);
    // The limits belong to a shared object and one test changes them, so they are saved here and
    // put back in TearDown.
    SystemConfig* cfg = SystemConfig::Instance();
    saved_[0] = cfg->maxEffectCnt;
    saved_[1] = cfg->maxCntInSmallestEffectArea;
  }
  void TearDown() override {
    SystemConfig::Instance()->maxEffectCnt = saved_[0];
    SystemConfig::Instance()->maxCntInSmallestEffectArea = saved_[1];
    thingstest::ThingsTest::TearDown();  // frees the map and its effects first
    FreeEffectTable(g_effectTable);
  }
  // Runs the instance's flight one step after ms milliseconds.
  bool Step(MapObj_SkillEffect* e, uint32_t ms) {
    // Updates the instance and not the owner's list, so a finished flight is reported by the
    // result while the effect stays valid for further checks.
    clock_->Advance(ms);
    return e->m_instance->Update();
  }
  // maxEffectCnt first, then maxCntInSmallestEffectArea.
  int saved_[2] = {};
};

TEST_F(Effects, TheTableKeepsItsDefaultsAndFirstEntries) {
  const EffectTemplate* fly = EffectTable::FindById(g_effectTable, 1);
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(fly->m_speed, 1) << "Speed 0 keeps 1";
  EXPECT_EQ(fly->m_direction, 8) << "no Direction: eight variants";
  EXPECT_EQ(fly->m_colorType, 3) << "the first colour type of an id wins";
  EXPECT_STREQ(fly->m_voice, "0");
  EXPECT_STREQ(EffectTable::FindById(g_effectTable, 12)->m_name, "FIRST");
  EXPECT_EQ(EffectTable::FindByName(g_effectTable, "fly"), nullptr) << "names compare case-sensitively";
  EXPECT_STREQ(EffectTable::GetEffectName(g_effectTable, 7), "SPARK");
  EXPECT_EQ(EffectTable::GetEffectName(g_effectTable, 99), nullptr);

  // SpriteName needs just a template and a direction here, so a zeroed instance with those two set
  // will do, without a map or an owner.
  EffectInstance probe{};
  char name[64];
  probe.m_template = fly;
  for (int d = 0; d < 8; ++d) {
    probe.m_direction = d;
    probe.SpriteName(name, sizeof name);
    char want[32];
    // Directions count from 0 but the files from 01: direction 0 is FLY01.spr and direction 7 is
    // FLY08.spr.
    std::snprintf(want, sizeof want, "effect\\FLY%02d.spr", d + 1);
    EXPECT_STREQ(name, want);
  }
  // FALL has Direction=0, which means a single sprite without a number in its name.
  probe.m_template = EffectTable::FindById(g_effectTable, 3);
  probe.SpriteName(name, sizeof name);
  EXPECT_STREQ(name, "effect\\FALL.spr");

  // An odd variant count gives the direction -1 and the file number 00.
  MapObj_Mob* a = MakeMonster(20, 100, 100);
  MapObj_Mob* b = MakeMonster(21, 300, 100);
  MapObj_SkillEffect* odd = map_->CreateEffect(15, {100, 100}, {300, 100}, a, b, 0, -1);
  ASSERT_NE(odd, nullptr);
  // Three variants is no count that AngleToFrame can divide into; it answers -1, and the file
  // number, one higher, becomes 00.
  odd->m_instance->m_direction = AngleToFrame({300, 100}, {100, 100}, 3);
  odd->m_instance->SpriteName(name, sizeof name);
  EXPECT_STREQ(name, "effect\\ODD00.spr");
  EXPECT_EQ(map_->CreateEffect(9, {100, 100}, {300, 100}, a, b, 0, -1), nullptr) << "no action file, no effect";
  EXPECT_EQ(map_->CreateEffect(0, {100, 100}, {300, 100}, b, a, 0, -1), nullptr) << "id 0";
}

// Both missiles have speed 1, one through the rejected 0 and one by default, and cover 160 px in
// 100 ms. From 100 they reach 260 and then 420, which is 20 px past the target at 400 and so
// within the 24 px that count as arrived. Autosearch then decides whether the flight ends there or
// moves onto the target first.
TEST_F(Effects, AFastMissileEndsNearItsTargetOrSnapsOntoItWithAutosearch) {
  MapObj_Mob* source = MakeMonster(20, 100, 500);
  source->m_boxH = 0;
  MapObj_Mob* target = MakeMonster(21, 400, 500);
  // An owner can have one effect of an id at a time; the two ids differ, so both can start from
  // the same source.
  for (uint16_t id : {1, 2}) {
    MapObj_SkillEffect* e = map_->CreateEffect(id, {100, 500}, {400, 500}, source, target, 0, -1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_y, 501) << "placed one pixel below the start";
    EXPECT_EQ(e->m_instance->m_pos.x, 100);
    EXPECT_TRUE(Step(e, 100));
    EXPECT_EQ(e->m_x, 260);
    EXPECT_TRUE(Step(e, 100));
    EXPECT_EQ(e->m_x, 420);
    if (id == 1) {
      EXPECT_FALSE(Step(e, 100)) << "within 24 px without Autosearch: over";
    } else {
      EXPECT_TRUE(Step(e, 100)) << "with Autosearch it snaps onto the target";
      EXPECT_EQ(e->m_x, 400);
      EXPECT_FALSE(Step(e, 100)) << "the target did not move: distance 0 ends it";
    }
  }
}

TEST_F(Effects, StartsByPlayType) {
  MapObj_Mob* source = MakeMonster(20, 300, 700);
  MapObj_Mob* target = MakeMonster(21, 300, 400);
  // A fall starts 300 px above the target anchor and drops straight.
  MapObj_SkillEffect* fall = map_->CreateEffect(3, {0, 0}, {0, 0}, source, target, 0, -1);
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(fall->m_instance->m_start.x, 300);
  EXPECT_EQ(fall->m_instance->m_start.y, 100);
  EXPECT_TRUE(Step(fall, 100));
  EXPECT_EQ(fall->m_instance->m_pos.x, 300);
  EXPECT_EQ(fall->m_instance->m_pos.y, 196);
  // A lob between two points of one x has no arc.
  MapObj_SkillEffect* lob = map_->CreateEffect(5, {300, 700}, {0, 0}, source, target, 0, -1);
  ASSERT_NE(lob, nullptr);
  EXPECT_TRUE(Step(lob, 100));
  EXPECT_EQ(lob->m_x, 300);
  // m_pos is the place on the straight line and m_y the height drawn, so equal values mean that no
  // arc was added.
  EXPECT_EQ(lob->m_y, lob->m_instance->m_pos.y);
  // Sideways it rises over the straight line.
  MapObj_Mob* side = MakeMonster(22, 700, 700);
  MapObj_SkillEffect* arc = map_->CreateEffect(5, {300, 700}, {0, 0}, side, target, 0, -1);
  ASSERT_NE(arc, nullptr);
  EXPECT_TRUE(Step(arc, 100));
  // Screen y grows downward, so a smaller value is higher up.
  EXPECT_LT(arc->m_y, arc->m_instance->m_pos.y);
  // "MOUSEPOINT" never reads its source: a ground item (no anchor) will do.
  MapObj_GroundItem* item = Map::CreateGroundItem(map_, 30, 1);
  MapObj_SkillEffect* mouse = map_->CreateEffect(4, {0, 0}, {0, 0}, item, target, 0, -1);
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->m_instance->m_start.x, 300);
  EXPECT_EQ(mouse->m_instance->m_start.y, 400);
  // Effect 14 has the same play type and direction as MOUSEPOINT, so it is the name that makes the
  // difference.
  EXPECT_EQ(map_->CreateEffect(14, {0, 0}, {0, 0}, item, target, 0, -1), nullptr) << "another name reads it and fails";
}

TEST_F(Effects, FrameEventsChainShakeAndShowScreenEffects) {
  MakeHero(50, 50);
  MapObj_Mob* source = MakeMonster(20, 300, 700);
  MapObj_Mob* target = MakeMonster(21, 500, 700);
  MapObj_SkillEffect* chain = map_->CreateEffect(6, {300, 700}, {0, 0}, source, target, 0, -1);
  ASSERT_NE(chain, nullptr);
  // Three steps of 60 ms bring the clock to 180. Frame 1 begins after 100, so its events have
  // fired, and the animation of 300 is still running.
  for (int i = 0; i < 3; ++i) {
    clock_->Advance(60);
    source->UpdateEffects();
  }
  ASSERT_EQ(source->m_effects->count, 2) << "the lower-case event chained effect 7";
  auto* spark = static_cast<MapObj_SkillEffect*>(source->m_effects->items[1]);
  EXPECT_EQ(spark->EffectId(), 7);
  EXPECT_EQ(spark->m_instance->m_autoDirection, 0) << "a monster source fixes direction 0";
  EXPECT_EQ(spark->m_ownerId, source->m_id);
  EXPECT_EQ(map_->m_effectCount, 2);

  // The event holds x, y and the sprite name, parted by underscores. A coordinate of -1 stands for
  // the middle of the screen on that axis.
  OnEffectFrameEvent("CREATESCREENEFFECT:-1_-1_FLASH", chain);
  ASSERT_EQ(map_->m_screenEffectsBack->count, 1);
  auto* flash = static_cast<ScreenEffect*>(map_->m_screenEffectsBack->items[0]);
  EXPECT_EQ(flash->m_x, g_screenWidth / 2);
  EXPECT_EQ(flash->m_y, g_screenHeight / 2);
  EXPECT_STREQ(flash->m_name, "FLASH");
  EXPECT_TRUE(flash->Update()) << "without its action file it stays";
  // 3000 letters must not run over the buffer for the name: 1023 of them are kept.
  std::string longName = "CREATESCREENEFFECT:5_6_" + std::string(3000, 'A');
  OnEffectFrameEvent(longName.c_str(), chain);
  ASSERT_EQ(map_->m_screenEffectsBack->count, 2);
  EXPECT_EQ(std::strlen(static_cast<ScreenEffect*>(map_->m_screenEffectsBack->items[1])->m_name), 1023u)
      << "the name is read bounded";
}

TEST_F(Effects, AKeptEffectStaysAfterItsAnimationUntilStopped) {
  MapObj_Mob* source = MakeMonster(20, 300, 700);
  MapObj_Mob* target = MakeMonster(21, 500, 700);
  MapObj_SkillEffect* stay = map_->CreateEffect(10, {300, 700}, {0, 0}, source, target, 0, -1);
  MapObj_SkillEffect* other = map_->CreateEffect(7, {300, 700}, {0, 0}, source, target, 0, -1);
  ASSERT_NE(stay, nullptr);
  ASSERT_NE(other, nullptr);
  stay->MarkKept();
  // 300 ms in all: the 100 ms of STAY are long over, while SPARK with its ten frames of 1000 still
  // plays.
  for (int i = 0; i < 5; ++i) {
    clock_->Advance(60);
    source->UpdateEffects();
  }
  ASSERT_EQ(source->m_effects->count, 2) << "the kept effect outlives its two frames";
  // The kept effect has stopped running but has not been taken off the list.
  EXPECT_EQ(stay->m_running, 0);
  // Removal by id only marks the effect. It leaves the list, and the map's count, with the next
  // update of the owner.
  Map::RemoveMiscEffects(10, source);
  EXPECT_TRUE(other->m_running) << "other ids run on";
  source->UpdateEffects();
  EXPECT_EQ(source->m_effects->count, 1);
  EXPECT_EQ(map_->m_effectCount, 1);
}

TEST_F(Effects, LimitsSpareTheHeroAndTheHerosSurroundings) {
  MapObj_Player* hero = MakeHero(1000, 1000);
  MapObj_Mob* a = MakeMonster(20, 1200, 1000);
  MapObj_Mob* b = MakeMonster(21, 1400, 1000);
  // The first call has to succeed for the next one to test the repeat: same id, same owner.
  ASSERT_NE(map_->CreateEffect(7, {1200, 1000}, {0, 0}, a, b, 0, -1), nullptr);
  EXPECT_EQ(map_->CreateEffect(7, {1200, 1000}, {0, 0}, a, b, 0, -1), nullptr) << "one effect of an id per owner";
  EXPECT_NE(map_->CreateEffect(7, {1200, 1000}, {0, 0}, b, a, 0, -1), nullptr) << "another owner has its own";
  EXPECT_EQ(map_->CreateEffect(7, {1200, 1000}, {0, 0}, nullptr, a, 0, -1), nullptr) << "never without an owner";

  SystemConfig* cfg = SystemConfig::Instance();
  cfg->maxEffectCnt = 100;
  cfg->maxCntInSmallestEffectArea = 100;
  // The count is set by hand instead of creating a hundred effects. At the limit a new effect is
  // refused, unless the hero is involved, here as its target.
  map_->m_effectCount = 100;
  EXPECT_EQ(map_->CreateEffect(14, {1200, 1000}, {0, 0}, a, b, 0, -1), nullptr);
  EXPECT_NE(map_->CreateEffect(14, {1200, 1000}, {0, 0}, a, hero, 0, -1), nullptr) << "on the hero";

  // Now 120 lies between the two limits of 100 and 150, so the distance to the hero at (1000,
  // 1000) decides. An effect is refused when it is far on both axes: (801, 1300) is 199 px away in
  // x and passes though y is 300 off, and (750, 1250) is 250 off on both.
  cfg->maxEffectCnt = 150;
  map_->m_effectCount = 120;
  EXPECT_NE(map_->CreateEffect(1, {801, 1300}, {0, 0}, a, b, 0, -1), nullptr) << "199 px left: near in x";
  EXPECT_EQ(map_->CreateEffect(3, {750, 1250}, {0, 0}, a, b, 0, -1), nullptr) << "250 px both ways";
  // The hero is the target of the next call, so the limits cannot be what refuses it. An effect
  // that fails to start must leave the count as it was.
  int before = map_->m_effectCount;
  EXPECT_EQ(map_->CreateEffect(8, {1000, 1000}, {0, 0}, a, hero, 0, -1), nullptr) << "play type 9 cannot start";
  EXPECT_EQ(map_->m_effectCount, before);
}

// Number sprites: six colour frames of 8 x 10 boxes, one colour per sprite.
class Numbers : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    for (int i = 0; i < 25; ++i) {
      const char* name = kNames[i];
      // The index is captured by value and the frame number is ignored, so a sprite has one colour
      // in its six frames and can be recognised whichever frame is drawn.
      thingstest::WriteBoxSprite(dir_.path() + "/" + name, 6, 8, 10, 0, 0, [i](int) { return SpriteColour(i); });
    }
    // The sprites are shared; dropping what may be loaded makes the next call read the files just
    // written.
    FreeNumberSprites();
    LoadNumberSprites();
    // Effect 7 is SPARK, which the critical number is later expected to start on the hero.
    GameConfig::GetOrCreate()->screenEffectWhack = 7;
  }
  void TearDown() override {
    FreeNumberSprites();
    Effects::TearDown();
  }
  // For i from 0 to 24 the first part runs from 20 to 236 and the second from 240 down to 48, so
  // nothing leaves 0 to 255. Steps of 9 in the first part keep the colours apart even when a
  // 16-bit pixel merges 8 neighbouring levels.
  static uint16_t SpriteColour(int i) { return Colour(20 + i * 9, 240 - i * 8, 60 + (i % 5) * 40); }
  // The sprites whose colour shows on the screen.
  static std::set<std::string> Shown(const rendertest::Screen& screen) {
    // Goes over the whole 800 x 600 screen and compares exact colours, so a number has to be drawn
    // at full opacity to be found. A set tells which sprites appear, not where or how often.
    std::set<std::string> shown;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        for (int i = 0; i < 25; ++i)
          if (screen.At(x, y) == SpriteColour(i)) shown.insert(kNames[i]);
    return shown;
  }
  // The place in this list picks a sprite's colour, and SetUp and Shown both count 25 entries; a
  // name added here needs both loops changed.
  static constexpr const char* kNames[25] = {
      "num0.spr", "num1.spr", "num2.spr", "num3.spr", "num4.spr", "num5.spr", "num6.spr", "num7.spr", "num8.spr",
      "num9.spr", "NUMDODGE.spr", "NUMJIA.spr", "NUMJIAN.spr", "NUMPARRY.Spr", "NUMMISS.Spr", "numexp.spr",
      "numdes.spr", "NUMHURT.spr", "NUMNONE.Spr", "NUMJI.Spr", "NUMGUISHI.spr", "NUMWUXING_SHANG.spr",
      "NUMWUXING_SHENG.spr", "NUMHUZHU.spr", "NUMGONGXUE.spr"};
};

TEST_F(Numbers, AHalfSecondNumberStepsEvery50MsThenFades) {
  MapObj_Mob* mob = MakeMonster(20, 400, 400);
  // Flags 1, value 35 and a life of 500 ms. Create hands the number to the caller, so the tests
  // delete it themselves.
  FloatingNumber* n = FloatingNumber::Create(mob, 1, 35, 0, 500);
  int y0 = n->m_y;
  EXPECT_EQ(n->m_vy, -6);
  // Exactly 50 ms does not move it yet; the one more millisecond below does, by the speed of -6.
  clock_->Advance(50);
  EXPECT_TRUE(n->Update());
  EXPECT_EQ(n->m_y, y0) << "only after more than 50 ms";
  clock_->Advance(1);
  EXPECT_TRUE(n->Update());
  EXPECT_EQ(n->m_y, y0 - 6);
  // The clock now stands at 551, past the life of 500, and is not moved again: the fade counts
  // updates, not time. After 25 of them the opacity is 256 - 250 = 6, and the next would go below
  // zero.
  clock_->Advance(500);
  int updates = 0;
  while (n->Update()) ++updates;
  EXPECT_EQ(updates, 25) << "256 alpha less 10 per update: gone on the 26th";
  EXPECT_EQ(n->m_y, y0 - 6) << "it fades in place";
  delete n;
}

TEST_F(Numbers, WordsSignsAndDigitsDrawnByKind) {
  MapObj_Mob* mob = MakeMonster(20, 400, 400);
  // The two lowest flag bits choose the sign, 1 for minus and 2 for plus. The bits from 4 upward
  // hold a word, of which 3 is the miss, and 0x80 marks a critical number.
  struct Case {
    uint8_t flags;
    int32_t value;
    std::set<std::string> shown;
  } cases[] = {
      {1, 0, {"NUMJIAN.spr", "num0.spr"}},
      {3 << 2, 12, {"NUMMISS.Spr"}},
      {2, 907, {"NUMJIA.spr", "num9.spr", "num0.spr", "num7.spr"}},
      {0x80 | 1, -25, {"NUMHURT.spr", "NUMJIAN.spr", "num2.spr", "num5.spr"}},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, so that sprites of the one before are not found again.
    rendertest::Screen screen(800, 600);
    FloatingNumber* n = FloatingNumber::Create(mob, c.flags, c.value, 0, 500);
    n->Draw();
    EXPECT_EQ(Shown(screen), c.shown) << "flags " << int(c.flags) << " value " << c.value;
    delete n;
  }
}

TEST_F(Numbers, CriticalNumbersOnOthersMoveSlowerAndFireTheWhackEffect) {
  MapObj_Player* hero = MakeHero(100, 100);
  MapObj_Mob* mob = MakeMonster(20, 400, 400);
  // Placed on a monster, the critical number still starts its effect on the hero, which is why the
  // hero's list is examined next.
  FloatingNumber* crit = FloatingNumber::Create(mob, 0x80 | 1, 99, 0, 500);
  EXPECT_EQ(crit->m_vy, -3) << "half the speed of a normal number";
  ASSERT_EQ(hero->m_effects->count, 1);
  EXPECT_EQ(static_cast<MapObj_SkillEffect*>(hero->m_effects->items[0])->EffectId(), 7);
  // On the hero the drift is away from the facing: direction m_dir + 4, so 0 gives 4, downward,
  // and 2 gives 6, to the left.
  FloatingNumber* onHero = FloatingNumber::Create(hero, 0x80 | 1, 99, 0, 500);
  EXPECT_EQ(hero->m_effects->count, 1) << "a number on the hero fires nothing";
  EXPECT_EQ(onHero->m_vy, 3) << "facing 0: it drifts the opposite way (direction 4)";
  hero->m_dir = 2;
  FloatingNumber* facingEast = FloatingNumber::Create(hero, 0x80 | 1, 99, 0, 500);
  EXPECT_EQ(facingEast->m_vx, -3) << "facing 2: it drifts in direction 6";
  EXPECT_EQ(facingEast->m_vy, 0);
  delete facingEast;
  // Word 5 in the flags, the experience number, has a slanting course of its own: 4 px left and 4
  // px down per step.
  FloatingNumber* exp = FloatingNumber::Create(mob, 5 << 2, 10, 0, 500);
  EXPECT_EQ(exp->m_vx, -4);
  EXPECT_EQ(exp->m_vy, 4);
  delete crit;
  delete onHero;
  delete exp;
}

// ---------------------------------------------------------------- tables

class Tables : public thingstest::ThingsTest {};

TEST_F(Tables, SpecialEffectAndStateRowsKeepTheirWidths) {
  dir_.Write("Effect/SpecialEffect.txt", "[s]\nEffectID=5\nEffectName=FLY\n[t]\nEffectID=2\nSound=a.wav\n");
  // The rows hold values that do not fit as they stand: an id above 16 bits, a percent flag of 5
  // that is read as 1, a resisted type without a word, and an effect id that is in no table.
  dir_.Write("Effect/StateClient.txt",
             "[毒]\nID=65537\nParamPer1=5\nIcon=3\nDesc=中毒了\nStateType=1\nStateResistedType=12\n"
             "[盾]\nID=2\nClientEffectID=7\nStateType=2\nStateResistedType=2\n[空]\nID=3\nClientEffectID=999\n");
  dir_.Write("Effect/effect.txt", "[SPARK]\nEffectID=7\n");
  // Names for ClientEffectID are looked up in this table: state 2 finds SPARK through 7, and state
  // 3 finds nothing for 999.
  g_effectTable = LoadEffectTable("Effect\\effect.txt");
  SpecialEffectTable specials;
  ASSERT_TRUE(specials.Load("Effect\\SpecialEffect.txt"));
  const SpecialEffectEntry* s = SpecialEffectTable::Find(&specials, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->effectName, "FLY");
  EXPECT_STREQ(s->sound, "0") << "a missing text key reads \"0\"";
  EXPECT_EQ(SpecialEffectTable::Find(&specials, 6), nullptr);
  // The state lists below take their records from this global, so it has to be filled before the
  // first Add.
  g_stateClientTable = new StateClientTable();
  ASSERT_TRUE(g_stateClientTable->Load("Effect\\StateClient.txt"));
  const StateClientEntry* poison = StateClientTable::Find(g_stateClientTable, 1);
  ASSERT_NE(poison, nullptr) << "65537 cut to 16 bits";
  EXPECT_EQ(poison->paramPer[1], 1);
  EXPECT_STREQ(poison->name, "毒");
  EXPECT_STREQ(StateClientTable::GetEffectName(g_stateClientTable, 2), "SPARK");
  EXPECT_EQ(StateClientTable::GetEffectName(g_stateClientTable, 3), nullptr);
  EXPECT_FALSE(StateClientTable().Load("Effect\\none.txt"));

  // State lists: added, refreshed in place, counted down by the clock.
  StateList list;
  // Durations count 25 to the second. So 25 shows as "1", 1500 is 60 seconds and shows as "1m",
  // and 100 further down shows as "4".
  list.Add(1, 25, true, 0);
  list.Add(2, 1500, true, 7);
  list.Add(99, 10, true, 0);
  ASSERT_EQ(list.Count(), 2) << "states missing from the table are not added";
  char text[32];
  EXPECT_STREQ(list.Find(1)->TimeText(text, sizeof text), "1");
  EXPECT_STREQ(list.Find(2)->TimeText(text, sizeof text), "1m");
  EXPECT_EQ(list.Find(2)->m_flag, 7);
  clock_->Advance(2000);
  EXPECT_STREQ(list.Find(1)->TimeText(text, sizeof text), "0") << "run out while counting";
  // Not counting this time, so the text stays at the full four seconds.
  list.Add(1, 100, false, 0);
  EXPECT_EQ(list.At(0)->m_record->id, 1) << "re-adding keeps its place";
  EXPECT_STREQ(list.Find(1)->TimeText(text, sizeof text), "4");
  // A duration of 0 means that there is no time to show, which is not the same as the "0" of a
  // state that has run out.
  list.Add(1, 0, false, 0);
  EXPECT_STREQ(list.Find(1)->TimeText(text, sizeof text), "N/A");
  // SetDuration leaves the clock: time since the last step comes off.
  list.Add(1, 250, true, 0);
  clock_->Advance(3000);
  // 250 is ten seconds, and the three that passed since the Add are taken off, which leaves 7.
  // Another Add would have started the clock anew.
  list.SetDuration(1, 250, 0);
  EXPECT_STREQ(list.Find(1)->TimeText(text, sizeof text), "7");
  // Tooltips: a good state's name in green; an unknown resisted type shows no word.
  char tip[512];
  // State 2 has StateType 2 and is shown in green, with the word for resisted type 2; state 1 has
  // StateType 1 and is shown in red. The byte 1 before the brackets introduces a colour.
  list.Find(2)->TooltipText(tip, sizeof tip);
  EXPECT_NE(std::strstr(tip, "\x01(0,255,0)盾\n\n"), nullptr) << tip;
  EXPECT_NE(std::strstr(tip, "(晕眩效果)"), nullptr);
  list.Find(1)->TooltipText(tip, sizeof tip);
  EXPECT_NE(std::strstr(tip, "\x01(255,0,0)毒\n\n\x01(255,255,255)中毒了\n"), nullptr) << tip;
  EXPECT_EQ(ResistedTypeWord(12)[0], '\0');
  list.Remove(1);
  EXPECT_EQ(list.Count(), 1);
  StateClientTable::Free(g_stateClientTable);
  // A table that was never loaded can be freed too.
  SpecialEffectTable::Free(new SpecialEffectTable());
  // This table lives on the stack, so its rows are released by hand, the texts before the row that
  // holds them, and the array last.
  for (int i = 0; i < specials.entries->count; ++i) {
    auto* e = static_cast<SpecialEffectEntry*>(specials.entries->items[i]);
    MemFree(e->effectName);
    MemFree(e->attackEffect);
    MemFree(e->sound);
    MemFree(e);
  }
  PtrArray::Free(specials.entries);
  FreeEffectTable(g_effectTable);
}

TEST_F(Tables, ItemTemplatesSortFlagsJobsIconsAndSuits) {
  // The rows are out of id order on purpose, and 65535 is the highest id 16 bits can hold. Keys
  // left out, such as DupNum for the potion, show the defaults.
  dir_.Write("ItemClient.txt",
             "[b]\nName=铁剑\nID=300\nType=11\nDelayType=0\nFlag=1\nJob=111111\nItemIcon=499\n"
             "[a]\nName=药\nID=7\nType=1\nDelayType=3\nJob=000000\nItemIcon=500\nNeedAttrib=1|2\n"
             "[c]\nName=卷\nID=65535\nType=30\nNeedLvl=90\nJob=010000\nItemIcon=1000\nDupNum=\nCanAddDeadLine=0\n"
             "[d]\nName=灵符\nID=8\nType=1\nJob=111111\nItemIcon=0\nNeedAttrib=0|5|0|3\n");
  std::string longName(40, 'N'), longBonus(300, 'B');
  // A bonus is written as the number of pieces needed, a dash and the text. Name and text are
  // longer than their fields, so both cuts can be checked.
  dir_.Write("SuitClient.txt", "[s]\nid=4\ncnt=2\nname=" + longName + "\ntext=套\np1=300\np2=7\nb1=2-" + longBonus +
                                   " tail\n");
  // Sheet 1: 500 frames, only the last one blue; sheets 2 and 3 green and red.
  thingstest::WriteBoxSprite(dir_.path() + "/itemlist.spr", 500, 4, 4, 0, 0,
                             [](int f) { return f == 499 ? Colour(0, 0, 255) : Colour(90, 90, 90); });
  thingstest::WriteBoxSprite(dir_.path() + "/ITEMLIST2.spr", 2, 4, 4, 0, 0,
                             [](int f) { return f == 0 ? Colour(0, 255, 0) : Colour(90, 90, 90); });
  thingstest::WriteBoxSprite(dir_.path() + "/ITEMLIST3.spr", 2, 4, 4, 0, 0,
                             [](int f) { return f == 0 ? Colour(255, 0, 0) : Colour(90, 90, 90); });
  // The position of a digit is the index of its flag: "0010" under key 0 sets bindFlags[0][2], and
  // "01" sets unjudgeFlags[1].
  dir_.Write("OtherItemFlagConfig.txt", "[BindFlag]\n0=0010\n1=1\n[UnjudgeFlag]\nv=01\n");
  g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
  ASSERT_NE(g_itemTemplates, nullptr);
  const ItemTemplate* sword = FindItemTemplate(300);
  const ItemTemplate* potion = FindItemTemplate(7);
  const ItemTemplate* scroll = FindItemTemplate(65535);
  ASSERT_TRUE(sword && potion && scroll);
  // The file counts the groups from 1 and the template from 0, so 0 turns into -1 and 3 into 2.
  EXPECT_EQ(sword->DelayType, -1) << "DelayType 0: no cooldown group";
  EXPECT_EQ(potion->DelayType, 2);
  EXPECT_EQ(sword->Flag[0], 1);
  // "1" is shorter than the 27 flags; the ones it does not reach have to be 0.
  for (int i = 1; i < 27; ++i) EXPECT_EQ(sword->Flag[i], 0) << i;
  EXPECT_EQ(potion->NeedAttrib[1], 2);
  EXPECT_EQ(potion->NeedAttrib[2], 0);
  EXPECT_EQ(potion->DupNum, 20);
  EXPECT_EQ(scroll->CanAddDeadLine, 0);
  EXPECT_EQ(g_itemTemplates->bindFlags[0][2], 1);
  EXPECT_EQ(g_itemTemplates->bindFlags[1][0], 1);
  EXPECT_EQ(g_itemTemplates->unjudgeFlags[1], 1);

  int frame = -1;
  // A sheet holds 500 icons: 499 is frame 499 of sheet 1, 500 is frame 0 of sheet 2 and 1000 is
  // frame 0 of sheet 3.
  EXPECT_EQ(ItemTemplateTable::SheetOf(sword->ItemIcon, &frame), 1);
  EXPECT_EQ(frame, 499);
  EXPECT_EQ(ItemTemplateTable::SheetOf(potion->ItemIcon, &frame), 2);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(ItemTemplateTable::SheetOf(scroll->ItemIcon, &frame), 3);
  EXPECT_EQ(frame, 0);

  // Job 1 is the second digit of the Job text, so "010000" admits it. At level 10 the scroll's
  // NeedLvl of 90 would refuse it if the level were asked.
  g_character->job = 1;
  g_character->level = 10;
  EXPECT_TRUE(ItemTemplate::IsJobAllowed(sword));
  EXPECT_FALSE(ItemTemplate::IsJobAllowed(potion)) << "no job allowed";
  EXPECT_TRUE(ItemTemplate::IsJobAllowed(scroll)) << "an identification scroll skips the level";
  // The needs (膂力, 根骨, 悟性, 灵性, 身法) against the character's record of
  // 64/19 (free points, then 膂力, 根骨, 悟性, 身法, 灵性).
  const ItemTemplate* charm = FindItemTemplate(8);
  ASSERT_NE(charm, nullptr);
  struct {
    uint16_t con, dex, wis;  // 根骨, 身法, 灵性
    bool usable;
  } const needs[] = {{0, 0, 0, false}, {5, 0, 2, false}, {5, 3, 0, false}, {5, 0, 3, true}, {9, 1, 7, true}};
  for (const auto& n : needs) {
    // The record is a row of 16-bit values, so 根骨 as its third is at byte 4, 身法 at 8 and 灵性 at 10.
    PutU16(g_character->attributeBlock1 + 4, n.con);
    PutU16(g_character->attributeBlock1 + 8, n.dex);
    PutU16(g_character->attributeBlock1 + 10, n.wis);
    EXPECT_EQ(ItemTemplate::IsJobAllowed(charm), n.usable) << n.con << " " << n.dex << " " << n.wis;
  }
  std::memset(g_character->attributeBlock1, 0, sizeof g_character->attributeBlock1);

  // The icons come from the three sheets: 499 is sheet 1's last frame,
  // 500 and 1000 the first frames of sheets 2 and 3.
  {
    rendertest::Screen screen(800, 600);
    // The icons are 32 px wide and start 50 px apart, so they do not overlap, and the pixels read
    // below lie two px inside their corners.
    g_itemTemplates->DrawIcon(300, 10, 10, 256, 32, 32, false, false, false);
    g_itemTemplates->DrawIcon(7, 60, 10, 256, 32, 32, false, false, false);
    g_itemTemplates->DrawIcon(65535, 110, 10, 256, 32, 32, false, false, false);
    EXPECT_EQ(screen.At(12, 12), Colour(0, 0, 255));
    EXPECT_EQ(screen.At(62, 12), Colour(0, 255, 0));
    EXPECT_EQ(screen.At(112, 12), Colour(255, 0, 0));
  }

  const Suit* suit = g_itemTemplates->suits.Find(4);
  ASSERT_NE(suit, nullptr);
  // The file gives 40 letters.
  EXPECT_EQ(std::strlen(suit->name), 32u) << "a long name is cut to its field";
  EXPECT_EQ(suit->parts[1], 7);
  ASSERT_EQ(suit->bonuses->count, 1);
  auto* bonus = static_cast<SuitBonus*>(suit->bonuses->items[0]);
  EXPECT_EQ(bonus->needed, 2);
  // 300 letters and a tail were given; the field keeps 255 characters and the closing zero.
  EXPECT_EQ(std::strlen(bonus->text), 255u);
  ItemTemplateTable::Free(g_itemTemplates);
  // Free also resets the global, so later lookups do not reach the freed table.
  EXPECT_EQ(g_itemTemplates, nullptr);
  EXPECT_EQ(ItemTemplateTable::Load("none.txt"), nullptr);
}

}  // namespace
