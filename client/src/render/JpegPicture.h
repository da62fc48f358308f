// JPEG pictures (backgrounds, borders) as 16-bit pictures.
#pragma once

struct Bitmap16;

// Reads the file through the game's file system; null when missing or broken.
Bitmap16* LoadJpegPicture(const char* name);
