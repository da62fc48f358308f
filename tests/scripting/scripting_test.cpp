/*
 * Runs small Lua snippets against the client's script modules and checks the outcome from both
 * sides: Lua globals read with Global(), and the C++ objects behind the modules. Run() gives back
 * the error text, so "" means the snippet ran to its end, while errors raised inside listeners and
 * handlers are looked for in ErrorDump(). Files and character state that a test depends on are put
 * in place before Start(). Tests about time hold a fake clock and call Update() themselves, so
 * nothing waits for real time.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/src/map/GuideMapWindow.h"
#include "client/src/ui/GameEventBus.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "tests/scripting/ScriptFixture.h"
#include "platform/sys/clock.h"

namespace {

using uitest::ScriptTest;

// ---- game event bus

TEST_F(ScriptTest, EventBusCallsNewestListenerFirstAndForgetsEmptyEvents) {
  Start();
  GameEventBus* bus = g_character->eventBus();
  ASSERT_EQ(Run("calls = ''\n"
                "function A(k) calls = calls .. 'A' .. k end\n"
                "function B(k) calls = calls .. 'B' end\n"
                "function a(k) calls = calls .. 'a' end\n"
                "function Bad(k) error('listener fails') end\n"
                "CharacterModule.RegLuaEvent(0, 'A')\n"
                "CharacterModule.RegLuaEvent(0, 'B')\n"),
            "");
  bus->Fire(0, 5);
  // B registered last, so it runs first and adds "B"; A then adds its name and the fired value 5.
  EXPECT_EQ(Global("calls"), "BA5");
  EXPECT_FALSE(bus->AddLuaListener(0, "A")) << "one name once per event";
  EXPECT_TRUE(bus->AddLuaListener(0, "a")) << "letter case makes another name";
  EXPECT_TRUE(bus->AddLuaListener(0, "Bad"));
  Run("calls = ''");
  bus->Fire(0, 1);
  // The newest-first order is now Bad, a, B, A. Bad raises its error before the others have run,
  // and "aBA1" shows that all three still got their turn.
  EXPECT_EQ(Global("calls"), "aBA1") << "a failing listener leaves the others running";
  EXPECT_NE(ErrorDump().find("DoLuaFunction Exception! Function Name: Bad"), std::string::npos);

  Run("CharacterModule.UnRegLuaEvent(0, 'B') CharacterModule.UnRegLuaEvent(0, 'a') "
      "CharacterModule.UnRegLuaEvent(0, 'Bad') calls = ''");
  bus->Fire(0, 2);
  EXPECT_EQ(Global("calls"), "A2");
  // The script has already removed B, so a second removal finds nothing and reports false.
  EXPECT_FALSE(bus->RemoveLuaListener(0, "B"));
  Run("CharacterModule.UnRegLuaEvent(0, 'A')");
  // Removing the last listener drops the event's entries altogether, rather than leaving empty
  // lists behind.
  EXPECT_FALSE(bus->HasFireList(0));
  EXPECT_FALSE(bus->HasLuaList(0));
}

TEST_F(ScriptTest, EventBusSkipsNonFunctionsAndSurvivesListenersLeavingMidEvent) {
  Start();
  GameEventBus* bus = g_character->eventBus();
  // Registration order is Gone, Early, Late, so Late runs first. It takes Early and itself off the
  // list while the bus is still going through it.
  Run("count = 0\n"
      "function Early(k) count = count + 1 end\n"
      "function Late(k) count = count + 10; CharacterModule.UnRegLuaEvent(3, 'Early') "
      "CharacterModule.UnRegLuaEvent(3, 'Late') end\n"
      "Gone = 5\n"
      "CharacterModule.RegLuaEvent(3, 'Gone')\n"
      "CharacterModule.RegLuaEvent(3, 'Early')\n"
      "CharacterModule.RegLuaEvent(3, 'Late')\n");
  bus->Fire(3, 0);
  // Late added 10. Had Early still been called from a list copied beforehand, the count would be
  // 11.
  EXPECT_EQ(Global("count"), "10") << "Early left while the event ran";
  EXPECT_EQ(ErrorDump(), "") << "a listener whose global is a number is skipped silently";
  Run("function Gone(k) count = count + 100 end");
  bus->Fire(3, 0);
  // Only Gone is still registered, and it adds 100 to the 10. The bus holds the name and looks up
  // the global at each firing, so the new function is found without registering again.
  EXPECT_EQ(Global("count"), "110") << "a listener may be defined after it registered";
}

// ---- script hooks of "script.ini"

class ScriptHooks : public ScriptTest {
 protected:
  // Writes the ini file and the three Lua files first and calls Start() last, because the sections
  // are read and their hooks resolved during the start.
  void SetUp() override {
    ScriptTest::SetUp();
    // Three sections name a level-up handler, to show which one wins. [commonX] lists only file1
    // and [other] lacks the common prefix, so c.lua should not run through either.
    dir_.Write("data/lua_script/script.ini",
               "[common]\nfile0=data\\lua_script\\a.lua\nlevel_up_event=LevelA\ninit_game_event=DefinedLater\n"
               "del_item_event=Broken\nhourmeterstep_event=Step\nhourmetertimesup_event=Up\n"
               "[other]\nfile0=data\\lua_script\\c.lua\nlevel_up_event=LevelC\n"
               "[common_more]\nfile0=data\\lua_script\\b.lua\nlevel_up_event=LevelB\n"
               "[commonX]\nfile1=data\\lua_script\\c.lua\n");
    dir_.Write("data/lua_script/a.lua",
               "log = ''\n"
               "function LevelA(s, n) log = log .. 'A' .. n end\n"
               "function Broken(s, id) error('no item ' .. id) end\n"
               "function Step(s, name, left) log = log .. name .. ':' .. left .. ',' end\n"
               "function Up(s, name) log = log .. name .. ':up,' end\n");
    // DefinedLater lives here, but [common] names it when only a.lua has run, so that hook is not
    // taken.
    dir_.Write("data/lua_script/b.lua",
               "function LevelB(s, n) log = log .. 'B' .. n .. type(s) end\n"
               "function DefinedLater(s) log = log .. 'joined' end\n");
    dir_.Write("data/lua_script/c.lua", "ran_c = true\nfunction LevelC(s, n) log = log .. 'C' end\n");
    Start();
  }
};

TEST_F(ScriptHooks, LaterCommonSectionWinsAndOnlyCommonSectionsCount) {
  CScript* script = CScript::Current();
  EXPECT_NE(script->OnLevelUp(7), 0);
  // LevelB alone ran: "B", the level 7, and the type of its first argument, which reaches Lua as
  // userdata.
  EXPECT_EQ(Global("log"), "B7userdata");
  EXPECT_EQ(Global("ran_c"), "nil") << "a list starting at file1, or a section not named common, runs nothing";
  EXPECT_FALSE(script->HasEvent(kEvInitGame)) << "DefinedLater did not exist when its section was read";
  // Events without a usable handler give 0 or false, so a caller can tell that no script took the
  // event.
  EXPECT_EQ(script->OnJoinGame(), 0);
  EXPECT_FALSE(script->OnFirstEnterGame());
  EXPECT_EQ(script->OnAddSkill(3), 0);
}

TEST_F(ScriptHooks, HandlerErrorWritesTheEventsLine) {
  // Broken raises an error, yet the result is not 0: a handler that fails still counts as one that
  // was called.
  EXPECT_NE(CScript::Current()->OnDelItem(1234), 0);
  EXPECT_NE(ErrorDump().find("CScript OnAddItem Exception! ItemID: 1234"), std::string::npos);
  EXPECT_NE(CScript::Current()->OnLevelUp(2), 0) << "the game goes on";
}

// ---- hour meters, on the fake clock

struct MeterCase {
  const char* what;
  // A step of 0 means that the step handler is not called at all.
  int seconds, step;
  // What the handlers should write, each entry followed by "@" and the milliseconds since the
  // meter was added.
  const char* log;
};

TEST_F(ScriptHooks, HourMetersStepAndRunOut) {
  // With 10 s in steps of 3, the time left is 7, 4 and 1 at 3, 6 and 9 s; the next step would fall
  // after the end, so only "up" follows at 10 s. A step that falls on the end itself gives way to
  // "up". A meter of 0 s runs out at the first Update(), 100 ms in.
  const MeterCase cases[] = {
      {"10 s in steps of 3", 10, 3, "a:7@3000,a:4@6000,a:1@9000,a:up@10000,"},
      {"a step as long as the meter", 10, 10, "a:up@10000,"},
      {"no step", 10, 0, "a:up@10000,"},
      {"0 s", 0, 0, "a:up@100,"},
  };
  for (const MeterCase& c : cases) {
    // The start lies 4096 ms before the 32-bit wrap, so the clock passes zero between t = 4000 and
    // t = 4100. Meters must work with elapsed differences; comparing absolute times would fail
    // here.
    plat::ScopedFakeClock clock(0xFFFFF000u);  // the run crosses the clock's wrap
    HourMeterList::Create();
    Run("log = '' CommonModule.AddHourMeter('a', " + std::to_string(c.seconds) + ", " + std::to_string(c.step) + ")");
    std::string timed;
    // The loop goes 2 s past the longest meter, so a second "up" would show in the log.
    for (int t = 100; t <= 12000; t += 100) {
      clock.Advance(100);
      std::string before = Global("log");
      HourMeterList::Instance()->Update();
      std::string after = Global("log");
      // Takes just the text added by this Update() and puts the time before its comma: "a:7," at
      // 3000 becomes "a:7@3000,".
      if (after != before) timed += after.substr(before.size(), after.size() - before.size() - 1) + "@" + std::to_string(t) + ",";
    }
    EXPECT_EQ(timed, c.log) << c.what;
    EXPECT_EQ(HourMeterList::Instance()->Count(), 0) << c.what;
    HourMeterList::Destroy();
  }
}

// Meter a first ends at 11000 on the clock. Adding it again at 6000 moves the end to 16000, so the
// update at 15900 must still be silent. The one at 16000 writes "a:up,", and one more update shows
// that it is not repeated. Meter b runs until 31000 and stays quiet.
TEST_F(ScriptHooks, AddingAgainRestartsTheMeter) {
  plat::ScopedFakeClock clock(1000);
  HourMeterList::Create();
  Run("log = '' CommonModule.AddHourMeter('a', 10, 0) CommonModule.AddHourMeter('b', 30, 0)");
  clock.Advance(5000);
  HourMeterList::Instance()->Update();
  Run("CommonModule.AddHourMeter('a', 10, 0)");
  EXPECT_EQ(HourMeterList::Instance()->Count(), 2);
  EXPECT_STREQ(HourMeterList::Instance()->At(0)->name, "a") << "replaced in place";
  clock.Advance(9900);
  HourMeterList::Instance()->Update();
  EXPECT_EQ(Global("log"), "");
  clock.Advance(100);
  HourMeterList::Instance()->Update();
  clock.Advance(100);
  HourMeterList::Instance()->Update();
  EXPECT_EQ(Global("log"), "a:up,");
}

// ---- modules

TEST_F(ScriptTest, EventFlagsCountAndPersist) {
  // The flags are kept per character: id 42 leads to config/CFG_42.ini.
  g_character->id = 42;
  Start();
  EXPECT_EQ(Run("before = EventFlagModule.GetEventFlag(7)\n"
                "ok = EventFlagModule.AddEventFlag(7)\n"
                "EventFlagModule.AddEventFlag(7)\n"
                "after = EventFlagModule.GetEventFlag(7)\n"
                "EventFlagModule.SetEventFlag(9, -3)\n"),
            "");
  EXPECT_EQ(Global("before"), "0");
  EXPECT_EQ(Global("after"), "2");
  // The file is read while the configuration object still lives, so the changes must be written as
  // they happen and not only on Free().
  std::string file = dir_.Read("config/CFG_42.ini");
  EXPECT_NE(file.find("[FLAG]"), std::string::npos);
  EXPECT_NE(file.find("event7=2"), std::string::npos);
  EXPECT_NE(file.find("event9=-3"), std::string::npos);
  // A fresh read of the file (a new run) sees the same counters.
  SystemConfig::Free();
  EXPECT_EQ(SystemConfig::Instance()->GetFlag(7), 2);
  EXPECT_EQ(SystemConfig::Instance()->GetFlag(9), -3);
}

TEST_F(ScriptTest, ItemIconSheets) {
  // Each sheet holds 500 icons, and the first has no number in its name. Icon 1234 is 2 * 500 +
  // 234, hence the third sheet and frame 234.
  struct {
    int icon;
    const char* sheet;
    int frame;
  } cases[] = {{0, "itemlist.spr", 0}, {499, "itemlist.spr", 499}, {500, "itemlist2.spr", 0},
               {1234, "itemlist3.spr", 234}};
  for (const auto& c : cases) {
    std::string sheet;
    int frame = -1;
    ItemIconSheet(c.icon, &sheet, &frame);
    EXPECT_EQ(sheet, c.sheet) << c.icon;
    EXPECT_EQ(frame, c.frame) << c.icon;
  }
}

TEST_F(ScriptTest, GuideMapMarks) {
  Start();
  EXPECT_EQ(Run("InterfaceModule.InsertGuideMapTempElm('gate', 1, 2, 3)"), "") << "without the big map: nothing";
  InterfaceManager* ui = InterfaceManager::CreateEmpty();
  ui->AddForm(Form::Create("bigmap", nullptr));
  BigMapMenu* map = BigMapMenu::Create();
  ASSERT_NE(map, nullptr);
  // The second gate replaces the first in its place in the list, and the mark with an empty name
  // is not added, so two marks remain. Frame 260 keeps its low byte, 260 - 256 = 4.
  Run("InterfaceModule.InsertGuideMapTempElm('gate', 1, 2, 3)\n"
      "InterfaceModule.InsertGuideMapTempElm('well', 5, 6, 1)\n"
      "InterfaceModule.InsertGuideMapTempElm('gate', 7, 8, 260)\n"
      "InterfaceModule.InsertGuideMapTempElm('', 9, 9, 9)\n");
  ASSERT_EQ(map->tempMarks.size(), 2u);
  EXPECT_EQ(map->tempMarks[0].name, "gate");
  EXPECT_EQ(map->tempMarks[0].x, 7);
  EXPECT_EQ(map->tempMarks[0].frame, 4) << "the frame is kept as a byte";
  Run("InterfaceModule.RemoveGuideMapTempElm('well')");
  EXPECT_EQ(map->tempMarks.size(), 1u);
  // Here the list holds gate and well again; removing the empty name clears every mark.
  Run("InterfaceModule.InsertGuideMapTempElm('well', 5, 6, 1) InterfaceModule.RemoveGuideMapTempElm('')");
  EXPECT_EQ(map->tempMarks.size(), 0u);
  BigMapMenu::Destroy(map);
  InterfaceManager::Destroy();
}

TEST_F(ScriptTest, ScriptTextsAreShownUnchangedAndArgumentsChecked) {
  Start();
  // The percent signs would be read as conversions if the text were ever used as a format string.
  EXPECT_EQ(Run("CommonModule.AddSystemMessage('100%d%s%n 完成', 4)"), "");
  ASSERT_FALSE(ChatSystem::SystemLines().empty());
  EXPECT_EQ(ChatSystem::SystemLines().back().kind, 4);
  EXPECT_FALSE(ChatSystem::SystemLines().back().force);
  EXPECT_EQ(ChatSystem::SystemLines().back().text, "100%d%s%n 完成");
  // The check is stricter than Lua's usual string conversion: a number is refused where a text is
  // expected.
  EXPECT_NE(Run("CommonModule.AddSystemMessage(5, 1)").find("bad argument"), std::string::npos);
  EXPECT_NE(Run("CharacterModule.RegLuaEvent('x', 'A')").find("bad argument"), std::string::npos);
  // The delimiter is never matched inside a double-byte character (0x81 0x5F).
  EXPECT_EQ(Run("at = CommonModule.SplitWString('\\129\\095a_b', '_') none = CommonModule.SplitWString('ab', ',')"), "");
  // The bytes are 0x81, 0x5F, 'a', '_', 'b'. A plain byte search would stop at index 1; skipping
  // the pair finds the real delimiter at index 3, counted from 0.
  EXPECT_EQ(Global("at"), "3");
  EXPECT_EQ(Global("none"), "-1");
}

TEST_F(ScriptTest, CharacterModuleWithoutAPlayerRecord) {
  // With no character, the module's calls must fall back to neutral values (0, -1 or nil) and
  // raise no Lua error, registering a listener included.
  Character::Destroy();
  Start();
  EXPECT_EQ(Run("lv = CharacterModule.GetCharacterLevel() mi = CharacterModule.GetCharMapIndex() "
                "bag = CharacterModule.GetItemPositionInBagByItemID(5) have = CharacterModule.HaveItem(5) "
                "map = CharacterModule.GetCharacterMap() CharacterModule.RegLuaEvent(0, 'A')"),
            "");
  EXPECT_EQ(Global("lv"), "0");
  EXPECT_EQ(Global("mi"), "-1");
  EXPECT_EQ(Global("bag"), "-1");
  EXPECT_EQ(Global("map"), "nil");
}

}  // namespace
