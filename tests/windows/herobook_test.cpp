// The sample world keeps one book of the hero: every request of its
// demonstrations that changes the hero (money, ingots, bag items, their
// counts and cells, pets and their capacity, HP and MP, skills, offline
// time) changes the book as the game's
// server would, and the client, told by the messages that server sends,
// holds afterwards what the book holds. One client and one world for all the
// steps: each step's change is checked on the book, then the client's
// record against the book.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/net/TCPClient.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/DemoRequests.h"

namespace herobook {

namespace gp = gamepeer;

std::string Describe(const Held& h) {
  std::ostringstream o;
  o << "money " << h.money << ", ingots " << h.gold << "/" << h.silver << ", HP " << h.hp << "/" << h.maxHp << ", MP "
    << h.mp << "/" << h.maxMp << ", offline " << h.offline << ", bag {";
  for (const auto& [t, n] : h.bag) o << " " << t << "x" << n;
  o << " }, pets {";
  for (uint32_t id : h.pets) o << " " << id;
  o << " }";
  return o.str();
}

std::string DescribeAll(const Held& h) {
  std::ostringstream o;
  o << Describe(h) << " of " << h.petCapacity << " (bank " << h.bankCapacity << "), cells {";
  for (const auto& [serial, cell] : h.cells) o << " " << serial << "@" << cell;
  o << " }, skills {";
  for (uint16_t id : h.skills) {
    o << " " << id;
    if (auto it = h.skillNumbers.find(id); it != h.skillNumbers.end()) o << "#" << it->second;
  }
  o << " } with " << h.skillPoints << " points";
  return o.str();
}

std::string Moved(const Held& before, const Held& after, int64_t money, const std::map<uint32_t, int>& bag) {
  std::string wrong;
  if (after.money - before.money != money)
    wrong += "money moved by " + std::to_string(after.money - before.money) + ", not " + std::to_string(money) + "; ";
  std::set<uint32_t> templates;
  for (const auto& [t, n] : before.bag) templates.insert(t);
  for (const auto& [t, n] : after.bag) templates.insert(t);
  for (uint32_t t : templates) {
    const int want = bag.count(t) ? bag.at(t) : 0;
    if (BagCount(after, t) - BagCount(before, t) != want)
      wrong += "template " + std::to_string(t) + " moved by " + std::to_string(BagCount(after, t) - BagCount(before, t)) +
               ", not " + std::to_string(want) + "; ";
  }
  return wrong;
}

void WorldStage::TearDown() {
  stop_ = true;
  if (server_.joinable()) server_.join();
  if (server2_.joinable()) server2_.join();
  line2_.Stop();
  GameHarness::TearDown();
  ItemTemplateTable::Free(g_itemTemplates);
  g_itemTemplates = nullptr;
  FreeSkillTable(g_skillTable);
  g_skillTable = nullptr;
}

void WorldStage::StartWorld() {
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  ASSERT_NE(g_itemTemplates, nullptr);
  // The client keeps only the learned skills its skill table knows.
  if (!g_skillTable) g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
  ASSERT_NE(g_skillTable, nullptr);
  for (const gp::WorldPeer::Account& a : gp::SampleAccounts()) world_.AddAccount(a);
  world_.PlayAnnouncements();
  world_.AdoptConnection();
  server_ = std::thread([this] { world_.Run(&stop_); });
}

bool WorldStage::Request(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  if (body.size() + kFrameHeaderSize > kSendBufferSize) return false;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, static_cast<uint16_t>(body.size()), main, sub);
  if (!body.empty()) std::memcpy(frame + kFrameHeaderSize, body.data(), body.size());
  const size_t before = linePeer().Received().size();
  if (!g_tcpClient->sendPacket(frame, true, true) || !g_tcpClient->flush()) return false;
  // Answered: the world has gone past the request (its answers are sent by
  // then), and a mark sent after them has come back through the client.
  const bool answered = FrameUntil([&] {
    const size_t got = linePeer().Received().size();
    return got > before && lineWorld().handled() >= got;
  }, 8000);
  return answered && Settle();
}

