/*
 * Parses a conversation's stored sections into records and shows them in a history pane.
 * LoadConversationHistory empties the box, turns each record into a temporary ChatLine, adds its
 * time and text to the box's layout, then lays out once and scrolls to the end. TakeConversation
 * and FollowConversationEnd are separate helpers for conversation lists and panes. Nothing here
 * keeps state between calls.
 */
#include "client/src/windows/chat/ConversationHistory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/render/PixelOps.h"
#include "client/src/render/RichText.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatView.h"
#include "platform/fs/path.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::vector<ChatHistoryRecord> ReadConversationHistory(const char* gamePath) {
  std::vector<ChatHistoryRecord> out;
  FILE* f = gamePath ? plat::fs::OpenFile(gamePath, "rb") : nullptr;
  if (!f) return out;
  std::string line;
  bool inEntry = false;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, f)) {
    line = Trim(buffer);
    if (line.empty()) continue;
    if (line[0] == '[') {
      // The head section ("[Head]") is skipped; every other section is an entry.
      inEntry = line.size() > 2 && (line[1] >= '0' && line[1] <= '9');
      if (inEntry) out.emplace_back();
      continue;
    }
    // Keys ahead of the first numbered section are dropped, which also guarantees that out.back()
    // below has a record to return.
    if (!inEntry) continue;
    // Only the first '=' splits the line, so Msg=a=b gives the key Msg and a value that starts
    // with a=b.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    ChatHistoryRecord& r = out.back();
    if (key == "Time") r.time = value;
    else if (key == "SendUin") r.sendUin = std::atoi(value.c_str());
    else if (key == "Channel") r.channel = std::atoi(value.c_str());
    else if (key == "Msg") r.message = value;
    else if (key == "Country") r.country = std::atoi(value.c_str());
    else if (key == "From") r.from = value;
    else if (key == "To") r.to = value;
    else if (key == "RecvUin") r.recvUin = std::atoi(value.c_str());
    else if (key == "Width") r.width = std::atoi(value.c_str());
  }
  std::fclose(f);
  return out;
}

PrivateConversation* TakeConversation(std::vector<PrivateConversation*>& list, int32_t partnerId) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->partnerId == partnerId) {
      // Erasing drops just the pointer: the conversation, with the text box it owns, passes to the
      // caller, and the rest keep their order.
      PrivateConversation* c = list[i];
      list.erase(list.begin() + static_cast<long>(i));
      return c;
    }
  return nullptr;
}

void FollowConversationEnd(RichTextBox* box, ScrollBar* bar) {
  if (!box) return;
  // The layout has to be current before the first visible line is read, since that line becomes
  // the bar's maximum.
  box->Layout();
  if (!bar) return;
  bar->SetMax(box->GetFirstVisibleLine());
  bar->SetPos(bar->maximum);
}

void LoadConversationHistory(const char* gamePath, RichTextBox* box, ScrollBar* bar) {
  if (!box) return;
  box->Clear();
  for (const ChatHistoryRecord& r : ReadConversationHistory(gamePath)) {
    ChatLine* line = ChatLine::Build(r.sendUin, static_cast<uint8_t>(r.channel), r.message.c_str(),
                                     static_cast<uint8_t>(r.country), r.from.c_str(), r.recvUin, r.to.c_str(), 0);
    box->layout().AddText(MakeColor(125, 125, 255), 0, r.time.c_str(), static_cast<int>(r.time.size()));
    box->layout().AddText(0, 0, "\n", 1);
    ChatView::AddConversationLine(box->layout(), line);
    // AddConversationLine only reads the line, so this loop still owns it and frees it for each
    // entry.
    ChatLine::Free(line);
  }
  FollowConversationEnd(box, bar);
}
