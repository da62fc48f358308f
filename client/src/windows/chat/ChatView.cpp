/*
 * Runs the chat's two message panes, one for system lines and one for the others, on the interface
 * form "chat". Create finds the buttons, builds the panes and publishes the view; AddLine then
 * sorts a line by its channel into a kept list and a pane, where its elements become text, links
 * and icon items. Update sets the buttons from flags that OnButton changes, some held by the view
 * and some by the chat system. Both panes draw through the same text and icon ops, so those must
 * outlive the panes.
 */
#include "client/src/windows/chat/ChatView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kClickSound = 2;
constexpr int kWhisperSound = 60;

// A null form or a missing component is passed over, so callers can name components without
// checking that the form has them.
void SetShown(Form* f, const char* name, bool shown) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetVisible(shown);
}

// Text items: the chat font in the item's colour with a (51,51,51) outline;
// a 0x04 pair is an emote drawn by the font's icon hook.
class ChatTextOps : public RichTextOps {
 public:
  bool Draw(int code, int x, int y, int colour, void*) override {
    Font* font = ChatFont();
    if (!font) return true;
    // The low byte marks the emote and the high byte is its number: code 0x0504 draws emote 5.
    if ((code & 0xFF) == 0x04) {
      DrawInlineEmote(x, y + 3, code >> 8);
      return true;
    }
    // The chat font is shared, so the fields changed for this glyph are kept here and put back
    // after the draw; otherwise later text in that font would take on this item's colour and
    // outline.
    uint16_t ink = font->color, edge = font->edgeColor;
    uint8_t outline = font->outline, shadow = font->shadow;
    int alpha = font->alpha;
    font->color = static_cast<uint16_t>(colour);
    font->edgeColor = MakeColor(51, 51, 51);
    font->outline = 1;
    font->shadow = 0;
    font->alpha = 255;
    // The two bytes change places here: a pair read as 0xB0 0xA1 arrives as 0xA1B0 and goes to the
    // font as 0xB0A1. Single bytes pass unchanged.
    DrawGlyph(font, GlyphCode(code), x, y);
    font->color = ink, font->edgeColor = edge, font->outline = outline, font->shadow = shadow, font->alpha = alpha;
    return true;
  }
  int Width(int code) override {
    Font* font = ChatFont();
    if (!font) return 0;
    // An emote takes a fixed 17 pixels whatever its number; the layout relies on this width, not
    // on the sprite drawn.
    if ((code & 0xFF) == 0x04) return 17;
    // Low byte first restores the text order of the pair. A single-byte code leaves the second
    // byte zero, which ends the string early.
    char text[3] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8), 0};
    return MeasureTextWidth(font, "%s", text);
  }
  int Height(int) override {
    Font* font = ChatFont();
    return font ? FontLineHeight(font) : 12;
  }

 private:
  // The pane gives the first byte low; the font wants lead * 256 + trail.
  static int GlyphCode(int code) { return code > 0xFF ? ((code & 0xFF) << 8) | (code >> 8) : code; }
};

// Icon items: the sprite named by the view's icon table, animated, measured
// by its first frame.
class ChatIconOps : public RichTextOps {
 public:
  explicit ChatIconOps(ChatView* view) : view_(view) {}
  bool Draw(int code, int x, int y, int, void*) override {
    Sprite* s = Find(code);
    if (!s || s->frameCount <= 0) return true;
    // The frame changes with time and each has its own hot spot, which is added to the item's
    // position before drawing.
    int frame = ChatAnimationFrame(s), hx, hy;
    GetSpriteFrameHotSpot(s, frame, &hx, &hy);
    DrawSpriteFrame(s, frame, x + hx, y + hy, 255, 0);
    return true;
  }
  int Width(int code) override { return Size(code, true); }
  int Height(int code) override { return Size(code, false); }