bool WorldStage::Settle() {
  const int32_t mark = 0x5A000000 + static_cast<int32_t>(++marks_);
  std::vector<uint8_t> probe(4);
  PutU32(probe.data(), static_cast<uint32_t>(mark));
  return linePeer().Send(64, 74, {}) && linePeer().Send(64, 106, probe) &&
         FrameUntil([&] { return g_character->hudValue == mark; });
}

bool WorldStage::Say(const std::string& text) {
  const gp::Frame f = gp::ChatRequestFrame(text);
  return Request(f.main, f.sub, f.body);
}

bool WorldStage::Until(const std::function<bool()>& cond, int ms) {
  return FrameUntil(cond, ms) && Settle();
}

bool WorldStage::Enter(uint32_t characterId) {
  if (!loggedIn_) {
    std::vector<uint8_t> login(95, 0);
    std::memcpy(login.data(), "demo", 4);
    std::memcpy(login.data() + 50, "demo1234", 8);
    PutU32(login.data() + 70, kProtocolConstant);
    PutU32(login.data() + 86, 0xFFFFFFFFu);
    if (!Request(1, 1, login)) return false;
    loggedIn_ = true;
  }
  std::vector<uint8_t> enter(9, 0);
  PutU32(enter.data(), 1001);
  PutU32(enter.data() + 4, characterId);
  if (!Request(64, 0, enter)) return false;
  return g_character->id == characterId && GameStage::CurrentMap() != nullptr && book().heroId() == characterId;
}

bool WorldStage::BackToCharacters() { return Request(64, 64, {}); }

Held WorldStage::ClientHeld() {
  Held h;
  Character* c = g_character;
  if (c->bag) {
    h.money = c->bag->m_money;
    for (Item* i = c->bag->First(); i; i = c->bag->Next())
      if (i->m_place == 245) h.bag[i->m_templateId] += i->m_count, h.cells[i->m_serial] = i->m_slot;
  }
  if (c->learnedSkills)
    for (int i = 0; i < c->learnedSkills->count; ++i)
      h.skills.insert(static_cast<const LearnedSkill*>(c->learnedSkills->items[i])->skillId);
  // A cast goes by the learned skill's number.
  if (c->learnedSkills)
    for (int i = 0; i < c->learnedSkills->count; ++i) {
      const auto* learned = static_cast<const LearnedSkill*>(c->learnedSkills->items[i]);
      h.skillNumbers[learned->skillId] = learned->slot;
    }
  h.skillPoints = c->hudNumber;
  h.gold = c->goldIngots, h.silver = c->silverIngots;
  h.hp = c->vitals[1], h.maxHp = c->vitals[2], h.mp = c->vitals[3], h.maxMp = c->vitals[4];
  // The team's own row shows the hero's bars: it must not hold others.
  if (const TeamMember* own = TeamMenu::FindMember(c->id)) {
    if (own->hp != h.hp || own->mp != h.mp) h.hp = own->hp, h.mp = own->mp;
  }
  for (int i = 0; i < SlaveCount(); ++i)
    if (const SlaveRecord* s = SlaveAt(i)) h.pets.insert(s->Id());
  h.petCapacity = g_slaveCapacity, h.bankCapacity = g_slaveBankCapacity;
  if (g_mainMenu && g_mainMenu->lixianjingyanMenu) h.offline = g_mainMenu->lixianjingyanMenu->offlineSeconds;
  return h;
}

