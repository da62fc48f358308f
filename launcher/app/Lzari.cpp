#include "launcher/app/Lzari.h"


#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/FileUtil.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace {

constexpr int kWindow = 4096;        // N
constexpr int kLongest = 60;         // F
constexpr int kThreshold = 2;
constexpr int kSymbols = 256 - kThreshold + kLongest;  // 314
constexpr uint32_t kQ1 = 1u << 15;
constexpr uint32_t kQ2 = 2 * kQ1;
constexpr uint32_t kQ3 = 3 * kQ1;
constexpr uint32_t kQ4 = 4 * kQ1;
constexpr uint32_t kMaxCum = kQ1 - 1;

// The coder, the models and the window of one decode.
struct Decoder {
  const uint8_t* in = nullptr;
  size_t length = 0;
  size_t bytePos = 0;
  int bitMask = 0;
  uint32_t low = 0, high = kQ4, value = 0;

  int charToSym[kSymbols];
  int symToChar[kSymbols + 1];
  uint32_t symFreq[kSymbols + 1];
  uint32_t symCum[kSymbols + 1];
  uint32_t positionCum[kWindow + 1];
  uint8_t window[kWindow];

  // Bits past the end of the stream read as 0.
  uint32_t GetBit() {
    if (bitMask == 0) {
      bitMask = 0x80;
      ++bytePos;
    }
    const size_t at = bytePos - 1;
    const uint32_t bit = (at < length && (in[at] & bitMask)) ? 1 : 0;
    bitMask >>= 1;
    return bit;
  }

  void StartModel() {
    symCum[kSymbols] = 0;
    for (int sym = kSymbols; sym >= 1; --sym) {
      const int ch = sym - 1;
      charToSym[ch] = sym;
      symToChar[sym] = ch;
      symFreq[sym] = 1;
      symCum[sym - 1] = symCum[sym] + symFreq[sym];
    }
    symFreq[0] = 0;  // sentinel: differs from every real frequency
    symToChar[0] = 0;
    positionCum[kWindow] = 0;
    for (int i = kWindow; i >= 1; --i) positionCum[i - 1] = positionCum[i] + 10000 / (i + 200);
  }

  void UpdateModel(int sym) {
    if (symCum[0] >= kMaxCum) {
      uint32_t c = 0;
      for (int i = kSymbols; i > 0; --i) {
        symCum[i] = c;
        c += (symFreq[i] = (symFreq[i] + 1) >> 1);
      }
      symCum[0] = c;
    }
    int i = sym;
    while (symFreq[i] == symFreq[i - 1]) --i;
    if (i < sym) {
      const int chI = symToChar[i];
      const int chSym = symToChar[sym];
      symToChar[i] = chSym;
      symToChar[sym] = chI;
      charToSym[chI] = sym;
      charToSym[chSym] = i;
    }
    ++symFreq[i];
    while (--i >= 0) ++symCum[i];
  }

  int SearchSym(uint32_t x) const {
    int i = 1, j = kSymbols;
    while (i < j) {
      const int k = (i + j) / 2;
      if (symCum[k] > x) {
        i = k + 1;
      } else {
        j = k;
      }
    }
    return i;
  }

  int SearchPosition(uint32_t x) const {
    int i = 1, j = kWindow;
    while (i < j) {
      const int k = (i + j) / 2;
      if (positionCum[k] > x) {
        i = k + 1;
      } else {
        j = k;
      }
    }
    return i - 1;
  }

  void Renormalise() {
    for (;;) {
      if (low >= kQ2) {
        value -= kQ2;
        low -= kQ2;
        high -= kQ2;
      } else if (low >= kQ1 && high <= kQ3) {
        value -= kQ1;
        low -= kQ1;
        high -= kQ1;
      } else if (high > kQ2) {
        break;
      }
      low += low;
      high += high;
      value = 2 * value + GetBit();
    }
  }

  // A valid stream keeps the code value inside the coder's interval.
  bool InRange() const { return value >= low && value < high; }

