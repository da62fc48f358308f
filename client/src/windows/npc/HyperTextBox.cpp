/*
 * Cuts a text with inline links into segments, stacks them in a column and draws the part that the
 * view shows. Parse makes the segments, AddSegment splits a link's body by its kind, and Layout
 * gives them rectangles in content coordinates, which Draw, HitTest and HitIndex relate to the
 * screen through viewTop_. The width must be known before Parse, because it decides how the text
 * wraps and so how high the segments are. Parse appends, so a box that gets a new text needs Clear
 * first. Draw also narrows the rectangles of kinds 13 and 99 to their text, so later hit tests
 * depend on it.
 */
#include "client/src/windows/npc/HyperTextBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/data/QuestList.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/MapList.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/npc/QuestIndex.h"

namespace {
// Limits of one text with links: a plain run, a link's body, the part after
// its kind, a marker name with its ">".
constexpr size_t kPlainRun = 2047, kLinkBody = 1023, kWord = 999, kMarkerName = 49;
// Pixels between the two cells of a row, and also below a row or a text segment.
constexpr int kCellGap = 4;

// Copies exactly n bytes without looking for a terminator, so n must not exceed the source. The
// copy is made with new[] and released by HyperTextSegment::Free.
char* Dup(const char* text, size_t n) {
  char* s = new char[n + 1];
  std::memcpy(s, text, n);
  s[n] = 0;
  return s;
}
char* Dup(const char* text) { return Dup(text, std::strlen(text)); }

// Replaces every occurrence of a pattern by one byte, in place.
void Collapse(std::string& text, const char* pattern, char byte) {
  size_t n = std::strlen(pattern);
  // The search goes on one past the byte just written, so a replacement is not matched again.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
    text.replace(at, n, 1, byte);
}

void CellSize(int* w, int* h) {
  SpriteHandle cell("BT_NPC_ITEM.spr", false);
  SpriteResource* s = cell.Get();
  *w = s && s->GetFrameCount() > 0 ? s->GetFrameWidth(0) : 0;
  *h = s && s->GetFrameCount() > 0 ? s->GetFrameHeight(0) : 0;
  // A missing or empty sprite still gives a cell of 36 by 36, so item rows keep a height and can
  // be hit.
  if (*w <= 0 || *h <= 0) *w = 36, *h = 36;
}

// A measured height of 0 counts as one line, so that the segment still takes up room. The text
// goes in as an argument of "%s", so a percent sign in it is not read as a format.
int TextHeight(Font* font, int width, const char* text) {
  if (!font) return 16;
  int h = MeasureTextHeight(font, width, "%s", text);
  return h > 0 ? h : FontLineHeight(font);
}
}  // namespace

// Other characters are skipped while the digits are gathered: "Wolf 3/10" compares 3 with 10 and
// is incomplete, "12/10" is complete. A text without a slash leaves needDigits at 0 and counts as
// complete.
bool IsProgressComplete(const char* text) {
  if (!text) return true;
  const char* slash = std::strchr(text, '/');
  int have = 0, need = 0, haveDigits = 0, needDigits = 0;
  for (const char* p = text; *p && p != slash; ++p)
    if (*p >= '0' && *p <= '9' && haveDigits < 3) have = have * 10 + (*p - '0'), ++haveDigits;
  if (slash)
    for (const char* p = slash + 1; *p; ++p)
      if (*p >= '0' && *p <= '9' && needDigits < 3) need = need * 10 + (*p - '0'), ++needDigits;
  return haveDigits == 0 || needDigits == 0 || have >= need;
}

// Frees the strings only; the segment itself is deleted by Clear. The pointers are nulled, so a
// second call finds nothing to delete.
void HyperTextSegment::Free() {
  delete[] text;
  delete[] markerName;
  text = markerName = nullptr;
}

// The component is only pointed to, and its size is copied into the view here, so a later resize
// needs SetView. The default colour is made only when g_pixelOps exists; before that it stays 0.
HyperTextBox* HyperTextBox::Create(Component* component, bool middleFont, uint16_t colour) {
  auto* box = new HyperTextBox();
  box->component_ = component;
  box->font_ = middleFont ? g_middleFont : g_smallFont;
  box->colour_ = colour ? colour : (g_pixelOps ? MakeColor(240, 210, 180) : 0);
  if (component) box->SetView(component->width, component->height);
  return box;
}

