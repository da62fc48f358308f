// Ground items, plots and decorations on a map of the test's own: landing
// sounds, distance, fading and hit tests; the plot's bar and diamond; the
// decorations' blend, frame catch-up and footprint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "client/src/map/mapObjtype.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/map/ThingsFixture.h"
#include "tools/formats/font/FontWriter.h"
#include "tools/formats/records/RecordWriter.h"

namespace {

using thingstest::Colour;

// Item templates, their drop icon and a small font are all built here, so the tests know every
// size they measure. The templates and g_smallFont are globals the items read, so SetUp fills them
// before an item is dropped and TearDown puts the font back.
class GroundItems : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    // Three item types share one icon, so a difference in the landing sound can come only from
    // Type.
    dir_.Write("ItemClient.txt",
               "[a]\nName=长剑\nID=2\nType=2\nDropIcon=drop_test.spr\n[b]\nName=药\nID=4\nType=4\nDropIcon=drop_test.spr\n"
               "[c]\nName=杂\nID=15\nType=15\nDropIcon=drop_test.spr\n");
    // 16 x 16, hot spot (8, 16), its left half see-through.
    thingstest::WriteBoxSprite(dir_.path() + "/drop_test.spr", 2, 16, 16, 8, 16,
                               [](int f) { return Colour(200, 100 + 50 * f, 0); }, true);
    g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
    fontwriter::FontFile f;
    f.charset = 1;
    f.doubleWidth = 12;
    f.height = 12;
    // Each single-width glyph is 6 x 12 with all 72 pixels set.
    for (int i = 0; i < fontwriter::SingleCount(1); ++i)
      f.single.push_back(fontwriter::MakeGlyph(6, 12, std::vector<uint8_t>(72, 1)));
    std::vector<uint8_t> bytes = fontwriter::Encode(f);
    font_ = LoadFontFromMemory(bytes.data(), bytes.size());
    saved_ = g_smallFont;
    g_smallFont = font_;
  }
  void TearDown() override {
    // The global is restored before the font is freed, so it never points at released memory.
    g_smallFont = saved_;
    FreeFont(font_);
    // The base teardown runs while the templates are still loaded; they are freed only after it.
    thingstest::ThingsTest::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
  }
  // Creates the item through the map and then places it. The tests give each item its own id.
  MapObj_GroundItem* Drop(uint32_t id, int templateId, int x, int y) {
    MapObj_GroundItem* item = Map::CreateGroundItem(map_, id, templateId);
    item->SetPosition(x, y);
    return item;
  }
  Font* font_ = nullptr;
  Font* saved_ = nullptr;
};

TEST_F(GroundItems, LandOnTheThirdUpdateWithTheSoundOfTheirType) {
  struct Case {
    int templateId;
    const char* sound;
  } cases[] = {{2, "j007.wav"}, {4, "p003.wav"}, {15, "p003.wav"}};
  uint32_t id = 1;
  for (const Case& c : cases) {
    MapObj_GroundItem* item = Drop(id++, c.templateId, 500, 500);
    // Cleared after the drop, so only sounds made by the updates are counted.
    sounds_.calls.clear();
    EXPECT_TRUE(item->Update());
    EXPECT_TRUE(item->Update());
    EXPECT_TRUE(sounds_.calls.empty());
    // After two updates the item is still 2 above the ground. The third brings it to 0 and plays
    // the sound.
    EXPECT_EQ(item->m_fallHeight, 2);
    EXPECT_TRUE(item->Update());
    EXPECT_EQ(item->m_fallHeight, 0);
    ASSERT_EQ(sounds_.calls.size(), 1u);
    EXPECT_EQ(sounds_.calls[0], std::string("PlaySound ") + c.sound + " 0 0") << "no followed object: not placed";
  }
  // With a followed object the sound is placed by the item's offset from it: 500 - 400 = 100
  // across and 500 - 450 = 50 down.
  map_->m_followed = MakeHero(400, 450);
  MapObj_GroundItem* item = Drop(id, 2, 500, 500);
  sounds_.calls.clear();
  // One update more than the landing needs, so a sound repeated on the ground would show up as a
  // second call.
  for (int i = 0; i < 4; ++i) item->Update();
  ASSERT_EQ(sounds_.calls.size(), 1u);
  EXPECT_EQ(sounds_.calls[0], "PlaySoundAt j007.wav 100 50");
}

