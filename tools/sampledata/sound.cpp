// The sound files: "sound\sound.txt" naming one short effect per interface
// sound slot (0..64), the effects themselves as WAV files under
// "data\sound", and the music tracks (encoded by lame at build time) under
// "data\music".
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr int kEffectRate = 11025;
constexpr double kPi = 3.14159265358979323846;

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

// A mono 16-bit RIFF/WAVE file.
std::string Wave(const std::vector<int16_t>& samples, int rate) {
  std::string out = "RIFF";
  PutU32(out, 36 + static_cast<uint32_t>(samples.size()) * 2);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, static_cast<uint32_t>(rate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, static_cast<uint32_t>(samples.size()) * 2);
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  return out;
}

// A short blip gliding from one pitch to another, with a quick decay.
std::vector<int16_t> Blip(double from, double to, double seconds) {
  int n = static_cast<int>(seconds * kEffectRate);
  std::vector<int16_t> s(static_cast<size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    phase += 2 * kPi * (from + (to - from) * t) / kEffectRate;
    double envelope = std::exp(-4.0 * t) * std::min(1.0, i / 40.0);
    s[static_cast<size_t>(i)] = static_cast<int16_t>(std::sin(phase) * envelope * 16000);
  }
  return s;
}

}  // namespace

bool WriteSoundFiles(const fs::path& root) {
  std::string list = "[sound]\n";
  for (int slot = 0; slot < 65; ++slot) {
    std::vector<int16_t> samples;
    if (slot == 2) samples = Blip(1800, 1600, 0.04);       // click
    else if (slot == 3) samples = Blip(660, 990, 0.12);    // confirm
    else if (slot == 4) samples = Blip(990, 550, 0.12);    // cancel
    else samples = Blip(300 + 25 * slot, 280 + 25 * slot, 0.08);
    char name[32];
    std::snprintf(name, sizeof name, "ui%02d.wav", slot);
    WriteText(root, std::string("data/sound/") + name, Wave(samples, kEffectRate));
    list += "s" + std::to_string(slot) + "=" + name + "\n";
  }
  WriteText(root, "sound/sound.txt", list);
  std::error_code ec;
  fs::create_directories(root / "data/music", ec);
  // The build encodes the music into "music" beside this program.
  const fs::path music = fs::read_symlink("/proc/self/exe", ec).parent_path() / "music";
  for (const char* track : {"login01.mp3", "area01.mp3", "area02.mp3"}) {
    fs::path from = music / track;
    if (fs::exists(from)) fs::copy_file(from, root / "data/music" / track, fs::copy_options::overwrite_existing, ec);
  }
  return !ec;
}

}  // namespace sampledata
