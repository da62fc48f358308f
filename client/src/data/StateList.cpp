/*
 * Keeps the icons of a character's active states, counts their time down and draws them with their
 * tooltips. StateList owns the icons and finds them by the id of their record, which an icon only
 * points to. No timer runs: an icon brings its remaining time up to date when its time text or
 * tooltip is asked for, by taking off the clock time since the last update. Drawing, time text and
 * tooltip share one rule for showing minutes, seconds or none.
 */
#include "client/src/data/StateList.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/render/Font.h"
#include "client/src/render/SpriteResource.h"
#include "platform/sys/clock.h"

namespace {

const char* const kResistedWords[11] = {"",           "(破甲效果)", "(晕眩效果)", "(封法效果)",
                                        "(减速效果)", "(变羊效果)", "(撕裂效果)", "(中毒效果)",
                                        "(冰冻效果)", "(灼烧效果)", "(网罗效果)"};

StateIcon* IconAt(const PtrArray* a, int i) { return static_cast<StateIcon*>(a->items[i]); }

// The time in the three shapes of the rules: minutes, seconds, or none.
enum class TimeShape { kMinutes, kSeconds, kNone };
// Takes milliseconds and rounds down: 125000 gives 2 minutes, 59999 gives 59 seconds. When the
// time is used up, a counting icon shows 0 seconds, while one that does not count has no time to
// show.
TimeShape Shape(int64_t remaining, bool counting, int64_t* value) {
  int64_t s = remaining / 1000;
  if (s < 0) {
    *value = 0;
    return counting ? TimeShape::kSeconds : TimeShape::kNone;
  }
  if (s >= 60) {
    *value = remaining / 60000;
    return TimeShape::kMinutes;
  }
  *value = s;
  return counting || s != 0 ? TimeShape::kSeconds : TimeShape::kNone;
}

// Small-font text in yellow with a black outline; the font's colours and
// outline come back afterwards.
template <typename Draw>
void WithOutlinedYellow(Draw draw) {
  // The small font is a shared object, so its settings are saved before the draw and put back
  // after it; otherwise later text would come out yellow and outlined. Without the font nothing is
  // drawn.
  Font* font = g_smallFont;
  if (!font) return;
  uint16_t color = font->color, edge = font->edgeColor;
  uint8_t outline = font->outline;
  Font::SetColor(font, 255, 255, 0);
  Font::SetEdgeColor(font, 0, 0, 0);
  font->outline = 1;
  draw(font);
  font->color = color;
  font->edgeColor = edge;
  font->outline = outline;
}

}  // namespace

const char* ResistedTypeWord(int type) { return type >= 0 && type <= 10 ? kResistedWords[type] : ""; }

StateIcon::StateIcon(const StateClientEntry* record) : m_record(record) {
  m_lastTime = plat::TimeGetTime();
  m_frame.Load("XZSTATIC.spr", true);
  m_smallIcons.Load("statelist_s.spr", true);
  m_icons.Load("skilllist.spr", true);
}

StateIcon::~StateIcon() = default;

void StateIcon::CountDown() {
  if (!m_counting) return;
  uint32_t now = plat::TimeGetTime();
  // The 32-bit unsigned difference stays right when the clock wraps: from 0xFFFFFFFB to 5 is 10
  // ms. Moving m_lastTime along keeps the same time from being taken off twice.
  m_remaining -= static_cast<uint32_t>(now - m_lastTime);
  m_lastTime = now;
}

const char* StateIcon::TimeText(char* out, int size) {
  CountDown();
  int64_t v = 0;
  switch (Shape(m_remaining, m_counting != 0, &v)) {
    case TimeShape::kMinutes: std::snprintf(out, size, "%dm", static_cast<int>(v)); break;
    case TimeShape::kSeconds: std::snprintf(out, size, "%d", static_cast<int>(v)); break;
    case TimeShape::kNone: std::snprintf(out, size, "N/A"); break;
  }
  return out;
}

