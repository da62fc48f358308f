// The sample HUD laid out like a game's screen in every layout: the forms
// that belong to an edge keep their distance to it at 1024x768 and
// 1280x720 (proportional scaling left the mini-map 47 pixels short of the
// right edge), and come back to their places at 800x600.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/core/FileSystem.h"
#include "client/src/net/login/LoginArt.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/interface.h"
#include "tests/render/RenderFixture.h"
#include "tests/sampleworld/DrawnTexts.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

TEST(SampleLayout, EdgeFormsKeepTheirEdgesInEveryLayout) {
  testsupport::TempDir dir;
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + dir.path() + " >/dev/null 2>&1").c_str()), 0);
  InitFileSystem();
  ASSERT_TRUE(MountPack("data.pak", false));
  InterfaceManager* ui = LoadInterface("Data\\Interface.IFP");
  ASSERT_NE(ui, nullptr);
  struct Place {
    const char* form;
    int x, y;  // at 800x600
    bool right, bottom, centre;
  };
  const Place kPlaces[] = {
      {"map", 640, 0, true, false, false},     {"Main1", 100, 536, false, true, true},
      {"Chat1", 0, 500, false, true, false},   {"chat", 0, 300, false, true, false},
      {"monster", 240, 4, false, false, true},
  };
  const struct {
    int layout, w, h;
  } kLayouts[] = {{1, 800, 600}, {2, 1024, 768}, {0, 1280, 720}, {1, 800, 600}};
  for (const auto& l : kLayouts) {
    ui->SetResolution(l.layout);
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(std::string(p.form) + " at " + std::to_string(l.w) + "x" + std::to_string(l.h));
      Form* f = ui->GetForm(p.form);
      ASSERT_NE(f, nullptr);
      const int x = p.right ? p.x + l.w - 800 : p.centre ? p.x + (l.w - 800) / 2 : p.x;
      const int y = p.bottom ? p.y + l.h - 600 : p.y;
      EXPECT_EQ(f->x, x);
      EXPECT_EQ(f->y, y);
    }
  }
  InterfaceManager::Destroy();
  ShutdownFileSystem();
}

// Every form of the sample's "Interface.IFP" laid out as a game's window:
// the buttons lie inside the window's picture, no two captions of a form
// are drawn on each other, and every item slot of the auto-play pages has
// a text beside it that says what goes there.
class SampleForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null 2>&1").c_str()), 0);
    InitFileSystem();
    ASSERT_TRUE(MountPack("data.pak", false));
    AddGameSearchPaths();  // the windows' pictures
    ui_ = LoadInterface("Data\\Interface.IFP");
    ASSERT_NE(ui_, nullptr);
  }
  void TearDown() override {
    InterfaceManager::Destroy();
    ShutdownFileSystem();
  }
  struct Box {
    int x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Holds(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    std::string Text() const {
      return "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," + std::to_string(y1) + ")";
    }
  };
  // A picture's box at (x, y); false when there is no such picture.
  static bool PictureAt(const char* name, int x, int y, Box* out) {
    if (!name || !*name) return false;
    Sprite* s = LoadSprite(name, true);
    if (!s) return false;
    const bool ok = s->frameCount > 0;
    if (ok) *out = {x, y, x + s->frames[0]->width, y + s->frames[0]->height};
    FreeSprite(s);
    return ok;
  }
  // The window's picture and the panels drawn on it by its components (a
  // face chooser over the chat input), relative to the form; empty for a
  // form without a picture.
  static std::vector<Box> Pictures(Form* f) {
    std::vector<Box> out;
    Box b{};
    if (!PictureAt(f->sprName, 0, 0, &b)) return out;
    out.push_back(b);
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      if (c->Type != kComponentButton && c->Type != kComponentEdit && PictureAt(c->SprName, c->x, c->y, &b))
        out.push_back(b);
    }
    return out;
  }
  // The colour of a picture's pixel at (x, y) of a frame (the first by
  // default), -1 where it is clear or outside.
  static int PixelOf(const char* name, int x, int y, int frame = 0) {
    Sprite* s = name && *name ? LoadSprite(name, true) : nullptr;
    if (!s) return -1;
    int out = -1;
    const SpriteFrame* f = frame < s->frameCount && s->version == 1 ? s->frames[frame] : nullptr;
    if (f && x >= 0 && y >= 0 && x < f->width && y < f->height) {
      const uint8_t* p = f->rows[y];
      for (int pos = 0;;) {
        const uint16_t code = SpriteCode16(p);
        p += 2;
        if (code == 0x8000) break;
        if (code > 0x8000) {
          pos += code - 0x8000;
          if (pos > x) break;
          continue;
        }
        int count = code;
        if (code > 0x4000) count = code - 0x4000, p += 2;
        if (pos + count > x) {
          out = SpriteCode16(p + 2 * static_cast<size_t>(x - pos));
          break;
        }
        pos += count;
        p += 2 * static_cast<size_t>(count);
      }
    }
    FreeSprite(s);
    return out;
  }
  static Box BoxOf(const Component* c) { return {c->x, c->y, c->x + c->width, c->y + c->height}; }
  // Where a caption's text is drawn in its component: the sample's UI font
  // is 12 pixels high, a double-byte character 12 wide, any other 6.
  static Box CaptionBox(const Component* c) {
    const int w = static_cast<int>(std::strlen(c->Caption())) * 6, h = 12;
    const int x = c->alignment == 1 ? c->x + c->width / 2 - w / 2 : c->alignment == 2 ? c->x + c->width - w : c->x;
    const int y = c->alignment == 3 ? c->y : c->y + c->height / 2 - h / 2;
    return {x, y, x + w, y + h};
  }
  testsupport::TempDir dir_;
  InterfaceManager* ui_ = nullptr;
};

