// The map windows as the main HUD keeps them: the big map, the world map
// and the round mini-map panel (form "map" with its view "view" and the
// zoom buttons "add" and "minus"), which follows the character's map and
// the hero. The HUD makes them, steps them, draws their tooltips and frees
// them.
#pragma once

class BigMapMenu;

namespace MapWindows {
void Create();
// Per frame, after the messages: the views follow the character's map.
void Update();
// After the forms are drawn: the tooltip of the view under the mouse.
void DrawTips();
void Destroy();
BigMapMenu* MiniView();
}  // namespace MapWindows
