// The hero's attacks, talks and casts, and the pet and skill-result
// messages, over the game stage and the scripted server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/SkillCast.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/PresetMessages.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/TimeBar.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

namespace gp = gamepeer;

TEST(CheckCanAct, RestrictionBitsByMode) {
  Character::Create();
  struct Case {
    uint8_t bits;
    uint32_t flags;  // 0: no record
    bool mode0, mode1, mode2;
  } cases[] = {
      {0x02, 0, true, false, true},
      {0x20, 0, true, true, false},
      {0x01, 0, false, false, false},
      {0x01, 0x01, true, true, true},    // the record's own flag lifts the bit
      {0x03, 0x01, true, false, false},  // 0x02 without the record's 0x02
      {0x03, 0x03, true, true, true},
  };
  for (const Case& c : cases) {
    g_character->restrictions = c.bits;
    if (c.flags) {
      EXPECT_EQ(g_character->CheckCanActWithFlags(0, c.flags), c.mode0) << int(c.bits);
      EXPECT_EQ(g_character->CheckCanActWithFlags(1, c.flags), c.mode1) << int(c.bits);
      EXPECT_EQ(g_character->CheckCanActWithFlags(2, c.flags), c.mode2) << int(c.bits);
    } else {
      EXPECT_EQ(g_character->CheckCanAct(0), c.mode0) << int(c.bits);
      EXPECT_EQ(g_character->CheckCanAct(1), c.mode1) << int(c.bits);
      EXPECT_EQ(g_character->CheckCanAct(2), c.mode2) << int(c.bits);
    }
  }
  g_character->SetPingBurst(1000000);
  EXPECT_LE(g_character->pingBurst, 10) << "the debug word cannot flood 64/25";
  Character::Destroy();
}

