/*
 * Drives three map views from the character's state: the big map, the world map and a mini view
 * owned here. Create must run before the views can follow anything; Update then compares each view
 * with the character's map or country and reloads only on a difference.
 */
#include "client/src/map/MapWindows.h"

#include "client/src/core/InputDevice.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/ui/interface.h"

namespace {
BigMapMenu* g_miniView = nullptr;
}  // namespace

namespace MapWindows {

void Create() {
  if (GuideMap* guide = GuideMap::Instance()) guide->RebuildNameLists();
  BigMapMenu::Create();
  WorldMapMenu::Create();
  // A second Create keeps the existing mini view and merely reopens its form if it was closed.
  if (!g_miniView) g_miniView = BigMapMenu::CreateMiniView("map", "view", "add", "minus", false);
  if (g_miniView && g_miniView->form && !g_miniView->form->open) g_miniView->form->Open(true);
}

void Update() {
  Map* current = g_character ? g_character->map : nullptr;
  if (BigMapMenu* big = BigMapMenu::Instance()) {
    // A map change closes the big map; it shows the new map when opened again.
    if (big->map && !big->LiveMap()) {
      // The form closes before the sync, so the switch to the new map is not seen in an open
      // window.
      if (big->form && big->form->open) big->form->Close(true);
      big->SyncToPlayer();
    } else if (!big->map && current) {
      big->SyncToPlayer();
    }
    int x = 0, y = 0;
    GetInputMousePos(g_mouseDevice, &x, &y);
    BigMapMenu::UpdateNpcSearch(x, y);
  }
  WorldMapMenu* world = WorldMapMenu::Instance();
  if (world && g_character && world->shownCountry != g_character->country) world->ShowCountry(g_character->country);
  if (g_miniView && current) {
    // The map is loaded only when it changes, while the centring follows the hero on each call.
    if (g_miniView->map != current) g_miniView->ShowMap(current);
    g_miniView->CenterOn(g_character->x, g_character->y);
  }
}

void DrawTips() {
  BigMapMenu* big = BigMapMenu::Instance();
  if (big && big->form && big->form->open) big->DrawHoverTip(0);
  if (g_miniView && g_miniView->form && g_miniView->form->open) g_miniView->DrawHoverTip(1);
}

void Destroy() {
  WorldMapMenu::Destroy();
  BigMapMenu::Destroy(BigMapMenu::Instance());
  BigMapMenu::Destroy(g_miniView);
  // Cleared so that Update and DrawTips skip the view and a later Create builds a new one.
  g_miniView = nullptr;
}

BigMapMenu* MiniView() { return g_miniView; }

}  // namespace MapWindows
