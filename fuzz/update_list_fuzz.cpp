// The update server's file list ("UpdateFile.cfg" text) as the launcher
// parses it: every entry kept must name a path inside the install folder.
// fuzz-links: launcher_app
#include <cstdint>
#include <cstdlib>

#include "launcher/app/UpdateFileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UpdateFileList list;
  list.ParseBytes(reinterpret_cast<const char*>(data), size);
  for (int i = 0; i < list.Count(); ++i) {
    if (!IsSafeServerPath(list.At(i)->name)) abort();
  }
  return 0;
}
