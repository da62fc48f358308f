/*
 * Builds and frees the chat record, draws its panes, and sends system texts to the right output.
 * Create wires the view, the input form, the pickers and the notice panels together; Destroy takes
 * them apart in an order that keeps each piece usable until its last use. Update works out the
 * pane offsets and backgrounds that Draw reads, so an enlarged pane shows from the next Update on.
 * The message functions check, format and record a text, then hand it to Route, which picks the
 * log, panel, list and sound. The text record, input box pointer and hide counter live outside the
 * chat, so they work without one.
 */
#include "client/src/windows/chat/ChatSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/DateTime.h"
#include "client/src/core/InputDevice.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/player/Character.h"
#include "client/src/windows/chat/BLChatInput.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/chat/PresetMessages.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/SystemConfig.h"

ChatSystem* g_chatSystem = nullptr;
ChatGameHooks g_chatGameHooks;

namespace {
Component* g_inputBox = nullptr;
int g_hideRequests = 0;
std::vector<SystemLine> g_systemLines;
constexpr size_t kKeptLines = 1000;

// Sound slots of "sound\sound.txt".
constexpr int kSystemSound = 42, kWarSound = 52, kCentreSound = 53, kCentreRedSound = 54, kShoutSound = 64;
// Index into g_optionSwitches. When that switch is on, a red centre line makes no sound unless it
// is a preset text.
constexpr int kQuietCentreSwitch = 24;

void PlaySlot(int slot) { PlayChatSound(slot); }

// Without the hook auto-play counts as off, so no message is held back.
bool AutoPlayRunning() { return g_chatGameHooks.autoPlayRunning && g_chatGameHooks.autoPlayRunning(); }

// Makes room before adding, so the list stops at 1000 entries and the oldest goes first. Callers
// run this before they look for a chat, which is how texts asked for without one are still
// recorded.
void Keep(int kind, bool force, const char* text) {
  if (g_systemLines.size() >= kKeptLines) g_systemLines.erase(g_systemLines.begin());
  g_systemLines.push_back({kind, force, text});
}

// A HUD log's component centred on the screen against its form's x.
void CentreLog(MessageLog* log, const char* formName) {
  Component* c = log ? log->component() : nullptr;
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = ui ? ui->GetForm(formName) : nullptr;
  // Component x is relative to its form, so the form's x is taken off again: screen 1024, width
  // 200 and form x 100 give 412 - 100 = 312. A missing form counts as x 0.
  if (c) c->x = (g_screenWidth - c->width) / 2 - (f ? f->x : 0);
}

// Centring is redone for each line, so a changed screen or component width is picked up. A null
// formName leaves the log where it is.
void AddToLog(MessageLog* log, const char* formName, const char* text, int colour, int kind) {
  if (!log) return;
  if (formName) CentreLog(log, formName);
  log->AddLine(text, static_cast<uint8_t>(colour), static_cast<uint8_t>(kind));
}

void PostList(const char* text, int list) {
  if (g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->AddLine(text, list);
}

// Formats into the message buffer; a longer text is cut, never inside a
// double-byte character.
void Format(char* out, size_t size, const char* format, va_list args) {
  std::memset(out, 0, size);
  int n = std::vsnprintf(out, size, format, args);
  // A negative result is a formatting error; the text becomes empty and no partial output is used.
  if (n < 0) {
    out[0] = '\0';
    return;
  }
  // n is the length of the whole text without its terminator, so n equal to size is already one
  // byte too long.
  if (static_cast<size_t>(n) < size) return;
  // Walks from the start because a second byte can itself lie in the lead range 0x81..0xFE, so
  // looking at the last byte alone would not tell. With size 8, end is 7: after three double-byte
  // characters i is 6, a fourth would need 8, and the text ends at 6.
  size_t end = size - 1, i = 0;
  while (i < end) {
    auto c = static_cast<uint8_t>(out[i]);
    size_t step = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (i + step > end) break;
    i += step;
  }
  out[i] = '\0';
}

// Indexed by ChatChannel, so an entry's position has to match the enum value.
const char* const kChannelNames[12] = {"国家", "家族", "组队", "密语", "说话", "战场", "世界", "系统", "", "", "", "堂口"};

}  // namespace

// The range check also makes slot -1, which kRoutes uses for silent kinds, do nothing.
void PlayChatSound(int slot) {
  if (slot >= 0 && slot < kSoundListSlots && g_soundList[slot])
    if (SoundManager* s = SoundManager::GetInstance()) s->PlaySound(g_soundList[slot], 255, 0, 0, 0);
}

// Adding 1 keeps button code 0 apart from the 0 that means no event. Left button, code 1: 2 with
// released 0, 258 with released 1.
int ChatMouseState(const InputEvent* event) {
  return event ? (event->released << 8) | (event->key + 1) : 0;
}

const char* ChatChannelName(int channel) { return channel >= 0 && channel < 12 ? kChannelNames[channel] : ""; }

// ---- the record ---------------------------------------------------------------

namespace {
// The shortcut bar's second row pushes the chat's panes (form "chat", which
// both panes and their scroll bars follow) up or down. The form outlives the
// chat, so the chat puts it back when it ends: the next entry's bar moves it
// from where the first one found it.
int g_chatPartsMoved = 0;

// Reached through ShortCutMenu::moveChatParts. A move is added to the total only when the form
// really moved, so the total stays equal to the shift that PutChatPartsBack has to undo.
void MoveChatParts(int dy) {
  if (!g_chatSystem || !g_chatSystem->view || !g_chatSystem->view->chatForm) return;
  g_chatSystem->view->chatForm->y += dy;
  g_chatPartsMoved += dy;
  g_chatSystem->view->ComputePanePosition();
}

// Moves of -40 and +10 leave a total of -30, and subtracting it lowers the form by 30 again. The
// total is cleared even without a form, so the next chat starts from 0.
void PutChatPartsBack(ChatView* view) {
  if (view && view->chatForm) view->chatForm->y -= g_chatPartsMoved;
  g_chatPartsMoved = 0;
}
}  // namespace

ChatSystem* ChatSystem::Create() {
  auto* chat = new ChatSystem();
  ShortCutMenu::moveChatParts = &MoveChatParts;
  chat->view = ChatView::Create(100);
  InterfaceManager* ui = InterfaceManager::Instance();
  chat->chatForm = ui ? ui->ActivateForm("Chat1") : nullptr;
  // The emote table is read before the pickers: lines built from now on find it.
  g_chatSystem = chat;
  chat->emotePanel = EmotePanel::Open(chat->chatForm, nullptr);
  if (chat->chatForm) {
    chat->chatFormX = chat->chatForm->x;
    Form* f = chat->chatForm;
    Component* input = f->GetComponent("chatArea");
    chat->view->input = input;
    SetInputBox(input);
    chat->channelButton = f->GetComponent("button");
    if (chat->channelButton) chat->channelButton->SetDrawCallback(DrawChannelButton, chat);
    for (const char* name : {"face", "magicFace"})
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnPickerButton, chat);
  }
  // The form had to be active for its components to be looked up; now it is closed so the chat
  // starts hidden. ui needs no check here, since chatForm can only be set when ui exists.
  if (chat->chatForm && chat->chatForm->open) {
    if (Form* s = ui->GetForm("chats1")) s->Close(true);
    chat->chatForm->Close(true);
  }
  if (ui) ui->SetFocus(nullptr);
  chat->mainBack = LoadSprite("MB_CHAT.spr", false);
  chat->mainBackBig = LoadSprite("MB_CHAT3.spr", false);
  chat->systemBack = LoadSprite("MB_CHAT21.spr", false);
  chat->systemBackBig = LoadSprite("MB_CHAT22.spr", false);
  // The two "Now" pointers only point at one of the loaded sprites and own nothing, so Destroy
  // frees the four originals alone.
  chat->mainBackNow = chat->mainBack;
  chat->systemBackNow = chat->systemBack;
  chat->levelNotices = SystemNoticeLoop::Create("SystemMsg.ini", g_character ? g_character->level : 0);
  chat->tvPanel = TvShowPanel::Create();
  NoticePanel** panels[2] = {&chat->systemNotice, &chat->playerNotice};
  const char* anchors[2] = {"sysmsg", "playermsg"};
  // Both panels are made unconditionally, which Update, Draw and Route rely on: they use them
  // without a null check.
  for (int i = 0; i < 2; ++i) {
    NoticePanel* panel = *panels[i] = new NoticePanel();
    panel->SetEffect("Effect\\SYSMSG_GREEN.spr", "Effect\\SYSMSG_GREEN.ACT", "action");
    panel->SetBackground("Interface\\DB_CHAT_GONGGAO.spr", "Interface\\DB_CHAT_GONGGAO.ACT", "action");
    panel->Bind("chat", anchors[i]);
  }
  chat->magicFacePanel = MagicFacePanel::Create(chat->chatForm, nullptr, nullptr);
  // Static, because the pane is given the table's address and that must stay valid after Create
  // returns. The record itself travels as the first handler argument.
  static const RichTextLinkHandlers kLinkHandlers = {OnLinkClick, OnLinkHover};
  chat->view->mainPane->SetLinkHandlers(&kLinkHandlers, reinterpret_cast<intptr_t>(chat), 0);
  // Comes last, so the traffic half finds the view, form and panels already in place.
  CreateChatTraffic(chat);
  return chat;
}

