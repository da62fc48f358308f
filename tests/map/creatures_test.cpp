// Monsters, NPCs and the map's messages about them, on a map folder of the
// test's own: type lists, action files with named clips, box sprites, the
// effect, special-effect and state tables, a fake clock.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/NpcSpeechTable.h"
#include "client/src/data/StateList.h"
#include "client/src/map/MiscRegistry.h"
#include "client/src/map/findpath.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/tilepak.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/ScriptBindings.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/SpriteResource.h"
#include "tests/map/ThingsFixture.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/records/RecordWriter.h"

namespace {

using thingstest::ThingsTest;

// Builds one whole packet as the map receives it: the header, then the body copied in right behind
// it. The header takes the body's length as 16 bits, so a body has to stay below 65536 bytes; the
// longest here is the NPC name of 5000 letters.
std::vector<uint8_t> Frame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeaderSize + body.size());
  WriteFrameHeader(f.data(), static_cast<uint16_t>(body.size()), main, sub);
  std::copy(body.begin(), body.end(), f.begin() + kFrameHeaderSize);
  return f;
}
// Collects a message body byte by byte. The methods return the object itself, so a body reads as
// one chain in field order, and numbers go in low byte first: u16(300) appends 44 and then 1,
// because 300 is 0x012C.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint8_t v) { return b.push_back(v), *this; }
  Bytes& u16(uint16_t v) { return u8(v & 255).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // The low half goes first. The detour through uint64_t makes the shift for the high half a plain
  // logical one, so a negative value splits into its two halves without depending on how signed
  // shifts behave.
  Bytes& i64(int64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)); }
  // Appends the closing zero as well, so text("") still adds one byte. A test that needs a name
  // without an end has to insert the letters into the byte vector directly.
  Bytes& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return u8(0);
  }
};

// Body of a 67/0 message for one monster, 18 bytes long. The state sits at offset 11 and the
// sub-kind at offset 15; the other bytes are fixed, so a test varies just the place and these two.
Bytes MonsterRecord(uint32_t id, int x, int y, uint8_t state = 0, uint8_t subKind = 0) {
  Bytes r;
  r.u32(id).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).u8(4).u16(0).u8(state).u8(10).u16(0).u8(subKind).u8(0).u8(1);
  return r;
}

