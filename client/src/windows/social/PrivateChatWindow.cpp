/*
 * Keeps one text box per whisper partner in a list ordered by latest activity, with a map by
 * partner id for lookup. A line or a request to open a conversation runs Take, creates a
 * conversation if none was found, then PutFirst, so list and map change together. Component
 * callbacks get the window as their user pointer and turn clicks into sending, paging, closing or
 * selecting. Drawing reads the same list through tabOffset, so a reorder shows on the tabs at the
 * next draw. Conversations are owned by the list, and current only points into it.
 */
#include "client/src/windows/social/PrivateChatWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/render/PixelOps.h"
#include "client/src/render/RichText.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/chat/ConversationHistory.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kLineSound = 41;
static_assert(PrivateChatWindow::kMaxConversations == ChatTraffic::kHistoryFiles,
              "as many conversations as the Chat folder keeps files");
// The order matters: index 1 is the pane that holds the history text, and Create, ToggleHistory
// and DrawPane all reach it as historyParts[1].
const char* const kHistoryNames[6] = {"wnd", "neirong", "up2", "area2", "bar2", "down2"};

int32_t HeroId() { return g_chatGameHooks.heroId ? g_chatGameHooks.heroId() : 0; }

RichTextBox* NewBox(Component* pane) {
  auto* box = new RichTextBox();
  // The 10 taken off the height matches the 10 that DrawPane adds above the text, so a pane 210
  // high gets a box of 200. Without a pane the height falls back to 100.
  ChatView::SetupConversationBox(box, pane ? pane->height - 10 : 100);
  return box;
}


void UpdateHook(Form*, int mouseX, int mouseY, void* user, InputEvent* mouse) {
  auto* w = static_cast<PrivateChatWindow*>(user);
  if (w->chatScroll) w->chatScroll->Update(mouseX, mouseY);
  if (w->historyScroll) w->historyScroll->Update(mouseX, mouseY);
  // Only the conversation on show gets the mouse; the history box is not hit-tested here.
  if (w->current && w->current->text) w->current->text->HitTest(mouseX, mouseY, ChatMouseState(mouse));
}

}  // namespace

