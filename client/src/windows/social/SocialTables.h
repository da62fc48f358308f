// Names and small services the social windows share: the class names by
// job byte, and starting a whisper to a player through the chat.
#pragma once

// 0 "无职业", 1 "将", 2 "侠", 3 "道", 4 "药", 5 "弓"; other bytes read "无职业".
inline const char* JobName(int job) {
  static const char* const kNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};
  return job >= 0 && job < 6 ? kNames[job] : kNames[0];
}

// The chat's private channel (68/0 with its mask) and the name in the chat
// input; nothing for a missing name or without a chat.
void StartChatWhisper(const char* name);
