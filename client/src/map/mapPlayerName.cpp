// The name plate above a player: name with its icons and VIP mark, family,
// title, country, equipment-set and honour lines, the office badge, the
// speech text and the sitting and HP bars.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>

#include "client/src/windows/hud/MouseTip.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/StateList.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/hud/SystemConfig.h"

namespace {

// Indexed by m_nameColour. Row 2, red, also serves the override in NameColour, and row 3, grey,
// stands in for values above 4.
const uint8_t kNameColours[5][3] = {{255, 255, 255}, {255, 128, 255}, {255, 0, 0}, {180, 180, 180}, {255, 255, 255}};
struct Country {
  const char* name;
  uint8_t rgb[3];
};
// The last row is the fallback for numbers outside 0 to 5, so lookups clamp to 6 and need no null
// check.
const Country kCountries[7] = {{"无国籍", {255, 255, 255}}, {"天瑞", {40, 173, 234}}, {"万梁", {192, 0, 255}},
                               {"大乾", {255, 174, 0}},      {"周武", {0, 236, 233}},  {"九黎", {255, 50, 0}},
                               {"未知", {255, 255, 255}}};
const char* const kOfficeRanks[20] = {"平民",     "一等护国公", "二等武德公", "三等禄鼎公", "一等冠军侯",
                                      "二等忠烈侯", "三等凤舞侯", "一等忠勇伯", "二等信义伯", "三等勇武伯",
                                      "大将军",   "骠骑将军",   "车骑将军",   "卫将军",     "平远将军",
                                      "武卫将军", "骁骑将军",   "虎贲中郎将", "督军校尉",   "偏将"};
const char* const kFamilyRanks[4] = {"族长", "副族长", "元老", "族员"};
// Entry 0 is null and must not be drawn; DrawName admits only 1 and 2.
const char* const kHonours[3] = {nullptr, "天下第一", "武林至尊"};

// Shared by all players and advanced by each honour line drawn, not by a clock, so the blink rate
// follows the drawing.
int g_honourBlink = 0;
int g_vipTick = 0, g_vipFrame = 0;

// Icon frames come straight from packets, so they are checked against the loaded sprite before
// drawing.
bool FrameValid(const Sprite* s, int frame) { return s && frame >= 0 && frame < s->frameCount; }

}  // namespace

const char* CountryName(int country) { return kCountries[country >= 0 && country <= 6 ? country : 6].name; }
const char* OfficeRankName(int rank) { return rank >= 0 && rank < 20 ? kOfficeRanks[rank] : ""; }

// Builds the family line as "<family rank>" and replaces the old copy, which this object owns.
// Without a family the line becomes an empty string, not null. The closing bracket matters,
// because AppendTitleHall looks for it.
void MapObj_Player::SetTitle(const char* familyName, int rank) {
  MemFree(m_familyTitle);
  m_familyTitle = nullptr;
  if (!familyName || !familyName[0]) {
    m_familyTitle = MemStrDup("");
    return;
  }
  // A rank outside the table shows no rank word.
  const char* word = rank >= 0 && rank < 4 ? kFamilyRanks[rank] : "";
  char text[100];
  std::snprintf(text, sizeof text, "<%s %s>", familyName, word);
  m_familyTitle = MemStrDup(text);
}

// Reopens the family line to add the hall: "<F 族长>" with hall H first loses its bracket and then
// becomes "<F 族长 H 堂>". Needs SetTitle first; a line without a bracket, such as the empty one,
// stays as it is.
void MapObj_Player::AppendTitleHall(const char* hallName) {
  if (!hallName || !hallName[0] || !m_familyTitle) return;
  char* close = std::strchr(m_familyTitle, '>');
  if (!close) return;
  *close = ' ';
  char text[160];
  // Reads the old text, so the old copy is freed only afterwards.
  std::snprintf(text, sizeof text, "%s%s 堂>", m_familyTitle, hallName);
  MemFree(m_familyTitle);
  m_familyTitle = MemStrDup(text);
}

void MapObj_Player::SetBadge(int index) {
  // A repeated index returns early and saves the sprite lookup. Numbers outside 1 to 4 are still
  // stored, but leave the player without a badge.
  if (index == m_badgeIndex) return;
  m_badgeIndex = index;
  m_badgeSprite = nullptr;
  if (index < 1 || index > 4) return;
  GameConfig* config = GameConfig::GetOrCreate();
  if (config && !config->countrySprites[index].empty()) m_badgeSprite = GetMapSprite(config->countrySprites[index].c_str());
}

void MapObj_Player::NameColour(uint8_t rgb[3]) const {
  const uint8_t* c = kNameColours[m_nameColour <= 4 ? m_nameColour : 3];
  // Without a g_character there is nothing to compare with, and the country has no effect on the
  // colour.
  const bool otherCountry = g_character && m_country != g_character->country;
  // Red overrides the player's own colour: a PK value of 16 turns the name red, 15 does not.
  if (m_pkValue > 15 || otherCountry) c = kNameColours[2];
  std::memcpy(rgb, c, 3);
}