TEST_F(SampleForms, ButtonsStayInsideTheirWindowAndCaptionsApart) {
  int framed = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    // The HUD's bar and map frame set their buttons around their pictures, along the screen's edge.
    const bool hud = std::strcmp(f->name, "Main1") == 0 || std::strcmp(f->name, "map") == 0;
    const std::vector<Box> window = hud ? std::vector<Box>{} : Pictures(f);
    framed += !window.empty();
    std::vector<const Component*> texts;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      const Box b{c->x, c->y, c->x + c->width, c->y + c->height};
      // A button's face is as large as the button: no face spills over its neighbours.
      Box face = b;
      if (c->Type == kComponentButton && PictureAt(c->SprName, c->x, c->y, &face))
        EXPECT_TRUE(face.x1 == b.x1 && face.y1 == b.y1) << f->name << "/" << c->name << " wears a face of "
                                                        << face.Text() << " over " << b.Text();
      // The login panel's line list opens above the panel.
      const bool dropDown = std::strcmp(f->name, "land") == 0 && std::strlen(c->name) >= 2 &&
                            std::strcmp(c->name + std::strlen(c->name) - 1, "x") == 0;
      if (!window.empty() && c->Type == kComponentButton && !dropDown)
        EXPECT_TRUE(std::any_of(window.begin(), window.end(), [&](const Box& w) { return w.Holds(b) && w.Holds(face); }))
            << f->name << "/" << c->name << " " << b.Text() << " leaves its window " << window[0].Text();
      if (*c->Caption() && c->Type != kComponentEdit) texts.push_back(c);
    }
    for (size_t a = 0; a < texts.size(); ++a)
      for (size_t b = a + 1; b < texts.size(); ++b) {
        const Component *p = texts[a], *q = texts[b];
        // Two faces of one place (a tab chosen and not, "+" and "-"): one of the two shows.
        if (p->x == q->x && p->y == q->y) continue;
        EXPECT_FALSE(CaptionBox(p).Meets(CaptionBox(q)))
            << f->name << ": \"" << p->Caption() << "\" of " << p->name << " " << CaptionBox(p).Text() << " meets \""
            << q->Caption() << "\" of " << q->name << " " << CaptionBox(q).Text();
      }
  }
  EXPECT_GT(framed, 50) << "the windows' pictures were not found";
}

TEST_F(SampleForms, EveryAutoPlaySlotHasItsLabel) {
  int slots = 0;
  for (const char* name : {"auto", "auto1", "auto2", "auto3", "auto4", "auto5"}) {
    Form* f = ui_->GetForm(name);
    ASSERT_NE(f, nullptr) << name;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* s = f->ComponentAt(k);
      // An item or skill slot: a square drawing area of an icon's size.
      if (s->Type < kComponentCustom || s->width != s->height || s->width < 24 || s->width > 40) continue;
      ++slots;
      // A text just left of the slot, or just above or below it (a heading over a row of slots).
      bool labelled = false;
      for (int j = 0; j < f->ComponentCount() && !labelled; ++j) {
        const Component* t = f->ComponentAt(j);
        if (t->Type != kComponentStatic || !*t->Caption()) continue;
        const Box l{t->x, t->y, t->x + t->width, t->y + t->height};
        const bool left = l.x1 <= s->x && l.x1 >= s->x - 12 && l.y1 > s->y && l.y0 < s->y + s->height;
        const bool above = l.y1 <= s->y && l.y1 >= s->y - 8 && l.x1 > s->x && l.x0 < s->x + s->width;
        const bool below = l.y0 >= s->y + s->height && l.y0 <= s->y + s->height + 8 && l.x1 > s->x &&
                           l.x0 < s->x + s->width;
        labelled = left || above || below;
      }
      EXPECT_TRUE(labelled) << name << "/" << s->name << " at (" << s->x << "," << s->y << ") has no label";
    }
  }
  EXPECT_GT(slots, 10);
}

// The character selection draws the chosen character's sword swing from
// (300, 10) under its list: no frame of any job's swing lies under the
// list's panel, so the character stands in sight.
TEST_F(SampleForms, TheChosenCharactersSwingStandsBesideTheCharacterList) {
  Form* list = ui_->GetForm("chooseCharacter");
  ASSERT_NE(list, nullptr);
  Box panel{};
  ASSERT_TRUE(PictureAt(list->sprName, list->x, list->y, &panel));
  int drawn = 0;
  for (int job = 0; job <= 5; ++job)
    for (int sex = 0; sex <= 1; ++sex) {
      const char *name = nullptr, *action = nullptr;
      ASSERT_TRUE(LoginAttackAnimation(job, sex, &name, &action));
      Sprite* swing = LoadSprite((std::string("Data\\") + name).c_str(), true);
      ASSERT_NE(swing, nullptr) << name;
      for (int n = 0; n < swing->frameCount; ++n) {
        const SpriteFrame* f = swing->frames[n];
        int under = 0;
        for (int y = 10 - f->hotY; y < 10 - f->hotY + f->height; ++y)
          for (int x = 300 - f->hotX; x < 300 - f->hotX + f->width; ++x) {
            if (!SpriteHitTest(swing, n, 300, 10, x, y)) continue;
            ++drawn;
            under += panel.Holds({x, y, x + 1, y + 1});
          }
        EXPECT_EQ(under, 0) << name << " frame " << n << ": pixels under the list " << panel.Text();
      }
      FreeSprite(swing);
    }
  EXPECT_GT(drawn, 1000) << "no swing drawn";
}

