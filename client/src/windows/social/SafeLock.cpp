/*
 * Applies the server's main 145 messages to the lock state and reports results in a single message
 * box. Four arrays indexed by kind carry the state: locked and setting come from the server,
 * wanted holds the edited choices, and changed marks which of them SendChanges must send.
 * SetWanted records an edit, while ResetFlags drops all edits by copying setting over wanted.
 * Prompts and window updates go out through hooks shared by every SafeLock, each tested for null
 * before its call.
 */
#include "client/src/windows/social/SafeLock.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
SafeLock::Hooks g_hooks;
}

void SafeLock::SetHooks(const Hooks& hooks) { g_hooks = hooks; }

bool SafeLock::OnPacket(const uint8_t* frame) {
  // Past this test the answer is true even for an unknown sub or a body too short to use, which is
  // then ignored.
  if (FrameMain(frame) != 145) return false;
  const uint8_t* body = FrameBody(frame);
  switch (FrameSub(frame)) {
    case 0:
      if (g_hooks.askPassword) g_hooks.askPassword();
      break;
    case 1:
      if (g_hooks.askPasswordChange) g_hooks.askPasswordChange();
      break;
    case 2:
      if (FrameLength(frame) < 4) break;
      for (int k = 0; k < 4; ++k) locked[k] = body[k] != 0;
      if (g_hooks.lockStateChanged) g_hooks.lockStateChanged();
      break;
    case 3:
      if (FrameLength(frame) < 4) break;
      for (int k = 0; k < 4; ++k) setting[k] = body[k];
      ResetFlags();
      break;
    case 4:
      if (FrameLength(frame) < 5) break;
      // The kind comes from the wire and indexes arrays of four, so it is checked as unsigned
      // before use.
      if (GetU32(body) < 4) setting[GetU32(body)] = wanted[GetU32(body)] = body[4];
      break;
    case 5:
      if (FrameLength(frame) < 12) break;
      OnUnlockResult(GetU32(body), GetU32(body + 4), GetU32(body + 8));
      break;
    case 6: {
      if (FrameLength(frame) < 4) break;
      static const char* const kTexts[3] = {"请先解开安全锁后修改", "密码输入错误", "安全锁密码修改成功"};
      const uint32_t code = GetU32(body);
      if (code < 3) ShowMessage("%s", kTexts[code]);
      break;
    }
    case 7: {
      if (FrameLength(frame) < 6) break;
      const uint32_t kind = GetU32(body);
      if (kind >= 4) break;
      ShowMessage(body[5] ? "%s自动锁设置成功" : "%s自动锁设置失败", KindName(static_cast<int>(kind)));
      // The value byte is stored whichever text body[5] picked, and ResetFlags then drops pending
      // edits of all four kinds.
      setting[kind] = body[4];
      ResetFlags();
      break;
    }
    default:
      break;
  }
  return true;
}

const char* SafeLock::KindName(int kind) {
  static const char* const kNames[4] = {"包裹", "仓库", "宠物", "元宝"};
  return kind >= 0 && kind < 4 ? kNames[kind] : "";
}

std::string SafeLock::FormatDuration(uint32_t seconds) {
  std::string out;
  uint32_t rest = seconds;
  char part[24];
  const struct {
    uint32_t unit;
    const char* format;
  } parts[3] = {{86400, "%u天"}, {3600, "%u小时"}, {60, "%u分钟"}};
  for (const auto& p : parts) {
    // A unit is used only when the rest is greater than it, so 3600 gives "60分钟" and 60 gives
    // "60秒". 90061 leaves 3661 after the day, 61 after the hour and 1 after the minute:
    // "1天1小时1分钟1秒". Zero gives an empty string.
    if (rest <= p.unit) continue;
    std::snprintf(part, sizeof part, p.format, rest / p.unit);
    out += part;
    rest %= p.unit;
  }
  if (rest > 0) {
    std::snprintf(part, sizeof part, "%u秒", rest);
    out += part;
  }
  return out;
}

void SafeLock::OnUnlockResult(uint32_t code, uint32_t triesLeft, uint32_t seconds) {
  static const char kLockedOut[] =
      "\n    （该角色连续三次尝试使用错误密码进行解锁，导致安全锁自动保护开启。请确保您的仓库密码是否安全）";
  // Code 2 is success, 1 a wrong password and 0 a refusal while input is blocked; other codes show
  // nothing. The 10800 seconds named for a wrong password read "3小时", whereas a refusal names the
  // time the server sent, or none when it is 0.
  if (code == 2) {
    ShowMessage("%s", "安全锁解锁成功");
  } else if (code == 1) {
    const std::string threeHours = FormatDuration(10800);
    if (triesLeft == 0)
      ShowMessage("密码输入错误，您的安全锁在%s内将拒绝密码输入", threeHours.c_str());
    else if (triesLeft == 1)
      ShowMessage("密码输入错误，还剩1次尝试机会，如果失败，安全锁将在%s内拒绝密码输入", threeHours.c_str());
    else
      ShowMessage("密码输入错误，还剩%u次尝试机会", triesLeft);
  } else if (code == 0) {
    if (seconds == 0)
      ShowMessage("    安全锁拒绝密码输入，请稍后再试！%s", kLockedOut);
    else
      ShowMessage("    安全锁拒绝密码输入，%s后可恢复使用！%s", FormatDuration(seconds).c_str(), kLockedOut);
  }
}

void SafeLock::ShowMessage(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The callback set below nulls box once the player answers; without that, the next message would
  // pass a freed box to Destroy.
  MsgBox::Destroy(box);
  box = MsgBox::Create("提示", text, 1, 0);
  // Answered, the box frees itself; the lock forgets it.
  if (box) box->SetCallback([](int, int32_t) {
    if (g_character) g_character->safeLock.box = nullptr;
  }, 0);
}

void SafeLock::SetSetting(int kind, uint8_t value) {
  if (kind >= 0 && kind < 4) setting[kind] = value;
}

void SafeLock::ResetFlags() {
  std::memcpy(wanted, setting, sizeof wanted);
  std::memset(changed, 0, sizeof changed);
}

void SafeLock::SetWanted(int kind, uint8_t value) {
  if (kind < 0 || kind > 3 || locked[kind] || wanted[kind] == value) return;
  wanted[kind] = value;
  changed[kind] = 1;
}

void SafeLock::SendChanges() {
  if (!g_tcpClient) return;
  for (int k = 0; k < 4; ++k) {
    // Each changed kind travels in a frame of its own. The flags stay set here and are cleared by
    // ResetFlags.
    if (!changed[k]) continue;
    uint8_t frame[kSendBufferSize] = {};
    WriteFrameHeader(frame, 8, 145, 4);
    PutU32(FrameBody(frame), static_cast<uint32_t>(k));
    FrameBody(frame)[4] = wanted[k];
    g_tcpClient->sendPacket(frame, true, true);
  }
}
