// The typed line on its way to the server: trimming, debug words, prefixes,
// the input history, the world channel's price and confirmation, masking and
// 68/1; the channel chooser ("chats1") and the channel filter menu of "chat".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/Profiler.h"
#include "client/src/core/ServiceCalls.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/hud/LagMonitor.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MouseTip.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"

namespace {

// Counted in bytes, not characters: a plain blank adds one and the A1 A1 blank two, so 28 of the
// latter (56 bytes) reach the limit.
constexpr size_t kBlankRunLimit = 55;
constexpr int kWorldChannel = 6;
// An index into g_optionSwitches; while that switch is nonzero a world line waits for an answer in
// a box instead of going out at once.
constexpr int kWorldConfirmSwitch = 28;
// The text of 68/1 after its channel byte: the zero and one spare byte close it.
constexpr size_t kChatTextRoom = kSendBufferSize - kFrameOverhead - 2;

// The first byte of a two-byte GBK character.
bool IsLead(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

// A line shorter than the word simply compares unequal, so no length check is needed first.
bool StartsWith(const std::string& s, const char* word) { return s.compare(0, std::strlen(word), word) == 0; }

}  // namespace

// Copies the text without leading and trailing blanks and without long blank runs inside. It walks
// whole units (character, emote, colour code, link, hidden block), so a byte inside one is never
// taken for a blank or for the start of another code.
std::string ChatTraffic::TrimInput(const char* text, size_t length) {
  if (!text) return std::string();
  // From here on length stops at the first zero byte, so every index check below also keeps the
  // reads inside the string.
  length = strnlen(text, length);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  size_t i = 0;
  for (;;) {
    if (i < length && p[i] == ' ')
      ++i;
    else if (i + 1 < length && p[i] == 0xA1 && p[i + 1] == 0xA1)
      i += 2;
    else
      break;
  }
  std::string out;
  size_t run = 0;          // blank bytes in the current run
  // Blanks are copied as they come; remembering where the run began lets the whole run be cut off
  // again with one resize.
  size_t runStart = 0;     // where the run began in `out`
  auto endRun = [&] { run = 0; };
  while (i < length) {
    uint8_t c = p[i];
    size_t step = 1;
    bool blank = false;
    if (c == ' ') {
      blank = true;
    } else if (c == 0xA1 && i + 1 < length && p[i + 1] == 0xA1) {
      blank = true, step = 2;
    } else if (c == 0x04) {
      // Taken as a pair, so an emote number equal to a blank's or a code's byte is not read as
      // one.
      step = 2;  // an emote code and its number
    } else if (c == 0x01) {
      while (i + step < length && p[i + step - 1] != ')') ++step;  // a colour code up to its ")"
    } else if (c == 0x02 && i + 1 < length) {
      step = 2 + p[i + 1];  // a link's length byte and its shown text
    } else if (c == 0x03) {
      size_t v = i + 2 < length ? GetU16(p + i + 1) : 0;
      // Bits 1 to 14 of the value give the byte count: a value of 6 means 3 bytes, so the step is
      // 3 + 3 = 6. With fewer than three bytes left the value counts as 0.
      step = 3 + ((v >> 1) & 0x3FFF);  // a hidden block: its value and its bytes
    } else if (IsLead(c) && i + 1 < length && p[i + 1]) {
      // Stepping over both bytes keeps the pairs aligned; otherwise a second byte A1 followed by a
      // first byte A1 would pass for a wide blank.
      step = 2;
    }
    // A link or block may claim more bytes than remain; the step is cut to the end of the text.
    if (i + step > length) step = length - i;
    if (blank) {
      if (run == 0) runStart = out.size();
      run += step;
      out.append(text + i, step);
      // The run is dropped whole and counting starts anew: of 60 blanks between two words the
      // first 55 vanish and the last 5 stay.
      if (run >= kBlankRunLimit) {
        out.resize(runStart);
        run = 0;
      }
    } else {
      endRun();
      out.append(text + i, step);
    }
    i += step;
  }
  // A run still open at the end is trailing blank space, whatever its length.
  if (run) out.resize(runStart);
  return out;
}

// Returns the text unchanged when no word list is loaded or Mask yields null. A buffer from Mask
// belongs to the caller and goes back through MemFree once copied.
std::string ChatTraffic::MaskForbiddenWords(const char* text) {
  if (!text) return std::string();
  if (!g_forbidText) return text;
  char* masked = ForbidBase::Mask(g_forbidText, text);
  if (!masked) return text;
  std::string out(masked);
  MemFree(masked);
  return out;
}

// Returns false, with nothing sent, for null text, channel 0x80 or a missing view; OnInputEnter
// then leaves the typed line in the box.
bool ChatTraffic::SendChat(const char* text, int channel) {
  if (!text || channel == 0x80) return false;
  ChatView* v = view();
  if (!v) return false;
  std::string sent = g_privateMessageLogOn ? std::string(text) : MaskForbiddenWords(text);
  SafeCopy(v->lastSentText, sent.c_str(), sizeof v->lastSentText);
  if (!g_privateMessageLogOn) sent = MaskForbiddenWords(sent.c_str());
  if (sent.size() > kChatTextRoom) sent.resize(CutLength(sent.c_str(), kChatTextRoom));
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  body[0] = static_cast<uint8_t>(channel == 8 ? 11 : channel);
  std::memcpy(body + 1, sent.data(), sent.size());
  // The size counts the channel byte, the text and its closing zero, which is already there
  // because the frame starts zeroed.
  SendFrame(frame, sent.size() + 2, 68, 1);
  return true;
}

void ChatTraffic::OnInputEnter(Component* input) {
  if (!input) return;
  if (g_mainMenu) HelpSetting::MarkShown(0);
  // The whole edited text (the caption holds only what fits the box).
  std::string line = TrimInput(input->editBuffer ? input->editBuffer : input->Caption(), kEditBufferSize);
  // A line of nothing but blanks ends here, before the debug words and the input history.
  if (line.empty()) return;

  // The debug words; only "testping" keeps the line back.
  int number = 0;
  if (StartsWith(line, "addplayer")) {
    if (std::sscanf(line.c_str(), "addplayer/%d", &number) == 1) RecordServiceCall("Map::AddDummyPlayers %d", number);
  } else if (StartsWith(line, "showfriendtip")) {
    if (g_character && g_character->friendNotices) g_character->friendNotices->Pump();
  } else if (StartsWith(line, "testping")) {
    if (std::sscanf(line.c_str(), "testping/%d", &number) == 1 && g_character) g_character->testPing = number;
    return;
  } else if (line == "$open debug msg" || line == "$close debug msg") {
    // The debug overlay and the lag monitor are switched together.
    bool on = line[1] == 'o';
    MouseTip::Instance()->SetShown(on);
    LagMonitor::Instance()->enabled = on ? 1 : 0;
  } else if (line == "$profile") {
    Profiler::Instance().SetShown(!Profiler::Instance().IsEnabled());
  } else if (StartsWith(line, "$shutdown")) {
    // The number must equal the player's own id, so the word does nothing with another id or
    // before a character exists.
    if (std::sscanf(line.c_str(), "$shutdown/%d", &number) == 1 && g_character && static_cast<uint32_t>(number) == g_character->id &&
        g_tcpClient)
      g_tcpClient->shutdown();
  }

  // The channel from the first character.
  ChatView* v = view();
  int channel = v ? v->selectedChannel : 4;
  std::string text = line;
  // A prefix overrides the chosen channel and is stripped. "/Name hello" goes to channel 3 as
  // "Name hello", while "/hello", having no blank, goes to channel 4 with its slash.
  switch (line[0]) {
    case '!': channel = 4, text = line.substr(1); break;
    case '&': channel = 6, text = line.substr(1); break;
    case '*': channel = 1, text = line.substr(1); break;
    case '@': channel = 2, text = line.substr(1); break;
    case '~': channel = 0, text = line.substr(1); break;
    case '/':
      if (line.find(' ') != std::string::npos)
        channel = 3, text = line.substr(1);
      else
        channel = 4;
      break;
    default: break;
  }
  // A lone prefix such as "!" leaves nothing to send and does not enter the history.
  if (text.empty()) return;
  if (text.size() >= kTextBuffer) text.resize(CutLength(text.c_str(), kTextBuffer - 1));

  // The history owns its strings (new[] and delete[]) and holds the line with its prefix, so a
  // recalled line picks the same channel again. A repeated line moves to the newest place instead
  // of appearing twice.
  std::vector<char*>& history = chat_->inputHistory;
  for (size_t i = 0; i < history.size(); ++i)
    if (line == history[i]) {
      delete[] history[i];
      history.erase(history.begin() + static_cast<long>(i));
      break;
    }
  char* kept = new char[line.size() + 1];
  std::memcpy(kept, line.c_str(), line.size() + 1);
  history.push_back(kept);
  // Zero makes the next step back wrap round to the newest entry; see StepHistory.
  chat_->historyCursor = 0;
  // Each call adds at most one entry, so removing one is enough to hold the limit.
  if (history.size() > kMaxHistory) {
    delete[] history.front();
    history.erase(history.begin());
  }

  auto clearInput = [input] {
    input->SetCaption("", -1);
  };
  if (channel == kWorldChannel) {
    // Without a character or a bag the money counts as 0, which refuses the line.
    int money = g_character && g_character->bag ? g_character->bag->m_money : 0;
    if (money < kWorldChatCost)
      ChatSystem::ShowSystemMessage("没有足够的金钱发送世界消息,需不少于%d", 5, 0, kWorldChatCost);
    else if (g_optionSwitches[kWorldConfirmSwitch])
      ConfirmWorldChat(text.c_str());
    else
      SendChat(text.c_str(), kWorldChannel);
    // The box is emptied on all three paths, even when the money falls short; the line can still
    // be recalled from the history.
    clearInput();
    return;
  }
  if (SendChat(text.c_str(), channel)) clearInput();
}

// Keeps its own copy of the text until PollWorldChatBox gets an answer. A second world line before
// that replaces the first, along with its box.
void ChatTraffic::ConfirmWorldChat(const char* text) {
  ChatView* v = view();
  if (!v) return;
  std::free(v->pendingWorldText);
  v->pendingWorldText = strdup(text ? text : "");
  MsgBox::Destroy(v->worldConfirm);
  v->worldConfirm = nullptr;
  // The box opens once Enter is up: the release of the Enter that sent the
  // line would otherwise answer it at once.
  worldConfirmWanted_ = true;
}

// Meant to be called repeatedly: one call opens the box once Enter is up, and later ones return
// early while the result is -1. Result 0 sends the text, any other answer drops it, and both then
// free the box and the text.
void ChatTraffic::PollWorldChatBox() {
  ChatView* v = view();
  if (!v) return;
  if (worldConfirmWanted_ && !(g_keyboardDevice && g_keyboardDevice->IsDown(kKeyEnter))) {
    worldConfirmWanted_ = false;
    char question[128];
    std::snprintf(question, sizeof question, "确认向世界发送消息,发送后将扣除金钱%d", kWorldChatCost);
    v->worldConfirm = MsgBox::Create("世界聊天", question, 2, 0);
  }
  if (!v->worldConfirm || v->worldConfirm->GetResult() == -1) return;
  if (v->worldConfirm->GetResult() == 0 && v->pendingWorldText) SendChat(v->pendingWorldText, kWorldChannel);
  MsgBox::Destroy(v->worldConfirm);
  v->worldConfirm = nullptr;
  if (Form* chat = GetChatForm("chat")) chat->Open(false);
  std::free(v->pendingWorldText);
  v->pendingWorldText = nullptr;
}

// Steps through the history as a ring. With three entries and the cursor at 0, steps back show 2
// (the newest), 1, 0 and then 2 again.
void ChatTraffic::StepHistory(int direction) {
  std::vector<char*>& history = chat_->inputHistory;
  if (history.empty()) return;
  int n = static_cast<int>(history.size());
  int& cursor = chat_->historyCursor;
  if (direction < 0)
    cursor = cursor <= 0 ? n - 1 : cursor - 1;
  else
    cursor = cursor >= n - 1 ? 0 : cursor + 1;
  if (Component* input = ChatSystem::InputBox()) {
    input->SetCaption(history[static_cast<size_t>(cursor)], -1);
    ui::FocusChatInput(false);
  }
}

void ChatTraffic::SendChannelMask() {
  uint8_t frame[kSendBufferSize] = {};
  ChatView* v = view();
  if (!v) return;
  FrameBody(frame)[0] = v->channelMask;
  SendFrame(frame, 1, 68, 0);
}

// Choices 1 to 7 stand for channels 0 to 6 and choice 8 for channel 11. The matching mask bit n -
// 1 is switched on as well: choice 7 selects channel 6 and sets 0x40. Other bits stay as they
// were.
void ChatTraffic::ChooseChannel(int n) {
  ChatView* v = view();
  if (n < 1 || n > 8 || !v) return;
  v->selectedChannel = n == 8 ? 11 : n - 1;
  v->channelMask = static_cast<uint8_t>(v->channelMask | (1 << (n - 1)));
  SendChannelMask();
  if (channelForm_) channelForm_->Close(false);
}

// Flips each row and check from its own current state, so the same call both shows and hides the
// menu.
void ChatTraffic::ToggleFilterMenu() {
  Form* chat = GetChatForm("chat");
  if (!chat) return;
  char name[16];
  for (int n = 1; n <= 9; ++n) {
    std::snprintf(name, sizeof name, "%dx", n);
    if (Component* row = chat->GetComponent(name)) row->SetVisible(!row->visible);
    std::snprintf(name, sizeof name, "font%d", n);
    if (Component* check = chat->GetComponent(name)) check->SetVisible(!check->visible);
    PlaySoundSlot(2);
  }
}

// Checks 7 and 9 read the same switch, s[6]; check 8 reads s[7]. Numbers outside 1 to 9 read as
// off.
bool ChatTraffic::FilterCheckOn(int n) {
  const uint8_t* s = SystemConfig::Instance()->fontSwitch;
  if (n >= 1 && n <= 7) return s[n - 1] != 0;
  if (n == 8) return s[7] != 0;
  if (n == 9) return s[6] != 0;
  return false;
}

void ChatTraffic::ClickFilterCheck(int n) {
  uint8_t* s = SystemConfig::Instance()->fontSwitch;
  // Check 8 is the master: its new state is copied to the seven others.
  if (n == 8) {
    s[7] = s[7] ? 0 : 1;
    for (int i = 0; i < 7; ++i) s[i] = s[7];
    return;
  }
  int index = n == 9 ? 6 : n - 1;
  if (index < 0 || index > 6) return;
  s[index] = s[index] ? 0 : 1;
  // Turning one switch off also clears the master, but turning the last one on does not set it.
  // With all on, a click on check 3 clears s[2] and s[7] and leaves the rest on.
  if (!s[index]) s[7] = 0;
}
