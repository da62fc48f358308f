// The big map, world map and mini-map views in the game stage against the
// scripted server on the sample data: the map key, clicks that walk (65/4)
// or put a position link into the chat, the pictures' placement and zoom,
// and which objects get a marker.
#include <gtest/gtest.h>

#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/app/GameApp.h"
#include "client/src/data/SmallTables.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapWindows.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/hotkey.h"
#include "tests/support/GameHarness.h"
#include "tools/formats/records/GuideMapWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/sampledata/MapForms.h"

namespace {

using namespace sampledata;

struct Rgb {
  int r, g, b;
};
// The live NPC the test gives quest mark 4.
MapObj* g_markedNpc = nullptr;
Rgb Colour(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

class BigMapTest : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    ResetListClickRecord();
    ASSERT_TRUE(GuideMap::Create()->Load("MiniMap\\GuideMap.dat"));
    g_miniMapHideList = new MiniMapHideList();
    g_miniMapHideList->Load("Data\\MiniMapHideList.txt");
    // The windows again, now that their sprites are found where the game finds them.
    AddGameSearchPaths();
    MapWindows::Destroy();
    MapWindows::Create();
    HotKeyManager::Create()->ResetDefaults();
    big_ = BigMapMenu::Instance();
    ASSERT_NE(big_, nullptr);
    mini_ = MapWindows::MiniView();
    ASSERT_NE(mini_, nullptr);
  }
  void TearDown() override {
    SoftKeyboard::Destroy();  // it keeps the interface's form, which goes with the harness
    HotKeyManager::Destroy();
    GameHarness::TearDown();
    g_miniMapHideList->Free();
    delete g_miniMapHideList;
    g_miniMapHideList = nullptr;
    GuideMap::Free();
  }
  // One frame as the stage runs it: the desktop's messages, the devices, the update.
  void Step() {
    desk_.Pump();
    PollInput();
    GameStage::Update();
  }
  void Enter(int mapIndex, int x, int y) {
    gamepeer::MapChange m;
    m.mapIndex = mapIndex, m.x = static_cast<uint16_t>(x), m.y = static_cast<uint16_t>(y);
    ASSERT_TRUE(Deliver(64, 18, gamepeer::MapChangeBody(m)));
    Step();
    ASSERT_NE(g_character->map, nullptr);
  }
  // The character of country 1.
  void BaseRecord() {
    gamepeer::BaseRecord r;
    r.characterId = kHeroId, r.name = "hero", r.country = 1;
    ASSERT_TRUE(Deliver(64, 6, gamepeer::BaseRecordBody(r)));
  }
  void Key(SDL_Keycode key) {
    desk_.Key(key, true);
    Step();
    desk_.Key(key, false);
    Step();
  }
  void Click(int x, int y) {
    desk_.Move(x, y);
    Step();
    desk_.Button(x, y, true);
    Step();
    desk_.Button(x, y, false);
    Step();
  }
  void ClickComponent(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
  }
  std::string LastText() {
    std::vector<std::string> all = SystemTexts();
    return all.empty() ? "" : all.back();
  }
  bool Open(const char* form) { return ui_->GetForm(form)->open != 0; }
  // Screen point of a map point on the big map.
  void OnBigMap(int x, int y, int* sx, int* sy) {
    int vx, vy;
    big_->MapToView(x, y, &vx, &vy);
    *sx = kBigMapX + kBigViewX + vx, *sy = kBigMapY + kBigViewY + vy;
  }
  void Draw() {
    for (int i = 0; i < 30; ++i) Step();  // the forms fade in
    GameStage::Draw();
  }
  // Map 1's guide record replaced, its picture a grey one of w x h.
  void UseGuideMap(const recordwriter::GuideMapRecordOut& one, int w, int h) {
    Bitmap16* picture = CreateBitmap16(w, h, 0);
    dir_.Write("Data/minimap/.keep", "");
    ASSERT_TRUE(SaveJpegPicture(picture, (dir_.path() + "/Data/minimap/" + one.name + ".jpg").c_str(), 90));
    FreeBitmap16(picture);
    auto bytes = recordwriter::GuideMapFile(kGuideMapTag14, {one});
    dir_.Write("MiniMap/GuideMap.dat", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(GuideMap::Instance()->Load("MiniMap\\GuideMap.dat"));
  }
  BigMapMenu* big_ = nullptr;
  BigMapMenu* mini_ = nullptr;
};

TEST_F(BigMapTest, TheMapKeyShowsThePictureNpcsAndHeroAndAClickWalksThere) {
  Enter(1, 1200, 900);
  gamepeer::PlayerRecord figure;
  figure.id = kHeroId, figure.x = 1200, figure.y = 900;
  ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(figure)));
  Key(SDLK_m);
  ASSERT_TRUE(Open("bigmap"));
  ASSERT_NE(big_->entry, nullptr);
  EXPECT_EQ(big_->entry->name, "sample1");
  ASSERT_NE(big_->picture, nullptr);
  EXPECT_EQ(big_->picture->width, 192);
  EXPECT_EQ(big_->entry->width, 48 * 64) << "the entry takes the map's size";
  EXPECT_EQ(big_->visibleMarkers.size(), 3u) << "the NPCs; monster areas are listed only";
  EXPECT_EQ(big_->monsterList->items.size(), 3u) << "野狼, 山贼 and the boss 黑风寨主";
  EXPECT_STREQ(big_->npcList->items[0].name, "商人");
  EXPECT_STREQ(big_->npcList->items[0].text, "22,11");

  Draw();
  int sx, sy;
  OnBigMap(1408, 704, &sx, &sy);  // 商人: another NPC, green
  Rgb npc = Colour(screen_.At(sx, sy));
  EXPECT_TRUE(npc.g > 180 && npc.r < 100) << npc.r << "," << npc.g << "," << npc.b;
  OnBigMap(1200, 900, &sx, &sy);  // the hero, white to yellow
  Rgb hero = Colour(screen_.At(sx, sy));
  EXPECT_TRUE(hero.r > 200 && hero.g > 180) << hero.r << "," << hero.g << "," << hero.b;
  OnBigMap(200, 200, &sx, &sy);  // grass of the picture
  Rgb grass = Colour(screen_.At(sx, sy));
  EXPECT_TRUE(grass.g > 120 && grass.r < 110) << grass.r << "," << grass.g << "," << grass.b;

  // Hovering the NPC lists its name, title and the tile under the mouse.
  OnBigMap(1408, 704, &sx, &sy);
  desk_.Move(sx + 1, sy);
  Draw();
  EXPECT_NE(std::strstr(big_->hoverText, "商人"), nullptr);
  EXPECT_NE(std::strstr(big_->hoverText, "杂货商"), nullptr);
  EXPECT_NE(std::strstr(big_->hoverText, "坐标(22,11)"), nullptr) << big_->hoverText;

  // A click walks there: one straight leg from the hero's place.
  OnBigMap(1408, 1024, &sx, &sy);
  Click(sx, sy);
  gamepeer::Frame walk;
  ASSERT_TRUE(AwaitFrame(65, 4, 5000, &walk));
  gamepeer::MoveLeg leg;
  ASSERT_TRUE(gamepeer::ReadMoveLeg(walk, &leg));
  EXPECT_EQ(leg.running, 1);
  EXPECT_EQ(leg.fromX, 1200);
  EXPECT_EQ(leg.fromY, 900);
  EXPECT_EQ(leg.toX, 1416) << "the middle of its 16-pixel column";
  EXPECT_EQ(leg.toY, 1024);
  EXPECT_EQ(g_character->autoMoveTarget[0], 1408);

  // With Shift the click puts a link to the point into the chat input instead.
  desk_.Key(SDLK_LSHIFT, true);
  Step();
  OnBigMap(640, 320, &sx, &sy);
  Click(sx, sy);
  desk_.Key(SDLK_LSHIFT, false);
  Step();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(65, 4).size(), 1u) << "no walk";
  ASSERT_TRUE(Open("Chat1"));
  Component* input = ui_->GetForm("Chat1")->GetComponent("chatArea");
  EXPECT_EQ(ui_->focusedEdit, input);
  EXPECT_NE(std::strstr(input->editBuffer, "[sample1(10,5)]"), nullptr);
  EXPECT_NE(std::strstr(input->editBuffer, "3_1_640_320"), nullptr) << "the link's data";

  // A blocked point (the lake) walks nowhere.
  desk_.Key(SDLK_LSHIFT, false);
  OnBigMap(2900, 2200, &sx, &sy);
  Click(sx, sy);
  EXPECT_EQ(LastText(), "目的地有障碍,无法移动");
  // So does any click while following another player.
  g_character->guidedMove = 1;
  OnBigMap(640, 320, &sx, &sy);
  Click(sx, sy);
  EXPECT_EQ(LastText(), "当前不可自动寻路");
  g_character->guidedMove = 0;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(65, 4).size(), 1u);

  // The list's "go" button walks to the chosen NPC.
  ClickComponent("bigmap", "npcdown");
  ClickComponent("bigmap", "npcname2");  // 卫兵 at (1600, 1000)
  EXPECT_EQ(big_->npcList->selected, 1);
  ClickComponent("bigmap", "btgo");
  ASSERT_TRUE(FrameUntil([&] { return Sent(65, 4).size() >= 2; }, 20000));
  ASSERT_TRUE(gamepeer::ReadMoveLeg(Sent(65, 4).back(), &leg));
  EXPECT_EQ(leg.toX, 1608);
  EXPECT_EQ(leg.toY, 1000);

  // The key again closes it.
  Key(SDLK_m);
  EXPECT_FALSE(Open("bigmap"));
}

