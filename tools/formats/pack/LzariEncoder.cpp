/*
 * Packs a buffer by sending the literals and matches of GreedyParse through an arithmetic coder.
 * Characters and lengths share one model that adapts after each symbol, while distances use fixed
 * weights. Coding narrows the interval low_ to high_, and Shift emits bits once they are settled.
 * Finish must come last, to flush what is pending.
 */
#include "tools/formats/pack/LzariEncoder.h"

#include "tools/formats/pack/MatchTree.h"

namespace {

constexpr unsigned kN = 4096;
constexpr unsigned kF = 60;
constexpr unsigned kChars = 256 - 2 + kF;  // 314
constexpr uint32_t kQ1 = 1u << 15, kQ2 = 2 * kQ1, kQ3 = 3 * kQ1;
// range is at most 2^17, so a total below 2^15 keeps range * cum within 32 bits.
constexpr uint32_t kMaxCum = kQ1 - 1;

class ArithmeticCoder {
 public:
  explicit ArithmeticCoder(std::vector<uint8_t>& out) : out_(out) {
    symCum_[kChars] = 0;
    for (unsigned sym = kChars; sym >= 1; --sym) {
      unsigned ch = sym - 1;
      charToSym_[ch] = sym;
      symToChar_[sym] = ch;
      symFreq_[sym] = 1;
      symCum_[sym - 1] = symCum_[sym] + symFreq_[sym];
    }
    // Real symbols have a frequency of at least 1, so this zero stops the downward scan in Update.
    symFreq_[0] = 0;
    symToChar_[0] = 0;
    posCum_[kN] = 0;
    // Near distances weigh more: 10000 / 201 = 49 for position 0, but 2 for position 4095.
    for (unsigned i = kN; i >= 1; --i) posCum_[i - 1] = posCum_[i] + 10000 / (i + 200);
  }

  void Char(unsigned ch) {
    unsigned sym = charToSym_[ch];
    uint32_t range = high_ - low_;
    // high_ is set first because both bounds need the old low_.
    high_ = low_ + (range * symCum_[sym - 1]) / symCum_[0];
    low_ += (range * symCum_[sym]) / symCum_[0];
    Shift();
    Update(sym);
  }

  void Position(unsigned position) {
    uint32_t range = high_ - low_;
    high_ = low_ + (range * posCum_[position]) / posCum_[0];
    low_ += (range * posCum_[position + 1]) / posCum_[0];
    Shift();
  }

  void Finish() {
    // The extra shift makes Output write 01 or 10, a quarter that lies inside the final interval.
    ++shifts_;
    Output(low_ < kQ1 ? 0 : 1);
    if (mask_ != 0x80) out_.push_back(static_cast<uint8_t>(buffer_));
  }

 private:
  void PutBit(unsigned bit) {
    if (bit) buffer_ |= mask_;
    if ((mask_ >>= 1) == 0) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ = 0;
      mask_ = 0x80;
    }
  }
  void Output(unsigned bit) {
    PutBit(bit);
    for (; shifts_ > 0; --shifts_) PutBit(!bit);
  }
  void Shift() {
    for (;;) {
      if (high_ <= kQ2) {
        Output(0);
      } else if (low_ >= kQ2) {
        Output(1);
        low_ -= kQ2;
        high_ -= kQ2;
      } else if (low_ >= kQ1 && high_ <= kQ3) {
        // The interval straddles the middle, so the bit is not known yet; it is counted and later
        // written as the opposite of the next one.
        ++shifts_;
        low_ -= kQ1;
        high_ -= kQ1;
      } else {
        break;
      }
      low_ += low_;
      high_ += high_;
    }
  }
  void Update(unsigned sym) {
    if (symCum_[0] >= kMaxCum) {
      uint32_t c = 0;
      for (unsigned i = kChars; i > 0; --i) {
        symCum_[i] = c;
        // Rounding up keeps each frequency at least 1, so the symbol stays codable.
        c += (symFreq_[i] = (symFreq_[i] + 1) >> 1);
      }
      symCum_[0] = c;
    }
    // Symbols are kept in falling order of frequency: sym trades places with the first one of
    // equal frequency, so adding 1 keeps the order.
    unsigned i = sym;
    while (symFreq_[i] == symFreq_[i - 1]) --i;
    if (i < sym) {
      unsigned chI = symToChar_[i], chSym = symToChar_[sym];
      symToChar_[i] = chSym;
      symToChar_[sym] = chI;
      charToSym_[chI] = sym;
      charToSym_[chSym] = i;
    }
    ++symFreq_[i];
    while (i > 0) ++symCum_[--i];
  }

  std::vector<uint8_t>& out_;
  uint32_t low_ = 0, high_ = 4 * kQ1;
  unsigned shifts_ = 0;
  unsigned buffer_ = 0, mask_ = 0x80;
  unsigned charToSym_[kChars];
  unsigned symToChar_[kChars + 1];
  uint32_t symFreq_[kChars + 1];
  uint32_t symCum_[kChars + 1];
  uint32_t posCum_[kN + 1];
};

}  // namespace

std::vector<uint8_t> LzariEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  const uint32_t total = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
  if (size == 0) return out;
  ArithmeticCoder coder(out);
  packfmt::GreedyParse<kF>(
      data, size, true, [&](uint8_t c) { coder.Char(c); },
      [&](unsigned length, unsigned position, unsigned r) {
        // Length 3 becomes symbol 256 and length 60 becomes 313, just after the literals.
        coder.Char(255 - 2 + length);
        // The distance wraps round the ring and is stored less one: r = 10 and position = 4090
        // give 16 - 1 = 15.
        coder.Position(((r - position) & (kN - 1)) - 1);
      });
  coder.Finish();
  return out;
}
