// The two entries the server can force on the player: a new character name,
// asked again until an acceptable one is sent (64/51), and the title of a
// sworn brotherhood, always answered (65/101, empty when refused or
// cancelled).
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/player/Character.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

constexpr size_t kNameMaxBytes = 13;
// Lengths are counted in bytes, not characters, so two characters of two bytes each just reach the
// minimum.
constexpr size_t kNameMinBytes = 4;
constexpr size_t kSwornTitleField = 9;
constexpr size_t kSwornTitleMaxBytes = 8;  // four Chinese characters

// The text changes when the list's words are covered.
bool ChangedBy(char* (*cover)(const char*), const char* name) {
  // The covering function returns a string that must be freed here. A null result counts as
  // changed, so a failed check refuses the name instead of letting it pass.
  char* changed = cover(name);
  const bool differs = !changed || std::strcmp(changed, name) != 0;
  MemFree(changed);
  return differs;
}
// Binds the global word list, giving Mask the one-argument form that ChangedBy expects.
char* MaskForbidden(const char* name) { return ForbidBase::Mask(g_forbidName, name); }

}  // namespace

const char* MainMenu::RenameRefusal(const char* name) {
  if (!name) name = "";
  const char* refusal = nullptr;
  if (std::strlen(name) > kNameMaxBytes) refusal = "名字过长!";
  // These format checks replace a "too long" refusal: a 20-byte name starting with 9 is reported
  // for its digit.
  if (name[0] >= '0' && name[0] <= '9') {
    refusal = "角色名首位不能为数字，请重新设定你的角色名。";
  } else if (!IsNameCharsOnly(name)) {
    refusal = "角色名不能含有特殊符号，请重新设定你的角色名。";
  } else if (ChangedBy(StripSpaces, name)) {
    refusal = "角色名不能有空白符号，请重新设定你的角色名。";
  }
  // The word list and the minimum length are tested only on names of valid form. If both fail, the
  // length message wins.
  if (refusal) return refusal;
  if (ChangedBy(MaskForbidden, name)) refusal = "角色名不能为脏话或官方用语，请重新设定你的角色名。";
  if (std::strlen(name) < kNameMinBytes) refusal = "角色名的长度必须在4-15之间，请重新设定你的角色名。";
  return refusal;
}

void MainMenu::OpenRenameDialog(const char* prompt) {
  MainMenu* m = g_mainMenu;
  if (!m) return;
  // Replaces an entry that is still open, so two prompts never compete for the field.
  InputDialog::Destroy(m->renameEntry);
  m->renameEntry = InputDialog::Create(prompt, "", 0);
}

void MainMenu::OpenSwornTitleEntry() {
  MainMenu* m = g_mainMenu;
  if (!m) return;
  InputDialog::Destroy(m->titleEntry);
  m->titleEntry = InputDialog::Create("请输入结义名号", "", 0);
}

void MainMenu::PollRename() {
  if (!renameEntry) return;
  const int result = renameEntry->GetResult();
  // Results other than 0 (cancelled) and 1 (confirmed) mean that the player is still typing.
  if (result != 0 && result != 1) return;
  const char* next = "你必须修改该名字";
  if (result == 1) {
    const char* name = renameEntry->GetText();
    // Null means accepted. The text comes from the dialog, so the name has to be sent before the
    // dialog is destroyed below.
    next = RenameRefusal(name);
    if (!next && g_character) g_character->SendRename(static_cast<int32_t>(g_character->id), name);
  }
  InputDialog::Destroy(renameEntry);
  renameEntry = nullptr;
  // A refusal becomes the prompt of the new entry; after a cancel it is the preset demand.
  if (next) renameEntry = InputDialog::Create(next, "", 0);
}

void MainMenu::PollSwornTitle() {
  if (!titleEntry) return;
  const int result = titleEntry->GetResult();
  if (result != 0 && result != 1) return;
  // Zero-filled, so a cancelled or refused entry needs no separate path to the send below.
  char title[kSwornTitleField] = {};
  if (result == 1) {
    const char* text = titleEntry->GetText();
    // Eight bytes of text leave room for the terminator in the nine-byte field.
    if (text && IsNewNameValid(text) && std::strlen(text) <= kSwornTitleMaxBytes) {
      SafeCopyString(title, text, sizeof title);
    } else {
      MsgBox::Destroy(systemTipBox);
      systemTipBox = MsgBox::Create("系统提示", "结义称号不可使用,\n称号含有违禁字或者超过四个汉字", 1, 0);
    }
  }
  hud::Send(65, 101, title, sizeof title);
  InputDialog::Destroy(titleEntry);
  titleEntry = nullptr;
  if (MapObj_Player* hero = LocalPlayer()) hero->SetAction(0);
}
