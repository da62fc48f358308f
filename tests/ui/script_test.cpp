/*
 * Runs Lua handlers that ini files attach to components and forms, and checks the calls, the
 * reports of failing scripts and the separate state of each thread. The fixture writes the ini
 * files and scripts into the test's directory first and then loads the sample forms, which binds
 * them. Clicks, draws, opening and closing go from there into Lua. Results come back as captions,
 * Lua globals or text in the Errors directory.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "client/src/ui/ScriptState.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/UiForms.h"
#include "tests/ui/UiHarness.h"

namespace {

class Scripts : public uitest::UiTest {
 protected:
  // The files must exist before Load, since handlers are bound while the forms are built. Errors
  // is made relative to the working directory and read back through dir_, so the two have to be
  // the same place.
  void SetUp() override {
    UiTest::SetUp();
    mkdir("Errors", 0755);
    // The sections depend on their order. login_ok names Later, which is not defined until the
    // next section's file is loaded, so that handler stays unbound. plain_go has no file of its
    // own and uses Typed from the file loaded before it.
    dir_.Write("data/lua_script/componentscript.ini",
               "[login_ok]\nfile0=data\\lua_script\\ok.lua\nclick_event=OnOk\ndraw_event=Later\n"
               "[login_cancel]\nfile0=data\\lua_script\\later.lua\nclick_event=Broken\n"
               "[plain_go]\nclick_event=Typed\n"
               "[plain_body]\nfile0=data\\lua_script\\draws.lua\ndraw_event=Drawn\n");
    dir_.Write("data/lua_script/draws.lua", "draws = 0\nfunction Drawn(c, same, x, y) draws = draws + 1; lastX = x end\n");
    dir_.Write("data/lua_script/ok.lua",
               "clicks = 0\n"
               "function OnOk(c, same) clicks = clicks + 1; c:SetCaption('clicked ' .. clicks, 1) end\n");
    dir_.Write("data/lua_script/later.lua",
               "function Later(c) end\n"
               "function Broken(c) error('broken on purpose') end\n"
               "function Typed(c) c:SetCaption(12, 1) end\n");
    dir_.Write("data/lua_script/formscript.ini",
               "[plain]\nfile0=data\\lua_script\\plain.lua\nopen_event=Opened\nclose_event=Closed\n");
    dir_.Write("data/lua_script/plain.lua",
               "opened = 0\nfunction Opened(f) opened = opened + 1; f:GetComponent('go'):SetCaption('open', 1) end\n"
               "function Closed(f) error('closing fails') end\n");
    Load(testsupport::UiFormsFixture().Text());
    F("login")->Open(true);
  }
  // Joins all the reports into one string in directory order, so callers search it rather than
  // compare it. Without the directory the result is empty.
  std::string ErrorDump() {
    std::string all;
    if (DIR* d = opendir("Errors")) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') all += dir_.Read(std::string("Errors/") + e->d_name);
      closedir(d);
    }
    return all;
  }
  // Component positions are relative to the form, so both are added, plus five pixels to land
  // inside. The form and the component must exist.
  void ClickOn(const char* form, const char* name) {
    Component* c = C(form, name);
    desk_.Click(F(form)->x + c->x + 5, F(form)->y + c->y + 5);
  }
};

TEST_F(Scripts, ClickEventOfItsSectionsOwnFileIsBoundAndRuns) {
  Component* ok = C("login", "ok");
  // Event index 0 is the click and 1 the draw.
  EXPECT_TRUE(ok->HasScriptEvent(0));
  EXPECT_FALSE(ok->HasScriptEvent(1)) << "Later is defined only in a later section's file";
  ClickOn("login", "ok");
  EXPECT_STREQ(ok->caption, "clicked 1");
  ClickOn("login", "ok");
  // The count reaches 2 because the Lua global "clicks" lives on between calls.
  EXPECT_STREQ(ok->caption, "clicked 2");
}

TEST_F(Scripts, DrawEventRunsOncePerFrameForVisibleComponents) {
  rendertest::Screen screen(800, 600);
  F("plain")->Open(true);
  lua_State* L = g_scriptStateManager->CurrentState()->lua();
  // The value is popped again so that the stack stays balanced. A global that is missing or not a
  // number reads as 0.
  auto global = [&](const char* name) {
    lua_getglobal(L, name);
    int v = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
  };
  for (int i = 0; i < 3; ++i) manager_->Draw();
  EXPECT_EQ(global("draws"), 3);
  EXPECT_EQ(global("lastX"), F("plain")->x);
  C("plain", "body")->SetVisible(false);
  manager_->Draw();
  EXPECT_EQ(global("draws"), 3);
}

TEST_F(Scripts, FailingScriptsReportFalseAndWriteTheirLine) {
  Component* cancel = C("login", "cancel");
  EXPECT_TRUE(cancel->HasScriptEvent(0));
  EXPECT_FALSE(cancel->CallClickEvent());
  EXPECT_FALSE(cancel->CallClickEvent()) << "the next call runs the function again";
  uitest::EventLog log;
  cancel->SetEventCallback(uitest::EventLog::Hook, &log);
  // The script fails first and the callback is still called, with type 2 for the click. The
  // failure leaves a line in Errors.
  cancel->SendEvent(COMPONENT_EVENT_TYPE_CLICK, 0, 0);
  EXPECT_EQ(log.Types(), (std::vector<int>{2})) << "the event still reaches the callback";
  EXPECT_NE(ErrorDump().find("Component SendEvent COMPONENT_EVENT_TYPE_CLICK Exception! Name: cancel\n"),
            std::string::npos);

  // A number where a string is expected is an argument error.
  Form* plain = F("plain");
  plain->Open(true);
  EXPECT_STREQ(plain->GetComponent("go")->caption, "open");
  EXPECT_FALSE(plain->GetComponent("go")->CallClickEvent());
  lua_State* L = g_scriptStateManager->CurrentState()->lua();
  // The length 27 covers the whole chunk. pcall catches the error of calling Typed with nil, so
  // the chunk itself succeeds.
  EXPECT_TRUE(g_scriptStateManager->CurrentState()->RunChunk("ok, msg = pcall(Typed, nil)", 27, "t"));
  // Push leaves the component's Lua object on the stack and lua_setglobal takes it off, so the
  // probe can hand a real component to Typed and see Lua's "bad argument" error for the number 12.
  plain->GetComponent("go")->binding.Push();
  lua_setglobal(L, "go");
  const char* probe = "ok, msg = pcall(Typed, go); bad = string.find(msg, 'bad argument') ~= nil";
  EXPECT_TRUE(g_scriptStateManager->CurrentState()->RunChunk(probe, strlen(probe), "probe"));
  lua_getglobal(L, "bad");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  plain->Close(true);
  EXPECT_NE(ErrorDump().find("Form Close Exception! Name: plain\n"), std::string::npos);
  EXPECT_EQ(lua_gettop(L), 0) << "the stack is left as it was";
}

TEST_F(Scripts, EachThreadGetsItsOwnStateWithoutFilesOrProcesses) {
  ScriptState* mine = g_scriptStateManager->CurrentState();
  EXPECT_EQ(g_scriptStateManager->CurrentState(), mine);
  ScriptState* theirs = nullptr;
  bool refreshed = false;
  Component* ok = C("login", "ok");
  // A binding remembers the state it was made for. Refresh on the other thread moves it to that
  // thread's state, and the comparison runs there too. The join makes both results readable here
  // without a lock.
  std::thread other([&] {
    theirs = g_scriptStateManager->CurrentState();
    ok->binding.Refresh();
    refreshed = ok->binding.state == theirs && ok->binding.classBinding == theirs->GetComponentBinding();
  });
  other.join();
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(refreshed);
  // Moves the binding back to this thread's state, which it left when the other thread refreshed
  // it.
  ok->binding.Refresh();
  EXPECT_EQ(ok->binding.state, mine);

  // The doubled backslash reaches Lua as '\27LJ', the start of LuaJIT bytecode, which loadstring
  // must refuse while it still compiles source text. The last line checks that ordinary library
  // functions remain.
  const char* probe =
      "assert(io == nil and os == nil and package == nil and require == nil and dofile == nil and loadfile == nil)\n"
      "assert(debug == nil and jit == nil and ffi == nil and string.dump == nil)\n"
      "assert(loadstring('\\27LJ') == nil)\n"
      "assert(loadstring('return 1')() == 1 and math.floor(2.5) == 2 and table.concat({'a','b'}) == 'ab')\n";
  std::string error;
  EXPECT_TRUE(mine->RunChunk(probe, strlen(probe), "probe", &error)) << error;
  EXPECT_FALSE(mine->RunChunk("os.execute('true')", 18, "escape", &error));
}

}  // namespace
