// Finds bytes above 0x7F inside the string and character literals of C++
// sources that are compiled without the GBK execution character set: such
// a literal would reach the game as UTF-8. Comments may hold any text.
// Usage: textcheck <source>...; prints each finding as "file:line: ..." and
// exits with 1 when there is one.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/textcheck/Literals.h"

namespace {

// The findings in one source text, printed under the file's name.
int Check(const std::string& name, const std::string& s) {
  int found = 0;
  for (const textcheck::Literal& l : textcheck::FindLiterals(s)) {
    bool bad = false;
    for (char c : l.body) bad = bad || static_cast<unsigned char>(c) >= 0x80;
    if (!bad) continue;
    std::fprintf(stderr, "%s:%d: a non-ASCII byte in a literal; compile the file as GBK or write it as \\x escapes\n",
                 name.c_str(), l.line);
    ++found;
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
