// Forms from the back to the front, each component in list order, and the
// tooltip of the component under the mouse last.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/helpers.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MouseTip.h"
#include "platform/sys/clock.h"

namespace {
void DrawCachedFrame(const char* name, int frame, int x, int y, int alpha) {
  SpriteHandle handle(name, false);
  // Alpha runs to 255 in the forms but to 256 in the sprite calls, so full alpha is mapped up and
  // lower values pass unchanged.
  if (SpriteResource* s = handle.Get()) s->DrawFrame(frame, x, y, alpha >= 255 ? 256 : alpha, 0);
}

UiTextStyle CaptionStyle(const Component* c, int alpha, bool outline) {
  UiTextStyle s;
  s.colour = c->captionColor;
  s.outline = outline;
  s.outlineColour = MakeColor(0, 0, 0);
  s.alpha = alpha;
  return s;
}

// Greys out a disabled component with black at half its alpha, 255 giving 127. With a sprite the
// black follows the shape of the frame shown; without one it fills the component's rectangle.
void DarkenShape(const Component* c, int px, int py, int frame, int alpha) {
  if (c->sprite)
    DrawSpriteFrameSolid(c->sprite, frame, px, py, MakeColor(0, 0, 0), alpha / 2, 0);
  else
    FillRectAlpha(px, py, c->width, c->height, MakeColor(0, 0, 0), alpha / 2);
}
}  // namespace

void InterfaceManager::Draw() {
  // Index 0 is the front form, so drawing runs from the highest index down. Tooltips get a pass of
  // their own, or a form nearer the front would cover them.
  for (int i = FormCount() - 1; i >= 0; --i)
    if (FormAt(i)->alpha > 0) FormAt(i)->Draw(255);
  for (int i = FormCount() - 1; i >= 0; --i)
    if (FormAt(i)->alpha > 0) FormAt(i)->DrawTooltip(255);
}

void Form::Draw(int a) {
  if (alpha <= 0 || !open) return;
  // The two alphas multiply on a 0 to 255 scale: a form at 128 drawn with 255 passes 128 on to its
  // components.
  int effective = a * alpha / 255;
  if (!exclusive && sprite) DrawSpriteFrame(sprite, 0, x, y, effective >= 255 ? 256 : effective, 0);
  // An exclusive component replaces the whole form: neither the form's sprite nor the other
  // components are drawn.
  if (exclusive) {
    if (exclusive->visible) exclusive->Draw(x, y, effective);
    return;
  }
  for (int i = 0; i < ComponentCount(); ++i)
    if (ComponentAt(i)->visible) ComponentAt(i)->Draw(x, y, effective);
}

void Component::Draw(int formX, int formY, int a) {
  if (deletePending) return;
  int px = formX + x, py = formY + y;
  int spriteAlpha = a >= 255 ? 256 : a;
  if (sprite) {
    int frame = 0;
    if (Type == kComponentButton) {
      // frameIndex is set elsewhere, for instance to 1 while the button is pressed. A sprite with
      // a single frame has no frame 1, so the index falls back to 0.
      if (frameIndex >= sprite->frameCount || frameIndex < 0) frameIndex = 0;
      frame = frameIndex;
      DrawSpriteFrame(sprite, frame, px, py, spriteAlpha, 0);
      if (hovered) DrawSpriteFrameAdditive(sprite, frame, px, py, a * 128 / 256, 0);
    } else if (Type != kComponentCustom) {
      // A custom component's sprite is not drawn here; its drawCallback below runs after the
      // caption and the darkening, and so paints over both.
      DrawSpriteFrame(sprite, 0, px, py, spriteAlpha, 0);
    }
    if (Type == kComponentEdit)
      DrawEditText(formX, formY, a);
    else
      DrawCaption(formX, formY, a, caption);
    if (!enabled) DarkenShape(this, px, py, frame, a);
  } else {
    if (Type == kComponentEdit)
      DrawEditText(formX, formY, a);
    else
      DrawCaption(formX, formY, a, caption);
    // A disabled edit without a sprite is left undarkened, unlike other types without one.
    if (!enabled && Type != kComponentEdit) DarkenShape(this, px, py, 0, a);
  }
  if (drawCallback) drawCallback(this, formX, formY, a, drawUser);
  if (HasScriptEvent(1) && !CallDrawEvent(px, py)) ErrorLogPrintf("Component Draw Exception! Name: %s\n", name);
}

