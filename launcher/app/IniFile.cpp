/*
 * Parses INI text into an ordered list of sections, each owning an ordered list of keys, and
 * writes that list back. Loading appends to it. Reads go through a selected section and key; the
 * getters that name a section move this selection, while the setters search for themselves and
 * leave it alone. Sections and keys live behind pointers, so the selection stays valid while the
 * vectors grow.
 */
#include "launcher/app/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/download/DownloadLog.h"
#include "platform/fs/path.h"

namespace {

// Room grows by these steps, not by doubling.
constexpr size_t kSectionStep = 64;
constexpr size_t kKeyStep = 32;

bool SameName(const std::string& a, const char* b) { return plat::fs::EqualNoCase(a, b); }

std::string TrimSpaces(const char* begin, const char* end) {
  return std::string(Trim(std::string_view(begin, static_cast<size_t>(end - begin)), " "));
}

// Called before each push_back: with a free slot it does nothing, at 64 of 64 it makes room for
// 128.
template <typename T>
void GrowByStep(std::vector<T>& list, size_t step) {
  if (list.size() == list.capacity()) list.reserve(list.capacity() + step);
}

// Reads an integer the way atoi does, without overflow: leading blanks, an
// optional sign, digits up to the first other character.
int ReadInt(const char* text) {
  // strtol stops at the limits of long; where long is wider than int the tests below cap the rest,
  // so "3000000000" gives 2147483647.
  long value = strtol(text, nullptr, 10);
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

}  // namespace

bool CIniFile::Load(const char* path) {
  if (!path) return false;
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return false;
  std::string bytes;
  char block[8192];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  fclose(f);
  LoadFromBytes(bytes.data(), bytes.size());
  return true;
}

void CIniFile::LoadFromBytes(const char* data, size_t size) {
  if (size >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xFE) {
    std::u16string wide;
    // Starts behind the two mark bytes and joins pairs low byte first: 41 00 becomes 'A'. An odd
    // last byte is left out.
    for (size_t i = 2; i + 1 < size; i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                           (static_cast<unsigned char>(data[i + 1]) << 8)));
    }
    TextConverter converter;
    const char* narrow = converter.ToNarrow(wide.data(), wide.size());
    if (narrow) ParseText(narrow, strlen(narrow));
    return;
  }
  ParseText(data, size);
}

void CIniFile::ParseText(const char* text, size_t size) {
  Section* current = nullptr;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    // In a CR LF pair the CR ends the line and the LF ends an empty one, which is skipped below.
    if (text[i] != '\r' && text[i] != '\n') continue;
    const char* line = text + start;
    const char* end = text + i;
    start = i + 1;
    // A line is read only when a line break ends it.
    while (line < end && *line == ' ') ++line;
    if (line == end || *line == '#') continue;
    if (*line == '[') {
      // Cleared before the name is checked, so keys below a header such as "[]" or "[abc" are
      // dropped instead of joining the section before.
      current = nullptr;
      const char* close = static_cast<const char*>(memchr(line + 1, ']', static_cast<size_t>(end - line - 1)));
      if (!close || close == line + 1) continue;
      GrowByStep(sections_, kSectionStep);
      auto section = std::make_unique<Section>();
      section->name = TrimSpaces(line + 1, close);
      // Taken before the move; the section stays where it is on the heap when sections_
      // reallocates.
      current = section.get();
      sections_.push_back(std::move(section));
      continue;
    }
    if (!current) continue;
    // The first '=' splits the line: "a=b=c" gives key "a" with value "b=c".
    const char* eq = static_cast<const char*>(memchr(line, '=', static_cast<size_t>(end - line)));
    if (!eq) continue;
    GrowByStep(current->keys, kKeyStep);
    auto key = std::make_unique<Key>();
    key->name = TrimSpaces(line, eq);
    key->value = TrimSpaces(eq + 1, end);
    current->keys.push_back(std::move(key));
  }
}

// Rebuilds the text from the model, so comments, blank lines and the UTF-16 form of a loaded file
// are not written back.
bool CIniFile::Save(const char* path) const {
  if (!path) return false;
  std::string text;
  for (const auto& section : sections_) {
    text += "[" + section->name + "]\r\n";
    for (const auto& key : section->keys) text += key->name + "=" + key->value + "\r\n";
  }
  return WriteWholeFile(path, text.data(), text.size());
}

void CIniFile::Clear() {
  sections_.clear();
  sections_.shrink_to_fit();
  // The selection points into the sections just freed and has to go with them.
  sectionIndex_ = -1;
  section_ = nullptr;
  keyIndex_ = -1;
  key_ = nullptr;
}

CIniFile::Section* CIniFile::Find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& section : sections_) {
    if (SameName(section->name, name)) return section.get();
  }
  return nullptr;
}

