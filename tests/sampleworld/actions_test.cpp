// The sample world's player action files against its skill table: every
// clip that a skill's action can make a player's figure play (on foot and
// mounted, weapon classes 0 to 2, both sexes' files) exists and carries the
// "attack" frame event, at which the hero lets the cast go. A clip without
// it leaves the cast held for good and the hero casts no more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/render/ActionPlayer.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The clips a skill's action plays, written from the rule: "attack1" and
// "attack2" swing the skill swings (the third and fourth for weapon class
// 2), "throw" throws, "shoot" shoots, any other action casts.
std::set<std::string> ClipsOf(const char* action) {
  auto is = [&](const char* name) { return action && strcasecmp(action, name) == 0; };
  if (is("attack1")) return {"AttackS1", "H_AttackS1", "AttackS3", "H_AttackS3"};
  if (is("attack2")) return {"AttackS2", "H_AttackS2", "AttackS4", "H_AttackS4"};
  if (is("throw")) return {"Throw"};
  if (is("shoot")) return {"Shoot", "H_Shoot"};
  return {"Skill", "H_Skill"};
}

// Whether one of the clip's frame events begins with "attack".
bool LetsTheCastGo(const ActionClip* clip) {
  for (int i = 0; i < clip->count; ++i) {
    const char* text = clip->events ? clip->events[i] : nullptr;
    for (const char* piece = text; piece && *piece;) {
      const char* end = std::strchr(piece, ';');
      if (strncasecmp(piece, "attack", 6) == 0) return true;
      piece = end ? end + 1 : nullptr;
    }
  }
  return false;
}

TEST(SampleActions, EveryClipASkillPlaysCarriesTheEventThatReleasesTheCast) {
  testsupport::TempDir dir;
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + dir.path() + " >/dev/null 2>&1").c_str()), 0);
  InitFileSystem();
  ASSERT_TRUE(MountPack("data.pak", false));
  PtrArray* skills = LoadSkillTable("data\\effect\\SkillClient.txt");
  ASSERT_NE(skills, nullptr);
  ASSERT_GT(skills->count, 0);
  for (const char* file : {"data\\player\\man.act", "data\\player\\woman.act"}) {
    auto* act = new ActionFile();
    ASSERT_TRUE(LoadActionFile(act, file)) << file;
    for (int k = 0; k < skills->count; ++k) {
      const auto* skill = static_cast<const SkillRecord*>((*skills)[k]);
      for (const std::string& name : ClipsOf(skill->action)) {
        const ActionClip* clip = nullptr;
        for (int i = 0; i < act->clips->count && !clip; ++i) {
          const auto* c = static_cast<const ActionClip*>((*act->clips)[i]);
          if (c->name && c->count > 0 && strcasecmp(c->name, name.c_str()) == 0) clip = c;
        }
        SCOPED_TRACE(std::string(file) + ": skill " + std::to_string(skill->id) + " (" +
                     (skill->action ? skill->action : "") + ") plays " + name);
        ASSERT_NE(clip, nullptr) << "no such clip";
        EXPECT_TRUE(LetsTheCastGo(clip)) << "no \"attack\" event";
      }
    }
    FreeActionFile(act);
  }
  FreeSkillTable(skills);
  ShutdownFileSystem();
}

}  // namespace
