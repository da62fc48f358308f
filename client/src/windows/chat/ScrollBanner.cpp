/*
 * Runs each banner as a small state machine driven by elapsed time. AddText only fills the queue;
 * Update finds the entry, steps through the states and moves the positions, and Draw paints what
 * the current state calls for. Positions and sizes are kept as doubles so that short frames still
 * add up, with rounded or truncated integer copies for drawing. Update and Draw both have to be
 * called regularly for a banner to move and be seen.
 */
#include "client/src/windows/chat/ScrollBanner.h"

#include <cmath>

#include "client/src/core/AppState.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

ScrollBanner* g_upperBanner = nullptr;
ScrollBanner* g_lowerBanner = nullptr;

namespace {
Font* FontNumber(int n) {
  switch (n) {
    case 0: return g_smallFont;
    case 1: return g_middleFont;
    case 2: return g_middleExFont;
    default: return g_bigFont;
  }
}
}  // namespace

ScrollBanner* ScrollBanner::Create(int startX, int y, int fontNumber, int speed, uint16_t colour, bool band,
                                   uint16_t bandColour) {
  if (fontNumber < 0 || fontNumber > 3) return nullptr;
  auto* b = new ScrollBanner();
  b->startX_ = startX;
  b->y_ = y;
  b->fontNumber_ = fontNumber;
  b->speed_ = speed;
  b->colour_ = colour;
  b->band_ = band ? 1 : 0;
  b->bandColour_ = bandColour;
  // The text starts at the right edge, moved in by startX, and Update returns it there after each
  // pass.
  b->textX_ = g_screenWidth - startX;
  b->textXf_ = b->textX_;
  Font* font = FontNumber(fontNumber);
  // The band is two pixels taller than the font; a height of 12 is assumed while the font is not
  // loaded.
  b->fullHeight_ = (font ? font->height : 12) + 2;
  b->lastTime_ = plat::TimeGetTime();
  return b;
}

void ScrollBanner::Free(ScrollBanner* banner) { delete banner; }

Font* ScrollBanner::GetFont() const { return FontNumber(fontNumber_); }

void ScrollBanner::CreateBoth() {
  // Calling this again replaces the pair instead of leaking it. Deleting null does nothing, so the
  // first call is fine too.
  FreeBoth();
  int speed = SystemConfig::Instance()->fps < 50 ? 2 : 1;
  uint16_t yellow = MakeColor(255, 255, 0), black = MakeColor(0, 0, 0);
  g_upperBanner = Create(0, 0, 2, speed, yellow, true, black);
  g_lowerBanner = Create(0, 70, 3, speed, yellow, true, black);
}

void ScrollBanner::FreeBoth() {
  Free(g_upperBanner);
  Free(g_lowerBanner);
  g_upperBanner = g_lowerBanner = nullptr;
}

void ScrollBanner::AddText(const char* text, int repeat) {
  if (!text || !*text || repeat <= 0) return;
  queue_.push_back({text, repeat});
}

