// The in-game stage in process against the sample world's server itself
// (WorldPeer on the harness's connection): the test logs in and enters as
// the client does, sends the requests the windows send, and reads back both
// what the client holds of the hero and what the server's book of the hero
// holds. The book check's steps are grouped by the scenes that answer them;
// each group lives in its own file and returns its steps.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameHarness.h"
#include "tools/gamepeer/LoginMessages.h"

namespace herobook {

// What the hero holds, as one side sees it: money, ingots, HP and MP, the
// bag's counts by template and each bag item's cell, the carried pets and
// the pet capacities, the learned skills with the free skill points and the
// offline time.
struct Held {
  int32_t money = -1;
  int32_t gold = 0, silver = 0;
  int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;
  std::map<uint32_t, int> bag;  // template -> count
  std::map<uint32_t, int> cells;  // bag item serial -> cell
  std::set<uint32_t> pets;
  int petCapacity = -1, bankCapacity = -1;  // -1: not told
  std::set<uint16_t> skills;
  std::map<uint16_t, int> skillNumbers;  // learned skill -> the number it is cast by
  int skillPoints = -1;  // free skill points; -1: not told
  int64_t offline = -1;  // -1: the side has no offline window
};
std::string Describe(const Held& h);
// The same with the cells, the pet capacities and the skills.
std::string DescribeAll(const Held& h);
// Where the client's record differs from the book's ("" when it does not).
std::string Difference(Held client, Held book);

class WorldStage : public testsupport::GameHarness {
 public:
  void TearDown() override;
  // The sample world serves the connection the harness opened.
  void StartWorld();
  // The login as the client sends it (account "demo"), then the entry of
  // that character; true once the client stands on the map with the
  // entry's messages taken.
  bool Enter(uint32_t characterId);
  // Back to the character list (64/64), as the game menu's exit does.
  bool BackToCharacters();
  // A request as the client sends it; returns once the world has answered
  // it and the client has taken every answer.
  bool Request(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body);
  // A chat line (68/1, the world channel), as the chat box sends it.
  bool Say(const std::string& text);
  // Lets the world's timers run (its own clock is the real one) until the
  // condition holds, the client taking what they send.
  bool Until(const std::function<bool()>& cond, int ms = 4000);
  // Until the client has taken everything the line it is on sent so far.
  bool Settle();

  // The second line: a world of its own on another port, filing into the
  // first line's book, and the client's line list with both lines.
  void StartSecondLine();
  // The line change to that line (0 the first, 1 the second), as the line
  // window makes it; true once the hero stands on the new line with its
  // entry's messages taken.
  bool ChangeLine(int index);
  gamepeer::GamePeer& linePeer() { return line_ ? line2_ : peer_; }
  gamepeer::WorldPeer& lineWorld() { return line_ ? *world2_ : world_; }

  Held ClientHeld();
  Held BookHeld();
  const gamepeer::HeroBook& book() { return peer_.book(); }
  gamepeer::GamePeer& peer() { return peer_; }

  // The harness's clock, input and interface, for a step that acts as
  // the player does (a double click in the bag, the automatic rules' time).
  using testsupport::GameHarness::clock_;
  using testsupport::GameHarness::desk_;
  using testsupport::GameHarness::ui_;

  gamepeer::WorldPeer world_{&peer_};
  volatile bool stop_ = false;
  std::thread server_;
  bool loggedIn_ = false;
  gamepeer::GamePeer line2_;
  std::unique_ptr<gamepeer::WorldPeer> world2_;
  std::thread server2_;
  int line_ = 0;  // the line the client is on
};

// One request of a demonstration that changes the book.
struct Step {
  std::string name;
  // Plays it (say the demonstration's words, send the request).
  std::function<bool(WorldStage&)> play;
  // What the change must be, the book before and after it: empty when
  // right, otherwise what is wrong.
  std::function<std::string(const Held& before, const Held& after)> change;
};

// How many of that template a side's bag holds.
inline int BagCount(const Held& h, uint32_t templateId) {
  auto it = h.bag.find(templateId);
  return it == h.bag.end() ? 0 : it->second;
}
// Empty when ok, otherwise what is wrong.
inline std::string Expect(bool ok, const std::string& what) { return ok ? std::string() : what; }
// The money and the bag's counts by template move by exactly these amounts
// (nothing else in the bag moves); empty when they do.
std::string Moved(const Held& before, const Held& after, int64_t money, const std::map<uint32_t, int>& bag);

// The groups, each in its own file.
std::vector<Step> PetSteps();
std::vector<Step> CommerceSteps();
std::vector<Step> RewardSteps();
std::vector<Step> ForgeSteps();
std::vector<Step> UseSteps();
std::vector<Step> SheetSteps();
std::vector<Step> RequestSteps();
std::vector<Step> SkillSteps();
std::vector<Step> ServiceSteps();
std::vector<Step> PickupSteps();

}  // namespace herobook
