#include "client/src/ui/SprCartoon.h"

#include <lua.hpp>
#include <strings.h>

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

namespace {

// Objects scripts may still hold after the stage or its clip ended them.
std::set<const void*>& LiveObjects() {
  static std::set<const void*> live;
  return live;
}

void FrameEventThunk(const char* text, void* user) { static_cast<CSprCartoonActor*>(user)->OnFrameEvent(text); }

bool HasPrefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

// One word (up to the first blank) of at most 251 bytes, so that the file
// names made from it fit 256 bytes.
std::string Word(const char* text) {
  std::string word;
  while (*text == ' ') ++text;
  while (*text && *text != ' ' && *text != '\t' && word.size() < 251) word += *text++;
  return word;
}

}  // namespace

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
  if (stage && scrollPeriod != 0 && updateCount % static_cast<uint32_t>(scrollPeriod) == 0) {
    stage->x += scrollLeft ? -1 : 1;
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
    int m = static_cast<int>(static_cast<int64_t>(now - moveStart) * moveDistance / moveDuration);
    x += moveDirection ? moved - m : m - moved;
    moved = m;
  }
  lastUpdate = now;
  ++updateCount;
  return ActionSprite::Update();
}

void CSprCartoonActor::Draw(int stageX, int stageY) { ActionSprite::Draw(stageX + x, stageY + y, alpha, mirror, zoom); }

void CSprCartoonActor::OnFrameEvent(const char* text) {
  if (!text) return;
  if (HasPrefix(text, "MoveX:")) {
    int distance = 0, duration = 0, direction = 0;
    std::sscanf(text + 6, "%d,%d,%d", &distance, &duration, &direction);
    moveDistance = distance;
    moveDuration = duration;
    moveDirection = direction;
    moveStart = plat::TimeGetTime();
    moved = 0;
  } else if (HasPrefix(text, "StageMoveX:")) {
    int n = std::atoi(text + 11);
    scrollPeriod = n < 0 ? -n : n;
    scrollLeft = n < 0;
  } else if (HasPrefix(text, "NewActor_C:")) {
    if (loopCounter || !stage) return;
    int p = 0, ax = x, ay = y;
    int consumed = 0;
    if (std::sscanf(text + 11, "%d,%d,%d,%n", &p, &ax, &ay, &consumed) < 3 || !consumed) return;
    std::string name = Word(text + 11 + consumed);
    if (name.empty()) return;
    if (p < 0) {
      p += stage->width;
      if (scrollMark == 0) scrollMark = stage->width;
      if (p > scrollMark || p < stage->x) return;
    } else if (p > scrollMark || p > stage->x) {
      return;
    }
    stage->addActor((name + ".spr").c_str(), (name + ".act").c_str(), ax, ay, 1.0f);
    scrollMark = stage->x;
  } else if (HasPrefix(text, "NewActor:")) {
    if (loopCounter || !stage) return;
    const char* rest = text + 9;
    int ax = x, ay = y, consumed = 0;
    if (std::strchr(rest, ',')) {
      if (std::sscanf(rest, "%d,%d,%n", &ax, &ay, &consumed) < 2 || !consumed) return;
      rest += consumed;
    }
    std::string name = Word(rest);
    if (!name.empty()) stage->addActor((name + ".spr").c_str(), (name + ".act").c_str(), ax, ay, 1.0f);
  } else if (HasPrefix(text, "End")) {
    if (loopCounter == 0 && player()) player()->state = ActionPlayer::kFinished;
  } else if (HasPrefix(text, "Loop:")) {
    if (loopCounter)
      --loopCounter;
    else
      loopCounter = std::atoi(text + 5);
  } else if (HasPrefix(text, "SND:")) {
    std::string file = Word(text + 4);
    if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".wav") != 0) file += ".wav";
    if (file.size() > 49) return;
    SoundManager::GetInstance()->PlaySound(file.c_str(), 255, 0, 0, 0);
  } else if (HasPrefix(text, "NewAA:")) {
    if (loopCounter || !stage) return;
    const char* rest = text + 6;
    int ax = x, ay = y, consumed = 0;
    if (std::strchr(rest, ',')) {
      if (std::sscanf(rest, "%d,%d,%n", &ax, &ay, &consumed) < 2 || !consumed) return;
      rest += consumed;
    }
    std::string name = Word(rest);
    size_t dash = name.find('-');
    if (dash == std::string::npos) return;
    stage->addActor((name.substr(0, dash) + ".spr").c_str(), (name.substr(dash + 1) + ".act").c_str(), ax, ay, 1.0f);
  } else if (HasPrefix(text, "SetAlpha:")) {
    int value = 255;
    std::sscanf(text + 9, "%d", &value);
    alpha = value & 0xFF;
  }
}

// ---- stages

CSprCartoonStage::CSprCartoonStage() {
  binding.Bind(this, "CSprCartoonStage", nullptr);
  LiveObjects().insert(this);
}

CSprCartoonStage::~CSprCartoonStage() {
  clear();
  LiveObjects().erase(this);
  binding.Unbind();
}

CSprCartoonActor* CSprCartoonStage::addActor(const char* spriteFile, const char* actionFile, int atX, int atY,
                                             float zoom) {
  if (static_cast<int>(actors_.size()) >= kMaxActors) return nullptr;
  auto* actor = new CSprCartoonActor(spriteFile, actionFile, this, zoom);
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

template <typename T>
T* Self(lua_State* L) {
  void* p = CheckScriptObject(L);
  return IsLiveCartoonObject(p) ? static_cast<T*>(p) : nullptr;
}
int Int(lua_State* L, int i) { return static_cast<int>(luaL_checknumber(L, i)); }
const char* Str(lua_State* L, int i) {
  luaL_checktype(L, i, LUA_TSTRING);
  return lua_tostring(L, i);
}

int ActorSetAlpha(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  int value = Int(L, 2);
  if (a) a->alpha = value;
  return 0;
}
int ActorSetPos(lua_State* L) {
  auto* a = Self<CSprCartoonActor>(L);
  int x = Int(L, 2), y = Int(L, 3);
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
  const char* spr = Str(L, 2);
  const char* act = Str(L, 3);
  int x = Int(L, 4), y = Int(L, 5);
  float zoom = static_cast<float>(luaL_optnumber(L, 6, 1.0));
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
  int x = Int(L, 2), y = Int(L, 3);
  if (s) s->draw_pos(x, y);
  return 0;
}
int StageClear(lua_State* L) {
  if (auto* s = Self<CSprCartoonStage>(L)) s->clear();
  return 0;
}
int StageSetPos(lua_State* L) {
  auto* s = Self<CSprCartoonStage>(L);
  int x = Int(L, 2), y = Int(L, 3);
  if (s) s->setPos(x, y);
  return 0;
}

}  // namespace

void RegisterCartoonClasses(ScriptState* state) {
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
