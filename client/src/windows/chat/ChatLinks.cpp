// The links of the chat's main pane (player names, map positions, item and
// pet tooltips), the name menu "pop3" on a player, and the whisper targets.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/social/FriendForm.h"
#include "platform/sys/clock.h"

namespace {

// The order is a contract: CreateNameMenu hands the components to the popup in this order, and
// OnNameMenuItem turns the popup's index back into a name here. The count 8 is repeated in both,
// so a new item has to change all three places.
constexpr const char* kNameMenuItems[8] = {"Team", "Private", "frider", "see", "see2", "enemy", "quxiao", "fuzhi"};
constexpr uint32_t kMenuFollowMs = 200;
constexpr size_t kFriendNameField = 20;

bool IsHero(int32_t id) { return g_character && static_cast<int32_t>(g_character->id) == id; }

// The user pointer is the ChatTraffic that CreateNameMenu stored in the menu.
void OnNameMenuSelect(int index, void* user) { static_cast<ChatTraffic*>(user)->OnNameMenuItem(index); }

bool ShiftHeld() { return g_keyboardDevice && g_keyboardDevice->IsDown(kKeyShift); }

// Places a form at (x, y) moved in so that all of it stays on the screen:
// a name near the bottom of the chat would otherwise put the lower items
// out of reach.
void PlaceOnScreen(Form* f, int x, int y) {
  int w = 0, h = 0;
  // The form's extent is the larger of its sprite frame and the far edges of its components, so
  // items reaching beyond the sprite count too.
  if (f->sprite) GetSpriteMaxFrameSize(f->sprite, &w, &h);
  for (int i = 0; i < f->ComponentCount(); ++i)
    if (const Component* c = f->ComponentAt(i)) {
      w = std::max(w, c->x + c->width);
      h = std::max(h, c->y + c->height);
    }
  // A form 200 wide asked to x = 900 on a screen 1024 wide goes to 824. The outer max wins for a
  // form larger than the screen, which then starts at 0 and keeps its top left corner visible.
  f->SetPosition(std::max(0, std::min(x, g_screenWidth - w)), std::max(0, std::min(y, g_screenHeight - h)));
}

}  // namespace

void ChatTraffic::CreateNameMenu() {
  nameForm_ = GetChatForm("pop3");
  if (!nameForm_) return;
  Component* items[8];
  int count = 0;
  for (const char* name : kNameMenuItems) {
    Component* c = nameForm_->GetComponent(name);
    // One missing item means no menu at all: nameMenu_ is not set, and the code that opens or
    // closes the menu tests it for null.
    if (!c) return;
    items[count++] = c;
  }
  nameMenu_ = new PopupMenu(nameForm_, items, count);
  nameMenu_->selectCallback = OnNameMenuSelect;
  nameMenu_->user = this;
  nameMenu_->hoverSprite.Load("MB_BOX_BT.spr", false);
}

void ChatTraffic::FreeNameMenu() {
  if (nameMenu_) {
    nameMenu_->Close();
    delete nameMenu_;
  }
  nameMenu_ = nullptr;
}

bool ChatTraffic::SetNameMenu(int32_t id, const char* name) {
  // A refused call leaves the former target in place. An accepted one sets the id and name that
  // OnNameMenuItem acts on later.
  if (!id || !name) return false;
  nameMenuId = id;
  nameMenuName = name;
  return true;
}

void ChatTraffic::WhisperTo(int32_t id, const char* name) {
  ui::FocusChatInput(false);
  if (ChatView* v = view()) {
    v->selectedChannel = 3;
    // Bit 3 (value 8) stands for channel 3, so the whisper channel is shown as well as selected.
    // The mask has to change before SendChannelMask below sends it.
    v->channelMask = static_cast<uint8_t>(v->channelMask | 8);
  }
  SendChannelMask();
  AddWhisperTarget(id, name);
}