// The traffic half goes first, while the record is still whole. g_chatSystem is cleared before the
// parts are freed, so static calls made from then on see no chat instead of a half-freed one.
void ChatSystem::Destroy(ChatSystem* chat) {
  if (!chat) return;
  if (ShortCutMenu::moveChatParts == &MoveChatParts) ShortCutMenu::moveChatParts = nullptr;
  DestroyChatTraffic(chat);
  if (g_chatSystem == chat) g_chatSystem = nullptr;
  if (chat->chatForm) chat->chatForm->Close(true);
  SetInputBox(nullptr);
  // Has to come before the view is destroyed, because the form is reached through it.
  PutChatPartsBack(chat->view);
  ChatView::Destroy(chat->view);
  EmotePanel::Free(chat->emotePanel);
  MagicFacePanel::Free(chat->magicFacePanel);
  for (Sprite* s : {chat->mainBack, chat->mainBackBig, chat->systemBack, chat->systemBackBig}) FreeSprite(s);
  delete chat->systemNotice;
  delete chat->playerNotice;
  SystemNoticeLoop::Free(chat->levelNotices);
  TvShowPanel::Free(chat->tvPanel);
  ReleaseChatSprites();
  delete chat;
}

bool ChatSystem::Update(int mouseX, int mouseY, InputEvent* mouseEvent) {
  if (tvPanel) tvPanel->Update();
  mainPaneDy = mainEnlarged ? -ChatView::kMainHeight : 0;
  mainBackNow = mainEnlarged ? mainBackBig : mainBack;
  systemPaneDy = systemEnlarged ? -ChatView::kSystemHeight : 0;
  systemBackNow = systemEnlarged ? systemBackBig : systemBack;
  if (Form* f = view ? view->chatForm : nullptr) {
    // Positions are set from homeY and not added to the current y, so running this every step does
    // not make the shifts pile up.
    for (const char* name : {"eff1", "chatBackground22", "chatBackground11", "chatBackground33", "chatBackground44",
                             "zoomout1", "zoomin1", "playermsg"})
      if (Component* c = f->GetComponent(name)) c->y = c->homeY + mainPaneDy;
    // The system notice sits above both panes and moves by both shifts: with both enlarged, -94 -
    // 69 = -163.
    if (Component* c = f->GetComponent("sysmsg")) c->y = c->homeY + mainPaneDy + systemPaneDy;
  }
  UpdateChatTraffic(this);
  if (view) view->Update();
  if (levelNotices) levelNotices->Update();
  systemNotice->Update();
  playerNotice->Update();
  // With the main pane hidden no link can be hit, so the event stays with the caller.
  if (!view || !view->mainShown) return false;
  return view->mainPane->HitTest(mouseX, mouseY, ChatMouseState(mouseEvent)) != 0;
}

