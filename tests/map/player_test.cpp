// Players on their own: actions and poses, movement, facing, frame events,
// the shape, the avatar's layers and the name plate's texts and bars, on a
// test folder with the sex's action file and solid layer sprites.
#include <gtest/gtest.h>

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Bitmap16.h"
#include "tests/map/ThingsFixture.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/records/RecordWriter.h"
#include "tests/net/FakeTcpClient.h"

namespace {

using thingstest::Colour;

// Runs players and player-shaped creatures on a small map with a hand-stepped clock, checking
// movement, poses, drawing, frame events and name plates. ExtraMapFiles writes the action, table
// and sprite files and then loads ClothTables; Make puts a player on the map, Move encodes a
// record for ApplyMove, and Step alternates clock and Update. Much state sits in globals such as
// g_character and g_tcpClient, so a test that points one at a local object has to undo that before
// the object goes. Sprite layers load in the background, so drawing tests poll the back buffer.
class PlayerTest : public thingstest::ThingsTest {
 protected:
  void ExtraMapFiles(maptest::MapFolder&) override {
    actwriter::ActFile act;
    // Adds one clip whose frames all last ms milliseconds. An Event call belongs to the clip added
    // just before it, so clips and events have to move together.
    auto clip = [&act](const char* name, bool loop, int frames, int ms) {
      std::vector<std::pair<int, int>> pairs;
      for (int f = 0; f < frames; ++f) pairs.push_back({f, ms});
      act.Name(name).Loop(loop).Clip(pairs);
    };
    clip("Stand", true, 2, 100);
    clip("Walk", true, 4, 100);
    // 60 px in 1000 ms. The movement tests take their speeds from these events: 60 px a second
    // walking, 100 running.
    act.Event(0, "MOVE:60,1000");
    clip("Run", true, 4, 100);
    act.Event(0, "MOVE:100,1000");
    clip("SitDown", false, 2, 100);
    clip("SitUp", false, 2, 100);
    clip("Attack1", false, 4, 100);
    act.Event(1, "attack:3");
    clip("Attack2", false, 4, 100);
    act.Event(1, "attack");
    clip("Death", false, 2, 100);
    clip("H_Stand", true, 2, 100);
    clip("H_Run", true, 2, 100);
    act.Event(0, "SND:hoof");
    act.End();
    std::filesystem::create_directories(dir_.path() + "/data/player");
    ASSERT_TRUE(act.WriteFile(dir_.path() + "/data/player/man.act"));
    ASSERT_TRUE(act.WriteFile(dir_.path() + "/data/player/woman.act"));
    dir_.Write("cloth.txt", "[0]\npath=c0\n[1]\npath=c1\npaletteindex=2\n");
    // The rows probe the loader: 2 lacks a path and so gets defaults, 256 is an id outside the
    // table, and 3 follows it to show that loading goes on.
    dir_.Write("hourse.txt", "[1]\npath=h\nsound=neigh\n[2]\nrelativeheight=20\n[256]\npath=x\n[3]\npath=late\n");
    dir_.Write("weapon.txt", "[1]\nwoman=w\n");
    // Only clothing 1 has sprites, and only for the two standing clips. Each is a 10 by 20 box
    // anchored at (5, 20), so drawn at (50, 50) it covers columns 45 to 54 and rows 30 to 49.
    for (int d = 1; d <= 8; ++d)
      for (const char* n : {"Stand", "H_Stand"})
        thingstest::WriteBoxSprite(dir_.path() + "/c1/" + n + "_" + std::to_string(d) + ".spr", 2, 10, 20, 5, 20,
                                   [](int) { return Colour(200, 40, 40); });
    // Load reads the text files written above, so it has to come after them.
    g_clothTables = ClothTables::Load();
  }
  void TearDown() override {
    FreeCreatureList(g_monsterTypes);
    FreeCreatureList(g_npcTypes);
    // Cleared as well as freed, so a test that sets no lists doesn't find the previous test's
    // freed ones.
    g_monsterTypes = g_npcTypes = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
    thingstest::ThingsTest::TearDown();
  }
  MapObj_Player* Make(uint32_t id, int x, int y) {
    MapObj_Player* p = Map::CreatePlayer(map_, id, 1);
    // 1000 / 25 gives the 40 ms that Step advances for each update.
    p->m_rate = 25;
    p->PlaceAt(x, y);
    return p;
  }
  // Packs a 14-byte move record: id in bytes 0 to 3, state in byte 4, then the position and the
  // target as 16-bit values from bytes 5 and 9. The last byte stays 0. Coordinates are cut to 16
  // bits, so tests have to keep them within 0 to 65535.
  static std::vector<uint8_t> Move(uint32_t id, int state, int x, int y, int tx, int ty) {
    std::vector<uint8_t> r(14, 0);
    PutU32(r.data(), id);
    r[4] = static_cast<uint8_t>(state);
    PutU16(r.data() + 5, static_cast<uint16_t>(x));
    PutU16(r.data() + 7, static_cast<uint16_t>(y));
    PutU16(r.data() + 9, static_cast<uint16_t>(tx));
    PutU16(r.data() + 11, static_cast<uint16_t>(ty));
    return r;
  }
  // Advances the clock before each Update, so the player sees 40 ms pass every time. A length that
  // isn't a multiple of 40 is rounded up: 50 would run two updates.
  void Step(MapObj_Player* p, int ms) {
    for (int t = 0; t < ms; t += 40) {
      clock_->Advance(40);
      p->Update();
    }
  }
  // An empty name stands for no clip, which keeps null away from the strcmp below.
  const char* Clip(const MapObj_Player* p) { return p->m_actionPlayer->clip ? p->m_actionPlayer->clip->name : ""; }
};

TEST_F(PlayerTest, AppearanceTableDefaultsAndLookups) {
  const HorseEntry* h = ClothTables::GetHorse(2);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->path, "bai") << "a mount row without path";
  EXPECT_STREQ(h->action, "H_Run");
  ASSERT_NE(ClothTables::GetHorse(3), nullptr) << "the row after id 256 still loads";
  EXPECT_STREQ(ClothTables::GetWeapon(1)->man, " ");
  EXPECT_EQ(ClothTables::GetWeapon(2), nullptr);
  EXPECT_EQ(ClothTables::GetCloth(255), nullptr);
  // Starts at a value the table doesn't hold, so reading 20 shows that GetHorse wrote it.
  int32_t height = -1;
  ClothTables::GetHorse(2, &height);
  EXPECT_EQ(height, 20);
}

