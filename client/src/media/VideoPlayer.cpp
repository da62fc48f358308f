/*
 * Drives one video through a backend graph and links it to the game window's messages. The usual
 * order is CreateGraph, Open, AttachWindow, SetNotifyWindow and Play; without a graph the calls do
 * nothing or return a fallback. Graph events reach VideoWndProc as posted messages carrying the
 * player's address, which is checked against the list of living players before use. A finished
 * video then plays again or is halted through kMsgVideoStop, the same message the Escape key leads
 * to.
 */
#include "client/src/media/VideoPlayer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/window/window.h"

namespace {

// Counted in GBK bytes, without the terminating zero.
constexpr size_t kMaxPath = 259;

bool g_skippable = false;
// The player named by the last notification; only players alive now count.
VideoPlayer* g_notified = nullptr;
// Filled by the constructor and emptied by the destructor, so it holds exactly the players that
// exist.
std::vector<VideoPlayer*> g_players;
plat::Window* g_hookedWindow = nullptr;
plat::WindowProcedure g_previous = nullptr;

bool IsAlive(const VideoPlayer* player) {
  return std::find(g_players.begin(), g_players.end(), player) != g_players.end();
}

// The calls in the braced list have all run, left to right, before this looks at their results; an
// early failure does not hold back the later ones.
int32_t FirstFailure(std::initializer_list<int32_t> results) {
  for (int32_t r : results)
    if (VideoFailed(r)) return r;
  return kVideoOk;
}

intptr_t CallPrevious(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (g_previous) return g_previous(window, message, wParam, lParam);
  return plat::DefaultWindowProc(window, message, wParam, lParam);
}

}  // namespace

VideoPlayer::VideoPlayer() { g_players.push_back(this); }

VideoPlayer::~VideoPlayer() {
  g_players.erase(std::remove(g_players.begin(), g_players.end(), this), g_players.end());
  if (g_notified == this) g_notified = nullptr;
}

int32_t VideoPlayer::CreateGraph() { return CreateVideoBackend(&graph_); }

int32_t VideoPlayer::Open(const char* path, bool loop) {
  if (!graph_) return kVideoNoObject;
  if (!path) return kVideoInvalidArgument;
  // The scan stops after 260 bytes, which is enough to tell that a path is too long without
  // reading further.
  const std::string_view gbk(path, strnlen(path, kMaxPath + 1));
  if (gbk.size() > kMaxPath) return kVideoInvalidArgument;
  const int32_t result = graph_->RenderFile(plat::text::GbkToUtf16(gbk));
  if (!VideoFailed(result)) loop_ = loop;
  return result;
}

int32_t VideoPlayer::AttachWindow(plat::Window* window) {
  if (!graph_) return kVideoNoObject;
  if (!window) return kVideoOk;
  // Remembered even if a call below fails, so that Stop still detaches the window.
  owner_ = window;
  int width = 0, height = 0;
  window->GetClientSize(&width, &height);
  return FirstFailure({graph_->SetOwner(window), graph_->SetWindowStyle(kVideoStyleChild | kVideoStyleClipSiblings),
                       graph_->SetWindowPosition(0, 0, width, height), graph_->SetVisible(true)});
}

int32_t VideoPlayer::SetNotifyWindow(plat::Window* window) {
  if (!graph_) return kVideoNoObject;
  // With a null window the owner is used, so AttachWindow has to come first in that case. The
  // player's own address is what VideoWndProc gets back as lParam.
  return graph_->SetNotifyWindow(window ? window : owner_, kMsgVideoNotify, reinterpret_cast<intptr_t>(this));
}

void VideoPlayer::Play() {
  if (!graph_) return;
  // Rewinding first lets the same call serve as the restart of a looping video.
  graph_->SetCurrentPosition(0);
  graph_->Run();
  playing_ = true;
}

int32_t VideoPlayer::Stop() {
  if (!graph_) return kVideoNoObject;
  const int32_t result = graph_->Stop();
  playing_ = false;
  if (owner_) {
    // Full screen is left while the owner is still attached, so the picture window gets its old
    // bounds back before it is hidden and released.
    if (fullScreen_) SetFullScreen(false);
    graph_->SetVisible(false);
    graph_->SetOwner(nullptr);
    owner_ = nullptr;
  }
  return result;
}

void VideoPlayer::ReleaseAll() {
  graph_.reset();
  playing_ = false;
}

// Unlike Stop, this leaves the picture window attached and visible, so Play can follow directly.
int32_t VideoPlayer::Halt() {
  playing_ = false;
  return graph_ ? graph_->Stop() : kVideoNoObject;
}

// Also true for a player that is not playing. If a position cannot be read the answer is false, so
// a failed query does not count as the end.
bool VideoPlayer::HasFinished() {
  if (!playing_ || !graph_) return true;
  int64_t current = 0, stop = 0;
  if (VideoFailed(graph_->GetCurrentPosition(&current)) || VideoFailed(graph_->GetStopPosition(&stop))) return false;
  if (current < stop) return false;
  playing_ = false;
  return true;
}

