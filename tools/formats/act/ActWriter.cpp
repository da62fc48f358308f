/*
 * Builds an act file in memory as a run of tagged records and writes it out in one go. Each record
 * method appends a tag byte, a 32-bit number and its data, and the end mark is a lone 255. The
 * order of the calls is the order in the file, and nothing checks it.
 */
#include "tools/formats/act/ActWriter.h"

#include <cstdio>

namespace actwriter {

ActFile ActFile::OneClip(const std::string& name, int frames, int ms, bool loop,
                         const std::vector<std::pair<int, std::string>>& events) {
  ActFile act;
  act.Loop(loop).Name(name);
  std::vector<std::pair<int, int>> clip;
  // Three frames of 100 ms become {0,100}, {1,100}, {2,100}.
  for (int i = 0; i < frames; ++i) clip.push_back({i, ms});
  act.Clip(clip);
  for (const auto& [pos, text] : events) act.Event(pos, text);
  act.End();
  return act;
}

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
void ActFile::Put32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back((v >> (8 * i)) & 0xFF);
}

ActFile& ActFile::Name(const std::string& name) {
  bytes_.push_back(1);
  // The length includes the closing zero: "run" gives 4.
  Put32(static_cast<uint32_t>(name.size() + 1));
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  bytes_.push_back(0);
  return *this;
}

ActFile& ActFile::Loop(bool loop) {
  bytes_.push_back(3);
  Put32(1);
  bytes_.push_back(loop ? 1 : 0);
  return *this;
}

ActFile& ActFile::Clip(const std::vector<std::pair<int, int>>& frames) {
  bytes_.push_back(2);
  // This number counts frames, not bytes: 2 is followed by 16 bytes.
  Put32(static_cast<uint32_t>(frames.size()));
  for (const auto& [frame, duration] : frames) {
    Put32(static_cast<uint32_t>(frame));
    Put32(static_cast<uint32_t>(duration));
  }
  return *this;
}

ActFile& ActFile::Event(int position, const std::string& text) {
  bytes_.push_back(4);
  // Position, text and closing zero: "hit" gives 4 + 3 + 1 = 8.
  Put32(static_cast<uint32_t>(4 + text.size() + 1));
  Put32(static_cast<uint32_t>(position));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
  return *this;
}

ActFile& ActFile::End() {
  bytes_.push_back(255);
  return *this;
}

// Adds no tag or length; the caller supplies both.
ActFile& ActFile::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

bool ActFile::WriteFile(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush also returns false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace actwriter
