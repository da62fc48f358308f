/*
 * Builds forms from interface text written in memory and checks the resulting fields, the layouts
 * and the order of open forms. A test composes the text with the writer or takes the shared
 * sample, passes it to Load, and finds forms and components through F and C. Later steps change
 * the layout, the opacity or the open state through the same manager, so their order within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "client/src/core/PtrArray.h"
#include "tests/support/UiForms.h"
#include "tests/ui/UiHarness.h"
#include "tools/formats/ifp/IfpWriter.h"

namespace {

using uitest::UiTest;

// Eight components belong to the first form; the stray one before it is not counted. Both "Login"
// and "login" are kept as forms, and the lookup, which ignores case, returns the first.
TEST_F(UiTest, InterfaceFileBuildsFormsAndComponents) {
  ifpwriter::File f;
  f.Component("stray_x", 1);  // before any form: dropped
  f.Form("Login").Pos(100, 100).Set("Position2", "0,0").Set("Position3", "150,120").Set("Lock", 1);
  // The caption ends at the space, giving "Hello". The component's name loses the "login_btn_"
  // part, and its text key joins the form's own spelling to the rest: "Login_ok".
  f.Component("login_btn_ok", 1).Caption(1, "Hello World").Set("Hint", "");
  f.Component("login_a", 0).Set("TabStop", 3);
  f.Component("login_b", 0).Set("TabStop", 1);
  f.Component("login_close", 1).Pos(1, 1);
  f.Component("login_x_close", 1).Pos(2, 2);
  f.Component("login_helpbutton9", 1);
  f.Component("login_helpShow9", 2);
  f.Component("login_", 2);
  f.Form("login");  // a second form of the same name
  f.Form("none");
  Load(f.Text());

  Form* login = F("login");
  ASSERT_NE(login, nullptr);
  EXPECT_STREQ(login->name, "Login");
  EXPECT_EQ(manager_->FormCount(), 3);
  EXPECT_EQ(login->ComponentCount(), 8);
  Component* ok = login->GetComponent("OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->binding.textKey, "Login_ok");
  EXPECT_STREQ(ok->caption, "Hello");
  EXPECT_EQ(ok->alignment, 1);
  EXPECT_EQ(ok->hint, nullptr) << "an empty hint is none";
  EXPECT_EQ(ok->width, 0) << "no Size reads 0,0";
  EXPECT_EQ(ok->EditType, -1);
  // The range comes from the TabStop values 3 and 1; components without one do not pull the
  // minimum down. A form with no tab stops keeps -1.
  EXPECT_EQ(login->TabStopMin, 1);
  EXPECT_EQ(login->TabStopMax, 3);
  EXPECT_EQ(F("none")->TabStopMin, -1);
  // Index 4 is login_x_close: ok, a, b and close come before it.
  EXPECT_EQ(login->closeComponent, login->ComponentAt(4)) << "the later close wins";
  EXPECT_EQ(login->helpButton, login->GetComponent("helpbutton9"));
  EXPECT_EQ(login->helpPanel, login->GetComponent("helpshow9"));
  EXPECT_FALSE(login->helpPanel->visible);
  EXPECT_NE(login->GetComponent(""), nullptr);
  EXPECT_FALSE(login->open);
  EXPECT_EQ(login->alpha, 0);
  EXPECT_EQ(login->x, 100);
  manager_->SetResolution(1);
  EXPECT_EQ(login->x, 100) << "a locked form at Position when Position2 is 0,0";
  manager_->SetResolution(2);
  EXPECT_EQ(login->x, 150);
}

TEST_F(UiTest, CaptionsAreBoundedAndLayoutsScaleUnlockedForms) {
  ifpwriter::File f;
  f.Form("w").Pos(400, 30);
  f.Component("w_long", 1).Caption(2, std::string(3000, 'x'));
  Load(f.Text());
  Component* c = C("w", "long");
  // Both ways of setting a caption cut it to 1023 characters. The -1 passed as alignment leaves
  // the 2 from the file as it was.
  EXPECT_EQ(strlen(c->caption), 1023u);
  c->SetCaptionF(-1, "%s", std::string(5000, 'y').c_str());
  EXPECT_EQ(strlen(c->caption), 1023u);
  EXPECT_EQ(c->alignment, 2);
  c->SetCaption("", -1);
  EXPECT_EQ(c->caption, nullptr);
  // The form has just Position, so layout 2 scales it from 800 to 1024 pixels of width: 400
  // becomes 512. Going through layout 1 first must not change that result.
  manager_->SetResolution(1);
  manager_->SetResolution(2);
  EXPECT_EQ(F("w")->x, 1024 * 400 / 800);
  manager_->SetAlpha(300);
  EXPECT_EQ(manager_->globalAlpha, 255);
  manager_->SetAlpha(-5);
  EXPECT_EQ(manager_->globalAlpha, 0);
}

// Open forms are listed front first, so the one opened last is at index 0. Opening an open form
// again just moves it to the front and shifts the highlight.
TEST_F(UiTest, OpenCloseAndFront) {
  Load(testsupport::UiFormsFixture().Text());
  Form* login = F("login");
  Form* back = F("back");
  back->Open(true);
  login->Open(true);
  EXPECT_EQ(manager_->activeForm, login);
  EXPECT_EQ(manager_->FormAt(0), login);
  EXPECT_EQ(manager_->FormAt(1), back);
  back->Open(false);  // already open: only to the front
  EXPECT_EQ(manager_->FormAt(0), back);
  EXPECT_TRUE(back->highlighted);
  EXPECT_FALSE(login->highlighted);
  // With true the form is gone at once: its alpha is 0 without a frame in between.
  back->Close(true);
  EXPECT_FALSE(back->open);
  EXPECT_EQ(back->alpha, 0);
  back->Close(true);  // nothing
  // While locked, the manager ignores SetActiveForm, so the active form stays "back" even though
  // it has been closed.
  manager_->Lock();
  manager_->SetActiveForm(login);
  EXPECT_EQ(manager_->activeForm, back) << "locked";
  manager_->Unlock();
}

}  // namespace
