/*
 * Keeps a timed list of coloured lines and paints it over a form's component. AddLine and Draw
 * both drop old lines through Trim, which removes from lines_ and times_ together; the two must
 * stay the same length. Text measures are cached in each line, so an unchanged line is not
 * measured again on each redraw. The static helpers feed the main menu's logs and a shared text
 * history.
 */
#include "client/src/windows/hud/MessageLog.h"

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {
// Splits 0xRRGGBB: 0xFF8000 becomes 255, 128, 0. g_pixelOps must already exist, so no log can be
// created before it.
uint16_t Convert(uint32_t rgb) {
  return g_pixelOps->MakeColor(static_cast<int>(rgb >> 16) & 0xFF, static_cast<int>(rgb >> 8) & 0xFF,
                               static_cast<int>(rgb) & 0xFF);
}
Font* GameFont(int index) {
  switch (index) {
    case 0: return g_smallFont;
    case 2: return g_middleExFont;
    case 3: return g_bigFont;
    default: return g_middleFont;
  }
}
}  // namespace

MessageLog* MessageLog::Create(Form* form, const char* componentName, int fontIndex, int alignment, uint32_t colour0,
                               uint32_t colour1, uint32_t lifetimeMs, bool mergeRepeats) {
  auto* log = new MessageLog();
  log->form_ = form;
  log->component_ = form ? form->GetComponent(componentName) : nullptr;
  // Clicks pass through the log to whatever lies below.
  if (log->component_) log->component_->mouseTransparent = 1;
  // An index outside 0 to 3 falls back to 1, which GameFont maps to the middle font.
  log->fontIndex_ = static_cast<uint8_t>(fontIndex >= 0 && fontIndex <= 3 ? fontIndex : 1);
  log->alignment_ = static_cast<uint8_t>(alignment);
  log->colour0_ = Convert(colour0);
  log->colour1_ = Convert(colour1);
  log->lifetime_ = lifetimeMs;
  log->mergeRepeats_ = mergeRepeats;
  Font* font = log->DrawFont();
  int lineHeight = font ? FontLineHeight(font) : 0;
  // A height of 100 with 16-pixel lines gives 100 / 16 + 2 = 8 lines.
  if (log->component_ && lineHeight > 0) log->maxLines_ = log->component_->height / lineHeight + 2;
  return log;
}

void MessageLog::Destroy(MessageLog* log) {
  if (!log) return;
  if (log->component_) log->component_->SetDrawCallback(nullptr, nullptr);
  delete log;
}

Font* MessageLog::DrawFont() const { return GameFont(fontIndex_); }

void MessageLog::AddLine(const char* text, uint8_t colourIndex, uint8_t kind) {
  if (!text) return;
  uint32_t now = plat::TimeGetTime();
  // Only the newest line is compared, and by text alone; a repeat renews its time and keeps its
  // colour.
  if (mergeRepeats_ && !lines_.empty() && lines_.back().text == text) {
    times_.back() = now;
    return;
  }
  // Trim removes one line and one is added below, so the count stays at the limit.
  if (maxLines_ > 0 && static_cast<int>(lines_.size()) == maxLines_) Trim();
  uint16_t colour = colourIndex == 1 ? colour1_ : colour0_;
  if (kind == 1) colour = g_pixelOps->MakeColor(0, 255, 0);
  if (kind == 2) colour = g_pixelOps->MakeColor(255, 0, 0);
  lines_.push_back({text, colour});
  times_.push_back(now);
}

void MessageLog::Trim() {
  Font* measure = fontIndex_ == 0 ? g_smallFont : g_middleFont;
  int width = component_ ? component_->width : 0;
  int rows = 0;
  uint32_t now = plat::TimeGetTime();
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (measure && line.trimFont != measure) {
      line.trimFont = measure;
      line.trimWidth = MeasureTextWidth(measure, "%s", line.text.c_str());
    }
    int w = measure ? line.trimWidth : 0;
    // Estimates wrapped rows: text 450 wide in a width of 200 counts as 450 / 200 + 1 = 3.
    rows += (width > 0 ? w / width : 0) + 1;
    // A line below the first rows starts its lifetime again.
    if (rows > maxRows_) times_[i] = now;
  }
  if (lines_.empty()) return;
  lines_.erase(lines_.begin());
  times_.erase(times_.begin());
}

void MessageLog::Draw() {
  if (!component_) return;
  int x0 = (form_ ? form_->x : 0) + component_->x, y0 = (form_ ? form_->y : 0) + component_->y;
  int w = component_->width, h = component_->height;
  SetClipRect(x0, y0, x0 + w, y0 + h);
  // Unsigned differences keep the expiry test below right across a clock wrap. Each Trim removes
  // one line, so the loop ends.
  uint32_t now = plat::TimeGetTime();
  while (!lines_.empty() && now - times_.front() > lifetime_) Trim();
  if (!component_->visible) component_->SetVisible(true);
  Font* font = DrawFont();
  if (font) {
    // The font object is shared with other drawing, so its colours and outline are saved here and
    // put back after the lines.
    uint16_t colour = font->color, edge = font->edgeColor;
    uint8_t outline = font->outline;
    font->outline = 1;
    font->edgeColor = g_pixelOps->MakeColor(0, 0, 0);
    int y = y0 + 1;
    for (const Line& line : lines_) {
      if (y > y0 + h) break;  // the rest lies below the log
      font->color = line.colour;
      const char* text = line.text.c_str();
      // Measures again only when the font, wrap width or line height has changed since the last
      // draw.
      if (line.drawFont != font || line.drawWrap != w || line.drawLineHeight != FontLineHeight(font)) {
        line.drawFont = font;
        line.drawWrap = w;
        line.drawLineHeight = FontLineHeight(font);
        line.drawWidth = MeasureTextWidth(font, "%s", text);
        line.drawHeight = MeasureTextHeight(font, w, "%s", text);
      }
      int tw = line.drawWidth;
      int x = x0 + 1;
      // 1 centres, 0 is left, other values go right. With w 200 and tw 80 the offsets are 60 and
      // 120; text wider than the log starts at the left and wraps.
      if (alignment_ == 1 && tw <= w)
        x = x0 + (w - tw) / 2;
      else if (alignment_ != 0 && tw <= w)
        x = x0 + w - tw;
      DrawText(font, x, y, w, "%s", text);
      y += line.drawHeight;
    }
    font->color = colour;
    font->edgeColor = edge;
    font->outline = outline;
  }
  // Reopens the whole screen; otherwise later drawing would be clipped to the log.
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
}

void MessageLog::AddQuestLine(const char* text, int colourIndex, int kind) {
  // A null text still adds an empty history entry, while the visible log is skipped.
  Lines().push_back(text ? text : "");
  if (g_mainMenu && g_mainMenu->questLog && text)
    g_mainMenu->questLog->AddLine(text, static_cast<uint8_t>(colourIndex), static_cast<uint8_t>(kind));
}

void MessageLog::AddItemLine(const char* text, int colourIndex, int kind) {
  Lines().push_back(text ? text : "");
  if (g_mainMenu && g_mainMenu->itemLog && text)
    g_mainMenu->itemLog->AddLine(text, static_cast<uint8_t>(colourIndex), static_cast<uint8_t>(kind));
}

// One list for quest and item lines alike, created on first use.
std::vector<std::string>& MessageLog::Lines() {
  static std::vector<std::string> lines;
  return lines;
}
