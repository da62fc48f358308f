// The chat's received messages (main 68), the invitation queue with its box
// "tishikuang", the requests other windows send through the chat, and the
// record's life with the in-game stage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "client/src/core/debug_def.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ScrollBanner.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "client/src/windows/social/RelationList.h"
#include "platform/sys/clock.h"

namespace {

// The one instance, made by Create and deleted by Destroy. The hooks below reach it through
// Instance() and do nothing while it is null.
ChatTraffic* g_traffic = nullptr;

// The size of both name fields in a chat line: the sender's name at 14, the addressee's at 14 + 16
// = 30, and the text at 30 + 16 = 46.
constexpr size_t kNameField = 16;
constexpr size_t kWireText = kSendBufferSize;  // no chat text is longer than a frame

// Result texts of 68/6 by kind * 4 + result (a kind's result 4 is the next kind's result 0).
const char* const kResultTexts[32] = {
    nullptr,          "对方拒绝交易。",   "对方没有答复。",         "对方正在交易。",
    "对方离你太远了。", "对方拒绝组队。",   "对方没有答复。",         "对方已经在其他团队。",
    "团队人数已满。",   "对方拒绝加入家族", "对方没有答复。",         "对方已经在其他家族中。",
    "家族人数已满。",   "对方拒绝决斗。",   "对方没有回复。",         nullptr,
    nullptr,          "对方拒绝加入家族", "对方没有答复。",         nullptr,
    nullptr,          "对方拒绝你加入队伍", "对方没有答复。",       nullptr,
    nullptr,          nullptr,          nullptr,                nullptr,
    nullptr,          nullptr,          nullptr,                nullptr,
};

// The fontSwitch entry that filters a channel, -1 for channels always shown.
int FilterSwitchOf(int channel) {
  // Channels 0 to 4 use the switch of their own number; 6 and 11 take the next two entries, 5 and
  // 6. OnLine drops a line whose switch is off.
  if (channel >= 0 && channel <= 4) return channel;
  if (channel == 6) return 5;
  if (channel == 11) return 6;
  return -1;
}

bool OptionSet(int n) { return g_optionSwitches[n] != 0; }

bool HeroIs(int32_t id) { return g_character && static_cast<int32_t>(g_character->id) == id; }

// Auto-play's automatic acceptance of team invitations (its settings page decides).
bool AutoAcceptsTeam() {
  ActionMode* m = ActionMode::Instance();
  // Without an ActionMode the answer is no, and team invitations follow the ordinary path.
  return m && m->IsAutoAcceptTeam();
}

// The automatic reply: the advanced settings' text while advanced auto-play
// runs, else the basic settings'.
const char* AutoReplyText() {
  ActionMode* m = ActionMode::Instance();
  if (m && AutoFight::Instance()->advanced) return m->GetAutoReplyText();
  return AutoFight::Instance()->AutoReply();
}

// The user pointer of these callbacks is the ChatTraffic that BindForms registered. Events other
// than the expected type are ignored.
void OnYesClick(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ChatTraffic*>(user)->OnInviteYes();
}
void OnNoClick(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ChatTraffic*>(user)->OnInviteNo();
}
void OnInputEvent(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_ENTER) static_cast<ChatTraffic*>(user)->OnInputEnter(e->component);
}
void OnChannelClick(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* name = std::strstr(e->component->name, "channle");
  // The channel number is part of the component's name: "channle3" gives 3, read after the seven
  // letters. A name without that word chooses nothing.
  if (name) static_cast<ChatTraffic*>(user)->ChooseChannel(std::atoi(name + 7));
}
void OnChannelButton(ComponentEvent* e, void*) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK)
    if (Form* f = GetChatForm("chats1")) f->Open(false);
}
void OnScreenClick(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ChatTraffic*>(user)->ToggleFilterMenu();
}
int CheckNumber(const Component* c) {
  const char* name = c && c->name ? std::strstr(c->name, "font") : nullptr;
  // "font4" gives 4. A component without such a name gives 0, which is outside the 1 to 9 that
  // BindForms looks up.
  return name ? std::atoi(name + 4) : 0;
}
void OnCheckClick(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ChatTraffic*>(user)->ClickFilterCheck(CheckNumber(e->component));
}
void DrawCheck(Component* c, int formX, int formY, int, void*) {
  // The state is asked for at drawing time, so a check mark follows its switch without being told
  // of a change.
  DrawCheckMark(formX, formY, c, ChatTraffic::FilterCheckOn(CheckNumber(c)));
}

}  // namespace

