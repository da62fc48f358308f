// The environment effects of a map and its ambient layers ("Layers.ini").
// Kept minimal until those are built: they hold their map's folder and
// update and draw nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class Entironment {
 public:
  void Update(int, int) {}
  void Draw(int) {}
  // Main 96 (environment effects added and removed); true when consumed.
  bool OnPacket(const uint8_t*, size_t) { return false; }
};

class LayerSet {
 public:
  explicit LayerSet(const char* layersFile) : file_(layersFile ? layersFile : "") {}
  void Update(int, int) {}
  void Draw() {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};
