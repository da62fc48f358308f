// The private and group chat history files under ".\Chat": a [Head] section
// with the entry count, then one ten-line block per message, appended. A
// file keeps at most kHistoryLimit entries: the one that would pass it
// drops all but the newest kHistoryKept. The folder keeps at most
// kHistoryFiles files: a new one beyond them deletes the file written to
// longest ago, so a flood of whispers from ever new senders writes a
// bounded folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/src/windows/chat/ChatTraffic.h"
#include "platform/fs/file.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"
#include "platform/fs/profile.h"
#include "platform/sys/clock.h"

namespace {

// A value stays on its line: CR and LF (possible inside a link's hidden
// bytes) become blanks, so no text can forge an entry or a key.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

void MakeChatFolder() { plat::fs::MakeDirectory(".\\Chat"); }

// The history files of the folder, the one written to longest ago first.
// Listed once per folder (by the files' times), then kept as this client
// writes; files another program adds meanwhile are not counted.
class HistoryFiles {
 public:
  // Before writing to the file `name` of the folder: a new one beyond the
  // limit deletes the oldest; then `name` is the newest.
  void Written(const std::string& name) {
    const std::string folder = plat::fs::ResolvePath(".\\Chat");
    const std::string here = plat::fs::CurrentFolder() + "/" + folder;
    if (here != folder_) List(here, folder);
    auto known = where_.find(name);
    if (known != where_.end()) {
      order_.splice(order_.end(), order_, known->second);
      return;
    }
    while (static_cast<int>(order_.size()) >= ChatTraffic::kHistoryFiles) {
      plat::fs::RemoveFile(".\\Chat\\" + order_.front());
      where_.erase(order_.front());
      order_.pop_front();
    }
    where_[name] = order_.insert(order_.end(), name);
  }

 private:
  static bool IsHistoryName(const std::string& n) {
    return n.rfind("Private_", 0) == 0 || n.rfind("Group_", 0) == 0;
  }
  void List(const std::string& here, const std::string& folder) {
    folder_ = here;
    order_.clear();
    where_.clear();
    std::vector<std::string> names;
    if (!plat::fs::ListHostFolder(folder, &names)) return;
    std::vector<std::pair<int64_t, std::string>> files;
    for (std::string& n : names) {
      if (!IsHistoryName(n)) continue;
      const plat::fs::HostEntry e = plat::fs::HostInfo(folder + "/" + n);
      if (e.regular) files.emplace_back(e.modified, std::move(n));
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) where_[f.second] = order_.insert(order_.end(), f.second);
  }
  std::string folder_;  // the folder listed, as a host path
  std::list<std::string> order_;
  std::unordered_map<std::string, std::list<std::string>::iterator> where_;
};

HistoryFiles g_historyFiles;

// The head as the profile functions write it, first in the file:
// "[Head]", then "Count=" and the number (at most nine digits).
constexpr char kHeadPrefix[] = "[Head]\r\nCount=";
constexpr size_t kHeadPrefixSize = sizeof kHeadPrefix - 1;

struct HistoryHead {
  bool regular = false;  // the file starts with the head above
  int count = 0, digits = 0;
};

HistoryHead ReadHead(const char* file) {
  HistoryHead h;
  FILE* f = plat::fs::OpenFile(file, "rb");
  if (!f) return h;
  char buf[kHeadPrefixSize + 12] = {};
  const size_t got = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  if (got < kHeadPrefixSize || std::memcmp(buf, kHeadPrefix, kHeadPrefixSize) != 0) return h;
  size_t i = kHeadPrefixSize;
  int count = 0, digits = 0;
  for (; i < got && digits < 9 && buf[i] >= '0' && buf[i] <= '9'; ++i, ++digits) count = count * 10 + (buf[i] - '0');
  if (digits == 0 || i + 2 > got || buf[i] != '\r' || buf[i + 1] != '\n') return h;
  h.regular = true, h.count = count, h.digits = digits;
  return h;
}

int DigitCount(int n) { return static_cast<int>(std::to_string(n).size()); }

// Writes the file again with its newest `keep` entries, numbered from 1, and
// a head that counts them and `more` entries still to come. Returns the
// head's count, -1 when the file cannot be read or written.
int RewriteHistory(const char* file, int keep, int more) {
  std::string text;
  if (FILE* f = plat::fs::OpenFile(file, "rb")) {
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  } else {
    return -1;
  }
  // An entry starts at a line "[n]"; values never hold a line break, so no
  // other line starts a section.
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at), at = at == std::string::npos ? text.size() : at + 1) {
    size_t close = at + 1;
    while (close < text.size() && text[close] >= '0' && text[close] <= '9') ++close;
    if (text[at] == '[' && close > at + 1 && close < text.size() && text[close] == ']') starts.push_back(at);
  }
  const size_t first = starts.size() > static_cast<size_t>(keep) ? starts.size() - keep : 0;
  const int kept = static_cast<int>(starts.size() - first);
  std::string out = kHeadPrefix + std::to_string(kept + more) + "\r\n";
  for (size_t e = first; e < starts.size(); ++e) {
    const size_t body = text.find('\n', starts[e]);
    const size_t end = e + 1 < starts.size() ? starts[e + 1] : text.size();
    out += "[" + std::to_string(e - first + 1) + "]\r\n";
    if (body != std::string::npos && body + 1 < end) out.append(text, body + 1, end - body - 1);
  }
  FILE* f = plat::fs::OpenFile(file, "wb");
  if (!f) return -1;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok ? kept + more : -1;
}