bool VideoPlayer::RestartIfFinished() {
  // Since HasFinished is true for an idle player, this also starts one that was never played or
  // was halted.
  if (!graph_ || !HasFinished()) return false;
  Play();
  return true;
}

int32_t VideoPlayer::SetRate(double rate) { return graph_ ? graph_->SetRate(rate) : kVideoNoObject; }

double VideoPlayer::GetRate() {
  double rate = 1.0;
  if (graph_) graph_->GetRate(&rate);
  return rate;
}

int32_t VideoPlayer::SetAudioVolume(int32_t volume) { return graph_ ? graph_->SetVolume(volume) : kVideoNoObject; }

int32_t VideoPlayer::GetAudioVolume() {
  // Stays at silence when there is no graph or the file has no sound.
  int32_t volume = -10000;
  if (graph_) graph_->GetVolume(&volume);
  return volume;
}

int32_t VideoPlayer::FitToOwner() {
  if (!graph_) return kVideoNoObject;
  // No owner means nothing to fit, which is reported as "false" and not as a failure.
  if (!owner_) return kVideoFalse;
  int width = 0, height = 0;
  owner_->GetClientSize(&width, &height);
  return FirstFailure(
      {graph_->SetWindowStyle(kVideoStyleChild | kVideoStyleClipChildren | kVideoStyleClipSiblings),
       graph_->SetWindowPosition(0, 0, width, height), graph_->SetVisible(true)});
}

int32_t VideoPlayer::SetFullScreen(bool on) {
  if (!graph_) return kVideoNoObject;
  if (on == fullScreen_) return kVideoFalse;
  const int32_t result = graph_->SetFullScreen(on);
  // Follows the graph only on success, so a failed switch can be tried again.
  if (!VideoFailed(result)) fullScreen_ = on;
  return result;
}

int32_t VideoPlayer::WaitForCompletion() {
  int32_t code = 0;
  if (!graph_) return 0;
  graph_->WaitForCompletion(&code);
  return code;
}

int32_t VideoPlayer::GrabFrame(std::vector<uint8_t>* image) {
  if (!graph_) return kVideoNoObject;
  // Paused so that the picture holds still during the copy. The graph is running afterwards,
  // whatever its state was before.
  graph_->Pause();
  const int32_t result = graph_->GetCurrentImage(image);
  graph_->Run();
  return result;
}

int32_t VideoPlayer::ShowWindow(bool visible) { return graph_ ? graph_->SetVisible(visible) : kVideoNoObject; }

bool VideoPlayer::DrainEvents() {
  if (!graph_) return false;
  bool ended = false;
  VideoEvent event;
  // Empties the queue even after an end is found. Other events, such as the one queued when a run
  // starts, are taken and ignored.
  while (graph_->GetEvent(&event)) {
    if (event.code == kVideoEventComplete || event.code == kVideoEventUserAbort) ended = true;
  }
  return ended;
}

intptr_t VideoWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case plat::kMsgKeyDown:
      // The key is consumed only while skipping is allowed; otherwise it goes on to the previous
      // procedure.
      if (wParam == plat::kVkEscape && g_skippable) {
        plat::PostMessage(window, kMsgVideoStop, 0, 0);
        return 0;
      }
      break;
    case kMsgVideoNotify: {
      // A notification may still be queued for a player already deleted.
      auto* player = reinterpret_cast<VideoPlayer*>(lParam);
      // The address is only compared here; it is not followed until the player is known to exist.
      if (!IsAlive(player)) return 0;
      // The event queued at the start of a run already brings a notification here, so Escape has a
      // player to halt long before the video ends.
      g_notified = player;
      if (player->DrainEvents()) {
        if (player->IsLooping())
          player->Play();
        else
          plat::PostMessage(window, kMsgVideoStop, 0, 0);
      }
      return 0;
    }
    case kMsgVideoStop:
      if (g_notified) g_notified->Halt();
      return 0;
    default:
      break;
  }
  return CallPrevious(window, message, wParam, lParam);
}

void HookVideoWndProc(plat::Window* window, bool on) {
  if (!window) return;
  if (on) {
    if (g_hookedWindow) return;  // installed once; a second call would chain to itself
    g_hookedWindow = window;
    g_previous = window->SetProcedure(VideoWndProc);
  } else {
    // Only the window that was hooked can be unhooked; for another one g_previous would be the
    // wrong procedure.
    if (g_hookedWindow != window) return;
    window->SetProcedure(g_previous);
    g_hookedWindow = nullptr;
    g_previous = nullptr;
    g_notified = nullptr;
  }
}

void SetVideoSkippable(bool flag) { g_skippable = flag; }
