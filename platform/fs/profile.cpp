/*
 * Loads a sectioned text file into a vector of lines, then looks up or changes one key there.
 * Reading and writing go the same way: split the file, find the first section of that name, then
 * compare keys up to the next section head. A write edits the lines in memory and then writes the
 * whole file anew, which carries the other lines over. Parsed names and values are views into
 * those lines and last only as long as they do.
 */
#include "platform/fs/profile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/fs/path.h"

namespace plat::fs {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Appends the file's lines without their endings: "a\r\nb\n" gives "a" and "b", with no empty line
// after the last break.
bool ReadLines(std::string_view gamePath, std::vector<std::string>* lines) {
  FILE* f = OpenFile(gamePath, "rb");
  if (!f) return false;
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    size_t stop = end;
    if (stop > start && all[stop - 1] == '\r') --stop;
    lines->emplace_back(all, start, stop - start);
    start = end + 1;
  }
  return true;
}

// The section named by a "[name]" line, or false for any other line.
bool SectionOf(std::string_view line, std::string_view* name) {
  // Text after the closing bracket is ignored, so " [ Main ] x" names "Main".
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trim(line.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line, or false.
bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value) {
  // Splits at the first sign, so "a=b=c" is key "a" with value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

// Index range [first, end) of the section's lines after its head, or false.
bool FindSection(const std::vector<std::string>& lines, std::string_view section, size_t* first, size_t* end) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionOf(lines[i], &name) || !EqualNoCase(name, section)) continue;
    size_t j = i + 1;
    std::string_view other;
    while (j < lines.size() && !SectionOf(lines[j], &other)) ++j;
    *first = i + 1;
    *end = j;
    return true;
  }
  return false;
}

}  // namespace

size_t GetProfileString(std::string_view section, std::string_view key, std::string_view fallback, char* out,
                        size_t size, std::string_view gamePath) {
  if (!out || !size) return 0;
  // This view may come to point into lines, so lines has to live until the copy below.
  std::string_view value = fallback;
  std::vector<std::string> lines;
  size_t first = 0, end = 0;
  if (ReadLines(gamePath, &lines) && FindSection(lines, section, &first, &end)) {
    for (size_t i = first; i < end; ++i) {
      std::string_view k, v;
      if (KeyOf(lines[i], &k, &v) && EqualNoCase(k, key)) {
        value = v;
        break;
      }
    }
  }
  // One byte is kept for the terminator: size 4 and "12345" give "123" and return 3.
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(out, value.data(), n);
  out[n] = 0;
  return n;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view gamePath) {
  std::string clean(value);
  for (char& c : clean)
    if (c == '\r' || c == '\n') c = ' ';
  std::string line = std::string(key) + "=" + clean;
  std::vector<std::string> lines;
  ReadLines(gamePath, &lines);
  size_t first = 0, end = 0;
  if (FindSection(lines, section, &first, &end)) {
    bool done = false;
    for (size_t i = first; i < end && !done; ++i) {
      std::string_view k, v;
      // k and v point into the line replaced here; done ends the loop before they could be read
      // again.
      if (KeyOf(lines[i], &k, &v) && EqualNoCase(k, key)) lines[i] = line, done = true;
    }
    if (!done) {
      // After the section's last non-empty line.
      size_t at = end;
      while (at > first && Trim(lines[at - 1]).empty()) --at;
      // With "x=1" at 1, blanks at 2 and 3 and end = 4, at is 2, so the blanks stay between the
      // sections.
      lines.insert(lines.begin() + static_cast<long>(at), line);
    }
  } else {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(line);
  }
  FILE* f = OpenFile(gamePath, "wb");
  if (!f) return false;
  bool ok = true;
  for (const std::string& l : lines) {
    ok = ok && std::fwrite(l.data(), 1, l.size(), f) == l.size();
    ok = ok && std::fwrite("\r\n", 1, 2, f) == 2;
  }
  // fclose comes first so that the file is closed even after a failed write; it also reports
  // errors in flushing.
  return std::fclose(f) == 0 && ok;
}

}  // namespace plat::fs
