// The debug console: commands, output scrolling and its drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/app/Console.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"

namespace {

// Drives the debug console through its static interface: command lookup, output scrolling,
// execution of a typed line, watch formatting and drawing. The fixture registers the built-in
// commands before its tests and shuts the console down after them, so commands and output don't
// carry over. Echo records what follows the command name, while Refuse reports failure.
std::string g_lastRest;
bool Echo(const char* rest) {
  g_lastRest = rest;
  return true;
}
bool Refuse(const char*) { return false; }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Console::RegisterCommands(); }
  void TearDown() override { Console::Shutdown(); }
};

TEST_F(ConsoleTest, CommandsMatchByPrefixWithoutRegardToCase) {
  Console::RegisterCommand("go", Echo);
  Console::RegisterCommand("no", Refuse);
  EXPECT_TRUE(Console::RunCommand("GO north"));
  // The handler gets everything after the matched name, including the space.
  EXPECT_EQ(g_lastRest, " north");
  EXPECT_FALSE(Console::RunCommand("no way"));
  EXPECT_FALSE(Console::RunCommand("xyz"));
  EXPECT_TRUE(Console::RunCommand("show all commandS"));
  PtrArray* out = Console::OutputLines();
  // The listing follows registration order: SetUp's commands come first, then "go" and "no".
  ASSERT_EQ(out->count, 4);
  EXPECT_STREQ(static_cast<const char*>(out->items[0]), "CLS");
  EXPECT_STREQ(static_cast<const char*>(out->items[3]), "no");
  EXPECT_TRUE(Console::RunCommand("cls"));
  EXPECT_EQ(out->count, 0);
  EXPECT_EQ(Console::FirstVisibleLine(), 0);
}

TEST_F(ConsoleTest, OutputKeepsTheLast24LinesVisible) {
  for (int i = 0; i < 30; ++i) Console::Print("line %d", i);
  EXPECT_EQ(Console::FirstVisibleLine(), 6);
  std::string longText(3000, 'x');
  Console::Print("%s", longText.c_str());
  // The loop filled items 0 to 29, so the long line is item 30, cut from 3000 characters to 1023.
  EXPECT_EQ(std::strlen(static_cast<const char*>(Console::OutputLines()->items[30])), 1023u);
}

TEST_F(ConsoleTest, AFinishedLineRunsOrReportsAnError) {
  Console::Open();
  EXPECT_FALSE(TextInput_IsIdle()) << "opening starts the text input";
  // Writing into the console's own buffer stands in for typing.
  std::strcpy(Console::CommandLine(), "frobnicate");
  Console::Execute();
  EXPECT_EQ(Console::OutputLines()->count, 0) << "the line runs only once Enter ends the input";
  TextInput_End();  // Enter
  Console::Execute();
  PtrArray* out = Console::OutputLines();
  ASSERT_EQ(out->count, 1);
  EXPECT_STREQ(static_cast<const char*>(out->items[0]), "frobnicate : Command Error");
  EXPECT_EQ(Console::CommandLine()[0], '\0');
  EXPECT_FALSE(TextInput_IsIdle()) << "input begins again";
}

// Only the first %d is replaced and %% becomes one percent sign. Other specifiers stay as text,
// and a format without %d gets a space and the value appended.
TEST(ConsoleWatch, TheFormatTakesTheValueWithoutPrintf) {
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"HP:%d", "HP:42"}, {"%d%% done", "42% done"}, {"fps", "fps 42"}, {"%s %n %d", "%s %n 42"}, {"%d/%d", "42/%d"},
  };
  for (const auto& c : cases) EXPECT_EQ(Console::FormatWatch(c.format, 42), c.shown) << c.format;
}

TEST_F(ConsoleTest, DrawsOnlyWhileOpen) {
  g_pixelOps = &g_pixelOps565;
  Bitmap16* b = CreateBitmap16(200, 420, 0);
  for (int y = 0; y < 420; ++y)
    for (int x = 0; x < 200; ++x) b->rows[y][x] = 0xFFFF;
  // These globals outlive the test, so their values are kept and put back at the end.
  int w = g_screenWidth, h = g_screenHeight;
  g_screenWidth = 200, g_screenHeight = 420;
  SetRenderTarget(b);
  SetClipRect(0, 0, 199, 419);
  Console::Draw();
  EXPECT_EQ(b->rows[5][150], 0xFFFF);
  Console::Open();
  Console::Print("hello");
  Console::Draw();
  // Column 150 lies well to the right of the short text, so only the background blend is measured.
  EXPECT_EQ(b->rows[5][150], g_pixelOps->BlendColor(0xFFFF, MakeColor(0, 0, 255), 128));   // blue band
  EXPECT_EQ(b->rows[200][150], g_pixelOps->BlendColor(0xFFFF, 0, 128));                   // black middle
  EXPECT_EQ(b->rows[419][150], 0xFFFF);                                                   // below the console
  bool text = false;  // "hello" in white on the second line
  // The background has been darkened by the blend, so a pure white pixel here can only come from
  // the text.
  for (int y = 16; y < 29; ++y)
    for (int x = 0; x < 30; ++x) text = text || b->rows[y][x] == 0xFFFF;
  EXPECT_TRUE(text);
  // The global must not keep pointing at the bitmap freed next.
  g_backBuffer = nullptr;
  FreeBitmap16(b);
  g_screenWidth = w, g_screenHeight = h;
}

}  // namespace
