/*
 * Ties a sprite to the action player that picks its frames. Load fills both, Update moves the
 * player on, and the draw and hit calls ask CurrentFrame which frame to use. Until the sprite is
 * loaded, draws do nothing and hits miss.
 */
#include "client/src/render/ActionSprite.h"

#include "client/src/render/ActionPlayer.h"
#include "client/src/render/SpriteResource.h"

ActionSprite::ActionSprite(const char* spriteFile, const char* actionFile, const char* action, int tintMode) {
  Load(spriteFile, actionFile, action, tintMode);
}

ActionSprite::~ActionSprite() {
  FreeActionPlayer(player_);
  sprite_.Release();
}

// Overwrites player_ without freeing it, so Reset frees the old player first.
void ActionSprite::Load(const char* spriteFile, const char* actionFile, const char* action, int tintMode) {
  if (spriteFile && *spriteFile) sprite_.SetTintedName(spriteFile, 256, 256, 256, tintMode, false);
  if (actionFile && *actionFile) player_ = CreateActionPlayer(actionFile);
  if (player_ && action) player_->SetAction(action);
}

void ActionSprite::Reset(const char* spriteFile, const char* actionFile, const char* action, int tintMode) {
  FreeActionPlayer(player_);
  // Load leaves player_ alone when no action file is given, so the freed pointer must not stay
  // behind.
  player_ = nullptr;
  sprite_.Release();
  Load(spriteFile, actionFile, action, tintMode);
}

SpriteResource* ActionSprite::resource() const {
  SpriteResource* r = sprite_.Get();
  return r && r->IsLoaded() ? r : nullptr;
}

bool ActionSprite::Update() {
  if (!player_) return true;
  return player_->Update() != ActionPlayer::kFinished;
}

int ActionSprite::CurrentFrame() const {
  if (!player_) return 0;
  int frame = player_->frame;
  if (SpriteResource* r = resource()) {
    // A sprite with no frames gives last = -1, which the return line turns into 0.
    int last = r->GetFrameCount() - 1;
    if (frame > last) frame = last;
  }
  return frame < 0 ? 0 : frame;
}

bool ActionSprite::Draw(int x, int y, int alpha, int mirror, float zoom) {
  SpriteResource* r = resource();
  if (!r) return true;
  int frame = CurrentFrame();
  int width = 0, height = 0;
  r->GetFrameRect(frame, &width, &height);
  r->DrawFrameScaled(frame, x, y, static_cast<int>(width * zoom), static_cast<int>(height * zoom), alpha, mirror);
  return true;
}

bool ActionSprite::DrawFitHeight(int x, int y, int alpha, int mirror, int height) {
  SpriteResource* r = resource();
  if (!r) return true;
  int frame = CurrentFrame();
  int width0 = 0, height0 = 0;
  // Frame 0 sets the scale for the whole clip, so the size stays steady as frames change: with
  // frame 0 at 100 x 200 and height 50, the current frame is drawn 25 x 50.
  r->GetFrameRect(0, &width0, &height0);
  if (height >= height0) {
    r->DrawFrame(frame, x, y, 256, 0);
  } else if (height0 > 0) {
    r->DrawFrameScaled(frame, x, y, height * width0 / height0, height, alpha, mirror);
  }
  return true;
}

bool ActionSprite::HitTest(int x, int y, int pointX, int pointY) const {
  SpriteResource* r = resource();
  return r && r->HitTest(CurrentFrame(), x, y, pointX, pointY);
}

void ActionSprite::SetDefaultAction() {
  if (player_) player_->SetAction("action");
}

void ActionSprite::Restart() {
  if (player_) player_->Restart();
}