// A miss leaves the selection as it was, unlike UseSection, which clears it.
bool CIniFile::FindSection(const char* name) {
  if (!name) return false;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (SameName(sections_[i]->name, name)) return SelectSection(static_cast<int>(i));
  }
  return false;
}

bool CIniFile::FirstSection() { return SelectSection(0); }

bool CIniFile::NextSection() { return SelectSection(sectionIndex_ + 1); }

// The selected key belongs to the section before, so it is dropped. A bad index changes nothing;
// NextSection therefore stays on the last section and returns false.
bool CIniFile::SelectSection(int index) {
  if (index < 0 || index >= SectionCount()) return false;
  sectionIndex_ = index;
  section_ = sections_[static_cast<size_t>(index)].get();
  keyIndex_ = -1;
  key_ = nullptr;
  return true;
}

const char* CIniFile::CurrentSectionName() const { return section_ ? section_->name.c_str() : nullptr; }

int CIniFile::KeyCount() const { return section_ ? static_cast<int>(section_->keys.size()) : 0; }

bool CIniFile::FirstKey() { return SelectKey(0); }

bool CIniFile::NextKey() { return SelectKey(keyIndex_ + 1); }

bool CIniFile::SelectKey(int index) {
  if (!section_ || index < 0 || index >= KeyCount()) return false;
  keyIndex_ = index;
  key_ = section_->keys[static_cast<size_t>(index)].get();
  return true;
}

const char* CIniFile::CurrentKeyName() const { return section_ && key_ ? key_->name.c_str() : nullptr; }

const char* CIniFile::CurrentKeyValue() const { return section_ && key_ ? key_->value.c_str() : nullptr; }

const CIniFile::Key* CIniFile::FindKey(const char* key) const {
  if (!section_ || !key) return nullptr;
  for (const auto& k : section_->keys) {
    if (SameName(k->name, key)) return k.get();
  }
  return nullptr;
}

// Null means the section already selected. A selected section of the right name is kept even if an
// earlier one shares that name. A miss clears the selection, so later reads without a section give
// their defaults.
bool CIniFile::UseSection(const char* section) {
  if (!section) return section_ != nullptr;
  if (section_ && SameName(section_->name, section)) return true;
  if (FindSection(section)) return true;
  sectionIndex_ = -1;
  section_ = nullptr;
  keyIndex_ = -1;
  key_ = nullptr;
  return false;
}

// A key with an empty value gives "", not def; the number getters give def there.
const char* CIniFile::GetString(const char* key, const char* def) {
  const Key* k = FindKey(key);
  return k ? k->value.c_str() : def;
}

const char* CIniFile::GetString(const char* section, const char* key, const char* def) {
  if (!UseSection(section)) return def;
  return GetString(key, def);
}

int CIniFile::GetInt(const char* key, int def) {
  const Key* k = FindKey(key);
  if (!k || k->value.empty()) return def;
  // Text without leading digits, such as "abc", gives 0 and not def.
  return ReadInt(k->value.c_str());
}

int CIniFile::GetInt(const char* section, const char* key, int def) {
  if (!UseSection(section)) return def;
  return GetInt(key, def);
}

double CIniFile::GetFloat(const char* key, double def) {
  const Key* k = FindKey(key);
  if (!k || k->value.empty()) return def;
  return atof(k->value.c_str());
}

double CIniFile::GetFloat(const char* section, const char* key, double def) {
  if (!UseSection(section)) return def;
  return GetFloat(key, def);
}

// Changes the first matching key of the first matching section; whichever is absent is added at
// the end. A null value is stored as empty text.
void CIniFile::SetString(const char* section, const char* key, const char* value) {
  if (!section || !key) return;
  Section* s = Find(section);
  if (!s) {
    GrowByStep(sections_, kSectionStep);
    auto fresh = std::make_unique<Section>();
    fresh->name = section;
    s = fresh.get();
    sections_.push_back(std::move(fresh));
  }
  for (auto& k : s->keys) {
    if (SameName(k->name, key)) {
      k->value = value ? value : "";
      return;
    }
  }
  GrowByStep(s->keys, kKeyStep);
  auto fresh = std::make_unique<Key>();
  fresh->name = key;
  fresh->value = value ? value : "";
  s->keys.push_back(std::move(fresh));
}

void CIniFile::SetInt(const char* section, const char* key, int value) {
  char text[32];
  snprintf(text, sizeof text, "%d", value);
  SetString(section, key, text);
}

void CIniFile::SetFloat(const char* section, const char* key, double value) {
  // "%f" writes six decimals, so 0.5 is stored as "0.500000". The largest double needs 309 digits
  // before the point, which still fits.
  char text[512];
  snprintf(text, sizeof text, "%f", value);
  SetString(section, key, text);
}
