// The string and character literals of a C++ source, found by one scanner
// for the build's checks on game text: comments, raw strings, escaped
// quotes and digit separators (1'000) are told apart from literals.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace textcheck {

struct Literal {
  int line = 1;         // where the literal opens
  std::string prefix;   // the encoding prefix: "", "u8", "u", "U" or "L"
  bool raw = false;     // R"delim( ... )delim"
  char quote = '"';     // '"' or '\''
  std::string body;     // the source bytes between the delimiters, escapes as written
};

// Every literal of the source, in order.
std::vector<Literal> FindLiterals(const std::string& source);

// The bytes a literal stands for at run time: escapes (\x.., octal, \n and
// the like) give their byte; each run of plain source text between them is
// passed through `convert` (the execution character set; the source bytes
// as they are when none is given).
std::string LiteralBytes(const Literal& literal,
                         const std::function<std::string(const std::string&)>& convert = nullptr);

}  // namespace textcheck
