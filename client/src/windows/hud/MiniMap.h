// The mini-map panel, the top-right corner of the HUD (form "map"): the
// region the player stands in with the tile position, the region's music,
// the big-map button, the forum link, the auction buttons and the collapse
// buttons that hide the map and move the buttons below it up. The map
// picture itself is the map windows' mini view.
#pragma once
#include <cstddef>
#include <string>

class BigMapMenu;
class Map;
struct Component;
struct ComponentEvent;
struct Form;

class MiniMap {
 public:
  static MiniMap* Create();
  static void Destroy(MiniMap* panel);
  static MiniMap* Current();  // the HUD's panel, null outside the game

  // A region change (the character's messages and the game stage).
  static void SetRegion(int region);
  void ChangeRegion(int region);
  void OnMapChanged(Map* map);
  void Show(bool show);
  void SetExpanded(bool expanded);
  void ToggleRankButtons();

  // The track a region's music text names: the part after the last '\',
  // with ".mp3" appended unless it already ends in ".mp3" (any case).
  static std::string RegionTrackName(const char* music);

  Form* form = nullptr;
  Component* regionText = nullptr;
  int region = 0;
  std::string music;  // the track the region change last asked the music player for
  std::string forumAddress;  // empty when "servers.cfg" gave none
  bool forumRead = false;
  bool expanded = true;

  static void DrawRegionText(Component* c, int formX, int formY, int alpha, void* user);
  static void OpenBbs(ComponentEvent* e, void* user);
  static void OnBigMapClick(ComponentEvent* e, void* user);
  static void OnCollapse(ComponentEvent* e, void* user);
  static void OnExpand(ComponentEvent* e, void* user);
  // "pai": the auction's bid page, its news seen; "paimaihang": the auction house.
  static void OnAuctionPress(ComponentEvent* e, void* user);
  static void OnAuctionHousePress(ComponentEvent* e, void* user);
  // "pai" blinks while the auction has news.
  static void DrawAuctionBlink(Component* c, int formX, int formY, int alpha, void* user);

 private:
  void PlayRegionMusic(const char* music);
  Map* ViewMap() const;
};
