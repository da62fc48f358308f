/*
 * Files whisper lines into one conversation per partner and drives the "chatm" form from that
 * list. Create looks up the form's components and passes the menu to their callbacks as user data;
 * afterwards clicks arrive in OnEvent, while the tabs and the log pane draw themselves from the
 * list in DrawTab and DrawLog. The list runs from newest to oldest, tabOffset is the index of the
 * conversation under the first tab, and current is the one whose text fills the log. Code that
 * changes the list or tabOffset has to call UpdateArrows afterwards.
 */
#include "client/src/windows/chat/PrivateChatMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/render/RichText.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ConversationHistory.h"
#include "client/src/windows/chat/EmotePanel.h"

namespace {

int32_t HeroId() { return g_chatGameHooks.heroId ? g_chatGameHooks.heroId() : 0; }

Component* Find(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }

// A missing component counts as height 0, so the position sum in Create still works without it.
int Height(Form* f, const char* name) {
  Component* c = Find(f, name);
  return c ? c->height : 0;
}

// The scroll bar follows the mouse; the shown conversation's names and
// links answer it as the chat's do.
void UpdateHook(Form*, int mouseX, int mouseY, void* user, InputEvent* mouse) {
  auto* m = static_cast<PrivateChatMenu*>(user);
  if (m->scroll) m->scroll->Update(mouseX, mouseY);
  if (m->current && m->current->text) m->current->text->HitTest(mouseX, mouseY, ChatMouseState(mouse));
}

}  // namespace

PrivateChatMenu* PrivateChatMenu::Create() {
  auto* m = new PrivateChatMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  // Without the form the Find calls below give null, and the later code checks for that.
  m->form = ui ? ui->GetForm("chatm") : nullptr;
  Form* f = m->form;
  m->tabLeft = Find(f, "z");
  m->tabRight = Find(f, "y");
  m->logArea = Find(f, "chatlog");
  m->lockButton = Find(f, "suoding");
  char name[8];
  for (int i = 0; i < kTabs; ++i) {
    std::snprintf(name, sizeof name, "man%d", i + 1);
    m->tabs[i] = Find(f, name);
    if (m->tabs[i]) {
      m->tabs[i]->SetDrawCallback(&DrawTab, m);
      m->tabs[i]->SetEventCallback(&OnEvent, m);
    }
  }
  for (const char* b : {"z", "y", "close", "closeb", "suoding"})
    if (Component* c = Find(f, b)) c->SetEventCallback(&OnEvent, m);
  if (f) {
    m->scroll = CreateScrollBar(f, "up", "down", "barball", "bar", true, 0, 0);
    f->SetUpdateCallback(&UpdateHook, m);
    // Just above the chat panes.
    if (ChatView* view = CurrentChatView()) f->SetPosition(f->x, view->paneY - Height(f, "close") - Height(f, "bar") - 5);
  }
  if (m->logArea) {
    m->logArea->SetDrawCallback(&DrawLog, m);
    // The scroll bar has to exist by now, since it is what the wheel is sent to.
    m->logArea->SetWheelTarget(m->scroll);
  }
  // With no conversations and tabOffset -1 both arrows come out disabled.
  m->UpdateArrows();
  return m;
}

void PrivateChatMenu::Destroy(PrivateChatMenu* m) {
  if (!m) return;
  if (m->scroll) m->scroll->Free();  // frees itself
  // The menu owns the conversations and their text boxes.
  for (PrivateConversation* c : m->conversations) {
    delete c->text;
    delete c;
  }
  // These callbacks carry m as their user pointer, so they are taken off before the delete; a
  // later draw or update would otherwise read freed memory.
  if (m->form) {
    for (Component* c : m->tabs)
      if (c) c->SetDrawCallback(nullptr, nullptr);
    if (m->logArea) m->logArea->SetDrawCallback(nullptr, nullptr);
    m->form->SetUpdateCallback(nullptr, nullptr);
    m->form->Close(true);
  }
  delete m;
}

void PrivateChatMenu::AddMessage(PrivateChatMenu* m, const ChatLine* line, const char* name, int32_t id) {
  if (!m || !line) return;
  // A missing form counts as closed. Toggle clears the mark when it opens the form.
  if (!m->form || !m->form->open) m->unread = 1;
  m->lastPeerId = id;
  // A conversation is keyed by the other end of the whisper. If hero 5 writes to 9, the sender is
  // the hero and id 9 is used; when 9 answers, the sender 9 is used, so both lines land in the
  // same conversation.
  int32_t partner = line->senderId == HeroId() ? id : line->senderId;
  PrivateConversation* c = TakeConversation(m->conversations, partner);
  if (!c) {
    c = new PrivateConversation();
    std::snprintf(c->name, sizeof c->name, "%s", name ? name : "");
    c->partnerId = partner;
    c->text = new RichTextBox();
    ChatView::SetupConversationBox(c->text, m->logArea ? m->logArea->height : 100);
  }
  // Found or new, the conversation goes to the front, which keeps the list newest first. tabOffset
  // stays where it is after the first message, so the tabs may show other partners from now on.
  m->conversations.insert(m->conversations.begin(), c);
  if (m->tabOffset < 0) m->tabOffset = 0;
  ChatView::AddConversationLine(c->text->layout(), line, "]悄悄的说: ");
  // The shown conversation scrolls along to its new line. The others are only laid out, because
  // MakeCurrent goes to their end when they are picked.
  if (c == m->current)
    FollowConversationEnd(c->text, m->scroll);
  else
    c->text->Layout();
  m->UpdateArrows();
}

