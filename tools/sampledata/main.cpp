// Writes a run folder in which the client starts, with the data of every
// subsystem that has some. Usage: sampledata <folder>
#include <cstdio>
#include <filesystem>

#include "tools/sampledata/sampledata.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sampledata <folder>\n");
    return 2;
  }
  std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root);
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
  ok = sampledata::WriteMapWindowFiles(root) && ok;
  ok = sampledata::WriteRouteFiles(root) && ok;
  ok = ok && sampledata::WriteLauncherSkins(root) && sampledata::WriteLauncherList(root);
  ok = sampledata::WriteSoundFiles(root) && ok;
  ok = sampledata::WritePetFiles(root) && ok;
  ok = sampledata::WritePetImproveFiles(root) && ok;
  ok = sampledata::WriteForgeFiles(root) && ok;
  ok = sampledata::WriteRewardFiles(root) && ok;
  ok = sampledata::WriteWarFiles(root) && ok;
  ok = sampledata::WriteShopFiles(root) && ok;
  ok = sampledata::WriteActivityFiles(root) && ok;
  ok = sampledata::WriteCraftAuctionFiles(root) && ok;
  ok = sampledata::WriteFinderFiles(root) && ok;
  ok = ok && sampledata::BuildDataPack(root);  // keep last: packs what the writers above wrote
  if (!ok) {
    std::fprintf(stderr, "sampledata: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