void ChatSystem::Draw() {
  ++g_chatDrawFrames;
  if (!view) return;
  if (view->systemShown) {
    int y = view->paneY + mainPaneDy + systemPaneDy - 93;
    if (systemBackShown) DrawSpriteFrame(systemBackNow, 0, view->paneX, y, 255, 0);
    view->ComputePanePosition();
    // ComputePanePosition may have changed paneY, so y is worked out again for the text.
    y = view->paneY + mainPaneDy + systemPaneDy - 93;
    if (view->systemScroll) view->systemPane->SetScrollLine(view->systemScroll->position);
    // The text starts 5 pixels right of the scroll bar's track: a track 12 wide puts it at paneX +
    // 17. Without a track only the 5 remain.
    int barWidth = view->systemScroll && view->systemScroll->track ? view->systemScroll->track->width : 0;
    view->systemPane->Draw(view->paneX + barWidth + 5, y, nullptr);
  }
  if (view->mainShown) {
    if (Component* screen = view->screenButton) {
      static Sprite* const kNone = nullptr;
      (void)kNone;
      Sprite* s = ChatSprite("BT_CHAT_SCREEN.spr");
      if (s && screen->visible && view->chatForm) {
        // A frame index past the sprite's last frame falls back to frame 0. Hovering draws the
        // same frame a second time, additively, to brighten it.
        int frame = screen->frameIndex < s->frameCount ? screen->frameIndex : 0;
        int x = view->chatForm->x + screen->x, y = view->chatForm->y + screen->y;
        DrawSpriteFrame(s, frame, x, y, 255, 0);
        if (screen->hovered) DrawSpriteFrameAdditive(s, frame, x, y, 128, 0);
      }
    }
    if (mainBackShown) DrawSpriteFrame(mainBackNow, 0, view->paneX, view->paneY + mainPaneDy - 3, 255, 0);
    view->ComputePanePosition();
    if (view->mainScroll) view->mainPane->SetScrollLine(view->mainScroll->position);
    int barWidth = view->mainScroll && view->mainScroll->track ? view->mainScroll->track->width : 0;
    view->mainPane->Draw(view->paneX + barWidth + 5, view->paneY + mainPaneDy - 3, nullptr);
  }
  systemNotice->Draw();
  playerNotice->Draw();
}