TEST_F(BigMapTest, NarrowPicturesAreCentredOnTheBigMapAndStickLeftOnTheMiniMap) {
  // Map 2's picture (80 x 60) is narrower than both views.
  Enter(2, 640, 480);
  Step();
  EXPECT_EQ(mini_->entry->name, "sample2");
  EXPECT_EQ(mini_->scrollX, 80 - 140) << "left edge, negative";
  EXPECT_EQ(mini_->scrollY, 60 - 140);
  Key(SDLK_m);
  EXPECT_FALSE(Open("bigmap")) << "map 2 is on the hide list";
  EXPECT_EQ(LastText(), "该地图不允许打开大地图!");

  // From map 1 the world map shows map 2's picture on the big map.
  BaseRecord();
  Enter(1, 1200, 900);
  Key(SDLK_m);
  ASSERT_TRUE(Open("bigmap"));
  ClickComponent("bigmap", "worldmap");
  EXPECT_TRUE(Open("worldmap"));
  EXPECT_FALSE(Open("bigmap"));
  ClickComponent("worldmap", "2");
  ASSERT_TRUE(Open("bigmap"));
  EXPECT_FALSE(Open("worldmap"));
  ASSERT_NE(WorldMapMenu::Instance()->preview, nullptr);
  EXPECT_EQ(big_->entry->name, "sample2");
  EXPECT_EQ(big_->scrollX, (80 - kBigViewW) / 2) << "centred";
  EXPECT_EQ(big_->scrollY, (60 - kBigViewH) / 2);
  EXPECT_STREQ(big_->npcList->items[0].name, "铁匠");
  // Zooming out is refused: the picture would be narrower still.
  ClickComponent("bigmap", "small");
  EXPECT_EQ(big_->zoom, 4);

  // Only the own country's variant shows (country 1).
  Form* world = ui_->GetForm("worldmap");
  EXPECT_TRUE(world->GetComponent("1-1")->visible);
  EXPECT_FALSE(world->GetComponent("1-2")->visible);
  EXPECT_FALSE(world->GetComponent("map1")->enabled);
  // "close" reopens the big map; the map key with the world map open closes both.
  ClickComponent("bigmap", "worldmap");
  ClickComponent("worldmap", "close");
  EXPECT_TRUE(Open("bigmap"));
  ClickComponent("bigmap", "worldmap");
  Key(SDLK_m);
  EXPECT_FALSE(Open("bigmap"));
  EXPECT_FALSE(Open("worldmap"));
  EXPECT_EQ(big_->entry->name, "sample1") << "synced back to the current map";
  EXPECT_EQ(WorldMapMenu::Instance()->preview, nullptr);
}