class Actions : public testsupport::GameHarness {
 protected:
  static constexpr uint16_t kBolt = 500, kBolt2 = 501, kChop = 600, kChop2 = 601;
  void SetUp() override {
    GameHarness::SetUp();
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    g_npcTypes = LoadCreatureList("NPC\\NPClist.lst");
    g_monsterTypes = LoadCreatureList("monster\\monlist.lst");
    g_skillTable = PtrArray::Create();
    AddSkill(kBolt, "火球", 1, 400, kBolt2);
    AddSkill(kBolt2, "火球二", 1, 400, 0)->level = 2;
    AddSkill(kChop, "伐木", 2, 0, kChop2);
    AddSkill(kChop2, "伐木五", 2, 0, 999)->level = 5;
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    gp::PlayerRecord p;
    p.id = kHeroId, p.x = 1200, p.y = 900, p.rate = 25;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(p)));
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  void TearDown() override {
    GameHarness::TearDown();
    FreeSkillTable(g_skillTable);
    g_skillTable = nullptr;
    FreeCreatureList(g_npcTypes);
    FreeCreatureList(g_monsterTypes);
    g_npcTypes = g_monsterTypes = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  SkillRecord* AddSkill(uint16_t id, const char* name, uint32_t targeting, uint32_t range, uint32_t next) {
    auto* s = new SkillRecord();
    s->id = id;
    s->name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    std::strcpy(s->name, name);
    s->level = 1;
    s->param2 = targeting;
    s->param5 = range;
    s->nextLevelSkill = next;
    s->param21 = 1;  // cast on foot
    s->hitEffect = 0;
    PtrArray::Add(g_skillTable, s);
    return s;
  }
  Map* CurrentMap() { return GameStage::CurrentMap(); }
  MapObj_Player* Hero() { return g_character->hero; }
  template <typename F>
  bool RunUntil(F cond, int ms = 30000) {
    return FrameUntil([&] {
      clock_.Advance(40);
      return cond();
    }, ms);
  }
  void Learn(uint8_t number, uint16_t skillId) {
    gp::LearnedSkillEntry e;
    e.number = number, e.skillId = skillId;
    ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody({e})));
  }
  void PlaceMonster(uint32_t id, uint16_t x, uint16_t y) {
    gp::MonsterRecord mr;
    mr.id = id, mr.typeId = 3, mr.x = x, mr.y = y, mr.relation = 1;
    ASSERT_TRUE(Deliver(67, 0, gp::MonsterBody(mr)));
    ASSERT_NE(CurrentMap()->FindObject(2, id), nullptr);
    gp::MonsterDetails d;
    d.id = id, d.templateId = 3001, d.hp = 50;
    ASSERT_TRUE(Deliver(67, 2, gp::MonsterDetailsBody(d)));
  }
  std::vector<gp::CastRequest> Casts() {
    std::vector<gp::CastRequest> out;
    for (const gp::Frame& f : Sent(65, 24)) {
      gp::CastRequest c;
      EXPECT_TRUE(gp::ReadCastRequest(f, &c)) << "65/24 of " << f.body.size() << " bytes";
      out.push_back(c);
    }
    return out;
  }
  MapObj* PlaceNpc(uint16_t id, uint16_t x, uint16_t y, const char* name) {
    gp::NpcRecord n;
    n.id = id, n.x = x, n.y = y, n.name = name;
    EXPECT_TRUE(Deliver(66, 0, gp::NpcBody(n)));
    return CurrentMap()->FindObject(16, id);
  }
  // A view point that the map's hit test gives to the object (its picture
  // may still be loading: frames run until it shows).
  bool PointOver(MapObj* o, int* sx, int* sy) {
    return FrameUntil([&] {
      Map* m = CurrentMap();
      for (int dy = -100; dy <= 10; dy += 5)
        for (int dx = -30; dx <= 30; dx += 5)
          if (m->FindObjectAt(o->m_x + dx, o->m_y + dy) == o) {
            *sx = o->m_x + dx - m->m_cameraX, *sy = o->m_y + dy - m->m_cameraY;
            return true;
          }
      return false;
    }, 10000);
  }
  // The mouse moved over the object, then a real press and release there,
  // each taken by a frame of the game stage.
  void ClickOn(MapObj* o) {
    int sx = 0, sy = 0;
    ASSERT_TRUE(PointOver(o, &sx, &sy));
    ClickAt(sx, sy);
  }
  void ClickAt(int sx, int sy) {
    desk_.Move(sx, sy);
    for (bool down : {true, false}) {
      desk_.Button(sx, sy, down);
      desk_.Pump();
      PollInput();
      GameStage::Update();
    }
  }
  std::vector<uint16_t> Talks() {
    std::vector<uint16_t> out;
    for (const gp::Frame& f : Sent(65, 13))
      if (uint16_t id = 0; gp::ReadTalkRequest(f, &id)) out.push_back(id);
    return out;
  }
  std::vector<gp::ActionRequest> Attacks() {
    std::vector<gp::ActionRequest> out;
    for (const gp::Frame& f : Sent(65, 12)) {
      gp::ActionRequest a;
      if (gp::ReadActionRequest(f, &a) && a.action == 4) out.push_back(a);
    }
    return out;
  }
};

TEST_F(Actions, AttacksOnAMonsterKeepTheClassInterval) {
  for (int job : {0, 2}) {
    SCOPED_TRACE(job);
    g_character->job = job;
    const uint32_t id = 900 + static_cast<uint32_t>(job);
    PlaceMonster(id, 1240, 900);
    MapObj* m = CurrentMap()->FindObject(2, id);
    g_character->SelectObject(m);
    const size_t before = Attacks().size();
    g_character->ClickObject(m);
    ASSERT_NE(g_character->attackTarget, nullptr);
    // The moments the client sent its attacks (each send sets the next
    // allowed time); the peer's arrival times would add the link's jitter.
    const uint32_t interval = job == 2 ? 300 : 650;
    std::vector<uint32_t> times;
    uint32_t seen = g_character->nextAttackTime;
    ASSERT_TRUE(RunUntil([&] {
      if (g_character->nextAttackTime != seen) {
        seen = g_character->nextAttackTime;
        times.push_back(seen - interval);
      }
      return times.size() >= 3 && Attacks().size() - before >= 3;
    }));
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], interval);
    g_character->ClearAttackTarget();
    ASSERT_TRUE(Settle());
    // The sample swing has no "unlock" event: its end frees the hero, and a
    // click on open ground walks it.
    const int startX = Hero()->m_posX;
    Map* map = CurrentMap();
    ClickAt(startX - 150 - map->m_cameraX, Hero()->m_posY - map->m_cameraY);
    ASSERT_TRUE(RunUntil([&] { return Hero()->m_posX < startX - 20; }, 10000)) << "the hero stays frozen";
    ASSERT_TRUE(RunUntil([&] { return Hero()->m_state == 0; }));
  }
}