 private:
  // Codes are one-based, as IconIndex gives them: code 1 is iconNames[0]. Zero or a code past the
  // table finds no sprite, and the callers then draw nothing and measure 0.
  Sprite* Find(int code) {
    if (code < 1 || code > static_cast<int>(view_->iconNames.size())) return nullptr;
    return ChatSprite(view_->iconNames[code - 1].c_str());
  }
  int Size(int code, bool width) {
    Sprite* s = Find(code);
    if (!s || s->frameCount <= 0) return 0;
    int w, h;
    // Frame 0 is measured whichever frame is being drawn, so an item's space in the layout does
    // not change while it animates.
    GetSpriteFrameSize(s, 0, &w, &h);
    return width ? w : h;
  }
  ChatView* view_;
};

ChatTextOps g_textOps;
ChatView* g_view = nullptr;
// Bound to one view, whose icon table it reads; Create replaces it and Destroy frees it. The text
// ops hold no view and live as long as the program.
ChatIconOps* g_iconOps = nullptr;

// Red, green and blue for channels 0 to 5, used when the configuration holds no colours.
const uint8_t kDefaultColours[6][3] = {{255, 195, 198}, {66, 255, 66},   {173, 170, 255},
                                       {255, 130, 255}, {255, 255, 255}, {0, 255, 255}};
// Red, green and blue for channels 6 to 11, which the configuration does not change.
const uint8_t kFixedColours[6][3] = {{255, 255, 170}, {249, 129, 147}, {227, 227, 0},
                                     {0, 255, 255},   {66, 255, 66},   {66, 200, 66}};

const char* const kBackgroundNames[8] = {"chatBackground2",  "chatBackground1",  "chatBackground3",
                                         "chatBackground4",  "chatBackground22", "chatBackground11",
                                         "chatBackground33", "chatBackground44"};

// Blink: additive, the alpha pulsing between 0 and 250 in steps of 25.
void Blink(Sprite* s, int x, int y, uint8_t& alpha, bool& falling) {
  // Draws with the present alpha, then steps it for the next call. From 0 it takes ten calls to
  // reach 250 and ten more to fall back to 0, where the direction turns. Speed therefore follows
  // the number of draws, and each blinking button needs its own alpha and direction.
  if (s && s->frameCount > 0) DrawSpriteFrameAdditive(s, 0, x, y, alpha, 0);
  if (falling) {
    alpha = alpha >= 25 ? static_cast<uint8_t>(alpha - 25) : 0;
    if (alpha == 0) falling = false;
  } else {
    alpha = static_cast<uint8_t>(alpha + 25 > 250 ? 250 : alpha + 25);
    if (alpha == 250) falling = true;
  }
}

}  // namespace

// Null until Create has finished building the view, and again from the start of its Destroy.
ChatView* CurrentChatView() { return g_view; }

// Gives the one-based place of the name and appends it when new. Items already laid out hold these
// numbers, so entries must keep their order: removing or sorting them would change the icons of
// old lines.
int ChatView::IconIndex(const char* name) {
  for (size_t i = 0; i < iconNames.size(); ++i)
    if (iconNames[i] == name) return static_cast<int>(i) + 1;
  iconNames.emplace_back(name);
  return static_cast<int>(iconNames.size());
}

// The panes have no component of their own: x comes from the main scroll track and y from its "up"
// button, both relative to the form. With the form at (10, 400), the track at 5 and the button at
// 20, the result is (15, 420). Missing parts count as 0.
void ChatView::ComputePanePosition() {
  int fx = chatForm ? chatForm->x : 0, fy = chatForm ? chatForm->y : 0;
  Component* track = chatForm ? chatForm->GetComponent("barlong") : nullptr;
  Component* up = chatForm ? chatForm->GetComponent("up") : nullptr;
  paneX = (track ? track->x : 0) + fx;
  paneY = (up ? up->y : 0) + fy;
}