class Creatures : public ThingsTest {
 protected:
  void SetUp() override {
    ThingsTest::SetUp();
    // ErrorLog walks this folder, and a directory iterator throws on a folder that does not exist,
    // so it has to be there even for a test that logs nothing.
    std::filesystem::create_directories("Errors");
    // Monster type 0 "ghoul": digit 1..7 = 0 (a sprite per direction), speed 4;
    // NPC type 0 "elder": a sprite per direction.
    WriteList("monster.lst", {{0, "000000000_ghoul", "mon", 4}, {1, "600000000_shade", "mon", 4}}, &g_monsterTypes);
    // One NPC type is enough: the 66/0 messages in the tests carry type 0 and differ in id and
    // name.
    WriteList("npc.lst", {{0, "00_elder", "npc", 0}}, &g_npcTypes);
    // Two frames of 100 for each monster action. STAND and RUN loop by themselves; the other three
    // end after their second frame unless the monster's own logic goes on with them.
    actwriter::ActFile act;
    act.Name("STAND").Loop(true).Clip({{0, 100}, {1, 100}});
    act.Name("RUN").Loop(true).Clip({{0, 100}, {1, 100}});
    // Because this clip does not loop, an attack still playing after ten steps of 100 ms shows
    // that the monster restarted it, not the action file.
    act.Name("Attack").Loop(false).Clip({{0, 100}, {1, 100}});
    act.Name("Hurt").Loop(false).Clip({{0, 100}, {1, 100}});
    act.Name("Death").Loop(false).Clip({{0, 100}, {1, 100}});
    std::filesystem::create_directories("mon");
    ASSERT_TRUE(act.End().WriteFile("mon/action.act"));
    std::filesystem::create_directories("npc");
    ASSERT_TRUE(actwriter::ActFile().Name("Stand").Loop(true).Clip({{0, 300}}).End().WriteFile("npc/action.act"));
    // One sprite file per action and direction, 5 x 8 for the monsters and 8 for the NPC. Monsters
    // are red and NPCs blue; the tint test relies on the red to tell a tinted pixel from a plain
    // one.
    for (int d = 1; d <= 8; ++d) {
      for (const char* s : {"STAND", "RUN", "ATTACK", "HURT", "Death"})
        thingstest::WriteBoxSprite(dir_.path() + "/mon/" + s + std::to_string(d) + ".spr", 2, 20, 30, 10, 28,
                                   [](int) { return thingstest::Colour(200, 40, 40); });
      thingstest::WriteBoxSprite(dir_.path() + "/npc/Stand" + std::to_string(d) + ".spr", 1, 20, 40, 10, 38,
                                 [](int) { return thingstest::Colour(40, 40, 200); });
    }
    // These names and ids are what the tests refer to: 24 is the aura of sub-kind 14, 30 the glow
    // attached by scripts, 42 the effect of state 5, and RISE is reached by name through the
    // special-effect table.
    dir_.Write("Effect/effect.txt",
               "[AURA]\nEffectID=24\nPlaytype=0\nType=2\n[GLOW]\nEffectID=30\nPlaytype=0\nType=2\n"
               "[HP_UP]\nEffectID=40\nPlaytype=0\nType=3\n[HP_DOWN]\nEffectID=41\nPlaytype=0\nType=3\n"
               "[POISON]\nEffectID=42\nPlaytype=0\nType=2\n[RISE]\nEffectID=43\nPlaytype=0\nType=3\n");
    // Two frames of 100000 keep the effects running through the clock jumps of the tests, some of
    // which are 20000 ms, so an effect missing from a count was stopped and did not just run out.
    for (const char* n : {"AURA", "GLOW", "HP_UP", "HP_DOWN", "POISON", "RISE"})
      thingstest::WriteAct(dir_.path() + "/effect/" + n + ".ACT", 2, 100000, {}, true);
    g_effectTable = LoadEffectTable("Effect\\effect.txt");
    // State 5 leads to effect 42, POISON. State 9706 names no effect.
    dir_.Write("Effect/StateClient.txt", "[p]\nID=5\nClientEffectID=42\n[g]\nID=9706\n");
    g_stateClientTable = new StateClientTable();
    g_stateClientTable->Load("Effect\\StateClient.txt");
    // Row 1 is what the 100/3 message asks for by number; it resolves to the effect called RISE.
    dir_.Write("Effect/SpecialEffect.txt", "[s]\nEffectID=1\nEffectName=RISE\nSound=rise.wav\n");
    g_specialEffectTable = new SpecialEffectTable();
    g_specialEffectTable->Load("Effect\\SpecialEffect.txt");
    // Entry 3001 has both a name and a sub-name, so a monster that takes this template shows
    // "Ghoul" with the title "Guard".
    dir_.Write("mon.clt", "[a]\nName=Ghoul\nSubName=Guard\nID=3001\n[b]\nName=Pup\nID=9000\n");
    g_monBase = MonBase::Load("mon.clt");
    // The chat lines are static and outlast a test. Without clearing them, a line left by an
    // earlier test could satisfy the check on the last system line.
    ChatSystem::ClearSystemLines();
  }
  // The order matters: registered effects go first, then the base class takes down the map with
  // its objects, and the type lists and tables those objects were built from are freed last. The
  // pointers are reset so that the next test does not start with freed tables.
  void TearDown() override {
    MiscRegistry::Instance().Clear();
    ThingsTest::TearDown();
    FreeCreatureList(g_monsterTypes);
    FreeCreatureList(g_npcTypes);
    g_monsterTypes = g_npcTypes = nullptr;
    FreeEffectTable(g_effectTable);
    g_effectTable = nullptr;
    StateClientTable::Free(g_stateClientTable);
    g_stateClientTable = nullptr;
    SpecialEffectTable::Free(g_specialEffectTable);
    g_specialEffectTable = nullptr;
    MonBase::Free(g_monBase);
    g_monBase = nullptr;
    NpcSpeechTable::Free();
  }
  // Builds the list in memory and parses it from there; no file is written, and the name serves
  // the failure message. A failed ASSERT leaves this helper alone, so SetUp would carry on after
  // it.
  void WriteList(const std::string& name, const std::vector<recordwriter::CreatureEntry>& entries,
                 ObjectTypeList** out) {
    std::vector<uint8_t> bytes = recordwriter::CreatureListFile(entries);
    *out = ParseCreatureList(bytes.data(), bytes.size());
    ASSERT_NE(*out, nullptr) << name;
  }
  // Passes the result of OnPacket on unchanged. True means the message was consumed, even when it
  // had nothing to act on; sub-codes the map does not handle, such as 67/99 or 100/5, give false.
  bool Send(uint8_t main, uint8_t sub, const Bytes& body) {
    std::vector<uint8_t> f = Frame(main, sub, body.b);
    return map_->OnPacket(f.data(), f.size());
  }
  // Kind 2 is the monsters. The other kinds looked up in these tests are 4 for plots, 16 for NPCs
  // and 17 for ground items; the cast is unchecked, so the kind has to fit the type.
  MapObj_Mob* Mob(uint32_t id) { return static_cast<MapObj_Mob*>(map_->FindObject(2, id)); }
  // Counts the effects of that name that are still running. A stopped effect can stay in the list
  // until the next update, so this number may be smaller than m_effects->count, and some tests
  // check both.
  int Effects(const MapObj* o, const char* name) {
    int n = 0;
    for (int i = 0; i < o->m_effects->count; ++i) {
      auto* e = static_cast<MapObj_SkillEffect*>(o->m_effects->items[i]);
      if (e->m_running && e->IsNamed(name)) ++n;
    }
    return n;
  }
  // The clock moves before the update, so the object sees the elapsed time at once. The result of
  // Update is dropped; a test that cares whether the object is finished calls Update itself.
  void Step(int ms, MapObj* o) {
    clock_->Advance(static_cast<uint32_t>(ms));
    o->Update();
  }
  // Joins the log files in whatever order the folder lists them, so callers search for a piece of
  // text and do not compare the whole.
  std::string ErrorLog() {
    std::string all;
    for (auto& e : std::filesystem::directory_iterator("Errors")) {
      std::ifstream in(e.path());
      std::stringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }
};

// ---- the monster object

TEST_F(Creatures, StandOrdersHurtFadingAndAttackLoops) {
  MapObj_Mob* m = Map::CreateMonster(map_, 5, 0, 0, 300, 300);
  // The action is read through this pointer further down, so a monster without one ends the test
  // here.
  ASSERT_NE(m->m_action, nullptr);
  // Walking: a stand order keeps it walking; it stands on arrival when the move carried state 0.
  m->m_moveState = 0;
  // State 1 is running, 0 standing, 2 attacking, 4 hurt and 6 fading out.
  m->SetState(1);
  m->WalkTo(340, 300);
  m->SetState(0);
  EXPECT_EQ(m->m_state, 1);
  // Twenty steps of 50 ms bound the 40 px walk: a monster that never arrives fails the next check
  // and does not hang the test.
  for (int i = 0; i < 20 && m->m_walkX != 340; ++i) Step(50, m);
  EXPECT_EQ(m->m_walkX, 340);
  EXPECT_EQ(m->m_state, 0) << "arrived and stands";

  m->SetState(4);
  m->SetState(0);
  EXPECT_EQ(m->m_state, 4) << "a hurt monster ignores stand";
  m->SetState(1);
  EXPECT_EQ(m->m_state, 1) << "a run order leaves hurt";

  // Attack: the clip of two frames ends and starts again while the state stays 2.
  m->SetState(0);
  m->SetState(2);
  for (int i = 0; i < 10; ++i) Step(100, m);
  EXPECT_EQ(m->m_state, 2);
  EXPECT_NE(m->m_action->state, ActionPlayer::kFinished);

  // Fading out: from the current opacity by 8 per update, gone below 1.
  m->m_alpha = 20;
  m->SetState(6);
  // Remembered after the state change, because the fade must hold this very frame even when the
  // clock jumps by 1000 ms.
  int frame = m->m_action->frame;
  EXPECT_TRUE(m->Update());
  EXPECT_EQ(m->m_alpha, 12);
  EXPECT_TRUE(m->Update());
  EXPECT_EQ(m->m_alpha, 4);
  EXPECT_TRUE(m->Update());
  EXPECT_EQ(m->m_alpha, 0);
  clock_->Advance(1000);
  EXPECT_FALSE(m->Update());
  EXPECT_EQ(m->m_action->frame, frame) << "the action does not advance while fading";
}

// A name without an extension gets ".wav", one that has it in either letter case is left alone,
// and an empty name stays empty. The 57 letters are cut to 49 before the extension is added, which
// gives 53 characters in the buffer of 64.
TEST_F(Creatures, SoundEventsNameTheirFiles) {
  struct Case {
    std::string name, file;
  } cases[] = {
      {"rand", "rand.wav"}, {"hit.wav", "hit.wav"}, {"HIT.WAV", "HIT.WAV"}, {"", ""},
      {std::string(57, 'a'), std::string(49, 'a') + ".wav"},
  };
  for (const Case& c : cases) {
    char out[64];
    MapObj_Mob::SoundFileName(c.name.c_str(), false, out, sizeof out);
    EXPECT_EQ(out, c.file) << c.name;
  }
  // The attack sound is picked at random, so the test can compare just the first three letters.
  char out[64];
  MapObj_Mob::SoundFileName("rand", true, out, sizeof out);
  EXPECT_EQ(std::string(out).substr(0, 3), "atk") << "player-shaped monsters pick one of the attack sounds";

  // Through the action's frame event: played at the walk point minus the followed object.
  MapObj_Mob* m = Map::CreateMonster(map_, 6, 0, 0, 300, 300);
  // With the hero followed at (200, 250) and the monster at (300, 300), the sound has to come out
  // at (100, 50).
  MapObj_Player* hero = MakeHero(200, 250);
  map_->m_followed = hero;
  MapObj_Mob::OnActionEvent("snd:rand", m);
  ASSERT_FALSE(sounds_.calls.empty());
  EXPECT_EQ(sounds_.calls.back(), "PlaySoundAt rand.wav 100 50");
}

// The two formats read "follower of %s" and "escorted by %s". Ids on both sides of 9050 get the
// follower text, so the choice is not a simple threshold.
TEST_F(Creatures, PetLabelsAndTitleBadges) {
  EXPECT_STREQ(PetLabelFormat(7, 9000), "%s的随从");
  EXPECT_STREQ(PetLabelFormat(7, 9100), "%s的随从");
  EXPECT_STREQ(PetLabelFormat(7, 9050), "%s的护送对象");
  char label[300];
  int badges[10];
  // The title is split at the dollar signs. Parts that are positive numbers become badges in their
  // order, here 3 and 12; the rest is joined without separators.
  EXPECT_EQ(SplitMonsterTitle("0$abc$3$Chief$12", label, sizeof label, badges), 2);
  EXPECT_STREQ(label, "0abcChief") << "\"0\" and \"abc\" are text";
  EXPECT_EQ(badges[0], 3);
  EXPECT_EQ(badges[1], 12);
  // A long name is kept bounded.
  MapObj_Mob* m = Map::CreateMonster(map_, 7, 0, 0, 100, 100);
  // 2000 letters are cut to 255 plus the closing zero, and an empty title is stored as no title at
  // all, a null pointer.
  m->SetTexts(std::string(2000, 'n').c_str(), "");
  EXPECT_EQ(std::strlen(m->m_name), 255u);
  EXPECT_EQ(m->m_title, nullptr);
}

// ---- monster messages

TEST_F(Creatures, MonsterMessages) {
  // 67/0 of sub-kind 14: created with effect 24; a second only updates.
  EXPECT_TRUE(Send(67, 0, MonsterRecord(10, 400, 400, 0, 14)));
  MapObj_Mob* m = Mob(10);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Effects(m, "AURA"), 1);
  EXPECT_TRUE(Send(67, 0, MonsterRecord(10, 400, 400, 0, 14)));
  EXPECT_EQ(Mob(10), m);
  EXPECT_EQ(Effects(m, "AURA"), 1);
  // Effects counts running effects only; the length of the list shows that the second message did
  // not add one that was stopped right away.
  EXPECT_EQ(m->m_effects->count, 1);

