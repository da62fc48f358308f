/*
 * Provides helpers for copying, splitting and formatting text, for the clipboard, and for
 * directions and distances between points. SplitString and FindChar step over double-byte
 * characters as pairs, so a trail byte is not mistaken for an ASCII character. Formatting
 * functions write into the caller's buffer, except FormatDuration, which returns its own static
 * one. GetDirection8 numbers directions 0 to 7 clockwise from up, with y growing downward, and
 * TurnTowardDirection steps around the same circle of eight.
 */
#include "client/src/core/helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "platform/window/clipboard.h"

// Copies at most n - 1 bytes and then terminates: n = 4 turns "abcdef" into "abc". The buffers
// must not overlap, as memcpy does the copying.
char* SafeCopyString(char* destination, const char* source, size_t n) {
  if (!destination || n == 0) return destination;
  if (!source) source = "";
  size_t length = std::strlen(source);
  if (length < n) {
    std::memcpy(destination, source, length + 1);
  } else {
    std::memcpy(destination, source, n - 1);
    destination[n - 1] = '\0';
  }
  return destination;
}

bool CopyToClipboard(const char* text) {
  return plat::SetClipboardText(g_window.window, text ? text : "");
}

// On false the destination is left untouched.
bool PasteFromClipboard(char* destination, size_t n) {
  std::string text;
  if (!destination || n == 0 || !plat::GetClipboardText(g_window.window, &text)) return false;
  SafeCopyString(destination, text.c_str(), n);
  for (char* p = destination; *p; ++p)
    if (*p == '\n') *p = ' ';
  return true;
}

namespace {

char* CopyPart(const char* begin, size_t length) {
  auto* part = static_cast<char*>(MemAlloc(length + 1));
  if (part) std::memcpy(part, begin, length);
  return part;
}

// Degrees 0 <= d < 360 from east, clockwise on screen, with the given pi.
double Degrees(int32_t dx, int32_t dy, double pi) {
  // With y growing downward, atan2 turns clockwise on screen. Up-right (1, -1) gives -45 degrees,
  // which the negative branch maps to 135 + 180 = 315.
  double radians = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  if (radians < 0) return (radians + pi) * 180.0 / pi + 180.0;
  return radians * 180.0 / pi;
}

}  // namespace

// Overwrites the separators it splits at in text with NUL and returns separate copies in parts.
// The last slot takes the whole remainder: "a,b,c" with maxParts 2 gives "a" and "b,c".
int SplitString(char* text, char separator, char** parts, int maxParts) {
  if (!text || !parts || maxParts <= 0 || !*text) return 0;
  const size_t length = std::strlen(text);
  int count = 0;
  char* start = text;
  // The final byte is not examined, so a trailing separator stays in the last part: "a,b," gives
  // "a" and "b,".
  for (size_t i = 0; i + 1 < length && count < maxParts - 1;) {
    const auto b = static_cast<uint8_t>(text[i]);
    // In GBK a trail byte can equal an ASCII separator such as '|', so both bytes are skipped.
    if (b >= 0x80) {
      i += 2;
      continue;
    }
    if (text[i] == separator) {
      text[i] = '\0';
      parts[count++] = CopyPart(start, static_cast<size_t>(text + i - start));
      start = text + i + 1;
    }
    ++i;
  }
  parts[count++] = CopyPart(start, std::strlen(start));
  return count;
}

int FindChar(const char* text, char c) {
  if (!text) return -1;
  for (int i = 0; text[i];) {
    const auto b = static_cast<uint8_t>(text[i]);
    // A lead byte directly before the terminator is not skipped as a pair, which would carry i
    // past the end.
    if (b >= 0x81 && b <= 0xFE && text[i + 1]) {
      i += 2;
      continue;
    }
    if (text[i] == c) return i;
    ++i;
  }
  return -1;
}

// The destination must hold kThousandsSize bytes. Lower groups are zero-padded: 1002003 splits
// into 1, 2 and 3 and prints "1,002,003".
char* FormatThousands(int value, char* destination) {
  if (!destination) return destination;
  const int v = value;
  if (v / 1000000000 > 0)
    std::snprintf(destination, kThousandsSize, "%d,%03d,%03d,%03d", v / 1000000000, v / 1000000 % 1000, v / 1000 % 1000,
                  v % 1000);
  else if (v / 1000000 > 0)
    std::snprintf(destination, kThousandsSize, "%d,%03d,%03d", v / 1000000, v / 1000 % 1000, v % 1000);
  else if (v / 1000 > 0)
    std::snprintf(destination, kThousandsSize, "%d,%03d", v / 1000, v % 1000);
  else
    std::snprintf(destination, kThousandsSize, "%d", v);
  return destination;
}

