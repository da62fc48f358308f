// The intro video and the Flash host: no engine exists for them on this
// desktop, so they report that they are not available.
#pragma once

namespace plat { class Window; }

class VideoPlayer {
 public:
  int CreateGraph();  // negative: not available
  int Open(const char* file, bool loop);
  int AttachWindow(plat::Window* window);
  void SetNotifyWindow();
  void Play();
  bool IsPlaying() const { return false; }
  void Stop();
  void ReleaseAll();
};
void HookVideoWndProc(plat::Window* window, bool on);
void SetVideoSkippable(bool flag);

namespace FlashPlayerWindow {
bool Create(plat::Window* window);  // false: not available
void Destroy();
void CloseMovie();
bool IsMovieOpen();
}  // namespace FlashPlayerWindow