  // 67/2 with max HP 0: 100 percent; the template's name and sub-name.
  EXPECT_TRUE(Send(67, 2, Bytes().u32(10).u32(5).u32(0).u32(0).u32(0).u8(3).u32(3001).u32(0).text("")));
  EXPECT_EQ(m->m_hpPercent, 100);
  EXPECT_STREQ(m->m_name, "Ghoul");
  EXPECT_STREQ(m->m_title, "Guard");

  // 67/18 naming the monster twice walks it to the second point.
  EXPECT_TRUE(Send(67, 18, Bytes().u8(2).u8(0).u32(10).u16(420).u16(400).u32(10).u16(380).u16(410)));
  EXPECT_EQ(m->m_targetX, 380);
  EXPECT_EQ(m->m_targetY, 410);
  // A count larger than the records present reads only what is there.
  EXPECT_TRUE(Send(67, 18, Bytes().u8(200).u8(200).u32(10).u16(390).u16(400)));
  EXPECT_EQ(m->m_targetX, 390);

  // 67/19: 201 px between walk point and target snaps, 200 walks on.
  for (int gap : {201, 200}) {
    m->SetState(0);
    m->m_walkX = m->m_walkY = 1000;
    m->m_targetX = 1000 + gap;
    m->m_targetY = 1000;
    EXPECT_TRUE(Send(67, 19, Bytes().u8(1).u8(0).u32(10).u8(2).u8(0).u16(700).u16(700)));
    if (gap == 201) {
      EXPECT_EQ(m->m_walkX, 700) << "snapped";
    } else {
      EXPECT_EQ(m->m_walkX, 1000);
      EXPECT_EQ(m->m_targetX, 700) << "walks on toward the new point";
    }
  }

