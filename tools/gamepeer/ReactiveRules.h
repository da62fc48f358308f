// Answers built from the request they answer: a reply body is a run of
// literal bytes and fields copied from the request's body, written in a
// script as hex digits with "{offset:length}" where a field goes, e.g.
// "{0:4} 00000000" copies the request's first four bytes, then four zeros.
// A field that runs past the request's end is filled with zeros.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer {

struct ReplyTemplate {
  struct Piece {
    std::vector<uint8_t> literal;  // used when length is 0
    size_t offset = 0, length = 0;
  };
  std::vector<Piece> pieces;
  // A template of literal bytes only.
  static ReplyTemplate Literal(const std::vector<uint8_t>& body);
  std::vector<uint8_t> Build(const std::vector<uint8_t>& request) const;
};

// Parses hex digits (spaces ignored) and "{offset:length}" fields; false on
// anything else, an odd digit count or a field longer than a frame.
bool ParseReplyTemplate(const std::string& text, ReplyTemplate* out);

}  // namespace gamepeer
