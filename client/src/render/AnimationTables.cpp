/*
 * Loads three id-keyed tables from ini files and plays the animations they describe.
 * AnimationPlayer::Play looks up a record, takes its timed frames from ActionTable and has the
 * drawer load its image from ImageTable, so the tables must be loaded before playing. Update then
 * moves the point, steps the frames by the caller's clock and decides whether to repeat, chain or
 * go back to the default animation. The registry makes drawers and movers by name; the player also
 * runs without either.
 */
#include "client/src/render/AnimationTables.h"


#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Sprite.h"
#include "platform/fs/path.h"

namespace {

// The fallback stands in only for a missing key; text that is no number gives 0 through atoi.
int Number(IniFile* ini, const char* key, int fallback) {
  const char* v = IniFile::GetValue(ini, key, nullptr);
  return v ? std::atoi(v) : fallback;
}

// Calls each(id) with every section selected whose name is a number.
template <typename Each>
bool ForEachSection(const char* file, Each each) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  for (int i = 0; i < ini->sectionCount; ++i) {
    if (!IniFile::SelectSection(ini, i) || !ini->sectionName) continue;
    char* end = nullptr;
    long id = std::strtol(ini->sectionName, &end, 10);
    // The whole name must be a number: "12" is taken, "12a" is skipped.
    if (end == ini->sectionName || *end) continue;
    each(static_cast<int>(id), ini);
  }
  IniFile::Close(ini);
  return true;
}