// Makes the view even when the form "chat" is missing; the component pointers then stay unset,
// which is why the other methods test them before use. The global pointer is set last, when both
// panes are ready.
ChatView* ChatView::Create(int lineLimit) {
  auto* v = new ChatView();
  v->maxLines = lineLimit;
  InterfaceManager* ui = InterfaceManager::Instance();
  v->chatForm = ui ? ui->GetForm("chat") : nullptr;
  Form* f = v->chatForm;
  if (f) {
    f->behindWindows = 1;  // the panes and their buttons lie under any open window
    v->mainScroll = CreateScrollBar(f, "up", "down", "bar", "barlong", true, 0, 0);
    v->systemScroll = CreateScrollBar(f, "up1", "down1", "bar1", "barlong1", true, 0, 0);
    // The order of the names matters, because Update picks entries 0, 1, 4 and 5 by number:
    // "chatBackground2", "chatBackground1", "chatBackground22" and "chatBackground11".
    for (int i = 0; i < 8; ++i) v->backgroundToggles[i] = f->GetComponent(kBackgroundNames[i]);
    v->screenButton = f->GetComponent("screen");
    // Rows are named "1x" to "9x" and checks "font1" to "font9". Both start hidden, since they
    // belong to the filter menu.
    for (int i = 0; i < 9; ++i) {
      char name[12];
      std::snprintf(name, sizeof name, "%dx", i + 1);
      v->filterRows[i] = f->GetComponent(name);
      std::snprintf(name, sizeof name, "font%d", i + 1);
      v->filterChecks[i] = f->GetComponent(name);
      if (v->filterRows[i]) v->filterRows[i]->SetVisible(false);
      if (v->filterChecks[i]) v->filterChecks[i]->SetVisible(false);
    }
    v->expandButton = f->GetComponent("zoomout");
    v->collapseButton = f->GetComponent("zoomin");
    v->systemButton = f->GetComponent("chatsys");
    v->mainTrack = f->GetComponent("barlong");
    v->backFrame = f->GetComponent("mb");
    v->expandButton1 = f->GetComponent("zoomout1");
    v->collapseButton1 = f->GetComponent("zoomin1");
    v->groupButton = f->GetComponent("qunliao");
    if (v->backFrame) v->backFrame->mouseTransparent = 1;
    for (const char* name : {"zoomout", "zoomin", "zoomout1", "zoomin1", "qunliao", "chatsys", "chatinput",
                             "sysmsgrefer"})
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, v);
    for (Component* c : v->backgroundToggles)
      if (c) c->SetEventCallback(OnButton, v);
    if (v->expandButton) v->expandButton->SetDrawCallback(DrawExpand, v);
    if (v->systemButton) v->systemButton->SetDrawCallback(DrawSystemButton, v);
    SetShown(f, "sysmsg", false);
    SetShown(f, "playermsg", false);
    if (v->backgroundToggles[0]) v->backgroundToggles[0]->SetVisible(false);
    if (v->backgroundToggles[4]) v->backgroundToggles[4]->SetVisible(false);
    if (!f->open) f->Open(true);
  }
  if (Form* main1 = ui ? ui->GetForm("main1") : nullptr) {
    v->whisperIcon = main1->GetComponent("miyutishi");
    if (v->whisperIcon) {
      v->whisperIcon->SetEventCallback(OnButton, v);
      v->whisperIcon->SetDrawCallback(DrawWhisperIcon, v);
    }
  }
  v->expandBlink = LoadSprite("BT_CHAT_ZOOM_OUT.SPR", false);
  v->systemBlink = LoadSprite("BT_CHAT_SYS.spr", false);
  v->LoadColours();
  v->ComputePanePosition();
  // These calls touch only components and flags, so they can run before the panes exist, but they
  // need the scroll bars and the whisper icon found above.
  v->ShowMainPane(true);
  v->ShowSystemPane(true);
  v->mainPane = new RichTextBox();
  v->systemPane = new RichTextBox();
  // Icon ops left from an earlier view would read that view's icon table, so they are replaced
  // before the new panes are given them.
  delete g_iconOps;
  g_iconOps = new ChatIconOps(v);
  v->mainPane->Setup(1, kPaneWidth, kMainHeight, &g_textOps, g_iconOps);
  v->mainPane->SetVisibleLines(kVisibleLines);
  v->systemPane->Setup(1, kPaneWidth, kSystemHeight, &g_textOps, g_iconOps);
  v->systemPane->SetVisibleLines(kVisibleLines);
  g_view = v;
  return v;
}