TEST_F(GroundItems, LeaveBeyond1600PxOrAfterFadingOut) {
  map_->m_followed = MakeHero(1000, 1000);
  // The horizontal limit is inclusive: 2600 - 1000 = 1600 stays, 1601 goes. The vertical reach is
  // shorter, as 2201 - 1000 = 1201 is already too far.
  EXPECT_TRUE(Drop(1, 2, 2600, 1000)->Update());
  EXPECT_FALSE(Drop(2, 2, 2601, 1000)->Update());
  EXPECT_FALSE(Drop(3, 2, 1000, 2201)->Update());

  MapObj_GroundItem* item = Drop(4, 2, 1100, 1000);
  // The item keeps full alpha for all 252 updates; the last one only sets m_fading. The first drop
  // in alpha comes with the next update.
  for (int i = 1; i <= 252; ++i) ASSERT_TRUE(item->Update()) << i;
  EXPECT_EQ(item->m_alpha, 256);
  EXPECT_TRUE(item->m_fading) << "fading from its 252nd update";
  std::vector<int> alphas;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(item->Update());
    alphas.push_back(item->m_alpha);
  }
  // Each update takes off 32, from 256 - 32 = 224 down to 0. The update that reaches 0 still
  // returns true, so removal comes one call later, on the 261st update in all.
  EXPECT_EQ(alphas, (std::vector<int>{224, 192, 160, 128, 96, 64, 32, 0}));
  EXPECT_FALSE(item->Update()) << "gone on the ninth";
}

TEST_F(GroundItems, AreHitOnTheirNameAndOpaquePixelsUnlessFading) {
  MapObj_GroundItem* item = Drop(1, 2, 500, 500);
  // The hit test looks at the icon's pixels, so the sprite has to be loaded before any point is
  // tried.
  ASSERT_TRUE(WaitLoaded(item->m_icon));
  // Three updates end the fall, so the points below are measured from the resting position.
  for (int i = 0; i < 3; ++i) item->Update();
  // With hot spot (8, 16) at (500, 500) the icon covers x 492 to 507 and y 484 to 499. x 500 is
  // column 8, the first opaque one, and x 494 is column 2.
  EXPECT_TRUE(item->HitTest(500, 490)) << "the opaque right half";
  EXPECT_FALSE(item->HitTest(494, 490)) << "the see-through left half";
  const int tw = MeasureTextWidth(font_, "%s", "长剑"), th = FontLineHeight(font_);
  // The name is centred over the 16 px icon, one line height above its top. A text 24 px wide
  // would start at 492 - 4 = 488.
  const int left = 500 - 8 - (tw - 16) / 2, top = 500 - 16 - th;
  EXPECT_TRUE(item->HitTest(left + 1, top + th / 2)) << "on the name";
  // The name's right edge is inclusive: left + tw still hits and one pixel further does not.
  EXPECT_TRUE(item->HitTest(left + tw, top));
  EXPECT_FALSE(item->HitTest(left + tw + 1, top));
  // Fading switches off both the name and the icon for hits, but GetRect still reports the icon's
  // box, with right = 492 + 16 = 508.
  item->m_fading = 1;
  EXPECT_FALSE(item->HitTest(500, 490));
  EXPECT_FALSE(item->HitTest(left + 1, top + th / 2));
  DirtyRect r = item->GetRect();
  EXPECT_EQ(r.left, 492);
  EXPECT_EQ(r.top, 484);
  EXPECT_EQ(r.right, 508);
}

// Plots: a diamond 128 x 64 with the position as its bottom vertex.
class Plots : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    recordwriter::ChunkEntry two, one;
    const int32_t header[11] = {0, -64, -64, -64, -32, 64, -32, 64, 64, 64, 0};
    std::copy(header, header + 11, two.header);
    std::copy(header, header + 11, one.header);
    // Both types share one header and differ only in their number of stages, which decides whether
    // a plot has a bar. Type 0 has two stages, type 1 has one.
    two.stages = {{{0, 0, 0}}, {{0, 0, 0}}};
    one.stages = {{{0, 0, 0}}};
    ASSERT_TRUE(recordwriter::WriteFileBytes(dir_.path() + "/ChunkList.lst", recordwriter::ChunkListFile({two, one})));
    g_chunkTypes = LoadChunkList("ChunkList.lst");
    ASSERT_NE(g_chunkTypes, nullptr);
  }
  void TearDown() override {
    // As with the item templates, the chunk types outlive the base teardown. The pointer is then
    // cleared so that no later test sees the freed list.
    thingstest::ThingsTest::TearDown();
    FreeChunkList(g_chunkTypes);
    g_chunkTypes = nullptr;
  }
  // Counts pure red over the whole picture, so red drawn outside the bar also changes the result.
  // It expects an 800 x 600 screen.
  static int RedPixels(const rendertest::Screen& s) {
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) n += s.At(x, y) == Colour(255, 0, 0);
    return n;
  }
};