Held WorldStage::BookHeld() {
  Held h;
  const gp::HeroBook& b = book();
  h.money = b.money();
  const gp::HeroBook::Ingots in = b.ingots();
  h.gold = in.gold, h.silver = in.silver;
  const gp::HeroBook::Vitals v = b.vitals();
  h.hp = v.hp, h.maxHp = v.maxHp, h.mp = v.mp, h.maxMp = v.maxMp;
  for (const auto& [serial, item] : b.items())
    if (item.place == 245) h.bag[item.templateId] += item.count, h.cells[serial] = item.cell;
  h.pets = b.pets();
  h.petCapacity = b.petCapacity(), h.bankCapacity = b.bankCapacity();
  h.skills = b.skills();
  for (uint16_t id : h.skills)
    if (std::vector<uint8_t> entry; b.Skill(id, &entry) && !entry.empty()) h.skillNumbers[id] = entry[0];
  h.skillPoints = b.skillPoints();
  h.offline = b.offlineSeconds();
  return h;
}

// What the client holds, for what the book knows of: a value the server has
// not told yet (HP before any vitals, the offline time without the window)
// is left out on both sides.
std::string Difference(Held client, Held book) {
  if (client.offline < 0) book.offline = -1;
  if (book.maxHp == 0) client.maxHp = 0;
  if (book.maxMp == 0) client.maxMp = 0;
  if (book.petCapacity < 0) client.petCapacity = -1;
  if (book.bankCapacity < 0) client.bankCapacity = -1;
  if (book.skillPoints < 0) client.skillPoints = -1;
  for (auto it = book.skillNumbers.begin(); it != book.skillNumbers.end();)
    it = client.skillNumbers.count(it->first) ? std::next(it) : book.skillNumbers.erase(it);
  const std::string c = DescribeAll(client), b = DescribeAll(book);
  return c == b ? std::string() : "client: " + c + "\n  book: " + b;
}

namespace {

class HeroBookCheck : public WorldStage {};

// A cast goes by the learned skill's number: two skills under one number
// cast the wrong one. The skills that share a number ("" when none do).
std::string SharedSkillNumbers(const Held& h) {
  std::map<int, std::string> by;
  std::string shared;
  for (const auto& [id, number] : h.skillNumbers) {
    if (by.count(number)) shared += std::to_string(id) + " and " + by[number] + " are both number " + std::to_string(number) + "; ";
    by[number] = std::to_string(id);
  }
  return shared;
}

TEST_F(HeroBookCheck, EveryRequestThatChangesTheHeroReachesTheClientAsTheBookHoldsIt) {
  StartWorld();
  ASSERT_TRUE(Enter(7)) << "勇者 did not enter";
  ASSERT_EQ(Difference(ClientHeld(), BookHeld()), "") << "at the entry";
  EXPECT_EQ(SharedSkillNumbers(ClientHeld()), "") << "at the entry";
  std::vector<Step> steps;
  for (auto group : {RequestSteps, PetSteps, CommerceSteps, RewardSteps, ForgeSteps, UseSteps, SheetSteps, SkillSteps,
                     ServiceSteps, PickupSteps})
    for (Step& s : group()) steps.push_back(std::move(s));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const Held before = BookHeld();
    ASSERT_TRUE(s.play(*this)) << s.name << ": not played";
    const Held after = BookHeld();
    EXPECT_EQ(s.change(before, after), "") << s.name << "\n  before: " << Describe(before)
                                           << "\n  after: " << Describe(after);
    EXPECT_EQ(Difference(ClientHeld(), after), "") << s.name;
  }
  // After all that, 勇者 leaves for another character and comes back: he
  // finds what he left with, in the book and in the client.
  const Held left = BookHeld();
  ASSERT_TRUE(BackToCharacters() && Enter(10) && BackToCharacters() && Enter(7));
  EXPECT_EQ(DescribeAll(BookHeld()), DescribeAll(left));
  EXPECT_EQ(Difference(ClientHeld(), BookHeld()), "") << "勇者 back";
  EXPECT_EQ(SharedSkillNumbers(ClientHeld()), "") << "勇者 back";
}

}  // namespace
}  // namespace herobook