  int DecodeChar() {
    const uint64_t range = high - low;
    const int sym = SearchSym(static_cast<uint32_t>(((uint64_t(value - low) + 1) * symCum[0] - 1) / range));
    high = low + static_cast<uint32_t>(range * symCum[sym - 1] / symCum[0]);
    low += static_cast<uint32_t>(range * symCum[sym] / symCum[0]);
    Renormalise();
    const int ch = symToChar[sym];
    UpdateModel(sym);
    return ch;
  }

  int DecodePosition() {
    const uint64_t range = high - low;
    const int position =
        SearchPosition(static_cast<uint32_t>(((uint64_t(value - low) + 1) * positionCum[0] - 1) / range));
    high = low + static_cast<uint32_t>(range * positionCum[position] / positionCum[0]);
    low += static_cast<uint32_t>(range * positionCum[position + 1] / positionCum[0]);
    Renormalise();
    return position;
  }
};

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* f = plat::fs::OpenFile(path, "rb");
  if (!f) return false;
  uint8_t block[1 << 16];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes->insert(bytes->end(), block, block + n);
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

int LzariDecode(uint8_t* out, size_t outCapacity, const uint8_t* stream, size_t streamLength,
                LzariStartCallback onStart, LzariProgressCallback onProgress) {
  if (!stream || streamLength < 4) return -1;
  const uint32_t declared = ReadU32(stream);
  if (declared == 0 || declared > outCapacity || declared > 0x7FFFFFFFu || !out) return -1;
  uint32_t step = declared / 10;
  if (step == 0) step = 1;

  auto d = std::make_unique<Decoder>();
  d->in = stream + 4;
  d->length = streamLength - 4;
  if (onStart) onStart(10);
  for (int i = 0; i < 17; ++i) d->value = 2 * d->value + d->GetBit();
  d->StartModel();
  memset(d->window, ' ', kWindow - kLongest);
  memset(d->window + kWindow - kLongest, 0, kLongest);
  int r = kWindow - kLongest;

  uint32_t count = 0;
  while (count < declared) {
    if (onProgress && count % step == 0) onProgress(static_cast<int>(count / step));
    if (!d->InRange()) return -1;
    const int c = d->DecodeChar();
    if (c < 256) {
      out[count++] = static_cast<uint8_t>(c);
      d->window[r++] = static_cast<uint8_t>(c);
      r &= kWindow - 1;
      continue;
    }
    if (!d->InRange()) return -1;
    const int from = (r - d->DecodePosition() - 1) & (kWindow - 1);
    const int length = c - 255 + kThreshold;
    for (int k = 0; k < length && count < declared; ++k) {  // a final match is cut at the declared size
      const uint8_t byte = d->window[(from + k) & (kWindow - 1)];
      out[count++] = byte;
      d->window[r++] = byte;
      r &= kWindow - 1;
    }
  }
  return static_cast<int>(count);
}

bool UnpackPatchFile(const char* source, const char* target) {
  std::vector<uint8_t> bytes;
  if (!source || !target || !ReadWholeFile(source, &bytes)) return false;
  if (bytes.size() < 4 || memcmp(bytes.data(), kPatchTag, 4) != 0) {
    // Not packed: the file itself is the result.
    const std::string from = plat::fs::ResolvePath(source);
    const std::string to = plat::fs::ResolvePath(target);
    if (from == to || plat::fs::SameFile(from, to)) {
      return true;
    }
    return CopyOneFile(source, target, false);
  }
  if (bytes.size() < 12) return false;
  const uint32_t unpacked = ReadU32(bytes.data() + 4);
  const uint32_t packed = ReadU32(bytes.data() + 8);
  // The header must agree with the stream and the file, and stay under the cap.
  if (unpacked > kPatchSizeCap || packed < 4 || packed > bytes.size() - 12) return false;
  if (ReadU32(bytes.data() + 12) != unpacked) return false;

  std::vector<uint8_t> output(unpacked);
  if (unpacked > 0 && LzariDecode(output.data(), output.size(), bytes.data() + 12, packed) != static_cast<int>(unpacked)) {
    return false;
  }
  FILE* f = plat::fs::OpenFile(target, "wb");
  if (!f) return false;
  const bool written = output.empty() || fwrite(output.data(), 1, output.size(), f) == output.size();
  return fclose(f) == 0 && written;
}