TEST_F(Actions, ACastGoesOutOnceAndIsReleasedByTheAnimation) {
  Learn(1, kBolt);
  PlaceMonster(950, 1300, 900);
  MapObj* m = CurrentMap()->FindObject(2, 950);
  static MonTemplate ghoul{};
  if (!static_cast<MapObj_Mob*>(m)->m_template) static_cast<MapObj_Mob*>(m)->m_template = &ghoul;
  MainMenu::SetCurrentSkill(1, 1);
  g_character->SelectObject(m);
  g_character->UseSkill(1, 0, 0, 0);
  ASSERT_TRUE(FrameUntil([&] { return !Sent(65, 24).empty(); }));
  gp::CastRequest c = Casts()[0];
  EXPECT_EQ(c.characterId, kHeroId);
  EXPECT_EQ(c.target, 950u);
  EXPECT_EQ(c.targetKind, 2);
  EXPECT_EQ(c.skillId, kBolt);
  // The server announces it: the cast is confirmed.
  gp::CastAnnouncement a;
  a.casterId = kHeroId, a.target = 950, a.targetKind = 2, a.skillId = kBolt, a.direction = 2;
  ASSERT_TRUE(Deliver(77, 5, gp::CastAnnouncementBody(a)));
  EXPECT_EQ(g_character->awaitingCast, kBolt);
  EXPECT_EQ(g_character->castConfirmed, 1);
  // Within 150 ms of the confirmed cast a second use sends nothing.
  g_character->castRequested = 0;
  clock_.Advance(100);
  g_character->UseSkill(1, 0, 0, 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(65, 24).size(), 1u);
  // The hero's skill frame releases it; 77/10 ends the wait.
  MapObj_Player::OnActionEvent("attack", Hero());
  ASSERT_TRUE(AwaitFrame(65, 23, 5000));
  gp::CastRelease r;
  ASSERT_TRUE(gp::ReadCastRelease(Sent(65, 23)[0], &r));
  EXPECT_EQ(r.target, 950);
  EXPECT_EQ(r.skillId, kBolt);
  EXPECT_EQ(g_character->castConfirmed, 0);
  ASSERT_TRUE(Deliver(77, 10, {}));
  EXPECT_EQ(g_character->awaitingCast, 0);
  // Once the cast animation is over, another player's cast changes the
  // record's target, not its skill (while the hero casts, announcements
  // change nothing).
  ASSERT_TRUE(RunUntil([&] { return Hero()->m_state != 8; }));
  gp::PlayerRecord other;
  other.id = 31, other.x = 1250, other.y = 950;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(other)));
  gp::CastAnnouncement b;
  b.casterId = 31, b.target = 4242, b.targetKind = 2, b.skillId = kBolt2;
  ASSERT_TRUE(Deliver(77, 5, gp::CastAnnouncementBody(b)));
  EXPECT_EQ(g_character->castRecord.target, 4242);
  EXPECT_EQ(g_character->castRecord.skillId, kBolt);
}

// A skill slot used on a teammate (a heal kept for team support) casts at
// the teammate, not at the monster the player had selected.
TEST_F(Actions, ASlottedSkillUsedOnATeammateIsCastAtTheTeammate) {
  constexpr uint16_t kHeal = 700;
  AddSkill(kHeal, "治疗", 1, 400, 0);
  Learn(2, kHeal);
  PlaceMonster(950, 1300, 900);
  MapObj* monster = CurrentMap()->FindObject(2, 950);
  gp::PlayerRecord mate;
  mate.id = 31, mate.x = 1250, mate.y = 950;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(mate)));
  ASSERT_NE(CurrentMap()->FindObject(1, 31), nullptr);
  g_character->SelectObject(monster);
  SlotBox slot(nullptr, 2);
  slot.SetContent(kHeal, 2, -1);
  ASSERT_EQ(slot.contentKind, 2);
  EXPECT_EQ(slot.Use(1, 31, 1), 4);
  EXPECT_EQ(g_character->selectedObject, CurrentMap()->FindObject(1, 31));
  ASSERT_TRUE(FrameUntil([&] { return !Sent(65, 24).empty(); }));
  gp::CastRequest c = Casts()[0];
  EXPECT_EQ(c.skillId, kHeal);
  EXPECT_EQ(c.target, 31u);
  EXPECT_EQ(c.targetKind, 1);
}