// Frees the view and what it owns; null is accepted. The global pointer goes first so that
// CurrentChatView no longer hands out a view being taken apart, and the panes go before the icon
// ops they were set up with.
void ChatView::Destroy(ChatView* v) {
  if (!v) return;
  if (g_view == v) g_view = nullptr;
  FreeSprite(v->expandBlink);
  FreeSprite(v->systemBlink);
  if (v->input) v->input->SetCaption("", 0);
  if (v->mainScroll) v->mainScroll->Free();
  if (v->systemScroll) {
    // Undoes the shifts that EnlargeMainPane gave this bar. Enlarging moves it by -kMainHeight and
    // adds kMainHeight to mainScrollMove, so moving by that sum puts it back where the form had
    // it.
    v->systemScroll->Move(0, v->mainScrollMove);
    v->systemScroll->Free();
  }
  delete v->mainPane;
  delete v->systemPane;
  for (ChatLine* l : v->systemLines) ChatLine::Free(l);
  for (ChatLine* l : v->mainLines) ChatLine::Free(l);
  v->FreeInvitations();
  // The pending text must come from malloc or its kin, not from new, to match this call.
  std::free(v->pendingWorldText);
  // The icon sits on the form "main1", which is not closed here. Its callbacks carry this view as
  // user data, so they are taken off before the view is deleted.
  for (Component* c : {v->whisperIcon}) {
    if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
  }
  if (v->chatForm) v->chatForm->Close(true);
  delete v;
  delete g_iconOps;
  g_iconOps = nullptr;
}

// Fills all twelve channel colours. Six zeros in the configuration count as never set: the
// defaults are used and written back. If even one is non-zero, all six are taken as they are, so a
// single zero stays zero.
void ChatView::LoadColours() {
  SystemConfig* cfg = SystemConfig::Instance();
  bool allZero = true;
  for (int i = 0; i < 6; ++i)
    if (cfg && cfg->colors[i]) allZero = false;
  for (int i = 0; i < 6; ++i) {
    if (allZero) {
      colors[i] = MakeColor(kDefaultColours[i][0], kDefaultColours[i][1], kDefaultColours[i][2]);
      if (cfg) cfg->colors[i] = colors[i];
    } else {
      // Reached only when a non-zero colour was found, which needs a configuration, so cfg is not
      // null here.
      colors[i] = cfg->colors[i];
    }
  }
  for (int i = 0; i < 6; ++i) colors[6 + i] = MakeColor(kFixedColours[i][0], kFixedColours[i][1], kFixedColours[i][2]);
}

// Channels outside 0 to 11 get white, so an unknown channel number cannot read past the table.
uint16_t ChatView::ColourOf(int channel) const {
  return channel >= 0 && channel < 12 ? colors[channel] : MakeColor(255, 255, 255);
}

// Shows or hides the main pane's components; "zoomout" is the opposite of the rest, as it is what
// brings the pane back. The kept lines are not touched, so messages go on being added while the
// pane is hidden.
void ChatView::ShowMainPane(bool shown) {
  if (mainScroll) mainScroll->SetVisible(shown);
  mainShown = shown ? 1 : 0;
  Form* f = chatForm;
  SetShown(f, "zoomout", !shown);
  for (const char* name : {"zoomin", "chatsys", "qunliao"}) SetShown(f, name, shown);
  // The old visibility has to be read before the next line changes it. Update later sets the icon
  // again by whether a whisper is waiting.
  if (whisperIcon && !whisperIcon->visible && shown) PlayChatSound(kWhisperSound);
  if (whisperIcon) whisperIcon->SetVisible(shown);
  for (const char* name : {"barlong", "chatinput", "sysmsgrefer", "eff", "chatBackground3", "chatBackground4", "screen"})
    SetShown(f, name, shown);
  // The filter menu is hidden in both directions, so the pane comes back with the menu closed.
  for (int i = 0; i < 9; ++i) {
    if (filterRows[i]) filterRows[i]->SetVisible(false);
    if (filterChecks[i]) filterChecks[i]->SetVisible(false);
  }
}