TEST_F(PlayerTest, ARunnerToldToStandRunsOnAndStopsOnArrival) {
  MapObj_Player* p = Make(50, 100, 100);
  p->ApplyMove(Move(50, 2, 100, 100, 300, 100).data());
  Step(p, 200);
  // The order to stand arrives about 20 px into a 200 px run. The state has to stay 2 until the
  // target is reached, or the player would stop short of it.
  p->SetAction(0);
  EXPECT_EQ(p->m_state, 2);
  // At 100 px a second the rest of the way takes under 2 s, so 4 s leaves ample room.
  Step(p, 4000);
  EXPECT_EQ(p->m_posX, 300);
  EXPECT_EQ(p->m_state, 0);
}

TEST_F(PlayerTest, PosesAttackSwingsSittingAndMountedSitting) {
  MapObj_Player* p = Make(50, 100, 100);
  p->SetAction(4);
  Step(p, 120);
  // Three updates into a swing of four 100 ms frames. Either attack clip may have been picked, so
  // the index is remembered and compared rather than fixed.
  const int index = p->m_actionIndex, position = p->m_actionPlayer->position;
  EXPECT_TRUE(index == 10 || index == 11);
  p->SetAction(4);
  EXPECT_EQ(p->m_actionIndex, index);
  EXPECT_EQ(p->m_actionPlayer->position, position) << "the swing is not restarted";

  p->SetAction(3);
  EXPECT_STREQ(Clip(p), "SitDown");
  // Standing up from a seat goes through SitUp first; the standing clip follows once that has
  // played.
  p->SetAction(0);
  EXPECT_STREQ(Clip(p), "SitUp");
  int sitUps = 0;
  // SitUp lasts 200 ms, about five updates of 40 ms. If it looped or were started again, it would
  // be seen in far more of these 20 updates and break the limit of 8.
  for (int i = 0; i < 20; ++i) {
    Step(p, 40);
    sitUps += std::strcmp(Clip(p), "SitUp") == 0;
  }
  EXPECT_STREQ(Clip(p), "Stand");
  EXPECT_LT(sitUps, 8) << "SitUp plays once";

  MapObj_Player* rider = Make(51, 200, 100);
  // m_looks[5] holds the mount, and a mounted player ignores the order to sit.
  rider->m_looks[5] = 1;
  rider->SetAction(3);
  EXPECT_EQ(rider->m_actionIndex, 0);
}