void ChatTraffic::OnNameMenuItem(int index) {
  // The index comes from the popup and is checked before it reaches the table. After any valid
  // item the menu is closed at the end, whether or not its request went out.
  if (index < 0 || index >= 8) return;
  std::string item = kNameMenuItems[index];
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  if (item == "Team") {
    if (TeamMenu::Members().size() > 5)
      ChatSystem::ShowSystemMessage("%s", 5, 0, "队伍人数不允许增加了!");
    else
      SendRequest(nameMenuId, 1);
  } else if (item == "Private") {
    WhisperTo(nameMenuId, nameMenuName.c_str());
  } else if (item == "frider") {
    SafeCopy(reinterpret_cast<char*>(body + 4), nameMenuName.c_str(), kFriendNameField);
    // The body is 25 bytes: four zero bytes, the 20-byte name field and a closing zero byte. The
    // zeroed frame supplies what is not written.
    SendFrame(frame, 4 + kFriendNameField + 1, 64, 36);
  } else if (item == "see") {
    PutU32(body, static_cast<uint32_t>(nameMenuId));
    SendFrame(frame, 4, 73, 31);
  } else if (item == "see2") {
    Order2Menu::ViewPlayer(nameMenuId);
  } else if (item == "enemy") {
    FriendForm::SendAddRelation(3, nameMenuName.c_str());
  } else if (item == "quxiao") {
    PlaySoundSlot(4);
  } else if (item == "fuzhi") {
    if (CopyToClipboard(nameMenuName.c_str()))
      ChatSystem::ShowSystemMessage("%s", 4, 0, "该内容已经复制到剪切板中");
    else
      ChatSystem::ShowSystemMessage("%s", 5, 0, "复制失败");
  }
  if (nameMenu_) nameMenu_->Close();
}

bool ChatTraffic::OnLinkClick(const InputEvent* mouse, const char* data, const char* text) {
  // Set before any test, so even a click that no link handles counts as a click in the chat.
  // ChatTraffic::Update clears it again.
  chatClicked = true;
  if (!mouse || !data) return false;
  // The hidden text starts with its kind, and atoi stops at the underscore: "2_57" is kind 2, a
  // player with id 57.
  int kind = std::atoi(data);
  bool press = mouse->released == 0;
  if (kind == 2) {
    int k = 0, id = 0;
    if (std::sscanf(data, "%d_%d", &k, &id) != 2 || !press) return false;
    // Shift with the left button starts a whisper. A plain left click on a name is reported as not
    // handled.
    if (mouse->key == kMouseLeft && ShiftHeld()) {
      AddWhisperTarget(id, text);
      return true;
    }
    if (mouse->key == kMouseRight && !IsHero(id)) {
      SetNameMenu(id, text);
      if (nameMenu_) nameMenu_->Open();
      // The click carries no position, so the menu opens first and OnLinkHover moves it to the
      // pointer if a hover arrives within kMenuFollowMs of this time.
      nameMenuTime = plat::TimeGetTime();
      return true;
    }
    return false;
  }
  if (kind == 3) {
    int k = 0, map = 0, x = 0, y = 0;
    // Three numbers are enough: "3_12_40" gives map 12 and x 40, and y keeps its 0.
    if (std::sscanf(data, "%d_%d_%d_%d", &k, &map, &x, &y) < 3) return false;
    if (!press || mouse->key != kMouseLeft) return false;
    // The character refuses ("当前不可自动寻路") while it cannot route now.
    if (g_character) g_character->AutoPathFromChat(map, x, y);
    return true;
  }
  return false;
}

bool ChatTraffic::OnLinkHover(const char* data, int x, int y) {
  InterfaceManager* ui = InterfaceManager::Instance();
  // No tip while the interface has the mouse captured, nor for a link without hidden text.
  if ((ui && ui->capturing) || !data) return false;
  int kind = std::atoi(data);
  if (kind == 3) return false;
  // Other kinds pass their hidden text on whole. A player link shows just the id, so "2_57"
  // becomes "57", and kind 4 shows what follows its first underscore.
  std::string tip = data;
  if (kind == 2) {
    int k = 0, id = 0;
    std::sscanf(data, "%d_%d", &k, &id);
    tip = std::to_string(id);
  } else if (kind == 4) {
    const char* under = std::strchr(data, '_');
    tip = under ? under + 1 : "";
  }
  ShowItemTip(x, y, tip.c_str(), 0, true);
  if (nameForm_ && plat::TimeGetTime() - nameMenuTime < kMenuFollowMs) PlaceOnScreen(nameForm_, x, y);
  return true;
}

