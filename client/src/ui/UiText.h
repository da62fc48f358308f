// The toolkit's text: measuring and drawing captions, hints and edit texts
// with the default or the small font, at an alpha, with an optional outline.
#pragma once
#include <cstdint>

enum UiFont : int { kUiFontDefault = 0, kUiFontSmall = 1 };

struct UiTextStyle {
  uint16_t colour = 0;
  uint16_t outlineColour = 0;
  bool outline = false;
  int alpha = 255;
};

// Width of the widest line without wrapping.
int UiTextWidth(const char* text, int font);
// Height the text takes wrapped at wrapWidth (no wrapping when 0 or less).
int UiTextHeight(const char* text, int wrapWidth, int font);
int UiLineHeight(int font);
// Draws the text with its top-left at x, y; returns the height used.
int UiDrawText(int x, int y, int wrapWidth, const char* text, const UiTextStyle& style, int font);
// The pen position after the text laid out from x, y within wrapWidth.
void UiTextEnd(const char* text, int wrapWidth, int font, int* x, int* y);
