/*
 * Runs two kinds of queued on-screen message. NoticePanel shows one text at a time at a bound
 * component: AddText queues it, Update takes alpha_ through fade-in, hold and fade-out, and Draw
 * paints the front entry. TvShowPanel takes a queued broadcast when its form is not open, hands
 * any message after '#' to the chat, then slides the form in, fades it and closes it. Both advance
 * only through Update and measure time as signed clock differences.
 */
#include "client/src/windows/chat/NoticePanel.h"

#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/BLChatInput.h"
#include "platform/sys/clock.h"

namespace {
uint32_t Now() { return plat::TimeGetTime(); }
// Signed difference of two clock readings (the clock wraps).
int32_t Since(uint32_t then) { return static_cast<int32_t>(Now() - then); }

void Replace(ActionSprite*& slot, const char* spr, const char* act, const char* action) {
  // An empty sprite or action file name leaves the current animation in place, so a slot once
  // filled never becomes null again.
  if (!spr || !*spr || !act || !*act) return;
  delete slot;
  slot = new ActionSprite(spr, act, action, 0);
}

// Draws the text at the font's alpha in a colour, restoring the font after.
void DrawTextAt(Font* font, int x, int y, int width, int alpha, int r, int g, int b, const char* text) {
  if (!font) return;
  uint16_t colour = font->color;
  int32_t oldAlpha = font->alpha;
  Font::SetColor(font, r, g, b);
  // Callers may pass 256, the top of the notice fade, so the value is clamped to 0..255. Colour
  // and alpha are put back because the font is shared.
  font->alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  DrawText(font, x, y, width, "%s", text);
  font->color = colour;
  font->alpha = oldAlpha;
}
}  // namespace

// ---- notice panels -------------------------------------------------------------

NoticePanel::~NoticePanel() {
  delete background_;
  delete effect_;
  // The frame is either borrowed from the anchor component or loaded here; ownFrame_ tells which,
  // and only a loaded one is freed.
  if (ownFrame_) FreeSprite(frame_);
}

void NoticePanel::SetEffect(const char* spr, const char* act, const char* action) { Replace(effect_, spr, act, action); }
void NoticePanel::SetBackground(const char* spr, const char* act, const char* action) {
  Replace(background_, spr, act, action);
}

void NoticePanel::Bind(const char* formName, const char* componentName) {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = ui ? ui->GetForm(formName) : nullptr;
  anchor_ = f ? f->GetComponent(componentName) : nullptr;
  // An owned frame is released before the anchor's sprite replaces it, so a frame set through
  // SetFrameSprite lasts only if Bind ran earlier.
  if (ownFrame_) FreeSprite(frame_);
  ownFrame_ = false;
  frame_ = anchor_ ? anchor_->sprite : nullptr;
}

void NoticePanel::SetFrameSprite(const char* name) {
  if (!name || !*name) return;
  Sprite* s = LoadSprite(name, false);
  // The new sprite is loaded before the old one is let go, so a failed load keeps the present
  // frame.
  if (!s) return;
  if (ownFrame_) FreeSprite(frame_);
  frame_ = s;
  ownFrame_ = true;
}

void NoticePanel::AddText(const char* text) {
  if (!frame_ && anchor_ && anchor_->SprName && *anchor_->SprName) {
    // The interface was read before its sprites could be found.
    frame_ = LoadSprite(anchor_->SprName, false);
    ownFrame_ = frame_ != nullptr;
  }
  // Text that arrives before the effect, anchor and frame are all there is dropped, not kept for
  // later. This check also lets ShowNext use effect_ without testing it.
  if (!text || !effect_ || !anchor_ || !frame_) return;
  queue_.emplace_back(text);
  ShowNext();
}

void NoticePanel::ShowNext() {
  // The shown text stays at the front of the queue until its fade-out ends, since Draw reads it
  // from there; later texts wait behind it.
  if (queue_.empty() || showing_) return;
  effect_->Restart();
  alpha_ = 0;
  showing_ = 1;
  hideAt_ = Now() + kShowMs;
}

