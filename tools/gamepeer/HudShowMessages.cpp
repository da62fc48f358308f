/*
 * Answers two chat phrases with scripted sample messages for the HUD and builds the bodies they
 * need. Handle tries a frame first as the answer to a timed notice, then as a chat request on
 * channel 4, and returns false for the rest. The scene keeps no state between frames, so it
 * accepts a notice's answer whether or not it sent a notice.
 */
#include "tools/gamepeer/HudShowMessages.h"

#include <cstdio>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/gamepeer/TeamMessages.h"

namespace gamepeer {

std::vector<uint8_t> TimedNoticeBody(const TimedNoticeMessage& n) {
  std::vector<uint8_t> b;
  body::I32(&b, n.mapIndex);
  b.push_back(n.show);
  b.insert(b.end(), n.text.begin(), n.text.end());
  b.push_back(0);
  return b;
}

bool ReadTimedNoticeAnswer(const Frame& f, int32_t* mapIndex) {
  if (f.main != 64 || f.sub != 161 || f.body.size() < 4) return false;
  uint32_t v = 0;
  // Low byte first: 02 00 00 00 gives map 2. Bytes past the fourth are ignored.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(f.body[i]) << (8 * i);
  *mapIndex = static_cast<int32_t>(v);
  return true;
}

std::string ChatLink(const std::string& shown, const std::string& data) {
  std::string s = "\x02";
  // The length counts bytes, not characters, and goes out as a single byte, so shown must be 1 to
  // 255 bytes long.
  s.push_back(static_cast<char>(shown.size()));
  s += shown;
  s.push_back('\x03');
  // Bits 0 and 15 are set so that neither byte of the value is zero (a zero
  // would end the text on the wire); readers ignore them.
  const unsigned v = (static_cast<unsigned>(data.size()) << 1) | 0x8001;
  // Low byte first: 12 bytes of data give 24 | 0x8001 = 0x8019, sent as 0x19, 0x80.
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
  return s + data;
}

std::vector<uint8_t> FullAttributeSheet() {
  // Bytes 0 and 1 are not written below and stay zero; the base values fill 2 to 11 and the next
  // ten values 12 to 51.
  std::vector<uint8_t> b(96, 0);
  const uint16_t base[5] = {18, 15, 8, 9, 12};
  for (int k = 0; k < 5; ++k) PutU16(b.data() + 2 + 2 * k, base[k]);
  for (int k = 0; k < 10; ++k) PutU32(b.data() + 12 + 4 * k, static_cast<uint32_t>(40 + 7 * k));
  PutU32(b.data() + 52, 12);
  PutU32(b.data() + 56, static_cast<uint32_t>(-5));
  const uint32_t elements[5] = {10, 30, 5, 0, 8};  // 金 木 水 火 土
  for (int k = 0; k < 5; ++k) PutU32(b.data() + 60 + 4 * k, elements[k]);
  PutU32(b.data() + 80, 66);   // friendliness
  PutU32(b.data() + 84, 350);  // contribution
  PutU32(b.data() + 88, 2);    // PK
  PutU32(b.data() + 92, 120);  // vigor
  return b;
}

std::vector<uint8_t> MeritBody(int32_t merit, uint8_t rank) {
  std::vector<uint8_t> b;
  body::I32(&b, 0);
  body::I32(&b, merit);
  b.push_back(rank);
  return b;
}

bool HudShowScene::Handle(GamePeer* peer, const Frame& f) {
  if (int32_t map = 0; ReadTimedNoticeAnswer(f, &map)) {
    std::printf("timed notice answered: map %d\n", map);
    return true;
  }
  ChatRequest say;
  if (!ReadChatRequest(f, &say) || say.channel != 4) return false;
  if (say.text == "演示 面板") {
    peer->Send(64, 19, FullAttributeSheet());
    peer->Send(64, 50, MeritBody(20000, 4));
    peer->Send(71, 30, TeamMemberIdBody(5101));
    PetRowMessage pet;
    pet.id = kPanelPetId, pet.maxHp = 100, pet.hp = 40, pet.templateId = 3100;
    peer->Send(78, 20, PetRowBody(pet));
    ChatLine line;
    line.channel = 8;
    line.text = "面板: 属性窗已打开, 队员青衣下线, 灵狐受伤; 点击铁拳说的地点前往";
    peer->Send(68, 2, ChatLineBody(line));
    // 铁拳 names the place in the team channel: the hidden data holds pixels, the shown text tiles.
    ChatLine place;
    place.channel = 2, place.senderId = 5102, place.senderName = "铁拳";
    // Both halves must name the same spot: 1472 and 704 are 64 times the tiles 23 and 11.
    place.text = ChatLink("[主城(23,11)]", "3_1_1472_704");
    peer->Send(68, 2, ChatLineBody(place));
    const std::vector<uint8_t> open = {1};
    // Goes out after 64/19 and 64/50, so the sheet has its values when this opens it.
    peer->Send(64, 28, open);
    std::printf("panels sent\n");
    return true;
  }
  if (say.text != "演示 提醒") return false;
  TimedNoticeMessage n;
  n.mapIndex = 2;
  n.text = "雪原的限时活动已经开始, 是否前往?";
  peer->Send(64, 160, TimedNoticeBody(n));
  std::printf("timed notice sent\n");
  return true;
}

}  // namespace gamepeer