ChatTraffic* ChatTraffic::Instance() { return g_traffic; }

void ChatTraffic::Create(ChatSystem* chat) {
  // The old instance goes first, because its destructor empties the chat's lists and closes the
  // forms. Run after the new one was bound, it would undo part of that setup.
  Destroy();
  g_traffic = new ChatTraffic(chat);
}

void ChatTraffic::Destroy() {
  delete g_traffic;
  g_traffic = nullptr;
}

// Null without a chat system or before it has a view, so callers test the result before use.
ChatView* ChatTraffic::view() const { return chat_ ? chat_->view : nullptr; }

ChatTraffic::ChatTraffic(ChatSystem* chat) : chat_(chat) { BindForms(); }

// Needs the chat system still alive, since the whisper targets and input history emptied here are
// kept in it. Queued invitations are left to ChatView::FreeInvitations.
ChatTraffic::~ChatTraffic() {
  if (ChatView* v = view()) {
    MsgBox::Destroy(v->worldConfirm);
    // The view can outlive this object, so its pointer must not go on naming the destroyed box.
    v->worldConfirm = nullptr;
  }
  if (chat_) {
    for (WhisperTarget* t : chat_->whisperTargets) delete t;
    chat_->whisperTargets.clear();
    // History lines are arrays and need delete[], unlike the whisper targets above.
    for (char* line : chat_->inputHistory) delete[] line;
    chat_->inputHistory.clear();
  }
  if (inviteForm_ && inviteForm_->open) inviteForm_->Close(true);
  if (channelForm_ && channelForm_->open) channelForm_->Close(true);
  FreeNameMenu();
}

// The chat system's hooks of its traffic half.
void CreateChatTraffic(ChatSystem* chat) { ChatTraffic::Create(chat); }
void UpdateChatTraffic(ChatSystem*) {
  if (ChatTraffic* t = ChatTraffic::Instance()) t->Update();
}
void DestroyChatTraffic(ChatSystem*) { ChatTraffic::Destroy(); }
bool ChatSystem::OnChatPacket(const uint8_t* frame, size_t size) {
  ChatTraffic* t = ChatTraffic::Instance();
  // Without an instance the packet is reported as not handled.
  return t && t->OnChatPacket(frame, size);
}
void ChatView::PollWorldChatBox() {
  // Only the view that the traffic half works with may drive it. Any other ChatView calling this
  // has no effect, as in StepInvitations below, where a second caller would make invitations run
  // out too soon.
  if (ChatTraffic* t = ChatTraffic::Instance(); t && t->view() == this) t->PollWorldChatBox();
}
void ChatView::StepInvitations() {
  if (ChatTraffic* t = ChatTraffic::Instance(); t && t->view() == this) t->StepInvitations();
}
void ChatView::FreeInvitations() {
  // The view owns the queued invitations. UpdateInviteBox finds the queue empty afterwards and
  // forgets the one it was showing.
  for (ChatInvite* invite : invitations) delete invite;
  invitations.clear();
}