void ScrollBanner::Update() {
  uint32_t now = plat::TimeGetTime();
  // The unsigned difference survives a wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
  // gives 32. A clock that steps back gives a negative value, which is taken as 0.
  double t = static_cast<double>(static_cast<int32_t>(now - lastTime_));
  if (t < 0) t = 0;
  switch (state_) {
    case kIdle:
      if (queue_.empty()) return;
      if (band_) {
        // The band starts as the 2 pixel line that Draw paints in kLineGrows.
        bandWidthF_ = 0, bandHeightF_ = 2;
        state_ = kLineGrows;
      } else {
        state_ = kScrolling;
      }
      // Restarting the clock keeps the idle time from counting as movement.
      lastTime_ = now;
      break;
    case kLineGrows:
      // At 0.8 pixels per millisecond a 1024 pixel screen is crossed in 1280 ms.
      bandWidthF_ += 0.8 * t;
      lastTime_ = now;
      if (bandWidthF_ >= g_screenWidth) state_ = kBandOpens;
      break;
    case kBandOpens:
      bandHeightF_ += 0.05 * t;
      lastTime_ = now;
      if (bandHeightF_ >= fullHeight_) state_ = kScrolling;
      break;
    case kScrolling:
      if (queue_.empty()) {
        if (band_) {
          // The opening steps can overshoot, so closing starts from the exact size.
          bandWidthF_ = g_screenWidth, bandHeightF_ = fullHeight_;
          state_ = kBandCloses;
        } else {
          state_ = kIdle;
        }
        lastTime_ = now;
        break;
      }
      if (Font* font = g_bigFont ? g_bigFont : GetFont())
        textWidth_ = MeasureTextWidth(font, "%s", queue_.front().text.c_str());
      // Speed 1 moves 0.05 pixels per millisecond, so a 20 ms frame moves the text by one pixel.
      textXf_ -= t * speed_ * 0.05;
      // Rounds to the nearest pixel, with halves going down: 10.6 becomes 11 and 10.5 becomes 10.
      textX_ = static_cast<int32_t>(std::floor(textXf_ + 0.49999));
      // A pass ends once the text has left on the left, at -300 for a width of 300 and startX 0.
      // The entry is dropped after its last pass.
      if (textX_ <= startX_ - textWidth_) {
        textX_ = g_screenWidth - startX_;
        textXf_ = textX_;
        if (--queue_.front().repeat <= 0) queue_.pop_front();
      }
      lastTime_ = now;
      break;
    // The closing states do not look at the queue: a text added now waits until the band is gone
    // and then opens it again.
    case kBandCloses:
      bandHeightF_ -= 0.05 * t;
      lastTime_ = now;
      if (bandHeightF_ <= 2) state_ = kLineShrinks;
      break;
    case kLineShrinks:
      bandWidthF_ -= 0.8 * t;
      lastTime_ = now;
      if (bandWidthF_ < 1) state_ = kIdle;
      break;
    default:
      state_ = kIdle;
      break;
  }
  bandWidth_ = static_cast<int32_t>(bandWidthF_);
  bandHeight_ = static_cast<int32_t>(bandHeightF_);
}

void ScrollBanner::Draw() {
  int w = g_screenWidth;
  switch (state_) {
    case kLineGrows:
      // The band grows from the right edge but shrinks towards the left one, so both moves run the
      // way the text does.
      FillRectAlpha(w - bandWidth_, y_ + fullHeight_ / 2 - 1, bandWidth_, 2, bandColour_, 128);
      break;
    case kBandOpens:
      // The band opens around its middle: at 8 of 18 pixels it starts 5 below y_.
      FillRectAlpha(w - bandWidth_, y_ + (fullHeight_ - bandHeight_) / 2, bandWidth_, bandHeight_, bandColour_, 128);
      break;
    case kScrolling: {
      if (band_) FillRectAlpha(0, y_, w, fullHeight_, bandColour_, 128);
      Font* font = GetFont();
      if (queue_.empty() || !font) break;
      const char* text = queue_.front().text.c_str();
      Font* measure = g_bigFont ? g_bigFont : font;
      textWidth_ = MeasureTextWidth(measure, "%s", text);
      // The font is shared, so its colour, edge and outline are saved here and put back after
      // drawing.
      uint16_t colour = font->color, edge = font->edgeColor;
      uint8_t outline = font->outline;
      font->color = colour_;
      Font::SetEdgeColor(font, 0, 0, 0);
      font->outline = 1;
      DrawText(font, textX_, y_, 0, "%s", text);
      font->color = colour, font->edgeColor = edge, font->outline = outline;
      break;
    }
    case kBandCloses:
      FillRectAlpha(0, y_ + (fullHeight_ - bandHeight_) / 2, bandWidth_, bandHeight_, bandColour_, 128);
      break;
    case kLineShrinks:
      FillRectAlpha(0, y_ + fullHeight_ / 2 - 1, bandWidth_, 2, bandColour_, 128);
      break;
    default:
      break;
  }
}