void Component::DrawCaption(int formX, int formY, int a, const char* text) {
  if (!text || !*text) return;
  char shown[kCaptionFormatSize];
  if (numeric) {
    char digits[kThousandsSize];
    // atoi reads the leading number, so a numeric caption that does not start with one shows as
    // zero.
    snprintf(shown, sizeof shown, "%s", FormatThousands(atoi(text), digits));
  } else {
    snprintf(shown, sizeof shown, "%s", text);
  }
  int w = UiTextWidth(shown, kUiFontDefault), h = UiTextHeight(shown, 0, kUiFontDefault), l = UiLineHeight(kUiFontDefault);
  int px = formX + x, py = formY + y, tx, ty;
  if (sprite) {
    int fw = 0, fh = 0, hx = 0, hy = 0;
    GetSpriteFrameSize(sprite, 0, &fw, &fh);
    GetSpriteFrameHotSpot(sprite, 0, &hx, &hy);
    // Centres the text on frame 0, shifted by its hot spot because the sprite is drawn relative to
    // that point. With width 60, hot spot 0 and text 20 wide, the text starts 30 - 10 = 20 pixels
    // in.
    tx = px + fw / 2 - hx - w / 2;
    ty = py + fh / 2 - hy + l / 2 - h / 2;
  } else if (alignment == 3) {
    tx = px, ty = py;
  } else {
    // The l / 2 added here is taken off again at the draw call, so a height of 20 and a text of 12
    // put the top 10 - 6 = 4 pixels down. With alignment 3 nothing was added, and the text starts
    // half a line above the component's y.
    ty = py + height / 2 + l / 2 - h / 2;
    tx = alignment == 1 ? px + width / 2 - w / 2 : alignment == 2 ? px + width - w : px;
  }
  // The pen's y is the text's top; the formula above gives the baseline-centred top.
  UiDrawText(tx, ty - l / 2, 0, shown, CaptionStyle(this, a, outlineStyle != 0), kUiFontDefault);
}

void Component::DrawEditText(int formX, int formY, int a) {
  if (!caption) return;
  std::string shown;
  bool wrap = EditType == 4;
  if (EditType == 3) {
    // One asterisk for each byte, so a double-byte character shows as two and the caret offset
    // still fits the string.
    shown.assign(strlen(caption), '*');
  } else if (numeric && *caption) {
    long value = atol(caption);
    char printed[32];
    snprintf(printed, sizeof printed, "%ld", value);
    if (strlen(printed) != strlen(caption)) {
      ReplaceEditText(printed);  // "05" becomes "5", the caret with it
    }
    char digits[kThousandsSize];
    shown = FormatThousands(static_cast<int>(value), digits);
  } else {
    shown = caption;
  }
  int w = UiTextWidth(shown.c_str(), kUiFontDefault), h = UiTextHeight(shown.c_str(), 0, kUiFontDefault);
  int l = UiLineHeight(kUiFontDefault);
  int px = formX + x, py = formY + y, tx, ty;
  if (sprite) {
    // With a sprite the edit's x is the middle of the text, not its left edge, and alignment is
    // not used.
    tx = px - w / 2;
    ty = py + l / 2 - h / 2;
  } else {
    tx = px + (alignment == 1 ? width / 2 - w / 2 : alignment == 2 ? width - w : 0);
    ty = py + height / 2 + l / 2 - h / 2;
  }
  // Wrapped text starts at the top left corner whatever the alignment; the half line added here
  // cancels the one subtracted for top.
  if (wrap) tx = px, ty = py + l / 2;
  UiTextStyle style = CaptionStyle(this, a, false);
  int top = ty - l / 2;
  UiDrawText(tx, top, wrap ? width : 0, shown.c_str(), style, kUiFontDefault);

  TextInputBuffer* b = TextInput_Current();
  // The caret belongs to the focused edit alone, and a caretTime of 0 keeps it off.
  if (!b || !g_interfaceManager || g_interfaceManager->focusedEdit != this || !caretTime) return;
  uint32_t now = plat::TimeGetTime();
  // Flips the caret every half second; the signed difference keeps this working when the clock
  // wraps.
  if (static_cast<int32_t>(now - caretTime) >= 0) {
    caretTime = now + 500;
    caretShown = !caretShown;
  }
  if (!caretShown) return;
  int cut = b->caret - b->windowStart;
  if (numeric) cut += cut / 3;
  // The separator allowance can pass the end: after the last digit of 123 the cut is 3 + 1 = 4,
  // cut back to 3. A negative cut would turn into a huge length in substr and select the whole
  // text.
  cut = std::max(0, std::min<int>(cut, static_cast<int>(shown.size())));
  std::string before = shown.substr(0, cut);
  int cx = tx, cy = top;
  UiTextEnd(before.c_str(), wrap ? width : 0, kUiFontDefault, &cx, &cy);
  // Two neighbouring lines make a caret two pixels wide, kept one pixel inside the text line at
  // top and bottom.
  DrawVLine(cx - 1, cy + 1, cy + l - 1, style.colour, a >= 255 ? 256 : a);
  DrawVLine(cx, cy + 1, cy + l - 1, style.colour, a >= 255 ? 256 : a);
}