// Connects the forms to this object. A missing form or component is passed over, so the rest still
// works. The callbacks keep this as a raw pointer.
void ChatTraffic::BindForms() {
  if (Form* chat1 = GetChatForm("Chat1")) {
    if (Component* input = chat1->GetComponent("chatArea")) input->SetEventCallback(OnInputEvent, this);
    if (Component* button = chat1->GetComponent("button")) button->SetEventCallback(OnChannelButton, this);
  }
  if ((channelForm_ = GetChatForm("chats1"))) {
    char name[16];
    for (int n = 1; n <= 8; ++n) {
      std::snprintf(name, sizeof name, "channle%d", n);
      if (Component* c = channelForm_->GetComponent(name)) c->SetEventCallback(OnChannelClick, this);
    }
  }
  if ((inviteForm_ = GetChatForm("tishikuang"))) {
    if (Component* yes = inviteForm_->GetComponent("yes")) yes->SetEventCallback(OnYesClick, this);
    if (Component* no = inviteForm_->GetComponent("no")) no->SetEventCallback(OnNoClick, this);
  }
  if (Form* chat = GetChatForm("chat")) {
    if (Component* screen = chat->GetComponent("screen")) screen->SetEventCallback(OnScreenClick, this);
    char name[16];
    for (int n = 1; n <= 9; ++n) {
      std::snprintf(name, sizeof name, "%dx", n);
      // The filter menu's rows and check marks start hidden; a click on "screen" calls
      // ToggleFilterMenu.
      if (Component* row = chat->GetComponent(name)) row->SetVisible(false);
      std::snprintf(name, sizeof name, "font%d", n);
      if (Component* check = chat->GetComponent(name)) {
        check->SetVisible(false);
        check->SetEventCallback(OnCheckClick, this);
        check->SetDrawCallback(DrawCheck, this);
      }
    }
  }
  CreateNameMenu();
}

void ChatTraffic::Update() {
  UpdateInviteBox();
  // Cleared last, so a click noted by OnLinkClick stays readable until the end of the next update.
  chatClicked = false;
}

void ChatTraffic::StepInvitations() {
  ChatView* v = view();
  // The test itself counts down, and only for the first invitation: those behind it keep their
  // full time until they reach the front. With framesLeft at 1 the count reaches 0 and the
  // invitation expires in this call.
  if (!v || v->invitations.empty() || --v->invitations.front()->framesLeft > 0) return;
  ChatInvite* first = v->invitations.front();
  v->invitations.erase(v->invitations.begin());
  // Answer 2 means that the time ran out. Kinds 6 and 7 expire without an answer, just as
  // OnInviteNo sends none for them.
  if (first->kind != 6 && first->kind != 7) AnswerInvite(first->kind, 2, first->inviterId);
  delete first;
  // Must be forgotten along with the deleted object: a new invitation could get the same address,
  // and UpdateInviteBox would take it for the one already shown.
  shownInvite_ = nullptr;
}

void ChatTraffic::UpdateInviteBox() {
  ChatView* v = view();
  if (v && !v->invitations.empty()) {
    const ChatInvite* first = v->invitations.front();
    // Compares addresses, so caption and form are set once when a new invitation reaches the front
    // and not again at each update.
    if (shownInvite_ != first) {
      shownInvite_ = first;
      if (inviteForm_) {
        if (Component* title = inviteForm_->GetComponent("title")) title->SetCaption(first->text.c_str(), title->alignment);
        inviteForm_->Open(false);
      }
    }
  } else {
    shownInvite_ = nullptr;
    if (inviteForm_ && inviteForm_->open) inviteForm_->Close(false);
  }
}