void ChatView::ShowSystemPane(bool shown) {
  if (systemScroll) systemScroll->SetVisible(shown);
  systemShown = shown ? 1 : 0;
  SetShown(chatForm, "zoomout1", !shown);
  for (const char* name : {"zoomin1", "chatBackground33", "chatBackground44", "eff1"}) SetShown(chatForm, name, shown);
}

// Keeps the reader's place: a bar at its end moves on to the new end, any other keeps its
// position. With position and maximum both 10 and a new maximum of 11, it goes to 11; from
// position 7 it stays at 7. Callers must take wasAtEnd before changing the pane, as the old
// maximum is lost here.
void ChatView::FollowEnd(RichTextBox* pane, ScrollBar* bar, bool wasAtEnd) {
  if (!bar) return;
  bar->SetMax(pane->GetFirstVisibleLine());
  if (wasAtEnd) bar->SetPos(bar->maximum);
}

// Returns false without moving anything when there is no chat system or the pane already has that
// size. This also keeps the scroll bar from being shifted twice for one change.
bool ChatView::EnlargeMainPane(bool big) {
  ChatSystem* chat = g_chatSystem;
  if (!chat || (chat->mainEnlarged != 0) == big) return false;
  bool atEnd = !mainScroll || mainScroll->position >= mainScroll->maximum;
  mainPane->Setup(1, kPaneWidth, big ? kMainHeightBig : kMainHeight, &g_textOps, g_iconOps);
  mainPane->SetVisibleLines(kVisibleLines);
  chat->mainEnlarged = big ? 1 : 0;
  // The system bar goes up when the main pane grows and down when it shrinks. mainScrollMove sums
  // the opposite amounts, so that Destroy can undo them.
  int dy = big ? -kMainHeight : kMainHeight;
  if (systemScroll) systemScroll->Move(0, dy);
  mainScrollMove -= dy;
  FollowEnd(mainPane, mainScroll, atEnd);
  PlayChatSound(kClickSound);
  return true;
}

// Works as EnlargeMainPane does, with the system pane's heights, but moves no scroll bar.
bool ChatView::EnlargeSystemPane(bool big) {
  ChatSystem* chat = g_chatSystem;
  if (!chat || (chat->systemEnlarged != 0) == big) return false;
  bool atEnd = !systemScroll || systemScroll->position >= systemScroll->maximum;
  systemPane->Setup(1, kPaneWidth, big ? kSystemHeightBig : kSystemHeight, &g_textOps, g_iconOps);
  systemPane->SetVisibleLines(kVisibleLines);
  chat->systemEnlarged = big ? 1 : 0;
  FollowEnd(systemPane, systemScroll, atEnd);
  PlayChatSound(kClickSound);
  return true;
}