// Points at the map's own element, which std::map keeps in place when others are added;
// AnimationPlayer holds such a pointer in action_ while it plays.
template <typename Map>
auto FindIn(const Map& map, int id) -> const typename Map::mapped_type* {
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// ---- tables -------------------------------------------------------------

ActionTable& ActionTable::Instance() {
  static ActionTable table;
  return table;
}

bool ActionTable::Load(const char* file) {
  return ForEachSection(file, [this](int id, IniFile* ini) {
    AnimationAction action;
    ActionFile* act = GetActionFile(IniFile::GetValue(ini, "actionfile", ""));
    const char* name = IniFile::GetValue(ini, "actionname", "");
    for (int i = 0; act && i < act->clips->count; ++i) {
      auto* clip = static_cast<ActionClip*>((*act->clips)[i]);
      if (!clip->name || clip->count <= 0 || plat::fs::CompareNoCase(clip->name, name) != 0) continue;
      for (int f = 0; f < clip->count; ++f)
        action.frames.push_back({clip->Frame(f), clip->Duration(f), clip->events[f] ? clip->events[f] : ""});
      break;
    }
    // Stored even when the file or clip was not found: the id then has no frames, and the player
    // counts it as finished at once.
    actions[id] = std::move(action);
  });
}

const AnimationAction* ActionTable::Find(int id) const { return FindIn(actions, id); }

AnimationTable& AnimationTable::Instance() {
  static AnimationTable table;
  return table;
}

bool AnimationTable::Load(const char* file) {
  return ForEachSection(file, [this](int id, IniFile* ini) {
    animations[id] = AnimationRecord{Number(ini, "actionid", 0), Number(ini, "avatarid", 0),
                                     Number(ini, "loopcount", 0), Number(ini, "nextid", -1)};
  });
}

const AnimationRecord* AnimationTable::Find(int id) const { return FindIn(animations, id); }

ImageTable& ImageTable::Instance() {
  static ImageTable table;
  return table;
}

bool ImageTable::Load(const char* file) {
  return ForEachSection(file, [this](int id, IniFile* ini) {
    AnimationImage image;
    image.eightDirections = Number(ini, "has8direction", 0) == 1;
    image.paletteIndex = Number(ini, "palindex", 0);
    for (int d = 0; d < (image.eightDirections ? 8 : 1); ++d) {
      char key[16];
      std::snprintf(key, sizeof key, "name%d", d);
      image.names[d] = IniFile::GetValue(ini, key, "");
    }
    images[id] = std::move(image);
  });
}

const AnimationImage* ImageTable::Find(int id) const { return FindIn(images, id); }

// ---- mover and drawer ---------------------------------------------------

void AnimationMover::Start(AnimPoint* position, AnimPoint* target, int speed, uint32_t now) {
  position_ = position;
  target_ = target;
  speed_ = speed;
  start_ = now;
  travelled_ = 0;
  moving_ = position && target;
  // Kept in 1/256 pixel so that fractions of slow steps are not lost. Only pointers to the points
  // are held: both must outlive the move, and a target that moves is followed.
  if (moving_) fx_ = static_cast<int64_t>(position->x) << 8, fy_ = static_cast<int64_t>(position->y) << 8;
}

bool AnimationMover::Step(uint32_t now) {
  if (!moving_) return false;
  // The distance due is counted from the start, not from the last step, so truncation does not add
  // up: at speed 100, 55 ms give 5 pixels and 60 ms give 6.
  int64_t due = static_cast<int64_t>(now - start_) * speed_ / 1000;
  int64_t step = due - travelled_;
  double dx = target_->x - position_->x, dy = target_->y - position_->y;
  int64_t remaining = std::llround(std::sqrt(dx * dx + dy * dy));
  if (remaining == 0) {
    moving_ = false;
    return true;
  }
  if (step < remaining) {
    // From (0, 0) to (30, 40) with a step of 10, remaining is 50: fx_ grows by 30 * 256 * 10 / 50
    // = 1536, or 6 pixels, and fy_ by 2048, or 8.
    fx_ += (target_->x - position_->x) * 256 * step / remaining;
    fy_ += (target_->y - position_->y) * 256 * step / remaining;
    position_->x = static_cast<int>(fx_ >> 8);
    position_->y = static_cast<int>(fy_ >> 8);
    travelled_ += step;
    return false;
  }
  *position_ = *target_;
  moving_ = false;
  return true;
}

AnimationDrawer::~AnimationDrawer() { FreeSprite(sprite_); }

void AnimationDrawer::LoadImage(int imageId, int direction) {
  FreeSprite(sprite_);
  sprite_ = nullptr;
  // Recorded even if nothing loads, since Play compares the direction to tell whether a call
  // changes anything.
  imageId_ = imageId;
  direction_ = direction;
  const AnimationImage* image = ImageTable::Instance().Find(imageId);
  if (!image) return;
  // The mask wraps a direction into 0 to 7: 9 becomes 1 and -1 becomes 7.
  const std::string& name = image->names[image->eightDirections ? (direction & 7) : 0];
  Sprite* loaded = name.empty() ? nullptr : LoadSpriteKeepPalette(name.c_str(), false);
  if (loaded && (loaded->version == 8 || loaded->version == 9)) {
    sprite_ = PaletteToDirect(loaded, image->paletteIndex);
    FreeSprite(loaded);
  } else {
    sprite_ = loaded;
  }
}

void AnimationDrawer::Draw(int frame, int x, int y) {
  if (!sprite_ || sprite_->frameCount <= 0) return;
  DrawSpriteFrame(sprite_, frame < sprite_->frameCount ? frame : sprite_->frameCount - 1, x, y, 256, 0);
}

AnimationFactoryRegistry& AnimationFactoryRegistry::Instance() {
  static AnimationFactoryRegistry registry = [] {
    AnimationFactoryRegistry r;
    r.RegisterDrawer("sprite", [] { return std::make_unique<AnimationDrawer>(); });
    r.RegisterMover("line", [] { return std::make_unique<AnimationMover>(); });
    return r;
  }();
  return registry;
}

bool AnimationFactoryRegistry::RegisterDrawer(const std::string& name, DrawerFactory factory) {
  return drawers_.emplace(name, factory).second;
}

bool AnimationFactoryRegistry::RegisterMover(const std::string& name, MoverFactory factory) {
  return movers_.emplace(name, factory).second;
}

std::unique_ptr<AnimationDrawer> AnimationFactoryRegistry::MakeDrawer(const std::string& name) const {
  auto it = drawers_.find(name);
  return it == drawers_.end() ? nullptr : it->second();
}

std::unique_ptr<AnimationMover> AnimationFactoryRegistry::MakeMover(const std::string& name) const {
  auto it = movers_.find(name);
  return it == movers_.end() ? nullptr : it->second();
}

// ---- player -------------------------------------------------------------

AnimationPlayer::AnimationPlayer(std::unique_ptr<AnimationDrawer> drawer, std::unique_ptr<AnimationMover> mover)
    : mover_(std::move(mover)), drawer_(std::move(drawer)) {}

void AnimationPlayer::SetListener(Listener listener, void* user) {
  listener_ = listener;
  user_ = user;
}

// A higher speed shortens frames: 200 ms becomes 100 at speed 200 and 400 at speed 50.
int AnimationPlayer::Scaled(int i) const {
  if (!action_ || i < 0 || i >= static_cast<int>(action_->frames.size())) return 0;
  return action_->frames[i].duration * 100 / (speed_ > 0 ? speed_ : 100);
}

int AnimationPlayer::frame() const {
  if (!action_ || action_->frames.empty()) return 0;
  return action_->frames[std::min<size_t>(index_, action_->frames.size() - 1)].frame;
}

void AnimationPlayer::StartAction(uint32_t now) {
  index_ = 0;
  duration_ = Scaled(0);
  nextChange_ = now + duration_;
  finished_ = false;
}

void AnimationPlayer::AdvanceFrames(uint32_t now) {
  if (!action_ || action_->frames.empty()) {
    finished_ = true;
    return;
  }
  const int count = static_cast<int>(action_->frames.size());
  // The signed difference keeps the test right when the clock wraps: due at 0xFFFFFFF0, a now of
  // 0x10 is 32 ms late. A late call steps through the frames that fell due and sends their events
  // on the way.
  while (!finished_ && static_cast<int32_t>(now - nextChange_) >= 0) {
    if (index_ + 1 >= count) {
      finished_ = true;
      break;
    }
    ++index_;
    duration_ = Scaled(index_);
    // Added to the due time, not to now, so lateness does not pile up.
    nextChange_ += duration_;
    const std::string& event = action_->frames[index_].event;
    if (listener_ && !event.empty()) listener_(event, user_);
  }
}

void AnimationPlayer::SetSpeed(int percent) {
  if (percent <= 0) return;
  int old = duration_;
  speed_ = percent;
  duration_ = Scaled(index_);
  // Keeps the time already spent on the frame: a 200 ms frame due at 1000 becomes due at 900 when
  // the speed goes from 100 to 200.
  nextChange_ += duration_ - old;
}

void AnimationPlayer::Play(int animation, uint32_t now, int direction) {
  const AnimationRecord* record = AnimationTable::Instance().Find(animation);
  // Asking again for the animation and direction already shown does not restart it. Without a
  // drawer there is no direction to compare, and the call restarts.
  if (animation == current_ && drawer_ && drawer_->direction() == direction) return;
  current_ = animation;
  direction_ = direction;
  // The first animation played becomes the one Update falls back to.
  if (default_ < 0) default_ = animation;
  action_ = record ? ActionTable::Instance().Find(record->actionId) : nullptr;
  StartAction(now);
  if (drawer_) drawer_->LoadImage(record ? record->avatarId : -1, direction);
  loops_ = 0;
}

void AnimationPlayer::MoveTo(AnimPoint* position, AnimPoint* target, int speed, uint32_t now) {
  if (!mover_) return;
  mover_->Start(position, target, speed, now);
  moving_ = mover_->moving();
}

void AnimationPlayer::Update(uint32_t now) {
  bool arrived = false;
  if (moving_ && mover_) arrived = mover_->Step(now);
  AdvanceFrames(now);
  if (arrived) {
    moving_ = false;
    Play(default_, now, direction_);
  }
  if (!finished_) return;
  const AnimationRecord* record = AnimationTable::Instance().Find(current_);
  int loopCount = record ? record->loopCount : 0;
  // With loopCount 3, loops_ is 0, 1 and 2 at the ends of the three runs, and 2 + 1 >= 3 ends the
  // third. With no next animation the default takes over; during a move, or when this is the
  // default, finished_ stays set and the last frame remains.
  if (loopCount != 0 && loops_ + 1 >= loopCount) {
    if (record->nextId != -1) Play(record->nextId, now, direction_);
    else if (!moving_ && current_ != default_) Play(default_, now, direction_);
  } else {
    StartAction(now);
    if (loopCount != 0) ++loops_;
  }
}

void AnimationPlayer::Draw(int x, int y) {
  if (drawer_) drawer_->Draw(frame(), x, y);
}
