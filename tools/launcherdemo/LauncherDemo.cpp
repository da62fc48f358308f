/*
 * Prepares the files and settings for a local launcher update. WriteSampleUpdate takes generated
 * files from SampleUpdate, stores them below the web root and joins their ListEntry texts into a
 * list. FakeServerConfig wraps such a list in a JSON answer, while PointRunAtServers edits an
 * existing run folder.
 */
#include "tools/launcherdemo/LauncherDemo.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace launcherdemo {

namespace fs = std::filesystem;

namespace {

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  // The error code only keeps create_directories from throwing; if the folder is missing, opening
  // the stream fails and the result is false.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Json(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\r') out += "\\r";
    else if (ch == '\n') out += "\\n";
    else if (ch == '"' || ch == '\\') (out += '\\') += ch;
    else out += ch;
  }
  return out;
}

// Replaces the value of every line "key=..." (the key at a line start).
void SetKey(std::string* text, const std::string& key, const std::string& value) {
  // Matches inside a line are skipped, and the search resumes behind the new value, so a value
  // that itself contains the key is not replaced again.
  for (size_t at = 0; (at = text->find(key + "=", at)) != std::string::npos;) {
    if (at != 0 && (*text)[at - 1] != '\n') {
      at += key.size();
      continue;
    }
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    text->replace(at, end - at, key + "=" + value);
    at += key.size() + 1 + value.size();
  }
}

}  // namespace

// The returned pointer refers to a static vector that the next call clears and refills, so use the
// files before calling again.
UpdateFile* SampleUpdate(size_t bigSize, size_t* count) {
  static std::vector<UpdateFile> files;
  files.clear();
  files.push_back({"news.txt", "Version 1.0.1: the launcher brought this file.\r\n"});
  files.push_back({"notice.dat", std::string(3000, 'n')});
  std::string big(bigSize, '\0');
  uint32_t x = 12345;
  for (char& c : big) {
    // The fixed seed and wrapping 32-bit arithmetic give the same bytes on every run; the first x
    // is 3554416254, whose top byte is 211.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  files.push_back({"music.dat", big});
  *count = files.size();
  return files.data();
}

std::string ListEntry(const UpdateFile& file, bool withPath) {
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.bytes.data()), static_cast<uInt>(file.bytes.size()));
  // The checksum is written as a signed 32-bit decimal, so 0xFFFFFFFF becomes -1.
  return "[" + file.name + "]\r\nsize=" + std::to_string(file.bytes.size()) +
         "\r\ncrc=" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(crc))) + "\r\ntype=0\r\n" +
         (withPath ? "path=v2/" + file.name + "\r\n" : "");
}

std::string WriteSampleUpdate(const fs::path& www, size_t bigSize) {
  size_t count = 0;
  UpdateFile* files = SampleUpdate(bigSize, &count);
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    // The first failed write gives an empty list, but files written before it stay on disk.
    if (!WriteBytes(www / "v2" / files[i].name, files[i].bytes)) return {};
    list += ListEntry(files[i], true);
  }
  return list;
}

std::string FakeServerConfig(const std::string& downloadBase, const std::string& list) {
  // Base and list are escaped together, so the list's line breaks and quotes stay inside one JSON
  // string.
  return R"({"servers": [{"name": "update", "pv": "0", "lv": "0", "redirect": "", "result": ")" +
         Json("result" + downloadBase + "," + list) + "\"}]}";
}

bool PointRunAtServers(const fs::path& run, const std::string& updateUrl, const std::string& downloadUrl,
                       const std::string& homePage, const std::string& serverBase) {
  std::string cfg = ReadBytes(run / "Servers.cfg");
  // ReadBytes gives an empty string for an unreadable file, so a missing and an empty
  // configuration both end here, before anything is written.
  if (cfg.empty()) return false;
  SetKey(&cfg, "UpdateServerUrl", updateUrl);
  SetKey(&cfg, "DownLoadServerUrl", downloadUrl);
  SetKey(&cfg, "HomePage", homePage);
  for (const char* area : {"[Area1]\n", "[Area2]\n", "[Area3]\n"}) {
    const size_t at = cfg.find(area);
    if (at != std::string::npos) cfg.insert(at + std::string(area).size(), "UpdateURL=" + updateUrl + "\n");
  }
  // Area1 is one version ahead of the installed 1.0.0.
  const size_t area1 = cfg.find("[Area1]\n");
  if (area1 != std::string::npos) {
    const size_t version = cfg.find("\nVersion=1.0.0", area1);
    // Both strings are 14 characters long, counting the leading newline that ties the match to a
    // line start.
    if (version != std::string::npos) cfg.replace(version, 14, "\nVersion=1.0.1");
  }
  const std::string settings = "[Launcher]\r\nRedirectServer1=" + serverBase + "\r\nRedirectServer2=" + serverBase +
                               "\r\nReportHost=" + serverBase + "\r\n";
  return WriteBytes(run / "Servers.cfg", cfg) && WriteBytes(run / "config" / "Launcher.ini", settings);
}

}  // namespace launcherdemo
