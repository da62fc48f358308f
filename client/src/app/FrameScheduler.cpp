/*
 * Drives the main loop: RunFrame makes one pass in the current mode, adding elapsed time to
 * accumulators and running a step when an interval is full. Mode 3 updates and draws together,
 * while mode 2 gives drawing its own, longer interval for slow machines. The two modes hand over
 * to each other by the measured update rate. A false result from LogicTick passes up through
 * RunFrame and means no stage was updated, either on quitting or for lack of a usable stage.
 */
#include "client/src/app/FrameScheduler.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/core/Stage.h"
#include "client/src/app/Console.h"
#include "client/src/app/logo.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Display.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "platform/sys/clock.h"
#include "platform/sys/frametime.h"
#include "platform/window/window.h"

FrameScheduler g_frameScheduler;
bool g_inGame = false;

namespace {

// pending is cleared before Exit and Init run, so a switch that either of them requests stays
// pending for the next tick. A stage without Init counts as started; a null next stage counts as
// failure.
bool SwitchStage() {
  StageSwitch& s = g_stageSwitch;
  s.pending = false;
  if (s.current && s.current->Exit) s.current->Exit();
  s.current = s.next;
  if (!s.current) return false;
  return s.current->Init ? s.current->Init(s.nextParameter) : true;
}

// Sleeps until the next step is due or a message arrives, whichever comes
// first. Inside a host window the host's own loop must keep running, so the
// wait stays at 1 ms there.
void WaitForStep(uint32_t dueInMs) {
  if (dueInMs == 0) return;
  if (g_window.parent) dueInMs = 1;
  plat::WaitMessage(dueInMs);
}

// The buffer must hold at least 1024 bytes. Text that doesn't fit is cut off.
void Append(char* status, const char* format, uint32_t value) {
  size_t used = std::strlen(status);
  std::snprintf(status + used, 1024 - used, format, value);
}

}  // namespace

void RateMeter::Tick(uint32_t now) {
  ++count;
  // The signed difference stays right when the millisecond clock wraps. With a period of 1000, 21
  // ticks in 1050 ms give a rate of 20.
  if (static_cast<int32_t>(now - lastTime) > static_cast<int32_t>(period)) {
    rate = static_cast<int>(static_cast<uint32_t>(count) * 1000u / (now - lastTime));
    lastTime = now;
    count = 0;
  }
}

bool LogicTick() {
  StageSwitch& s = g_stageSwitch;
  // Quitting comes before a pending switch, so no new stage is started on the way out. The flag is
  // cleared and the current stage gets its Exit.
  if (s.quit) {
    s.quit = false;
    if (s.current) {
      if (s.current->Exit) s.current->Exit();
      s.current = nullptr;
    }
    return false;
  }
  if (s.pending && !SwitchStage()) {
    g_frameScheduler.Reset();
    return false;
  }
  if (!s.current) return false;
  plat::FrameTimeScope frame;  // the step's animations read the clock once
  if (s.current->Update) s.current->Update();
  return true;
}

void RenderTick() {
  if (!g_window.active || g_flashPlayerWindow.IsMovieOpen()) return;
  plat::FrameTimeScope frame;  // the drawing's animations read the clock once
  if (g_stageSwitch.current && g_stageSwitch.current->Draw) g_stageSwitch.current->Draw();
  Console::Draw();
  // The cursor is drawn into the picture itself, so what lay beneath is saved first and put back
  // after Present.
  SaveCursorBackground();
  DrawCursor();
  Present();
  RestoreCursorBackground();
  // The line whole-program runs wait for: the window shows the game and the
  // start-up loading is over, so the client answers a close.
  static bool s_firstFramePresented = false;
  if (!s_firstFramePresented && !LoaderThreadRunning()) {
    s_firstFramePresented = true;
    LogFile::Printf(g_systemLog, "%s", "first frame presented.");
  }
}

void FrameScheduler::Advance(uint32_t now) {
  uint32_t step = now - lastTime;
  lastTime = now;
  windowTime += step;
  renderAccumulator += step;
  logicAccumulator += step;
  Append(status, " %d ms", step);
  // The status still holds the text of the previous pass, so a slow step is logged together with
  // what that pass did.
  if (step > 50) LogFile::Printf(g_systemLog, "%s", status);
}

void FrameScheduler::AdaptMode3() {
  if (logicTarget != g_frameTime) {
    logicTarget = renderTarget = g_frameTime;
    logicInterval = renderInterval = g_frameTime;
  }
  if (windowTime > 10000) {
    // Checked once every 10 seconds of accumulated time. A rate of 1 to 10 updates a second
    // switches to mode 2 with drawing every 100 ms; a rate of 0 changes nothing.
    if (g_logicRate >= 1 && g_logicRate <= 10) {
      g_updateMode = 2;
      renderTarget = renderInterval = 100;
    }
    windowTime = 0;
    windowUpdates = 0;
  }
}

