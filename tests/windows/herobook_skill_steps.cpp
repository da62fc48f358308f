// The book check's steps of the hero's skills: a cast takes the MP its
// skill's tooltip names (an amount, or a share of the maximum once the
// casting time is up), and a cast the hero cannot pay fails and takes
// nothing; the skill window's activation and upgrade teach and raise a
// skill for the skill points its next level needs.
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "client/src/player/Character.h"
#include "tests/windows/HeroBookRun.h"

namespace herobook {

namespace skillsteps {

constexpr uint32_t kSlash = 1001;     // 重击: 需要20法力
constexpr uint32_t kFireball = 1002;  // 火球术: 需要10%法力, 1.5 s to cast
constexpr int32_t kSlashMp = 20;
constexpr uint16_t kBreaker = 1061;        // 破军 level 1: 2 skill points
constexpr uint16_t kBreakerSecond = 1062;  // 破军 level 2: 3 skill points

void PutWord(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) (*b)[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// The cast request (65/24) as the shortcut bar sends it for a skill with no
// target.
bool Ask(WorldStage& w, uint32_t skill) {
  std::vector<uint8_t> b(19, 0);
  PutWord(&b, 0, g_character->id);
  PutWord(&b, 9, skill);
  return w.Request(65, 24, b);
}
// The release (65/23) the hero's animation sends: the cast hits and is over.
bool Release(WorldStage& w, uint32_t skill) {
  std::vector<uint8_t> b(9, 0);
  PutWord(&b, 5, skill);
  return w.Request(65, 23, b);
}
// A whole cast: asked, announced (after its casting time when it has one),
// released.
bool Cast(WorldStage& w, uint32_t skill) {
  const int32_t mp = w.book().vitals().mp;
  return Ask(w, skill) && w.Until([&] { return w.book().vitals().mp != mp; }) && Release(w, skill);
}

// The skill window's request for a skill: 65/76 activates, 65/72 upgrades.
bool SkillWindow(WorldStage& w, uint8_t sub, uint16_t skill) {
  return w.Request(65, sub, {static_cast<uint8_t>(skill), static_cast<uint8_t>(skill >> 8)});
}

// The skills moved from before to after by exactly these (gone, come), and
// the free points by that amount.
std::string SkillsMoved(const Held& before, const Held& after, std::set<uint16_t> gone, std::set<uint16_t> come,
                        int points) {
  std::set<uint16_t> want = before.skills;
  for (uint16_t id : gone) want.erase(id);
  want.insert(come.begin(), come.end());
  std::string wrong;
  if (after.skills != want) wrong += "the learned skills are not the expected ones; ";
  if (after.skillPoints - before.skillPoints != points)
    wrong += "the skill points moved by " + std::to_string(after.skillPoints - before.skillPoints) + ", not " +
             std::to_string(points) + "; ";
  return wrong;
}

}  // namespace skillsteps

std::vector<Step> SkillSteps() {
  namespace s = skillsteps;
  std::vector<Step> steps;
  steps.push_back({"重击 takes its 20 MP",
                   [](WorldStage& w) { return w.book().vitals().mp >= s::kSlashMp && s::Cast(w, s::kSlash); },
                   [](const Held& before, const Held& after) {
                     return Expect(after.mp == before.mp - s::kSlashMp && after.maxMp == before.maxMp,
                                   "MP did not fall by 20");
                   }});
  steps.push_back({"火球术 takes a tenth of the maximum MP when it goes off",
                   [](WorldStage& w) { return s::Cast(w, s::kFireball); },
                   [](const Held& before, const Held& after) {
                     const int32_t cost = static_cast<int32_t>(std::lround(before.maxMp * 0.1));
                     return Expect(cost > 0 && after.mp == before.mp - cost, "MP did not fall by a tenth of the maximum");
                   }});
  // 重击 until the hero has less than its cost left, then once more: the
  // world fails it (the client's cast request is over and a new cast may
  // go) and takes nothing.
  struct Run {
    int paid = 0;
    bool refused = false;
  };
  auto run = std::make_shared<Run>();
  steps.push_back({"a cast the hero cannot pay fails and takes no MP",
                   [run](WorldStage& w) {
                     for (int k = 0; k < 10 && w.book().vitals().mp >= s::kSlashMp; ++k) {
                       if (!s::Cast(w, s::kSlash)) return false;
                       ++run->paid;
                     }
                     g_character->castRequested = 1;
                     if (!s::Ask(w, s::kSlash)) return false;
                     run->refused = g_character->castRequested == 0;
                     g_character->castRequested = g_character->castConfirmed = g_character->awaitingCast = 0;
                     return true;
                   },
                   [run](const Held& before, const Held& after) {
                     return Expect(run->refused, "the client's cast was not failed; ") +
                            Expect(after.mp == before.mp - s::kSlashMp * run->paid && after.mp < s::kSlashMp,
                                   "MP moved by " + std::to_string(after.mp - before.mp) + " for " +
                                       std::to_string(run->paid) + " paid casts");
                   }});
  // The skill window: an upgrade of a skill not learned yet is refused, the
  // activation teaches it for its points, a second activation is refused.
  steps.push_back({"破军 is activated for its 2 skill points, once",
                   [](WorldStage& w) {
                     return w.book().skillPoints() >= 5 && s::SkillWindow(w, 72, s::kBreaker) &&
                            s::SkillWindow(w, 76, s::kBreaker) && s::SkillWindow(w, 76, s::kBreaker);
                   },
                   [](const Held& before, const Held& after) {
                     return s::SkillsMoved(before, after, {}, {s::kBreaker}, -2);
                   }});
  // Its upgrade takes it to the next level for that level's points; the
  // last level has no next, and its upgrade is refused.
  steps.push_back({"破军 is raised to its second level for 3 skill points",
                   [](WorldStage& w) {
                     return s::SkillWindow(w, 72, s::kBreaker) && s::SkillWindow(w, 72, s::kBreakerSecond);
                   },
                   [](const Held& before, const Held& after) {
                     return s::SkillsMoved(before, after, {s::kBreaker}, {s::kBreakerSecond}, -3);
                   }});
  return steps;
}

}  // namespace herobook
