// The launcher's update of the sample area, shared by scripts/demo and the
// launcher's whole-program tests: version 1.0.1 of the area brings three
// changed files, served by nginx under "v2/", and the run folder's
// "Servers.cfg" and "config/Launcher.ini" point at the local servers.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace launcherdemo {

struct UpdateFile {
  std::string name;
  std::string bytes;
};

// The three files of the update; the last one has bigSize bytes (so that a
// throttled download takes a while).
UpdateFile* SampleUpdate(size_t bigSize, size_t* count);

// Writes the files into www/v2 and returns the text of the new
// "UpdateFile.cfg" that the update server sends.
std::string WriteSampleUpdate(const std::filesystem::path& www, size_t bigSize);

// The entry of a file in an "UpdateFile.cfg" (type 0, path "v2/<name>"
// when withPath).
std::string ListEntry(const UpdateFile& file, bool withPath);

// The fake update server's JSON configuration: the launcher and the server
// list are current; any game version query is answered with the download
// address and the list.
std::string FakeServerConfig(const std::string& downloadBase, const std::string& list);

// Points the sample run folder at the servers: the update and download
// addresses and the home page in "Servers.cfg", every area asking
// updateUrl, Area1's server version 1.0.1, and the redirect and report
// hosts in "config/Launcher.ini". False when a file cannot be written.
bool PointRunAtServers(const std::filesystem::path& run, const std::string& updateUrl,
                       const std::string& downloadUrl, const std::string& homePage, const std::string& serverBase);

}  // namespace launcherdemo
