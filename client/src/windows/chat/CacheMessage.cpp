/*
 * Shows timed notices chosen by the hero's level. Select loads one section's texts and interval,
 * and Update, called regularly, adds the next text to the chat once its time has come. An interval
 * of 0 means nothing is shown.
 */
#include "client/src/windows/chat/CacheMessage.h"

#include <cstdlib>

#include "client/src/core/IniFile.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"

SystemNoticeLoop* SystemNoticeLoop::Create(const char* file, int level) {
  auto* loop = new SystemNoticeLoop();
  loop->file_ = file ? IniFile::Open(file) : nullptr;
  loop->Select(level);
  loop->band_ = 0;
  return loop;
}

void SystemNoticeLoop::Free(SystemNoticeLoop* loop) {
  if (!loop) return;
  IniFile::Close(loop->file_);
  delete loop;
}

// The section of the level's band: its entries' values and its interval
// (a name that is not a number switches the notices off).
void SystemNoticeLoop::Select(int level) {
  // Everything is reset before the checks, so an early return leaves the loop silent.
  notices_.clear();
  interval_ = 0;
  nextTime_ = plat::TimeGetTime();
  cursor_ = 0;
  if (!file_ || level < 0 || !IniFile::SelectSection(file_, level / 5) || !file_->sectionName) return;
  char* end = nullptr;
  long seconds = std::strtol(file_->sectionName, &end, 10);
  // The upper limit keeps the milliseconds within 32 bits: 2,000,000 seconds give 2,000,000,000.
  if (end == file_->sectionName || seconds <= 0 || seconds > 2000000) return;
  interval_ = static_cast<int32_t>(seconds * 1000);
  for (int i = 0; i < file_->entryCount; ++i) notices_.emplace_back(IniFile::GetValueAt(file_, i, ""));
}

void SystemNoticeLoop::OnLevel(int level) {
  // Level 11 passes, as 11 % 5 is 1, and selects section 2.
  if (level == band_ || level % 5 != 1 || !file_) return;
  Select(level);
  band_ = level;
}

void SystemNoticeLoop::Update() {
  if (interval_ == 0 || notices_.empty()) return;
  uint32_t now = plat::TimeGetTime();
  // The signed difference stays right when the clock wraps.
  if (static_cast<int32_t>(now - nextTime_) <= 0) return;
  if (cursor_ >= static_cast<int32_t>(notices_.size())) cursor_ = 0;
  const std::string& notice = notices_[static_cast<size_t>(cursor_)];
  cursor_ = cursor_ + 1 < static_cast<int32_t>(notices_.size()) ? cursor_ + 1 : 0;
  nextTime_ = now + static_cast<uint32_t>(interval_);
  ChatSystem::AddLine(ChatLine::Build(0, kChannelSystem2, notice.c_str(), 0, "", 0, "", 0));
}

void SystemNoticeLoop::SetLevel(int level) {
  if (g_chatSystem && g_chatSystem->levelNotices) g_chatSystem->levelNotices->OnLevel(level);
}
