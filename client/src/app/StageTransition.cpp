/*
 * Runs the two effects around entering a stage: a splash with wallpaper, bar and tip, and a reveal
 * that follows it. The splash counts as shown exactly while its picture is set, and its Update
 * hands over to the reveal when the time is up. The reveal is one shared object, stepped and drawn
 * from outside until it reports its end or is freed early.
 */
#include "client/src/app/StageTransition.h"

#include <algorithm>
#include <cstdlib>

#include "client/src/app/logo.h"
#include "client/src/core/AppState.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/render/ScreenTransition.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

ScreenTransition* g_stageTransition = nullptr;

void StartStageTransition() {
  if (g_stageTransition) return;
  static const int kKinds[5] = {7, 9, 10, 11, 12};
  // A second's worth of steps at the configured rate, but never more steps
  // than the running stage makes in a second: the login screen runs at 50
  // whatever the settings say, and a rate of thousands would hold the input
  // there for minutes.
  const int perSecond = static_cast<int>(1000 / std::max<uint32_t>(1, g_frameTime));
  const int steps = std::clamp(SystemConfig::Instance()->fps, 1, std::max(1, perSecond));
  g_stageTransition = CreateScreenTransition(nullptr, nullptr, kKinds[std::rand() % 5], steps);
}

void UpdateStageTransition() {
  if (!g_stageTransition) return;
  if (g_stageTransition->Update()) return;
  FreeStageTransition();
  DebugPrintf("stage transition over\n");
}

void DrawStageTransition() {
  if (g_stageTransition) g_stageTransition->Draw();
}

// Harmless when nothing runs. The pointer must become null here, since StartStageTransition
// refuses to start while it is set.
void FreeStageTransition() {
  if (!g_stageTransition) return;
  g_stageTransition->Destroy();
  g_stageTransition = nullptr;
}

namespace LoadingSplash {
namespace {
constexpr uint32_t kShowMs = 800;

Bitmap16* g_picture = nullptr;
uint32_t g_start = 0;
char* g_tip = nullptr;
LoadingBar* g_bar = nullptr;
}  // namespace

void Start() {
  static IniFile* const tips = IniFile::Open("data\\jumpmaptip.txt");  // opened on the first splash and kept
  // A splash still on show is taken down first, so its picture, bar and tip are not leaked and its
  // hold on the input is released.
  Free();
  char* wallpaper = PickWallpaper();
  if (tips && IniFile::SelectSection(tips, 0) && tips->entryCount > 0)
    if (const char* tip = IniFile::GetValueAt(tips, std::rand() % tips->entryCount, nullptr))
      g_tip = MemStrDup(tip);
  g_picture = LoadJpegPicture(wallpaper ? wallpaper : "title\\logo.jpg");
  MemFree(wallpaper);
  // Without a picture there is no splash to take the input back from.
  if (!g_picture) {
    Free();
    return;
  }
  g_bar = new LoadingBar();
  g_bar->sprite = LoadSprite("data\\logo_pic\\LoadingBar.spr", true);
  g_start = plat::TimeGetTime();
  SetInputBlocked(true);
}

void Free() {
  // The picture marks that Start blocked the input, so this test has to come before the pointer is
  // cleared. When Start fails to read a picture, only the tip is freed and the input is left
  // alone.
  if (g_picture) SetInputBlocked(false);
  FreeBitmap16(g_picture);
  g_picture = nullptr;
  if (g_bar) FreeSprite(g_bar->sprite);
  delete g_bar;
  g_bar = nullptr;
  MemFree(g_tip);
  g_tip = nullptr;
}

void Update() {
  if (!g_picture) return;
  const uint32_t elapsed = plat::TimeGetTime() - g_start;
  if (elapsed < kShowMs) {
    // 800 ms divided by 8 makes 100 percent: 400 ms shows 50, and 799 ms shows 99.
    g_bar->percent = static_cast<int>(elapsed / 8);
    return;
  }
  Free();
  StartStageTransition();
}

void Draw() {
  if (!g_picture) return;
  g_picture->DrawScaled(0, 0, g_screenWidth, g_screenHeight, 256, 0);
  g_bar->Draw(g_bar->percent, -1, -1);
  Font* font = g_middleFont;
  if (!g_tip || !font) return;
  // The font object is shared with other text, so its colours and outline are saved here and put
  // back after the tip is drawn.
  const uint16_t colour = font->color, edge = font->edgeColor;
  const uint8_t outline = font->outline;
  font->outline = 1;
  Font::SetColor(font, 227, 227, 0);
  const int width = MeasureTextWidth(font, "%s", g_tip);
  DrawText(font, (g_screenWidth - width) / 2, g_screenHeight - 140, width + 1, "%s", g_tip);
  font->color = colour;
  font->edgeColor = edge;
  font->outline = outline;
}

bool Shown() { return g_picture != nullptr; }
}  // namespace LoadingSplash