TEST_F(Plots, TheBarShowsTheDurabilityShare) {
  MapObj_Plot* plot = Map::CreatePlot(map_, 9, 0, true);
  ASSERT_EQ(plot->m_stageCount, 2);
  uint8_t record[22] = {};
  // Bytes 4 to 5 and 6 to 7 hold x and y, low byte first: 500 is 0x01F4, stored as F4 01. Byte 8
  // is the stage, byte 9 the durability and byte 13 its maximum.
  record[4] = 500 & 0xFF, record[5] = 500 >> 8, record[6] = 500 & 0xFF, record[7] = 500 >> 8;
  record[8] = 1;
  record[9] = 50;
  record[13] = 100;
  // A record one byte short is refused whole: the position is still 0 afterwards.
  EXPECT_FALSE(plot->ApplyRecord(record, 21));
  EXPECT_EQ(plot->m_x, 0);
  ASSERT_TRUE(plot->ApplyRecord(record, sizeof record));
  EXPECT_EQ(plot->m_x, 500);
  EXPECT_EQ(plot->m_stage, 1);
  {
    rendertest::Screen screen(800, 600);
    plot->DrawInfo(400, 300);
    // The fill is 8 rows high and starts at x 300, 100 px left of the plot. Half the durability
    // ends at x 399, so a full bar would be 200 px wide.
    EXPECT_EQ(RedPixels(screen), 8 * 100) << "50 of 100 fills 100 px";
    for (int x = 300; x < 400; ++x) EXPECT_EQ(screen.At(x, 260), Colour(255, 0, 0)) << x;
    EXPECT_EQ(screen.At(299, 260), Colour(50, 0, 50)) << "the outline's left end";
    EXPECT_EQ(screen.At(450, 268), Colour(50, 0, 50)) << "the outline's bottom line";
  }
  // A maximum of 0 must not be divided by. The plot keeps its two stages, so the lack of red comes
  // from the maximum alone.
  record[13] = 0;
  plot->ApplyRecord(record, sizeof record);
  {
    rendertest::Screen screen(800, 600);
    plot->DrawInfo(400, 300);
    EXPECT_EQ(RedPixels(screen), 0) << "a maximum of 0 fills nothing";
  }
  MapObj_Plot* single = Map::CreatePlot(map_, 10, 1, true);
  // Equal, non-zero values would fill the whole bar if one were drawn, so an empty screen shows
  // that the single stage suppresses it.
  single->m_durability = single->m_maxDurability = 10;
  {
    rendertest::Screen screen(800, 600);
    single->DrawInfo(400, 300);
    int drawn = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) drawn += screen.At(x, y) != 0;
    EXPECT_EQ(drawn, 0) << "one stage: no bar";
  }
}

// The information pass shows a plot's bar only with the monster names on
// (or Ctrl held): without them the plot draws nothing at all.
TEST_F(Plots, TheBarFollowsTheMonsterNamesSetting) {
  MapObj_Plot* plot = Map::CreatePlot(map_, 9, 0, true);
  uint8_t record[22] = {};
  record[4] = 500 & 0xFF, record[5] = 500 >> 8, record[6] = 500 & 0xFF, record[7] = 500 >> 8;
  record[8] = 1, record[9] = 50, record[13] = 100;
  ASSERT_TRUE(plot->ApplyRecord(record, sizeof record));
  // The switch is a global shared with other tests. The loop uses only EXPECT, so a failed check
  // still reaches the line that restores it.
  const uint8_t saved = g_optionSwitches[4];
  for (const uint8_t on : {uint8_t{1}, uint8_t{0}}) {
    g_optionSwitches[4] = on;
    rendertest::Screen screen(800, 600);
    // The arguments are the view's corner: 500 - 100 = 400 and 500 - 200 = 300, the same spot the
    // DrawInfo test uses.
    plot->DrawNameAndBars(100, 200);  // the plot at (400, 300) on the screen
    EXPECT_EQ(RedPixels(screen), on ? 8 * 100 : 0) << "names " << int(on);
  }
  g_optionSwitches[4] = saved;
}