// The forging windows write their hint themselves, as the caption of
// "upmsg" or drawn over it by a hook: a caption of the form's own would
// show under a drawn hint.
TEST_F(SampleForms, TheForgingHintsAreLeftToTheirWindows) {
  int hints = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    const Component* hint = f->GetComponent("upmsg");
    if (!hint || !f->GetComponent("page1b")) continue;  // the forging forms carry the tab strip
    ++hints;
    EXPECT_STREQ(hint->Caption(), "") << f->name;
  }
  EXPECT_GE(hints, 15);
}

// Every window with a bag panel draws its empty cells: the window's picture
// frames each of the 42 cells, so a cell without an item still shows where
// an item goes.
TEST_F(SampleForms, EveryBagPanelDrawsItsEmptyCells) {
  int panels = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    if (!f->GetComponent("bpage1a") || !f->GetComponent("42")) continue;
    ++panels;
    int unframed = 0;
    for (int n = 1; n <= 42; ++n) {
      const Component* c = f->GetComponent(std::to_string(n).c_str());
      ASSERT_NE(c, nullptr) << f->name << " cell " << n;
      const int inside = PixelOf(f->sprName, c->x + c->width / 2, c->y + c->height / 2);
      // The frame just left of and just above the cell, at its middle.
      const bool framed = PixelOf(f->sprName, c->x - 1, c->y + c->height / 2) != inside &&
                          PixelOf(f->sprName, c->x + c->width / 2, c->y - 1) != inside;
      unframed += !framed;
    }
    EXPECT_EQ(unframed, 0) << f->name << " (" << f->sprName << ") draws no frame round some of its bag cells";
  }
  EXPECT_GE(panels, 20);
}

// Frame `frame` of a picture as colours, -1 where it is clear.
struct Decoded {
  int w = 0, h = 0, hotX = 0, hotY = 0;
  std::vector<int> px;
  int At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? -1 : px[static_cast<size_t>(y) * w + x]; }
};
Decoded Decode(const char* name, int frame = 0) {
  Decoded out;
  Sprite* s = name && *name ? LoadSprite(name, true) : nullptr;
  if (!s) return out;
  if (frame < s->frameCount && s->version == 1) {
    const SpriteFrame* f = s->frames[frame];
    out.w = f->width, out.h = f->height, out.hotX = f->hotX, out.hotY = f->hotY;
    out.px.assign(static_cast<size_t>(out.w) * out.h, -1);
    for (int y = 0; y < out.h; ++y) {
      const uint8_t* p = f->rows[y];
      for (int pos = 0; pos < out.w;) {
        const uint16_t code = SpriteCode16(p);
        p += 2;
        if (code == 0x8000) break;
        if (code > 0x8000) {
          pos += code - 0x8000;
          continue;
        }
        int count = code;
        if (code > 0x4000) count = code - 0x4000, p += 2;
        for (int n = 0; n < count; ++n, ++pos)
          if (pos < out.w) out.px[static_cast<size_t>(y) * out.w + pos] = SpriteCode16(p + 2 * static_cast<size_t>(n));
        p += 2 * static_cast<size_t>(count);
      }
    }
  }
  FreeSprite(s);
  return out;
}

// What a form draws under its components before any window draws on them:
// the frame 0 of its picture and of every component that draws one (all
// but the custom-drawn), in list order, read back pixel by pixel.
class FormPicture {
 public:
  explicit FormPicture(Form* f) : form_(f) {}
  // The colour at (x, y) of the form as drawn up to and with its k-th
  // component, -1 where nothing is drawn.
  int At(int x, int y, int k) {
    for (int i = k; i >= 0; --i) {
      const Component* c = form_->ComponentAt(i);
      if (c->Type == kComponentCustom || !c->SprName || !*c->SprName) continue;
      const int p = Pixel(c->SprName, x - c->x, y - c->y);
      if (p >= 0) return p;
    }
    return form_->sprName && *form_->sprName ? Pixel(form_->sprName, x, y) : -1;
  }

 private:
  // The pixel (x, y) of a picture drawn at (0, 0), -1 where it is clear.
  int Pixel(const char* name, int x, int y) {
    auto it = frames_.find(name);
    if (it == frames_.end()) it = frames_.emplace(name, Decode(name)).first;
    return it->second.At(x + it->second.hotX, y + it->second.hotY);
  }
  Form* form_;
  std::map<std::string, Decoded> frames_;
};

// An item, pet or skill slot: a custom-drawn square of an icon's size, or
// such a square that draws its own picture (a type above 3).
bool IsSlot(const Component* c) {
  return (c->Type == kComponentCustom || c->Type > kComponentCustom) && std::abs(c->width - c->height) <= 2 &&
         c->width >= 28 && c->width <= 40;
}

