/*
 * Drives simulated mouse, keyboard and typing through the SDL event path and checks what reaches
 * the two device queues and the text input box. A test posts input on a uitest::Desktop, calls
 * Pump to have it handled, and then pops the events or compares the bytes the box has stored.
 * Keyboard tests also need PollInput, which turns the held state into queue entries. The text
 * tests share a fixture that owns the buffers handed to TextInput_Begin. The last two restart the
 * text input under other settings and restore it at the end, because that state outlives a test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/src/core/InputDevice.h"
#include "client/src/core/TextInput.h"
#include "platform/sys/clock.h"
#include "tests/ui/UiHarness.h"

namespace {

// Popping empties the queue, so a second call shows just what was queued since the first. A press
// of key 2 at time 5 reads "2d@5 ", with the space after the last event too.
std::string Events(InputDevice* d) {
  std::string s;
  while (InputEvent* e = d->PopEvent())
    s += std::to_string(e->key) + (e->released ? "u" : "d") + "@" + std::to_string(e->time) + " ";
  return s;
}

// The start time lies 96 ms before the 32-bit wrap. The last notch comes at t0 + 20 and its
// release at t0 + 120, which wraps to 24, so a plain "now >= due" comparison would fail here.
TEST(Input, WheelNotchesArePressesReleasedAHundredMillisecondsLater) {
  plat::ScopedFakeClock clock(0xFFFFFFA0u);  // the release time crosses the wrap
  uitest::Desktop desk;
  // Notches 10 ms apart: a new notch first releases the one before it, at its own time, so presses
  // and releases alternate. The third press is still down after the loop.
  for (int i = 0; i < 3; ++i) {
    desk.Wheel(1);
    desk.Pump();
    clock.Advance(10);
  }
  UpdateMouse();
  uint32_t t0 = 0xFFFFFFA0u;
  std::string expected = "2d@" + std::to_string(t0) + " 2u@" + std::to_string(t0 + 10) + " 2d@" +
                         std::to_string(t0 + 10) + " 2u@" + std::to_string(t0 + 20) + " 2d@" + std::to_string(t0 + 20) + " ";
  EXPECT_EQ(Events(g_mouseDevice), expected);
  clock.Advance(89);  // 99 ms after the last notch
  UpdateMouse();
  EXPECT_EQ(Events(g_mouseDevice), "");
  clock.Advance(1);
  UpdateMouse();
  EXPECT_EQ(Events(g_mouseDevice), "2u@" + std::to_string(uint32_t(t0 + 120)) + " ");
  desk.Wheel(-1);
  desk.Pump();
  EXPECT_EQ(Events(g_mouseDevice).substr(0, 2), "3d") << "toward the user";
}

// The key is a byte and repeats after 256 events, so the time carries the running index. Of 300
// pushes the queue keeps 255; the first 45 are lost and the oldest left has time 45.
TEST(Input, FullRingDropsTheOldestAndInactiveWindowQueuesNothing) {
  uitest::Desktop desk;
  for (int i = 0; i < 300; ++i) {
    InputEvent e{static_cast<uint8_t>(i % 256), 0, {0, 0}, static_cast<uint32_t>(i)};
    g_mouseDevice->PushEvent(&e);
  }
  int count = 0;
  uint32_t first = 0;
  while (InputEvent* e = g_mouseDevice->PopEvent()) {
    if (count++ == 0) first = e->time;
  }
  EXPECT_EQ(count, 255);
  EXPECT_EQ(first, 300u - 255u);

  // The press is dropped while the window is inactive, but the button's release is queued once it
  // is active again. The flag is global and has to be true again for that second half.
  g_window.active = false;
  desk.Button(10, 10, true);
  desk.Pump();
  EXPECT_EQ(g_mouseDevice->PeekEvent(), nullptr);
  g_window.active = true;
  desk.Button(10, 10, false);
  desk.Pump();
  EXPECT_EQ(Events(g_mouseDevice).substr(0, 2), "1u") << "the release of a press made while inactive is queued";
}

// The second poll with the key still down must add nothing: the later comparison of the whole
// queue has room for one event. Peeking leaves that event in place for the cancel.
TEST(Input, KeyHeldAcrossPollsGivesOnePressAndCancelTurnsItIntoARelease) {
  uitest::Desktop desk;
  desk.Key(SDLK_a, true);
  desk.Pump();
  PollInput();
  PollInput();
  InputEvent* e = g_keyboardDevice->PeekEvent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->key, 21);  // A
  // The cancel rewrites the waiting press in place: it becomes a release and keeps its time. The
  // real release afterwards still queues its own event.
  g_keyboardDevice->CancelKeyPresses(21);
  EXPECT_EQ(Events(g_keyboardDevice), "21u@" + std::to_string(e->time) + " ");
  desk.Key(SDLK_a, false);
  desk.Pump();
  PollInput();
  EXPECT_EQ(Events(g_keyboardDevice).substr(0, 3), "21u");
}

// Googletest builds a new fixture for each test, so both buffers start out zeroed. text_ holds
// what is stored and shown_ what is displayed; the input works on them in place, so a test can
// read or rewrite them while it runs.
class TextInputTest : public ::testing::Test {
 protected:
  // Text already in text_ is the starting content, with the caret at its end. Of the modes used
  // here, 0 drops letters, 1 takes them, and 2 serves the tests with links.
  void Begin(int visible, int mode, int maxWidth) {
    TextInput_Begin(text_, shown_, visible, mode, maxWidth);
  }
  uitest::Desktop desk_;
  char text_[kTextInputCapacity] = {0};
  char shown_[kTextInputCapacity] = {0};
};

TEST_F(TextInputTest, TypedChineseIsStoredAsGbkAndBackspaceTakesAWholeLink) {
  Begin(40, 2, 40);
  desk_.Type("a\xE4\xB8\xAD");  // "a中" in UTF-8
  desk_.Pump();
  EXPECT_STREQ(text_, "a\xD6\xD0");
  TextInput_InsertLink("item", "hidden");
  desk_.Type("b");
  desk_.Pump();
  // Left from after "b" then Left again jumps over the whole link to its 0x02 byte.
  desk_.Key(SDLK_LEFT, true);
  desk_.Key(SDLK_LEFT, true);
  desk_.Pump();
  // Caret positions count bytes: "a" takes one and the GBK character two, so the link starts at 3.
  EXPECT_EQ(TextInput_Current()->caret, 3);
  // End is sent as a key release, and so is Home further down: these two act on release here,
  // while Left and Backspace act on the press.
  desk_.Key(SDLK_END, false);
  desk_.Key(SDLK_BACKSPACE, true);  // removes "b"
  desk_.Key(SDLK_BACKSPACE, true);  // removes the link
  desk_.Pump();
  EXPECT_STREQ(text_, "a\xD6\xD0");
  EXPECT_STREQ(shown_, "a\xD6\xD0");
  // Enter and the letter go out in one pump, so the box has to refuse text from the moment it is
  // done, not from the next frame.
  desk_.Key(SDLK_RETURN, true);
  desk_.Type("z");
  desk_.Pump();
  EXPECT_TRUE(TextInput_Current()->done);
  EXPECT_STREQ(text_, "a\xD6\xD0") << "nothing after Enter";
  TextInput_End();
  EXPECT_TRUE(TextInput_IsIdle());
}

TEST_F(TextInputTest, FullBoxRefusesFurtherCharactersAndDigitBoxesTakeDigitsOnly) {
  strcpy(text_, "0123456789");
  Begin(10, 1, 10);
  // The box holds its limit of ten characters. With the caret at the front, "x" must be refused
  // without pushing the last digit out.
  desk_.Key(SDLK_HOME, false);
  desk_.Type("x");
  desk_.Pump();
  EXPECT_STREQ(text_, "0123456789") << "the typed text stays whole";
  EXPECT_EQ(TextInput_Current()->caret, 0);
  desk_.Key(SDLK_BACKSPACE, true);  // nothing before the caret
  // Removing the "9" leaves nine characters, so of "xy" the "x" fits and the "y" is refused.
  desk_.Key(SDLK_END, false);
  desk_.Key(SDLK_BACKSPACE, true);
  desk_.Type("xy");
  desk_.Pump();
  EXPECT_STREQ(text_, "012345678x") << "room for one more takes one";
  TextInput_End();
  text_[0] = 0;
  Begin(9, 0, 9);
  desk_.Type("4a2");
  desk_.Pump();
  EXPECT_STREQ(text_, "42");
  desk_.Type("\xE4\xB8\xAD");
  desk_.Pump();
  EXPECT_STREQ(text_, "42\xD6\xD0") << "a double-byte character goes in in every mode";
  TextInput_End();
}

// After the owner's rewrite the caret still stands at 2 in a text of one byte, so it has to be
// pulled back to 1 before typing. "00" then gives "500" with the caret at 3, and Backspace leaves
// "50" with the caret at 2.
TEST_F(TextInputTest, ATextShortenedUnderTheInputKeepsTheCaretWithinIt) {
  strcpy(text_, "0");
  Begin(9, 0, 9);
  desk_.Type("5");
  desk_.Pump();
  ASSERT_STREQ(text_, "05");
  strcpy(text_, "5");  // its owner rewrote the buffer
  desk_.Type("00");
  desk_.Key(SDLK_BACKSPACE, true);
  desk_.Pump();
  EXPECT_STREQ(text_, "50");
  EXPECT_EQ(TextInput_Current()->caret, 2);
  TextInput_End();
}

TEST_F(TextInputTest, LinkInTheMiddleKeepsTheTextAfterIt) {
  strcpy(text_, "abcd");
  Begin(100, 2, 100);
  desk_.Key(SDLK_LEFT, true);
  desk_.Key(SDLK_LEFT, true);
  desk_.Pump();
  TextInput_InsertLink("L", "");
  // With an empty hidden part the link still takes six bytes, placed between "ab" and "cd". The
  // lengths are given explicitly so that the comparison covers all ten bytes.
  EXPECT_EQ(std::string(text_, 4 + 6), std::string("ab\x02\x01L\x03\x01\x80", 8) + "cd");
  TextInput_End();
}

TEST_F(TextInputTest, RemapTableConvertsTypedGb2312AndLeavesOthersUnmapped) {
  // The text input has to be down while the table is written, since it takes up the table when it
  // starts. The file system must be up before that start.
  TextInput_End();
  ShutdownTextInput();
  testsupport::TempDir dir;
  InitFileSystem();
  // Index (trail) + (lead) * 94 - 15295: "中" D6 D0 is 5029, "国" B9 FA is 2345.
  std::string table(2 * 5030, '\0');
  // An entry is two bytes, so code 5029 sits at byte 10058, the last entry of a table of 5030. The
  // rest stay zero, which counts as no mapping.
  table[2 * 5029] = '\xA4', table[2 * 5029 + 1] = '\xA4';  // 中 in Big5
  dir.Write("GB2BIG5.DAT", table);
  InitTextInput();
  static const int kMouse[4] = {0, 1, 2, 3};
  g_mouseDevice = CreateInputDevice(4, kMouse, 2);
  Begin(40, 2, 40);
  desk_.Type("\xE4\xB8\xAD\xE5\x9B\xBD");  // 中国
  desk_.Pump();
  // 国 (B9 FA) lies in the table: its entry is 0, which is no mapping. A code
  // beyond the table ("\xF7\xFE", index 8177) is inserted as typed.
  desk_.Type("\xE9\xBD\x84");  // 齄 = F7 FE in GBK
  desk_.Pump();
  EXPECT_STREQ(text_, "\xA4\xA4\xB9\xFA\xF7\xFE");
  TextInput_End();
  // The file system goes down before the text input restarts, so that the restart does not pick up
  // this test's table.
  ShutdownTextInput();
  ShutdownFileSystem();
  InitTextInput();
}

TEST_F(TextInputTest, TraditionalDesktopConvertsTypedBig5ToGbk) {
  TextInput_End();
  ShutdownTextInput();
  // The language is set before InitTextInput so that it applies to the new start, and put back
  // before the final one for the tests that follow. 0x0404 is the Windows language id for
  // Traditional Chinese (Taiwan).
  uint16_t saved = g_systemLanguage;
  g_systemLanguage = 0x0404;
  InitTextInput();
  Begin(40, 2, 40);
  desk_.Type("\xE4\xB8\xAD");  // 中: typed as Big5 A4 A4, stored as GBK D6 D0
  desk_.Pump();
  EXPECT_STREQ(text_, "\xD6\xD0");
  TextInput_End();
  ShutdownTextInput();
  g_systemLanguage = saved;
  InitTextInput();
}

}  // namespace
