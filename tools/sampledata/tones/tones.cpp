// Writes the sample music as WAV files, which lame turns into the MP3
// tracks of the sample data at build time. Usage: sampletones <folder>
//   login01.wav  a 440 Hz drone under a slow pentatonic tune (the login music)
//   area01.wav, area02.wav  the same idea around 523 Hz and 392 Hz
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// WAV fields are little-endian, so the low byte goes first whatever the host's order.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Builds the whole file in memory, header then samples, and writes it in one go. The tune must not
// be empty, as its notes share the length equally.
bool WriteTrack(const std::string& file, double drone, const std::vector<double>& tune, double seconds) {
  const int frames = static_cast<int>(seconds * kRate);
  const double noteLength = seconds / static_cast<double>(tune.size());
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The 36 counts the header bytes after this field; a stereo 16-bit frame takes 4 bytes. Eight
  // seconds give 176400 frames and a value of 705636.
  PutU32(out, 36 + static_cast<uint32_t>(frames) * 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, 2);
  PutU32(out, kRate);
  PutU32(out, kRate * 4);
  PutU16(out, 4);
  PutU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, static_cast<uint32_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The clamp keeps rounding at the very end from indexing past the last note.
    size_t note = std::min(tune.size() - 1, static_cast<size_t>(t / noteLength));
    double inNote = t - static_cast<double>(note) * noteLength;
    // Each note fades in over 20 ms, then decays, so it starts from silence without a click.
    double envelope = std::exp(-2.5 * inNote) * std::min(1.0, inNote * 50);
    double melody = 0.25 * envelope * std::sin(2 * kPi * tune[note] * t);
    double base = 0.35 * std::sin(2 * kPi * drone * t);
    double pan = 0.5 + 0.3 * std::sin(2 * kPi * 0.25 * t);
    // Pan swings between 0.2 and 0.8, so the peak is at most 0.35 + 0.25 * 0.8 = 0.55 and fits 16
    // bits.
    double left = base + melody * (1 - pan), right = base + melody * pan;
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(left * 32767)));
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(right * 32767)));
  }
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing comes first so the file is closed even after a short write; a failed final flush also
  // counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sampletones <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = WriteTrack(dir + "/login01.wav", 440.0, {880, 988, 1109, 1319, 1480, 1319, 1109, 988}, 8.0);
  // The call stands before "&& ok" so this track is still written when an earlier one failed.
  ok = WriteTrack(dir + "/area01.wav", 523.25, {1047, 1175, 1319, 1568, 1760, 1568}, 6.0) && ok;
  ok = WriteTrack(dir + "/area02.wav", 392.0, {784, 880, 988, 1175, 1319, 1175}, 6.0) && ok;
  return ok ? 0 : 1;
}