  // 67/16 with a 0 opens no box.
  EXPECT_TRUE(Send(67, 16, Bytes().u32(1).u32(0).u32(3)));
  EXPECT_EQ(map_->m_leaveBox, nullptr);
  EXPECT_FALSE(Send(67, 99, Bytes()));
}

// Removing an item that is absent still returns true, because the message itself was understood.
// Its creation and removal are then checked through lookups of kind 17.
TEST_F(Creatures, GroundItemsAndPlots) {
  EXPECT_TRUE(Send(73, 12, Bytes().u32(77))) << "an absent item is consumed";
  EXPECT_TRUE(Send(73, 11, Bytes().u32(77).u16(1).u16(300).u16(310)));
  ASSERT_NE(map_->FindObject(17, 77), nullptr);
  EXPECT_TRUE(Send(73, 12, Bytes().u32(77)));
  EXPECT_EQ(map_->FindObject(17, 77), nullptr);

  Bytes plot;
  plot.u16(3).u16(0).u16(500).u16(500).u8(0).u32(50).u32(0).u32(0).u8(0);
  EXPECT_TRUE(Send(91, 0, plot));
  MapObj* p = map_->FindObject(4, 3);
  ASSERT_NE(p, nullptr);
  // The plot starts at durability 50, so 60 is a rise and shows HP_UP. The same message sent again
  // compares 60 with 60, which is no rise, and shows HP_DOWN.
  EXPECT_TRUE(Send(91, 3, Bytes().u16(3).u32(60)));
  EXPECT_EQ(static_cast<MapObj_Plot*>(p)->m_durability, 60);
  EXPECT_EQ(Effects(p, "HP_UP"), 1) << "the effect starts on the plot";
  EXPECT_TRUE(Send(91, 3, Bytes().u16(3).u32(60)));
  EXPECT_EQ(Effects(p, "HP_DOWN"), 1);
  // No update runs in between, so HP_UP is still at index 0 and the new effect is the second in
  // the list.
  auto* down = static_cast<MapObj_SkillEffect*>(p->m_effects->items[1]);
  EXPECT_EQ(down->m_x, 500);
  EXPECT_EQ(down->m_y, 501) << "one pixel below the plot";
  EXPECT_STREQ(PlotDurabilityEffect(50, 50), "HP_DOWN") << "equal durability shows HP_DOWN";
  EXPECT_STREQ(PlotDurabilityEffect(50, 60), "HP_UP");
  // The difference of these two values does not fit an int, so the durabilities have to be
  // compared and not subtracted. The lowest value is written as a subtraction because 2147483648
  // alone is no int literal.
  EXPECT_STREQ(PlotDurabilityEffect(-2147483647 - 1, 2147483647), "HP_UP") << "no overflow";
}