void NoticePanel::Update() {
  if (!showing_) return;
  if (Since(hideAt_) > 0) {
    // The entry is removed one update after alpha reaches 0. From 256 the fade takes nine steps of
    // 30, the last from 16 to 0.
    if (alpha_ <= 0) {
      queue_.pop_front();
      showing_ = 0;
      ShowNext();
    } else {
      alpha_ = alpha_ > 30 ? alpha_ - 30 : 0;
    }
  } else if (alpha_ < 255) {
    // Grows by half each update, and the + 1 gets it off zero: 0, 1, 2, 4, 7, 11, 17 and so on,
    // reaching 256 at the thirteenth update.
    alpha_ = alpha_ + alpha_ / 2 + 1;
    if (alpha_ > 256) alpha_ = 256;
  }
  if (background_) background_->Update();
  if (effect_) effect_->Update();
}

void NoticePanel::Draw() {
  if (!showing_ || !anchor_ || queue_.empty()) return;
  int x = anchor_->x + (anchor_->form ? anchor_->form->x : 0);
  int y = anchor_->y + (anchor_->form ? anchor_->form->y : 0);
  DrawSpriteFrame(frame_, 0, x, y, alpha_, 0);
  DrawTextAt(g_middleFont, x + 63, y + 5, g_screenWidth - (x + 63), alpha_, 0, 255, 0, queue_.front().c_str());
  if (background_) background_->Draw(x + 20, y + 3, alpha_, 0, 1.0f);
  // The effect is drawn at a constant 256, so it does not fade with the frame and the text.
  if (effect_) effect_->Draw(x, y + 12, 256, 0, 1.0f);
}

// ---- the broadcast panel -------------------------------------------------------

TvShowPanel* TvShowPanel::Create() {
  auto* p = new TvShowPanel();
  InterfaceManager* ui = InterfaceManager::Instance();
  p->form_ = ui ? ui->GetForm("TVshow") : nullptr;
  p->tvAnimation_ = new ActionSprite("Interface\\TVSHOW.spr", "Interface\\TVSHOW.ACT", "action", 0);
  if (Form* f = p->form_) {
    p->banner0_ = f->GetComponent("TVshow0");
    p->banner2_ = f->GetComponent("TVshow2");
    p->nameBox_ = f->GetComponent("name");
    p->textArea_ = f->GetComponent("text");
    if (p->nameBox_) p->nameBox_->SetDrawCallback(DrawName, p);
    if (p->textArea_) p->textArea_->SetDrawCallback(DrawMessage, p);
    if (Component* c = f->GetComponent("pingbi")) {
      p->muteBox_ = new CheckButton(c);
      p->muteBox_->changeCallback = OnMute;
    }
    if (f->open) f->Close(true);
  }
  return p;
}

// The form's components hold this panel as user data or call into its check box, so their
// callbacks are cleared before either is deleted.
void TvShowPanel::Free(TvShowPanel* p) {
  if (!p) return;
  if (Form* f = p->form_) {
    for (Component* c : {p->nameBox_, p->textArea_})
      if (c) c->SetDrawCallback(nullptr, nullptr);
    if (p->muteBox_ && p->muteBox_->component) {
      p->muteBox_->component->SetEventCallback(nullptr, nullptr);
      p->muteBox_->component->SetDrawCallback(nullptr, nullptr);
    }
    if (f->open) f->Close(true);
  }
  delete p->muteBox_;
  delete p->tvAnimation_;
  delete p;
}

void TvShowPanel::OnMute(CheckButton* box) {
  if (!box->checked) return;
  // The callback receives only the check box, so the panel is reached through the chat system.
  // Unchecking leaves muteUntil_ alone, as TakeNext looks at the box first.
  if (g_chatSystem && g_chatSystem->tvPanel) g_chatSystem->tvPanel->muteUntil_ = Now() + kMuteMs;
}

