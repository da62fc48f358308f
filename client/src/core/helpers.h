// Small free functions shared by many parts of the client: bounded string
// copy, clipboard text, splitting and searching GBK text, number and
// duration texts for the player, and the direction arithmetic of the map
// (x grows to the right, y downward; direction 0 is north, then clockwise).
#pragma once
#include <cstddef>
#include <cstdint>

// Copies the whole source when it is shorter than n; else n - 1 bytes and a
// NUL (the cut may split a double-byte character). Returns destination.
char* SafeCopyString(char* destination, const char* source, size_t n);

// Plain text on the desktop clipboard, for the game window.
bool CopyToClipboard(const char* text);
// The clipboard's text, cut to n - 1 bytes, line feeds turned to spaces.
bool PasteFromClipboard(char* destination, size_t n);

// Splits text in place at separator (below 0x80; double-byte characters are
// stepped over; the last byte is never a separator) into at most maxParts
// parts, each a new block freed with MemFree. Returns the part count.
int SplitString(char* text, char separator, char** parts, int maxParts);
// Byte offset of the first single-byte character c, or -1.
int FindChar(const char* text, char c);

// Writes the value with commas between groups of three digits (negative
// values without); destination holds kThousandsSize bytes.
constexpr size_t kThousandsSize = 16;
char* FormatThousands(int value, char* destination);
// Fills a format read from a data file, where a printf would be unsafe: its
// first "%d" takes first, the second one second, "%%" gives one percent sign
// and every other "%" is copied as it stands. Always ends the text.
void FormatIntegers(char* out, size_t size, const char* format, int first, int second = 0);
// "1天1小时1分钟1秒" in a static buffer overwritten by the next call; the
// colour out values are 0, 255, 255.
const char* FormatDuration(int seconds, int* red, int* green, int* blue);

struct GeoPoint {
  int32_t x;
  int32_t y;
};

// 0..7 from one point toward the other; equal points give current.
int GetDirection8(GeoPoint from, GeoPoint to, int current);
// The frame 0 .. n - 1 of an n-direction picture facing from one point to
// the other (0 faces south, growing clockwise); -1 when n is odd or 0.
int AngleToFrame(GeoPoint from, GeoPoint to, int frameCount);
double PointDistance(GeoPoint a, GeoPoint b);
int32_t PointDistanceSq(GeoPoint a, GeoPoint b);
// One step of eight from current toward target the short way (clockwise
// for the opposite direction).
int TurnTowardDirection(int target, int current);