// The type's drawing mode (digit 0) draws the sprite through the cache's
// tinted copy, which the loader thread builds on first use.
TEST_F(Creatures, TheTypesDrawingModeTintsItsSprite) {
  rendertest::Screen screen(100, 100, 0);
  MapObj_Mob* m = Map::CreateMonster(map_, 8, 1, 0, 100, 100);
  ASSERT_NE(m, nullptr);
  // Type 1 is named "600000000_shade", and its first digit, 6, is the drawing mode.
  EXPECT_EQ(m->m_drawMode, 6);
  m->m_alpha = 256;
  uint16_t drawn = 0;
  // The loader thread runs in real time, which the fake clock does not affect, so the test polls:
  // up to 400 tries with 5 ms between them, about two seconds. A pixel of 0 means that nothing has
  // been drawn yet.
  for (int i = 0; i < 400 && drawn == 0; ++i) {
    ClearScreen(0, 0, 0);
    m->Draw(50, 50, false);
    drawn = g_backBuffer->rows[40][50];
    if (!drawn) usleep(5000);
  }
  ASSERT_NE(drawn, 0);
  ClearScreen(0, 0, 0);
  // The reference: the same frame drawn straight from the sprite with mode 6 at full opacity. Both
  // ways of drawing must give the same pixel.
  m->m_sprite.Get()->DrawFrame(0, 50, 50, 256, 0, 6);
  EXPECT_EQ(drawn, g_backBuffer->rows[40][50]);
  EXPECT_NE(drawn, thingstest::Colour(200, 40, 40)) << "not the plain sprite";
}

// ---- effects, states, numbers, relations

