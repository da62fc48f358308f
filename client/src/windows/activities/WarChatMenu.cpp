/*
 * Draws the battle's chat and its rules texts, both held in global logs that outlive the windows
 * showing them. A chat message runs from OnPacket through AddWarChatText, which strips the link
 * codes, into the log; the log is then laid out again and the scroll bar moved to the newest line.
 * SetBattle fills the three rules logs from the battle table in the same order: add text, lay out,
 * then set the bars, since the line counts depend on the layout. The draw callbacks turn a bar's
 * position into the line to scroll to.
 */
#include "client/src/windows/activities/WarChatMenu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/data/BaseColor.h"
#include "client/src/render/Font.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/activities/WarMenu.h"

WarChatLog g_warChatLog;
WarChatLog g_warExplainTexts[3];

namespace {
// Null when neither font is there, which the drawing and measuring methods test for.
Font* LogFont() { return g_middleFont ? g_middleFont : g_smallFont; }

// A component's position is relative to its form, so the form's own position is added to get the
// screen rectangle.
ChatTextRect ScreenRect(const Component* c, int formX, int formY) {
  ChatTextRect r;
  r.x = formX + c->x, r.y = formY + c->y, r.width = c->width, r.height = c->height;
  return r;
}

// AddText takes a terminated string, so the span is copied out first; an empty span adds nothing.
void AddPart(ChatTextBox& log, const char* text, size_t begin, size_t end) {
  if (end <= begin) return;
  std::string part(text + begin, end - begin);
  log.AddText(part.c_str(), 0, 0);
}
}  // namespace

void WarChatLog::DrawElement(const ChatTextElement& element, int x, int y, int width, int colour, int) {
  Font* font = LogFont();
  if (!font || !element.text) return;
  // The font object is shared with other drawing, so its colours and effects are saved here and
  // put back after the text is drawn.
  const uint16_t color = font->color, edgeColor = font->edgeColor;
  const uint8_t outline = font->outline, shadow = font->shadow;
  font->color = static_cast<uint16_t>(colour);
  ::DrawText(font, x, y, width, "%s", element.text);
  font->color = color, font->edgeColor = edgeColor;
  font->outline = outline, font->shadow = shadow;
}

int WarChatLog::ElementWidth(const ChatTextElement& element) {
  Font* font = LogFont();
  // Measures with the font that DrawElement uses, so that the layout matches what is drawn. The
  // "%s" keeps percent signs in a chat text from being read as formats.
  return font && element.text ? MeasureTextWidth(font, "%s", element.text) : 0;
}

int WarChatLog::ElementHeight(const ChatTextElement&) {
  Font* font = LogFont();
  // 12 stands in for the line height when there is no font, so lines never get a height of zero
  // from here.
  return font ? FontLineHeight(font) : 12;
}

// Scans the bytes once, with cut marking the start of the plain text not yet added. A link is
// 0x02, a length byte and the shown text, optionally followed by 0x03, a 16-bit word and a hidden
// block.
void AddWarChatText(ChatTextBox& log, const char* text, size_t length) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  size_t cut = 0, i = 0;
  while (i < length) {
    const uint8_t b = t[i];
    if (b >= 0x81 && b <= 0xFE) {
      // Both bytes of a double-byte character are passed together, so the second is never tested
      // as a code. i may step past the end here, which ends the loop.
      i += 2;
    } else if (b == 0x04) {
      i += 2;
    } else if (b == 0x02) {
      // The plain text before the link goes in first, to keep the order of the message.
      AddPart(log, text, cut, i);
      // The shown length and the hidden block never reach past the text.
      size_t shown = i + 1 < length ? t[i + 1] : 0;
      size_t start = i + 2 < length ? i + 2 : length;
      if (shown > length - start) shown = length - start;
      AddPart(log, text, start, start + shown);
      size_t next = start + shown;
      if (next < length && t[next] == 0x03) {
        // The hidden length sits in bits 1 to 14 of the word. Example: a link at 3 showing 3 bytes
        // has start 5 and next 8; with 0x03 there and a word of 20, hidden is 10 and next becomes
        // 8 + 3 + 10 = 21, where scanning resumes.
        size_t hidden = next + 2 < length ? (GetU16(t + next + 1) >> 1) & 0x3FFF : 0;
        next += 3 + hidden;
        if (next > length) next = length;
      }
      cut = i = next;
    } else {
      ++i;
    }
  }
  // Adds what follows the last link; a text without links goes in here whole, since cut is still
  // 0.
  if (cut < length) AddPart(log, text, cut, length);
  log.AddText("", 1, 0);
}