bool ChatTraffic::OnChatPacket(const uint8_t* frame, size_t size) {
  // Returns whether the packet was one for this handler. A known sub number with values out of
  // range still counts as handled, while an unknown one gives false.
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 68) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 2:
      OnLine(frame, size);
      return true;
    case 5:
      OnInvite(frame, size);
      return true;
    case 6: {
      uint8_t kind = p.U8(0), result = p.U8(1);
      if (kind >= 8 || result >= 5) return true;
      size_t index = kind * 4u + result;
      // Kind 7 with result 4 gives 7 * 4 + 4 = 32, one past the table, so the index is checked
      // even after both parts passed. Null entries show nothing.
      if (index < 32 && kResultTexts[index]) ChatSystem::ShowSystemMessage("%s", 5, 0, kResultTexts[index]);
      return true;
    }
    case 7: {
      int32_t mode = p.I32(0);
      uint8_t repeat = p.U8(4);
      std::string text = p.Text(6, kWireText);
      // Mode 1 adds the text to the lower banner. In any mode it also goes to the system log and,
      // as a channel 7 line, into the chat.
      if (mode == 1 && g_lowerBanner) g_lowerBanner->AddText(text.c_str(), repeat);
      if (g_mainMenu && g_mainMenu->systemLog) g_mainMenu->systemLog->AddLine(text.c_str(), 0, 0);
      PlaySoundSlot(45);
      ChatSystem::AddLine(ChatLine::Build(0, 7, text.c_str(), 0, nullptr, 0, nullptr, 0));
      return true;
    }
    case 8: {
      std::string text = p.Text(7, kWireText);
      ChatSystem::ShowTimedMessage("%s", p.U8(0), p.U32(2), p.U8(6), 0, text.c_str());
      return true;
    }
    case 9: {
      uint8_t kind = p.U8(0), id = p.U8(5);
      ChatSystem::ShowServerPresetMessage(id, kind);
      // No mount to call: the travel that waited for it goes on foot.
      if (kind == 5 && id == 169 && g_character) g_character->ResumeAutoPath();
      return true;
    }
    case 10: {
      std::string text = p.Text(0, kWireText);
      if (g_upperBanner) g_upperBanner->AddText(text.c_str(), 1);
      return true;
    }
    default:
      return false;
  }
}

void ChatTraffic::OnLine(const uint8_t* frame, size_t size) {
  CharacterPayload p = CharacterPayload::Of(frame, size);
  int channel = p.U8(0), country = p.U8(1);
  int32_t sender = p.I32(2), addressee = p.I32(6), badge = p.I32(10);
  std::string senderName = p.Text(14, kNameField), addresseeName = p.Text(30, kNameField);
  std::string text = p.Text(46, kWireText);
  // Group lines leave before the filter switches and the relation list are looked at, so neither
  // holds them back. They go to the group history and the group list, not through AddLine.
  if (channel == 10) {
    ChatLine* line = ChatLine::Build(sender, static_cast<uint8_t>(channel), text.c_str(), static_cast<uint8_t>(country),
                                     senderName.c_str(), addressee, addresseeName.c_str(), 0);
    AppendGroupHistory(sender, channel, text.c_str(), country, senderName.c_str(), addressee, addresseeName.c_str(), 0);
    ChatGroupList::AddMessage(line, sender, addressee);
    return;
  }
  int filter = FilterSwitchOf(channel);
  // A line dropped here or by the relation list below leaves no other trace: no private history,
  // no automatic reply and no whisper target.
  if (filter >= 0 && !SystemConfig::Instance()->fontSwitch[filter]) return;
  if (g_character && g_character->relationLists[3] && g_character->relationLists[3]->Find(sender)) return;
  ChatSystem::AddLine(ChatLine::Build(sender, static_cast<uint8_t>(channel), text.c_str(), static_cast<uint8_t>(country),
                                      senderName.c_str(), addressee, addresseeName.c_str(), badge));
  if (channel == 3) {
    // Tells the two directions of a whisper apart: true when the hero is the addressee, false for
    // the hero's own line coming back.
    bool incoming = HeroIs(addressee);
    AppendPrivateHistory(incoming, sender, channel, text.c_str(), country, senderName.c_str(), addressee,
                         addresseeName.c_str(), 0);
    // A second line is built for the private window, so it does not share elements with the one
    // given to AddLine. The window gets the name of the other side: the sender's for an incoming
    // line, else the addressee's.
    ChatLine* second = ChatLine::Build(sender, static_cast<uint8_t>(channel), text.c_str(),
                                       static_cast<uint8_t>(country), senderName.c_str(), addressee,
                                       addresseeName.c_str(), 0);
    PrivateChatWindow::OnMessage(second, incoming ? senderName.c_str() : addresseeName.c_str(), addressee);
    // The automatic reply answers other players' whispers to the hero, each
    // sender at most once a minute (never the echo of the hero's own line).
    if (AutoFight::IsRunning() && incoming && !HeroIs(sender)) {
      const char* reply = AutoReplyText();
      uint32_t now = plat::TimeGetTime();
      auto last = autoReplied.find(sender);
      // An empty reply text switches the answer off, and then no time is noted for the sender
      // either.
      if (reply && reply[0] && (last == autoReplied.end() || now - last->second >= kAutoReplyGapMs)) {
        // A reply a minute old holds no sender back: such senders go once
        // the list has grown, so that senders ever new do not grow it
        // without end (looked over again when it has doubled).
        if (autoReplied.size() >= autoRepliedLookOverAt) {
          for (auto it = autoReplied.begin(); it != autoReplied.end();)
            it = now - it->second >= kAutoReplyGapMs ? autoReplied.erase(it) : std::next(it);
          // If 300 senders are left after the clearing, the next look comes at 600, or at
          // kAutoRepliedLookOver if that is larger. The cost of walking the list is thus spread
          // over many new senders.
          autoRepliedLookOverAt = std::max(kAutoRepliedLookOver, autoReplied.size() * 2);
        }
        autoReplied[sender] = now;
        char line[kAutoReplyBuffer];
        // The addressee's id goes in front of the text, as in "57 back soon". snprintf cuts a long
        // reply to the buffer.
        std::snprintf(line, sizeof line, "%d %s", sender, reply);
        SendChat(line, 3);
      }
      // Runs for each whisper that passed the test above, even when the minute's gap held back the
      // reply, and after the reply has gone out.
      if (ActionMode* m = ActionMode::Instance()) m->CheckExit(text.c_str());
    }
    if (g_privateMessageLogOn && g_privateMessageLog)
      g_privateMessageLog->Write("%s(%d)对%s(%d)说:%s\n", senderName.c_str(), sender, addresseeName.c_str(), addressee,
                                 text.c_str());
  }
  // Called for lines of any channel that got this far; the function itself turns away those that
  // are not whispers or come from the hero.
  AddWhisperTargetFromLine(p.At(0), p.Left(0));
}