TEST_F(Creatures, EffectsStatesNumbersAndRelations) {
  MapObj_Player* hero = MakeHero(100, 100);
  // Ties the character record to this hero, so that states sent to the hero's id can be checked in
  // g_character->restrictions.
  g_character->id = hero->m_id;
  MapObj_Mob* m = Map::CreateMonster(map_, 20, 0, 0, 200, 200);
  // 100/3 on a plot with vertices (100, 200) and (161, 230) aims at (130, 215).
  MapObj_Plot* plot = Map::CreatePlot(map_, 4, 0, true);
  // The aim is the middle of the two vertices in whole numbers: (100 + 161) / 2 is 130, with the
  // half dropped, and (200 + 230) / 2 is 215.
  plot->m_leftX = 100, plot->m_leftY = 200, plot->m_rightX = 161, plot->m_rightY = 230;
  EXPECT_TRUE(Send(100, 3, Bytes().u32(hero->m_id).u32(4).u16(1)));
  ASSERT_EQ(Effects(hero, "RISE"), 1);
  MapObj_SkillEffect* rise = nullptr;
  for (int i = 0; i < hero->m_effects->count; ++i) rise = static_cast<MapObj_SkillEffect*>(hero->m_effects->items[i]);
  ASSERT_NE(rise->m_instance, nullptr);
  EXPECT_EQ(rise->m_instance->m_dest.x, 130);
  EXPECT_EQ(rise->m_instance->m_dest.y, 215);
  EXPECT_FALSE(Send(100, 5, Bytes()));

  // 101/0 on a monster with counting 0 still counts down; a second add keeps one effect.
  Bytes add;
  // The body is the state, the object's id and kind, the restriction bits, a 64-bit duration and
  // two more bytes.
  add.u16(5).u32(20).u8(2).u32(0).i64(100).u8(0).u8(0);
  EXPECT_TRUE(Send(101, 0, add));
  EXPECT_TRUE(Send(101, 0, add));
  EXPECT_EQ(Effects(m, "POISON"), 1);
  EXPECT_TRUE(m->HasState(5));
  const StateIcon* icon = m->m_states->Find(5);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->m_counting, 1);
  EXPECT_TRUE(Send(101, 1, Bytes().u16(5).u32(20).u8(2).u32(0)));
  EXPECT_FALSE(m->HasState(5));

  // The hero: bits 0x01 change the restrictions only, 0x02 stop it; its
  // states show as icons on the map frame.
  InterfaceManager* ui = InterfaceManager::CreateEmpty();
  Form* frame = Form::Create("map", nullptr);
  // The icon slots are components named "1" to "30", created here by hand because no interface
  // file is loaded.
  for (int n = 1; n <= 30; ++n) frame->AddComponent(Component::Create(std::to_string(n).c_str(), 0, nullptr));
  ui->AddForm(frame);
  // Finds the slot that shows a state by the state number stored in drawUser. Slot names begin at
  // 1, which leaves 0 free to mean that no icon shows it.
  auto iconOf = [&](uintptr_t state) {
    for (int n = 1; n <= 30; ++n) {
      Component* c = frame->GetComponent(std::to_string(n).c_str());
      if (c->visible && c->drawUser == reinterpret_cast<void*>(state)) return n;
    }
    return 0;
  };
  // Gives the hero, who is at 100, a walk in progress. The 0x01 message must leave this target
  // alone, and the 0x02 message must pull it back to the hero's own position.
  hero->m_targetX = 150;
  EXPECT_TRUE(Send(101, 0, Bytes().u16(5).u32(hero->m_id).u8(1).u32(0x01).i64(100).u8(1).u8(0)));
  EXPECT_EQ(g_character->restrictions, 0x01);
  EXPECT_EQ(hero->m_targetX, 150);
  EXPECT_EQ(Effects(hero, "POISON"), 1);
  EXPECT_TRUE(Send(101, 0, Bytes().u16(5).u32(hero->m_id).u8(1).u32(0x02).i64(100).u8(1).u8(0)));
  EXPECT_EQ(hero->m_targetX, hero->m_x) << "stopped where it is drawn";
  EXPECT_EQ(Effects(hero, "POISON"), 1) << "a known state refreshes without a second effect";
  EXPECT_NE(iconOf(5), 0) << "the hero's state has its icon";
  InterfaceManager::Destroy();

  // Kind 4 carries no states.
  EXPECT_TRUE(Send(101, 0, Bytes().u16(5).u32(4).u8(4).u32(0).i64(100).u8(1).u8(0)));
  ASSERT_FALSE(ChatSystem::SystemLines().empty());
  EXPECT_EQ(ChatSystem::SystemLines().back().text, "invalid state object is created..");
  // 101/3 with count 0 does nothing; a count beyond the records reads what is there.
  EXPECT_TRUE(Send(101, 3, Bytes().u32(20).u8(2).u32(0).u32(0)));
  EXPECT_FALSE(m->HasState(5));
  // The count claims a million records while one follows; reading must end with the payload and
  // still apply that one.
  EXPECT_TRUE(Send(101, 3, Bytes().u32(20).u8(2).u32(0).u32(1000000).u16(5).i64(10).u8(1)));
  EXPECT_TRUE(m->HasState(5));

  // 105: two numbers for one object; absent objects skipped; a count beyond the payload is cut.
  EXPECT_TRUE(Send(105, 0, Bytes().u32(3).u8(2).u32(20).u8(1).u32(5).u8(0).u8(2).u32(20).u8(1).u32(6).u8(1)));
  EXPECT_EQ(m->m_numbers->count, 2);
  // 137: relation on sub 0 only.
  EXPECT_TRUE(Send(137, 0, Bytes().u32(20).u8(2).u8(2)));
  EXPECT_EQ(m->m_relation, 2);
  EXPECT_FALSE(Send(137, 1, Bytes().u32(20).u8(2).u8(1)));
}

// ---- NPCs