// Raises the head's count by one and returns the new entry's number. The
// count is written over the old one in place; the file is written again
// only when the count gains a digit, or when the file reaches its limit
// and loses its oldest entries, so a whisper costs the same however long
// the conversation is.
int NextEntryNumber(const char* file) {
  const HistoryHead h = ReadHead(file);
  if (h.regular && h.count >= ChatTraffic::kHistoryLimit) return RewriteHistory(file, ChatTraffic::kHistoryKept - 1, 1);
  if (h.regular && DigitCount(h.count + 1) == h.digits) {
    if (FILE* f = plat::fs::OpenFile(file, "r+b")) {
      const std::string digits = std::to_string(h.count + 1);
      const bool ok = std::fseek(f, static_cast<long>(kHeadPrefixSize), SEEK_SET) == 0 &&
                      std::fwrite(digits.data(), 1, digits.size(), f) == digits.size();
      if (std::fclose(f) == 0 && ok) return h.count + 1;
    }
  }
  if (h.regular) {
    const int n = RewriteHistory(file, h.count, 1);
    if (n > 0) return n;
  }
  // A new file, or one whose head is not first: the profile functions make
  // or find the head.
  char count[10];
  plat::fs::GetProfileString("Head", "Count", "0", count, sizeof count, file);
  const int n = std::atoi(count) + 1;
  plat::fs::WriteProfileString("Head", "Count", std::to_string(n), file);
  return n;
}

}  // namespace

void ChatTraffic::AppendHistory(const char* file, int32_t senderId, int channel, const char* message, int country,
                                const char* senderName, int32_t addresseeId, const char* addresseeName, int width) {
  if (!file) return;
  const int n = NextEntryNumber(file);
  plat::LocalTime t = plat::LocalNow();
  FILE* f = plat::fs::OpenFile(file, "ab");
  if (!f) return;
  std::fprintf(f, "[%d]\r\n", n);
  std::fprintf(f, "Time = %d-%d-%d %d:%d:%d\r\n", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::fprintf(f, "SendUin = %d\r\n", senderId);
  std::fprintf(f, "Channel = %d\r\n", channel & 0xFF);
  std::fprintf(f, "Msg = %s\r\n", OneLine(message).c_str());
  std::fprintf(f, "Country = %d\r\n", country & 0xFF);
  std::fprintf(f, "From = %s\r\n", OneLine(senderName).c_str());
  std::fprintf(f, "To = %s\r\n", OneLine(addresseeName).c_str());
  std::fprintf(f, "RecvUin = %d\r\n", addresseeId);
  std::fprintf(f, "Width = %d\r\n", width);
  std::fclose(f);
}

void ChatTraffic::AppendPrivateHistory(bool incoming, int32_t senderId, int channel, const char* message, int country,
                                       const char* senderName, int32_t addresseeId, const char* addresseeName,
                                       int width) {
  MakeChatFolder();
  char name[32], file[64];
  std::snprintf(name, sizeof name, "Private_%d", incoming ? senderId : addresseeId);
  std::snprintf(file, sizeof file, ".\\Chat\\%s", name);
  g_historyFiles.Written(name);
  AppendHistory(file, senderId, channel, message, country, senderName, addresseeId, addresseeName, width);
}

void ChatTraffic::AppendGroupHistory(int32_t senderId, int channel, const char* message, int country,
                                     const char* senderName, int32_t addresseeId, const char* addresseeName,
                                     int width) {
  MakeChatFolder();
  char name[32], file[64];
  std::snprintf(name, sizeof name, "Group_%d", addresseeId);
  std::snprintf(file, sizeof file, ".\\Chat\\%s", name);
  g_historyFiles.Written(name);
  AppendHistory(file, senderId, channel, message, country, senderName, addresseeId, addresseeName, width);
}
