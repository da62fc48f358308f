#include <SDL.h>
#include <gtest/gtest.h>

#include "client/src/core/TextInput.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/UiForms.h"
#include "tests/ui/UiHarness.h"

namespace {

class Dispatch : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Load(testsupport::UiFormsFixture().Text());
    F("back")->Open(true);
    F("login")->Open(true);
  }
  // Screen position of a component's centre.
  void At(const char* form, const char* name, int* x, int* y) {
    Component* c = C(form, name);
    *x = F(form)->x + c->x + c->width / 2;
    *y = F(form)->y + c->y + c->height / 2;
  }
  // The keyboard is read once a frame: a key is pressed in one frame and released in a later one.
  void TapKey(SDL_Keycode key) {
    desk_.Key(key, true);
    desk_.Frame();
    desk_.Key(key, false);
    desk_.Frame();
    desk_.Frame();
  }
  plat::ScopedFakeClock clock_{1000};
};

TEST_F(Dispatch, ClickNeedsPressAndReleaseOnTheSameComponentInTime) {
  uitest::EventLog ok, cancel;
  C("login", "ok")->SetEventCallback(uitest::EventLog::Hook, &ok);
  C("login", "cancel")->SetEventCallback(uitest::EventLog::Hook, &cancel);
  int x, y;
  At("login", "ok", &x, &y);
  desk_.Click(x, y);
  EXPECT_EQ(ok.Types(), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(ok.seen[1], "2@30,10") << "relative to the component";

  ok.seen.clear();
  desk_.Move(x, y);
  desk_.Button(x, y, true);
  desk_.Frame();
  EXPECT_EQ(C("login", "ok")->frameIndex, 1) << "a pressed button shows frame 1";
  clock_.Advance(10000);
  desk_.Button(x, y, false);
  desk_.Frame();
  EXPECT_EQ(ok.Types(), (std::vector<int>{3, 4})) << "10 s after the press: no click";
  EXPECT_EQ(C("login", "ok")->frameIndex, 0);

  // Press on ok, release over cancel (under a static cover): no click, LEFT_UP to cancel.
  ok.seen.clear();
  int cx, cy;
  At("login", "cancel", &cx, &cy);
  desk_.Move(x, y);
  desk_.Button(x, y, true);
  desk_.Frame();
  desk_.Move(cx, cy);
  desk_.Button(cx, cy, false);
  desk_.Frame();
  EXPECT_EQ(ok.Types(), (std::vector<int>{3}));
  EXPECT_EQ(cancel.Types(), (std::vector<int>{4}));
}

// A button that opens a window on its press (the HUD's buttons do): the
// release over the button leaves that window in front, for the draw and the
// next click; a press on the window's form afterwards keeps it there.
TEST_F(Dispatch, AWindowOpenedByAPressStaysInFrontAfterTheRelease) {
  F("back")->Close(true);
  C("login", "ok")->SetEventCallback(
      [](ComponentEvent* e, void* user) {
        if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) static_cast<Form*>(user)->Open(true);
      },
      F("back"));
  int x, y;
  At("login", "ok", &x, &y);
  desk_.Click(x, y);
  desk_.Frame();
  EXPECT_EQ(manager_->FormAt(0), F("back")) << "the opened window is drawn last, over the form clicked";
  EXPECT_EQ(manager_->activeForm, F("back"));

  // A plain click on the other form still brings that form forward.
  At("login", "cancel", &x, &y);
  desk_.Click(x, y);
  EXPECT_EQ(manager_->FormAt(0), F("login"));
}

TEST_F(Dispatch, LockedManagerIgnoresOtherFormsAndUnclaimedEventsAreBounded) {
  uitest::EventLog close;
  C("back", "close")->SetEventCallback(uitest::EventLog::Hook, &close);
  manager_->Lock();
  int x, y;
  At("back", "close", &x, &y);
  desk_.Click(x, y);
  EXPECT_TRUE(close.seen.empty());
  EXPECT_EQ(manager_->activeForm, F("login"));
  manager_->Unlock();
  desk_.Click(x, y);
  EXPECT_EQ(manager_->activeForm, F("back"));
  EXPECT_EQ(close.Types(), (std::vector<int>{3, 2, 4}));

  for (int i = 0; i < 513; ++i) manager_->PostEvent(COMPONENT_EVENT_TYPE_CLICK, i, 0, nullptr, nullptr);
  EXPECT_EQ(manager_->QueuedEventCount(), 512);
}

TEST_F(Dispatch, TabMovesTheFocusInTheFormsOrder) {
  int x, y;
  At("login", "pass", &x, &y);  // TabStop 2 of 1, 2, 4
  desk_.Click(x, y);
  EXPECT_EQ(manager_->focusedEdit, C("login", "pass"));
  TapKey(SDLK_TAB);
  EXPECT_EQ(manager_->focusedEdit, C("login", "pass")) << "no TabStop 3: the focus stays";
  At("login", "name", &x, &y);  // TabStop 1
  desk_.Click(x, y);
  desk_.Key(SDLK_LSHIFT, true);
  desk_.Frame();
  TapKey(SDLK_TAB);
  desk_.Key(SDLK_LSHIFT, false);
  desk_.Frame();
  EXPECT_EQ(manager_->focusedEdit, C("login", "num")) << "Shift+Tab from the first wraps to the last";
}

