// Cut-scenes: a scrolling stage of up to 50 animated actors whose action
// files can script the scene through frame events (move, scroll the stage,
// spawn actors, play sounds, loop, end). Scripts drive stages through the
// module "SprCartoonStageModule" and the methods bound on both classes.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/render/ActionSprite.h"
#include "client/src/ui/ScriptState.h"

class CSprCartoonStage;

class CSprCartoonActor : public ActionSprite {
 public:
  CSprCartoonActor(const char* spriteFile, const char* actionFile, CSprCartoonStage* stage, float zoom);
  ~CSprCartoonActor();

  // Scroll step, move step, then the clip; false once the clip is over.
  bool Update();
  void Draw(int stageX, int stageY);
  void OnFrameEvent(const char* text);

  ScriptBinding binding;
  int x = 0, y = 0;
  int width = 0, height = 0;  // the largest frame times the zoom, at construction
  int alpha = 255;
  int mirror = 0;
  CSprCartoonStage* stage = nullptr;
  int scrollPeriod = 0;  // 0: no scrolling
  bool scrollLeft = false;
  int moveDistance = 0, moveDuration = 0, moveDirection = 0;
  uint32_t moveStart = 0;
  int moved = 0;
  uint32_t lastUpdate = 0;
  uint32_t updateCount = 0;
  float zoom = 1.0f;
  int loopCounter = 0;
  int scrollMark = 0;
};

class CSprCartoonStage {
 public:
  static constexpr int kMaxActors = 50;
  CSprCartoonStage();
  ~CSprCartoonStage();
  CSprCartoonStage(const CSprCartoonStage&) = delete;
  CSprCartoonStage& operator=(const CSprCartoonStage&) = delete;

  // Null on a full stage. The first actor gives the stage its size.
  CSprCartoonActor* addActor(const char* spriteFile, const char* actionFile, int x, int y, float zoom);
  void update();
  void draw() { draw_pos(x, y); }
  void draw_pos(int atX, int atY);
  void clear();
  void setPos(int newX, int newY) {
    x = newX;
    y = newY;
  }
  int ActorCount() const { return static_cast<int>(actors_.size()); }
  CSprCartoonActor* Actor(int i) const { return actors_[static_cast<size_t>(i)]; }

  ScriptBinding binding;
  int x = 0, y = 0;
  int width = 0, height = 0;

 private:
  std::vector<CSprCartoonActor*> actors_;
};

// Whether a pointer a script holds is still a live actor or stage.
bool IsLiveCartoonObject(const void* object);
// The classes "CSprCartoonActor" and "CSprCartoonStage" in a new state.
void RegisterCartoonClasses(ScriptState* state);