char* TrimChatText(const char* text) {
  if (!text) return nullptr;
  std::string s = ChatTraffic::TrimInput(text, std::strlen(text));
  if (s.empty()) return nullptr;
  char* out = new char[s.size() + 1];
  // The extra byte copies the terminating zero along with the text.
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

PrivateChatWindow* PrivateChatWindow::Instance() { return g_mainMenu ? g_mainMenu->privateChatWindow : nullptr; }

PrivateChatWindow* PrivateChatWindow::Create() {
  auto* w = new PrivateChatWindow();
  w->dialog = new DialogHelper("chatWindow", "input", nullptr, nullptr);
  w->form = w->dialog->form;
  w->input = w->dialog->edit;
  Form* f = w->form;
  w->leftArrow = hud::FindComponent(f, "left0");
  w->rightArrow = hud::FindComponent(f, "right0");
  w->chatPane = hud::FindComponent(f, "chat");
  char name[16];
  for (int i = 0; i < kTabs; ++i) {
    // Tab components are named from 1 while the array counts from 0, so tabs[0] is "man1". OnEvent
    // and DrawTab both undo this shift.
    std::snprintf(name, sizeof name, "man%d", i + 1);
    w->tabs[i] = hud::FindComponent(f, name);
    if (w->tabs[i]) {
      w->tabs[i]->SetDrawCallback(&DrawTab, w);
      w->tabs[i]->SetEventCallback(&OnEvent, w);
    }
  }
  if (f) {
    w->chatScroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
    w->historyScroll = CreateScrollBar(f, "up2", "down2", "bar2", "area2", true, 0, 0);
    w->emotePanel = EmotePanel::Open(f, w->input);
    f->SetUpdateCallback(&UpdateHook, w);
  }
  // The parts must be found before the history box is made, because the box takes its height from
  // historyParts[1]. They start hidden, in step with historyShown being 0.
  for (int i = 0; i < 6; ++i) {
    w->historyParts[i] = hud::FindComponent(f, kHistoryNames[i]);
    if (w->historyParts[i]) w->historyParts[i]->SetVisible(false);
  }
  w->historyBox = NewBox(w->historyParts[1]);
  if (w->chatPane) {
    w->chatPane->SetDrawCallback(&DrawPane, w);
    w->chatPane->SetWheelTarget(w->chatScroll);
  }
  if (w->historyParts[1]) {
    w->historyParts[1]->SetDrawCallback(&DrawPane, w);
    w->historyParts[1]->SetWheelTarget(w->historyScroll);
  }
  for (const char* b : {"left0", "right0", "end", "del", "face", "jilu", "upData", "close", "input"})
    if (Component* c = hud::FindComponent(f, b)) c->SetEventCallback(&OnEvent, w);
  w->UpdateArrows();
  return w;
}

void PrivateChatWindow::Destroy(PrivateChatWindow* w) {
  if (!w) return;
  for (ScrollBar* bar : {w->chatScroll, w->historyScroll})
    if (bar) bar->Free();  // frees itself
  EmotePanel::Free(w->emotePanel);
  // The list owns each conversation and its text box, so both are freed here; the map holds the
  // same pointers and must not free them again.
  for (PrivateConversation* c : w->conversations) {
    delete c->text;
    delete c;
  }
  delete w->historyBox;
  if (w->form) {
    // The update hook holds this window as its user pointer, so it comes off before the form
    // closes and the window is deleted.
    w->form->SetUpdateCallback(nullptr, nullptr);
    w->form->Close(true);
  }
  delete w->dialog;
  delete w;
}

void PrivateChatWindow::Update(int, int) {}

bool PrivateChatWindow::IsOpen() {
  PrivateChatWindow* w = Instance();
  return w && w->form && w->form->open;
}

void PrivateChatWindow::FocusEdit() {
  PrivateChatWindow* w = Instance();
  if (w && w->input)
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(w->input);
}

bool PrivateChatWindow::Waiting() {
  PrivateChatWindow* w = Instance();
  return w && w->waiting == 1;
}

void PrivateChatWindow::Toggle() {
  PrivateChatWindow* w = Instance();
  if (!w || !w->form) return;
  if (w->form->open) {
    w->form->Close(true);
    return;
  }
  w->form->Open(false);
  // Opening the window counts as seeing the waiting whisper; closing it leaves the flag alone.
  w->waiting = 0;
}

void PrivateChatWindow::OpenFromFriends(int32_t id, const char* name) {
  PrivateChatWindow* w = Instance();
  if (!w) return;
  if (w->form && !w->form->open) Toggle();
  w->OpenConversation(name, id);
}

int PrivateChatWindow::IndexOf(const PrivateConversation* c) const {
  for (size_t i = 0; i < conversations.size(); ++i)
    if (conversations[i] == c) return static_cast<int>(i);
  return -1;
}

void PrivateChatWindow::MakeCurrent(PrivateConversation* c) {
  current = c;
  // The scroll bar is shared by the conversations, so it has to be set to the end of the newly
  // shown text on each switch.
  if (c) FollowConversationEnd(c->text, chatScroll);
}

PrivateConversation* PrivateChatWindow::Take(int32_t partnerId) {
  auto it = byPartner_.find(partnerId);
  if (it == byPartner_.end()) return nullptr;
  PrivateConversation* c = it->second;
  // From here until PutFirst the conversation is in neither the map nor the list, so a caller must
  // put it back or it leaks.
  byPartner_.erase(it);
  // A partner who speaks again mostly spoke lately: near the front.
  auto at = std::find(conversations.begin(), conversations.end(), c);
  if (at != conversations.end()) conversations.erase(at);
  return c;
}

void PrivateChatWindow::PutFirst(PrivateConversation* c) {
  conversations.insert(conversations.begin(), c);
  // For an equal id this replaces the older entry, which is why FreeAt compares pointers before it
  // erases from the map.
  byPartner_[c->partnerId] = c;
  int last = static_cast<int>(conversations.size()) - 1;
  // Nothing goes until the list exceeds the bound: with 1000 entries last is 999 and all stay,
  // with 1001 it is 1000 and one is freed. If that one is on show, the one before it goes instead.
  if (last < kMaxConversations) return;
  if (conversations[last] == current) --last;
  FreeAt(last);
}

// The index must be valid, as it is not checked here. Callers that need another conversation on
// show must choose it afterwards.
void PrivateChatWindow::FreeAt(int index) {
  PrivateConversation* c = conversations[index];
  conversations.erase(conversations.begin() + index);
  auto it = byPartner_.find(c->partnerId);
  if (it != byPartner_.end() && it->second == c) byPartner_.erase(it);
  // Cleared before the delete so that drawing and the update hook, which test current for null,
  // never touch freed text.
  if (c == current) current = nullptr;
  delete c->text;
  delete c;
}

void PrivateChatWindow::OpenConversation(const char* name, int32_t id) {
  PrivateConversation* c = Take(id);
  if (!c) {
    c = new PrivateConversation();
    c->partnerId = id;
    std::snprintf(c->name, sizeof c->name, "%s", name ? name : "");
    c->text = NewBox(chatPane);
  }
  PutFirst(c);
  UpdateArrows();
  MakeCurrent(c);
}

void PrivateChatWindow::OnMessage(ChatLine* line, const char* partnerName, int32_t recvId) {
  PrivateChatWindow* w = Instance();
  if (!w || !line) {
    ChatLine::Free(line);
    return;
  }
  int32_t hero = HeroId();
  // Only a line addressed to the player raises the flag; the player's own sent lines come through
  // here too and must not.
  if ((!w->form || !w->form->open) && recvId == hero) w->waiting = 1;
  hud::PlaySound(kLineSound);
  w->lastRecvId = recvId;
  // Files both directions under the other player: with the player as 7 and the partner as 12, a
  // line from 7 to 12 and one from 12 to 7 both give 12.
  int32_t partner = line->senderId == hero ? recvId : line->senderId;
  PrivateConversation* c = w->Take(partner);
  if (!c) {
    c = new PrivateConversation();
    c->text = NewBox(w->chatPane);
  }
  if (partnerName && std::strlen(partnerName) < sizeof c->name) {
    std::snprintf(c->name, sizeof c->name, "%s", partnerName);
    c->partnerId = partner;
  }
  // The conversation moves to the front but does not become current, so a new whisper does not
  // replace the text being read.
  w->PutFirst(c);
  w->UpdateArrows();
  ChatView::AddConversationLine(c->text->layout(), line);
  ChatLine::Free(line);
  // Laid out at once, shown or not: the layout drops the oldest lines
  // past what the box scrolls back to.
  if (c == w->current)
    FollowConversationEnd(c->text, w->chatScroll);
  else
    c->text->Layout();
}

void PrivateChatWindow::UpdateArrows() {
  int n = static_cast<int>(conversations.size());
  if (leftArrow) leftArrow->SetEnable(tabOffset > 0);
  // With four tabs and 6 conversations, offset 1 leaves the right arrow on (5 < 6) and offset 2
  // turns it off (6 < 6 fails).
  if (rightArrow) rightArrow->SetEnable(tabOffset + kTabs < n);
}

void PrivateChatWindow::CloseAt(int index) {
  if (index < 0 || index >= static_cast<int>(conversations.size())) return;
  // Noted before FreeAt, which frees the conversation and resets current.
  const bool wasCurrent = conversations[index] == current;
  FreeAt(index);
  if (wasCurrent && !conversations.empty()) MakeCurrent(conversations.front());
  // Removing an entry before the first visible tab shifts the rest down by one, so the offset
  // follows and the tabs keep showing the same conversations.
  if (tabOffset > index) --tabOffset;
  UpdateArrows();
}

void PrivateChatWindow::CloseCurrent() {
  // Without a current conversation IndexOf gives -1 and nothing happens.
  int index = IndexOf(current);
  if (index < 0) return;
  FreeAt(index);
  if (!conversations.empty()) {
    tabOffset = 0;
    MakeCurrent(conversations.front());
  } else if (tabOffset == 0 && form) {
    form->Close(true);
  }
  UpdateArrows();
}

void PrivateChatWindow::Send() {
  if (!current || !input) return;
  std::string typed = input->Caption() ? input->Caption() : "";
  if (typed.size() > 1023) typed.resize(1023);
  if (char* text = TrimChatText(typed.c_str())) {
    // The whisper line starts with the partner's name, then a space, then the trimmed text; input
    // of nothing but spaces never gets this far.
    std::string line = std::string(current->name) + " " + text;
    if (ChatTraffic* chat = ChatTraffic::Instance()) chat->SendChat(line.c_str(), kChannelWhisper);
    delete[] text;
  }
  // The edit is emptied even if nothing was sent. A later event of the same press therefore finds
  // no text and does not send the line twice.
  input->SetCaption("", input->alignment);
}

void PrivateChatWindow::ToggleHistory() {
  historyShown = !historyShown;
  for (Component* c : historyParts)
    if (c) c->SetVisible(historyShown != 0);
  if (clickedTab < 0 || clickedTab >= static_cast<int>(conversations.size())) return;
  PrivateConversation* c = conversations[clickedTab];
  // clickedTab is a position, and new messages reorder the list, so the file is loaded only if
  // that position still holds the conversation on show and the pane has just become visible.
  if (c != current || !historyParts[1] || !historyParts[1]->visible) return;
  char file[64];
  std::snprintf(file, sizeof file, ".\\Chat\\Private_%d", c->partnerId);
  LoadConversationHistory(file, historyBox, historyScroll);
}

void PrivateChatWindow::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<PrivateChatWindow*>(user);
  if (!e || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  bool click = e->type == COMPONENT_EVENT_TYPE_CLICK;
  // "upData" and "jilu" act on a press, its click and its release alike.
  bool button = click || e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN || e->type == COMPONENT_EVENT_TYPE_LEFT_UP;
  if ((name == "upData" && button) || (name == "input" && e->type == COMPONENT_EVENT_TYPE_ENTER)) {
    w->Send();
  } else if (name == "jilu" && button) {
    w->ToggleHistory();
  } else if (!click) {
    return;
  } else if (name == "close") {
    Toggle();
  } else if (name == "left0") {
    if (w->tabOffset > 0) --w->tabOffset;
    w->UpdateArrows();
  } else if (name == "right0") {
    if (w->tabOffset + kTabs < static_cast<int>(w->conversations.size())) ++w->tabOffset;
    w->UpdateArrows();
  } else if (name == "end") {
    w->CloseCurrent();
    w->historyBox->Clear();
  } else if (name == "del") {
    if (w->current) {
      w->current->text->Clear();
      FollowConversationEnd(w->current->text, w->chatScroll);
    }
  } else if (name == "face") {
    if (w->emotePanel) w->emotePanel->Show(!w->emotePanel->Shown());
    FocusEdit();
  } else if (name.compare(0, 3, "man") == 0) {
    // With tabOffset 2, a click on "man3" gives 2 + 3 - 1 = 4, the fifth conversation. Positions
    // past the list are ignored.
    int index = w->tabOffset + std::atoi(name.c_str() + 3) - 1;
    if (index < 0 || index >= static_cast<int>(w->conversations.size())) return;
    w->clickedTab = index;
    uint32_t now = plat::TimeGetTime();
    PrivateConversation* c = w->conversations[index];
    // A second click on the tab already on show within 500 ms closes it: clicks at 1000 and 1400
    // differ by 400 and close, at 1000 and 1500 they only select again. The unsigned difference
    // stays right when the clock wraps.
    if (c == w->current && w->tabClicked && now - w->lastTabClick < kDoubleClickMs) {
      w->tabClicked = false;
      w->CloseCurrent();
    } else {
      w->tabClicked = true;
      w->lastTabClick = now;
      w->MakeCurrent(c);
    }
    // The history text belongs to the conversation shown before, so it is dropped on each tab
    // click.
    w->historyBox->Clear();
  }
}

void PrivateChatWindow::DrawTab(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PrivateChatWindow*>(user);
  int n = 0;
  for (int i = 0; i < kTabs; ++i)
    if (w->tabs[i] == c) n = i + 1;
  int index = w->tabOffset + n - 1;
  // A tab with no conversation behind it is blanked and disabled at each draw, so tabs need no
  // separate refresh when the list shrinks.
  if (n == 0 || index >= static_cast<int>(w->conversations.size())) {
    c->SetCaption("", c->alignment);
    c->SetEnable(false);
    return;
  }
  PrivateConversation* conv = w->conversations[index];
  c->SetCaption(conv->name, c->alignment);
  c->SetEnable(true);
  // A first whisper does not select itself in OnMessage, so a lone conversation is made current
  // here, before the highlight below is decided.
  if (n == 1 && w->conversations.size() == 1 && w->current != conv) w->MakeCurrent(conv);
  if (conv == w->current)
    if (Sprite* s = ChatSprite("BOX_FRIEND.spr"); s && s->frameCount > 0)
      DrawSpriteFrame(s, 0, formX + c->x - 1, formY + c->y - 1, 255, 0);
}

void PrivateChatWindow::DrawPane(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PrivateChatWindow*>(user);
  bool history = c == w->historyParts[1];
  RichTextBox* box = history ? w->historyBox : (w->current ? w->current->text : nullptr);
  ScrollBar* bar = history ? w->historyScroll : w->chatScroll;
  if (!box) return;
  // The bar holds the scroll position and the box only receives it, so it must be passed on before
  // each draw.
  if (bar) box->SetScrollLine(bar->position);
  box->Draw(formX + c->x, formY + c->y + 10, nullptr);
}