// Every edit field and every slot of every form lies in a well a player
// can see while it is empty: a frame or a face of another colour round a
// face that is drawn (not the world shining through), on all four sides.
TEST_F(SampleForms, EveryFieldAndSlotLiesInAVisibleWell) {
  // The bar's notice icons are no slots: hidden until their notice comes, drawn by it.
  const std::set<std::string> notices = {"miyutishi", "youjiantishi", "haoyou", "guanggao", "chongwu", "liqi", "qunliao"};
  int fields = 0, slots = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    FormPicture picture(f);
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      const bool field = c->Type == kComponentEdit;
      if (!field && (!IsSlot(c) || (std::strcmp(f->name, "Main1") == 0 && notices.count(c->name)))) continue;
      (field ? fields : slots)++;
      const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
      // The face inside, a few pixels in from the left edge (a wide field's
      // middle may hold a word of the picture).
      const int face = picture.At(c->x + std::min(4, c->width / 2), cy, k);
      // Each side, from 2 pixels inside its edge to 4 outside: another colour than the face's.
      auto framed = [&](int x0, int y0, int dx, int dy) {
        for (int d = -2; d <= 4; ++d) {
          const int p = picture.At(x0 + dx * d, y0 + dy * d, k);
          if (p >= 0 && p != face) return true;
        }
        return false;
      };
      const bool well = face >= 0 && framed(c->x, cy, -1, 0) && framed(c->x + c->width - 1, cy, 1, 0) &&
                        framed(cx, c->y, 0, -1) && framed(cx, c->y + c->height - 1, 0, 1);
      EXPECT_TRUE(well) << f->name << "/" << c->name << " " << BoxOf(c).Text() << (field ? " (field)" : " (slot)")
                        << " lies in no well: face " << face;
    }
  }
  EXPECT_GT(fields, 80);
  EXPECT_GT(slots, 1000);
}

// Whether a picture carries a word: strokes of a light ink, each with a
// darker pixel at its right or below (its shade or the face), as the sample
// draws a word on a face.
bool CarriesAWord(const Decoded& d) {
  auto luma = [&](int x, int y) {
    const int c = d.At(x, y);
    return c < 0 ? -1 : 3 * (((c >> 11) & 31) << 3) + 6 * (((c >> 5) & 63) << 2) + ((c & 31) << 3);
  };
  int strokes = 0;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      const int l = luma(x, y);
      if (l < 2000) continue;
      const int below = std::max({luma(x + 1, y) < 0 ? 0 : l - luma(x + 1, y), luma(x, y + 1) < 0 ? 0 : l - luma(x, y + 1)});
      strokes += below > 900;
    }
  return strokes >= 8;
}

// Every button tells what it does. A button with a face of its own and no
// caption (the HUD's window buttons, the mail icon) carries its word in that
// face and gives its tip; the toolkit's plain faces, check boxes, scroll
// and slider parts and the rows their windows write on are no such faces.
// The page tabs of a window read each its own page's name; strengthening's
// attribute buttons, whose window draws their faces over them (frame 2 for
// the chosen one, else frame 0), carry their words in both frames.
TEST_F(SampleForms, EveryButtonCarriesItsWordAndEveryPageTabItsOwn) {
  const std::set<std::string> controls = {"BT_AUTO_BOX.spr",     "SETTINGS_TRACK.spr", "SETTINGS_THUMB.spr",
                                          "AUTO_GLIDE.spr",      "LOGIN_CHAR_ROW.spr", "MB_MAP_XUANZHONG.spr",
                                          "BT_MODE_COUNTRY.spr"};
  int faces = 0, tabGroups = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    std::map<std::string, std::map<std::string, std::string>> tabs;  // "page?b" -> caption -> name
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      if (c->Type != kComponentButton) continue;
      const std::string name = c->name;
      if (!*c->Caption() && c->SprName && *c->SprName && std::strncmp(c->SprName, "UI_", 3) != 0 &&
          !controls.count(c->SprName)) {
        ++faces;
        EXPECT_TRUE(CarriesAWord(Decode(c->SprName))) << f->name << "/" << name << ": its face " << c->SprName
                                                      << " carries no word";
        EXPECT_TRUE(c->hint && *c->hint) << f->name << "/" << name << " gives no tip";
      }
      // A page tab: "page", its number, a letter.
      if (name.size() > 5 && name.compare(0, 4, "page") == 0 && std::isalpha(static_cast<unsigned char>(name.back())) &&
          std::all_of(name.begin() + 4, name.end() - 1, [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
        auto& group = tabs[std::string("page?") + name.back()];
        const auto [at, fresh] = group.emplace(c->Caption(), name);
        EXPECT_TRUE(fresh) << f->name << ": the tabs " << at->second << " and " << name << " both read \"" << c->Caption()
                           << "\"";
      }
    }
    for (const auto& [letter, group] : tabs) tabGroups += group.size() > 1;
  }
  EXPECT_GT(faces, 10);
  EXPECT_GT(tabGroups, 20);
  Form* qh = ui_->GetForm("cwqh");
  ASSERT_NE(qh, nullptr);
  for (int n = 1; n <= 6; ++n) {
    const Component* mode = qh->GetComponent(("mode" + std::to_string(n)).c_str());
    ASSERT_NE(mode, nullptr) << n;
    for (int frame : {0, 2})
      EXPECT_TRUE(CarriesAWord(Decode(mode->SprName, frame))) << "cwqh/" << mode->name << " frame " << frame << " of "
                                                              << (mode->SprName ? mode->SprName : "(no face)");
  }
}

