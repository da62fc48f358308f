/*
 * Runs small scripted scenes: a stage updates and draws its actors in the order they were added,
 * and text events in an actor's action clip come back through the player's callback into
 * OnFrameEvent, which can change that actor, scroll the stage or add further actors. The stage
 * owns its actors and deletes one when its Update returns false, or the whole list in clear().
 * Actors and stages enter themselves in one shared set of live addresses, and the Lua functions
 * look a script's pointer up there before using it. update() advances the scene and the draw calls
 * only paint it, so a running scene needs both.
 */
#include "client/src/ui/SprCartoon.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/SpriteResource.h"
#include "platform/sys/clock.h"
#include "platform/fs/path.h"

namespace {

// Objects scripts may still hold after the stage or its clip ended them.
std::set<const void*>& LiveObjects() {
  static std::set<const void*> live;
  return live;
}

// The constructor registers the CSprCartoonActor pointer itself as user data; the cast back from
// void* is right only for exactly that type.
void FrameEventThunk(const char* text, void* user) { static_cast<CSprCartoonActor*>(user)->OnFrameEvent(text); }

bool HasPrefix(const char* text, const char* prefix) { return plat::fs::CompareNoCaseN(text, prefix, std::strlen(prefix)) == 0; }

// One word (up to the first blank) of at most 251 bytes, so that the file
// names made from it fit 256 bytes.
std::string Word(const char* text) {
  // A leading tab is not skipped, so it gives an empty word, which the spawn events ignore. 251
  // bytes plus a four-byte extension and the terminator make 256.
  std::string word;
  while (*text == ' ') ++text;
  while (*text && *text != ' ' && *text != '\t' && word.size() < 251) word += *text++;
  return word;
}

// Up to `max` comma-separated integers, each clamped to +-INT32_MAX (texts
// come from data files). Returns how many were read; *end is set after the
// last one and its comma.
int ReadInts(const char* text, int* out, int max, const char** end) {
  // Slots that were not read keep the caller's defaults. "10,20 bird" gives 10 and 20 and leaves
  // the end at " bird", ready for Word; "10,bird" gives one value and leaves the end at "bird".
  int n = 0;
  const char* p = text;
  while (n < max) {
    char* stop = nullptr;
    long long v = std::strtoll(p, &stop, 10);
    if (stop == p) break;
    if (v > INT32_MAX) v = INT32_MAX;
    // The lower bound is -INT32_MAX, not INT32_MIN, so that StageMoveX can negate the value
    // without overflow.
    if (v < -INT32_MAX) v = -INT32_MAX;
    out[n++] = static_cast<int>(v);
    p = stop;
    if (*p != ',') break;
    ++p;
  }
  if (end) *end = p;
  return n;
}

}  // namespace

// Compares the address without reading through it, so a pointer to a deleted object may be passed.
bool IsLiveCartoonObject(const void* object) { return object && LiveObjects().count(object) != 0; }

// ---- actors

CSprCartoonActor::CSprCartoonActor(const char* spriteFile, const char* actionFile, CSprCartoonStage* owner,
                                   float actorZoom)
    : ActionSprite(spriteFile, actionFile, "action", 0), stage(owner), zoom(actorZoom) {
  if (ActionPlayer* p = player()) p->SetEventCallback(FrameEventThunk, this);
  SetDefaultAction();
  if (SpriteResource* r = resource()) {
    int w = 0, h = 0;
    r->GetMaxFrameSize(&w, &h);
    // Truncated: a frame 33 wide at zoom 1.5 gives 49. The first actor's size becomes the stage's,
    // and its width is the distance the scroll wraps by.
    width = static_cast<int>(w * zoom);
    height = static_cast<int>(h * zoom);
  }
  binding.Bind(this, "CSprCartoonActor", nullptr);
  LiveObjects().insert(this);
}

CSprCartoonActor::~CSprCartoonActor() {
  LiveObjects().erase(this);
  binding.Unbind();
}