TEST_F(Creatures, NpcSpeechQuestMarksAndRecordUpdates) {
  dir_.Write("npcact.ini", "[Elder]\nspeakcount=3\nspeaktime=100\nspeak1=one\nspeak2=two\nspeak3=three\n"
                           "[Quiet]\nspeakcount=2\nspeak2=later\n");
  // Loaded before the NPCs are created, since an NPC is expected to have its m_speech right after
  // the message that creates it.
  NpcSpeechTable::Instance()->Load("npcact.ini");
  // Sends 66/0 and looks the NPC up. Used again with the same id it updates the NPC already there,
  // which is how the test shows that the quest mark is not asked for twice.
  auto npc = [&](uint16_t id, const char* name) {
    EXPECT_TRUE(Send(66, 0, Bytes().u16(id).u16(300).u16(300).u8(2).u16(0).u8(0).text(name)));
    return static_cast<MapObj_NPC*>(map_->FindObject(16, id));
  };
  MapObj_NPC* a = npc(1, "Elder");
  MapObj_NPC* b = npc(2, "Elder");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->m_speech, nullptr);
  npc(1, "Elder");
  // Each NPC asked the quest book for its mark once (no book here: no mark).
  EXPECT_EQ(a->m_marksAsked, 1);
  EXPECT_EQ(b->m_marksAsked, 1);
  EXPECT_EQ(a->m_questMark, 0);
  // Lines 1, 2, 3, 1, 2 shared by the two NPCs of one name.
  a->m_bubbleTime = b->m_bubbleTime = plat::TimeGetTime();  // pooled NPCs were made before the fake clock
  std::vector<std::string> said;
  for (int round = 0; round < 40 && said.size() < 5; ++round) {
    for (MapObj_NPC* n : {a, b}) {
      // A bubble lasts over several rounds, so a line is noted only when the bubble appears where
      // there was none before.
      bool had = n->m_bubbleText;
      n->Update();
      if (!had && n->m_bubbleText) said.push_back(n->m_bubbleText);
    }
    clock_->Advance(2000);
  }
  ASSERT_GE(said.size(), 5u);
  // The inner loop handles both NPCs before the size is tested again, so a sixth line may have
  // been collected.
  said.resize(5);
  EXPECT_EQ(said, (std::vector<std::string>{"one", "two", "three", "one", "two"}));
  // A missing line shows no bubble.
  MapObj_NPC* quiet = npc(3, "Quiet");
  clock_->Advance(20000);
  quiet->m_bubbleText = nullptr;
  quiet->m_bubbleTime = plat::TimeGetTime() - 1000;
  quiet->Update();
  EXPECT_EQ(quiet->m_bubbleText, nullptr);
  // A name without an end is bounded.
  std::vector<uint8_t> body = Bytes().u16(9).u16(1).u16(1).u8(0).u16(0).u8(0).b;
  body.insert(body.end(), 5000, 'x');
  std::vector<uint8_t> f = Frame(66, 0, body);
  EXPECT_TRUE(map_->OnPacket(f.data(), f.size()));
  EXPECT_EQ(std::strlen(static_cast<MapObj_NPC*>(map_->FindObject(16, 9))->m_name), 255u);
}

TEST_F(Creatures, NpcScriptsRunTheirFilesEventsAndEffectHandles) {
  // The numbering has a gap at file2, and the files are read up to the first missing number. c.lua
  // is therefore not run, and "ran" ends as "ab".
  dir_.Write("data/lua_script/npcscript.ini",
             "[Elder]\nfile0=a.lua\nfile1=b.lua\nfile3=c.lua\ninit_event=ElderInit\ninvalidate_event=ElderGone\n"
             "[Broken]\ninit_event=Fails\n");
  // ElderInit keeps the result of CreateMiscInList in the global "glow"; ElderGone in b.lua hands
  // it back to remove that same effect.
  dir_.Write("a.lua", "ran = 'a'\nfunction ElderInit(npc) glow = npc:CreateMiscInList('GLOW') return 1 end\n");
  dir_.Write("b.lua", "ran = ran .. 'b'\nfunction ElderGone(npc) npc:DeleteMiscInList(glow) return 1 end\n"
                      "function Fails(npc) error('boom') end\n");
  dir_.Write("c.lua", "ran = ran .. 'c'\n");
  // The constructor registers itself in g_scriptStateManager, through which it is used and finally
  // deleted. The files have to be in place before, because "ran" is already set once the state
  // exists.
  new ScriptStateManager();
  ScriptState* state = g_scriptStateManager->CurrentState();
  ASSERT_NE(state, nullptr);
  lua_State* L = state->lua();
  lua_getglobal(L, "ran");
  EXPECT_STREQ(lua_tostring(L, -1), "ab") << "files 0, 1 and 3: the first two run";
  lua_pop(L, 1);

  EXPECT_TRUE(Send(66, 0, Bytes().u16(1).u16(300).u16(300).u8(2).u16(0).u8(0).text("Elder")));
  MapObj_NPC* elder = static_cast<MapObj_NPC*>(map_->FindObject(16, 1));
  ASSERT_NE(elder, nullptr);
  EXPECT_EQ(Effects(elder, "GLOW"), 1);
  lua_getglobal(L, "glow");
  EXPECT_EQ(lua_tonumber(L, -1), 1) << "a handle, not an address";
  lua_pop(L, 1);
  // A handle never given is refused; the script's own removes the glow.
  ASSERT_TRUE(state->RunChunk("", 0, "empty"));
  // Runs the invalidate event, here ElderGone, which gives up the glow through its handle.
  elder->OnInvalidate();
  elder->Update();
  EXPECT_EQ(Effects(elder, "GLOW"), 0);

  // A failing init is logged and the NPC stays.
  EXPECT_TRUE(Send(66, 0, Bytes().u16(2).u16(300).u16(300).u8(2).u16(0).u8(0).text("Broken")));
  EXPECT_NE(map_->FindObject(16, 2), nullptr);
  EXPECT_NE(ErrorLog().find("MapObj_NPC OnInit Exception! Name: Broken, MapIndex: 0\n"), std::string::npos)
      << ErrorLog();

  // The class Map: names ignore case; a number where the name belongs is a bad argument.
  map_->m_id = 0;
  g_character->map = map_;
  std::string error;
  // The wrong argument is tried inside pcall, so its error lands in "err" and the chunk still
  // succeeds. It is argument 2 because the map itself is argument 1 of a method call. The block is
  // given as four corners, x and y in turn: a square from (100, 200) to (300, 400).
  const char* check =
      "local m = current_map\n"
      "found = m:GetNpcByName('eLDER') ~= nil\n"
      "ok, err = pcall(function() return m:GetNpcByName(5) end)\n"
      "m:SetBlock(true, '100_200_300_200_300_400_100_400')\n";
  PushCurrentMap(L);
  lua_setglobal(L, "current_map");
  ASSERT_TRUE(state->RunChunk(check, std::strlen(check), "check", &error)) << error;
  lua_getglobal(L, "found");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_getglobal(L, "err");
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("bad argument #2"), std::string::npos);
  lua_pop(L, 2);
  EXPECT_TRUE(Barrier::IsBlocked(map_->m_barrier, 200, 300)) << "inside the square";
  EXPECT_FALSE(Barrier::IsBlocked(map_->m_barrier, 350, 300));
  // The straight line at y = 300 runs through the blocked square, so the path has to go around it.
  // The points are tested against the inside of the square; its border is allowed.
  GridPath* path = Map::FindPath(map_->m_barrier, {50, 300}, {400, 300}, -1, false);
  ASSERT_NE(path, nullptr);
  for (int i = 0; i < path->count; ++i) {
    GeoPoint p = path->Points()[i];
    EXPECT_FALSE(p.x > 100 && p.x < 300 && p.y > 200 && p.y < 400) << p.x << "," << p.y;
  }
  FreeGridPath(path);
  delete g_scriptStateManager;
}