TEST_F(Actions, ACastTheServerRefusesIsNotSentAgain) {
  Learn(1, kBolt);
  PlaceMonster(950, 1300, 900);
  MapObj* m = CurrentMap()->FindObject(2, 950);
  static MonTemplate ghoul{};
  if (!static_cast<MapObj_Mob*>(m)->m_template) static_cast<MapObj_Mob*>(m)->m_template = &ghoul;
  MainMenu::SetCurrentSkill(1, 1);
  g_character->SelectObject(m);
  gp::SkillResult failed;
  failed.casterId = kHeroId, failed.target = 950, failed.targetKind = 2, failed.skillId = kBolt, failed.failureCode = 3;
  struct Case {
    const char* what;
    uint8_t main, sub;
    std::vector<uint8_t> body;
  } cases[] = {
      {"65/24 refusal", 65, 24, {}},
      {"77/6 with a failure code", 77, 6, gp::SkillResultBody(failed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Casts().size();
    g_character->UseSkill(1, 0, 0, 0);
    ASSERT_TRUE(FrameUntil([&] { return Casts().size() == before + 1; }));
    ASSERT_TRUE(Deliver(c.main, c.sub, c.body));
    // Three seconds of frames: the refused cast stays refused.
    for (int i = 0; i < 60; ++i) {
      clock_.Advance(50);
      Frame();
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Casts().size(), before + 1);
    EXPECT_EQ(g_character->castRequested, 0);
    EXPECT_EQ(g_character->skillTarget, nullptr);
  }
}

// A skill from the shortcut bar (a real right press on its slot) at a
// selected monster beyond the skill's range: the hero walks towards it and
// casts once within range.
TEST_F(Actions, ABarSkillAtAFarMonsterWalksIntoRangeThenCasts) {
  Learn(1, kBolt);  // 400 px
  PlaceMonster(970, 1750, 900);
  auto* m = static_cast<MapObj_Mob*>(CurrentMap()->FindObject(2, 970));
  static MonTemplate ghoul{};
  if (!m->m_template) m->m_template = &ghoul;
  g_character->SelectObject(m);
  ShortCutMenu* bar = g_mainMenu->shortCutMenu;
  Form* main1 = ui_->GetForm("main1");
  ASSERT_NE(main1, nullptr);
  bar->UseShortcut(2, kBolt, kShortcutSkill, 0);
  Component* slot = main1->GetComponent("3");
  ASSERT_NE(slot, nullptr);
  const int x = main1->x + slot->x + 3, y = main1->y + slot->y + 3;
  desk_.Move(x, y);
  desk_.Frame();
  desk_.Button(x, y, true, 3);
  desk_.Frame();
  desk_.Button(x, y, false, 3);
  desk_.Frame();
  int castFromX = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (Casts().empty()) return false;
    castFromX = Hero()->m_posX;
    return true;
  }, 15000)) << "no cast; the hero stands at " << Hero()->m_posX << ", " << Hero()->m_posY;
  EXPECT_EQ(Casts()[0].target, 970u);
  EXPECT_EQ(Casts()[0].skillId, kBolt);
  EXPECT_GE(castFromX, 1750 - 400) << "cast from beyond the range";
  EXPECT_LT(castFromX, 1750 - 300) << "walked farther in than the range asks";
  bool walked = false;
  for (const gp::Frame& f : Sent(65, 4)) {
    gp::MoveLeg leg;
    walked = walked || (gp::ReadMoveLeg(f, &leg) && leg.toX > 1200);
  }
  EXPECT_TRUE(walked) << "no walk towards the monster was sent";
  EXPECT_EQ(Casts().size(), 1u);
}

// 65/36..38 for a player: id, cast kind at 4, skill at 5, target at 10.
std::vector<uint8_t> CastBody(uint32_t id, uint8_t kind, uint32_t skill, uint32_t target) {
  std::vector<uint8_t> b(19, 0);
  PutU32(b.data(), id);
  b[4] = kind;
  PutU32(b.data() + 5, skill);
  PutU32(b.data() + 10, target);
  return b;
}