void TvShowPanel::Queue(const char* text) {
  if (text) queue_.emplace_back(text);
}

void TvShowPanel::Update() {
  if (form_ && form_->open) {
    int32_t d = Since(startTime_);
    // Slides left one pixel per 10 ms, nearly 300 in all, then rests until 10 s. The fade covers
    // the next 2 s: at 11000 ms alpha is 255 - 1000 * 255 / 2000 = 128.
    if (d > 0 && d < 3000) form_->x = g_screenWidth - d / 10;
    if (d > 10000 && d <= 12000) form_->alpha = form_->alphaTarget = 255 - (d - 10000) * 255 / 2000;
    if (d > 12000) form_->Close(true);
    if (tvAnimation_) tvAnimation_->Update();
    return;
  }
  if (!queue_.empty()) TakeNext();
}

void TvShowPanel::TakeNext() {
  std::string text = queue_.front();
  queue_.pop_front();
  // The number at the start of the text selects the banner and whether a name is shown; an entry
  // with another number is discarded here.
  uint32_t id = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  bool b0, b2, showName;
  if (id == ChatEffectTable::kTvShout)
    b0 = false, b2 = false, showName = true;
  else if (id == ChatEffectTable::kTvShoutBig)
    b0 = true, b2 = false, showName = true;
  else if (id == ChatEffectTable::kSystemTv)
    b0 = false, b2 = true, showName = false;
  else
    return;
  if (banner0_) banner0_->SetVisible(b0);
  if (banner2_) banner2_->SetVisible(b2);
  if (nameBox_) nameBox_->SetVisible(showName);
  message_.clear();
  size_t hash = text.find('#');
  if (hash != std::string::npos && hash + 1 < text.size()) {
    uint8_t channel = id == ChatEffectTable::kSystemTv ? kChannelSystem : kChannelShout;
    ChatLine* line = ChatLine::Build(0, channel, text.c_str() + hash + 1, 0, "", 0, "", 0);
    char buffer[1024];
    // The text is copied out before the line is handed to the chat, after which it is no longer
    // touched here.
    message_ = ChatLine::ExtractText(line, buffer, sizeof buffer);
    ChatSystem::AddLine(line);
  }
  name_.clear();
  size_t open = text.find('[');
  if (open != std::string::npos) {
    size_t close = text.find(']', open + 1);
    name_ = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  if (!form_) return;
  form_->x = g_screenWidth;
  bool show = id == ChatEffectTable::kSystemTv;
  // A checked mute box holds back shouts until its time is up; the first shout after that unchecks
  // it and is shown. System broadcasts skip this test, and a muted message has already reached the
  // chat above.
  if (!show && (!muteBox_ || !muteBox_->checked || Since(muteUntil_) > 0)) {
    if (muteBox_) muteBox_->checked = 0;
    show = true;
  }
  if (show) {
    form_->Open(true);
    form_->alpha = form_->alphaTarget = 255;
    PlayChatSound(63);
  }
  // Set after opening, as Update measures the slide, the fade and the closing from this moment.
  startTime_ = Now();
}

void TvShowPanel::DrawName(Component* c, int formX, int formY, int alpha, void* user) {
  auto* p = static_cast<TvShowPanel*>(user);
  if (p->name_.empty() || !g_middleExFont) return;
  int w = g_bigFont ? MeasureTextWidth(g_bigFont, "%s", p->name_.c_str()) : 0;
  DrawTextAt(g_middleExFont, formX + c->x + 5 + (140 - w) / 2, formY + c->y + 5, 140, alpha, 0, 255, 0,
             p->name_.c_str());
}

void TvShowPanel::DrawMessage(Component* c, int formX, int formY, int alpha, void* user) {
  auto* p = static_cast<TvShowPanel*>(user);
  if (p->message_.empty()) return;
  DrawTextAt(g_middleFont, formX + c->x, formY + c->y, c->width, alpha, 0, 255, 0, p->message_.c_str());
}
