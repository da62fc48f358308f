/*
 * Drives the interface's controls with synthetic mouse input and checks the state they end in.
 * Tests build control objects over components of the forms the fixture loads, then push SDL events
 * and run frames, in which the interface manager passes the events on to the components. Results
 * are read from the controls' fields, from the components and, for the progress bar, from the
 * screen. Time comes from a fake clock, so repeats and double clicks depend on what a test
 * advances, not on how fast it runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/UiForms.h"
#include "tests/ui/UiHarness.h"

namespace {

class Controls : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Load asserts fatally when no manager comes back. Raised inside SetUp, that makes googletest
    // skip the test body, so tests can use manager_ unchecked.
    Load(testsupport::UiFormsFixture().Text());
  }
  // Sends only one half of a click and runs one frame, so a test can hold the button while it
  // moves the clock. Component positions are relative to their form, so both are added, plus 3
  // pixels to land inside.
  void Press(const char* form, const char* name, bool down) {
    Component* c = C(form, name);
    int x = F(form)->x + c->x + 3, y = F(form)->y + c->y + 3;
    desk_.Move(x, y);
    desk_.Button(x, y, down);
    desk_.Frame();
  }
  // The fake clock stands still during the whole click, so two clicks are apart only by what the
  // test advances between them.
  void ClickOn(const char* form, const char* name, int dx = 3, int dy = 3) {
    Component* c = C(form, name);
    desk_.Click(F(form)->x + c->x + dx, F(form)->y + c->y + dy);
  }
  plat::ScopedFakeClock clock_{5000};
};

TEST_F(Controls, ScrollBarRepeatsAfterItsDelayAndStopsOnRelease) {
  F("list")->Open(true);
  ScrollBar* bar = CreateScrollBar(F("list"), "up", "down", "thumb", "track", true, 0, 20);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(C("list", "thumb")->y, bar->thumbStart);
  Press("list", "down", true);
  EXPECT_EQ(bar->position, 1) << "one step at the press";
  // {ms advanced, position after the frame}
  const int steps[][2] = {{300, 1}, {200, 1}, {1, 1}, {100, 2}, {1, 2}, {50, 2}, {51, 3}, {101, 4}};
  // Since the press the clock stands at 300, 500, 501, 601, 602, 652, 703 and 804 ms. The position
  // is still 1 at 501, so the end of the first delay gives no step by itself; steps show at 601,
  // 703 and 804, and 652, only 51 ms after a step, gives none.
  for (const auto& s : steps) {
    clock_.Advance(s[0]);
    desk_.Frame();
    EXPECT_EQ(bar->position, s[1]) << "after " << s[0];
  }
  Press("list", "down", false);
  clock_.Advance(500);
  desk_.Frame();
  EXPECT_EQ(bar->position, 4) << "the release ends the repeat";
  // A negative maximum becomes 0, and the position of 4, now out of range, is pulled back with it.
  bar->SetMax(-3);
  EXPECT_EQ(bar->maximum, 0);
  EXPECT_EQ(bar->position, 0);
  EXPECT_EQ(C("list", "thumb")->y, bar->thumbStart);
  bar->Free();
}

TEST_F(Controls, ProgressBarFillsItsShare) {
  rendertest::Screen screen(800, 600);
  F("bars")->Open(true);
  uint16_t red = MakeColor(255, 0, 0);
  ProgressBar* bar = CreateProgressBar(F("bars"), "hp", red, false);
  bar->text = 0;
  uint32_t maximum = 10, value = 5;
  // The bar keeps the addresses, not the numbers: the loop only assigns the variables and draws
  // again, so both must outlive the last draw.
  bar->Bind(&maximum, &value);
  struct Case {
    uint32_t max, value;
    int filled;
  } cases[] = {{10, 5, 50}, {10, 10, 100}, {0, 3, 0}, {10, 0, 0}, {3, 1, 33}};
  Form* f = F("bars");
  for (const Case& c : cases) {
    // Clears the sampled row so that a longer fill from the previous case is not counted again. A
    // full bar is 100 pixels and the sample 120, so a fill that ran too far would show. 1 of 3
    // gives 100 / 3 = 33, rounded down.
    for (int x = 0; x < 120; ++x) screen.bitmap()->rows[f->y + 5][f->x + x] = 0;
    maximum = c.max, value = c.value;
    f->Draw(255);
    int filled = 0;
    for (int x = 0; x < 120; ++x) filled += screen.At(f->x + x, f->y + 5) == red;
    EXPECT_EQ(filled, c.filled) << c.value << "/" << c.max;
  }
  bar->Free();
}

TEST_F(Controls, SlotBoxRefusesWhatItsKindRefuses) {
  struct Case {
    int accepted, kind;
    bool stored;
  } cases[] = {{1, 2, false}, {2, 1, false}, {2, 0, false}, {2, 2, true}, {0, 2, true}, {1, 1, true}, {0, 3, true}};
  // An accepted kind of 0 takes kinds 2 and 3 alike; otherwise the kinds must match, so a slot for
  // 2 refuses 1 and also 0. A new slot per case keeps an earlier id of 7 from hiding a refusal.
  for (const Case& c : cases) {
    SlotBox slot(C("bars", "slot"), c.accepted);
    slot.SetContent(7, c.kind, 1);
    EXPECT_EQ(slot.contentId == 7, c.stored) << c.accepted << " " << c.kind;
  }
  SlotBox slot(C("bars", "slot"), 0);
  EXPECT_FALSE(slot.RejectsItemType(70)) << "an empty mask takes every type";
  slot.AcceptItemType(3);
  // Type 64 is past what the mask can record: accepting it changes nothing, and it is still
  // rejected below.
  slot.AcceptItemType(64);
  EXPECT_FALSE(slot.RejectsItemType(3));
  EXPECT_TRUE(slot.RejectsItemType(4));
  EXPECT_TRUE(slot.RejectsItemType(64));
  slot.locked = 1;
  EXPECT_FALSE(slot.SetContent(9, 2, 0));
  EXPECT_EQ(slot.contentId, 0);
}

TEST_F(Controls, CheckSliderAndPagesFollowClicks) {
  F("bars")->Open(true);
  CheckButton check(C("bars", "check"));
  ClickOn("bars", "check");
  EXPECT_EQ(check.checked, 1);
  check.enabled = 0;
  ClickOn("bars", "check");
  EXPECT_EQ(check.checked, 1);

  SliderBar slider(C("bars", "slidetrack"), C("bars", "slidethumb"), false);
  slider.SetArrowButtons(C("bars", "minus"), C("bars", "plus"));
  ClickOn("bars", "minus");
  EXPECT_EQ(slider.value, 0);
  slider.SetValue(100);
  ClickOn("bars", "plus");
  EXPECT_EQ(slider.value, 100);
  ClickOn("bars", "slidetrack", 2, 5);  // before the first half thumb
  EXPECT_EQ(slider.value, 0);

  Component* normal[2] = {C("bars", "tab0"), C("bars", "tab1")};
  Component* selected[2] = {C("bars", "tab0s"), C("bars", "tab1s")};
  PageGroup pages(2, normal, selected);
  EXPECT_EQ(pages.current, 0);
  EXPECT_TRUE(selected[0]->visible);
  EXPECT_FALSE(normal[0]->visible);
  // A pressed tab clicks (the interface's click sound at full volume).
  char* savedClick = g_soundList[2];
  char click[] = "sound\\click.wav";
  g_soundList[2] = click;
  std::vector<SoundCall> sounds;
  SetSoundCallWatcher([](const SoundCall& c, void* user) { static_cast<std::vector<SoundCall>*>(user)->push_back(c); },
                      &sounds);
  ClickOn("bars", "tab1");
  EXPECT_EQ(pages.current, 1);
  EXPECT_TRUE(normal[0]->visible);
  ASSERT_EQ(sounds.size(), 1u) << "one click sound for the pressed tab";
  EXPECT_STREQ(sounds[0].op, "PlaySound");
  EXPECT_STREQ(sounds[0].path, click);
  EXPECT_EQ(sounds[0].volume, 255);
  pages.sound = 0;
  ClickOn("bars", "tab0");
  EXPECT_EQ(pages.current, 1) << "without the sound flag the tabs do not react";
  EXPECT_EQ(sounds.size(), 1u) << "and make no sound";
  // The watcher and the sound list hold addresses of locals, so both are put back before those go
  // out of scope.
  SetSoundCallWatcher(nullptr, nullptr);
  g_soundList[2] = savedClick;
}

TEST_F(Controls, ListSortsNumbersAndTextAndDoubleClicksOnTheSameLine) {
  // The last click is remembered outside any one list. It is cleared because the fake clock starts
  // at 5000 in each test here, so an old click could pair with a new one.
  ResetListClickRecord();
  F("list")->Open(true);
  Component* rows[4];
  for (int i = 0; i < 4; ++i) rows[i] = C("list", ("row" + std::to_string(i)).c_str());
  Component* cols[2] = {rows[0], C("list", "col1")};
  Component* headers[2] = {C("list", "h0"), C("list", "h1")};
  ListBox list(4, rows, nullptr);
  list.SetColumns(2, cols);
  list.SetSortHeaders(2, headers);
  // Compared as text, 9 would lead the descending order; as numbers the first click on h0 gives
  // 100, 10, 9.
  list.SetNumericColumn(0);
  for (const char* n : {"9", "100", "10"}) list.AddRow(n);
  const char* texts[] = {"b", "a", "c"};
  for (int i = 0; i < 3; ++i) list.SetCell(i, 1, texts[i]);
  auto order = [&](int column) {
    std::string s;
    for (int i = 0; i < list.RowCount(); ++i) s += std::string(list.GetCell(i, column)) + " ";
    return s;
  };
  ClickOn("list", "h0");
  EXPECT_EQ(order(0), "100 10 9 ");
  ClickOn("list", "h0");
  EXPECT_EQ(order(0), "9 10 100 ");
  ClickOn("list", "h1");
  EXPECT_EQ(order(1), "a b c ");

  static int doubles = 0, selects = 0, lastSelected = -2;
  list.doubleClickCallback = [](void*) { ++doubles; };
  list.selectCallback = [](int row, void*) { ++selects, lastSelected = row; };
  ClickOn("list", "row1");
  EXPECT_EQ(lastSelected, 1);
  // The click on row2 follows one on row1 by 100 ms but is no double click, as the line differs.
  // The next one, on the same line, is.
  clock_.Advance(100);
  ClickOn("list", "row2");
  clock_.Advance(100);
  ClickOn("list", "row2");
  EXPECT_EQ(doubles, 1);
  clock_.Advance(600);
  ClickOn("list", "row2");
  EXPECT_EQ(doubles, 1) << "too late";
  int before = selects;
  ClickOn("list", "row3");  // below the last row
  EXPECT_EQ(selects, before);
  EXPECT_EQ(list.Select(7), -1);
}

TEST_F(Controls, OnePopupMenuOpenAtATimeAndThePageSwitcherMoves) {
  Component* a[3] = {C("menuA", "item0"), C("menuA", "item1"), C("menuA", "item2")};
  Component* b[3] = {C("menuB", "item0"), C("menuB", "item1"), C("menuB", "item2")};
  PopupMenu menuA(F("menuA"), a, 3), menuB(F("menuB"), b, 3);
  static int picked = -1;
  menuB.selectCallback = [](int i, void*) { picked = i; };
  menuA.Open();
  menuB.Open();
  EXPECT_FALSE(F("menuA")->open);
  EXPECT_EQ(g_openPopupMenu, &menuB);
  menuA.Close();
  EXPECT_EQ(g_openPopupMenu, &menuB) << "closing a menu that is not open does nothing";
  ClickOn("menuB", "item2");
  EXPECT_EQ(picked, 2);
  F("plain")->Open(true);
  ClickOn("plain", "body", 50, 50);
  EXPECT_EQ(g_openPopupMenu, nullptr) << "a press outside closes it";
  EXPECT_FALSE(F("menuB")->open);

  SwitchPage p1(F("page1")), p2(F("page2")), p3(F("page3"));
  SwitchPage* pages[3] = {&p1, &p2, &p3};
  PageSwitcher switcher(pages, 3);
  // With -1 Show toggles the current page: it opens page1 here, and further down closes page3 and
  // opens it again, so the choice survives closing.
  switcher.Show(-1);
  EXPECT_TRUE(F("page1")->open);
  F("page1")->SetPosition(222, 111);
  ClickOn("page1", "page3b");
  EXPECT_FALSE(F("page1")->open);
  EXPECT_TRUE(F("page3")->open);
  EXPECT_EQ(F("page3")->x, 222);
  EXPECT_EQ(switcher.current, 2);
  switcher.Show(-1);
  EXPECT_FALSE(F("page3")->open);
  switcher.Show(-1);
  EXPECT_TRUE(F("page3")->open);
  ClickOn("page3", "close");
  EXPECT_FALSE(F("page3")->open);
}

}  // namespace

namespace {

TEST_F(Controls, ComboBoxTextListAndDialog) {
  F("list")->Open(true);
  Component* rows[4];
  for (int i = 0; i < 4; ++i) rows[i] = C("list", ("row" + std::to_string(i)).c_str());
  ComboBox combo(C("list", "h0"), C("list", "h1"), nullptr, 4, rows, C("list", "bg"));
  EXPECT_FALSE(rows[0]->visible) << "closed after construction";
  EXPECT_EQ(combo.AddItem("Fast", 7, ""), 0);
  EXPECT_EQ(combo.AddItem("Slow", 3, "safe"), 1);
  EXPECT_STREQ(combo.list->GetCell(0, 0), "Fast");
  EXPECT_STREQ(combo.list->GetCell(1, 0), "Slow(safe)");
  EXPECT_EQ(combo.GetItemValue(-1), 0);
  EXPECT_EQ(combo.GetItemValue(1), 3);
  combo.SetEnable(false);
  ClickOn("list", "h1");
  EXPECT_FALSE(combo.open) << "a disabled combo box ignores its button";
  combo.SetEnable(true);
  ClickOn("list", "h1");
  EXPECT_TRUE(combo.open);
  ClickOn("list", "row1");
  EXPECT_FALSE(combo.open);
  EXPECT_EQ(combo.selected, 1);
  EXPECT_STREQ(C("list", "h0")->caption, "Slow") << "only the name";

  // A text list of five lines: a click 80 pixels down is line 5, past the data.
  struct Lines : TextList {
    int rightClicks = 0;
    void OnRightClick() override { ++rightClicks; }
  } text;
  std::vector<const char*> data = {"a", "b", "c", "d", "e"};
  C("bars", "text")->height = 100;
  F("bars")->Open(true);
  text.Attach(nullptr, C("bars", "text"), &data);
  struct Case {
    int dy;
    int selected;
  } cases[] = {{3, 0}, {30, 2}, {80, -1}};
  for (const Case& c : cases) {
    ClickOn("bars", "text", 90, c.dy);
    EXPECT_EQ(text.selected, c.selected) << c.dy;
  }

  DialogHelper dialog("login", "name", "ok", "cancel");
  // 255 means that no button has been pressed yet; cancel sets 0.
  EXPECT_EQ(dialog.result, 255);
  F("login")->Open(true);
  manager_->Lock();
  Press("login", "cancel", true);
  EXPECT_EQ(dialog.result, 0) << "a press already counts";
  Press("login", "cancel", false);
  // Close also releases the manager's lock, which the test took itself above.
  dialog.Close();
  EXPECT_FALSE(F("login")->open);
  EXPECT_FALSE(manager_->locked);
}

}  // namespace