void HyperTextBox::Free(HyperTextBox* box) {
  if (!box) return;
  box->Clear();
  delete box;
}

// The scroll offset is kept, so showing a new text from its beginning takes a SetTop(0) as well.
void HyperTextBox::Clear() {
  for (HyperTextSegment* s : segments_) {
    s->Free();
    delete s;
  }
  segments_.clear();
  contentBottom_ = 0;
}

// Keeps viewTop_, so a resize does not move the text. Nothing is laid out again here: after a
// change of width the old line heights stand until Layout runs.
void HyperTextBox::SetView(int width, int height) {
  viewLeft_ = 0;
  viewRight_ = width;
  viewBottom_ = viewTop_ + height;
}

void HyperTextBox::SetTop(int offset) {
  // The height is the difference of the two edges, so it must be read before viewTop_ changes.
  int h = viewHeight();
  viewTop_ = offset;
  viewBottom_ = offset + h;
}

void HyperTextBox::OnScroll(int position, void* user) {
  if (user) static_cast<HyperTextBox*>(user)->SetTop(position);
}

void HyperTextBox::SyncScrollBar(ScrollBar* bar) const {
  if (!bar) return;
  // The bar scrolls this box from here on: setting its range may move it,
  // and it must not call a box it scrolled before (that one may be freed).
  bar->changeCallback = OnScroll, bar->changeUser = const_cast<HyperTextBox*>(this);
  // Content 500 high in a view of 200 gives a range of 300, the offset at which the last row meets
  // the bottom edge. The value is negative when the text is shorter than the view.
  bar->SetMax(contentBottom_ - viewHeight());
}

// Fields that a body does not supply keep their zeros. Kinds without a case of their own keep the
// body as text; for the quest kinds 8 to 11 that is still a number, which Layout turns into a
// title.
void HyperTextBox::AddSegment(int kind, const char* body) {
  auto* s = new HyperTextSegment();
  s->kind = kind;
  std::string word(body);
  switch (kind) {
    case 1: {
      int id = 0, count = 0;
      // "5021_3" gives item 5021 and count 3; "5021" alone leaves the count at 0, and DrawItemCell
      // then prints no number.
      std::sscanf(body, "%d_%d", &id, &count);
      s->itemId = id, s->extra = count;
      break;
    }
    case 12: {
      // "Harbour<3_120_88>" gives the text "Harbour" and the place 3, 120, 88. Without a "<" the
      // whole word is the text and the place stays zero.
      size_t lt = word.find('<');
      s->text = Dup(word.substr(0, lt).c_str());
      if (lt != std::string::npos) std::sscanf(word.c_str() + lt + 1, "%d_%d_%d", &s->place[0], &s->place[1], &s->place[2]);
      break;
    }
    case 13: {
      // "Wolf0/5<2_wolf01>" gives the text "Wolf0/5", marker kind 2 and the name "wolf01". The
      // name is cut to its limit before the closing ">" is dropped, so the limit counts that sign
      // too.
      size_t lt = word.find('<');
      s->text = Dup(word.substr(0, lt).c_str());
      if (lt != std::string::npos) {
        const char* rest = word.c_str() + lt + 1;
        s->markerKind = std::atoi(rest);
        const char* name = std::strchr(rest, '_');
        std::string n = name ? name + 1 : "";
        if (n.size() > kMarkerName) n.resize(kMarkerName);
        if (n.size() >= 2 && n.back() == '>') n.pop_back();
        s->markerName = Dup(n.c_str());
      }
      break;
    }
    case 99: {
      // "12_Sword" gives the number 12 and the text "Sword"; without an underscore the text is
      // empty.
      s->extra = std::atoi(body);
      const char* us = std::strchr(body, '_');
      s->text = Dup(us ? us + 1 : "");
      break;
    }
    default:
      s->text = Dup(body);
  }
  segments_.push_back(s);
}