void ChatTraffic::OnInvite(const uint8_t* frame, size_t size) {
  CharacterPayload p = CharacterPayload::Of(frame, size);
  ChatInvite invite;
  invite.kind = p.U8(0);
  invite.inviterId = p.I32(1);
  invite.secondId = p.I32(5);
  invite.text = p.Text(9, kWireText);
  bool autoAccept = false;
  // Team invitations of kinds 1 and 6 are accepted unasked while auto-play runs or the hero is
  // below level 30, provided the setting allows it. At level 30 exactly, auto-play has to be
  // running.
  if (invite.kind == 1 || invite.kind == 6)
    autoAccept = (AutoFight::IsRunning() || (g_character && g_character->level < 30)) && AutoAcceptsTeam();
  // An invitation is answered at once, dropped, or left to reach AddInvite at the end. Kinds not
  // listed are queued without further tests.
  switch (invite.kind) {
    case 0:
      PlaySoundSlot(33);
      if (OptionSet(5)) return AnswerInvite(0, 1, invite.inviterId);
      break;
    case 1:
      PlaySoundSlot(32);
      // Tested before the option, so automatic acceptance wins over the switch that refuses team
      // invitations.
      if (autoAccept) return AnswerInvite(1, 0, invite.inviterId);
      if (OptionSet(6)) return AnswerInvite(1, 1, invite.inviterId);
      break;
    case 2:
      PlaySoundSlot(34);
      if (OptionSet(9)) return AnswerInvite(2, 1, invite.inviterId);
      break;
    case 3:
      // Dropped without an answer, unlike kind 0, which sends a refusal under the same option.
      if (OptionSet(5)) return;
      break;
    case 4:
      PlaySoundSlot(32);
      if (OptionSet(6) || OptionSet(9)) return AnswerInvite(4, 1, invite.inviterId);
      break;
    case 5:
      PlaySoundSlot(32);
      if (OptionSet(6)) return AnswerInvite(5, 1, invite.inviterId);
      break;
    case 6:
    case 7:
      PlaySoundSlot(32);
      if (invite.kind == 6 && autoAccept) return AnswerInvite(6, 0, invite.inviterId);
      // Kinds 6 and 7 are dropped without an answer once the player has said no five times. The
      // count in OnInviteNo takes in refusals of any kind, but is tested only here.
      if (refusals >= 5 || OptionSet(6)) return;
      break;
    default:
      break;
  }
  AddInvite(invite);
}

