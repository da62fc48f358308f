/*
 * Turns a script's reply text into a list of pieces and later fills them from a request.
 * ParseReplyTemplate gathers hex pairs into a literal run and closes the run when a field begins,
 * so the pieces keep the order of the text and Build only has to walk them.
 */
#include "tools/gamepeer/ReactiveRules.h"

#include <cctype>
#include <cstdlib>

namespace gamepeer {

namespace {
constexpr size_t kMaxField = 1024;

bool HexValue(char c, int* v) {
  if (c >= '0' && c <= '9') return *v = c - '0', true;
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return *v = c - 'a' + 10, true;
  return false;
}

// Leaves *at on the first character that is not a digit. The limit is tested after every digit, so
// a long number fails before it can overflow.
bool ReadNumber(const std::string& text, size_t* at, size_t* out) {
  size_t start = *at;
  size_t v = 0;
  while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
    v = v * 10 + static_cast<size_t>(text[*at] - '0');
    if (v > kMaxField) return false;
    ++*at;
  }
  *out = v;
  return *at > start;
}
}  // namespace

ReplyTemplate ReplyTemplate::Literal(const std::vector<uint8_t>& body) {
  ReplyTemplate t;
  if (!body.empty()) t.pieces.push_back({body, 0, 0});
  return t;
}

std::vector<uint8_t> ReplyTemplate::Build(const std::vector<uint8_t>& request) const {
  std::vector<uint8_t> out;
  for (const Piece& p : pieces) {
    // Length 0 marks a literal piece, which is why the parser refuses a field of length 0.
    if (!p.length) {
      out.insert(out.end(), p.literal.begin(), p.literal.end());
      continue;
    }
    // Offset 2, length 4 on a three-byte request gives byte 2 and then three zeros.
    for (size_t i = 0; i < p.length; ++i) out.push_back(p.offset + i < request.size() ? request[p.offset + i] : 0);
  }
  return out;
}

bool ParseReplyTemplate(const std::string& text, ReplyTemplate* out) {
  ReplyTemplate t;
  std::vector<uint8_t> literal;
  // Holds the first digit of a pair, or -1 when none is waiting. Spaces do not reset it, so "a b"
  // is the byte 0xAB.
  int high = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '{') {
      // A field may not split a byte, as in "1{0:4}".
      if (high >= 0) return false;
      if (!literal.empty()) t.pieces.push_back({literal, 0, 0}), literal.clear();
      ReplyTemplate::Piece field;
      ++i;
      if (!ReadNumber(text, &i, &field.offset) || i >= text.size() || text[i] != ':') return false;
      ++i;
      if (!ReadNumber(text, &i, &field.length) || i >= text.size() || text[i] != '}' || field.length == 0) return false;
      t.pieces.push_back(field);
      continue;
    }
    int v;
    if (!HexValue(c, &v)) return false;
    if (high < 0) {
      high = v;
    } else {
      literal.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return false;
  if (!literal.empty()) t.pieces.push_back({literal, 0, 0});
  *out = t;
  return true;
}

}  // namespace gamepeer