void HyperTextBox::Parse(const char* source) {
  std::string text = source ? source : "";
  // The source may spell these bytes out: the five characters \x001 become one byte of value 1.
  // This comes before the cutting, so the length limits count the collapsed text.
  Collapse(text, "\\x001", '\x01');
  Collapse(text, "\\n", '\n');
  auto plain = [this](const std::string& run) {
    if (run.empty()) return;
    auto* s = new HyperTextSegment();
    s->text = Dup(run.c_str(), std::min(run.size(), kPlainRun));
    segments_.push_back(s);
  };
  size_t open = text.find("/*");
  if (open == std::string::npos) {
    // Without links there is no limit on the one plain segment.
    auto* s = new HyperTextSegment();
    s->text = Dup(text.c_str(), text.size());
    segments_.push_back(s);
    Layout();
    return;
  }
  size_t from = 0;
  while (open != std::string::npos) {
    // An empty run makes no segment, so two links side by side get no blank row between them.
    plain(text.substr(from, open - from));
    size_t close = text.find("*/", open + 2);
    if (close == std::string::npos) return;  // unfinished link: the parse ends without a layout
    std::string body = text.substr(open + 2, std::min(close - open - 2, kLinkBody));
    int kind = 0;
    char word[kWord + 1] = {};
    const char* b = body.c_str();
    char* end = nullptr;
    long k = std::strtol(b, &end, 10);
    if (end != b) {
      kind = static_cast<int>(k);
      if (*end == '_') {
        const char* w = end + 1;
        size_t n = 0;
        while (w[n] && n < kWord && w[n] != ' ' && w[n] != '\t' && w[n] != '\n' && w[n] != '\r') ++n;
        std::memcpy(word, w, n);
      }
    }
    AddSegment(kind, word);
    from = close + 2;
    open = text.find("/*", from);
  }
  plain(text.substr(from));
  Layout();
}

void HyperTextBox::Layout() {
  int width = viewWidth(), iw = 0, ih = 0;
  CellSize(&iw, &ih);
  int y = 0;
  // True while one cell stands in the current row and y has not moved past it yet. With cells of
  // 36 by 36 the first spans x 0 to 36, the second 40 to 76, and the next row begins 40 lower.
  bool halfRow = false;
  for (HyperTextSegment* s : segments_) {
    if (s->kind == 1) {
      if (!halfRow) {
        s->left = 0, s->right = iw, s->top = y, s->bottom = y + ih;
        halfRow = true;
      } else {
        s->left = iw + kCellGap, s->right = 2 * iw + kCellGap, s->top = y, s->bottom = y + ih;
        y += ih + kCellGap;
        halfRow = false;
      }
      continue;
    }
    // Text after an odd number of cells must begin below the half-filled row, not beside it.
    if (halfRow) y += ih + kCellGap, halfRow = false;
    char label[1200];
    // The text of these kinds is a quest number only until this pass replaces it by the title, so
    // the branch works on freshly parsed segments.
    if (s->kind >= 8 && s->kind <= 11) {
      int id = 0, ring = 0;
      if (s->kind == 10)
        std::sscanf(s->text, "%d_%d", &id, &ring);
      else
        id = std::atoi(s->text);
      const QuestRecord* q = QuestIndex::FindQuest(static_cast<uint32_t>(id));
      if (!q) {
        contentBottom_ = y;  // the layout stops at a quest it does not know
        return;
      }
      const char* name = q->title ? q->title : "";
      if (s->kind == 10) {
        // The ring is held to 0 to 15 so that it fits beside the id in one number: quest 100 with
        // ring 5 gives 1605, and division by 16 yields both again.
        ring &= 15;
        std::snprintf(label, sizeof label, "【%s】[%d]", name, ring);
        s->extra = static_cast<int32_t>(q->id) * 16 + ring;
      } else {
        std::snprintf(label, sizeof label, "【%s】", name);
        s->extra = static_cast<int32_t>(q->id);
      }
      delete[] s->text;
      s->text = Dup(label);
    } else if (s->kind == 3 || s->kind == 4) {
      std::snprintf(label, sizeof label, "【%s】", s->text ? s->text : "");
      // The label was built from this text, so the old copy may go only now.
      delete[] s->text;
      s->text = Dup(label);
    }
    // The bottom is set after y has moved, so the gap belongs to the segment above it and stacked
    // links leave no dead strip between them.
    s->left = 0, s->right = width, s->top = y;
    y += TextHeight(font_, width, s->text ? s->text : "") + kCellGap;
    s->bottom = y;
  }
  if (halfRow) y += ih + kCellGap;
  contentBottom_ = y;
}

// Expects the point in content coordinates, with the scroll offset already added, unlike HitTest.
// With a component set, the mouse must also be over that component by the interface's reckoning,
// so something lying on top suppresses the highlight.
bool HyperTextBox::IsHovered(const HyperTextSegment* s, int x, int y) const {
  if (!s) return false;
  if (component_) {
    InterfaceManager* ui = InterfaceManager::Instance();
    if (!ui || ui->componentUnderMouse != component_) return false;
  }
  return x >= s->left && x < s->right && y >= s->top && y < s->bottom;
}

