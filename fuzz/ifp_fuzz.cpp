// "Interface.IFP" from a pack: the bytes are written to a file and loaded into
// an interface manager; every form is opened, hit-tested and closed.
// fuzz-links: client_ui
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/ifp_fuzz_" + std::to_string(getpid()) + ".ifp";
  static ScriptStateManager* scripts = new ScriptStateManager();
  (void)scripts;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  InterfaceManager* m = LoadInterface(path.c_str());
  unlink(path.c_str());
  if (!m) return 0;
  for (int i = 0; i < m->FormCount(); ++i) {
    Form* form = m->FormAt(i);
    form->Open(true);
    form->HitTest(form->x + 5, form->y + 5);
    if (form->TabStopMin > form->TabStopMax && form->TabStopMax != -1) __builtin_trap();
    form->Close(true);
  }
  InterfaceManager::Destroy();
  return 0;
}