// A window is closed by one "x": no window with a bag panel carries two
// close buttons (the bag panel's and the window's own on the trade window),
// and the one it has sits at the top-right corner of the window's picture.
TEST_F(SampleForms, EveryWindowWithABagPanelHasOneCloseAtItsCorner) {
  int windows = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    if (!f->GetComponent("bpage1a") && std::strcmp(f->name, "suicong") && std::strcmp(f->name, "order")) continue;
    ++windows;
    std::vector<const Component*> closes;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      if (c->Type == kComponentButton && (!std::strcmp(c->Caption(), "x") || !std::strcmp(c->Caption(), "X")))
        closes.push_back(c);
    }
    EXPECT_LE(closes.size(), 1u) << f->name << " has " << closes.size() << " close buttons";
  }
  EXPECT_GE(windows, 20);
  // The windows that open wider than their close button's side.
  for (const char* name : {"Trade", "suicong"}) {
    Form* f = ui_->GetForm(name);
    ASSERT_NE(f, nullptr) << name;
    const Component* close = f->GetComponent("close");
    ASSERT_NE(close, nullptr) << name;
    Box window{};
    ASSERT_TRUE(PictureAt(f->sprName, 0, 0, &window)) << name;
    EXPECT_TRUE(close->x + close->width >= window.x1 - 24 && close->y <= 8)
        << name << "/close " << BoxOf(close).Text() << " is not at the corner of " << window.Text();
  }
}

// The ranking window marks the chosen list by drawing "MB_TASK_LINE.spr"
// from 2 pixels below its button's corner, over the button: the mark
// leaves the button's caption (its list's name) in sight.
TEST_F(SampleForms, TheChosenRankingListKeepsItsName) {
  Form* f = ui_->GetForm("order");
  ASSERT_NE(f, nullptr);
  const Component* first = f->GetComponent("order1");
  ASSERT_NE(first, nullptr);
  // The longest list name, centred as the button draws it.
  const int w = static_cast<int>(std::strlen("弓箭手等级榜")) * 6;
  const Box text{first->x + first->width / 2 - w / 2, first->y + first->height / 2 - 6,
                 first->x + first->width / 2 - w / 2 + w, first->y + first->height / 2 + 6};
  int covered = 0;
  for (int y = text.y0; y < text.y1; ++y)
    for (int x = text.x0; x < text.x1; ++x) covered += PixelOf("MB_TASK_LINE.spr", x - first->x, y - first->y - 2) >= 0;
  EXPECT_EQ(covered, 0) << "the mark covers the name " << text.Text() << " of " << first->name;
}

// The login stage shows the tip "login_welcome" at the screen's centre
// when the data has one: nothing is drawn over the line list or the
// character list.
TEST_F(SampleForms, NothingStandsOverTheLineAndCharacterLists) {
  ASSERT_TRUE(SpriteTipTable::Instance()->LoadTable("data\\spritetip\\spritetip.txt"));
  const SpriteTipTable::Entry* tip = SpriteTipTable::Instance()->Find("login_welcome");
  Box drawn{};
  if (tip) {
    Sprite* s = LoadSprite(tip->spriteFile.c_str(), true);
    if (!s) s = LoadSprite(("data\\" + tip->spriteFile).c_str(), true);
    ASSERT_NE(s, nullptr) << tip->spriteFile;
    const SpriteFrame* fr = s->frames[0];
    drawn = {400 - fr->hotX, 300 - fr->hotY, 400 - fr->hotX + fr->width, 300 - fr->hotY + fr->height};
    FreeSprite(s);
  }
  for (const char* name : {"fwq", "chooseCharacter"}) {
    Form* f = ui_->GetForm(name);
    ASSERT_NE(f, nullptr) << name;
    Box list{};
    ASSERT_TRUE(PictureAt(f->sprName, f->x, f->y, &list)) << name;
    EXPECT_FALSE(tip && list.Meets(drawn)) << "the login tip " << drawn.Text() << " stands over " << name << " "
                                           << list.Text();
  }
  SpriteTipTable::Free();
}

