// A self-clearing list of coloured text lines drawn over one component of
// a form: each line lives a fixed time after it was added, then scrolls away,
// the oldest first. The HUD keeps five (item, system-message, quest, system
// and war logs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct Font;

// An RGB colour packed for MessageLog::Create (converted to the display).
constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

class MessageLog {
 public:
  struct Line {
    std::string text;
    uint16_t colour;
    // The line's measures, kept with it: width and height as drawn with
    // drawFont wrapping at drawWrap, and the width trimming measured with
    // trimFont.
    mutable const Font* drawFont = nullptr;
    mutable int drawWrap = 0, drawLineHeight = 0, drawWidth = 0, drawHeight = 0;
    mutable const Font* trimFont = nullptr;
    mutable int trimWidth = 0;
  };
  // fontIndex 0 small, 1 middle, 2 middle-ex, 3 big (another value: 1);
  // alignment 0 left, 1 centred, other right.
  static MessageLog* Create(Form* form, const char* componentName, int fontIndex, int alignment, uint32_t colour0,
                            uint32_t colour1, uint32_t lifetimeMs, bool mergeRepeats);
  static void Destroy(MessageLog* log);
  // kind 0: palette colour colourIndex (1 the second, else the first);
  // kind 1 green, 2 red.
  void AddLine(const char* text, uint8_t colourIndex, uint8_t kind);
  void Trim();
  void Draw();

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<uint32_t>& times() const { return times_; }
  int maxLines() const { return maxLines_; }
  Component* component() const { return component_; }

  // The quest log of the HUD when there is one (the level-up line); every
  // line written so is also kept for the console.
  static void AddQuestLine(const char* text, int colourIndex, int kind);
  // The same for the HUD's item log (items gained and lost).
  static void AddItemLine(const char* text, int colourIndex, int kind);
  static std::vector<std::string>& Lines();

 private:
  Font* DrawFont() const;
  std::vector<Line> lines_;
  std::vector<uint32_t> times_;
  int maxLines_ = 0;
  uint16_t colour0_ = 0, colour1_ = 0;
  uint32_t lifetime_ = 0;
  uint8_t fontIndex_ = 1;
  uint8_t alignment_ = 0;
  Form* form_ = nullptr;
  int maxRows_ = 5;
  bool mergeRepeats_ = false;
  Component* component_ = nullptr;
};
