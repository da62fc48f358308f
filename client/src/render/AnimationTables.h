// Table-driven avatar animation: actions (timed frames from action files,
// "action.ini"), animations (an action shown with an image, repeated and
// chained, "Animation.ini") and images (one or eight sprites, "image.ini");
// a player runs an animation, optionally while moving along a line.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Sprite;

struct AnimationFrame {
  int frame = 0;
  int duration = 0;  // ms at speed 100
  std::string event;
};

struct AnimationAction {
  std::vector<AnimationFrame> frames;
};

struct AnimationRecord {
  int actionId = 0;
  int avatarId = 0;
  int loopCount = 0;  // 0: without end
  int nextId = -1;    // -1: none
};

struct AnimationImage {
  bool eightDirections = false;
  int paletteIndex = 0;
  std::string names[8];
};

// The three tables: empty until loaded, alive from program start to exit.
class ActionTable {
 public:
  static ActionTable& Instance();
  bool Load(const char* file);  // "action.ini"
  const AnimationAction* Find(int id) const;
  std::map<int, AnimationAction> actions;
};

class AnimationTable {
 public:
  static AnimationTable& Instance();
  bool Load(const char* file);  // "Animation.ini"
  const AnimationRecord* Find(int id) const;
  std::map<int, AnimationRecord> animations;
};

class ImageTable {
 public:
  static ImageTable& Instance();
  bool Load(const char* file);  // "image.ini"
  const AnimationImage* Find(int id) const;
  std::map<int, AnimationImage> images;
};

struct AnimPoint {
  int x = 0, y = 0;
};

// Moves a point towards a target at a speed in pixels a second.
class AnimationMover {
 public:
  virtual ~AnimationMover() = default;
  virtual void Start(AnimPoint* position, AnimPoint* target, int speed, uint32_t now);
  // One step; true when the position has reached the target.
  virtual bool Step(uint32_t now);
  bool moving() const { return moving_; }

 private:
  AnimPoint* position_ = nullptr;
  AnimPoint* target_ = nullptr;
  int speed_ = 0;
  uint32_t start_ = 0;
  int64_t travelled_ = 0;
  bool moving_ = false;
  int64_t fx_ = 0, fy_ = 0;  // 24.8 fixed point
};

// Draws an image's sprite for a direction.
class AnimationDrawer {
 public:
  virtual ~AnimationDrawer();
  virtual void LoadImage(int imageId, int direction);
  virtual void Draw(int frame, int x, int y);
  int imageId() const { return imageId_; }
  int direction() const { return direction_; }

 private:
  int imageId_ = -1;
  int direction_ = -1;
  Sprite* sprite_ = nullptr;
};

class AnimationFactoryRegistry {
 public:
  using DrawerFactory = std::unique_ptr<AnimationDrawer> (*)();
  using MoverFactory = std::unique_ptr<AnimationMover> (*)();
  static AnimationFactoryRegistry& Instance();  // "sprite" and "line" registered
  // Registered only under a free name.
  bool RegisterDrawer(const std::string& name, DrawerFactory factory);
  bool RegisterMover(const std::string& name, MoverFactory factory);
  std::unique_ptr<AnimationDrawer> MakeDrawer(const std::string& name) const;
  std::unique_ptr<AnimationMover> MakeMover(const std::string& name) const;

 private:
  std::map<std::string, DrawerFactory> drawers_;
  std::map<std::string, MoverFactory> movers_;
};

class AnimationPlayer {
 public:
  using Listener = void (*)(const std::string& event, void* user);
  AnimationPlayer(std::unique_ptr<AnimationDrawer> drawer, std::unique_ptr<AnimationMover> mover);

  void SetListener(Listener listener, void* user);
  void Play(int animation, uint32_t now, int direction);
  void MoveTo(AnimPoint* position, AnimPoint* target, int speed, uint32_t now);
  void Update(uint32_t now);
  void SetSpeed(int percent);
  void Draw(int x, int y);

  int frameIndex() const { return index_; }
  int frame() const;
  int current() const { return current_; }
  bool finished() const { return finished_; }
  bool moving() const { return moving_; }
  int loops() const { return loops_; }

 private:
  int Scaled(int i) const;
  void StartAction(uint32_t now);
  void AdvanceFrames(uint32_t now);

  const AnimationAction* action_ = nullptr;
  int index_ = 0;
  uint32_t nextChange_ = 0;
  int duration_ = 0;
  int speed_ = 100;
  Listener listener_ = nullptr;
  void* user_ = nullptr;
  bool finished_ = false;
  std::unique_ptr<AnimationMover> mover_;
  std::unique_ptr<AnimationDrawer> drawer_;
  int default_ = -1;
  int current_ = -1;
  int loops_ = 0;
  bool moving_ = false;
  int direction_ = 0;
};