// --- the battle chat ---

WarChatMenu* WarChatMenu::Create() {
  auto* w = new WarChatMenu();
  w->form = war::FindForm("warchat");
  if (!w->form) return w;
  w->bar = CreateScrollBar(w->form, "up", "down", "barball", "bar", true, 0, 1);
  if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(OnClose, w);
  if (Component* c = war::Find(w->form, "chatlog")) {
    c->SetDrawCallback(DrawLog, w);
    c->SetWheelTarget(w->bar);
    // OnPacket lays the log out before the first DrawLog can run, so the rectangle must be known
    // already.
    g_warChatLog.SetRect(ScreenRect(c, w->form->x, w->form->y));
  }
  return w;
}

void WarChatMenu::Destroy(WarChatMenu* w) {
  if (!w) return;
  if (w->form) {
    w->form->Close(true);
    // The callbacks carry this window as their user pointer, so they are removed before it is
    // deleted.
    if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(nullptr, nullptr);
    if (Component* c = war::Find(w->form, "chatlog")) c->SetDrawCallback(nullptr, nullptr);
  }
  if (w->bar) w->bar->Free();
  delete w;
}

void WarChatMenu::Open() {
  if (form) form->Open(false);
}

bool WarChatMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 108 || FrameSub(frame) != 1) return false;
  const size_t length = war::PayloadLength(frame);
  // The text starts at byte 40, so a shorter payload is dropped; one of exactly 40 bytes gives an
  // empty text.
  if (length < 40) return false;
  const auto* body = reinterpret_cast<const char*>(FrameBody(frame));
  // The sender ends within its 40 bytes, the text at the payload's end.
  const std::string sender(body, strnlen(body, 40));
  const size_t textLength = strnlen(body + 40, length - 40);
  Open();
  // The longest prefix is 40 name bytes, three signs and the terminator, 44 in all.
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "[%s]:", sender.c_str());
  g_warChatLog.AddText(prefix, 0, 1);
  AddWarChatText(g_warChatLog, body + 40, textLength);
  g_warChatLog.Relayout(false);
  if (bar) {
    // The bar counts the lines scrolled past: 30 lines with 8 visible give 22, and setting that
    // position shows the newest line.
    int newest = g_warChatLog.GetLineCount() - g_warChatLog.CountVisibleLines();
    bar->SetMax(newest);
    bar->SetPos(newest);
  }
  return false;
}

void WarChatMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<WarChatMenu*>(user);
  if (w->form) w->form->Close(true);
}

void WarChatMenu::DrawLog(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<WarChatMenu*>(user);
  const ChatTextRect r = ScreenRect(c, formX, formY);
  g_warChatLog.SetRect(r);
  // Converts the bar's position to the last visible line, counted from zero: 8 visible lines at
  // position 22 give 29. Without a bar the position counts as 0.
  g_warChatLog.ScrollTo(g_warChatLog.CountVisibleLines() + (w->bar ? w->bar->position : 0) - 1);
  g_warChatLog.DrawUp(r, 0xFF00, 0);
}

// --- the rules window ---