// Turns the line's elements into layout items and lays the pane out again. The line is only read;
// it stays with the caller. Whether the bar stands at its end is noted first, because adding text
// changes the maximum.
void ChatView::AddToPane(RichTextBox* pane, ScrollBar* bar, const ChatLine* line, bool main) {
  bool atEnd = !bar || bar->position >= bar->maximum;
  RichTextLayout& layout = pane->layout();
  uint16_t channelColour = ColourOf(line->channel);
  for (const ChatElement* e : line->elements) {
    switch (e->kind) {
      case ChatElement::kName: {
        // The id is shown as it is: the outside id scrambler does not exist here.
        char data[32];
        // The link data differs by pane: player 1234 becomes "2_1234" in the main pane and plain
        // "1234" in the system pane. Whatever reads a clicked link has to expect both forms.
        if (main)
          std::snprintf(data, sizeof data, "%d_%d", 2, e->Id());
        else
          std::snprintf(data, sizeof data, "%d", e->Id());
        layout.AddLink(MakeColor(255, 255, 255), e->text, static_cast<int>(std::strlen(e->text)), data,
                       std::strlen(data));
        break;
      }
      case ChatElement::kLink: {
        // A link colour of 0 or below means none was given, and the channel's colour is used.
        int colour = e->colour > 0 ? e->colour : channelColour;
        layout.AddLink(colour, e->text, static_cast<int>(std::strlen(e->text)), e->data,
                       static_cast<size_t>(e->dataSize));
        break;
      }
      case ChatElement::kIcon:
        if (e->text[0]) pane->AddItem(0, IconIndex(e->text), false);
        break;
      default:
        layout.AddText(channelColour, 0, e->text, static_cast<int>(std::strlen(e->text)));
        break;
    }
  }
  layout.AddText(0, 0, "\n", 1);
  // Layout has to come before FollowEnd, which reads the new maximum from the laid-out pane.
  pane->Layout();
  FollowEnd(pane, bar, atEnd);
}

// Gives a box owned by someone else the same width and ops as the chat's panes, so it draws emotes
// and icons alike. Create must have run first, as the icon ops are null until then.
void ChatView::SetupConversationBox(RichTextBox* box, int height) {
  if (!box) return;
  box->Setup(1, kPaneWidth, height, &g_textOps, g_iconOps);
  box->SetVisibleLines(kVisibleLines);
}

void ChatView::SetupTextBox(RichTextBox* box, int width, int height, int lines) {
  if (!box) return;
  box->Setup(1, width, height, &g_textOps, g_iconOps);
  box->SetVisibleLines(lines);
}

// Writes a line into a layout outside the two panes, without laying it out or scrolling; that is
// left to the caller. With no current view the text is white and icons are left out.
void ChatView::AddConversationLine(RichTextLayout& layout, const ChatLine* line, const char* headerEnd) {
  if (!line) return;
  uint16_t colour = g_view ? g_view->ColourOf(line->channel) : MakeColor(255, 255, 255);
  // The badges before "[" are left out, the header reads "[name]说: " (a
  // whisper's "]对" with the addressee and "说: " becomes that too).
  size_t i = 0;
  const auto& e = line->elements;
  while (i < e.size() && e[i]->kind == ChatElement::kIcon) ++i;
  int header = 0;
  for (; i < e.size(); ++i) {
    const ChatElement* el = e[i];
    // header counts the punctuation seen: the first becomes "[", the second becomes headerEnd, and
    // later punctuation is written as ordinary text.
    if (header < 2 && el->kind == ChatElement::kPunctuation) {
      if (header == 0) {
        layout.AddText(colour, 0, "[", 1);
      } else {
        layout.AddTextF(colour, 0, "%s", headerEnd);
        // For a whisper with elements "[", name, "]对", addressee, "说: ", text, i is 2 here; adding
        // 2 and the loop's own step leads to 5, the text.
        if (std::strcmp(el->text, "]对") == 0) i += 2;
      }
      ++header;
      continue;
    }
    switch (el->kind) {
      case ChatElement::kName: {
        char data[16];
        std::snprintf(data, sizeof data, "%d", el->Id());
        layout.AddLink(colour, el->text, static_cast<int>(std::strlen(el->text)), data, std::strlen(data));
        break;
      }
      case ChatElement::kLink:
        layout.AddLink(el->colour > 0 ? el->colour : colour, el->text, static_cast<int>(std::strlen(el->text)),
                       el->data, static_cast<size_t>(el->dataSize));
        break;
      case ChatElement::kIcon:
        if (el->text[0] && g_view) layout.AddItem(0, g_view->IconIndex(el->text), false);
        break;
      default:
        layout.AddText(colour, 0, el->text, static_cast<int>(std::strlen(el->text)));
        break;
    }
  }
  layout.AddText(0, 0, "\n", 1);
}