// Repeats Draw's position and scroll steps without painting, so the hover is finished against the
// pane's current place and scroll line.
void ChatSystem::LayoutMainPane() {
  if (!view || !view->mainShown) return;
  view->ComputePanePosition();
  if (view->mainScroll) view->mainPane->SetScrollLine(view->mainScroll->position);
  InterfaceManager* ui = InterfaceManager::Instance();
  view->mainPane->FinishHover(ui ? ui->mouseX : 0, ui ? ui->mouseY : 0);
}

void ChatSystem::AddLine(ChatLine* line) { ChatView::AddLine(g_chatSystem ? g_chatSystem->view : nullptr, line); }

// Create attaches this to "face" and "magicFace" only, so any other name than "face" means the
// second. Focus goes back to the input box, so typing can go on after a pick.
void ChatSystem::OnPickerButton(ComponentEvent* e, void* user) {
  auto* chat = static_cast<ChatSystem*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  if (std::strcmp(e->component->name, "face") == 0) {
    if (chat->emotePanel) chat->emotePanel->Show(!chat->emotePanel->Shown());
  } else if (chat->magicFacePanel) {
    chat->magicFacePanel->Show(!chat->magicFacePanel->Shown());
  }
  FocusInput();
}

// Caption and colour are refreshed from selectedChannel at each draw while the form is open, so
// code that changes the channel need not touch the button.
void ChatSystem::DrawChannelButton(Component* c, int, int, int, void* user) {
  auto* chat = static_cast<ChatSystem*>(user);
  if (!chat->chatForm || !chat->chatForm->open || !chat->view) return;
  int channel = chat->view->selectedChannel;
  c->SetCaption(ChatChannelName(channel), 1);
  c->captionColor = chat->view->ColourOf(channel);
}