WarExplainMenu* WarExplainMenu::Create() {
  auto* w = new WarExplainMenu();
  w->form = war::FindForm("warexplain");
  if (!w->form) return w;
  // The form numbers its parts from 1 while bars and g_warExplainTexts count from 0, hence d - 1.
  for (int d = 1; d <= 3; ++d) {
    char up[16], down[16], thumb[16], track[16];
    std::snprintf(up, sizeof up, "up%d", d);
    std::snprintf(down, sizeof down, "down%d", d);
    std::snprintf(thumb, sizeof thumb, "bar%d", d);
    std::snprintf(track, sizeof track, "barbak%d", d);
    w->bars[d - 1] = CreateScrollBar(w->form, up, down, thumb, track, true, 0, 10);
    if (Component* c = war::Findf(w->form, "explain%d", d)) {
      c->SetDrawCallback(DrawText, w);
      c->SetWheelTarget(w->bars[d - 1]);
      g_warExplainTexts[d - 1].SetRect(ScreenRect(c, w->form->x, w->form->y));
    }
  }
  if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(OnClose, w);
  return w;
}

void WarExplainMenu::Destroy(WarExplainMenu* w) {
  if (!w) return;
  if (w->form) {
    w->form->Close(true);
    if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(nullptr, nullptr);
    for (int d = 1; d <= 3; ++d)
      if (Component* c = war::Findf(w->form, "explain%d", d)) c->SetDrawCallback(nullptr, nullptr);
  }
  for (ScrollBar* b : w->bars)
    if (b) b->Free();
  delete w;
}

void WarExplainMenu::Toggle() {
  if (!form) return;
  if (form->open)
    form->Close(false);
  else
    form->Open(false);
}

void WarExplainMenu::SetBattle(uint16_t battlefield) {
  // The logs are cleared before any check, so battlefield 0 and an unknown one both leave the
  // window without the previous battle's texts.
  for (WarChatLog& t : g_warExplainTexts) t.Clear();
  if (battlefield == 0) return;
  const BattleRecord* r = war::FindBattle(battlefield);
  if (!r) {
    war::ShowTableError();
    return;
  }
  // Table texts may be null; they are added as empty strings.
  auto text = [](const char* s) { return s ? s : ""; };
  g_warExplainTexts[0].AddText(text(r->description), 0, 0);
  g_warExplainTexts[1].AddText("胜利条件:", 1, 0);
  g_warExplainTexts[1].AddText(text(r->winText), 1, 0);
  g_warExplainTexts[1].AddText("失败条件:", 1, 0);
  g_warExplainTexts[1].AddText(text(r->failedText), 0, 0);
  g_warExplainTexts[2].AddText(text(r->encourageText), 0, 0);
  for (int d = 0; d < 3; ++d) {
    // The layout must come before the counts that set the bar's range. Position 0 then shows the
    // new text from its beginning.
    g_warExplainTexts[d].Relayout(true);
    if (bars[d]) {
      bars[d]->SetMax(g_warExplainTexts[d].GetLineCount() - g_warExplainTexts[d].CountVisibleLines());
      bars[d]->SetPos(0);
    }
  }
}

void WarExplainMenu::Update(int mouseX, int mouseY) {
  if (!form || !form->open) return;
  for (ScrollBar* b : bars)
    if (b) b->Update(mouseX, mouseY);
}

void WarExplainMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<WarExplainMenu*>(user);
  if (w->form) w->form->Close(true);
  // The close button also toggles the WarSystemMenu window, which closing through Toggle or
  // Destroy does not do.
  WarSystemMenu::Toggle();
}

void WarExplainMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<WarExplainMenu*>(user);
  int d = 0;
  // One callback serves all three text components and finds its log by the number in the name:
  // "explain2" uses index 1. Any other name draws nothing, which keeps the index within the
  // arrays.
  if (!c->name || std::sscanf(c->name, "explain%d", &d) != 1 || d < 1 || d > 3) return;
  WarChatLog& t = g_warExplainTexts[d - 1];
  const ChatTextRect r = ScreenRect(c, formX, formY);
  // The rectangle is set at each draw because the form's position may have changed since the last
  // one.
  t.SetRect(r);
  t.ScrollTo(t.CountVisibleLines() + (w->bars[d - 1] ? w->bars[d - 1]->position : 0) - 1);
  t.DrawDown(r, 0xFFFF, 0);
}
