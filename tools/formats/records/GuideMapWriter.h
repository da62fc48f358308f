// The guide-map file "MiniMap\GuideMap.dat" in every version: a head (tag,
// map count) and the map records with their markers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace recordwriter {

struct GuideMarker {
  int32_t id = 0, kind = 0;  // not written in the oldest layout
  int32_t x = 0, y = 0;
  int32_t extra = 0;  // 0x11111113 and 0x11111114 only
  std::string name, title;
};

struct GuideMapRecordOut {
  int32_t mapId = 0;
  int32_t values[4] = {};
  std::string name, secondText;
  int32_t country = 0;  // 0x11111114 only
  std::vector<GuideMarker> markers;
};

// tag 0x11111112, 0x11111113 or 0x11111114, any other value the oldest
// layout; headCount -1 writes the number of records.
std::vector<uint8_t> GuideMapFile(uint32_t tag, const std::vector<GuideMapRecordOut>& maps, int headCount = -1);

}  // namespace recordwriter
