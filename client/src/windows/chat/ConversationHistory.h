// The stored lines of a private or group conversation (".\Chat\Private_%d",
// ".\Chat\Group_%d") shown in a history pane: each entry's time in
// (125,125,255) on its own line, then the line as the conversation shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RichTextBox;
struct ScrollBar;

// One partner's private conversation in a conversation window.
struct PrivateConversation {
  char name[50] = {};
  int32_t partnerId = 0;
  RichTextBox* text = nullptr;  // the conversation's lines, owned
};

// The conversation with the partner, taken out of the list; null when the
// list has none.
PrivateConversation* TakeConversation(std::vector<PrivateConversation*>& list, int32_t partnerId);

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
