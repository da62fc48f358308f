/*
 * Keeps the name of the first damaged file behind one mutex; later reports are dropped until a
 * clear empties it, and a separate function builds the message for a name.
 */
#include "client/src/core/DamagedFiles.h"

#include <mutex>

namespace {
std::mutex g_lock;  // the start-up loader reports from its own thread
std::string g_first;
}  // namespace

void ReportDamagedFile(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_first.empty() && name && *name) g_first = name;
}

std::string FirstDamagedFile() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_first;
}

void ClearDamagedFiles() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_first.clear();
}

std::string DamagedFileMessage(const std::string& name) { return "文件" + name + "已损坏, 请重新安装客户端！"; }
