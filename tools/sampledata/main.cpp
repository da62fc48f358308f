// Writes a run folder in which the client starts, with the data of every
// subsystem that has some. Usage: sampledata <folder> [intro seconds]
// (the intro video's length, 3 seconds unless given)
//
// Writing it takes seconds (the fonts above all), tens of them in the
// sanitizer build, and nearly every whole-program and window test starts
// from one: the first run writes the folder once beside this program,
// named by the program's own time stamp, and every run copies that.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/sampledata/sampledata.h"

namespace {

namespace fs = std::filesystem;

constexpr int kIntroSeconds = 3;

bool WriteSample(const fs::path& root) {
  fs::create_directories(root);
  bool ok = sampledata::WriteStartupFiles(root);
  ok = sampledata::WriteRenderFiles(root) && ok;
  ok = sampledata::WriteFonts(root) && ok;
  ok = sampledata::WriteAnimations(root) && ok;
  ok = sampledata::WriteLoadingBar(root) && ok;
  ok = sampledata::WriteDataTables(root) && ok;
  ok = sampledata::WriteMapThings(root) && ok;
  ok = sampledata::WriteCreatures(root) && ok;
  ok = sampledata::WritePlayerFiles(root) && ok;
  ok = sampledata::WriteInterfaceFiles(root) && ok;
  ok = sampledata::WriteCharacterWindowFiles(root) && ok;
  ok = sampledata::WriteExitWindowFiles(root) && ok;
  ok = sampledata::WriteAttributeWindowPictures(root) && ok;
  ok = sampledata::WriteInspectionFiles(root) && ok;
  ok = sampledata::WriteScriptFiles(root) && ok;
  ok = sampledata::WriteMapFiles(root) && ok;
  ok = sampledata::WriteAtmosphere(root) && ok;
  ok = sampledata::WriteLoginArt(root) && ok;
  ok = sampledata::WriteMapWindowFiles(root) && ok;
  ok = sampledata::WriteRouteFiles(root) && ok;
  ok = ok && sampledata::WriteLauncherSkins(root) && sampledata::WriteLauncherList(root);
  ok = sampledata::WriteSoundFiles(root) && ok;
  ok = sampledata::WritePetFiles(root) && ok;
  ok = sampledata::WritePetImproveFiles(root) && ok;
  ok = sampledata::WriteForgeFiles(root) && ok;
  ok = sampledata::WriteForgeTwoFiles(root) && ok;
  ok = sampledata::WriteRewardFiles(root) && ok;
  ok = sampledata::WriteWarFiles(root) && ok;
  ok = sampledata::WriteShopFiles(root) && ok;
  ok = sampledata::WriteActivityFiles(root) && ok;
  ok = sampledata::WriteCraftAuctionFiles(root) && ok;
  ok = sampledata::WriteFinderFiles(root) && ok;
  ok = sampledata::WriteTradeFiles(root) && ok;
  ok = sampledata::WriteTeamFaces(root) && ok;
  ok = sampledata::WriteIntroVideo(root / "KV.avi", kIntroSeconds) && ok;
  ok = ok && sampledata::BuildDataPack(root);  // keep last: packs what the writers above wrote
  return ok;
}

// The written folder of this build of the program; empty when there is none
// and none can be made.
fs::path Cache() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto stamp = fs::last_write_time(self, ec).time_since_epoch().count();
  if (ec) return {};
  const std::string prefix = self.filename().string() + "-cache-";
  const fs::path cache = self.parent_path() / (prefix + std::to_string(stamp));
  if (fs::is_directory(cache, ec)) return cache;
  // Written under a name of its own and then renamed: a folder under the
  // cache's name is always whole. Two runs may write at once; the first
  // rename wins and the other's folder goes.
  const fs::path temp = self.parent_path() / ("." + prefix + std::to_string(getpid()));
  fs::remove_all(temp, ec);
  if (!WriteSample(temp)) {
    fs::remove_all(temp, ec);
    return {};
  }
  fs::rename(temp, cache, ec);
  if (ec) fs::remove_all(temp, ec);
  if (!fs::is_directory(cache, ec)) return {};
  // Folders of earlier builds of the program are of no more use.
  for (const fs::directory_entry& e : fs::directory_iterator(self.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && e.path() != cache) fs::remove_all(e.path(), ec);
  }
  return cache;
}

}  // namespace

int main(int argc, char** argv) {
  const int introSeconds = argc == 3 ? std::atoi(argv[2]) : kIntroSeconds;
  if ((argc != 2 && argc != 3) || introSeconds < 1 || introSeconds > 600) {
    std::fprintf(stderr, "usage: sampledata <folder> [intro seconds]\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path cache = Cache();
  std::error_code ec;
  bool ok;
  if (!cache.empty()) {
    fs::create_directories(root, ec);
    fs::copy(cache, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    ok = !ec;
  } else {
    ok = WriteSample(root);
  }
  if (ok && introSeconds != kIntroSeconds) ok = sampledata::WriteIntroVideo(root / "KV.avi", introSeconds);
  if (!ok) {
    std::fprintf(stderr, "sampledata: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