// ---- showing and focusing --------------------------------------------------

Component* ChatSystem::InputBox() { return g_inputBox; }
void ChatSystem::SetInputBox(Component* box) { g_inputBox = box; }

void ChatSystem::Show(bool flag) {
  // Counted before the checks, so a request made without a chat counts too.
  if (!flag) ++g_hideRequests;
  ChatSystem* chat = g_chatSystem;
  if (!chat || !chat->chatForm) return;
  if (flag) {
    chat->chatForm->Open(true);
  } else if (chat->chatForm->open) {
    if (InterfaceManager* ui = InterfaceManager::Instance())
      if (Form* s = ui->GetForm("chats1")) s->Close(true);
    chat->chatForm->Close(true);
  }
}

int ChatSystem::HideRequests() { return g_hideRequests; }

void ChatSystem::FocusInput() { ui::FocusChatInput(false); }

// ---- system messages ---------------------------------------------------------

const std::vector<SystemLine>& ChatSystem::SystemLines() { return g_systemLines; }
void ChatSystem::ClearSystemLines() { g_systemLines.clear(); }

// Where kinds 0..5 go: a HUD log (centred against a form) or the notice
// panel, a list of the system-messages window, a sound slot.
struct KindRoute {
  // A pointer to member, resolved through g_mainMenu at each call, so the constant table holds no
  // log address that could go stale.
  MessageLog* MainMenu::*log;  // null: the system notice panel
  const char* centreForm;
  int colour, logKind, list, sound;
};
// Indexed by SystemMessageKind, so the row order matters. Kind 3, for example, goes to warLog
// centred on "map" with colour 1, log kind 2, list 1 and sound 52; a sound of -1 is silent.
const KindRoute kRoutes[6] = {
    {&MainMenu::systemLog, "map", 0, 1, 1, kSystemSound}, {&MainMenu::itemLog, nullptr, 0, 0, 2, -1},
    {nullptr, nullptr, 0, 0, 1, -1},                      {&MainMenu::warLog, "map", 1, 2, 1, kWarSound},
    {&MainMenu::sysMsgLog, "main1", 0, 1, 1, kCentreSound}, {&MainMenu::sysMsgLog, "main1", 1, 2, 1, kCentreRedSound},
};

