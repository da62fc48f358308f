// Finds bytes above 0x7F inside the string and character literals of C++
// sources that are compiled without the GBK execution character set: such
// a literal would reach the game as UTF-8. Comments may hold any text.
// Usage: textcheck <source>...; prints each finding as "file:line: ..." and
// exits with 1 when there is one.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The findings in one source text, printed under the file's name.
int Check(const std::string& name, const std::string& s) {
  int found = 0, line = 1;
  auto report = [&](int at) {
    std::fprintf(stderr, "%s:%d: a non-ASCII byte in a literal; compile the file as GBK or write it as \\x escapes\n",
                 name.c_str(), at);
    ++found;
  };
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
    } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_') ||
                s[i - 1] == '8' || s[i - 1] == 'u' || s[i - 1] == 'U' || s[i - 1] == 'L')) {
      // A raw string: R"delim( ... )delim".
      size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string end = ")" + s.substr(i + 2, open - i - 2) + "\"";
      size_t close = s.find(end, open);
      if (close == std::string::npos) close = n;
      const int start = line;
      bool bad = false;
      for (size_t k = open; k < close; ++k) {
        bad = bad || static_cast<unsigned char>(s[k]) >= 0x80;
        line += s[k] == '\n';
      }
      if (bad) report(start);
      i = close + end.size();
    } else if (c == '"' || c == '\'') {
      // A digit separator (1'000) is no literal.
      if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) {
        ++i;
        continue;
      }
      bool bad = false;
      ++i;
      while (i < n && s[i] != c && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n) ++i;
        bad = bad || static_cast<unsigned char>(s[i]) >= 0x80;
        ++i;
      }
      if (bad) report(line);
      ++i;
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int found = 0;
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[a]);
      return 2;
    }
    found += Check(argv[a], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return found ? 1 : 0;
}