TEST_F(BigMapTest, ZoomingOutStopsAtTheViewAndZoomingInKeepsTheOffset) {
  // A picture larger than the view: 480 x 400 at zoom 4.
  recordwriter::GuideMapRecordOut one;
  one.mapId = 1, one.name = "wide";
  UseGuideMap(one, 480, 400);
  Enter(1, 0, 0);
  Key(SDLK_m);
  ASSERT_NE(big_->picture, nullptr);
  ASSERT_EQ(big_->picture->width, 480);
  struct Case {
    const char* button;
    int zoom, scrollX, scrollY;
  } cases[] = {
      {"small", 3, 0, 40},   // from the far corner (120, 140): the corner follows the smaller picture
      {"small", 3, 0, 40},   // 240 wide would not fill the 360-wide view: refused
      {"big", 4, 0, 40},     // the offset stays
      {"big", 4, 0, 40},     // no further than 4
  };
  big_->SetScroll(1000, 1000);
  EXPECT_EQ(big_->scrollX, 480 - kBigViewW);
  EXPECT_EQ(big_->scrollY, 400 - kBigViewH);
  for (const Case& c : cases) {
    ClickComponent("bigmap", c.button);
    EXPECT_EQ(big_->zoom, c.zoom) << c.button;
    EXPECT_EQ(big_->scrollX, c.scrollX) << c.button;
    EXPECT_EQ(big_->scrollY, c.scrollY) << c.button;
  }
  // Right-dragging moves the picture with the mouse until the button is let go.
  const int x0 = kBigMapX + kBigViewX + 100, y0 = kBigMapY + kBigViewY + 100;
  desk_.Move(x0, y0);
  Step();
  desk_.Button(x0, y0, true, SDL_BUTTON_RIGHT);
  Step();
  desk_.Move(x0 - 30, y0 - 20);
  Step();
  Step();
  EXPECT_EQ(big_->scrollX, 30);
  EXPECT_EQ(big_->scrollY, 60);
  desk_.Button(x0 - 30, y0 - 20, false, SDL_BUTTON_RIGHT);
  Step();
  desk_.Move(x0, y0);
  Step();
  Step();
  EXPECT_EQ(big_->scrollX, 30) << "the drag ended";
  EXPECT_FALSE(big_->dragging);
}

