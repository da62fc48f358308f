// The cooldown groups of the character: setting, counting down on the
// fake clock, the groups outside the table, and the time left drawn over an
// icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/data/DataServices.h"
#include "client/src/data/skillList.h"
#include "client/src/player/Character.h"
#include "client/src/player/CooldownGroups.h"
#include "client/src/render/Font.h"
#include "platform/sys/clock.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/font/FontWriter.h"

namespace {

// Each fixture test starts with a new Character on a fake clock at 5,000 ms, gives groups a length
// in tenths of a second and checks which of them count as running. The expiry tests move the clock
// and then call ExpireCooldowns before they ask again. The wording of the time left is tested
// without a character, and the last test draws it on a 64 x 64 screen and finds it again by its
// colour.
class Cooldowns : public ::testing::Test {
 protected:
  void SetUp() override { c_ = Character::Create(); }
  void TearDown() override {
    Character::Destroy();
    // The services table is global and holds an entry that draws from the character. Emptying it
    // keeps that entry from outliving the character destroyed above.
    GetDataServices() = DataServices{};
  }
  // What a 64/69 or 65/35 value (tenths of a second) sets.
  void SetTenths(int group, int32_t tenths) { c_->SetCooldown(group, tenths * 100); }
  // As a member it is in force before SetUp creates the character and until after TearDown
  // destroys it.
  plat::ScopedFakeClock clock_{5000};
  Character* c_ = nullptr;
};

TEST_F(Cooldowns, ValueInTenthsHoldsItsLengthThenFrees) {
  SetTenths(7, 15);
  EXPECT_TRUE(c_->IsGroupCoolingDown(7));
  // Set at 5,000 for 15 tenths, the group is still held at 6,500 and freed at 6,501.
  clock_.Advance(1500);
  c_->ExpireCooldowns();
  EXPECT_TRUE(c_->IsGroupCoolingDown(7)) << "1,500 ms have passed, not more";
  clock_.Advance(1);
  c_->ExpireCooldowns();
  EXPECT_FALSE(c_->IsGroupCoolingDown(7));

  SetTenths(8, 15);
  // No clock step or ExpireCooldowns call follows, so setting 0 has to end the running 1,500 ms by
  // itself.
  SetTenths(8, 0);
  EXPECT_FALSE(c_->IsGroupCoolingDown(8)) << "a value of 0 frees the group at once";
}

TEST_F(Cooldowns, NegativeLengthIsNotRunningAndStays) {
  SetTenths(9, -20);
  EXPECT_FALSE(c_->IsGroupCoolingDown(9));
  clock_.Advance(100000);
  c_->ExpireCooldowns();
  EXPECT_FALSE(c_->IsGroupCoolingDown(9));
  EXPECT_EQ(static_cast<int32_t>(c_->cooldowns[9].duration), -2000) << "expiry leaves a negative length alone";
}

TEST_F(Cooldowns, GroupsOutsideTheTableAreIgnored) {
  // 255 is the highest group the table takes. Setting it first puts a running entry into the
  // snapshot.
  SetTenths(255, 10);
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(c_->cooldowns),
                              reinterpret_cast<uint8_t*>(c_->cooldowns) + sizeof c_->cooldowns);
  // Cut to eight bits, 256 and -256 would become 0 and -1 would become 255, so a narrowed index
  // would touch a real entry.
  for (int group : {256, -1, 1000, -256}) {
    c_->SetCooldown(group, 5000);
    EXPECT_FALSE(c_->IsGroupCoolingDown(group)) << group;
    c_->DrawCooldownText(group, 0, 0, 32, 32);  // no font, no table entry: nothing to draw
  }
  EXPECT_EQ(std::memcmp(before.data(), c_->cooldowns, before.size()), 0);
  EXPECT_TRUE(c_->IsGroupCoolingDown(255));
}

TEST_F(Cooldowns, SkillRecordAsksItsGroup) {
  SkillRecord skill;
  skill.cooldownGroup = 42;
  EXPECT_FALSE(c_->IsCoolingDown(&skill));
  SetTenths(42, 30);
  EXPECT_TRUE(c_->IsCoolingDown(&skill));
  EXPECT_FALSE(c_->IsCoolingDown(nullptr));
}

TEST(CooldownText, SecondsUnderAMinuteThenWholeMinutes) {
  // Both forms round down: 119,999 / 60,000 gives "1m". Minutes never turn into hours, so
  // 3,600,000 gives "60m".
  struct Case {
    int32_t leftMs;
    const char* text;  // null: nothing drawn
  } cases[] = {{59999, "59"}, {60000, "1m"}, {119999, "1m"}, {120000, "2m"}, {999, "0"},
               {0, "0"},      {-1, nullptr}, {3600000, "60m"}};
  for (const Case& c : cases) {
    // The marker shows that a refused time leaves the buffer untouched.
    char text[16] = "unchanged";
    bool drawn = FormatCooldownText(c.leftMs, text, sizeof text);
    EXPECT_EQ(drawn, c.text != nullptr) << c.leftMs;
    EXPECT_EQ(std::string(text), c.text ? c.text : "unchanged") << c.leftMs;
  }
}

// Solid 3 x 8 single-byte glyphs.
Font* BlockFont() {
  fontwriter::FontFile f;
  f.charset = 1;
  f.doubleWidth = 8;
  f.height = 8;
  for (int i = 0; i < fontwriter::SingleCount(1); ++i)
    f.single.push_back(fontwriter::MakeGlyph(3, 8, std::vector<uint8_t>(24, 1)));
  std::vector<uint8_t> bytes = fontwriter::Encode(f);
  // Null if loading fails; otherwise the caller releases the font with FreeFont.
  Font* font = LoadFontFromMemory(bytes.data(), bytes.size());
  if (font) font->antialiased = 0;
  return font;
}

TEST_F(Cooldowns, TimeLeftDrawsYellowCentredAndRestoresTheFont) {
  rendertest::UseTable(rendertest::Fmt::k565);
  rendertest::Screen screen(64, 64);
  Font* font = BlockFont();
  ASSERT_NE(font, nullptr);
  Font* saved = g_smallFont;
  g_smallFont = font;
  Font::SetColor(font, 10, 20, 30);
  uint16_t ink = font->color;
  font->shadow = 0;

  SetTenths(3, 600);  // a minute
  clock_.Advance(1);  // 59,999 ms left: "59"
  ASSERT_NE(GetDataServices().drawCharacterCooldown, nullptr) << "skill icons reach the character's table";
  // A 48 x 48 icon at 8, 8 has its centre at 8 + 24 = 32 on both axes.
  GetDataServices().drawCharacterCooldown(3, 8, 8, 48, 48);
  uint16_t yellow = g_pixelOps->MakeColor(255, 255, 0);
  // The bounds start inside out, so the first yellow pixel sets all four.
  int minX = 64, maxX = -1, minY = 64, maxY = -1, yellowCount = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (screen.At(x, y) == yellow) {
        ++yellowCount;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_GT(yellowCount, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, 32, 2) << "centred across the icon";
  EXPECT_NEAR((minY + maxY) / 2.0, 32, 2) << "centred down the icon";
  EXPECT_EQ(font->color, ink) << "the font's colour comes back";
  EXPECT_EQ(font->shadow, 0) << "and its shadow setting";

  rendertest::Screen blank(64, 64);
  SetTenths(4, -5);
  c_->DrawCooldownText(4, 8, 8, 48, 48);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(blank.At(x, y), 0) << "a negative time left draws nothing";

  // The global must let go of the test font before it is freed.
  g_smallFont = saved;
  FreeFont(font);
}

}  // namespace