TEST_F(Actions, TheServersCastMessagesDriveTheHerosBarAndItsFinishGrantsTheUses) {
  Learn(1, kBolt);
  SkillRecord* bolt = FindSkill(g_skillTable, kBolt);
  bolt->castTime = 1500;
  bolt->castEffect = -1;
  bolt->param7 = 3;     // uses a finished cast grants
  bolt->param8 = 5000;  // for five seconds
  ASSERT_NE(g_mainMenu, nullptr);
  TimeBar* bar = g_mainMenu->timeBar;
  ASSERT_NE(bar, nullptr);
  // Begun (36), cancelled (37): the bar stops and the request is over.
  g_character->castRequested = 1;
  ASSERT_TRUE(Deliver(65, 36, CastBody(kHeroId, 0, kBolt, 0)));
  EXPECT_EQ(Hero()->m_casting, 1);
  EXPECT_TRUE(g_mainMenu->casting);
  EXPECT_EQ(bar->duration, 1500);
  EXPECT_NE(bar->start, 0u);
  ASSERT_TRUE(Deliver(65, 37, CastBody(kHeroId, 0, kBolt, 0)));
  EXPECT_EQ(Hero()->m_casting, 0);
  EXPECT_FALSE(g_mainMenu->casting);
  EXPECT_EQ(bar->start, 0u);
  EXPECT_EQ(g_character->castRequested, 0);
  // Begun again and finished (38): the learned entry gets its three uses.
  ASSERT_TRUE(Deliver(65, 36, CastBody(kHeroId, 0, kBolt, 0)));
  EXPECT_TRUE(g_mainMenu->casting);
  const uint32_t now = plat::TimeGetTime();
  ASSERT_TRUE(Deliver(65, 38, CastBody(kHeroId, 0, 0, 0)));
  EXPECT_FALSE(g_mainMenu->casting);
  EXPECT_EQ(bar->start, 0u);
  EXPECT_EQ(Hero()->m_casting, 0);
  const LearnedSkill* entry = FindLearnedSkill(g_character->learnedSkills, kBolt);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->charge, 3);
  const uint32_t expiry = entry->chargeTime;
  EXPECT_GE(expiry, now + 5000);
  EXPECT_LE(expiry, plat::TimeGetTime() + 5000);
  EXPECT_EQ(Hero()->m_state, 0);
  // Another player's cast shows on its object only.
  gp::PlayerRecord other;
  other.id = 31, other.x = 1250, other.y = 950;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(other)));
  ASSERT_TRUE(Deliver(65, 36, CastBody(31, 0, kBolt, 0)));
  EXPECT_EQ(CurrentMap()->FindObject(1, 31)->m_casting, 1);
  EXPECT_FALSE(g_mainMenu->casting);
}

TEST_F(Actions, TheHudClockRunsOnFromTheServersTimeAndIsAskedAgainAfterAMinute) {
  ASSERT_NE(g_mainMenu, nullptr);
  // Every frame the client sent so far has reached the server.
  auto FlushSent = [&] {
    const size_t marks = Sent(64, 101).size();
    g_character->SendScriptRequest("mark", "");
    return FrameUntil([&] { return Sent(64, 101).size() > marks; }, 20000);
  };
  ASSERT_TRUE(RunUntil([] { return true; }));  // the minute starts with the world
  ASSERT_TRUE(FlushSent());
  const size_t asked = Sent(64, 97).size();
  ASSERT_TRUE(Deliver(64, 96, gp::Int32(3600 * 5)));
  EXPECT_EQ(g_mainMenu->serverTime, 3600 * 5);
  // Within the minute nothing more is asked.
  RunUntil([] { return false; }, 300);  // some seconds of frames
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(64, 97).size(), asked);
  clock_.Advance(60000);
  ASSERT_TRUE(RunUntil([&] { return Sent(64, 97).size() == asked + 1; }));
}