// The pet window shows the pet's numbers with their names: every value
// its attribute page writes has a text beside it (left of it, or a column
// heading above its column), and the window holds every part the pet
// window uses.
TEST_F(SampleForms, ThePetWindowLabelsItsNumbers) {
  Form* f = ui_->GetForm("suicong");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> parts = {"canzhan", "xiuxi", "fangsheng", "fuhuo", "rename", "pack", "name", "xiedailvl",
                                    "title", "cwbangding", "shiwu", "jiacheng", "cwexptiao", "zhongchengdu", "dasuo",
                                    "petshow", "close", "gua", "shuxing", "cwitem", "auto", "pointyes", "pointno",
                                    "zhuzizhi", "gbshuxing"};
  for (int n = 1; n <= 14; ++n) parts.push_back("name" + std::to_string(n));
  for (int n = 1; n <= 9; ++n) parts.push_back("Skill" + std::to_string(n));
  for (int n = 1; n <= 5; ++n) {
    parts.push_back("add" + std::to_string(n));
    parts.push_back("sub" + std::to_string(n));
    parts.push_back("page" + std::to_string(n) + "b");
  }
  for (int n = 1; n <= 8; ++n) parts.push_back("top" + std::to_string(n));
  // The values of the attribute page.
  std::vector<std::string> values = {"lvl", "change", "hp", "mp", "atkw", "atkn", "defw", "defn", "apn", "dwp", "wsgj",
                                     "yyatk", "yydef", "str", "wis", "ing", "dex", "con", "point", "chengzhang", "age",
                                     "xuemai", "guaxiang", "baby", "evolutiontime", "fushentype", "fushenpow",
                                     "fushenzhi", "shiwu", "jiacheng"};
  for (const char* a : {"tz", "js", "wg", "fg", "hj", "fk", "mz", "sb"})
    for (const char* column : {"zz", "jj", "qh"}) values.push_back(std::string(a) + column);
  for (const std::string& v : values) parts.push_back(v);
  for (const std::string& p : parts) EXPECT_NE(f->GetComponent(p.c_str()), nullptr) << "suicong/" << p;
  for (const std::string& v : values) {
    const Component* s = f->GetComponent(v.c_str());
    if (!s) continue;
    bool labelled = false;
    for (int j = 0; j < f->ComponentCount() && !labelled; ++j) {
      const Component* t = f->ComponentAt(j);
      if (t == s || t->Type != kComponentStatic || !*t->Caption()) continue;
      const Box l = BoxOf(t);
      const bool left = l.x1 <= s->x && l.x1 >= s->x - 12 && l.y1 > s->y && l.y0 < s->y + s->height;
      // A heading over a column: above it, the column's left edges within a few pixels.
      const bool above = l.y1 <= s->y && std::abs(l.x0 - s->x) <= 4;
      labelled = left || above;
    }
    EXPECT_TRUE(labelled) << "suicong/" << v << " " << BoxOf(s).Text() << " has no label";
  }
}

// The basic auto-play window as its player reads it: on each page a title
// at the top and the page's own name where its hidden tab stands, every
// component the window binds, the six combination slots each with its
// delay field right under it, every slot in a well, every slider on a
// drawn track and every edit field in a box. The status strip keeps clear of
// the target frame in every layout.
TEST_F(SampleForms, TheAutoPlayWindowShowsEveryPartItsPagesBindAndTheStripKeepsClearOfTheTargetFrame) {
  std::vector<std::string> player = {"close", "bt1", "bt2", "start", "cancel", "red", "blue", "z1", "y1", "glide1",
                                     "barlong1", "z2", "y2", "glide2", "barlong2", "hp", "mp", "rest1", "rest2", "rest3",
                                     "choose1", "choose2", "goods", "msg", "btn22", "btn2"};
  for (int n = 0; n < 6; ++n) player.push_back("skill" + std::to_string(n)), player.push_back("time" + std::to_string(n));
  for (int n = 0; n <= 4; ++n) player.push_back("auto" + std::to_string(n));
  for (int n = 1; n <= 3; ++n) player.push_back("mode" + std::to_string(n));
  std::vector<std::string> pet = {"close", "bt2", "bt1", "start", "cancel", "btn12", "btn1", "auto1", "auto2", "goods",
                                  "goods1", "skill", "hp", "mp", "z", "y", "glide", "barlong", "z1", "y1", "glide1",
                                  "barlong1"};
  for (int n = 1; n <= 3; ++n) pet.push_back("choose" + std::to_string(n)), pet.push_back("mode" + std::to_string(n));
  for (int n = 1; n <= 5; ++n) pet.push_back("color" + std::to_string(n));
  const struct {
    const char* form;
    const std::vector<std::string>* names;
    const char* hiddenTab;  // the tab of the page itself, hidden while it shows
  } kPages[] = {{"auto", &player, "btn22"}, {"autocw", &pet, "btn12"}};
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.form);
    Form* f = ui_->GetForm(page.form);
    ASSERT_NE(f, nullptr);
    for (const std::string& name : *page.names) EXPECT_NE(f->GetComponent(name.c_str()), nullptr) << name;
    // A title in the top band, left of "x".
    const Component* close = f->GetComponent("close");
    ASSERT_NE(close, nullptr);
    bool titled = false;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* t = f->ComponentAt(k);
      titled |= t->Type == kComponentStatic && *t->Caption() && CaptionBox(t).y1 <= 24 && CaptionBox(t).x1 < close->x;
    }
    EXPECT_TRUE(titled) << "no title";
    // The page's own name where its tab stands, as the tab says it.
    const Component* tab = f->GetComponent(page.hiddenTab);
    ASSERT_NE(tab, nullptr);
    bool named = false;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* t = f->ComponentAt(k);
      named |= t->Type == kComponentStatic && t->x == tab->x && t->y == tab->y && std::strcmp(t->Caption(), tab->Caption()) == 0;
    }
    EXPECT_TRUE(named) << "the page's tab \"" << tab->Caption() << "\" is not written where it stands";
    // Every slot lies in a well, every slider track on a picture: a static
    // picture drawn before it that holds it (it takes no mouse).
    auto underlaid = [&](const Component* c) {
      const Box b{c->x, c->y, c->x + c->width, c->y + c->height};
      for (int k = 0; k < f->ComponentCount() && f->ComponentAt(k) != c; ++k) {
        const Component* w = f->ComponentAt(k);
        Box p{};
        if (w->Type == kComponentStatic && PictureAt(w->SprName, w->x, w->y, &p) && p.Holds(b)) return true;
      }
      return false;
    };
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      const bool slot = c->Type == kComponentCustom && c->width == 32 && c->height == 32;
      const bool track = std::strncmp(c->name, "barlong", 7) == 0;
      if (slot || track || c->Type == kComponentEdit) {
        EXPECT_TRUE(underlaid(c)) << c->name << " is drawn on nothing";
      }
    }
  }
  // Each delay field right under its combination slot, as wide as it.
  Form* a = ui_->GetForm("auto");
  for (int n = 0; n < 6; ++n) {
    const Component* slot = a->GetComponent(("skill" + std::to_string(n)).c_str());
    const Component* delay = a->GetComponent(("time" + std::to_string(n)).c_str());
    ASSERT_TRUE(slot && delay) << n;
    EXPECT_EQ(delay->x, slot->x) << n;
    EXPECT_EQ(delay->width, slot->width) << n;
    EXPECT_GE(delay->y, slot->y + slot->height) << n;
    EXPECT_LE(delay->y, slot->y + slot->height + 6) << n;
  }

  // The status strip and the target frame, with all their parts, never meet.
  auto extent = [&](Form* f) {
    Box e{f->x, f->y, f->x, f->y};
    Box p{};
    if (PictureAt(f->sprName, f->x, f->y, &p)) e = p;
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      e.x0 = std::min(e.x0, f->x + c->x), e.y0 = std::min(e.y0, f->y + c->y);
      e.x1 = std::max(e.x1, f->x + c->x + c->width), e.y1 = std::max(e.y1, f->y + c->y + c->height);
    }
    return e;
  };
  Form* strip = ui_->GetForm("guaji");
  Form* target = ui_->GetForm("monster");
  ASSERT_TRUE(strip && target);
  for (int layout : {1, 2, 0, 1}) {
    ui_->SetResolution(layout);
    EXPECT_FALSE(extent(strip).Meets(extent(target)))
        << "layout " << layout << ": the strip " << extent(strip).Text() << " meets the target frame " << extent(target).Text();
  }
}

