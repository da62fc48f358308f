// The launcher's download manager: fetches the files of one update one
// after the other into "resource\temp" with the download engine and places
// each one: a ".patch" file is unpacked, the launcher's new program replaces
// "Launcher.exe", a new "Servers.cfg" replaces the launcher's copy, every
// other file goes into the current branch folder. The launcher never changes
// its current folder, so every relative path here lies in its folder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/GrowArray.h"
#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadServer.h"

class UpdateFileList;
struct UpdateFileEntry;

struct HttpAddress {
  int32_t totalSize = 0;      // the sum of the sizes given with the queued paths
  int32_t finishedBytes = 0;  // kept by the download run
  GrowArray<std::string> m_szDownLoadServerUrls;
  GrowArray<std::string> m_szDownLoadFiles;
};

inline constexpr const char* kTempFolder = "resource\\temp";

class CDownLoadManage {
 public:
  CDownLoadManage();
  ~CDownLoadManage();
  CDownLoadManage(const CDownLoadManage&) = delete;
  CDownLoadManage& operator=(const CDownLoadManage&) = delete;

  void AddServerUrl(const char* url);
  // Queues a file with its size from the update list (kUnknownSize when the
  // list gives none).
  static constexpr int32_t kUnknownSize = -1;
  void AddFile(const char* path, int32_t size);
  // The most bytes the queued file may be fetched as: its listed size, and
  // for a packed ".patch" file the room packing may add to it; -1 unknown.
  int64_t FetchLimit(int index) const;
  void ClearServerUrls();
  void ClearFiles();
  void ClearAll();

  bool StartDownload();
  bool ResolveServers();
  void _DownLoad(const char* serverUrl, const char* folder, const char* filePath);
  void StopDownload();
  void FreeModule();
  // Places the current file, records it in the branch list (when both lists
  // are given) and starts the next one; true when another file was started.
  bool SaveAndNext(UpdateFileList* branchList, UpdateFileList* newList);
  bool StartNext();
  // Places the current file; with an expected entry, only when the fetched
  // (and unpacked) file has the entry's size and CRC-32.
  bool SaveDownloadResult(const UpdateFileEntry* expected = nullptr);

  // After a failed file: one thread and a forced download for the rest of the run.
  void SetFailedMode() {
    force_ = true;
    threadCount_ = 1;
  }
  // Checks a fetched launcher program before it replaces "Launcher.exe";
  // without a check no new program is ever put in place.
  void SetProgramCheck(std::function<bool(const char* placedFile)> check) { programCheck_ = std::move(check); }
  int FileCount() const { return m_httpAddress.m_szDownLoadFiles.Count(); }
  int CurrentIndex() const { return current_; }
  bool started() const { return m_bStart != 0; }
  void SetStarted(bool on) { m_bStart = on ? 1 : 0; }
  CDownloadModule* module() const { return module_.get(); }
  HttpAddress& address() { return m_httpAddress; }
  bool force() const { return force_; }
  int threadCount() const { return threadCount_; }

 private:
  // The target name of the current file (its last path part, cut at ".patch").
  std::string CurrentTargetName() const;
  // The new-list entry of the file just placed: the fetched entry with that
  // path, else the entry of that name.
  UpdateFileEntry* EntryOfCurrentFile(UpdateFileList* newList) const;

  std::unique_ptr<CDownloadModule> module_;
  HttpAddress m_httpAddress;
  int32_t m_bStart = 0;
  DownloadServerSet servers_;
  DownloadServerSet wholeAddress_;  // the server of a file given by its whole address
  bool force_ = false;
  int threadCount_ = 5;
  int current_ = 0;
  struct ListedSize {
    int32_t bytes;  // kUnknownSize when the list gives none
    bool packed;    // a ".patch" file: the size is the unpacked file's
  };
  std::vector<ListedSize> fileSizes_;  // one per queued file
  std::string placedPath_;  // where the current file was placed
  std::function<bool(const char*)> programCheck_;
};

// Moves source onto target, replacing it; a target that cannot be replaced
// is first moved aside to "<target><tick>.upd". Failures show their box.
bool MoveFileReplace(const char* source, const char* target);
