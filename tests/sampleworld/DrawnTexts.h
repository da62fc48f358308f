// Where the texts of a form land: each shown component drawn alone with the
// game's fonts while every glyph's cell is recorded (captions, edit texts
// and whatever a window's draw hook writes). The layout checks hold them
// against the component that writes them, the window's picture and the
// texts of the form's other components.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/data/GameConfig.h"
#include "client/src/render/Font.h"
#include "client/src/render/GlyphObserver.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"

namespace sampleworld {

struct TextBox {
  int x0, y0, x1, y1;
  bool Meets(const TextBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Holds(const TextBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  std::string Text() const {
    return "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," + std::to_string(y1) + ")";
  }
};

// The game's own fonts, as the start-up loads them from "fontconfig.ini";
// gone with the object.
class GameFonts {
 public:
  GameFonts() {
    if (!FontConfig::Instance()) owned_ = new FontConfig();
    UseRendererFonts();
    FontConfig* fonts = FontConfig::Instance();
    fonts->Load("fontconfig.ini");
    SetGlobalFonts(fonts->Get(0), fonts->Get(1), fonts->Get(2), fonts->Get(3));
  }
  ~GameFonts() {
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
    delete owned_;
  }
  bool Loaded() const { return FontConfig::Instance()->Get(1) != nullptr; }

 private:
  FontConfig* owned_ = nullptr;
};

// The glyph cells one shown component draws, relative to its form, and the
// box that holds them (the component with its picture's frame).
struct DrawnText {
  const Component* component;
  std::vector<TextBox> glyphs;
  TextBox holder;
  std::string Where() const {
    TextBox all = glyphs.front();
    for (const TextBox& g : glyphs)
      all = {std::min(all.x0, g.x0), std::min(all.y0, g.y0), std::max(all.x1, g.x1), std::max(all.y1, g.y1)};
    return std::string(component->name) + " \"" + (component->caption ? component->caption : "") + "\" " + all.Text();
  }
};

inline std::vector<DrawnText> DrawnTexts(Form* f) {
  std::vector<DrawnText> out;
  struct Sink {
    std::vector<TextBox> glyphs;
    int dx, dy;
  } sink{{}, f->x, f->y};
  SetGlyphObserver(
      [](int x, int y, int w, int h, void* user) {
        Sink* s = static_cast<Sink*>(user);
        s->glyphs.push_back({x - s->dx, y - s->dy, x - s->dx + w, y - s->dy + h});
      },
      &sink);
  for (int k = 0; k < f->ComponentCount(); ++k) {
    Component* c = f->ComponentAt(k);
    if (!c->visible) continue;
    sink.glyphs.clear();
    c->Draw(f->x, f->y, 255);
    if (sink.glyphs.empty()) continue;
    TextBox holder{c->x, c->y, c->x + c->width, c->y + c->height};
    if (c->sprite && c->sprite->frameCount > 0) {
      const SpriteFrame* fr = c->sprite->frames[0];
      holder = {std::min(holder.x0, c->x - fr->hotX), std::min(holder.y0, c->y - fr->hotY),
                std::max(holder.x1, c->x - fr->hotX + fr->width), std::max(holder.y1, c->y - fr->hotY + fr->height)};
    }
    out.push_back({c, sink.glyphs, holder});
  }
  SetGlyphObserver(nullptr, nullptr);
  return out;
}

// A picture's box with its top-left at (x, y); false without one.
inline bool PictureBox(const char* name, int x, int y, TextBox* out) {
  if (!name || !*name) return false;
  Sprite* s = LoadSprite(name, true);
  if (!s) return false;
  const bool ok = s->frameCount > 0;
  if (ok) *out = {x, y, x + s->frames[0]->width, y + s->frames[0]->height};
  FreeSprite(s);
  return ok;
}

// The window's picture relative to the form and the panels its shown
// components draw on it (a face chooser over the chat input); empty for a
// form without a picture, and for the HUD's bar and map frame, which set
// their parts around their pictures along the screen's edge.
inline std::vector<TextBox> WindowPictures(const Form* f) {
  std::vector<TextBox> out;
  TextBox b{};
  if (!std::strcmp(f->name, "Main1") || !std::strcmp(f->name, "map") || !PictureBox(f->sprName, 0, 0, &b)) return out;
  out.push_back(b);
  for (int k = 0; k < f->ComponentCount(); ++k) {
    const Component* c = f->ComponentAt(k);
    if (c->visible && c->Type != kComponentButton && c->Type != kComponentEdit && PictureBox(c->SprName, c->x, c->y, &b))
      out.push_back(b);
  }
  return out;
}

// What is wrong with the texts of a form as drawn now: a text out of the
// window's picture or on the text of another component, and with `held` a
// text out of the component that writes it (its ink may stand two pixels
// over a short component's top and bottom, one beside it). With `faces`,
// two components of one place and size (the faces of one button) count
// as one, since the window shows one of them; two that write the same
// words at one place (a tab chosen and not) always do.
inline std::vector<std::string> TextFaults(Form* f, bool faces, bool held) {
  std::vector<std::string> faults;
  const std::vector<DrawnText> texts = DrawnTexts(f);
  const std::vector<TextBox> window = WindowPictures(f);
  for (const DrawnText& t : texts) {
    const TextBox slack{t.holder.x0 - 1, t.holder.y0 - 2, t.holder.x1 + 1, t.holder.y1 + 2};
    for (const TextBox& g : t.glyphs)
      if (held && !slack.Holds(g)) {
        faults.push_back(std::string(f->name) + ": " + t.Where() + " leaves its component " + t.holder.Text());
        break;
      }
    // One component's texts apart from each other too (the cells of a list's row).
    bool crowded = false;
    for (size_t a = 0; a < t.glyphs.size() && !crowded; ++a)
      for (size_t b = a + 1; b < t.glyphs.size() && !crowded; ++b) crowded = t.glyphs[a].Meets(t.glyphs[b]);
    if (crowded) faults.push_back(std::string(f->name) + ": " + t.Where() + " writes over its own text");
    for (const TextBox& g : t.glyphs)
      if (!window.empty() && std::none_of(window.begin(), window.end(), [&](const TextBox& w) { return w.Holds(g); })) {
        faults.push_back(std::string(f->name) + ": " + t.Where() + " leaves the window " + window[0].Text());
        break;
      }
  }
  // With `held`, no text on a picture a window draws at run time (the
  // payment codes, the goods' icons): a shown drawing area with a hook.
  for (int k = 0; held && k < f->ComponentCount(); ++k) {
    const Component* area = f->ComponentAt(k);
    if (!area->visible || area->Type != kComponentCustom || !area->drawCallback) continue;
    const TextBox box{area->x, area->y, area->x + area->width, area->y + area->height};
    for (const DrawnText& t : texts) {
      if (t.component == area) continue;
      if (std::any_of(t.glyphs.begin(), t.glyphs.end(), [&](const TextBox& g) { return g.Meets(box); }))
        faults.push_back(std::string(f->name) + ": " + t.Where() + " lies on the picture of " + area->name + " " +
                         box.Text());
    }
  }
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const Component *p = texts[a].component, *q = texts[b].component;
      const bool onePlace = p->x == q->x && p->y == q->y;
      const bool sameSize = p->width == q->width && p->height == q->height;
      // The same words at one place read as one text.
      const bool sameWords = p->caption && q->caption && !std::strcmp(p->caption, q->caption);
      if (onePlace && (sameWords || (faces && sameSize))) continue;
      bool meet = false;
      for (const TextBox& g : texts[a].glyphs)
        for (const TextBox& h : texts[b].glyphs) meet = meet || g.Meets(h);
      if (meet) faults.push_back(std::string(f->name) + ": " + texts[a].Where() + " meets " + texts[b].Where());
    }
  return faults;
}

}  // namespace sampleworld