// A dead hero may meet the team invitation ("tishikuang") and, reviving on
// the spot, the price question (the message box) and the game menu
// ("syetem"): the death box ("siwangmsg") lies beside each of them, so
// none hides its buttons.
TEST_F(SampleForms, TheDeathBoxLiesBesideTheBoxesThatComeWithDeath) {
  Form* death = ui_->GetForm("siwangmsg");
  ASSERT_NE(death, nullptr);
  Box box{};
  ASSERT_TRUE(PictureAt(death->sprName, death->x, death->y, &box));
  for (const char* name : {"tishikuang", "messagebox", "syetem"}) {
    Form* other = ui_->GetForm(name);
    ASSERT_NE(other, nullptr) << name;
    Box b{};
    ASSERT_TRUE(PictureAt(other->sprName, other->x, other->y, &b)) << name;
    EXPECT_FALSE(box.Meets(b)) << "the death box " << box.Text() << " meets " << name << " " << b.Text();
  }
}

// A popup menu's picture is as large as its column of entries (the team's
// member menu stood 250 pixels wider, over the loot rules' place), with at
// most a few pixels to spare right of and below them.
TEST_F(SampleForms, EveryPopupMenuIsAsLargeAsItsEntries) {
  const struct {
    const char* form;
    std::vector<const char*> entries;
  } menus[] = {
      {"pop2", {"leave", "my", "trade", "kick", "frider", "exit", "assign", "leader"}},
      {"familyMenu", {"master", "sideMaster", "oldMan", "member", "driveAway", "close"}},
      {"SlaveMenu", {"Mode1", "Mode2", "Mode3", "Mode4"}},
  };
  for (const auto& menu : menus) {
    Form* f = ui_->GetForm(menu.form);
    ASSERT_NE(f, nullptr) << menu.form;
    Box picture{};
    ASSERT_TRUE(PictureAt(f->sprName, 0, 0, &picture)) << menu.form;
    Box entries{1 << 20, 1 << 20, 0, 0};
    for (const char* name : menu.entries) {
      const Component* c = f->GetComponent(name);
      ASSERT_NE(c, nullptr) << menu.form << "/" << name;
      const Box b = BoxOf(c);
      entries = {std::min(entries.x0, b.x0), std::min(entries.y0, b.y0), std::max(entries.x1, b.x1),
                 std::max(entries.y1, b.y1)};
    }
    EXPECT_TRUE(picture.Holds(entries)) << menu.form << " " << picture.Text() << " leaves out its entries " << entries.Text();
    EXPECT_LE(picture.x1 - entries.x1, 8) << menu.form << " " << picture.Text() << " is wider than its entries "
                                          << entries.Text();
    EXPECT_LE(picture.y1 - entries.y1, 8) << menu.form << " " << picture.Text() << " is taller than its entries "
                                          << entries.Text();
  }
}

// A radio's group draws its mark (14 pixels square) at the radio's top-left
// corner: no text of the window lies under it, the radio's own caption
// neither (the teleport records' scroll kinds read "卷轴" under their marks).
TEST_F(SampleForms, NoTextLiesUnderARadiosMark) {
  const std::pair<const char*, const char*> radios[] = {
      {"yinlu", "yl1"},   {"yinlu", "yl2"},   {"jieyi", "xs1"},  {"jieyi", "xs2"},
      {"paimai", "radio0"}, {"paimai", "radio1"}, {"paimai", "mode0"}, {"paimai", "mode1"},
  };
  for (const auto& [form, name] : radios) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr) << form;
    const Component* radio = f->GetComponent(name);
    ASSERT_NE(radio, nullptr) << form << "/" << name;
    const Box mark{radio->x, radio->y, radio->x + 14, radio->y + 14};
    for (int k = 0; k < f->ComponentCount(); ++k) {
      const Component* c = f->ComponentAt(k);
      if (!*c->Caption() || c->Type == kComponentEdit) continue;
      EXPECT_FALSE(CaptionBox(c).Meets(mark)) << form << ": \"" << c->Caption() << "\" of " << c->name << " "
                                              << CaptionBox(c).Text() << " lies under the mark of " << name << " "
                                              << mark.Text();
    }
  }
}

}  // namespace

