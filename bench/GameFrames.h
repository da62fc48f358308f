// In-game frames for the benchmarks: an entered map shows its splash, then
// its reveal, until the stage's steps end them, as the game's frames do; a
// benchmark that only draws would measure the splash. PassMapSplash runs the
// steps that end them (a frame every 10 ms, at most 10 s), then
// MapAndHudDrawn checks that a game frame shows the map with something over
// it (the HUD), against the map drawn alone.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "client/src/app/GameStage.h"
#include "client/src/app/StageTransition.h"
#include "client/src/core/AppState.h"
#include "client/src/map/map.h"
#include "client/src/render/Bitmap16.h"

inline bool PassMapSplash() {
  for (int i = 0; i < 1000 && (LoadingSplash::Shown() || g_stageTransition); ++i) {
    LoadingSplash::Update();
    UpdateStageTransition();
    GameStage::Draw();
    usleep(10000);
  }
  if (LoadingSplash::Shown() || g_stageTransition) {
    std::fprintf(stderr, "the map's splash or reveal did not end\n");
    return false;
  }
  return true;
}

// The back buffer's pixels.
inline std::vector<uint16_t> BackBufferPixels() {
  std::vector<uint16_t> px;
  Bitmap16* b = g_backBuffer;
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) px.push_back(b->rows[y][x]);
  return px;
}

// A game frame against the map alone (drawn through its own caches): most of
// the frame is the map's (at least a third of its pixels the same), and the
// HUD covers some of it (at least 2 % differ). A splash or a reveal would
// share next to nothing with the map.
inline bool MapAndHudDrawn(Bitmap16* tileCache, Bitmap16** frameCache) {
  Map* map = GameStage::CurrentMap();
  if (!map || LoadingSplash::Shown() || g_stageTransition) return false;
  map->AddStaticDirtyRectScreen(0, 0, g_screenWidth, g_screenHeight);
  map->Draw(tileCache, frameCache);
  map->DrawInfo();
  const std::vector<uint16_t> alone = BackBufferPixels();
  GameStage::Draw();
  const std::vector<uint16_t> frame = BackBufferPixels();
  size_t same = 0;
  for (size_t i = 0; i < frame.size(); ++i) same += frame[i] == alone[i];
  const double share = frame.empty() ? 0 : static_cast<double>(same) / frame.size();
  std::fprintf(stderr, "game frame: %.0f %% of its pixels are the map's alone\n", 100 * share);
  if (share < 1.0 / 3 || share > 0.98) {
    std::fprintf(stderr, "the game frame does not show the map under the HUD\n");
    return false;
  }
  return true;
}
