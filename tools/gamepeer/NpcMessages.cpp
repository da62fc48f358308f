/*
 * Runs the sample NPC: its dialog, the demo menu inside that dialog, and one quest from offer to
 * removal. Tick places the NPC once a hero is present and feeds the progress of an accepted quest.
 * Handle opens the dialog, turns the chosen link into a quest offer or a chat word kept in
 * chatWord_, and then follows the accept, abandon and complete frames. The two share
 * progressQuest_, wolves_ and nextWolfMs_, where a progressQuest_ of 0 means that nothing is being
 * counted.
 */
#include "tools/gamepeer/NpcMessages.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/DemoRequests.h"

namespace gamepeer {

namespace {
// A steady clock, so setting the system time cannot stall or rush the quest's progress.
uint64_t SteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
void NpcText(Body* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}
// Writes exactly width bytes, padded with zeros, and the last one is always zero. With width 8,
// "1001" is followed by four zeros and a 9-byte string keeps its first 7 bytes. The cut goes by
// bytes, so it can split a two-byte GBK character.
void Fixed(Body* b, const std::string& s, size_t width) {
  size_t at = b->size();
  b->resize(at + width, 0);
  std::memcpy(b->data() + at, s.data(), s.size() < width ? s.size() : width - 1);
}
// Four zero bytes that open the quest bodies and NpcTextBody; the dialog and question bodies go
// without them.
Body Head() { return Body(4, 0); }

// GBK texts of the scene.
const char kNpcName[] = "\xD1\xDD\xCA\xBE";                    // the sample NPC
const char kChatWord[] = "\xD1\xDD\xCA\xBE\x20\xC8\xCE\xCE\xF1";  // its demo's chat word
const char kWelcome[] = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xD1\xDD\xCA\xBE\xA1\xA3";
const char kVillageGate[] = "\xB4\xE5\xBF\xDA";
}  // namespace

// Only the text is XORed with key; the name, the length and the closing zero stay plain. A text
// byte equal to key becomes 0, so a zero does not reliably mark the end, and the length, which
// leaves out the closing zero, does.
Body NpcDialogBody(uint8_t key, uint8_t kind, const std::string& npc, const std::string& text) {
  Body b;
  body::U8(&b, key);
  body::U8(&b, kind);
  Fixed(&b, npc, 32);
  body::U32(&b, static_cast<uint32_t>(text.size()));
  for (char c : text) b.push_back(static_cast<uint8_t>(c) ^ key);
  b.push_back(0);
  return b;
}

// count is written as given and not checked against options, so the caller must keep the two in
// step. DoneListBody treats its count the same way.
Body NpcQuestionBody(const std::string& title, int8_t count, const std::vector<std::string>& options) {
  Body b;
  NpcText(&b, title);
  body::U8(&b, static_cast<uint8_t>(count));
  for (const std::string& o : options) NpcText(&b, o);
  return b;
}

Body QuestAddedBody(uint16_t quest, bool announce, bool complete) {
  Body b = Head();
  body::U16(&b, quest);
  body::U8(&b, announce ? 1 : 0);
  body::U8(&b, complete ? 1 : 0);
  return b;
}

Body QuestRemovedBody(uint16_t quest, uint16_t result) {
  Body b = Head();
  body::U16(&b, quest);
  body::U16(&b, result);
  return b;
}

Body ObjectiveValueBody(uint16_t quest, const std::string& key, int16_t value) {
  Body b = Head();
  body::U16(&b, quest);
  Fixed(&b, key, 8);
  body::U16(&b, static_cast<uint16_t>(value));
  return b;
}

// A fixed 70 bytes: 4 of head, 2 of quest, 8 of key, 50 of text and three 2-byte values. Key and
// text thus hold at most 7 and 49 bytes, and a failValue of -1 goes out as 0xFFFF.
Body ObjectiveBody(uint16_t quest, const std::string& key, const std::string& text, int16_t current, int16_t target,
                   int16_t failValue) {
  Body b = Head();
  body::U16(&b, quest);
  Fixed(&b, key, 8);
  Fixed(&b, text, 50);
  body::U16(&b, static_cast<uint16_t>(current));
  body::U16(&b, static_cast<uint16_t>(target));
  body::U16(&b, static_cast<uint16_t>(failValue));
  return b;
}

Body DoneListBody(uint32_t count, const std::vector<uint16_t>& ids) {
  Body b = Head();
  body::U32(&b, count);
  for (uint16_t id : ids) body::U16(&b, id);
  return b;
}

Body QuestOfferBody(uint16_t quest, uint32_t ring) {
  Body b = Head();
  body::U16(&b, quest);
  body::U32(&b, ring);
  return b;
}

Body QuestHandInBody(uint16_t quest) {
  Body b = Head();
  body::U16(&b, quest);
  return b;
}

Body NpcTextBody(const std::string& npc, const std::string& text) {
  Body b = Head();
  Fixed(&b, npc, 32);
  NpcText(&b, text);
  return b;
}

bool ReadDialogAnswer(const Frame& f, uint8_t* option) {
  if (f.main != 74 || f.sub != 1 || f.body.size() != 1) return false;
  *option = f.body[0];
  return true;
}

bool ReadQuestAccept(const Frame& f, QuestAccept* out) {
  // Needs 4 + 2 + 4 bytes and ignores what follows them, while ReadQuestAbandon insists on exactly
  // 10 and uses only the first 6.
  if (f.main != 64 || f.sub != 89 || f.body.size() < 10) return false;
  out->characterId = GetU32(f.body.data());
  out->quest = GetU16(f.body.data() + 4);
  out->ring = GetU32(f.body.data() + 6);
  return true;
}

bool ReadQuestComplete(const Frame& f, uint16_t* quest, uint8_t* reward) {
  if (f.main != 64 || f.sub != 86 || f.body.size() < 3) return false;
  *quest = GetU16(f.body.data());
  *reward = f.body[2];
  return true;
}

bool ReadQuestAbandon(const Frame& f, uint32_t* characterId, uint16_t* quest) {
  if (f.main != 64 || f.sub != 87 || f.body.size() != 10) return false;
  *characterId = GetU32(f.body.data());
  *quest = GetU16(f.body.data() + 4);
  return true;
}

// Built on the first call and then shared. A null chatWord marks the entries that start no demo,
// the quest at the front and the goodbye at the end. Handle relies on the quest staying at index
// 0.
const std::vector<NpcScene::Option>& NpcScene::Options() {
  // One line per demo; a chat word hands the choice to that demo's scene.
  static const std::vector<Option> options = [] {
    std::vector<Option> o = {{"\xC8\xCE\xCE\xF1\xD1\xDD\xCA\xBE", nullptr}};  // the quest demo
    for (const DemoMenuEntry& e : DemoMenu()) o.push_back({e.caption, e.chatLine});
    o.push_back({"\xD4\xD9\xBC\xFB", nullptr});  // goodbye: the dialog closes
    return o;
  }();
  return options;
}

// The place link comes first and the options follow in list order. Handle works out the choice
// from that order, so another link added before the options would shift every answer.
std::string NpcScene::DialogText() {
  std::string text = std::string(kWelcome) + "\\n/*12_" + kVillageGate + "<1_1200_900>*/";
  for (const Option& o : Options()) text += std::string("/*2_") + o.text + "*/";
  return text;
}

void NpcScene::Tick(GamePeer* peer, uint32_t heroId) {
  // One wolf a second: after an accept the values 1, 2 and 3 go out about 1, 2 and 3 seconds
  // later, and the third stops the count.
  if (progressQuest_ && SteadyMs() >= nextWolfMs_) {
    ++wolves_;
    peer->Send(64, 78, ObjectiveValueBody(progressQuest_, "1001", wolves_));
    std::printf("quest %u: wolf %d of 3\n", progressQuest_, wolves_);
    nextWolfMs_ = SteadyMs() + 1000;
    if (wolves_ >= 3) progressQuest_ = 0;
  }
  // Waits for a hero id, then runs once for the life of the scene, as placed_ is never cleared
  // here.
  if (placed_ || !heroId) return;
  NpcRecord npc;
  npc.id = kNpcId, npc.x = 1200 + 80, npc.y = 900 + 150, npc.direction = 4, npc.typeId = 0, npc.name = kNpcName;
  peer->Send(66, 0, NpcBody(npc));
  std::printf("NPC %u placed for the dialog demo\n", kNpcId);
  // The quests done so far (none): the quest book lists what the hero may
  // take, and the quest button tells of a main quest among them.
  peer->Send(64, 80, DoneListBody(0, {}));
  placed_ = true;
}

bool NpcScene::Handle(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest chat;
  // Two ways open the dialog: a 65/13 frame carrying the NPC's id, or the chat word typed exactly.
  bool asked = (f.main == 65 && f.sub == 13 && f.body.size() >= 2 && GetU16(f.body.data()) == kNpcId) ||
               (ReadChatRequest(f, &chat) && chat.text == kChatWord);
  if (asked) {
    peer->Send(74, 0, NpcDialogBody(kKey, 0, kNpcName, DialogText()));
    dialogOpen_ = true;
    std::printf("NPC dialog shown\n");
    return true;
  }
  uint8_t option = 0;
  // With no dialog of this scene open, a 74/1 answer is not taken and the function ends up
  // returning false, so another handler can have it.
  if (dialogOpen_ && ReadDialogAnswer(f, &option)) {
    dialogOpen_ = false;
    // Link 1 is the place link; the options follow it.
    size_t index = option >= 2 ? option - 2u : Options().size();
    std::printf("NPC dialog answered %u\n", option);
    // Answer 2 gives index 0, the quest, and 3 gives the first demo. Answers 0 and 1 are mapped to
    // the list's size, so they fall through to closing the dialog instead of wrapping below zero.
    if (index == 0) {
      peer->Send(64, 82, QuestOfferBody(kDemoQuest, 0));
    } else if (index < Options().size() && Options()[index].chatWord) {
      std::printf("demo asked: %s\n", Options()[index].chatWord);
      chatWord_ = Options()[index].chatWord;
      peer->Send(74, 2, {});
    } else {
      // The goodbye option, or the dialog's "x" and "离开" (254): the
      // service ends, the dialog closes and the hero stands again.
      peer->Send(74, 2, {});
    }
    return true;
  }
  QuestAccept accept;
  if (ReadQuestAccept(f, &accept)) {
    peer->Send(64, 75, QuestAddedBody(accept.quest, true, false));
    // The key must be the one Tick sends with its values. The %d marks travel unformatted, with
    // the numbers 0 and 3 in their own fields.
    peer->Send(64, 79, ObjectiveBody(accept.quest, "1001", "\xB4\xF2\xB0\xDC\xD2\xB0\xC0\xC7(%d/%d)", 0, 3, -1));
    std::printf("quest %u accepted by %u\n", accept.quest, accept.characterId);
    // Only one quest is counted at a time, so accepting another takes over the counter and starts
    // it from 0.
    progressQuest_ = accept.quest, wolves_ = 0;
    nextWolfMs_ = SteadyMs() + 1000;
    (void)heroId;
    return true;
  }
  uint32_t who = 0;
  uint16_t quest = 0;
  uint8_t reward = 0;
  if (ReadQuestAbandon(f, &who, &quest)) {
    // Stops the counter first, or Tick would go on sending values for a quest the client has just
    // removed. Abandoning some other quest leaves the count running.
    if (quest == progressQuest_) progressQuest_ = 0;
    peer->Send(64, 76, QuestRemovedBody(quest, 1));
    std::printf("quest %u abandoned\n", quest);
    return true;
  }
  if (ReadQuestComplete(f, &quest, &reward)) {
    // Result 0 marks a completed quest, where the abandon branch sends 1. The chosen reward is
    // only logged.
    peer->Send(64, 76, QuestRemovedBody(quest, 0));
    std::printf("quest %u completed, reward %u\n", quest, reward);
    return true;
  }
  return false;
}

}  // namespace gamepeer