TEST_F(PlayerTest, MoveRecordsJumpBeyond300PxAndStepsAreCutTo50) {
  MapObj_Player* p = Make(50, 100, 100);
  p->ApplyMove(Move(50, 1, 400, 100, 900, 100).data());  // 300 px away: walks
  EXPECT_EQ(p->m_posX, 100);
  // One pixel more, 301 from x = 100, and the player is put at the record's position instead of
  // walking there.
  p->ApplyMove(Move(50, 1, 401, 100, 900, 200).data());
  EXPECT_EQ(p->m_posX, 401);
  Step(p, 40);  // the walk declares 60 px a second
  // A full second at 60 px a second would move 60 px; the step is cut to 50. The target is far
  // enough away that arrival can't be what shortens it.
  clock_->Advance(1000);
  p->Update();
  EXPECT_EQ(p->m_lastStep, 50);
}

TEST_F(PlayerTest, TurningTakesTheShorterWay) {
  MapObj_Player* p = Make(50, 100, 100);
  auto turns = [&](int from, int to) {
    p->SetDirection(from);
    // Writing m_dir alone changes the wanted direction and leaves m_shownDir behind, so each
    // Update has a turn to make.
    p->m_dir = static_cast<uint8_t>(to);
    std::vector<int> seen;
    // With eight directions no turn needs more than four steps, so the limit also ends the loop if
    // the turning goes wrong.
    for (int i = 0; i < 4 && p->m_shownDir != to; ++i) {
      p->Update();
      seen.push_back(p->m_shownDir);
    }
    return seen;
  };
  // Upwards through the wrap from 7 to 0 takes three steps; downwards would take five.
  EXPECT_EQ(turns(7, 2), (std::vector<int>{0, 1, 2}));
  // Both ways take four steps here, and the tie goes to increasing directions.
  EXPECT_EQ(turns(2, 6), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(PlayerTest, SpeechLastsAndDistantPlayersLeave) {
  MapObj_Player* p = Make(50, 100, 100);
  p->SetSpeech("hi");
  int updates = 0;
  // The clock isn't advanced in this loop, so the bubble's life is counted in updates. The limit
  // of 1000 only stops an endless loop.
  while (p->m_bubbleText && updates < 1000) {
    p->Update();
    ++updates;
  }
  EXPECT_EQ(updates, 377);

  MapObj_Player* followed = Make(1, 2000, 2000);
  map_->m_followed = followed;
  followed->Update();
  struct Case {
    int x, y;
    bool stays;
  } cases[] = {{3600, 2000, true}, {3601, 2000, false}, {2000, 3200, true}, {2000, 3201, false}};
  // Update returns false when the player should leave the map. The limits are inclusive: 1600 px
  // across and 1200 px down from the followed player.
  for (const Case& c : cases) {
    MapObj_Player* o = Make(60, c.x, c.y);
    EXPECT_EQ(o->Update(), c.stays) << c.x << "," << c.y;
    // Taken off the map before going back to the pool, so the map never keeps a released object
    // and id 60 is free for the next case.
    map_->RemoveObject(o);
    MapObjPool::Current()->Release(o);
  }
}

TEST_F(PlayerTest, NewNamesAreFourToFifteenBytesAndNotForbidden) {
  g_forbidName = PtrArray::Create();
  PtrArray::Add(g_forbidName, const_cast<char*>("管理员"));
  EXPECT_TRUE(IsNewNameValid("abcd"));
  EXPECT_TRUE(IsNewNameValid("abcdefghijklmno"));
  EXPECT_FALSE(IsNewNameValid("abc"));
  EXPECT_FALSE(IsNewNameValid("abcdefghijklmnop"));
  EXPECT_TRUE(IsNewNameValid("勇者"));
  // The name is within the length limits, so only the forbidden list can refuse it.
  EXPECT_FALSE(IsNewNameValid("管理员"));
  EXPECT_FALSE(IsNewNameValid(nullptr));
  PtrArray::Free(g_forbidName);
  g_forbidName = nullptr;
}

TEST_F(PlayerTest, PassengerOrderFollowsTheFacing) {
  int dx = 0, dy = 0;
  // The result tells whether the passenger is drawn before the rider. At -25 it sits higher on the
  // screen, behind the rider, and must go first so that the rider covers it.
  EXPECT_TRUE(PlayerAvatar::GetPassengerOffset(4, &dx, &dy)) << "facing south the passenger is drawn first";
  EXPECT_EQ(dy, -25);
  EXPECT_FALSE(PlayerAvatar::GetPassengerOffset(0, &dx, &dy)) << "facing north last";
  EXPECT_EQ(dy, 25);
}

TEST_F(PlayerTest, AGhostIsDrawnSeeThroughWithTint6) {
  rendertest::Screen screen(200, 200, 0);
  MapObj_Player* p = Make(50, 100, 100);
  p->m_avatar->LoadLayersSync();
  ASSERT_NE(p->m_avatar->m_body.Get(), nullptr);
  p->m_ghost = 1;
  // The tinted variant is built by the loader thread on first use.
  uint16_t ghost = 0;
  // Polls for up to about 2 s. The screen is black before each try, so a non-zero pixel inside the
  // box means the ghost has been drawn.
  for (int i = 0; i < 400 && ghost == 0; ++i) {
    ClearScreen(0, 0, 0);
    p->m_avatar->Draw(0, 50, 50, 256, false);
    ghost = g_backBuffer->rows[40][50];
    if (!ghost) usleep(5000);
  }
  ASSERT_NE(ghost, 0);
  // See-through drawing mixes with what is already there, so the comparison frame needs the same
  // black background.
  ClearScreen(0, 0, 0);
  p->m_avatar->m_body.Get()->DrawFrame(0, 50, 50, 130, 0, 6);
  EXPECT_EQ(ghost, g_backBuffer->rows[40][50]);
  ClearScreen(0, 0, 0);
  p->m_ghost = 0;
  p->m_avatar->Draw(0, 50, 50, 256, false);
  EXPECT_NE(ghost, g_backBuffer->rows[40][50]);
}

TEST_F(PlayerTest, FrameEventsAttackSoundAndShape) {
  // Matches the id of the player made next, which makes the attack events those of the user's own
  // character.
  g_character->id = 50;
  MapObj_Player* p = Make(50, 100, 100);
  g_character->hero = p;
  MouseTarget target;
  target.kind = 1, target.id = 77;
  g_character->attackTarget = &target;
  g_character->attackPending = 1;
  // The strike frame sends the attack on the player with its frame number.
  FakeTcpClient server;
  ITCPClient* connection = g_tcpClient;
  g_tcpClient = &server;
  MapObj_Player::OnActionEvent("attack:3", p);
  // Armed again so that the second event doesn't depend on what the first left behind.
  g_character->attackPending = 1;
  // The name matches by its beginning, and without a ":" number the frame number sent is 0.
  MapObj_Player::OnActionEvent("attacks", p);
  // Both globals are put back before the first ASSERT, since a failing one returns at once and
  // would leave them pointing at locals.
  g_tcpClient = connection;
  g_character->attackTarget = nullptr;
  ASSERT_EQ(server.sent.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* frame = server.sent[i].data();
    EXPECT_EQ(FrameMain(frame) * 1000 + FrameSub(frame), 65014);
    EXPECT_EQ(GetU32(FrameBody(frame)), 77u);
    // The frame number starts at byte 5 of the body, after the four-byte target id and one more
    // byte.
    EXPECT_EQ(GetU32(FrameBody(frame) + 5), i == 0 ? 3u : 0u);
  }

  map_->m_followed = p;
  // Mount 1 has sound=neigh, which replaces the step sound; looks[5] goes back to 0 before the
  // plain names are tried.
  p->m_looks[5] = 1;
  sounds_.calls.clear();
  MapObj_Player::OnActionEvent("SND:step", p);
  MapObj_Player::OnActionEvent("SND:rand", p);
  p->m_looks[5] = 0;
  MapObj_Player::OnActionEvent("SND:a.wav", p);
  MapObj_Player::OnActionEvent(("SND:" + std::string(60, 'n')).c_str(), p);
  ASSERT_EQ(sounds_.calls.size(), 4u);
  EXPECT_EQ(sounds_.calls[0], "PlaySoundAt neigh.wav 0 0") << "the mount's sound";
  // The attack sound is picked at random, so only the start of its name can be checked.
  EXPECT_EQ(sounds_.calls[1].rfind("PlaySoundAt atk", 0), 0u) << sounds_.calls[1];
  // A name that already ends in .wav doesn't get the ending twice.
  EXPECT_EQ(sounds_.calls[2], "PlaySoundAt a.wav 0 0");
  // Of the 60 letters 45 are kept, which makes 49 characters with ".wav".
  EXPECT_EQ(sounds_.calls[3], "PlaySoundAt " + std::string(45, 'n') + ".wav 0 0") << "a long name is cut";
  g_character->hero = nullptr;

  MapObj_Player* other = Make(70, 100, 100);
  MapObj_Player::OnActionEvent("MOVE:80,500", other);
  EXPECT_EQ(other->m_moveDistance, 80);
  other->m_shape.Set(5);
  // Changing the shape drops the old 80 px in 500 ms for 0 px in 1000 ms, so the new shape can't
  // slide along at the old one's speed.
  EXPECT_EQ(other->m_moveDistance, 0) << "a new shape stands until its MOVE:";
  EXPECT_EQ(other->m_moveDuration, 1000);
}

TEST_F(PlayerTest, NamePlateColoursFamilyLineAndBars) {
  MapObj_Player* p = Make(50, 100, 100);
  // The same country first, so that only the PK value decides the colour: 15 is still white, 16 is
  // red.
  g_character->country = p->m_country;
  uint8_t rgb[3];
  p->m_pkValue = 16;
  p->NameColour(rgb);
  EXPECT_EQ(rgb[0] * 65536 + rgb[1] * 256 + rgb[2], 0xFF0000);
  p->m_pkValue = 15;
  p->NameColour(rgb);
  EXPECT_EQ(rgb[0] * 65536 + rgb[1] * 256 + rgb[2], 0xFFFFFF);
  p->m_country = 3;
  p->NameColour(rgb);
  EXPECT_EQ(rgb[1], 0) << "another country is red";

  p->SetTitle("A", 0);
  p->AppendTitleHall("B");
  EXPECT_STREQ(p->m_familyTitle, "<A 族长 B 堂>");
  // SetTitle builds the text afresh, so the hall added above is gone too.
  p->SetTitle("A", 9);  // a rank outside the table shows no word
  EXPECT_STREQ(p->m_familyTitle, "<A >");

  p->m_sitValue = 3750;
  EXPECT_EQ(p->SitBarWidth(), 50);
  // A maximum of 0 must not be divided by; the bar takes its full 40 px instead. With 10 of 40
  // points it is 10 px wide.
  p->m_hp = 10, p->m_maxHp = 0;
  EXPECT_EQ(p->HpBarWidth(), 40) << "an unknown maximum draws a full bar";
  p->m_hp = 10, p->m_maxHp = 40;
  EXPECT_EQ(p->HpBarWidth(), 10);
}

// A "player_" monster and a player-looking NPC are a player's figure: the
// avatar's layers draw, box and hit them (their own folder has no sprites),
// and their actions follow the weapon class and the mount.
TEST_F(PlayerTest, PlayerShapedCreaturesAreDrawnByTheirAvatar) {
  // Sections are found by the part of the creature's name after "player_".
  dir_.Write("other2player.txt", "[tbandit]\nweapon=1\nhand=2\ndress=1\nsex=1\n[trider]\ndress=1\nhorse=1\nsex=1\n");
  auto list = [](const std::vector<recordwriter::CreatureEntry>& entries) {
    std::vector<uint8_t> bytes = recordwriter::CreatureListFile(entries);
    return ParseCreatureList(bytes.data(), bytes.size());
  };
  g_monsterTypes = list({{0, "player_tbandit", "nothing", 4}, {1, "player_trider", "nothing", 4}});
  g_npcTypes = list({{0, "player_trider", "nothing", 0}});
  rendertest::Screen screen(200, 200, 0);

  MapObj_Mob* bandit = Map::CreateMonster(map_, 900, 0, 0, 100, 100);
  ASSERT_NE(bandit, nullptr);
  ASSERT_NE(bandit->m_avatar, nullptr);
  EXPECT_EQ(bandit->m_avatar->m_looks[3], 1);
  EXPECT_EQ(bandit->m_avatar->m_dir, 4);
  // Weapon class 2 on foot: the stand and the third and fourth attacks.
  EXPECT_EQ(bandit->m_avatar->m_action, 0);
  EXPECT_STREQ(bandit->m_action->clip->name, "Stand");
  // The layers load in the background, the tinted clothing too.
  auto drawn = [](auto* o) {
    for (int i = 0; i < 400; ++i) {
      ClearScreen(0, 0, 0);
      o->GetRect();
      o->Draw(50, 50, false);
      if (g_backBuffer->rows[40][50] != 0) return true;
      usleep(5000);
    }
    return false;
  };
  bandit->m_alpha = 256;
  EXPECT_TRUE(drawn(bandit)) << "the clothing layer";
  // Column 70 is outside the 10 px wide box, so nothing but the clothing was drawn there.
  EXPECT_EQ(g_backBuffer->rows[40][70], 0);
  EXPECT_EQ(bandit->m_boxH, 20);
  EXPECT_EQ(bandit->m_boxY, 80);
  DirtyRect r = bandit->GetRect();
  // The position (100, 100) less the anchor (5, 20) gives the left and top edges; the box ends at
  // the feet, at 100.
  EXPECT_EQ(r.left, 95);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_TRUE(bandit->HitTest(100, 90));
  EXPECT_FALSE(bandit->HitTest(120, 90));
  bandit->SetState(2);
  // The action file has no Attack3 clip, so the test checks the action number and not a clip name.
  EXPECT_EQ(bandit->m_avatar->m_action, 12) << "Attack3";
  // Turning turns the figure.
  bandit->m_dir = 6;
  bandit->Update();
  // The figure follows the direction shown while turning, not the wanted one.
  EXPECT_EQ(bandit->m_avatar->m_dir, bandit->m_shownDir);

  // A rider runs and attacks in its mounted actions.
  MapObj_Mob* rider = Map::CreateMonster(map_, 901, 1, 0, 300, 300);
  ASSERT_NE(rider->m_avatar, nullptr);
  EXPECT_EQ(rider->m_avatar->m_action, 14);
  EXPECT_STREQ(rider->m_action->clip->name, "H_Stand");
  rider->SetState(1);
  EXPECT_EQ(rider->m_avatar->m_action, 15);
  EXPECT_STREQ(rider->m_action->clip->name, "H_Run");
  rider->SetState(2);
  EXPECT_EQ(rider->m_avatar->m_action, 21) << "H_Attack1";

  // The NPC stands on its mount, facing 6; its name sits on the figure.
  MapObj_NPC* npc = Map::CreateNpc(map_, 40, 0);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(npc->m_avatar, nullptr);
  EXPECT_EQ(npc->m_avatar->m_action, 14);
  EXPECT_EQ(npc->m_avatar->m_dir, 6);
  EXPECT_STREQ(npc->m_action->clip->name, "H_Stand");
  npc->SetPosition(150, 150);
  EXPECT_TRUE(drawn(npc));
  // The name is raised by the height of the clothing box, 20 px.
  EXPECT_EQ(npc->m_nameOffset, 20);
  EXPECT_TRUE(npc->HitTest(150, 140));
}

// A pet's name takes its owner's colour: red for a killer, black while the
// owner is away.
TEST_F(PlayerTest, APetWearsItsOwnersNameColour) {
  g_monsterTypes = [] {
    std::vector<uint8_t> bytes = recordwriter::CreatureListFile({{0, "000000000_pup", "nothing", 4}});
    return ParseCreatureList(bytes.data(), bytes.size());
  }();
  // The pet's id carries its owner's id, 60, below the flag bit.
  MapObj_Mob* pet = Map::CreatePet(map_, 0x10000000 | 60, 0);
  ASSERT_NE(pet, nullptr);
  uint8_t rgb[3];
  pet->NameColour(rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0) << "no owner on the map";
  // The owner appears after the pet, so the pet has to look it up whenever its colour is asked
  // for.
  MapObj_Player* owner = Make(60, 100, 100);
  g_character->country = owner->m_country;
  pet->NameColour(rgb);
  EXPECT_EQ(rgb[0] * 65536 + rgb[1] * 256 + rgb[2], 0xFFFFFF);
  owner->m_pkValue = 16;
  pet->NameColour(rgb);
  EXPECT_EQ(rgb[0] * 65536 + rgb[1] * 256 + rgb[2], 0xFF0000);
}

}  // namespace
