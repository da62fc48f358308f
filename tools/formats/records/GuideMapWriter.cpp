/*
 * Turns guide-map records into the bytes of one file through Bytes; the tag picks the optional
 * fields, and all layouts share one loop, so a field's place in it is its place in the file.
 */
#include "tools/formats/records/GuideMapWriter.h"

#include "tools/formats/records/RecordWriter.h"

namespace recordwriter {

std::vector<uint8_t> GuideMapFile(uint32_t tag, const std::vector<GuideMapRecordOut>& maps, int headCount) {
  // An unknown tag still goes into the head, but its markers carry no id, kind or extra.
  const bool tagged = tag == 0x11111112 || tag == 0x11111113 || tag == 0x11111114;
  const bool extra = tag == 0x11111113 || tag == 0x11111114;
  Bytes b;
  b.U32(tag);
  b.U32(headCount < 0 ? static_cast<uint32_t>(maps.size()) : static_cast<uint32_t>(headCount));
  for (const GuideMapRecordOut& m : maps) {
    b.U32(static_cast<uint32_t>(m.mapId));
    for (int32_t v : m.values) b.U32(static_cast<uint32_t>(v));
    b.Text(m.name);
    b.Text(m.secondText);
    b.U32(static_cast<uint32_t>(m.markers.size()));
    // Comes after the marker count and ahead of the markers.
    if (tag == 0x11111114) b.U32(static_cast<uint32_t>(m.country));
    for (const GuideMarker& k : m.markers) {
      if (tagged) {
        b.U32(static_cast<uint32_t>(k.id));
        b.U32(static_cast<uint32_t>(k.kind));
      }
      b.U32(static_cast<uint32_t>(k.x));
      b.U32(static_cast<uint32_t>(k.y));
      if (extra) b.U32(static_cast<uint32_t>(k.extra));
      b.Text(k.name);
      b.Text(k.title);
    }
  }
  return b.data;
}

}  // namespace recordwriter