void StateIcon::Draw(int x, int y, int w, int h, bool small) {
  const int icon = m_record ? m_record->icon : 0;
  if (small) {
    SpriteResource* s = m_smallIcons.Get();
    if (s && s->GetSprite()) {
      s->DrawFrame(icon, x, y, 256, 0);
      return;
    }
    WithOutlinedYellow([&](Font* font) { DrawText(font, x, y, 20, "%s", "??"); });
    return;
  }
  SpriteResource* icons = m_icons.Get();
  SpriteResource* frame = m_frame.Get();
  if (icons && icons->GetSprite() && frame && frame->GetSprite()) {
    icons->DrawFrame(icon, x + 2, y + 2, 256, 0);
    frame->DrawFrame(0, x, y, 256, 0);
  }
  char text[32];
  TimeText(text, sizeof text);
  WithOutlinedYellow([&](Font* font) {
    // Half the text width is taken off the middle of the box: at x 100 with w 40 and a 16 wide
    // text, drawing starts at 112.
    int tw = MeasureTextWidth(font, "%s", text), th = FontLineHeight(font);
    DrawText(font, x + w / 2 - tw / 2, y + h / 2 + th / 2, 0, "%s", text);
  });
}

void StateIcon::TooltipText(char* out, int size) {
  CountDown();
  const StateClientEntry* r = m_record;
  // State types 2, 3 and 4 get a green name; other types, and an icon without a record, get a red
  // one.
  bool good = r && (r->stateType == 2 || r->stateType == 3 || r->stateType == 4);
  char time[64];
  int64_t v = 0;
  switch (Shape(m_remaining, m_counting != 0, &v)) {
    case TimeShape::kMinutes: std::snprintf(time, sizeof time, "剩余时间: %dm", static_cast<int>(v)); break;
    case TimeShape::kSeconds: std::snprintf(time, sizeof time, "剩余时间: %d", static_cast<int>(v)); break;
    case TimeShape::kNone: std::snprintf(time, sizeof time, "剩余时间: N/A"); break;
  }
  std::snprintf(out, size, "\x01(%d,%d,%d)%s\n\n\x01(255,255,255)%s%s\n\x01(255,255,255)%s", good ? 0 : 255,
                good ? 255 : 0, 0, r && r->name ? r->name : "", r && r->desc ? r->desc : "",
                ResistedTypeWord(r ? r->resistedType : 0), time);
}

void StateIcon::DrawTooltip(int x, int y) {
  char text[1024];
  TooltipText(text, sizeof text);
  if (GetDataServices().showTooltip) GetDataServices().showTooltip(x, y, text);
}

StateList::StateList() : icons_(PtrArray::Create()) {}

StateList::~StateList() { Free(); }

void StateList::Add(uint16_t stateId, int64_t count, bool counting, uint8_t flag) {
  auto find = GetDataServices().findStateRecord;
  const StateClientEntry* record = find ? find(stateId) : nullptr;
  // An id without a record is ignored, so icons made here have a record for Find to compare.
  if (!record || !icons_) return;
  // A state already in the list keeps its icon and only has its time and flags set anew, so an id
  // appears once.
  StateIcon* icon = Find(stateId);
  if (!icon) {
    icon = new StateIcon(record);
    PtrArray::Add(icons_, icon);
  }
  // One count is 40 ms, so 25 counts make one second.
  icon->m_remaining = count * 40;
  icon->m_lastTime = plat::TimeGetTime();
  icon->m_counting = counting ? 1 : 0;
  icon->m_flag = flag;
}

void StateList::SetDuration(uint16_t stateId, int64_t count, uint8_t flag) {
  if (StateIcon* icon = Find(stateId)) {
    icon->m_remaining = count * 40;
    icon->m_flag = flag;
  }
}

StateIcon* StateList::Find(uint16_t stateId) const {
  for (int i = 0; icons_ && i < icons_->count; ++i)
    if (IconAt(icons_, i)->m_record && IconAt(icons_, i)->m_record->id == stateId) return IconAt(icons_, i);
  return nullptr;
}

void StateList::Remove(uint16_t stateId) {
  if (StateIcon* icon = Find(stateId)) {
    // Taken out of the array before the delete, so the list never holds a dangling pointer.
    PtrArray::Remove(icons_, icon);
    delete icon;
  }
}

void StateList::Clear() {
  // The array holds plain pointers, so the icons are deleted here before it is emptied.
  for (int i = 0; icons_ && i < icons_->count; ++i) delete IconAt(icons_, i);
  if (icons_) PtrArray::Clear(icons_);
}

void StateList::Free() {
  Clear();
  PtrArray::Free(icons_);
  // With the array null, Find, Count and At report an empty list and Add does nothing.
  icons_ = nullptr;
}

int StateList::Count() const { return icons_ ? icons_->count : 0; }
StateIcon* StateList::At(int i) const { return icons_ && i >= 0 && i < icons_->count ? IconAt(icons_, i) : nullptr; }
