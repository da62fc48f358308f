#include "client/src/media/VideoPlayer.h"

int VideoPlayer::CreateGraph() { return -1; }
int VideoPlayer::Open(const char*, bool) { return -1; }
int VideoPlayer::AttachWindow(plat::Window*) { return -1; }
void VideoPlayer::SetNotifyWindow() {}
void VideoPlayer::Play() {}
void VideoPlayer::Stop() {}
void VideoPlayer::ReleaseAll() {}
void HookVideoWndProc(plat::Window*, bool) {}
void SetVideoSkippable(bool) {}

namespace FlashPlayerWindow {
bool Create(plat::Window*) { return false; }
void Destroy() {}
void CloseMovie() {}
bool IsMovieOpen() { return false; }
}  // namespace FlashPlayerWindow