TEST_F(Actions, TheSitKeySitsAndStandsAndTheHideKeyHidesOtherPlayers) {
  auto lastAction = [&] {
    gp::ActionRequest a;
    return !Sent(65, 12).empty() && gp::ReadActionRequest(Sent(65, 12).back(), &a) ? a.action : -1;
  };
  g_character->ToggleSit();
  ASSERT_TRUE(AwaitFrame(65, 12, 5000));
  EXPECT_EQ(lastAction(), 3) << "a standing hero sits";
  gp::PlayerAction sitting;
  sitting.id = kHeroId, sitting.actionState = 3, sitting.x = 1200, sitting.y = 900;
  ASSERT_TRUE(Deliver(65, 11, gp::PlayerActionBody(sitting)));
  ASSERT_EQ(Hero()->m_state, 3);
  const size_t before = Sent(65, 12).size();
  g_character->ToggleSit();
  ASSERT_TRUE(FrameUntil([&] { return Sent(65, 12).size() > before; }));
  EXPECT_EQ(lastAction(), 0) << "a sitting hero stands up";

  for (int on : {1, 0}) {
    g_character->ToggleHidePlayers();
    EXPECT_EQ(g_character->hideOtherPlayers, on);
    EXPECT_EQ(g_optionSwitches[13], on);
    ASSERT_FALSE(SystemTexts().empty());
    EXPECT_EQ(SystemTexts().back(), on ? "屏蔽玩家与宠物模式已开启" : "屏蔽玩家与宠物模式已取消");
  }
}

TEST_F(Actions, SkillLevelsRaiseGatheringAndRefuseUnknownUpgrades) {
  Learn(36, kChop);
  ASSERT_TRUE(Deliver(77, 9, gp::SkillLevelBody(kChop, 10, 1)));
  EXPECT_EQ(g_character->gatherLevels[2], 5) << "wood cutting";
  EXPECT_EQ(g_character->gatherLevels[0], 0);
  EXPECT_EQ(g_character->gatherLevels[1], 0);
  ASSERT_NE(FindLearnedSkill(g_character->learnedSkills, kChop2), nullptr);
  // kChop2 names a next level the table lacks: not accepted, nothing changes.
  ASSERT_TRUE(peer_.Send(77, 9, gp::SkillLevelBody(kChop2, 20, 1)));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(FindLearnedSkill(g_character->learnedSkills, kChop2)->progress, 10u);
  // A 77/0 whose count overstates its entries reads only those present.
  std::vector<uint8_t> body = gp::LearnedSkillsBody({gp::LearnedSkillEntry{2, kBolt, 0, 0, 0, -1}});
  body[0] = 200;
  ASSERT_TRUE(Deliver(77, 0, body));
  ASSERT_NE(FindLearnedSkill(g_character->learnedSkills, kBolt), nullptr);
}

TEST_F(Actions, SkillMessagesReachTheBarTheSkillWindowAndTheSettings) {
  Learn(1, kBolt);
  ShortCutMenu* bar = ShortCutMenu::Current();
  ASSERT_NE(bar, nullptr);
  bar->entries[2] = {kBolt, kShortcutSkill};
  bar->entries[3] = {1007, kShortcutTemplate};
  // An upgrade: the bar and the skill window take the next level's id.
  const int pointsBefore = SkillsMenu::Instance() ? SkillsMenu::Instance()->AvailablePoints() : 0;
  FindSkill(g_skillTable, kBolt2)->skillPoints = 0;  // grants its points on learning
  FindSkill(g_skillTable, kBolt2)->param12 = 2;       // two of them
  ASSERT_TRUE(Deliver(77, 9, gp::SkillLevelBody(kBolt, 10, 1)));
  EXPECT_EQ(bar->entries[2].id, kBolt2);
  EXPECT_EQ(bar->entries[3].id, 1007u) << "an item slot keeps its item";
  ASSERT_NE(FindLearnedSkill(g_character->learnedSkills, kBolt2), nullptr);
  if (SkillsMenu::Instance() && SkillsMenu::Instance()->points) {
    EXPECT_EQ(SkillsMenu::Instance()->AvailablePoints(), pointsBefore + 2);
  }
  // A reset (77/3) empties the bar's skills and the auto-play skill values.
  for (int& v : SystemConfig::Instance()->comboSkills) v = kBolt2;
  ASSERT_TRUE(Deliver(77, 3, {}));
  EXPECT_EQ(bar->entries[2].kind, kShortcutNone);
  EXPECT_EQ(bar->entries[2].id, ShortCutMenu::kEmpty);
  EXPECT_EQ(bar->entries[3].id, 1007u);
  for (int v : SystemConfig::Instance()->comboSkills) EXPECT_EQ(v, 0);
  // A refusal by preset number shows that preset text in the centre.
  g_character->castPending = 1;
  ASSERT_TRUE(Deliver(77, 8, gp::SkillPresetRefusalBody(0, 14)));
  EXPECT_EQ(g_character->castPending, 0);
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), PresetMessageText(14));
}