// Takes over the line: it is kept in a list or freed, so the caller must not use it afterwards.
// Without a view it is freed at once.
void ChatView::AddLine(ChatView* view, ChatLine* line) {
  if (!line) return;
  if (!view) {
    ChatLine::Free(line);
    return;
  }
  if (line->channel == kChannelSay && g_chatGameHooks.setSpeech) {
    char text[4096];
    ChatLine::ExtractText(line, text, sizeof text);
    bool stall = false;
    // The hook gets a say line before the panes do. When it returns true and the text begins with
    // '/' or the hook set stall, the line ends here and is not listed; otherwise it goes on to the
    // main pane as well.
    if (g_chatGameHooks.setSpeech(line->senderId, text, &stall) && (text[0] == '/' || stall)) {
      ChatLine::Free(line);
      return;
    }
  }
  auto append = [view](std::vector<ChatLine*>& list, ChatLine* l) {
    list.push_back(l);
    // The oldest line goes as soon as the count reaches maxLines, so one fewer is kept: with 100,
    // the hundredth line leaves 99. The limit must be at least 2, because the line just added is
    // still read by AddToPane.
    if (static_cast<int>(list.size()) >= view->maxLines) {
      ChatLine::Free(list.front());
      list.erase(list.begin());
    }
  };
  if (line->channel == kChannelSystem || line->channel == kChannelSystem2) {
    append(view->systemLines, line);
    view->AddToPane(view->systemPane, view->systemScroll, line, false);
  } else if (line->channel == kChannelHidden) {
    ChatLine::Free(line);
  } else {
    append(view->mainLines, line);
    view->AddToPane(view->mainPane, view->mainScroll, line, true);
  }
}

void ChatView::Update() {
  PollWorldChatBox();
  InterfaceManager* ui = InterfaceManager::Instance();
  if (mainScroll && ui) mainScroll->Update(ui->mouseX, ui->mouseY);
  StepInvitations();
  ChatSystem* chat = g_chatSystem;
  // Without a chat system both backgrounds count as shown.
  uint8_t systemBack = chat ? chat->systemBackShown : 1, mainBack = chat ? chat->mainBackShown : 1;
  auto toggle = [](Component* c, bool shown) {
    if (c) c->SetVisible(shown);
  };
  // Each pair shows one button at a time, and neither while its pane is hidden. Entries 4 and 0
  // show when the background is off and turn it on; 5 and 1 do the reverse.
  toggle(backgroundToggles[4], systemShown && !systemBack);
  toggle(backgroundToggles[5], systemShown && systemBack);
  toggle(backgroundToggles[0], mainShown && !mainBack);
  toggle(backgroundToggles[1], mainShown && mainBack);
  // The whisper icon shows while a whisper waits in the closed private chat window.
  bool waiting = PrivateChatWindow::Waiting();
  // Tested before the icon is set, so the sound comes on the step where the icon appears and not
  // on each step of the wait.
  if (whisperIcon && !whisperIcon->visible && waiting) PlayChatSound(kWhisperSound);
  if (whisperIcon) whisperIcon->SetVisible(waiting);
}

