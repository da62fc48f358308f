/*
 * Keeps the table of shout items read from an ini file and runs the window that sends a shout.
 * OpenRow stores the effect id and the item serial and builds the preview animation; the buttons
 * then lead to Send, which masks, formats and frames the text. Clear ends both a sent and a closed
 * shout, dropping the stored ids and hiding the form. The window keeps a pointer into the table,
 * so the table must outlive an open shout.
 */
#include "client/src/windows/chat/BLChatInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {
// A local static is built on first use, so the table is ready whatever the start-up order. Map
// entries do not move, so pointers handed out by Find hold until the table is cleared.
std::map<uint32_t, ChatEffect>& Rows() {
  static std::map<uint32_t, ChatEffect> rows;
  return rows;
}
}  // namespace

void ChatEffectTable::Load(const char* file) {
  IniFile* ini = file ? IniFile::Open(file) : nullptr;
  if (!ini) return;
  for (int i = 0; i < ini->sectionCount; ++i) {
    if (!IniFile::SelectSection(ini, i) || !ini->sectionName) continue;
    ChatEffect row;
    // A section name that does not start with a number becomes id 0.
    row.id = static_cast<uint32_t>(std::strtoul(ini->sectionName, nullptr, 10));
    if (Rows().count(row.id)) continue;  // the first section of an id counts
    row.symbolspr = IniFile::GetValue(ini, "symbolspr", "");
    row.symbolact = IniFile::GetValue(ini, "symbolact", "");
    row.effectspr = IniFile::GetValue(ini, "effectspr", "");
    row.effectact = IniFile::GetValue(ini, "effectact", "");
    row.background = IniFile::GetValue(ini, "background", "");
    Rows().emplace(row.id, row);
  }
  IniFile::Close(ini);
}

const ChatEffect* ChatEffectTable::Find(int id) {
  auto it = Rows().find(static_cast<uint32_t>(id));
  return it == Rows().end() ? nullptr : &it->second;
}

void ChatEffectTable::Clear() { Rows().clear(); }
size_t ChatEffectTable::Count() { return Rows().size(); }

// ---- the shout window ---------------------------------------------------------

BLChatInput* BLChatInput::Create() {
  auto* w = new BLChatInput();
  InterfaceManager* ui = InterfaceManager::Instance();
  // Without the form the window object is still made, with its component pointers null; the other
  // methods check for that.
  w->form_ = ui ? ui->GetForm("xuanyan") : nullptr;
  if (Form* f = w->form_) {
    w->input_ = f->GetComponent("shuru");
    w->face_ = f->GetComponent("face");
    w->emotes_ = EmotePanel::Open(f, w->input_);
    for (const char* name : {"close", "start", "face"})
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, w);
    if (Component* c = f->GetComponent("xuanyuan")) c->SetDrawCallback(DrawPreview, w);
  }
  return w;
}

void BLChatInput::Destroy(BLChatInput* w) {
  if (!w) return;
  // The callbacks hold w as their user pointer, so they must be released before it is deleted.
  ReleaseFormHooks(w->form_, w);
  if (w->form_) w->form_->Close(true);
  EmotePanel::Free(w->emotes_);
  delete w->preview_;
  delete w;
}

void BLChatInput::Open(const ChatEffect* row, uint32_t serial) {
  if (g_mainMenu && g_mainMenu->blChatInput) g_mainMenu->blChatInput->OpenRow(row, serial);
}

void BLChatInput::OpenRow(const ChatEffect* row, uint32_t serial) {
  if (!row) return;
  row_ = row;
  effectId_ = row->id;
  itemId_ = serial;
  // A second item may be opened without a Clear in between, so the old preview is freed here.
  delete preview_;
  preview_ = new ActionSprite(row->symbolspr.c_str(), row->symbolact.c_str(), "action", 0);
  if (!form_) return;
  form_->Open(false);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(input_);
  // Only the two broadcast items take emotes. For others the face button is disabled and a panel
  // left open from an earlier shout is hidden.
  bool emotes = row->id == ChatEffectTable::kTvShout || row->id == ChatEffectTable::kTvShoutBig;
  if (face_) face_->SetEnable(emotes);
  if (!emotes && emotes_) emotes_->Show(false);
}

void BLChatInput::Send() {
  // Both ids are zero after Clear, which means no shout is open.
  if (effectId_ == 0 && itemId_ == 0) return;
  // The edit buffer goes before the caption when there is one, and this is why Clear has to empty
  // both.
  const char* typed = input_ ? (input_->editBuffer ? input_->editBuffer : input_->Caption()) : "";
  if (!typed[0]) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "请输入要发送的内容");
    return;
  }
  // Masking comes before formatting, so the id and name in front of the text are not touched by
  // the word filter.
  std::string masked = ChatTraffic::MaskForbiddenWords(typed);
  char text[kSendBufferSize];
  // Effect 38154 sent by character 7 named Ann with the text hi gives "38154#7[Ann]: hi".
  std::snprintf(text, sizeof text, "%d#%d[%s]: %s", static_cast<int>(effectId_),
                g_character ? static_cast<int>(g_character->id) : 0, g_character ? g_character->name : "",
                masked.c_str());
  // Cut within the request buffer, never inside a double-byte character.
  size_t room = kSendBufferSize - kFrameOverhead - 7 - 1;
  // The room leaves space for the frame overhead, the 7 bytes in front of the text and its closing
  // zero.
  size_t length = CutLength(text, room);
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU16(body, static_cast<uint16_t>(effectId_ & 0xFFFF));
  PutU32(body + 2, itemId_);
  body[6] = 0;
  std::memcpy(body + 7, text, length);
  // The body is 7 bytes of fields, the text and one zero byte, hence length + 8. The zero comes
  // from the cleared frame buffer.
  SendFrame(frame, length + 8, 68, 11);
  Clear();
}

void BLChatInput::Clear() {
  if (input_) input_->SetCaption("", -1);
  if (input_ && input_->editBuffer) input_->editBuffer[0] = '\0';
  if (face_) face_->SetCaption("", -1);
  delete preview_;
  preview_ = nullptr;
  row_ = nullptr;
  effectId_ = itemId_ = 0;
  if (form_) form_->Close(false);
}

void BLChatInput::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<BLChatInput*>(user);
  const char* name = e->component->name;
  if (std::strcmp(name, "close") == 0) {
    w->Clear();
  } else if (std::strcmp(name, "start") == 0) {
    w->Send();
  } else if (std::strcmp(name, "face") == 0) {
    if (w->emotes_) w->emotes_->Show(!w->emotes_->Shown());
    // The focus goes back to the input so that typing can go on after the click.
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(w->input_);
  }
}

void BLChatInput::DrawPreview(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<BLChatInput*>(user);
  if (!w->preview_) return;
  w->preview_->Update();
  w->preview_->Draw(formX + c->x, formY + c->y, 256, 0, 1.0f);
}
