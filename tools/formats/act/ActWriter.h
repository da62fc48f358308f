// Action files (".act"), written record by record from the file layout:
// a type byte, then 1 name {len32, name bytes with their zero}, 2 clip {n32,
// n x (frame32, duration32)}, 3 loop flag {len32, flag byte}, 4 event
// {len32, frame position32, text with its zero}, 255 end.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace actwriter {

class ActFile {
 public:
  ActFile& Name(const std::string& name);
  ActFile& Loop(bool loop);
  // Frame numbers and durations in milliseconds.
  ActFile& Clip(const std::vector<std::pair<int, int>>& frames);
  ActFile& Event(int position, const std::string& text);
  ActFile& End();
  // Any bytes (damaged files).
  ActFile& Raw(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool WriteFile(const std::string& path) const;
  // One clip of that name: frames 0..n-1 of ms each, the events at their
  // positions, then the end (a folder of the path is made as needed).
  static ActFile OneClip(const std::string& name, int frames, int ms, bool loop,
                         const std::vector<std::pair<int, std::string>>& events = {});

 private:
  void Put32(uint32_t v);
  std::vector<uint8_t> bytes_;
};

}  // namespace actwriter
