// Text on the canvas: Pango lays the line out in the CJK stand-in font and
// renders it unsmoothed into an 8-bit coverage mask, which is then written
// onto the canvas in one colour.
#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>

#include "platform/skin/canvas.h"
#include "platform/text/codepage.h"

namespace plat {
namespace {

constexpr const char* kStandIn = "WenQuanYi Zen Hei";

// Pango's font map is not safe to share between threads without care; text
// is laid out on the window's thread and in tests, one at a time.
std::mutex g_textLock;

// The caller holds g_textLock and must release the returned layout with g_object_unref.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& gbk, const Font& font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // The font options were changed on the context behind the layout's back, so the layout must be
  // told to drop what it computed from the old ones.
  pango_layout_context_changed(layout);
  std::string family = text::GbkToUtf8(font.family);
  family = family.empty() ? kStandIn : family + "," + kStandIn;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  // An absolute size is in device units, independent of the screen's resolution: height 12 becomes
  // 12 * 1024. A height below 1 counts as 1.
  pango_font_description_set_absolute_size(desc, std::max(font.height, 1) * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  const std::string utf8 = text::GbkToUtf8(gbk);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  // Line breaks in the text don't start a new line.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  return layout;
}

// With positioned set, r aligns and clips the text (DrawText); otherwise only its top-left corner
// counts (TextOut).
void Render(Canvas& canvas, const std::string& gbk, const Font& font, const Rect& r, uint32_t format, bool positioned,
            Color color, Rect clip) {
  if (gbk.empty() || canvas.empty()) return;
  if (clip.Empty()) clip = Rect{0, 0, canvas.width(), canvas.height()};
  clip = clip.Intersect(Rect{0, 0, canvas.width(), canvas.height()});
  // TextOut passes an r without area, so intersecting with it there would remove all the text.
  if (positioned) clip = clip.Intersect(r);
  if (clip.Empty()) return;

  std::lock_guard<std::mutex> lock(g_textLock);
  // The mask covers just the clip area, so cairo itself cuts off whatever falls outside.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, clip.Width(), clip.Height());
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = MakeLayout(cr, gbk, font);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  int x = r.left, y = r.top;
  if (positioned) {
    // Right wins when both flags are set. Centring 40 pixels of text in r from 10 to 110 gives x =
    // 10 + (100 - 40) / 2 = 40; text wider than r starts left of it and is clipped.
    if (format & kDtRight) x = r.right - tw;
    else if (format & kDtCenter) x = r.left + (r.Width() - tw) / 2;
    if (format & kDtVCenter) y = r.top + (r.Height() - th) / 2;
  }
  // Canvas coordinates become mask coordinates: x = 40 with clip.left = 30 starts at 10.
  cairo_move_to(cr, x - clip.left, y - clip.top);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  const unsigned char* a = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int j = 0; j < clip.Height(); ++j) {
    Color* d = canvas.Row(clip.top + j) + clip.left;
    // Cairo may pad mask rows, so they are stepped by stride and not by the clip's width.
    const unsigned char* m = a + static_cast<size_t>(j) * static_cast<size_t>(stride);
    for (int i = 0; i < clip.Width(); ++i) {
      if (m[i] >= 128) d[i] = color;
    }
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

void DrawText(Canvas& canvas, const std::string& gbk, const Rect& r, uint32_t format, Color color, const Font& font,
              const Rect& clip) {
  Render(canvas, gbk, font, r, format, true, color, clip);
}

void TextOut(Canvas& canvas, int x, int y, const std::string& gbk, Color color, const Font& font, const Rect& clip) {
  Render(canvas, gbk, font, Rect{x, y, x, y}, 0, false, color, clip);
}

// The one-pixel surface only gives Pango a context to measure in; sharing MakeLayout with Render
// keeps measured and drawn sizes alike.
void TextExtent(const std::string& gbk, const Font& font, int* width, int* height) {
  std::lock_guard<std::mutex> lock(g_textLock);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = MakeLayout(cr, gbk, font);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  // Empty text has no width but still reports the height of a line.
  if (gbk.empty()) tw = 0;
  *width = tw;
  *height = th;
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace plat