// Handles the clicks of every button Create bound, told apart by component name; user is the view.
// Other events and unnamed components are ignored.
void ChatView::OnButton(ComponentEvent* e, void* user) {
  auto* v = static_cast<ChatView*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  ChatSystem* chat = g_chatSystem;
  std::string name = e->component->name;
  if (name == "zoomout") {
    v->ShowMainPane(true);
    // -1 means no count is held, which keeps DrawExpand from blinking.
    v->linesAtCollapse = -1;
  } else if (name == "zoomin") {
    v->ShowMainPane(false);
    // The number of lines at this moment is what DrawExpand compares with: collapsed at 40, the
    // button blinks once the list holds 41.
    v->linesAtCollapse = static_cast<int32_t>(v->mainLines.size());
    PlayChatSound(kClickSound);
  } else if (name == "zoomout1") {
    v->ShowSystemPane(true);
  } else if (name == "zoomin1") {
    v->ShowSystemPane(false);
    PlayChatSound(kClickSound);
  } else if (name == "qunliao") {
    FriendForm* friends = g_mainMenu ? g_mainMenu->friendForm : nullptr;
    FriendForm::ShowPage(friends, FriendForm::kGroupPage);
    if (friends && !friends->IsOpen()) MainMenu::ShowRelationPage(2);
    // Without the relations page switcher the friend list opens itself.
    if (friends && !friends->IsOpen()) FriendForm::Show(friends, true);
  } else if (name == "chatsys" || name == "miyutishi") {
    PrivateChatWindow::Toggle();
    PlayChatSound(kClickSound);
  } else if (name == "chatinput") {
    InterfaceManager* ui = InterfaceManager::Instance();
    // While the interface is capturing, the click does nothing, and the click sound is left out
    // too.
    if (!ui || ui->capturing) return;
    // An open private chat window takes the focus instead of the chat input, and the selected
    // channel stays as it is.
    if (PrivateChatWindow::IsOpen()) {
      PrivateChatWindow::FocusEdit();
    } else {
      if (Form* f = ui->GetForm("Chat1")) {
        if (!f->open) f->Open(true);
        if (Component* input = f->GetComponent("chatArea")) ui->SetFocus(input);
      }
      // The main input does not keep the whisper channel: it returns to say, and bit 4 (value 16)
      // is set in the mask while the other bits stay.
      if (v->selectedChannel == kChannelWhisper) {
        v->selectedChannel = kChannelSay;
        v->channelMask |= 1 << 4;
      }
    }
    PlayChatSound(kClickSound);
  } else if (name == "sysmsgrefer") {
    if (g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->Toggle();
    PlayChatSound(kClickSound);
  } else if (chat && (name == "chatBackground2" || name == "chatBackground1")) {
    // Only the flag changes here; the next Update swaps the two buttons. "chatBackground2" turns
    // the background on and "chatBackground1" turns it off.
    chat->mainBackShown = name == "chatBackground2" ? 1 : 0;
    PlayChatSound(kClickSound);
  } else if (chat && (name == "chatBackground22" || name == "chatBackground11")) {
    chat->systemBackShown = name == "chatBackground22" ? 1 : 0;
    PlayChatSound(kClickSound);
  } else if (name == "chatBackground3" || name == "chatBackground4") {
    // "chatBackground3" enlarges and "chatBackground4" shrinks; a click asking for the present
    // size is refused by EnlargeMainPane, without a sound.
    v->EnlargeMainPane(name == "chatBackground3");
  } else if (name == "chatBackground33" || name == "chatBackground44") {
    v->EnlargeSystemPane(name == "chatBackground33");
  }
}

// Blinks only while the main pane is collapsed and its list has grown since then. The form's
// position is added because the component's own is relative to it.
void ChatView::DrawExpand(Component* c, int formX, int formY, int, void* user) {
  auto* v = static_cast<ChatView*>(user);
  if (v->mainShown || v->linesAtCollapse < 0 || static_cast<int>(v->mainLines.size()) <= v->linesAtCollapse) return;
  Blink(v->expandBlink, formX + c->x, formY + c->y, v->expandBlinkAlpha, v->expandBlinkFalling);
}

// The private chat window never waits yet, so neither blink shows.
void ChatView::DrawSystemButton(Component*, int, int, int, void*) {}
void ChatView::DrawWhisperIcon(Component*, int, int, int, void*) {}
