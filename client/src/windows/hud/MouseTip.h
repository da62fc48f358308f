// Tooltips: a text block wrapped at 170 pixels (TipText), the two frame
// styles drawn around any tooltip content (TipBorder) and the debug
// overlay's text collector drawn once a frame (MouseTip).
#pragma once
#include <cstdint>
#include <string>

struct Sprite;

class TipContent {
 public:
  virtual ~TipContent() = default;
  virtual void Draw(int x, int y) = 0;
  virtual void GetSize(int* w, int* h) const {
    *w = width;
    *h = height;
  }
  virtual void SetSize(int w, int h) { width = w, height = h; }
  int32_t width = 0, height = 0;
};

// A text whose first byte is 6 carries the header "当前装备" (the byte is
// not drawn).
class TipText : public TipContent {
 public:
  static constexpr int kWrap = 170;
  explicit TipText(const char* text);
  void Draw(int x, int y) override;
  int headerHeight() const { return header_; }
  const std::string& body() const { return body_; }

 private:
  std::string body_;
  bool marked_ = false;
  int header_ = 0;
};

struct TipMargins {
  int32_t top, bottom, left, right;
};

class TipBorder {
 public:
  static TipBorder* GetStyle(int n);  // 0 the strip, 1 the box; null above 1
  static void FreeStyles();
  // The outer size; a content of at most three lines gets top and bottom
  // margins of 5 (changed in place for the later DrawTip).
  static void GetRect(const TipContent& content, TipMargins* margins, int* w, int* h);
  static void DrawTip(TipBorder* style, int x, int y, TipContent& content, const TipMargins& margins, int colourIndex);
  int style() const { return style_; }
  // The interior colour of the box style (0..5, another index 0).
  static void InteriorColour(int colourIndex, int* r, int* g, int* b);

 private:
  explicit TipBorder(int style);
  ~TipBorder();
  void Draw(int x, int y, int w, int h, int colourIndex);
  int style_;
  Sprite* sprites_[5] = {};
};

class MouseTip {
 public:
  static constexpr size_t kCapacity = 4095;
  static MouseTip* Instance();
  static void DestroyInstance();
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Clear() { text_.clear(); }
  void SetShown(bool flag) { shown_ = flag ? 1 : 0; }
  bool IsShown() const { return shown_ != 0; }
  const std::string& text() const { return text_; }
  void Draw(int x, int y);

 private:
  uint8_t shown_ = 0;
  std::string text_;
};