TEST_F(BigMapTest, OnlyLiveMonstersTheirKindsOwnPetsAndMarkedNpcsGetMarkers) {
  Enter(1, 1200, 900);
  Key(SDLK_m);
  // Distinct frames per icon kind: monster red, boss orange, resource yellow, pet blue.
  MapObjIconList* icons = MapObjIconList::Instance();
  icons->icons[4] = 0, icons->icons[5] = 1, icons->icons[7] = 2, icons->icons[3] = 9;
  icons->icons[8] = 3, icons->icons[10] = 6;
  Map* map = g_character->map;
  struct Case {
    int kind, subKind, state;
    uint32_t id;
    int icon;  // frame colour expected, -1 none
  } cases[] = {
      {2, 0, 0, 901, 0},  {2, 3, 0, 902, 1},  {2, 7, 0, 903, 2},   {2, 0, 5, 904, -1},
      {2, 9, 0, 905, -1}, {2, 13, 0, 906, -1}, {2, 20, 0, 907, -1},
      {3, 0, 0, (1u << 24) | testsupport::GameHarness::kHeroId, 9}, {3, 0, 0, (1u << 24) | 99, -1},
  };
  const Rgb frames[10] = {{230, 40, 40}, {240, 140, 30}, {250, 230, 40}, {40, 230, 230}, {}, {}, {40, 220, 60}, {}, {}, {60, 110, 250}};
  int n = 0;
  for (const Case& c : cases) {
    int x = 320 + 160 * (n % 8), y = 320 + 320 * (n / 8);
    ++n;
    MapObj_Mob* o = c.kind == 2 ? Map::CreateMonster(map, c.id, 0, c.state, x, y) : Map::CreatePet(map, c.id, 0);
    ASSERT_NE(o, nullptr);
    o->SetPosition(x, y);
    o->m_walkX = o->m_targetX = x, o->m_walkY = o->m_targetY = y;
    o->m_subKind = static_cast<uint8_t>(c.subKind);
    if (c.kind == 2) o->SetState(c.state);
  }
  Draw();
  n = 0;
  for (const Case& c : cases) {
    int x = 320 + 160 * (n % 8), y = 320 + 320 * (n / 8);
    ++n;
    int sx, sy;
    OnBigMap(x, y, &sx, &sy);
    Rgb p = Colour(screen_.At(sx, sy));
    if (c.icon < 0) {
      EXPECT_TRUE(p.g > 120 && p.r < 110) << "no marker for " << c.id << ": " << p.r << "," << p.g << "," << p.b;
    } else {
      Rgb want = frames[c.icon];
      EXPECT_TRUE(std::abs(p.r - want.r) < 24 && std::abs(p.g - want.g) < 24 && std::abs(p.b - want.b) < 24)
          << c.id << ": " << p.r << "," << p.g << "," << p.b;
    }
  }

  // A guide NPC whose live NPC has quest mark 4 shows icon 8 even when other NPCs are hidden.
  big_->showOtherNpcs = 0;
  g_markedNpc = Map::CreateNpc(map, 5000, 0);
  GuideNpcAccess::findByName = [](Map*, const char* name) {
    return std::strcmp(name, "商人") == 0 ? g_markedNpc : nullptr;
  };
  GuideNpcAccess::questMark = [](const MapObj* o) { return o == g_markedNpc ? 4 : 0; };
  Draw();
  int sx, sy;
  OnBigMap(1408, 704, &sx, &sy);
  Rgb marked = Colour(screen_.At(sx, sy));
  EXPECT_TRUE(marked.b > 180 && marked.g > 180 && marked.r < 100) << marked.r << "," << marked.g << "," << marked.b;
  OnBigMap(1600, 1000, &sx, &sy);  // 卫兵 has no live NPC: hidden
  Rgb hidden = Colour(screen_.At(sx, sy));
  EXPECT_TRUE(hidden.g > 120 && hidden.r < 110) << hidden.r << "," << hidden.g << "," << hidden.b;
  GuideNpcAccess::findByName = [](Map*, const char*) -> MapObj* { return nullptr; };
  GuideNpcAccess::questMark = [](const MapObj*) { return 0; };
}

