// The download run on the window thread: the engine's events fill the
// progress texts and bars, step from file to file, offer a retry when a file
// fails, and at the end restart the launcher, reload the server list or
// finish the flow by its task kind.
#include <cstdio>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "launcher/download/DownloadModule.h"
#include "platform/sys/clock.h"

namespace {

// Picks the largest unit with a non-zero whole part and drops the rest: 1023 gives "1023B/s", 1536
// gives "1K/s" and 1572864 gives "1M/s".
std::string RateText(uint32_t bytesPerSecond) {
  char text[32];
  if (bytesPerSecond / 1048576 != 0) {
    snprintf(text, sizeof text, "%uM/s", bytesPerSecond / 1048576);
  } else if (bytesPerSecond / 1024 != 0) {
    snprintf(text, sizeof text, "%uK/s", bytesPerSecond / 1024);
  } else {
    snprintf(text, sizeof text, "%uB/s", bytesPerSecond);
  }
  return text;
}

std::string FilesText(int done, int queued) {
  char text[32];
  snprintf(text, sizeof text, "%d/%d", done, queued);
  return text;
}

// Copies the figures out of the module, so they stay usable once the module is gone; a null module
// leaves the defaults.
CLauncherFlows::ModuleFigures ReadModule(const CDownloadModule* module) {
  CLauncherFlows::ModuleFigures figures;
  if (!module) return figures;
  figures.fileName = module->GetFileName();
  figures.fileSize = module->GetFileSize();
  figures.elapsedMs = module->GetElapsedMs();
  figures.downloaded = module->GetDownloadedBytes();
  return figures;
}

}  // namespace

// The bar counts bytes when a queued file came with a size, otherwise files. Range and position
// have to switch units together.
void CLauncherFlows::ShowTotalBar() {
  const HttpAddress& address = manager_.address();
  if (address.totalSize != 0) {
    progress_.totalRange = address.totalSize;
    progress_.totalPos = address.finishedBytes;
  } else {
    progress_.totalRange = manager_.FileCount();
    progress_.totalPos = manager_.CurrentIndex();
  }
  view_->ShowDownloadProgress(progress_);
}

void CLauncherFlows::OnDownloadEvent(const DownloadEvent& event) {
  // Read before the switch: the finished event leads to FreeModule, and its byte count is still
  // needed on the way there.
  const ModuleFigures figures = moduleFigures_ ? moduleFigures_(event.module) : ReadModule(event.module);
  switch (event.kind) {
    case DOWNLOAD_EVENT_TEXT:
      g_xDebugLog.Write("%d - %d", event.threadIndex, event.value);
      break;
    case DOWNLOAD_EVENT_REMOTE_SIZE: {
      view_->SetStatusText(true, u"");
      TextConverter converter;
      const char16_t* name = converter.ToWide(figures.fileName.c_str());
      view_->SetStatusText(true, name ? name : u"");
      progress_.fileSize = SizeText(event.value);
      // The file bar runs in percent, not bytes, so its range stays 100 whatever size is reported.
      progress_.fileRange = 100;
      progress_.filePos = 0;
      progress_.filePercent = "0.0%";
      view_->ShowDownloadProgress(progress_);
      g_xDebugLog.Write("File(%s) Size is : %d bytes", figures.fileName.c_str(), event.value);
      break;
    }
    case DOWNLOAD_EVENT_STARTED:
      progress_.files = FilesText(filesDone_, filesQueued_);
      progress_.filePos = 0;
      // These hold the last count reported by each thread. Counts left from the previous file
      // would spoil the first differences of this one.
      for (int32_t& v : lastValues_) v = 0;
      refreshClock_ = false;
      speedMeter_.Configure(5, 1);
      speedMeter_.Start();
      ShowTotalBar();
      g_xDebugLog.Write("Start Download");
      break;
    case DOWNLOAD_EVENT_FINISHED:
      // Must come before _DownLoadOneFileEnd: that call redraws the total bar from finishedBytes,
      // and after the last file it clears the queue and this sum with it.
      if (manager_.address().totalSize != 0) manager_.address().finishedBytes += figures.fileSize > 0 ? figures.fileSize : 0;
      speedMeter_.Stop();
      _DownLoadOneFileEnd(event);
      g_xDebugLog.Write("End Download");
      break;
    case DOWNLOAD_EVENT_TASK_LENGTH:
      g_xDebugLog.Write("Will download size is : %d bytes", event.value);
      break;
    case DOWNLOAD_EVENT_TASK_DONE: {
      // The thread index comes from the engine: only the 16 objects it can run count.
      const bool known = event.threadIndex >= 0 && event.threadIndex < 16;
      const int32_t last = known ? lastValues_[event.threadIndex] : 0;
      // A thread reports its running count, while the meter wants increments: 4000 and then 10000
      // adds 4000 and then 6000. A count below the last one, say 1500, is taken as begun again and
      // added whole.
      int32_t delta = event.value - last;
      if (delta < 0) delta = event.value;
      if (delta > 0) speedMeter_.Add(static_cast<uint32_t>(delta));
      if (known) lastValues_[event.threadIndex] = event.value;
      const uint32_t done = speedMeter_.GetTotal();
      const uint32_t now = plat::TimeGetTime();
      // The first report only starts the clock; afterwards the window is redrawn at most once
      // every 100 ms, however often the threads report.
      if (!refreshClock_) {
        refreshClock_ = true;
        lastRefresh_ = now;
      } else if (now - lastRefresh_ >= 100) {
        lastRefresh_ = now;
        // Without a known size there is no percentage, and a metered total above the size is not
        // shown, so the bar cannot pass 100. With 2000 of 3000 bytes the text reads "66.7%" and
        // the position is cut to 66.
        if (figures.fileSize > 0 && done > 0 && done <= static_cast<uint32_t>(figures.fileSize)) {
          const double percent = static_cast<double>(done) / figures.fileSize * 100.0;
          char text[32];
          snprintf(text, sizeof text, "%.1f%%", percent);
          progress_.filePercent = text;
          progress_.filePos = static_cast<int>(percent);
          if (manager_.address().totalSize != 0) {
            progress_.totalPos = manager_.address().finishedBytes + static_cast<int>(done);
          }
        }
        // An early rate would jump about, so it appears only after 5 seconds, or after 2 once more
        // than 10240 bytes have arrived.
        if (figures.elapsedMs > 5000 || (figures.elapsedMs > 2000 && figures.downloaded > 10240)) {
          progress_.speed = RateText(speedMeter_.GetSpeed());
        }
        view_->ShowDownloadProgress(progress_);
      }
      g_xDebugLog.Write("Downloaded size is : %d bytes", event.value);
      break;
    }
    default:
      break;
  }
}

