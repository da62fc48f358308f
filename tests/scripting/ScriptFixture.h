// A client script state over a temporary game folder: the player record,
// the script object and the error dump, for the script-module, event and
// cut-scene tests.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <sys/stat.h>

#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/player/Character.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/GameScriptState.h"
#include "client/src/ui/HourMeter.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/support/TempDir.h"

namespace uitest {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    mkdir("Errors", 0755);
    Character::Create();
  }
  // Writes the files, then makes the state (which reads "script.ini").
  void Start() {
    new GameScriptStateManager();
    state_ = g_scriptStateManager->CurrentState();
    CScript::Instance();
  }
  void TearDown() override {
    CScript::Destroy();
    delete g_scriptStateManager;
    HourMeterList::Destroy();
    Character::Destroy();
    SystemConfig::Free();
    ShutdownFileSystem();
  }
  // Runs Lua text; the error text, empty when it ran.
  std::string Run(const std::string& code) {
    std::string error;
    state_->RunChunk(code.data(), code.size(), "test", &error);
    return error;
  }
  std::string Global(const char* name) {
    lua_State* L = state_->lua();
    lua_getglobal(L, name);
    std::string v = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return v;
  }
  std::string ErrorDump() {
    std::string all;
    if (DIR* d = opendir("Errors")) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') all += dir_.Read(std::string("Errors/") + e->d_name);
      closedir(d);
    }
    return all;
  }

  testsupport::TempDir dir_;
  ScriptState* state_ = nullptr;
};

}  // namespace uitest
