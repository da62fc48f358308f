// The intro video "KV.avi": an AVI of MJPEG frames (libjpeg) and 16-bit
// PCM sound, written here byte by byte. A colour sweep with a square that
// crosses the picture, over a rising tone.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>


#include "tools/sampledata/sampledata.h"

namespace sampledata {

namespace {

// Builds a whole AVI file in memory and writes it in one go. Frame and Sound make the picture and
// sound data, which WriteIntroVideo interleaves as one picture chunk and one sound chunk per
// frame, noting each in the index. The headers come after that loop, because they need the size of
// the largest chunk. Bytes does the packing: small blocks are filled first and then nested into
// larger ones, so each size is known when it is written.
constexpr int kWidth = 320, kHeight = 240, kFps = 12;
constexpr int kAudioRate = 22050;

// A growing byte buffer that stores numbers with the low byte first, as RIFF files need: U32(0x10)
// gives 10 00 00 00.
class Bytes {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U16(uint16_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  }
  // Copies exactly four characters and no terminator, so shorter tags need padding, as "AVI " has.
  void Tag(const char* t) { data.insert(data.end(), t, t + 4); }
  void Raw(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); }
  // A chunk: its tag, size and body, padded to an even length.
  void Chunk(const char* tag, const std::vector<uint8_t>& body) {
    Tag(tag);
    // The size leaves out the padding byte: a body of 5 bytes says 5 but takes 8 + 5 + 1 = 14.
    U32(static_cast<uint32_t>(body.size()));
    Raw(body);
    if (body.size() % 2) data.push_back(0);
  }
  void List(const char* type, const Bytes& body) {
    Tag("LIST");
    // The list's type counts as part of its content, hence the 4.
    U32(static_cast<uint32_t>(body.data.size() + 4));
    Tag(type);
    Raw(body.data);
  }
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Frame(int index, int frames) {
  // Stays below 1, so the square, whose left edge is at most t * 260, never leaves the picture.
  // Frame 60 of 120 puts it at x = 130.
  const double t = static_cast<double>(index) / frames;
  const int sx = static_cast<int>(t * (kWidth - 60)), sy = kHeight / 2 - 30;
  return EncodeJpeg(kWidth, kHeight, 85, [&](int x, int y, unsigned char* p) {
    const bool square = x >= sx && x < sx + 60 && y >= sy && y < sy + 60;
    p[0] = square ? 255 : static_cast<uint8_t>(40 + 180 * t);
    p[1] = square ? 240 : static_cast<uint8_t>(x * 160 / kWidth);
    p[2] = square ? 120 : static_cast<uint8_t>(200 - 160 * t + y * 40 / kHeight);
  });
}

// A tone rising from 330 to 660 Hz, faded in and out.
std::vector<uint8_t> Sound(int samples) {
  std::vector<uint8_t> pcm;
  double phase = 0;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / samples;
    // Adding up the phase step by step keeps the wave continuous while its pitch changes.
    phase += 2 * M_PI * (330 + 330 * t) / kAudioRate;
    // 2205 samples are a tenth of a second; the sound starts at zero and ends close to it, which
    // avoids a click.
    const double fade = std::min(1.0, std::min(i, samples - i) / 2205.0);
    const auto v = static_cast<int16_t>(9000 * fade * std::sin(phase));
    pcm.push_back(static_cast<uint8_t>(v));
    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return pcm;
}

}  // namespace

bool WriteIntroVideo(const std::filesystem::path& file, int seconds) {
  const int frames = seconds * kFps;
  // Rounded down from 1837.5 to 1837, so every frame gets the same whole number of samples.
  const int perFrame = kAudioRate / kFps;  // samples of sound beside each frame
  const std::vector<uint8_t> pcm = Sound(frames * perFrame);

  Bytes movi, index;
  uint32_t largest = 0;
  auto add = [&](const char* tag, const std::vector<uint8_t>& body) {
    index.Tag(tag);
    index.U32(0x10);  // a key frame
    // Has to be taken before movi.Chunk below appends, while the size is still the start of this
    // chunk; the first entry gets 4.
    index.U32(static_cast<uint32_t>(movi.data.size() + 4));  // from the "movi" tag
    index.U32(static_cast<uint32_t>(body.size()));
    movi.Chunk(tag, body);
    largest = std::max<uint32_t>(largest, static_cast<uint32_t>(body.size()));
  };
  for (int i = 0; i < frames; ++i) {
    // The digits are the stream number and follow the order of the two "strl" lists below: 00 is
    // video, 01 is audio.
    add("00dc", Frame(i, frames));
    // Two bytes per sample: frame 1 takes bytes 3674 to 7347.
    add("01wb", std::vector<uint8_t>(pcm.begin() + static_cast<long>(i) * perFrame * 2,
                                     pcm.begin() + static_cast<long>(i + 1) * perFrame * 2));
  }

  Bytes avih;
  // Microseconds per frame, 83333 here.
  avih.U32(1000000 / kFps);
  avih.U32(0);
  avih.U32(0);
  avih.U32(0x10);  // has an index
  avih.U32(static_cast<uint32_t>(frames));
  avih.U32(0);
  avih.U32(2);  // streams
  avih.U32(largest);
  avih.U32(kWidth);
  avih.U32(kHeight);
  for (int i = 0; i < 4; ++i) avih.U32(0);

  // The stream's speed is rate / scale: 12 / 1 frames a second for the video, 44100 / 2 = 22050
  // samples a second for the sound.
  auto header = [&](const char* type, const char* handler, uint32_t scale, uint32_t rate, uint32_t length,
                    uint32_t sampleSize) {
    Bytes h;
    h.Tag(type);
    if (handler)
      h.Tag(handler);
    else
      h.U32(0);
    h.U32(0);  // flags
    h.U16(0);  // priority
    h.U16(0);  // language
    h.U32(0);  // initial frames
    h.U32(scale);
    h.U32(rate);
    h.U32(0);  // start
    h.U32(length);
    h.U32(largest);
    h.U32(0xFFFFFFFFu);  // quality
    h.U32(sampleSize);
    h.U16(0), h.U16(0), h.U16(kWidth), h.U16(kHeight);
    return h.data;
  };
  Bytes bitmap;
  bitmap.U32(40);
  bitmap.U32(kWidth);
  bitmap.U32(kHeight);
  bitmap.U16(1);
  bitmap.U16(24);
  bitmap.Tag("MJPG");
  // The size of the unpacked picture, 230400 bytes, not that of a JPEG.
  bitmap.U32(kWidth * kHeight * 3);
  for (int i = 0; i < 4; ++i) bitmap.U32(0);
  Bytes wave;
  wave.U16(1);  // PCM
  wave.U16(1);
  wave.U32(kAudioRate);
  // Bytes per second; the next two values are the bytes and the bits of one mono sample.
  wave.U32(kAudioRate * 2);
  wave.U16(2);
  wave.U16(16);
  wave.U16(0);

  Bytes video, audio, hdrl, body;
  video.Chunk("strh", header("vids", "MJPG", 1, kFps, static_cast<uint32_t>(frames), 0));
  video.Chunk("strf", bitmap.data);
  audio.Chunk("strh", header("auds", nullptr, 2, kAudioRate * 2, static_cast<uint32_t>(frames * perFrame), 2));
  audio.Chunk("strf", wave.data);
  hdrl.Chunk("avih", avih.data);
  hdrl.List("strl", video);
  hdrl.List("strl", audio);
  body.Tag("AVI ");
  body.List("hdrl", hdrl);
  body.List("movi", movi);
  body.Chunk("idx1", index.data);

  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  Bytes size;
  // Counts everything after this field, including the "AVI " tag at the start of body.
  size.U32(static_cast<uint32_t>(body.data.size()));
  out.write(reinterpret_cast<const char*>(size.data.data()), 4);
  out.write(reinterpret_cast<const char*>(body.data.data()), static_cast<std::streamsize>(body.data.size()));
  // A file that couldn't be opened leaves the stream failed, so this gives false.
  return static_cast<bool>(out);
}

}  // namespace sampledata