TEST_F(BigMapTest, TheHoverTextIsBoundedAndTheMiniMapFollowsTheHero) {
  // Sixty NPCs on one point: their names and titles make far more than 1023 bytes.
  recordwriter::GuideMapRecordOut one;
  one.mapId = 1, one.name = "crowd";
  for (int i = 0; i < 60; ++i)
    one.markers.push_back({10001 + i, 0, 1408, 704, 0, "名字很长的商人" + std::to_string(i), "称号很长很长很长"});
  UseGuideMap(one, 192, 144);
  Enter(1, 1200, 900);
  Key(SDLK_m);
  int vx, vy;
  big_->MapToView(1408, 704, &vx, &vy);
  desk_.Move(kBigMapX + kBigViewX + vx, kBigMapY + kBigViewY + vy);
  Draw();
  EXPECT_EQ(std::strlen(big_->hoverText), 1023u);
  EXPECT_NE(std::strstr(big_->hoverText, "名字很长的商人0"), nullptr);

  // The mini-map shows the hero at its centre and follows the hero.
  mini_->MapToView(1200, 900, &vx, &vy);
  EXPECT_EQ(vx, 70);
  Enter(1, 2000, 1200);
  mini_->MapToView(2000, 1200, &vx, &vy);
  EXPECT_EQ(vx, 125 - 52) << "the picture's right edge (192 - 140) stops the view";
  EXPECT_EQ(mini_->scrollX, 192 - 140);
  Draw();
  Rgb hero = Colour(screen_.At(kMiniMapX + 5 + vx, kMiniMapY + 5 + vy));
  EXPECT_TRUE(hero.r > 200 && hero.g > 180) << hero.r << "," << hero.g << "," << hero.b;
}

