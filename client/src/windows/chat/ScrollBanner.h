// The two screen-wide banners that scroll server announcements from right
// to left: the upper one (68/10, each text once) and the lower one (68/7
// mode 1, with the message's repeat count). A banner opens a translucent
// band (a line grows across the screen, then widens to the text height),
// scrolls each queued text its number of times, and closes the band when
// its queue is empty. All movement follows elapsed milliseconds.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

struct Font;

class ScrollBanner {
 public:
  enum State : uint8_t { kIdle = 0, kLineGrows = 1, kBandOpens = 2, kScrolling = 3, kBandCloses = 4, kLineShrinks = 5 };
  struct Entry {
    std::string text;
    int32_t repeat;
  };

  // Null for a font number outside 0..3 (small, middle, middle-ex, big).
  static ScrollBanner* Create(int startX, int y, int fontNumber, int speed, uint16_t colour, bool band,
                              uint16_t bandColour);
  static void Free(ScrollBanner* banner);
  // Ignored for an empty text or a repeat count of 0 or less.
  void AddText(const char* text, int repeat);
  void Update();
  void Draw();

  // The start-up loader's pair (speed 2 below 50 fps), freed with the loaded data.
  static void CreateBoth();
  static void FreeBoth();

  int state() const { return state_; }
  int textX() const { return textX_; }
  double textXf() const { return textXf_; }
  int speed() const { return speed_; }
  int bandWidth() const { return bandWidth_; }
  int bandHeight() const { return bandHeight_; }
  const std::deque<Entry>& queue() const { return queue_; }

 private:
  Font* GetFont() const;
  int32_t startX_ = 0, y_ = 0, textX_ = 0, textWidth_ = 0, speed_ = 1;
  uint16_t colour_ = 0;
  uint32_t lastTime_ = 0;
  std::deque<Entry> queue_;
  int fontNumber_ = 0;
  double textXf_ = 0;
  uint8_t band_ = 0;
  uint16_t bandColour_ = 0;
  double bandWidthF_ = 0, bandHeightF_ = 0;
  int32_t bandWidth_ = 0, bandHeight_ = 0;
  int32_t fullHeight_ = 0;
  uint8_t state_ = kIdle;
};

extern ScrollBanner* g_upperBanner;
extern ScrollBanner* g_lowerBanner;