bool CSprCartoonActor::Update() {
  // The zero test must come before the modulo. With a period of 3 the stage moves one pixel at
  // counts 0, 3, 6 and so on.
  if (stage && scrollPeriod != 0 && updateCount % static_cast<uint32_t>(scrollPeriod) == 0) {
    stage->x += scrollLeft ? -1 : 1;
    // Scrolling left on a stage 800 wide, x goes from 0 to -1 and wraps to 799. The mark follows
    // the jump, so NewActor_C events can fire again on the new round.
    if (scrollLeft && stage->x < 0) {
      stage->x += stage->width;
      scrollMark = stage->x;
    } else if (!scrollLeft && stage->x > g_screenWidth) {
      stage->x -= stage->width;
      scrollMark = stage->x;
    }
  }
  uint32_t now = plat::TimeGetTime();
  if (moveStart && moveDuration && moveDistance) {
    // The distance due since the start, not since the last update, so rounding does not add up.
    // For distance 100 and duration 1000, 250 ticks give 25; if 20 were already moved, x changes
    // by 5, to the left when moveDirection is set. Adding the difference keeps a position a script
    // has set meanwhile. The unsigned subtraction survives a wrap of the clock.
    int64_t m = static_cast<int64_t>(now - moveStart) * moveDistance / moveDuration;
    int64_t step = moveDirection ? moved - m : m - moved;
    x = static_cast<int>(static_cast<int64_t>(x) + step);
    moved = static_cast<int>(m);
  }
  lastUpdate = now;
  ++updateCount;
  return ActionSprite::Update();
}

void CSprCartoonActor::Draw(int stageX, int stageY) { ActionSprite::Draw(stageX + x, stageY + y, alpha, mirror, zoom); }

// Picks the command by its prefix and ignores unknown text. While loopCounter is not 0 the spawn
// events and End do nothing, so repeated passes of a clip do not add the same actors again.
void CSprCartoonActor::OnFrameEvent(const char* text) {
  if (!text) return;
  if (HasPrefix(text, "MoveX:")) {
    int v[3] = {0, 0, 0};
    ReadInts(text + 6, v, 3, nullptr);
    // Values left out are 0, and a zero distance or duration switches the move off in Update.
    moveDistance = v[0];
    moveDuration = v[1];
    moveDirection = v[2];
    moveStart = plat::TimeGetTime();
    moved = 0;
  } else if (HasPrefix(text, "StageMoveX:")) {
    int n = 0;
    ReadInts(text + 11, &n, 1, nullptr);
    // "StageMoveX:-4" scrolls left one pixel every 4 updates; 0 stops this actor's scrolling.
    scrollPeriod = n < 0 ? -n : n;
    scrollLeft = n < 0;
  } else if (HasPrefix(text, "NewActor_C:")) {
    if (loopCounter || !stage) return;
    int v[3] = {0, x, y};
    const char* rest = nullptr;
    if (ReadInts(text + 11, v, 3, &rest) < 1) return;
    int p = v[0], ax = v[1], ay = v[2];
    std::string name = Word(rest);
    if (name.empty()) return;
    // A negative position counts back from the stage's width: -100 on a width of 800 means 700.
    // The actor appears only when stage->x has come down to 700 or less while the mark is still at
    // 700 or more. A mark of 0 counts as not set and starts at the full width.
    if (p < 0) {
      p += stage->width;
      if (scrollMark == 0) scrollMark = stage->width;
      if (p > scrollMark || p < stage->x) return;
    } else if (p > scrollMark || p > stage->x) {
      return;
    }
    stage->addActor((name + ".spr").c_str(), (name + ".act").c_str(), ax, ay, 1.0f);
    // Remembers how far the scroll had come at this spawn; once the mark is below the event's
    // position, later passes are refused until the wrap in Update raises it.
    scrollMark = stage->x;
  } else if (HasPrefix(text, "NewActor:")) {
    if (loopCounter || !stage) return;
    const char* rest = text + 9;
    int v[2] = {x, y};
    // A comma means that both coordinates must be there, as in "NewActor:10,20 bird". Without one
    // the whole rest is the name, and the new actor starts at this actor's position.
    if (std::strchr(rest, ',') && ReadInts(rest, v, 2, &rest) < 2) return;
    int ax = v[0], ay = v[1];
    std::string name = Word(rest);
    if (!name.empty()) stage->addActor((name + ".spr").c_str(), (name + ".act").c_str(), ax, ay, 1.0f);
  } else if (HasPrefix(text, "End")) {
    // The actor is inside its own player's callback and must not be deleted here; it marks the
    // clip finished and leaves the deletion to the stage's update.
    if (loopCounter == 0 && player()) player()->state = ActionPlayer::kFinished;
  } else if (HasPrefix(text, "Loop:")) {
    // "Loop:3" leaves the counter at 3, 2, 1 and 0 on successive passes, so an End placed after it
    // takes effect on the fourth.
    if (loopCounter) {
      --loopCounter;
    } else {
      int n = 0;
      ReadInts(text + 5, &n, 1, nullptr);
      loopCounter = n < 0 ? 0 : n;  // a negative count would never come back to 0
    }
  } else if (HasPrefix(text, "SND:")) {
    std::string file = Word(text + 4);
    // The length test comes first because the comparison steps back four bytes from the end.
    if (file.size() < 4 || plat::fs::CompareNoCase(file.c_str() + file.size() - 4, ".wav") != 0) file += ".wav";
    if (file.size() > 49) return;
    SoundManager::GetInstance()->PlaySound(file.c_str(), 255, 0, 0, 0);
  } else if (HasPrefix(text, "NewAA:")) {
    if (loopCounter || !stage) return;
    const char* rest = text + 6;
    int v[2] = {x, y};
    if (std::strchr(rest, ',') && ReadInts(rest, v, 2, &rest) < 2) return;
    int ax = v[0], ay = v[1];
    std::string name = Word(rest);
    // "NewAA:hero-walk" pairs hero.spr with walk.act. The first dash splits, so the sprite's name
    // cannot contain one.
    size_t dash = name.find('-');
    if (dash == std::string::npos) return;
    stage->addActor((name.substr(0, dash) + ".spr").c_str(), (name.substr(dash + 1) + ".act").c_str(), ax, ay, 1.0f);
  } else if (HasPrefix(text, "SetAlpha:")) {
    int value = 255;
    ReadInts(text + 9, &value, 1, nullptr);
    // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
    alpha = value & 0xFF;
  }
}

