#include "platform/text/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace plat::text {
namespace {

const char* IconvName(CodePage cp) {
  switch (cp) {
    case kCp936: return "CP936";
    case kCp950: return "CP950";
    case kUtf16Le: return "UTF-16LE";
    case kUtf8: return "UTF-8";
  }
  return nullptr;
}

// Length of a well-formed UTF-8 sequence at p, 0 when malformed.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  const unsigned char b = p[0];
  size_t len;
  uint32_t cp;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
  else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
  else return 0;
  if (left < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return len;
}

// How many input bytes one "?" stands for when the converter stops at p: the
// whole character when it is well formed but has no place in the target,
// otherwise the smallest unit of the source encoding.
size_t SkipLength(CodePage from, const unsigned char* p, size_t left) {
  switch (from) {
    case kCp936:
    case kCp950:
      return (IsLeadByte(p[0]) && left >= 2 && p[1] != 0) ? 2 : 1;
    case kUtf16Le: {
      if (left < 2) return left;
      const unsigned unit = p[0] | (p[1] << 8);
      if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
        const unsigned next = p[2] | (p[3] << 8);
        if (next >= 0xDC00 && next <= 0xDFFF) return 4;
      }
      return 2;
    }
    case kUtf8: {
      size_t len = Utf8SequenceLength(p, left);
      return len ? len : 1;
    }
  }
  return 1;
}

}  // namespace

std::string Convert(std::string_view bytes, CodePage from, CodePage to) {
  const char* fromName = IconvName(from);
  const char* toName = IconvName(to);
  if (!fromName || !toName) return {};
  iconv_t cd = iconv_open(toName, fromName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};

  const std::string_view question = (to == kUtf16Le) ? std::string_view("?\0", 2) : std::string_view("?");
  std::string out;
  out.resize(bytes.size() * 2 + 16);
  size_t used = 0;

  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  // The final pass with a null input flushes any pending state.
  bool flushing = false;
  for (;;) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t rc = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &in, &inLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (errno != EILSEQ && errno != EINVAL) break;
    // EILSEQ: a malformed or unmappable character; EINVAL: an incomplete
    // character at the end of the input.
    size_t skip = errno == EINVAL ? inLeft : SkipLength(from, reinterpret_cast<unsigned char*>(in), inLeft);
    if (skip == 0 || skip > inLeft) skip = inLeft;
    if (out.size() - used < question.size()) out.resize(out.size() * 2 + question.size());
    out.replace(used, question.size(), question);
    used += question.size();
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const std::string bytes = Convert(gbk, kCp936, kUtf16Le);
  std::u16string wide(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return wide;
}

std::string Utf16ToGbk(std::u16string_view wide) {
  std::string bytes(wide.size() * 2, '\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
  }
  return Convert(bytes, kUtf16Le, kCp936);
}

bool GbkToUtf16Exact(std::string_view gbk, std::u16string* wide) {
  *wide = GbkToUtf16(gbk);
  // Text that does not survive the trip back held bytes GBK cannot name.
  return Utf16ToGbk(*wide) == gbk;
}

}  // namespace plat::text