void ChatTraffic::AddInvite(const ChatInvite& invite) {
  PlaySoundSlot(44);
  ChatView* v = view();
  if (!v) return;
  for (ChatInvite* queued : v->invitations)
    if (queued->kind == invite.kind && queued->secondId == invite.secondId && queued->text == invite.text) {
      queued->framesLeft = kInviteFrames;
      return;
    }
  // The argument is the caller's local object, so the queue gets its own copy, deleted when it is
  // answered or expires.
  v->invitations.push_back(new ChatInvite(invite));
  v->invitations.back()->framesLeft = kInviteFrames;
}

// Sends 68/6 with the kind, the answer and the inviter: 0 accepts, 1 refuses, 2 says that the time
// ran out. The body is 10 bytes: kind and answer, four zero bytes, then the id at 6 to 9.
void ChatTraffic::AnswerInvite(uint8_t kind, uint8_t answer, int32_t inviterId) {
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  body[0] = kind;
  body[1] = answer;
  PutU32(body + 6, static_cast<uint32_t>(inviterId));
  SendFrame(frame, 10, 68, 6);
}

void ChatTraffic::OnInviteYes() {
  ChatView* v = view();
  if (!v || v->invitations.empty()) return;
  // The first in the queue is the one the box shows. It leaves the queue before the answer is
  // sent, but is deleted only after its kind and inviter id have been used.
  ChatInvite* first = v->invitations.front();
  v->invitations.erase(v->invitations.begin());
  AnswerInvite(first->kind, 0, first->inviterId);
  delete first;
  shownInvite_ = nullptr;
  // Called at once and not left to the next update, so the box shows the next invitation or closes
  // with the click.
  UpdateInviteBox();
}

void ChatTraffic::OnInviteNo() {
  ChatView* v = view();
  if (!v || v->invitations.empty()) return;
  ChatInvite* first = v->invitations.front();
  v->invitations.erase(v->invitations.begin());
  // A no to kinds 6 and 7 stays on this side: nothing is sent, and only the count below remembers
  // it.
  if (first->kind != 6 && first->kind != 7) AnswerInvite(first->kind, 1, first->inviterId);
  ++refusals;
  delete first;
  shownInvite_ = nullptr;
  UpdateInviteBox();
}

void ChatTraffic::SendRequest(int32_t targetId, uint8_t kind) {
  static const char* const kTexts[7] = {"请与我交易。", "请加入我的团队。", "请加入我们家族", "%s向你挑战,是否应战。",
                                        "", "", "请加入我的团队。"};
  static const char* const kNotices[4] = {"发出交易请求,等待对方应答", "发出组队请求,等待对方应答",
                                          "发出家族请求,等待对方应答", "发出挑战请求,等待对方应答"};
  // Kinds beyond the table send an empty text.
  const char* text = kind < 7 ? kTexts[kind] : "";
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  body[0] = kind;
  PutU32(body + 5, static_cast<uint32_t>(targetId));
  size_t length = std::strlen(text);
  std::memcpy(body + 9, text, length);
  // The length is 9 bytes before the text, the text and its terminator, which the zeroed frame
  // supplies: a 12-byte text makes 22. Bytes 1 to 4 stay zero.
  SendFrame(frame, length + 10, 68, 5);
  // Notices exist for kinds 0 to 3. Kind 6 sends the same text as kind 1 but tells the player
  // nothing here.
  if (kind < 4) ChatSystem::ShowSystemMessage("%s", 4, 0, kNotices[kind]);
}
