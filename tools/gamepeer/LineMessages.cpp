/*
 * Reads the client's line-change requests and builds the server's replies as plain byte vectors.
 * The readers match main, sub and exact body size before they write any field. Sending, and
 * remembering which character is arriving, is left to the caller.
 */
#include "tools/gamepeer/LineMessages.h"

#include <cstring>

#include "client/src/net/protocol.h"

namespace gamepeer {

bool ReadMoveLineRequest(const Frame& f, MoveLineRequest* out) {
  if (f.main != 64 || f.sub != 46 || f.body.size() != 2) return false;
  out->lineId = GetU16(f.body.data());
  return true;
}

std::vector<uint8_t> MoveLineAccepted() { return {}; }

bool ReadLineEnterRequest(const Frame& f, LineEnterRequest* out) {
  if (f.main != 111 || f.sub != 1 || f.body.size() != 6) return false;
  out->characterId = GetU32(f.body.data());
  out->leftLineId = f.body[4];
  out->entry = f.body[5];
  return true;
}

std::vector<uint8_t> LineRedirect(int32_t lineId) {
  std::vector<uint8_t> b(4);
  // The cast keeps the bits of a negative id: -1 is sent as FF FF FF FF.
  PutU32(b.data(), static_cast<uint32_t>(lineId));
  return b;
}

std::vector<uint8_t> InstanceOpened(uint32_t lineId, const std::string& name, bool enterAtOnce) {
  // 4 bytes of id, 256 of name and 1 flag. The zero fill pads a shorter name; one of 256 bytes or
  // more fills the field and leaves no terminating zero.
  std::vector<uint8_t> b(261, 0);
  PutU32(b.data(), lineId);
  std::memcpy(b.data() + 4, name.data(), name.size() < 256 ? name.size() : 256);
  b[260] = enterAtOnce ? 1 : 0;
  return b;
}

// The client sends these two as commands: the body is the command form's padding, not read.
bool IsLeftOldLine(const Frame& f) { return f.main == 111 && f.sub == 3; }
bool IsArrivedOnNewLine(const Frame& f) { return f.main == 111 && f.sub == 4; }
bool IsBackToCharacters(const Frame& f) { return f.main == 64 && f.sub == 64 && f.body.empty(); }

}  // namespace gamepeer