// A kind selects bit (kind & 31) of the mask. Kind 99 therefore shares bit 3 with kind 3, and
// kLinks, with all bits but 0 and 1 set, covers it.
HyperTextSegment* HyperTextBox::HitTest(int32_t mask, int x, int y) const {
  // Segments scrolled out of the view keep their rectangles, so the point is checked against the
  // view before the offset is added.
  if (x < 0 || x >= viewWidth() || y < 0 || y >= viewHeight()) return nullptr;
  int cy = y + viewTop_;
  for (HyperTextSegment* s : segments_)
    if ((mask >> (s->kind & 31) & 1) && x >= s->left && x < s->right && cy >= s->top && cy < s->bottom) return s;
  return nullptr;
}

// Counts only the segments that the mask selects: for a text followed by two item cells, a point
// on the second cell gives 2 under kItemCells. The view's bounds are not checked here, so the
// caller has to do that, for example by HitTest.
int HyperTextBox::HitIndex(int32_t mask, int x, int y) const {
  int cy = y + viewTop_, n = 0;
  for (HyperTextSegment* s : segments_) {
    if (!(mask >> (s->kind & 31) & 1)) continue;
    ++n;
    if (x >= s->left && x < s->right && cy >= s->top && cy < s->bottom) return n;
  }
  return -1;
}

void HyperTextBox::DrawItemCell(const HyperTextSegment* s, int x, int y, bool hovered) {
  const ItemTemplate* t = g_itemTemplates ? g_itemTemplates->Find(static_cast<uint16_t>(s->itemId)) : nullptr;
  if (!t) return;
  FillRectAlpha(x + 2, y + 2, 32, 32, MakeColor(0, 0, 0), 255);
  SpriteHandle cell("BT_NPC_ITEM.spr", false);
  if (SpriteResource* r = cell.Get()) r->DrawFrame(0, x, y, 256, 0);
  int frame = 0;
  int sheet = ItemTemplateTable::SheetOf(t->ItemIcon, &frame);
  SpriteHandle* sheets[] = {&g_itemTemplates->iconSheet1, &g_itemTemplates->iconSheet2, &g_itemTemplates->iconSheet3};
  if (sheet >= 1 && sheet <= 3)
    if (SpriteResource* r = sheets[sheet - 1]->Get()) r->DrawFrame(frame, x + 2, y + 2, 256, 0);
  SpriteHandle marks("XZSTATIC.spr", false);
  if (SpriteResource* r = marks.Get()) r->DrawFrame(ItemTemplate::IsJobAllowed(t) ? 6 : 2, x + 2, y + 2, 256, 0);
  if (font_) {
    if (s->extra > 1) DrawText(font_, x + 2, y + 2, 0, "\x01(0,0,0)%d", s->extra);
    Font::SetColor(font_, 255, 255, 255);
    // In a cell 36 wide this is -2, and the draw call then gets 0.
    int w = s->right - s->left - 38;
    DrawText(font_, x + 40, std::strlen(t->Name ? t->Name : "") >= 12 ? y + 4 : y + 12, w > 0 ? w : 0, "%s", t->Name ? t->Name : "");
  }
  if (hovered) {
    // Draw has clipped to the view, which would cut off a tip reaching beyond it. Draw sets its
    // clip anew for each segment, so nothing has to be put back here.
    SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    g_itemTemplates->DrawTip(static_cast<uint16_t>(s->itemId), x, y, 0, 0, 0, nullptr);
  }
}

// Where a marker link leads: the map's name and the marker's tile.
void HyperTextBox::ShowMarkerTip(const HyperTextSegment* s, int x, int y) {
  // Each lookup needs the one before it, and a null anywhere ends in no tip. FindElement fills
  // mapId; a marker at 640, 1300 is shown as (10,20).
  GuideMap* guide = GuideMap::Instance();
  int32_t mapId = 0;
  const GuideElement* marker = guide && s->markerName ? guide->FindElement(s->markerName, s->markerKind, &mapId) : nullptr;
  const MapListEntry* map = marker && g_mapList ? g_mapList->Find(mapId) : nullptr;
  if (!map || !map->dir) return;
  char tip[300];
  std::snprintf(tip, sizeof tip, "%s\n(%d,%d)", map->dir, marker->x / 64, marker->y / 64);
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  ShowItemTip(x, y, tip, 50, false);
}