// text goes to the log or panel and listText to the system-messages window; they differ only for
// timed messages, whose list entry carries the time stamp.
void ChatSystem::Route(const char* text, const char* listText, int kind, int badge, bool timed, bool preset) {
  if (kind == kShout) {
    // effect id "#" sender id "[" sender "]: " message.
    if (const ChatEffect* row = ChatEffectTable::Find(std::atoi(text))) {
      // These rows belong to the TV panel alone: no chat line, no player notice and no shout
      // sound.
      if (row->id == ChatEffectTable::kTvShout || row->id == ChatEffectTable::kTvShoutBig ||
          row->id == ChatEffectTable::kSystemTv) {
        if (tvPanel) tvPanel->Queue(text);
        return;
      }
      playerNotice->SetBackground(row->symbolspr.c_str(), row->symbolact.c_str(), "action");
      playerNotice->SetEffect(row->effectspr.c_str(), row->effectact.c_str(), "action");
      playerNotice->SetFrameSprite(row->background.c_str());
    }
    // For "12#345[A]: hi", atoi stops at '#' and looks up effect 12, the notice panel gets "[A]:
    // hi", and the chat line gets "345[A]: hi" so that the sender id is kept. A text without
    // either mark, or with nothing after '[', is not shown.
    const char* hash = std::strchr(text, '#');
    const char* open = std::strchr(text, '[');
    if (!hash || !open || std::strlen(open) < 2) return;
    playerNotice->AddText(open);
    AddLine(ChatLine::Build(0, kChannelShout, hash + 1, 0, "", 0, "", badge));
    if (!timed) PlaySlot(kShoutSound);
    return;
  }
  if (kind < 0 || kind > kCentreLogRed) return;
  const KindRoute& r = kRoutes[kind];
  MessageLog* log = r.log && g_mainMenu ? g_mainMenu->*r.log : nullptr;
  // Tests the route and not the log found, so without a main menu a log text is not diverted to
  // the notice panel.
  if (r.log)
    AddToLog(log, r.centreForm, text, r.colour, r.logKind);
  else
    systemNotice->AddText(text);
  // A preset notice is not listed; a preset red line always sounds.
  if (!(preset && kind == kSystemNotice)) PostList(listText, r.list);
  // Only the red centre line can be muted, by the option or by auto-play; the text itself is still
  // shown and listed.
  bool quiet = kind == kCentreLogRed && !preset && (g_optionSwitches[kQuietCentreSwitch] || AutoPlayRunning());
  if (!quiet) PlaySlot(r.sound);
}

void ChatSystem::ShowSystemMessageV(const char* format, int kind, int force, va_list args) {
  if (!format || kind < 0 || kind > kShout) return;
  // Returns before Keep, so a text dropped here does not appear in SystemLines either.
  if (kind == kSystemLog && !force && AutoPlayRunning()) return;
  char text[kMessageBuffer];
  Format(text, sizeof text, format, args);
  Keep(kind, force != 0, text);
  if (g_chatSystem) g_chatSystem->Route(text, text, kind, 0, false, false);
}

void ChatSystem::ShowSystemMessage(const char* format, int kind, int force, ...) {
  va_list args;
  va_start(args, force);
  ShowSystemMessageV(format, kind, force, args);
  va_end(args);
}

void ChatSystem::ShowTimedMessage(const char* format, int kind, uint32_t time, int badge, int force, ...) {
  if (!format || kind < 0 || kind > kShout) return;
  // Here the war log is the kind held back by auto-play, while kind 0 passes, the reverse of
  // ShowSystemMessageV.
  if (kind == kWarLog && !force && AutoPlayRunning()) return;
  char text[kMessageBuffer];
  va_list args;
  va_start(args, force);
  Format(text, sizeof text, format, args);
  va_end(args);
  Keep(kind, force != 0, text);
  if (!g_chatSystem) return;
  DateTime when(static_cast<int64_t>(time));
  // A std::string, since the stamp may push a full-length text past kMessageBuffer. The recorded
  // line and the log keep the text without the stamp.
  std::string stamped = std::string(when.Format("%Y-%m-%d %H:%M:%S")) + " " + text;
  g_chatSystem->Route(text, stamped.c_str(), kind, badge, true, false);
}

// Shouts are refused, as Route would need the effect and sender marks in the text. The text is
// passed on unformatted, so a percent sign in it has no special meaning.
void ChatSystem::ShowPresetMessage(int id, int kind) {
  if (kind < 0 || kind > kCentreLogRed) return;
  const char* text = PresetMessageText(id);
  Keep(kind, false, text);
  // Unlike system messages, never held back by auto-play.
  if (g_chatSystem) g_chatSystem->Route(text, text, kind, 0, false, true);
}

void ChatSystem::ShowServerPresetMessage(int id, int kind) { ShowPresetMessage(id, kind); }