// Handles just the first two "%d" and "%%" and copies the rest literally, so a format with too
// many conversions reads no missing argument: "%d/%d %d" with 3 and 5 gives "3/5 %d".
void FormatIntegers(char* out, size_t size, const char* format, int first, int second) {
  if (!out || size == 0) return;
  size_t n = 0;
  int used = 0;
  auto put = [&](const char* s) {
    for (; *s && n + 1 < size; ++s) out[n++] = *s;
  };
  for (const char* p = format ? format : ""; *p && n + 1 < size; ++p) {
    if (p[0] == '%' && p[1] == 'd' && used < 2) {
      char num[16];
      std::snprintf(num, sizeof num, "%d", used++ == 0 ? first : second);
      put(num);
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out[n++] = '%';
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

// The next call overwrites the returned text. 90061 gives "1天1小时1分钟1秒"; the comparisons are
// strict, so exactly 86400 gives "24小时", and zero or less gives an empty string.
const char* FormatDuration(int seconds, int* red, int* green, int* blue) {
  static char buffer[100];
  buffer[0] = '\0';
  size_t used = 0;
  auto append = [&](const char* format, int value) {
    int n = std::snprintf(buffer + used, sizeof buffer - used, format, value);
    // snprintf reports the untruncated length, so used is clamped to keep the next write inside
    // the buffer.
    if (n > 0) used = std::min(sizeof buffer - 1, used + static_cast<size_t>(n));
  };
  int s = seconds;
  if (s > 86400) {
    append("%d天", s / 86400);
    s %= 86400;
  }
  if (s > 3600) {
    append("%d小时", s / 3600);
    s %= 3600;
  }
  if (s > 60) {
    append("%d分钟", s / 60);
    s %= 60;
  }
  if (s > 0) append("%d秒", s);
  if (red) *red = 0;
  if (green) *green = 255;
  if (blue) *blue = 255;
  return buffer;
}

int GetDirection8(GeoPoint from, GeoPoint to, int current) {
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0) {
    if (dy < 0) return 0;
    if (dy > 0) return 4;
    return current;
  }
  // Adding 22.5 centres each 45-degree sector on its direction, and + 2 moves zero from right to
  // up. Up-right: 315 + 22.5 = 337.5, sector 7, (7 + 2) % 8 = 1.
  const double d = Degrees(dx, dy, 3.141593) + 22.5;
  return (static_cast<int>(d) / 45 + 2) % 8;
}

int AngleToFrame(GeoPoint from, GeoPoint to, int frameCount) {
  if (frameCount <= 0 || frameCount % 2 != 0) return -1;
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0) return dy < 0 ? 0 : frameCount / 2;
  const int a = (static_cast<int>(Degrees(dx, dy, 3.1415925)) + 270) % 360;
  const int step = 360 / frameCount;
  // More than 360 frames make the step 0, which would divide by zero below.
  if (step == 0) return 0;
  int frame = static_cast<int>(static_cast<double>(a) / step + 0.5);
  // Rounding can reach one past the last frame: with 8 frames, 350 / 45 + 0.5 truncates to 8,
  // which is frame 0 again.
  if (frame >= frameCount) frame = 0;
  return frame;
}

double PointDistance(GeoPoint a, GeoPoint b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t PointDistanceSq(GeoPoint a, GeoPoint b) {
  // Unsigned arithmetic wraps without undefined behaviour; the result is the true square while the
  // sum stays below 2^31, as with offsets up to 32,767 on both axes.
  const uint32_t dx = static_cast<uint32_t>(b.x) - static_cast<uint32_t>(a.x);
  const uint32_t dy = static_cast<uint32_t>(b.y) - static_cast<uint32_t>(a.y);
  return static_cast<int32_t>(dx * dx + dy * dy);
}

int TurnTowardDirection(int target, int current) {
  if (target == current) return target;
  // k counts the clockwise steps to the target; the second % 8 handles negative remainders. From 6
  // to 1, k = 3 and the result is 7; from 1 to 6, k = 5 and it is 0. An opposite target (k = 4)
  // turns clockwise.
  const int k = ((target - current) % 8 + 8) % 8;
  return k <= 4 ? (current + 1) % 8 : (current + 7) % 8;
}