// The map frame's auction button blinks by drawing its picture's frames over
// the whole button, its caption with it: both frames carry the word in a
// light ink on their face, so the button says what it opens, lit or not.
TEST_F(SampleForms, TheAuctionBlinkCarriesItsWordInBothFrames) {
  Form* f = ui_->GetForm("map");
  ASSERT_NE(f, nullptr);
  const Component* pai = f->GetComponent("pai");
  ASSERT_NE(pai, nullptr);
  ASSERT_TRUE(pai->SprName && *pai->SprName);
  for (int frame = 0; frame < 2; ++frame) {
    bool light = false;
    for (int y = 2; y < pai->height - 2 && !light; ++y)
      for (int x = 2; x < pai->width - 2 && !light; ++x) {
        const int c = PixelOf(pai->SprName, x, y, frame);
        light = c >= 0 && (c >> 11) > 26 && ((c >> 5) & 63) > 54 && (c & 31) > 24;
      }
    EXPECT_TRUE(light) << "frame " << frame << " of " << pai->SprName << " carries no word";
  }
}

// Every form of the sample as it opens, drawn with the game's fonts: each
// text lies in the window's picture, and no two texts of a window stand on
// each other (of two faces at one place, one shows).
TEST_F(SampleForms, EveryTextStaysInItsWindowAndOffTheOthers) {
  rendertest::UseTable(rendertest::Fmt::k565);
  rendertest::Screen screen(1024, 768);
  sampleworld::GameFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  int texts = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    texts += static_cast<int>(sampleworld::DrawnTexts(f).size());
    for (const std::string& fault : sampleworld::TextFaults(f, true, false)) ADD_FAILURE() << fault;
  }
  EXPECT_GT(texts, 1000) << "the forms' texts were not drawn";
}

// At 800x600 every window opens above the HUD's bar ("Main1"), where the
// bar's buttons and the skill slots stay in reach; only the chat's own
// panels, which the bar leaves room for at the left, and the forms of the
// bar itself stand there.
TEST_F(SampleForms, EveryWindowOpensAboveTheHudBar) {
  ui_->SetResolution(1);
  Form* bar = ui_->GetForm("Main1");
  ASSERT_NE(bar, nullptr);
  Box hud{};
  ASSERT_TRUE(PictureAt(bar->sprName, bar->x, bar->y, &hud));
  int windows = 0;
  for (int i = 0; i < ui_->FormCount(); ++i) {
    Form* f = ui_->FormAt(i);
    Box b{};
    if (f == bar || !PictureAt(f->sprName, f->x, f->y, &b)) continue;
    ++windows;
    EXPECT_FALSE(b.Meets(hud)) << f->name << " " << b.Text() << " stands on the HUD bar " << hud.Text();
  }
  EXPECT_GT(windows, 50);
}

// At 800x600 a purchase's line in the centre log (the bar's "sysmsg",
// centred on the screen) comes below the mall's buttons and its advert,
// not over them.
TEST_F(SampleForms, TheMallsButtonsStayClearOfTheCentreLog) {
  ui_->SetResolution(1);
  Form* bar = ui_->GetForm("Main1");
  Form* mall = ui_->GetForm("shangcheng");
  ASSERT_TRUE(bar && mall);
  const Component* log = bar->GetComponent("sysmsg");
  ASSERT_NE(log, nullptr);
  const int logX = (800 - log->width) / 2, logY = bar->y + log->y;
  const Box band{logX, logY, logX + log->width, logY + log->height};
  int buttons = 0;
  for (int k = 0; k < mall->ComponentCount(); ++k) {
    const Component* c = mall->ComponentAt(k);
    if (c->Type != kComponentButton && std::strcmp(c->name, "guanggao") != 0) continue;
    buttons += c->Type == kComponentButton;
    const Box b{mall->x + c->x, mall->y + c->y, mall->x + c->x + c->width, mall->y + c->y + c->height};
    EXPECT_FALSE(b.Meets(band)) << "shangcheng/" << c->name << " " << b.Text() << " lies under the centre log "
                                << band.Text();
  }
  EXPECT_GT(buttons, 30);
}

// A caption in "Interface.IFP" ends at its first blank or tab: no caption of
// the sample holds one, so none loses its end ("支付宝 30元" showed
// "支付宝").
TEST_F(SampleForms, NoCaptionHoldsABlank) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile("Data\\Interface.IFP", &length, false);
  ASSERT_NE(data, nullptr);
  const std::string text(reinterpret_cast<const char*>(data), length);
  FreeFileData(data);
  int captions = 0;
  for (size_t at = 0; (at = text.find("\nCaption=", at)) != std::string::npos; ++at) {
    const size_t end = text.find_first_of("\r\n", at + 1);
    const std::string value = text.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
    ++captions;
    EXPECT_EQ(value.find_first_of(" \t"), std::string::npos) << "Caption=" << value;
  }
  EXPECT_GT(captions, 1000);
}
