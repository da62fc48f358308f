// The stored lines of a private or group conversation (".\Chat\Private_%d",
// ".\Chat\Group_%d") shown in a history pane: each entry's time in
// (125,125,255) on its own line, then the line as the conversation shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RichTextBox;
struct ScrollBar;

struct ChatHistoryRecord {
  std::string time, message, from, to;
  int32_t sendUin = 0, recvUin = 0, channel = 0, country = 0, width = 0;
};

// The file's entries in file order (the head section left out); none for a
// missing file.
std::vector<ChatHistoryRecord> ReadConversationHistory(const char* gamePath);
// The box emptied and filled with every entry of the file (nothing for a
// missing file), then scrolled to its end.
void LoadConversationHistory(const char* gamePath, RichTextBox* box, ScrollBar* bar);
// The box laid out again and its scroll bar moved to the newest line.
void FollowConversationEnd(RichTextBox* box, ScrollBar* bar);
