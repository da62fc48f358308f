// The NPC dialogs and the quests as the server speaks of them: the NPC
// dialog (74/0 text, 74/2 close, 74/3 a question with options), the quest
// book's messages (64/75 .. 64/81), the quest dialogs (64/82, 64/84,
// 64/85); and the client's answers (74/1, 64/86, 64/87, 64/89). NpcScene
// puts the sample NPC "演示" on the map and plays the NPC and quest demo
// from its dialog.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// 74/0: {u8 key, u8 kind, char[32] NPC name, u32 length, text}; the text is
// masked with the key (each byte xor key) unless the key is 0.
Body NpcDialogBody(uint8_t key, uint8_t kind, const std::string& npc, const std::string& text);
// 74/3: {title, s8 count, count texts}, each NUL-ended.
Body NpcQuestionBody(const std::string& title, int8_t count, const std::vector<std::string>& options);
// 64/75: {4 bytes, u16 quest, u8 announce, u8 complete}.
Body QuestAddedBody(uint16_t quest, bool announce, bool complete);
// 64/76: {4 bytes, u16 quest, u16 result}: 1 abandoned, other completed.
Body QuestRemovedBody(uint16_t quest, uint16_t result);
// 64/77 and 64/78: {4 bytes, u16 quest, char[8] key, s16 delta or value}.
Body ObjectiveValueBody(uint16_t quest, const std::string& key, int16_t value);
// 64/79: {4 bytes, u16 quest, char[8] key, char[50] text, s16 current, s16 target, s16 fail value}.
Body ObjectiveBody(uint16_t quest, const std::string& key, const std::string& text, int16_t current, int16_t target,
                   int16_t failValue);
// 64/80: {4 bytes, u32 count, the ids}; count may differ from the ids sent.
Body DoneListBody(uint32_t count, const std::vector<uint16_t>& ids);
// 64/82: {4 bytes, u16 quest, u32 ring}; 64/85: {4 bytes, u16 quest}.
Body QuestOfferBody(uint16_t quest, uint32_t ring);
Body QuestHandInBody(uint16_t quest);
// 64/84: {4 bytes, char[32] NPC name, text}.
Body NpcTextBody(const std::string& npc, const std::string& text);

// 74/1 {u8 option}.
bool ReadDialogAnswer(const Frame& f, uint8_t* option);
// 64/89 {u32 character, u16 quest, u32 ring}.
struct QuestAccept {
  uint32_t characterId = 0;
  uint16_t quest = 0;
  uint32_t ring = 0;
};
bool ReadQuestAccept(const Frame& f, QuestAccept* out);
// 64/86 {u16 quest, u8 reward - 1 (254 none)}.
bool ReadQuestComplete(const Frame& f, uint16_t* quest, uint8_t* reward);
// 64/87 {u32 character, u16 quest, 4 zero bytes}: exactly 10 bytes.
bool ReadQuestAbandon(const Frame& f, uint32_t* characterId, uint16_t* quest);

class NpcScene {
 public:
  static constexpr uint16_t kNpcId = 41;
  static constexpr uint16_t kDemoQuest = 25;
  static constexpr uint8_t kKey = 0x5A;
  // The NPC's options: one line each, the option number is its place.
  struct Option {
    const char* text;
    const char* chatWord;  // the demo's chat word, or null for this scene's own
  };
  static const std::vector<Option>& Options();
  // The dialog text: a place link, then the options.
  static std::string DialogText();
  // Puts the NPC on the map once the hero is in the world; an accepted demo
  // quest's three wolves fall one by one, a second apart (64/78), and the
  // third completes it.
  void Tick(GamePeer* peer, uint32_t heroId);
  // A new entry into the world (a first one, a return from the character
  // list, a reconnection, another line): the client's map is new, so the
  // NPC is placed again, and no dialog of the last stay is open.
  void Enter() { placed_ = false, dialogOpen_ = false; }
  // Talks, answers and quest requests; true when the frame was one of them.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // The chat line of the demonstration chosen last in the dialog (once).
  std::string TakeChatWord() { return std::exchange(chatWord_, std::string()); }

 private:
  bool placed_ = false;
  // Answers count only while this scene's own dialog is open: a test's
  // dialog of another NPC gets answers the scene must leave alone.
  bool dialogOpen_ = false;
  std::string chatWord_;
  uint16_t progressQuest_ = 0;  // the accepted quest whose wolves still fall
  int16_t wolves_ = 0;
  uint64_t nextWolfMs_ = 0;  // steady-clock milliseconds
};

}  // namespace gamepeer