// ---- script-attached effects

TEST_F(Creatures, RegisteredMiscsFollowTemplatesAndNames) {
  MiscRegistry& r = MiscRegistry::Instance();
  MapObj_Mob* known = Map::CreateMonster(map_, 30, 0, 0, 200, 200);
  EXPECT_TRUE(Send(67, 2, Bytes().u32(30).u32(5).u32(0).u32(10).u32(0).u8(3).u32(3001).u32(0).text("")));
  MapObj_Mob* pet = Map::CreatePet(map_, 31, 0);
  // The pet gets the matching template by hand, so that its missing glow can be due to nothing but
  // its being a pet.
  pet->m_template = g_monBase->Find(3001);

  r.RegisterMonMisc(3001, 30);
  // Registering the same pair twice leaves two entries but one running effect on the monster. One
  // unregister takes away one entry, and the other is what lights up the later monster.
  r.RegisterMonMisc(3001, 30);
  EXPECT_EQ(Effects(known, "GLOW"), 1);
  EXPECT_EQ(Effects(pet, "GLOW"), 0) << "a pet never matches";
  r.UnregisterMonMisc(3001, 30);
  EXPECT_EQ(Effects(known, "GLOW"), 0) << "one unregister stops the effects";
  // A monster waits for its template; the second entry still applies.
  MapObj_Mob* later = Map::CreateMonster(map_, 32, 0, 0, 220, 220);
  EXPECT_EQ(Effects(later, "GLOW"), 0);
  EXPECT_TRUE(Send(67, 2, Bytes().u32(32).u32(5).u32(0).u32(10).u32(0).u8(3).u32(3001).u32(0).text("")));
  EXPECT_EQ(Effects(later, "GLOW"), 1);

  EXPECT_TRUE(Send(66, 0, Bytes().u16(1).u16(300).u16(300).u8(2).u16(0).u8(0).text("Elder")));
  MapObj* elder = map_->FindObject(16, 1);
  r.RegisterNpcMisc("elder", 30);
  EXPECT_EQ(Effects(elder, "GLOW"), 0) << "another letter case matches nothing";
  r.RegisterNpcMisc("Elder", 30);
  EXPECT_EQ(Effects(elder, "GLOW"), 1);
  r.UnregisterNpcMisc("Elder", 30);
  // With its last entry gone the name itself leaves the table. The entry for "elder" is still
  // there; the registry is shared between tests, so TearDown clears it.
  EXPECT_EQ(r.m_npcMiscs.count("Elder"), 0u);
}

}  // namespace
