// The display modes of "data\videomodeconfig.ini".
#pragma once
#include <string>
#include <vector>

#include "client/src/data/Singleton.h"

struct VideoMode {
  int width = 0;
  int height = 0;
  int bits = 0;
  int interfacePos = 0;   // as written minus 1
  int scales[4][2] = {};  // output width and height
};

class VideoModeConfig : public Singleton<VideoModeConfig> {
 public:
  // False when the file cannot be opened (start-up then stops).
  bool Load(const char* file);
  int Count() const { return static_cast<int>(modes.size()); }
  // At least one mode, and every mode a picture a display can show.
  bool Usable() const;
  const VideoMode* Get(int index) const;
  // Section "BlankBmp" key "File": the blank background picture.
  const std::string& GetBlankBmp() const { return blankBmp; }

  std::vector<VideoMode> modes;
  std::string blankBmp;
  VideoMode current;  // the mode the display settings applied last
};
