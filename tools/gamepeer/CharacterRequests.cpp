/*
 * Decodes the client's request frames into plain structs or single ids. A reader first checks the
 * main and sub numbers and the body length, and leaves its output untouched when they don't fit. A
 * fixed-width name field without a zero is taken at full width, while free text without one makes
 * the read fail.
 */
#include "tools/gamepeer/CharacterRequests.h"

#include <cstring>

#include "client/src/net/protocol.h"

namespace gamepeer {

namespace {
// The text from `at` up to its zero; false without one inside the body.
bool TextAt(const Frame& f, size_t at, std::string* out) {
  // Must come before the subtraction below, which would wrap for an `at` past the end.
  if (at >= f.body.size()) return false;
  const auto* begin = f.body.data() + at;
  const void* zero = std::memchr(begin, 0, f.body.size() - at);
  if (!zero) return false;
  out->assign(reinterpret_cast<const char*>(begin), static_cast<const uint8_t*>(zero) - begin);
  return true;
}
bool Int32Message(const Frame& f, uint8_t main, uint8_t sub, int32_t* out) {
  if (f.main != main || f.sub != sub || f.body.size() != 4) return false;
  *out = static_cast<int32_t>(GetU32(f.body.data()));
  return true;
}
}  // namespace

bool ReadRenameRequest(const Frame& f, RenameRequest* out) {
  if (f.main != 64 || f.sub != 51 || f.body.size() != 261) return false;
  out->characterId = static_cast<int32_t>(GetU32(f.body.data()));
  const auto* field = f.body.data() + 4;
  // The search stays inside bytes 4 to 259, so a name without a zero comes out 256 bytes long and
  // never takes in the byte at 260.
  const void* zero = std::memchr(field, 0, 256);
  out->zeroClosed = zero != nullptr;
  out->name.assign(reinterpret_cast<const char*>(field),
                   zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : 256);
  out->confirm = f.body[260];
  return true;
}

bool ReadScriptRequest(const Frame& f, ScriptRequest* out) {
  if (f.main != 64 || f.sub != 101 || f.body.size() < 34) return false;
  const auto* field = f.body.data();
  const void* zero = std::memchr(field, 0, 32);
  out->name.assign(reinterpret_cast<const char*>(field),
                   zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : 32);
  // Fails when no zero follows the name field; out->name is already replaced by then.
  if (!TextAt(f, 32, &out->text)) return false;
  // A text of "hi" is closed at exactly 36 bytes, 32 + 2 + 2. Any other length leaves closed
  // false, yet the read succeeds.
  out->closed = 32 + out->text.size() + 2 == f.body.size() && f.body.back() == 0;
  return true;
}

bool ReadQuestValueRequest(const Frame& f, QuestValueRequest* out) {
  if (f.main != 65 || f.sub != 111 || f.body.size() < 5) return false;
  out->value = static_cast<int32_t>(GetU32(f.body.data()));
  if (!TextAt(f, 4, &out->text)) return false;
  // One zero ends this text, so "ab" needs 4 + 2 + 1 = 7 bytes.
  out->closed = 4 + out->text.size() + 1 == f.body.size();
  return true;
}

bool ReadPlayerQuery(const Frame& f, PlayerQuery* out) {
  if (f.main != 64 || f.sub != 130 || f.body.size() != 8) return false;
  out->characterId = static_cast<int32_t>(GetU32(f.body.data()));
  out->playerId = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}

bool ReadPetQuery(const Frame& f, int32_t* petId) { return Int32Message(f, 64, 133, petId); }

bool ReadShortcutId(const Frame& f, uint16_t* id) {
  if (f.main != 65 || f.sub != 76 || f.body.size() != 2) return false;
  *id = GetU16(f.body.data());
  return true;
}

bool ReadFriendCongratulation(const Frame& f, int32_t* friendId) { return Int32Message(f, 64, 103, friendId); }
bool ReadFriendThanks(const Frame& f, int32_t* friendId) { return Int32Message(f, 64, 105, friendId); }

}  // namespace gamepeer