// ---- stages

CSprCartoonStage::CSprCartoonStage() {
  binding.Bind(this, "CSprCartoonStage", nullptr);
  LiveObjects().insert(this);
}

CSprCartoonStage::~CSprCartoonStage() {
  // Actors hold a plain pointer to their stage, so they must go before it does.
  clear();
  LiveObjects().erase(this);
  binding.Unbind();
}

CSprCartoonActor* CSprCartoonStage::addActor(const char* spriteFile, const char* actionFile, int atX, int atY,
                                             float zoom) {
  if (static_cast<int>(actors_.size()) >= kMaxActors) return nullptr;
  auto* actor = new CSprCartoonActor(spriteFile, actionFile, this, zoom);
  // Also true once the last actor has ended, so the next one sets the size anew.
  if (actors_.empty()) {
    width = actor->width;
    height = actor->height;
  }
  actors_.push_back(actor);
  actor->x = atX;
  actor->y = atY;
  return actor;
}

void CSprCartoonStage::update() {
  // Actors spawned by events are appended and first updated next time.
  size_t count = actors_.size();
  // Goes by index because Update can append through addActor and move the vector's storage. If the
  // second of three actors ends after the first spawned one, count drops to 2 and the new actor,
  // now at index 2, waits for the next call.
  for (size_t i = 0; i < count && i < actors_.size();) {
    CSprCartoonActor* actor = actors_[i];
    if (actor->Update()) {
      ++i;
      continue;
    }
    actors_.erase(actors_.begin() + static_cast<long>(i));
    delete actor;
    --count;
  }
}

void CSprCartoonStage::draw_pos(int atX, int atY) {
  for (CSprCartoonActor* actor : actors_) actor->Draw(atX, atY);
}