void PrivateChatMenu::Toggle(PrivateChatMenu* m) {
  if (!m || !m->form) return;
  if (m->form->open) {
    m->form->Close(true);
    return;
  }
  m->form->Open(false);
  m->unread = 0;
}

void PrivateChatMenu::MakeCurrent(PrivateConversation* c) {
  current = c;
  if (c) FollowConversationEnd(c->text, scroll);
}

// Tabs count from 1: with tabOffset 2, tab 3 means index 4. A tab with no conversation behind it
// is ignored.
void PrivateChatMenu::SelectTab(int n) {
  int index = tabOffset + n - 1;
  if (tabOffset < 0 || index < 0 || index >= static_cast<int>(conversations.size())) return;
  PrivateConversation* c = conversations[index];
  MakeCurrent(c);
  ui::FocusChatInput(false);
  ChatTraffic* traffic = ChatTraffic::Instance();
  if (!traffic) return;
  if (ChatView* v = traffic->view()) {
    v->selectedChannel = kChannelWhisper;
    // Or-ing the bit in keeps the other channels of the mask as they were.
    v->channelMask = static_cast<uint8_t>(v->channelMask | 8);
  }
  traffic->SendChannelMask();
  traffic->StartWhisper(c->name);
}

void PrivateChatMenu::CloseCurrent() {
  PrivateConversation* c = current;
  if (!c) return;
  // The pointer leaves the list before the object is deleted, so no tab can draw a freed
  // conversation.
  for (size_t i = 0; i < conversations.size(); ++i)
    if (conversations[i] == c) {
      conversations.erase(conversations.begin() + static_cast<long>(i));
      break;
    }
  delete c->text;
  delete c;
  current = nullptr;
  if (!conversations.empty()) {
    // The newest remaining conversation takes over and the tabs go back to the start. After the
    // last one, tabOffset returns to -1 and the form closes.
    tabOffset = 0;
    MakeCurrent(conversations.front());
  } else if (tabOffset == 0) {
    tabOffset = -1;
    if (form) form->Close(true);
  }
  UpdateArrows();
}

// With 5 conversations and tabOffset 0 only the right arrow is enabled; at tabOffset 2 the last
// three are in view and only the left one is.
void PrivateChatMenu::UpdateArrows() {
  int count = static_cast<int>(conversations.size());
  if (tabLeft) tabLeft->SetEnable(tabOffset > 0);
  if (tabRight) tabRight->SetEnable(tabOffset + kTabs < count);
}

void PrivateChatMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<PrivateChatMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* name = e->component->name;
  if (std::strncmp(name, "man", 3) == 0) {
    m->SelectTab(std::atoi(name + 3));
  } else if (std::strcmp(name, "z") == 0) {
    // An arrow moves the tabs by one conversation, within the same limits that UpdateArrows uses.
    if (m->tabOffset > 0) --m->tabOffset;
    m->UpdateArrows();
  } else if (std::strcmp(name, "y") == 0) {
    if (m->tabOffset + kTabs < static_cast<int>(m->conversations.size())) ++m->tabOffset;
    m->UpdateArrows();
  } else if (std::strcmp(name, "close") == 0) {
    Toggle(m);
  } else if (std::strcmp(name, "closeb") == 0) {
    m->CloseCurrent();
  } else if (std::strcmp(name, "suoding") == 0 && m->form) {
    m->form->Lock = m->form->Lock ? 0 : 1;
    // The caption names what the next click does: unlock while locked, lock while free.
    e->component->SetCaption(m->form->Lock ? "解锁" : "锁定", e->component->alignment);
  }
}

void PrivateChatMenu::DrawTab(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<PrivateChatMenu*>(user);
  int n = 0;
  // The tab finds its number by comparing pointers; n stays 0 for a component that is not a tab.
  for (int i = 0; i < kTabs; ++i)
    if (m->tabs[i] == c) n = i + 1;
  int index = m->tabOffset + n - 1;
  if (n == 0 || m->tabOffset < 0 || index >= static_cast<int>(m->conversations.size())) {
    c->SetCaption("", c->alignment);
    return;
  }
  PrivateConversation* conv = m->conversations[index];
  // The caption is set anew on each draw, so nothing has to refresh the tabs when the list changes
  // order.
  c->SetCaption(conv->name, c->alignment);
  if (conv == m->current)
    if (Sprite* s = ChatSprite("BT_CHAT_M_MSG_L.spr"); s && s->frameCount > 0)
      DrawSpriteFrame(s, 0, formX + c->x - 2, formY + c->y - 3, 255, 0);
}

void PrivateChatMenu::DrawLog(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<PrivateChatMenu*>(user);
  RichTextBox* box = m->current ? m->current->text : nullptr;
  if (!box) return;
  // The box takes its line from the scroll bar on each draw, so moving the bar needs no further
  // call.
  if (m->scroll) box->SetScrollLine(m->scroll->position);
  box->Draw(formX + c->x, formY + c->y, nullptr);
}