void HyperTextBox::Draw(int x, int y) {
  if (!font_) return;
  int mx = 0, my = 0;
  GetInputMousePos(g_mouseDevice, &mx, &my);
  SpriteHandle icons("BT_DUIHUA_SHOW.spr", false);
  SpriteHandle search("BT3_SEARCH1.spr", false);
  // The font object is shared with other users, so both its colours are put back at the end.
  uint16_t savedColour = font_->color, savedEdge = font_->edgeColor;
  uint16_t green = MakeColor(0, 255, 0), yellow = MakeColor(247, 247, 0);
  int top = viewTop_;
  for (HyperTextSegment* s : segments_) {
    // Set again for each segment, since the end of the loop and the tips widen the clip to the
    // screen. Segments outside the view are still drawn, and this clip cuts them away.
    SetClipRect(x, y, x + viewWidth(), y + viewHeight());
    int sx = x + s->left, sy = y + s->top - top;
    bool hovered = IsHovered(s, mx - x, my - y + top);
    const char* text = s->text ? s->text : "";
    int w = s->right - s->left;
    auto icon = [&](SpriteHandle& h, int frame) {
      if (SpriteResource* r = h.Get()) {
        if (hovered)
          r->DrawFrameAdditive(frame, sx, sy, 256, 0);
        else
          r->DrawFrame(frame, sx, sy, 256, 0);
      }
    };
    auto link = [&](int frame, uint16_t normal) {
      icon(icons, frame);
      font_->color = hovered ? green : normal;
      DrawText(font_, sx + 50, sy, w - 50 > 0 ? w - 50 : 0, "%s", text);
    };
    switch (s->kind) {
      case 0:
        font_->color = colour_;
        DrawText(font_, sx, sy, w, "%s", text);
        break;
      case 1:
        DrawItemCell(s, sx, sy, hovered);
        break;
      case 2:
        icon(icons, 2);
        font_->color = hovered ? green : colour_;
        DrawText(font_, sx + 50, sy, w - 15, "%s", text);
        break;
      case 3: case 8: link(3, yellow); break;
      case 4: case 9: link(4, yellow); break;
      case 5: link(7, colour_); break;
      case 6: link(5, colour_); break;
      case 7: link(6, colour_); break;
      case 10: link(8, yellow); break;
      case 11: link(9, yellow); break;
      case 12: {
        bool here = g_character && g_character->mapIndex == s->place[0];
        if (here && hovered) {
          font_->color = MakeColor(255, 0, 0);
          DrawText(font_, sx, sy, w, "  ◆%s(本地图)◆", text);
        } else if (here) {
          font_->color = MakeColor(60, 255, 0);
          DrawText(font_, sx, sy, w, "    %s(本地图)", text);
        } else {
          font_->color = MakeColor(255, 255, 0);
          DrawText(font_, sx, sy, w, "    %s(其他地图)", text);
        }
        break;
      }
      case 13: {
        if (hovered) {
          font_->color = MakeColor(255, 0, 0);
          DrawText(font_, sx, sy, w, "  ◆%s◆", text);
          // The hover test knows only content coordinates, so a row reaching below the view could
          // still count as hovered; this keeps the tip away there.
          if (my - y < viewHeight()) ShowMarkerTip(s, mx, my);
        } else {
          font_->color = IsProgressComplete(text) ? MakeColor(0, 255, 255) : 0xFB20;
          DrawText(font_, sx, sy, w, "    %s", text);
        }
        // Shrinks the link to its drawn text, indent included, so that empty space to the right
        // stops reacting. Until the first draw the link is as wide as the view.
        s->right = s->left + MeasureTextWidth(font_, "    %s", text);
        break;
      }
      case 99: {
        if (SpriteResource* r = search.Get()) r->DrawFrame(hovered ? 1 : 0, sx, sy, 256, 0);
        font_->color = hovered ? green : colour_;
        int tw = MeasureTextWidth(font_, "%s", text);
        s->right = s->left + 16 + tw;
        DrawText(font_, sx + 16, sy, tw + 1, "%s", text);
        break;
      }
      // Kinds without a case use their own number as the icon's frame.
      default: link(s->kind, colour_); break;
    }
    SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  }
  font_->color = savedColour, font_->edgeColor = savedEdge;
}