TEST_F(Actions, PetMessagesAndSkillResults) {
  const uint32_t pet = (1u << 28) | kHeroId;
  ASSERT_TRUE(Deliver(78, 0, gp::PetUpdateBody(pet, 1300, 900, 2, 3, 80)));
  auto* mob = static_cast<MapObj_Mob*>(CurrentMap()->FindObject(3, pet));
  ASSERT_NE(mob, nullptr);
  gp::PetDetails d;
  d.id = pet, d.stars = 5, d.redStars = 7, d.name = "小狗";
  ASSERT_TRUE(Deliver(78, 2, gp::PetDetailsBody(d)));
  EXPECT_EQ(mob->m_redStars, 5) << "never more red stars than stars";
  // A walk point 201 px from the walk target snaps; 200 walks on.
  const int tx = mob->m_targetX, ty = mob->m_targetY;
  ASSERT_TRUE(Deliver(78, 4, gp::PetStateMoveBody(pet, 1, 2, static_cast<uint16_t>(tx + 200), static_cast<uint16_t>(ty))));
  EXPECT_EQ(mob->m_targetX, tx + 200) << "walks on";
  ASSERT_TRUE(Deliver(78, 4, gp::PetStateMoveBody(pet, 1, 2, static_cast<uint16_t>(tx + 401), static_cast<uint16_t>(ty))));
  EXPECT_NE(mob->m_targetX, tx + 401) << "snapped, not walked";
  // The party panel keeps two pet rows; a third changes nothing.
  TeamPanel::PetRows().clear();
  TeamPanel::PetRows().push_back(PetRow{});
  TeamPanel::PetRows().push_back(PetRow{});
  gp::PetRowMessage row;
  row.id = pet, row.templateId = 3001;
  ASSERT_TRUE(Deliver(78, 20, gp::PetRowBody(row)));
  EXPECT_EQ(TeamPanel::PetRows().size(), 2u);
  EXPECT_EQ(TeamPanel::FindPetRow(pet), nullptr);
  TeamPanel::PetRows().clear();

  // Skill results: a failure code without a text still ends the pending cast.
  AddSkill(700, "雷击", 1, 300, 0)->hitEffect = 101;  // a standing effect
  g_character->castPending = 1;
  gp::SkillResult fail;
  fail.casterId = kHeroId, fail.skillId = 700, fail.failureCode = 9, fail.targetKind = 5;
  const size_t lines = SystemTexts().size();
  ASSERT_TRUE(Deliver(77, 6, gp::SkillResultBody(fail)));
  EXPECT_EQ(g_character->castPending, 0);
  EXPECT_EQ(SystemTexts().size(), lines) << "code 9 shows nothing";
  gp::SkillResult hit;
  hit.casterId = kHeroId, hit.skillId = 700, hit.targetKind = 5, hit.target = (100u << 16) + 50;
  // A hit on a point plays the skill's hit effect and ends the pending cast.
  g_character->castPending = 1;
  ASSERT_TRUE(Deliver(77, 6, gp::SkillResultBody(hit)));
  EXPECT_EQ(g_character->castPending, 0);
  // A target that has left the map gets no effect.
  hit.targetKind = 2, hit.target = 123456;
  g_character->castPending = 1;
  ASSERT_TRUE(Deliver(77, 6, gp::SkillResultBody(hit)));
  EXPECT_EQ(g_character->castPending, 0);
}

}  // namespace

