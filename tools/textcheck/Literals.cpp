/*
 * Scans C++ source text once from left to right and cuts out its literals, then turns a literal's
 * written body into bytes. FindLiterals steps over comments first, so quotes inside them open
 * nothing, and tests for a raw string before a plain quote. LiteralBytes works on the body
 * FindLiterals stored, with escapes still as written, and needs the raw flag to know whether a
 * backslash means anything.
 */
#include "tools/textcheck/Literals.h"

#include <algorithm>
#include <cctype>

namespace textcheck {
namespace {

bool IsIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The encoding prefix that ends at `end` (exclusive), or "" when the text
// before is no prefix (an identifier that merely ends in one is none).
std::string PrefixBefore(const std::string& s, size_t end) {
  for (const char* p : {"u8", "u", "U", "L"}) {
    const size_t n = std::char_traits<char>::length(p);
    // In menu"x" the u matches, but the n before it makes it part of a name, so it is no prefix.
    if (end < n || s.compare(end - n, n, p) != 0) continue;
    if (end == n || !IsIdentifier(s[end - n - 1])) return p;
  }
  return "";
}

}  // namespace

std::vector<Literal> FindLiterals(const std::string& s) {
  std::vector<Literal> found;
  int line = 1;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      ++line, ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      i += 2;
      while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) line += s[i++] == '\n';
      i += 2;
    } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !IsIdentifier(s[i - 1]) || !PrefixBefore(s, i).empty())) {
      // A raw string: R"delim( ... )delim".
      const size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      // The body ends only at the full closing mark: in R"x(a)"b)x" the mark is )x" and the body
      // is a)"b.
      const std::string end = ")" + s.substr(i + 2, open - i - 2) + "\"";
      size_t close = s.find(end, open);
      if (close == std::string::npos) close = n;
      Literal l;
      l.line = line, l.prefix = PrefixBefore(s, i), l.raw = true;
      l.body = s.substr(open + 1, close - open - 1);
      // Counted after l.line is set, so the literal keeps the line it opens on.
      for (char b : l.body) line += b == '\n';
      found.push_back(std::move(l));
      i = close + end.size();
    } else if (c == '"' || c == '\'') {
      // A digit separator (1'000) is no literal.
      if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) {
        ++i;
        continue;
      }
      Literal l;
      l.line = line, l.prefix = PrefixBefore(s, i), l.quote = c;
      const size_t start = ++i;
      while (i < n && s[i] != c && s[i] != '\n') i += s[i] == '\\' && i + 1 < n ? 2 : 1;
      l.body = s.substr(start, std::min(i, n) - start);
      found.push_back(std::move(l));
      ++i;
    } else {
      ++i;
    }
  }
  return found;
}

std::string LiteralBytes(const Literal& literal, const std::function<std::string(const std::string&)>& convert) {
  const std::string& b = literal.body;
  std::string out, run;
  // Only plain text goes through `convert`, never the bytes from escapes. The run may be empty, as
  // between two adjoining escapes.
  auto flush = [&] {
    out += convert ? convert(run) : run;
    run.clear();
  };
  auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
  for (size_t i = 0; i < b.size();) {
    // A backslash at the very end of the body has nothing to escape and is kept as text.
    if (literal.raw || b[i] != '\\' || i + 1 >= b.size()) {
      run += b[i++];
      continue;
    }
    flush();
    const char e = b[++i];
    if (e == 'x') {
      unsigned v = 0;
      // Takes as many hex digits as follow: \x41 gives 4 * 16 + 1 = 65.
      for (++i; i < b.size() && std::isxdigit(static_cast<unsigned char>(b[i])); ++i) v = v * 16 + hex(b[i]);
      out += static_cast<char>(v);
    } else if (e >= '0' && e <= '7') {
      unsigned v = 0;
      // Stops after three digits: \1011 gives 64 + 0 + 1 = 65, and the last 1 is plain text.
      for (int k = 0; k < 3 && i < b.size() && b[i] >= '0' && b[i] <= '7'; ++k, ++i) v = v * 8 + (b[i] - '0');
      out += static_cast<char>(v);
    } else {
      // The two strings run in parallel: n is at index 3 of kFrom, and the newline at index 3 of
      // kTo.
      static const std::string kFrom = "abfnrtv", kTo = "\a\b\f\n\r\t\v";
      const size_t k = kFrom.find(e);
      out += k == std::string::npos ? e : kTo[k];  // \\ \" \' \? stand for themselves
      ++i;
    }
  }
  flush();
  return out;
}

}  // namespace textcheck