void CLauncherFlows::_DownLoadOneFileEnd(const DownloadEvent& event) {
  g_xDebugLog.Write("_DownLoadOneFileEnd");
  // Must precede SaveAndNext, which returns true at once, placing nothing, while the manager still
  // holds a module.
  manager_.FreeModule();
  if (event.value == ENUM_DOWNLOAD_RESULT_FAILED) {
    _DownLoadFail(&event);
    return;
  }
  ++filesDone_;
  progress_.files = FilesText(filesDone_, filesQueued_);
  progress_.filePercent = "100%";
  progress_.filePos = progress_.fileRange = 100;
  ShowTotalBar();
  // A stopped run ends here: the fetched file is neither placed nor followed by another.
  if (!manager_.started()) return;
  // The launcher's own files are recorded in no branch list.
  CUpdateListComparer* comparer = CUpdateListComparer::Instance();
  // With null lists, SaveAndNext places the file by its last path part and records nothing. The
  // branch list is passed only when the new list exists too, because entries are copied from one
  // to the other.
  const bool gameFiles = taskKind_ != kTaskSelfUpdate;
  BranchEntry* branch = gameFiles ? comparer->branch() : nullptr;
  UpdateFileList* newList = gameFiles ? comparer->newList() : nullptr;
  UpdateFileList* branchList = branch && newList ? branch->files.get() : nullptr;
  // False means either that the queue is finished or that a file could not be placed. _DownLoadEnd
  // tells them apart by the started flag, which StartNext clears only after the last file.
  if (manager_.SaveAndNext(branchList, newList)) {
    ShowTotalBar();
    return;
  }
  progress_.totalPos = progress_.totalRange;
  view_->ShowDownloadProgress(progress_);
  _DownLoadEnd();
}

// Leaves the total bar full, not empty; callers still have to show the result.
void CLauncherFlows::ClearRun() {
  const int totalRange = 100;
  progress_ = DownloadProgress{};
  progress_.totalRange = totalRange;
  progress_.totalPos = totalRange;
  filesDone_ = 0;
  filesQueued_ = 0;
}

// An event means the fetch failed and a retry is offered; null means a fetched file could not be
// placed, and the run is given up without asking.
void CLauncherFlows::_DownLoadFail(const DownloadEvent* event) {
  g_xDebugLog.Write("_DownLoadFail");
  if (event) {
    // One thread and a forced download for the rest of the run.
    manager_.SetFailedMode();
    if (view_->ShowBox(u"下载更新失败!请重新尝试！", u"错误", true)) {
      // Fetches the same file again: the manager's index moves on only after a file has been
      // saved.
      manager_.StartNext();
      return;
    }
  }
  Status(u"");
  view_->SetStatusText(false, u"更新失败,请重试！");
  ClearRun();
  view_->ShowDownloadProgress(progress_);
  // StartDownload refuses while this flag is set, so leaving it on would block the next attempt.
  manager_.SetStarted(false);
  view_->EnableButtons(true);
}

void CLauncherFlows::_DownLoadEnd() {
  g_xDebugLog.Write("_DownLoadEnd");
  if (manager_.started()) {
    // A file could not be put in place.
    manager_.ClearAll();
    manager_.SetStarted(false);
    g_xDebugLog.Write("exception end!");
    _DownLoadFail(nullptr);
    return;
  }
  if (taskKind_ == kTaskGameUpdate) g_xDebugLog.Write("game update end!");
  if (taskKind_ == kTaskSelfUpdate) g_xDebugLog.Write("self update end");
  g_xDebugLog.Write("RemoveWholeDir resource\\temp");
  // Reached only once the whole queue has been placed, so nothing still needed lies there; a
  // failed run returns above and keeps the folder.
  RemoveWholeDir("resource\\temp");
  // A restart skips the steps below: the window closes and the new launcher process takes over.
  if (restartNeeded_) {
    g_xDebugLog.Write("need restart");
    Status(u"");
    StartLauncher();
    g_xDebugLog.Write("OnCancel");
    view_->CloseWindow();
    return;
  }
  _EndDoSomethingByType();
  CUpdateListComparer::Instance()->FreeNewList();
  // The text depends on the task kind, so it is chosen before the kind is reset.
  view_->SetStatusText(false, taskKind_ == kTaskRepair ? u"修复完成" : u"更新完成");
  taskKind_ = kTaskNone;
  ClearRun();
  // ClearRun has just reset the progress, so the file bar is filled again after it.
  progress_.filePos = progress_.fileRange;
  view_->ShowDownloadProgress(progress_);
  view_->EnableButtons(true);
  manager_.SetStarted(false);
}