namespace {

TEST_F(Actions, ClicksOnAnNpcTalkAndOnAMonsterAttack) {
  // The NPC: the first click selects it, the second talks (it stands within 320 px).
  MapObj* npc = PlaceNpc(41, 1400, 800, "村长");
  ASSERT_NE(npc, nullptr);
  ClickOn(npc);
  ASSERT_TRUE(FrameUntil([&] { return g_character->selectedObject == npc; }));
  EXPECT_TRUE(Talks().empty()) << "a first click only selects";
  ClickOn(npc);
  ASSERT_TRUE(RunUntil([&] { return !Talks().empty(); }));
  EXPECT_EQ(Talks()[0], 41);
  // The monster: selected by the first click, attacked after the second.
  PlaceMonster(960, 1100, 820);
  MapObj* m = CurrentMap()->FindObject(2, 960);
  ClickOn(m);
  ASSERT_TRUE(FrameUntil([&] { return g_character->selectedObject == m; }));
  ClickOn(m);
  ASSERT_TRUE(RunUntil([&] {
    return !Attacks().empty();
  }));
  EXPECT_EQ(Attacks()[0].action, 4);
  EXPECT_EQ(Talks().size(), 1u);
}

TEST_F(Actions, AnAutomaticWalkToAnNpcStopsNearItAndTalks) {
  MapObj* npc = PlaceNpc(42, 1560, 900, "铁匠");
  ASSERT_NE(npc, nullptr);
  ASSERT_EQ(g_character->AutoPathTo(1, 1560, 900, npc), 1);
  ASSERT_TRUE(RunUntil([&] { return !Talks().empty(); }));
  EXPECT_EQ(Talks()[0], 42);
  EXPECT_EQ(g_character->selectedObject, npc);
  EXPECT_EQ(g_character->movePath, nullptr);
  EXPECT_EQ(Hero()->m_state, 0);
  EXPECT_GT(1560 - Hero()->m_posX, 0) << "it stopped short of the path's end";
  EXPECT_LT(1560 - Hero()->m_posX, 70 + 16);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Actions, TheHpSliderSetsTheThresholdsAndSavesOnce) {
  gp::PlayerDetails d;
  d.id = kHeroId, d.hp = 1000, d.maxHp = 1234, d.mp = 100, d.maxMp = 400, d.name = "勇者";
  ASSERT_TRUE(Deliver(65, 3, gp::PlayerDetailsBody(d)));
  AutoFight* fight = AutoFight::Instance();
  fight->hpSlider = 50;
  ASSERT_TRUE(Settle());
  ItemList* list = g_character->activeList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_rules[2]->m_threshold, 617u);
  const std::string file = "config/CFG_" + std::to_string(kHeroId) + ".ini";
  std::remove(file.c_str());
  fight->hpSlider = 60;
  ASSERT_TRUE(Settle());
  // Rules 2 and 0 follow the advanced window's first HP and MP thresholds
  // every frame (50 % here); the basic slider keeps rules 3 and 1.
  EXPECT_EQ(list->m_rules[2]->m_threshold, 617u);
  EXPECT_EQ(list->m_rules[3]->m_threshold, 740u);
  EXPECT_NE(ReadFile(file).find("AutoRedPos = 60"), std::string::npos) << ReadFile(file);
  // Nothing changes any more: the settings are not written again.
  std::remove(file.c_str());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(std::ifstream(file).good()) << "saved more than once";
  // The MP slider takes the maximum MP and rules 0 and 1.
  fight->mpSlider = 25;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(list->m_rules[0]->m_threshold, 200u);
  EXPECT_EQ(list->m_rules[1]->m_threshold, 100u);
  fight->hpSlider = fight->mpSlider = -1;
}

TEST_F(Actions, TheReviveBoxStaysWhileTheHeroIsDeadAndClosesOnceAlive) {
  ASSERT_NE(g_mainMenu, nullptr);
  gp::PlayerAction dead;
  dead.id = kHeroId, dead.actionState = 6, dead.x = 1200, dead.y = 900;
  ASSERT_TRUE(Deliver(65, 11, gp::PlayerActionBody(dead)));
  ASSERT_TRUE(FrameUntil([] { return g_mainMenu->reviveMenu != nullptr; }));
  ASSERT_TRUE(Settle());
  EXPECT_NE(g_mainMenu->reviveMenu, nullptr) << "a dead hero keeps the box";
  gp::PlayerAction alive = dead;
  alive.actionState = 0;
  ASSERT_TRUE(Deliver(65, 11, gp::PlayerActionBody(alive)));
  EXPECT_TRUE(FrameUntil([] { return g_mainMenu->reviveMenu == nullptr; }));
}

}  // namespace
