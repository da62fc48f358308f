/*
 * Builds the title and brotherhood bodies, reads the client's requests about them and answers
 * those requests. The builders append fixed-width numbers first and a zero-ended text last. The
 * readers check main, sub and an exact body size before they write to their output. SendTitles
 * sends the starting state, and AnswerTitleRequest tries the readers in turn, replying with a
 * message only to a change of the worn title.
 */
#include "tools/gamepeer/TitleMessages.h"

#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterRequests.h"

namespace gamepeer {

namespace {
// Appends a field of fixed width whose last byte stays zero: width 9 keeps 8 bytes of text and
// pads a shorter one. width must be at least 1.
void TitleField(std::vector<uint8_t>* b, const std::string& text, size_t width) {
  const size_t at = b->size();
  b->resize(at + width, 0);
  std::memcpy(b->data() + at, text.data(), text.size() < width - 1 ? text.size() : width - 1);
}
void TitleText(std::vector<uint8_t>* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}
// Reads up to the first zero or, if there is none, all n bytes, so an unclosed field cannot run on
// past its end. closed may be null when the caller does not need to know which case it was.
std::string Bounded(const uint8_t* p, size_t n, bool* closed) {
  const void* zero = std::memchr(p, 0, n);
  if (closed) *closed = zero != nullptr;
  return std::string(reinterpret_cast<const char*>(p), zero ? static_cast<const uint8_t*>(zero) - p : n);
}
}  // namespace

// Takes 3 bytes plus 6 a title, so six titles make 39. The count is one byte, which limits a list
// to 255.
std::vector<uint8_t> TitleListBody(uint16_t wornId, const std::vector<OwnedTitle>& titles) {
  std::vector<uint8_t> b;
  body::U8(&b, static_cast<uint8_t>(titles.size()));
  body::U16(&b, wornId);
  for (const OwnedTitle& t : titles) {
    body::U16(&b, t.id);
    body::U32(&b, t.secondsLeft);
  }
  return b;
}

std::vector<uint8_t> TitleAddedBody(const OwnedTitle& title) {
  std::vector<uint8_t> b;
  body::U16(&b, title.id);
  body::U32(&b, title.secondsLeft);
  return b;
}

std::vector<uint8_t> TitleRemovedBody(uint16_t id) {
  std::vector<uint8_t> b;
  body::U16(&b, id);
  return b;
}

// An empty prefix still leaves its closing zero, so the shortest body is 7 bytes.
std::vector<uint8_t> WornTitleBody(uint32_t playerId, uint16_t titleId, const std::string& prefix) {
  std::vector<uint8_t> b;
  body::U32(&b, playerId);
  body::U16(&b, titleId);
  TitleText(&b, prefix);
  return b;
}

// The personal title starts at offset 18: id 4, zeros 4, shown 1 and the name field 9.
std::vector<uint8_t> SwornPairBody(uint32_t playerId, bool shown, const std::string& brotherhood,
                                   const std::string& personal) {
  std::vector<uint8_t> b;
  body::U32(&b, playerId);
  body::U32(&b, 0);
  body::U8(&b, shown ? 1 : 0);
  TitleField(&b, brotherhood, 9);
  TitleText(&b, personal);
  return b;
}

bool ReadWearTitle(const Frame& f, uint16_t* id) {
  if (f.main != 64 || f.sub != 69 || f.body.size() != 2) return false;
  *id = GetU16(f.body.data());
  return true;
}

// A body of nine bytes starting with zero is a valid answer and gives an empty title, so callers
// must tell true with empty text from false.
bool ReadSwornTitle(const Frame& f, std::string* title) {
  if (f.main != 65 || f.sub != 101 || f.body.size() != 9) return false;
  *title = Bounded(f.body.data(), 9, nullptr);
  return true;
}

bool ReadSwornDisplay(const Frame& f, SwornDisplay* out) {
  if (f.main != 65 || f.sub != 102 || f.body.size() != 6) return false;
  out->choice = f.body[0];
  // Five bytes without a zero are kept whole, with zeroClosed false.
  out->personal = Bounded(f.body.data() + 1, 5, &out->zeroClosed);
  return true;
}

void SendTitles(GamePeer* peer, uint32_t heroId) {
  // 52003 lasts two hours, 52006 has run out; the hero wears 52001. The
  // family leader's title (52002) comes with the family (SendTeamWorld).
  peer->Send(64, 66, TitleListBody(52001, {{52001, 0}, {52003, 7200}, {52004, 0}, {52005, 0},
                                           {52006, 0}, {52007, 0}}));
  // The names are sent even though shown is false.
  peer->Send(65, 105, SwornPairBody(heroId, false, "桃园", "大哥"));
  peer->Send(65, 71, WornTitleBody(heroId, 52001, ""));
  std::printf("titles sent\n");
}

// The locals are scratch for the readers, and the first one that accepts the frame decides the
// branch.
bool AnswerTitleRequest(GamePeer* peer, const Frame& f, uint32_t heroId) {
  uint16_t id = 0;
  std::string text;
  SwornDisplay display;
  RenameRequest rename;
  if (ReadWearTitle(f, &id)) {
    // Title 0 means hide. Its format has no placeholder, and printf ignores the extra argument.
    std::printf(id ? "wear title %u\n" : "hide the title\n", id);
    // A title of a kind is worn with its prefix: the family's name, the brotherhood's.
    peer->Send(65, 71, WornTitleBody(heroId, id, id == 52002 ? "青龙会" : id == 52005 ? "桃园" : ""));
  } else if (ReadSwornTitle(f, &text)) {
    std::printf("sworn title \"%s\"\n", text.c_str());
  } else if (ReadSwornDisplay(f, &display)) {
    std::printf("brotherhood shown %u, personal title \"%s\"\n", display.choice, display.personal.c_str());
  } else if (ReadRenameRequest(f, &rename)) {
    std::printf("rename to \"%s\"\n", rename.name.c_str());
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
