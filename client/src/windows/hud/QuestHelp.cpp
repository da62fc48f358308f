/*
 * Loads two sorted lists of quest pictures and shows a chosen frame in a form until the player
 * confirms. FindFrame searches the lists that Create has read; the caller passes the frame it
 * returns to Show, which stores it for the draw callback. The form's callbacks hold a raw pointer
 * to the QuestHelp object, so Destroy must detach them before the object is freed.
 */
#include "client/src/windows/hud/QuestHelp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"

namespace {
void ReadSection(IniFile* ini, const char* name, std::vector<QuestHelp::Entry>* out) {
  // A missing file or section leaves the list empty, and FindFrame then answers -1 for its phase.
  if (!ini || !IniFile::SelectSectionByName(ini, name)) return;
  for (int i = 0; i < ini->entryCount; ++i) {
    int32_t id = static_cast<int32_t>(std::strtol(IniFile::GetKeyAt(ini, i, "0"), nullptr, 10));
    // The frame is kept in one byte.
    auto frame = static_cast<uint8_t>(std::strtol(IniFile::GetValueAt(ini, i, "0"), nullptr, 10));
    out->push_back({id, frame});
  }
  // FindFrame's binary search needs this order. Being stable, the sort keeps duplicates in file
  // order, so the first line for a quest wins.
  std::stable_sort(out->begin(), out->end(),
                   [](const QuestHelp::Entry& a, const QuestHelp::Entry& b) { return a.questId < b.questId; });
}
}  // namespace

QuestHelp* QuestHelp::Create() {
  auto* w = new QuestHelp();
  IniFile* ini = IniFile::Open("Data\\Interface\\questHelp.ini");
  ReadSection(ini, "ACCEPT", &w->accept_);
  ReadSection(ini, "FINISH", &w->finish_);
  IniFile::Close(ini);
  w->sprite_ = LoadSprite("BOX_HELP.spr", false);
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form_ = ui ? ui->GetForm("first") : nullptr;
  if (Form* f = w->form_) {
    if (Component* yes = f->GetComponent("yes")) yes->SetEventCallback(OnYes, w);
    if (Component* show = f->GetComponent("show")) show->SetDrawCallback(DrawShow, w);
  }
  return w;
}

void QuestHelp::Destroy(QuestHelp* w) {
  if (!w) return;
  if (Form* f = w->form_) {
    // The form belongs to the interface manager and is closed, not freed.
    f->Close(true);
    if (Component* yes = f->GetComponent("yes")) yes->SetEventCallback(nullptr, nullptr);
    if (Component* show = f->GetComponent("show")) show->SetDrawCallback(nullptr, nullptr);
  }
  FreeSprite(w->sprite_);
  delete w;
}

int QuestHelp::FindFrame(int questId, int phase) const {
  if (phase != 0 && phase != 1) return -1;
  const std::vector<Entry>& list = phase == 0 ? accept_ : finish_;
  auto it = std::lower_bound(list.begin(), list.end(), questId,
                             [](const Entry& e, int id) { return e.questId < id; });
  return it != list.end() && it->questId == questId ? it->frame : -1;
}

void QuestHelp::Show(QuestHelp* w, int frame) {
  if (!w) return;
  // The cast wraps: -1 from FindFrame would become 255, which DrawShow skips unless the sprite has
  // that many frames.
  w->frame_ = static_cast<uint8_t>(frame);
  if (w->form_) w->form_->Open(false);
}

void QuestHelp::Close() {
  if (form_) form_->Close(true);
}

void QuestHelp::OnYes(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<QuestHelp*>(user)->Close();
}

void QuestHelp::DrawShow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<QuestHelp*>(user);
  if (w->sprite_ && w->frame_ < w->sprite_->frameCount) DrawSpriteFrame(w->sprite_, w->frame_, formX + c->x, formY + c->y, 256, 0);
}