void CSprCartoonStage::clear() {
  for (CSprCartoonActor* actor : actors_) delete actor;
  actors_.clear();
  x = y = width = height = 0;
}

// ---- script classes

namespace {

// Null for an object that has ended, which the bound functions turn into no action or a nil
// result.
template <typename T>
T* Self(lua_State* L) {
  void* p = CheckScriptObject(L);
  return IsLiveCartoonObject(p) ? static_cast<T*>(p) : nullptr;
}
int SprCartoonInt(lua_State* L, int i) { return static_cast<int>(luaL_checknumber(L, i)); }
const char* SprCartoonStr(lua_State* L, int i) {
  // Refuses numbers, which lua_tostring alone would convert to strings.
  luaL_checktype(L, i, LUA_TSTRING);
  return lua_tostring(L, i);
}

int ActorSetAlpha(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  int value = SprCartoonInt(L, 2);
  if (a) a->alpha = value;
  return 0;
}
int ActorSetPos(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  // Both numbers are read before either is stored: a bad argument raises a Lua error and leaves
  // the actor where it was.
  int x = SprCartoonInt(L, 2), y = SprCartoonInt(L, 3);
  if (a) {
    a->x = x;
    a->y = y;
  }
  return 0;
}
int ActorSetZoom(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  float zoom = static_cast<float>(luaL_checknumber(L, 2));
  if (a) a->zoom = zoom;
  return 0;
}
int ActorGetStage(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  if (a && a->stage && IsLiveCartoonObject(a->stage))
    a->stage->binding.Push();
  else
    lua_pushnil(L);
  return 1;
}

int StageAddActor(lua_State* L) {
  auto* s = Self<CSprCartoonStage>(L);
  const char* spr = SprCartoonStr(L, 2);
  const char* act = SprCartoonStr(L, 3);
  int x = SprCartoonInt(L, 4), y = SprCartoonInt(L, 5);
  float zoom = static_cast<float>(luaL_optnumber(L, 6, 1.0));
  // A script gets nil both for an ended stage and for a full one.
  CSprCartoonActor* a = s ? s->addActor(spr, act, x, y, zoom) : nullptr;
  if (a)
    a->binding.Push();
  else
    lua_pushnil(L);
  return 1;
}
int StageUpdate(lua_State* L) {
  if (auto* s = Self<CSprCartoonStage>(L)) s->update();
  return 0;
}
int StageDraw(lua_State* L) {
  if (auto* s = Self<CSprCartoonStage>(L)) s->draw();
  return 0;
}
int StageDrawPos(lua_State* L) {
  auto* s = Self<CSprCartoonStage>(L);
  int x = SprCartoonInt(L, 2), y = SprCartoonInt(L, 3);
  if (s) s->draw_pos(x, y);
  return 0;
}
int StageClear(lua_State* L) {
  if (auto* s = Self<CSprCartoonStage>(L)) s->clear();
  return 0;
}
int StageSetPos(lua_State* L) {
  auto* s = Self<CSprCartoonStage>(L);
  int x = SprCartoonInt(L, 2), y = SprCartoonInt(L, 3);
  if (s) s->setPos(x, y);
  return 0;
}

}  // namespace

void RegisterCartoonClasses(ScriptState* state) {
  // The class names equal those the constructors pass to Bind; change them together.
  LuaClassBinding* actor = state->AddBinding("CSprCartoonActor");
  actor->AddMethod("setActAlpha", ActorSetAlpha);
  actor->AddMethod("setActPos", ActorSetPos);
  actor->AddMethod("setZoom", ActorSetZoom);
  actor->AddMethod("getStage", ActorGetStage);
  LuaClassBinding* stage = state->AddBinding("CSprCartoonStage");
  stage->AddMethod("addActor", StageAddActor);
  stage->AddMethod("update", StageUpdate);
  stage->AddMethod("draw", StageDraw);
  stage->AddMethod("draw_pos", StageDrawPos);
  stage->AddMethod("clear", StageClear);
  stage->AddMethod("setPos", StageSetPos);
}
