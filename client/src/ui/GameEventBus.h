// The player's game event bus: numbered events with listener lists, and
// listeners that are global Lua functions registered by name. The hot keys
// fire event 0 with the key index for every key event they see.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct PtrArray;

class GameEventListener {
 public:
  virtual ~GameEventListener() = default;
  virtual void OnEvent(int argument) = 0;
};

// Calls the global Lua function of its name in the calling thread's state.
class LuaEventListener : public GameEventListener {
 public:
  explicit LuaEventListener(const char* name) : name_(name ? name : "") {}
  void OnEvent(int argument) override { DoLuaFunction(argument); }
  // A name that is not a function when the event comes is skipped silently;
  // a failing call writes its line to the error log.
  void DoLuaFunction(int argument);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class GameEventBus {
 public:
  GameEventBus() = default;
  ~GameEventBus();
  GameEventBus(const GameEventBus&) = delete;
  GameEventBus& operator=(const GameEventBus&) = delete;

  // Calls the event's listeners from the last added to the first.
  void Fire(uint16_t event, int argument);
  bool AddListener(uint16_t event, GameEventListener* listener);
  bool RemoveListener(uint16_t event, GameEventListener* listener);
  // Names compare exactly (letter case counts); a name registered twice for
  // one event is refused.
  bool AddLuaListener(uint16_t event, const char* name);
  bool RemoveLuaListener(uint16_t event, const char* name);

  // The ids that have a fire list and a registration list (tests, the console).
  bool HasFireList(uint16_t event) const { return fire_.count(event) != 0; }
  bool HasLuaList(uint16_t event) const { return lua_.count(event) != 0; }

 private:
  std::map<uint16_t, PtrArray*> fire_;  // GameEventListener*
  std::map<uint16_t, PtrArray*> lua_;   // LuaEventListener*, in registration order
  int firing_ = 0;                      // nesting depth of Fire
  PtrArray* retired_ = nullptr;         // Lua listeners removed while firing, deleted after
};