// Maps 7500 to the 100 px inside the frame of DrawSitBar, so 3750 gives 50. Negative values give
// an empty bar.
int MapObj_Player::SitBarWidth() const { return m_sitValue < 0 ? 0 : m_sitValue * 100 / 7500; }

int MapObj_Player::HpBarWidth() const {
  // A maximum of 0 (not yet known) shows a full bar.
  if (m_maxHp <= 0) return 40;
  // Scales to the 40 px inside the frame of DrawHpBar: 150 of 200 gives 6000 / 200 = 30. The check
  // above also keeps this from dividing by 0.
  return static_cast<int>(static_cast<uint32_t>(m_hp) * 40u / static_cast<uint32_t>(m_maxHp));
}

// Draws the plate from the figure's box upwards, each line above the one before. A player sharing
// someone's ride has no plate; the host's name line mentions the first passenger instead.
void MapObj_Player::DrawName(int x, int y) {
  if (!m_name || GetRideHostId() != 0) return;
  Font* font = g_middleFont;
  if (!font) return;
  // The font is shared, so its colours and outline are saved here and put back once the lines are
  // drawn.
  const uint16_t savedColour = font->color, savedEdge = font->edgeColor;
  const uint8_t savedOutline = font->outline;
  font->outline = 1;
  Font::SetEdgeColor(font, 51, 51, 51);
  const int top = y + (m_boxY - m_y) - 3;
  int u = 0;
  auto line = [&](const char* text, const uint8_t* rgb) {
    int w = MeasureTextWidth(font, "%s", text), h = MeasureTextHeight(font, 0, "%s", text);
    // The height is added before drawing, because the text hangs down from the given y. Two lines
    // of 14 px land at top - 14 and top - 28.
    u += h;
    Font::SetColor(font, rgb[0], rgb[1], rgb[2]);
    DrawText(font, x - w / 2, top - u, 0, "%s", text);
    return w;
  };
  if (m_name[0] && g_optionSwitches[0]) {
    char text[120];
    const MapObj_Player* rider = FirstPassenger();
    if (rider && rider->m_name)
      std::snprintf(text, sizeof text, "%s(与%s同乘)", m_name, rider->m_name);
    else
      std::snprintf(text, sizeof text, "%s", m_name);
    uint8_t rgb[3];
    NameColour(rgb);
    int w = line(text, rgb);
    int lineY = top - u;
    // Keeps the icons at least 50 px left of the centre: a name 20 px wide gives x - 50, not x -
    // 40, while one of 60 px gives x - 60.
    int left = std::min(x - w / 2 - 30, x - 50);
    if (FrameValid(m_cityIcons, m_cityIconFrame)) {
      DrawSpriteFrame(m_cityIcons, m_cityIconFrame, left - 10, lineY, 256, 0);
      // With a city icon present the VIP mark moves 38 px out instead of sitting at the icon's
      // place.
      DrawVipMark(left - 38, lineY + 10);
    } else {
      DrawVipMark(left, lineY + 10);
    }
    if (FrameValid(m_capitalIcons, m_capitalIconFrame))
      DrawSpriteFrame(m_capitalIcons, m_capitalIconFrame, x + w / 2 + 5, lineY, 256, 0);
  }
  if (m_familyTitle && m_familyTitle[0] && g_optionSwitches[1]) {
    static const uint8_t kFamily[3] = {100, 180, 255};
    line(m_familyTitle, kFamily);
  }
  if (g_optionSwitches[10]) {
    // The pair line takes the place of the title and needs both names; if either is empty, the
    // title is shown as usual.
    if (m_pairShown && m_pairFirst[0] && m_pairSecond[0]) {
      static const uint8_t kYellow[3] = {255, 255, 0};
      char text[40];
      std::snprintf(text, sizeof text, "%s·%s", m_pairFirst, m_pairSecond);
      line(text, kYellow);
    } else if (m_titleText && m_titleText[0]) {
      int r = 0, g = 0, b = 0;
      SplitColor(m_titleColour, &r, &g, &b);
      const uint8_t rgb[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
      line(m_titleText, rgb);
    }
  }
  if (g_optionSwitches[2]) {
    const Country& c = kCountries[m_country <= 6 ? m_country : 6];
    char text[80];
    std::snprintf(text, sizeof text, "%s %s", c.name, m_officeRank < 20 ? kOfficeRanks[m_officeRank] : "");
    line(text, c.rgb);
  }
  if (m_suitText && m_suitText[0] && g_optionSwitches[10]) {
    static const uint8_t kBlue[3] = {0, 0, 255};
    line(m_suitText, kBlue);
  }
  if (m_honour >= 1 && m_honour <= 2) {
    static const uint8_t kHonourA[3] = {255, 115, 0}, kHonourB[3] = {255, 200, 0};
    line(kHonours[m_honour], g_honourBlink < 3 ? kHonourA : kHonourB);
    // Runs through 0 to 5, so each colour lasts for three draws.
    g_honourBlink = (g_honourBlink + 1) % 6;
  }
  // Has to be set before the badge and the speech, which are placed on top of the block by this
  // height.
  m_nameBlockHeight = u + 5;
  font->color = savedColour;
  font->edgeColor = savedEdge;
  font->outline = savedOutline;
  DrawBadge(x, y);
  // A threshold of 255 passes the test for values above 254, so the speech text is shown.
  DrawSpeech(x, y, 255);
  if (m_state == 3 && m_sitValue >= 0) DrawSitBar(x, y);
  if (g_character && !g_character->hideHpBars && m_hp > 0) DrawHpBar(x, y);
}

// Draws the mark of the first listed state that the player has; the table order decides if several
// are present. If that mark's sprite is unavailable, no other is tried.
void MapObj_Player::DrawVipMark(int x, int y) {
  if (!LocalPlayer() || !m_states) return;
  static const struct {
    uint16_t state;
    const char* file;
  } kMarks[3] = {{8571, "P_VIP1.spr"}, {8572, "P_VIP2.spr"}, {8573, "P_VIP3.spr"}};
  for (const auto& mark : kMarks) {
    if (!m_states->Find(mark.state)) continue;
    const Sprite* s = GetMapSprite(mark.file);
    if (!s || s->frameCount <= 0) return;
    // The shared frame moves on with every sixth draw. It grows without regard to the sprite,
    // hence the remainder by frameCount below.
    if (++g_vipTick > 5) {
      g_vipTick = 0;
      ++g_vipFrame;
    }
    DrawSpriteFrame(s, g_vipFrame % s->frameCount, x, y, 256, 0);
    return;
  }
}

void MapObj_Player::DrawBadge(int x, int y) {
  if (!m_badgeSprite || m_badgeSprite->frameCount <= 0) return;
  int w = 0, h = 0;
  GetSpriteMaxFrameSize(m_badgeSprite, &w, &h);
  DrawSpriteFrame(m_badgeSprite, 0, x - w / 2 - 5, y + (m_boxY - m_y) - m_nameBlockHeight - h, 256, 0);
}

void MapObj_Player::DrawSpeech(int x, int y, int threshold) {
  std::string text;
  // The stall name appears only while the speech pointer is null; a speech text that is empty but
  // present hides it as well.
  if (!m_bubbleText && m_state == 13 && m_stallName)
    text = std::string("\x01(100,180,255)") + m_stallName;  // the stall's name in its blue
  else if (m_bubbleText && m_bubbleText[0] && threshold > 254)
    text = m_bubbleText;
  if (text.empty()) return;
  // Laid out as a tip (wrapped at 170 px) in the box frame, above the name block.
  TipText tip(text.c_str());
  TipMargins margins{9, 1, 15, 15};
  int w = 0, h = 0;
  TipBorder::GetRect(tip, &margins, &w, &h);
  TipBorder::DrawTip(TipBorder::GetStyle(1), x - w / 2 - 5, y + (m_boxY - m_y) - m_nameBlockHeight - h, tip, margins, 0);
}

void MapObj_Player::DrawSitBar(int x, int y) {
  const int top = y + (m_boxY - m_y) - 8;
  const uint16_t frame = MakeColor(50, 0, 50);
  DrawHLine(x - 51, x + 51, top, frame, 256);
  DrawHLine(x - 51, x + 51, top + 8, frame, 256);
  DrawVLine(x - 51, top, top + 8, frame, 256);
  DrawVLine(x + 51, top, top + 8, frame, 256);
  // Leaves the frame empty in state 6.
  if (m_state == 6) return;
  const int w = SitBarWidth();
  if (w > 0) FillRectAlpha(x - 50, top, w, 8, MakeColor(0, 0, 200), 256);
}

void MapObj_Player::DrawHpBar(int x, int y) {
  const int b = y + (m_boxY - m_y) - 3;
  const uint16_t frame = MakeColor(50, 0, 50);
  DrawHLine(x - 21, x + 21, b - 1, frame, 256);
  DrawHLine(x - 21, x + 21, b + 3, frame, 256);
  DrawVLine(x - 21, b, b + 3, frame, 256);
  DrawVLine(x + 21, b, b + 3, frame, 256);
  if (m_state == 6) return;
  // Asks while the relation is still 0; until it changes, the bar is drawn in green like any value
  // other than 1.
  if (m_relation == 0 && g_character) g_character->RequestRelation(this);
  const uint16_t colour = m_relation == 1 ? MakeColor(255, 0, 0) : MakeColor(0, 255, 0);
  const int w = HpBarWidth();
  if (w > 0) FillRectAlpha(x - 20, b, w, 3, colour, 256);
}