void ChatTraffic::StartWhisper(const char* name) {
  Component* input = ChatSystem::InputBox();
  if (!input || !name) return;
  char text[64];
  // The text is cut to fit 63 bytes, slash and space included, and replaces what stood in the
  // input box.
  std::snprintf(text, sizeof text, "/%s ", name);
  input->SetCaption(text, -1);
  ui::FocusChatInput(false);
}

void ChatTraffic::AddWhisperTarget(int32_t id, const char* name) {
  if (IsHero(id)) return;
  // Runs before the search for a known target, so choosing the same player again still puts the
  // name into the input box.
  StartWhisper(name);
  std::vector<WhisperTarget*>& targets = chat_->whisperTargets;
  for (const WhisperTarget* t : targets)
    if (t->id == id) return;
  auto* t = new WhisperTarget();
  t->id = id;
  SafeCopy(t->name, name, sizeof t->name);
  // The newest target goes to the front, where the cursor then points, and the oldest drops off
  // the back. The list owns its entries, so a dropped one is deleted before pop_back.
  targets.insert(targets.begin(), t);
  chat_->whisperCursor = 0;
  if (targets.size() > kMaxWhisperTargets) {
    delete targets.back();
    targets.pop_back();
  }
}

void ChatTraffic::AddWhisperTargetFromLine(const uint8_t* body, size_t size) {
  // Channel byte, country byte, sender id, addressee id, badge, then the
  // sender's name in a 16-byte field.
  constexpr size_t kNameAt = 14, kNameField = 16;
  // Only channel 3 lines name a whisper partner. Six bytes are the least that hold the sender id
  // at 2..5.
  if (!body || size < 6 || body[0] != 3) return;
  int32_t id = static_cast<int32_t>(GetU32(body + 2));
  if (IsHero(id)) return;
  std::vector<WhisperTarget*>& targets = chat_->whisperTargets;
  // An old entry of the same sender is removed and made anew, which brings the sender to the front
  // and takes over the name in this line.
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i]->id == id) {
      delete targets[i];
      targets.erase(targets.begin() + static_cast<long>(i));
      break;
    }
  auto* t = new WhisperTarget();
  t->id = id;
  size_t n = 0;
  while (kNameAt + n < size && n < kNameField && body[kNameAt + n]) ++n;
  // The name ended at its first zero byte, after 16 bytes or at the end of the packet, whichever
  // came first, so the copy never reads past the body.
  if (n) std::memcpy(t->name, body + kNameAt, n);
  targets.insert(targets.begin(), t);
  if (targets.size() > kMaxWhisperTargets) {
    delete targets.back();
    targets.pop_back();
  }
}

// The main pane's link operations.
int ChatSystem::OnLinkClick(int inputState, intptr_t data, const char* text, intptr_t, intptr_t) {
  ChatTraffic* t = ChatTraffic::Instance();
  if (!t) return 0;
  if (!inputState) return t->OnLinkClick(nullptr, reinterpret_cast<const char*>(data), text) ? 1 : 0;
  InputEvent mouse{};
  // The low byte holds the key plus one, so that 0 can mean no input; the next byte is the
  // released flag. 0x0002 is key 1 pressed, 0x0102 the same key released.
  mouse.key = static_cast<uint8_t>((inputState & 0xFF) - 1);
  mouse.released = static_cast<uint8_t>(inputState >> 8);
  return t->OnLinkClick(&mouse, reinterpret_cast<const char*>(data), text) ? 1 : 0;
}

void ChatSystem::OnLinkHover(intptr_t data, int x, int y, intptr_t, intptr_t) {
  if (ChatTraffic* t = ChatTraffic::Instance()) t->OnLinkHover(reinterpret_cast<const char*>(data), x, y);
}
