// The display modes of "data\videomodeconfig.ini".
#pragma once
#include <string>
#include <vector>

struct VideoMode {
  int width = 0;
  int height = 0;
  int bits = 0;
  int interfacePos = 0;  // as written minus 1
  int outputs[4][2] = {};  // output width and height
};

class VideoModeTable {
 public:
  static VideoModeTable* Instance();
  static void Free();
  bool Load(const char* file);
  int Count() const { return static_cast<int>(modes_.size()); }
  const VideoMode* Get(int index) const;
  // Section "BlankBmp" key "File": the border picture.
  const std::string& blankPicture() const { return blankPicture_; }

 private:
  std::vector<VideoMode> modes_;
  std::string blankPicture_;
};