TEST_F(Dispatch, TypingEnterAndTheFrontFormsClose) {
  uitest::EventLog name, close;
  C("login", "name")->SetEventCallback(uitest::EventLog::Hook, &name);
  C("login", "close")->SetEventCallback(uitest::EventLog::Hook, &close);
  int x, y;
  At("login", "name", &x, &y);
  desk_.Click(x, y);
  desk_.Type("hello world, a long name");
  desk_.Frame();
  // CaptionMaxLength 17 keeps 16 bytes; a full box refuses the characters after them.
  EXPECT_STREQ(C("login", "name")->editBuffer, "hello world, a l");
  desk_.Key(SDLK_RETURN, true);
  desk_.Frame();
  EXPECT_EQ(name.seen.back(), "5@-1,-1");
  EXPECT_EQ(manager_->focusedEdit, nullptr);
  EXPECT_TRUE(TextInput_IsIdle());
  // What Escape does: the front form with a close component gets its click.
  F("plain")->Open(true);
  EXPECT_TRUE(manager_->CloseFrontForm());
  EXPECT_EQ(close.Types(), (std::vector<int>{2}));
}

TEST_F(Dispatch, ADigitBoxDrawnBetweenKeysTakesEveryDigit) {
  rendertest::Screen screen(800, 600);
  Component* num = C("login", "num");
  num->SetCaption("0", 2);
  int x, y;
  At("login", "num", &x, &y);
  desk_.Click(x, y);
  ASSERT_EQ(manager_->focusedEdit, num);
  // Drawing prints "05" as "5" while the box is being typed into: the
  // next digits still follow it.
  for (const char* digit : {"5", "0", "0"}) {
    desk_.Type(digit);
    desk_.Frame();
    num->Draw(F("login")->x, F("login")->y, 255);
  }
  EXPECT_STREQ(num->editBuffer, "500");
  EXPECT_STREQ(num->caption, "500");
  EXPECT_EQ(TextInput_Current()->caret, 3);
}

TEST_F(Dispatch, PasswordShowsStarsAndTheTooltipComesAndGoes) {
  rendertest::Screen screen(800, 600);
  int x, y;
  At("login", "pass", &x, &y);
  desk_.Click(x, y);
  desk_.Type("abc");
  desk_.Frame();
  EXPECT_STREQ(C("login", "pass")->caption, "abc");
  Component* pass = C("login", "pass");
  pass->caretTime = 0;  // no caret in the picture
  pass->Draw(F("login")->x, F("login")->y, 255);
  auto rows = [&](const rendertest::Screen& s) {
    std::vector<uint16_t> all;
    for (int r = 0; r < pass->height; ++r) {
      std::vector<uint16_t> row = s.Row(F("login")->y + pass->y + r);
      all.insert(all.end(), row.begin(), row.end());
    }
    return all;
  };
  std::vector<uint16_t> drawn = rows(screen);
  rendertest::Screen other(800, 600);
  UiTextStyle style;
  style.colour = pass->captionColor;
  int h = UiTextHeight("***", 0, kUiFontDefault);
  UiDrawText(F("login")->x + pass->x, F("login")->y + pass->y + pass->height / 2 - h / 2, 0, "***", style, kUiFontDefault);
  EXPECT_TRUE(drawn == rows(other));
  bool inked = false;
  for (uint16_t p : drawn) inked |= p != 0;
  EXPECT_TRUE(inked);

  // Rest the mouse on ok: its hint box shows from the ninth frame to the 249th.
  int ox, oy;
  At("login", "ok", &ox, &oy);
  desk_.Move(ox, oy);
  uint16_t hintFill;
  {
    rendertest::Screen reference(10, 10);
    DrawHintBox(0, 0, 8, 8, 255);
    hintFill = reference.At(3, 3);
  }
  ASSERT_NE(hintFill, 0);
  SetRenderTarget(screen.bitmap());
  SetClipRect(0, 0, 799, 599);
  auto tipShown = [&] {
    for (int r = 0; r < 600; ++r)
      for (int c = 0; c < 800; ++c) screen.bitmap()->rows[r][c] = 0;
    manager_->Draw();
    for (int r = 0; r < 600; ++r)
      for (int c = 0; c < 800; ++c)
        if (screen.At(c, r) == hintFill) return true;
    return false;
  };
  int firstShown = -1, lastShown = -1;
  for (int frame = 0; frame < 260; ++frame) {
    desk_.Frame();
    if (tipShown()) {
      if (firstShown < 0) firstShown = frame;
      lastShown = frame;
    }
  }
  EXPECT_EQ(F("login")->hoverFrames, 259);
  EXPECT_EQ(firstShown, 9) << "hover frames count from 0 at the first frame on the component";
  EXPECT_EQ(lastShown, 249);
}

}  // namespace
