// JPEG pictures: decoded into 16-bit pictures of the display's format, and
// pictures (screenshots) encoded into JPEG files.
#pragma once

struct Bitmap16;

// Reads the file through the game's file system; null when it is missing or
// cannot be decoded (a damaged picture never ends the program).
Bitmap16* LoadJpegPicture(const char* path);
// Decodes bytes in memory; null when they are not a picture libjpeg can read.
Bitmap16* DecodeJpegPicture(const unsigned char* data, unsigned long size);
// Writes the picture as a JPEG file (quality 1..100, baseline); false when the
// file cannot be created or encoding fails.
bool SaveJpegPicture(const Bitmap16* bitmap, const char* path, int quality);