TEST_F(Plots, TheDiamondAnswersByEdge) {
  MapObj_Plot* plot = Map::CreatePlot(map_, 9, 0, false);
  plot->SetPosition(500, 500);  // left (436, 468), right (564, 468), top (500, 436)
  // Area 0 is the diamond with its edges and vertices: (468, 484) and (532, 452) are midpoints of
  // two edges. -1 lies outside the bounding box. 1 to 4 are the box corners the diamond leaves
  // free: bottom left, bottom right, top right, top left.
  struct Case {
    int x, y, area;
  } cases[] = {{500, 500, 0}, {468, 484, 0}, {436, 468, 0}, {532, 452, 0}, {500, 436, 0}, {500, 470, 0},
               {500, 501, -1}, {435, 468, -1}, {440, 499, 1}, {560, 499, 2}, {560, 440, 3}, {440, 440, 4}};
  for (const Case& c : cases) EXPECT_EQ(plot->PlotHitArea(c.x, c.y), c.area) << c.x << "," << c.y;
  plot->m_hp = 1;
  EXPECT_FALSE(plot->IsPointInside(500, 480)) << "asked not to be picked";
  // Same type and place as the first plot; the last argument of CreatePlot now allows picking.
  // Only area 0 counts as inside, so the corner point (440, 499) is still refused.
  MapObj_Plot* pickable = Map::CreatePlot(map_, 11, 0, true);
  pickable->SetPosition(500, 500);
  EXPECT_TRUE(pickable->IsPointInside(500, 480));
  EXPECT_FALSE(pickable->IsPointInside(440, 499));
}

// Decorations: a tree of four frames without an inside view, a house with one.
class Decorations : public thingstest::ThingsTest {
 protected:
  void SetUp() override {
    thingstest::ThingsTest::SetUp();
    std::vector<recordwriter::ObjectEntry> types(2);
    types[0].id = 0;
    types[0].outside = "tree_test.spr";
    types[0].frames = 4;
    types[0].leftX = -30, types[0].leftY = -15, types[0].rightX = 30, types[0].rightY = -15;
    types[1].id = 1;
    types[1].outside = "house_out_test.spr";
    types[1].inside = "house_in_test.spr";
    types[1].leftX = -60, types[1].leftY = -30, types[1].rightX = 60, types[1].rightY = -30;
    ASSERT_TRUE(recordwriter::WriteFileBytes(dir_.path() + "/objlist_test.lst", recordwriter::ObjectListFile(types)));
    g_objectTypes = LoadObjectList("objlist_test.lst");
    ASSERT_NE(g_objectTypes, nullptr);
  }
  void TearDown() override {
    thingstest::ThingsTest::TearDown();
    FreeObjectList(g_objectTypes);
    g_objectTypes = nullptr;
  }
};

TEST_F(Decorations, TheInsideViewBlendsInAndOut) {
  MapObj_Misc house;
  house.SetObjectType(1);
  house.SetPosition(600, 600);
  EXPECT_TRUE(house.IsHit(600, 590));
  EXPECT_FALSE(house.IsHit(600, 601));
  // Set by hand to drive the blend alone: while it is set, Update moves m_blend from 255 towards
  // 0, and once cleared, back to 255.
  house.m_entered = 1;
  std::vector<int> in, out;
  for (int i = 0; i < 17; ++i) {
    house.Update();
    in.push_back(house.m_blend);
  }
  // Each update covers a quarter of the remaining distance, rounded down: 255 - 63 = 192, then 192
  // - 48 = 144. At a distance of 4 it jumps to the end, because a quarter of 3 rounds to 0 and the
  // blend would stick there.
  EXPECT_EQ(in, (std::vector<int>{192, 144, 108, 81, 61, 46, 35, 27, 21, 16, 12, 9, 7, 6, 5, 4, 0}));
  house.m_entered = 0;
  for (int i = 0; i < 17; ++i) {
    house.Update();
    out.push_back(house.m_blend);
  }
  // The same steps mirrored: 0 + 63 = 63, then 63 + 192 / 4 = 111, and from 251 straight to 255.
  EXPECT_EQ(out, (std::vector<int>{63, 111, 147, 174, 194, 209, 220, 228, 234, 239, 243, 246, 248, 249, 250, 251, 255}));
}

TEST_F(Decorations, ALateUpdateCatchesUpEveryFrameStepAndATreeIsNeverEntered) {
  // A fixed seed keeps the run repeatable; the start frame is still read from the object, not
  // assumed.
  std::srand(3);
  MapObj_Misc tree;
  tree.SetObjectType(0);
  tree.SetPosition(300, 300);
  EXPECT_EQ(tree.m_frames, 4);
  const int first = tree.m_frame;
  const uint32_t next = tree.m_nextFrameTime;
  clock_->Advance(1100);
  // Cleared so that the check below proves this Update set it.
  tree.m_dirty = 0;
  tree.Update();
  EXPECT_EQ(tree.m_frame, (first + 9) % 4) << "nine 120 ms steps in one update";
  // The due time moves on by whole steps from its old value, not from the clock. Nine steps make
  // 1080 of the 1100 ms, and the 20 ms left count towards the next one.
  EXPECT_EQ(tree.m_nextFrameTime, next + 9 * 120);
  EXPECT_TRUE(tree.m_dirty);
  EXPECT_FALSE(tree.IsHit(300, 295)) << "no inside view: never entered";
  EXPECT_EQ(tree.HitArea(300, 295), 0);
}

}  // namespace
