// The packed items of the auction and ranking replies from outside bytes:
// every group and item of the list is walked and decoded, and the bytes are
// also decoded as one packed item.
// fuzz-links: client_data
#include <cstddef>
#include <cstdint>

#include "client/src/data/PackedItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackedBytes list{data, size};
  uint16_t groups = ItemListGroupCount(list);
  for (int i = 0; i < groups; ++i) {
    PackedBytes group = ItemListGroupAt(list, i);
    if (!group) continue;
    ItemGroupValue(group);
    for (int j = 0; j < 256; ++j)
      if (PackedBytes item = ItemGroupItemAt(group, j)) DecodeItemData(item);
  }
  DecodeItemData(list);
  return 0;
}