// Judges about one second at a time, with updates due every 50 ms. Up to 9 updates lengthen the
// drawing interval by 5 ms, 10 to 14 shorten it by 5, and 15 or more return to mode 3. The
// interval stays at 100 or above: from 100, a good second gives 95, which is raised to 100 again.
void FrameScheduler::AdaptMode2() {
  if (windowTime <= 1000) return;
  logicTarget = logicInterval = 50;
  if (windowUpdates <= 9) {
    if (renderTarget < 500) renderTarget += 5;
  } else if (windowUpdates <= 14) {
    if (renderTarget >= 100) renderTarget -= 5;
  } else {
    g_updateMode = 3;
  }
  if (renderTarget < 100 || g_updateMode == 3) renderTarget = 100;
  windowTime = 0;
  windowUpdates = 0;
  renderInterval = renderTarget;
}

bool FrameScheduler::RunMode3() {
  uint32_t start = plat::TimeGetTime();
  Advance(start);
  AdaptMode3();
  bool ran = false;
  if (logicAccumulator >= logicInterval) {
    std::snprintf(status, sizeof status, "更新方式3：%04d 更新", windowTime);
    if (!LogicTick()) return false;
    logicMeter.Tick(plat::TimeGetTime());
    g_logicRate = logicMeter.rate;
    ++windowUpdates;
    std::strncat(status, " 绘制 ", sizeof status - std::strlen(status) - 1);
    RenderTick();
    renderMeter.Tick(plat::TimeGetTime());
    g_renderRate = renderMeter.rate;
    ran = true;
  }
  // The remainder drops whole missed steps, so a delay is not followed by a burst of updates. With
  // an interval of 50, 130 ms gives one update and leaves 30. The intervals must not be 0.
  renderAccumulator %= renderInterval;
  logicAccumulator %= logicInterval;
  if (!ran) {
    std::snprintf(status, sizeof status, "更新方式3：%04d 休息", windowTime);
    WaitForStep(logicInterval - logicAccumulator);
    Append(status, "(%04d)", plat::TimeGetTime() - start);
  }
  return true;
}

bool FrameScheduler::RunMode2() {
  uint32_t start = plat::TimeGetTime();
  Advance(start);
  AdaptMode2();
  bool logic = false, render = false;
  if (logicAccumulator >= logicInterval) {
    std::snprintf(status, sizeof status, "更新方式2：%04d 更新      ", windowTime);
    if (!LogicTick()) return false;
    logicMeter.Tick(plat::TimeGetTime());
    g_logicRate = logicMeter.rate;
    ++windowUpdates;
    logic = true;
  }
  if (renderAccumulator >= renderInterval) {
    std::snprintf(status, sizeof status, logic ? "更新方式2：%04d 更新 绘制 " : "更新方式2：%04d 绘制      ",
                  windowTime);
    RenderTick();
    renderMeter.Tick(plat::TimeGetTime());
    g_renderRate = renderMeter.rate;
    render = true;
  }
  renderAccumulator %= renderInterval;
  logicAccumulator %= logicInterval;
  if (!logic && !render) {
    std::snprintf(status, sizeof status, "更新方式2：%04d 休息", windowTime);
    // Waits for whichever step is nearer: 20 of 50 ms passed for logic and 85 of 100 for drawing
    // gives min(30, 15) = 15 ms.
    uint32_t logicDue = logicInterval - logicAccumulator, renderDue = renderInterval - renderAccumulator;
    WaitForStep(logicDue < renderDue ? logicDue : renderDue);
    Append(status, "(%04d)", plat::TimeGetTime() - start);
  }
  return true;
}

void FrameScheduler::Reset() {
  windowTime = 0;
  logicMeter = RateMeter{};
  renderMeter = RateMeter{};
  lastTime = 0;
  status[0] = '\0';
  windowUpdates = 0;
  logicTarget = renderTarget = g_frameTime;
}

bool RunFrame() {
  return g_updateMode == 2 ? g_frameScheduler.RunMode2() : g_frameScheduler.RunMode3();
}

// Goes straight to the logo stage without the questions or countdown of RequestQuit.
void RequestTerminate() {
  static bool leaving = false;  // a second signal changes nothing
  if (leaving || g_stageSwitch.quit) return;
  leaving = true;
  RequestStage(&g_logoStage, 2);
}

void RequestQuit() {
  if (g_inGame) {
    // The player said yes to the close question: the in-game exit window
    // counts the leaving down (cancellable on its bar).
    ExitMenu::OpenConfirmed(0);
  } else if (LoaderThreadRunning()) {
    // During loading the request is only answered with a message. No stage change is queued, so
    // the player has to close again later.
    plat::MessageBox(g_window.window, "资料加载中", "提示", plat::MsgBoxButtons::kOk);
  } else {
    RequestStage(&g_logoStage, 2);
  }
}
