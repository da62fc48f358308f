// Last step of the sample data: the game's data folders ("data", "title",
// "map", "tile", in any letter case) move into "data.pak", so the client reads them from a
// real pack. Files the launcher and the player write stay loose.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formats/pack/PackWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

bool IsPackedFolder(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "data" || name == "title" || name == "map" || name == "tile";
}

}  // namespace

bool BuildDataPack(const fs::path& root) {
  packfmt::PackWriter writer("pKLa");
  std::vector<fs::path> folders;
  for (const auto& top : fs::directory_iterator(root)) {
    if (!top.is_directory() || !IsPackedFolder(top.path().filename().string())) continue;
    folders.push_back(top.path());
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(top.path()))
      if (f.is_regular_file()) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string name = fs::relative(file, root).generic_string();
      std::replace(name.begin(), name.end(), '/', '\\');
      std::ifstream in(file, std::ios::binary);
      writer.Add(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
  }
  if (!writer.WriteFile(root / "data.pak")) return false;
  for (const fs::path& folder : folders) fs::remove_all(folder);
  return true;
}

}  // namespace sampledata
