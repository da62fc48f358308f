// The game stage with a hero on map 1 and its items: the character's base
// record, the map change, the hero's figure and vitals, then the items of
// `Items()` (the sample world's by default) in one 73/1. The item templates
// are read from the sample run folder.
#pragma once
#include <vector>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ItemTemplate.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace testsupport {

class ItemStageHarness : public GameHarness {
 protected:
  virtual std::vector<gamepeer::WireItem> Items() { return gamepeer::WorldItems(); }

  void SetUp() override {
    GameHarness::SetUp();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    gamepeer::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = 12;
    ASSERT_TRUE(Deliver(64, 6, gamepeer::BaseRecordBody(r)));
    gamepeer::MapChange m;
    m.mapIndex = 1, m.x = 1200, m.y = 900;
    ASSERT_TRUE(Deliver(64, 18, gamepeer::MapChangeBody(m)));
    ASSERT_NE(GameStage::CurrentMap(), nullptr);
    // The hero stands on the map as the players' messages would put it there.
    hero_ = Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1);
    ASSERT_NE(hero_, nullptr);
    hero_->m_hp = 1000;
    ASSERT_TRUE(Deliver(64, 12, gamepeer::Vitals(kHeroId, 1000, 1000, 100, 100)));
    ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords(Items())));
    ASSERT_NE(g_character->hero, nullptr);
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  // Waits until the server has every frame the client sent so far (the
  // connection keeps their order: a marker sent now arrives last).
  bool FlushSent() {
    size_t marks = Sent(64, 101).size();
    g_character->SendScriptRequest("mark", "");
    return FrameUntil([&] { return Sent(64, 101).size() > marks; }, 20000);
  }
  // Clicks a component of a window shown in full, then runs a frame.
  void ClickOn(Form* f, const char* component) {
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(component);
    ASSERT_NE(c, nullptr) << component;
    desk_.Click(f->x + c->x + 4, f->y + c->y + 4);
    Frame();
  }

  MapObj_Player* hero_ = nullptr;
};

}  // namespace testsupport