void Form::DrawTooltip(int a) {
  if (!open || alpha <= 0 || !manager || manager->formUnderMouse != this) return;
  // hoverFrames counts the frames the mouse has rested on one hot component, so the tip appears at
  // the 9th and goes away after the 249th until the mouse leaves and returns.
  if (hoverFrames < 9 || hoverFrames > 249) return;
  Component* c = manager->componentUnderMouse;
  if (!c || !c->visible) return;
  int px = x + c->x, py = y + c->y;
  // A callback that returns true has drawn its own tip; on false the plain hint is used.
  if (c->tipCallback && c->tipCallback(c, px + c->width, py, a, c->tipUser)) return;
  if (!c->hint) return;
  int w = UiTextWidth(c->hint, kUiFontDefault) + 4, h = UiTextHeight(c->hint, 0, kUiFontDefault) + 4;
  // Keeps the box on screen: past x 700 it opens to the left of the mouse, and within the top 100
  // rows it sits 30 pixels below instead of above.
  int bx = mouseX > 700 ? mouseX - w : mouseX;
  int by = mouseY <= 100 ? mouseY + 30 : mouseY - h;
  DrawHintBox(bx, by, w, h, a);
  UiTextStyle style;
  style.colour = MakeColor(0, 0, 0);
  style.alpha = a;
  UiDrawText(bx + 2, by + 2, 0, c->hint, style, kUiFontDefault);
}

void DrawHintBox(int x, int y, int w, int h, int alpha) {
  int a = alpha >= 255 ? 256 : alpha;
  uint16_t black = MakeColor(0, 0, 0);
  DrawHLine(x, x + w, y, black, a);
  DrawHLine(x, x + w, y + h - 1, black, a);
  DrawVLine(x, y + 1, y + h - 1, black, a);
  DrawVLine(x + w, y + 1, y + h - 1, black, a);
  FillRectAlpha(x + 1, y + 1, w - 2, h - 2, MakeColor(250, 255, 120), alpha * 3 / 4);
}

void DrawSelectFrame(int x, int y, int frame, int alpha) {
  if (frame < 0 || frame > 7) return;
  DrawCachedFrame("XZSTATIC.spr", frame, x, y, alpha);
}

void DrawCheckMark(int formX, int formY, Component* c, bool flag) {
  if (!flag || !c) return;
  DrawCachedFrame("BT3_GOUXUAN1B.spr", 0, formX + c->x, formY + c->y, 255);
}

// Alpha goes to the drawing calls unchanged, without the step from 255 to 256 that DrawHintBox
// makes.
void DrawFrameRect(int x1, int y1, int x2, int y2, uint16_t colour, int alpha, bool filled, uint16_t fillColour) {
  DrawHLine(x1, x2, y1, colour, alpha);
  DrawHLine(x1, x2, y2, colour, alpha);
  DrawVLine(x1, y1, y2, colour, alpha);
  DrawVLine(x2, y1, y2, colour, alpha);
  if (filled) FillRectAlpha(x1 + 1, y1 + 1, std::abs(x2 - x1), std::abs(y2 - y1), fillColour, alpha);
}

// Text wider than the space sticks out evenly on both sides: x 100, width 80 and text 100 wide
// give 90.
int CentreTextX(int x, int width, const char* text, bool smallFont) {
  return x + (width - UiTextWidth(text, smallFont ? kUiFontSmall : kUiFontDefault)) / 2;
}

void ShowItemTip(int x, int y, const char* text, int kind, bool oncePerFrame) {
  InterfaceManager* m = g_interfaceManager;
  if (!text || !*text) return;
  if (oncePerFrame && m) {
    // The first caller in a frame wins; InterfaceManager::OnMouse clears the flag. Calls without
    // oncePerFrame neither test nor set it.
    if (m->itemTipShown) return;
    m->itemTipShown = 1;
  }
  // The kind picks the frame's interior colour: 1..4 as they are, 8 the fifth, any other the plain one.
  const int colour = kind >= 1 && kind <= 4 ? kind : kind == 8 ? 5 : 0;
  TipText tip(text);
  TipMargins margins{25, 25, 15, 15};
  int w = 0, h = 0;
  TipBorder::GetRect(tip, &margins, &w, &h);
  // The tip goes up and to the left of the point when it fits. At x 100 with a width of 120 it
  // starts at 100 instead, and without room above, its top is fixed at 10.
  const int bx = x - w > 0 ? x - w : x, by = y - h > 0 ? y - h : 10;
  TipBorder::DrawTip(TipBorder::GetStyle(1), bx, by, tip, margins, colour);
}