TEST_F(BigMapTest, ASearchResultNamesTheMapFromTheGuideMap) {
  ASSERT_TRUE(Deliver(64, 123, gamepeer::SearchResult(0, 2, 5, 6, "target")));
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_NE(std::strstr(MsgBox::Current()->text(), "sample2(5,6)"), nullptr) << MsgBox::Current()->text();
  ClickBox("queding");
  ASSERT_TRUE(Deliver(64, 123, gamepeer::SearchResult(0, 9, 5, 6, "target")));
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_NE(std::strstr(MsgBox::Current()->text(), "未知地图"), nullptr) << "map 9 is not listed";
  ClickBox("queding");
  // Line -1: nothing found, and the box saying so stays on show.
  ASSERT_TRUE(Deliver(64, 123, gamepeer::SearchResult(-1, 0, 0, 0, "")));
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "未查到目标：您所查找的目标暂时无法查询");
  EXPECT_STREQ(MsgBox::Current()->title(), "查找目标");
}

}  // namespace

namespace {

// A chat line sent with Enter gives the keyboard back: the Enter's release
// does not open the input again, so the map key opens the map instead of
// typing "m" into the chat. Twice, so a release left over from the first
// line would show.
TEST_F(BigMapTest, AfterAChatLineIsSentTheMapKeyOpensTheMap) {
  Enter(1, 1200, 900);
  Component* input = ui_->GetForm("Chat1")->GetComponent("chatArea");
  for (const char* line : {"hi", "again"}) {
    SCOPED_TRACE(line);
    Key(SDLK_RETURN);
    ASSERT_EQ(ui_->focusedEdit, input) << "Enter opens the chat input";
    desk_.Type(line);
    Step();
    const size_t sent = Sent(68, 1).size();
    Key(SDLK_RETURN);
    ASSERT_TRUE(FrameUntil([&] { return Sent(68, 1).size() > sent; }));
    EXPECT_EQ(ui_->focusedEdit, nullptr);
    EXPECT_FALSE(Open("Chat1")) << "the input forms close with the line";

    Key(SDLK_m);
    EXPECT_TRUE(Open("bigmap"));
    EXPECT_EQ(std::strchr(input->editBuffer, 'm'), nullptr);
    Key(SDLK_m);
    EXPECT_FALSE(Open("bigmap"));
  }
}

}  // namespace

namespace {

// The safe-lock key toggles its window: X opens it, X again closes it.
TEST_F(BigMapTest, TheSafeLockKeyOpensAndClosesItsWindow) {
  Enter(1, 1200, 900);
  ASSERT_NE(ui_->GetForm("anquansuo"), nullptr);
  for (int round = 0; round < 2; ++round) {
    Key(SDLK_x);
    EXPECT_TRUE(Open("anquansuo")) << "round " << round;
    Key(SDLK_x);
    EXPECT_FALSE(Open("anquansuo")) << "round " << round;
  }
}

}  // namespace
