// The private and group chat history files under ".\Chat": a [Head] section
// with the entry count, then one ten-line block per message, appended.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/src/windows/chat/ChatTraffic.h"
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

}  // namespace

void ChatTraffic::AppendHistory(const char* file, int32_t senderId, int channel, const char* message, int country,
                                const char* senderName, int32_t addresseeId, const char* addresseeName, int width) {
  if (!file) return;
  char count[10];
  plat::fs::GetProfileString("Head", "Count", "0", count, sizeof count, file);
  int n = std::atoi(count) + 1;
  plat::fs::WriteProfileString("Head", "Count", std::to_string(n), file);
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
  char file[64];
  std::snprintf(file, sizeof file, ".\\Chat\\Private_%d", incoming ? senderId : addresseeId);
  AppendHistory(file, senderId, channel, message, country, senderName, addresseeId, addresseeName, width);
}

void ChatTraffic::AppendGroupHistory(int32_t senderId, int channel, const char* message, int country,
                                     const char* senderName, int32_t addresseeId, const char* addresseeName,
                                     int width) {
  MakeChatFolder();
  char file[64];
  std::snprintf(file, sizeof file, ".\\Chat\\Group_%d", addresseeId);
  AppendHistory(file, senderId, channel, message, country, senderName, addresseeId, addresseeName, width);
}
