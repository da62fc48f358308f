/*
 * Shows short animated notices that rise and fade. The table maps a name to a sprite and an action
 * file and has to be loaded before Show can find anything; the manager owns the tips, moves them
 * on once per Update and deletes those that report their end. Both singletons are created on first
 * use, and after Free the next Instance() starts empty.
 */
#include "client/src/ui/SpriteTip.h"

#include "client/src/core/IniFile.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/ActionSprite.h"

namespace {
SpriteTipTable* g_spriteTipTable = nullptr;
SpriteTipManager* g_spriteTipManager = nullptr;
}  // namespace

SpriteTipTable* SpriteTipTable::Instance() {
  if (!g_spriteTipTable) g_spriteTipTable = new SpriteTipTable();
  return g_spriteTipTable;
}

void SpriteTipTable::Free() {
  delete g_spriteTipTable;
  g_spriteTipTable = nullptr;
}

bool SpriteTipTable::LoadTable(const char* fileName) {
  IniFile* ini = IniFile::Open(fileName);
  if (!ini) return false;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    Entry entry{IniFile::GetValue(ini, "spritefile", ""), IniFile::GetValue(ini, "actionfile", "")};
    // The action file is read once now, so the first tip shows without a pause.
    if (!entry.actionFile.empty()) FreeActionPlayer(CreateActionPlayer(entry.actionFile.c_str()));
    entries_.emplace(ini->sectionName ? ini->sectionName : "", entry);
  }
  IniFile::Close(ini);
  return true;
}

const SpriteTipTable::Entry* SpriteTipTable::Find(const char* name) const {
  if (!name) return nullptr;
  auto it = entries_.find(name);
  // Points into the map, whose nodes do not move when more entries are added; it stays valid until
  // Free.
  return it == entries_.end() ? nullptr : &it->second;
}

SpriteTip::~SpriteTip() { delete sprite; }

// Fading in takes 51 updates (255 / 5) and lifts the tip 51 pixels; a full fade-out also takes 51
// but lifts it 306. The update that reaches kFinished still returns true, and the next one returns
// false.
bool SpriteTip::Update() {
  if (sprite) sprite->Update();
  switch (state) {
    case kFadingIn:
      y -= 1;
      alpha += 5;
      if (alpha >= 255) {
        alpha = 255;
        state = kShown;
      }
      break;
    case kShown:
      // An untimed tip stays until Show or Clear starts its fade-out.
      if (timed && --holdCount <= 0) state = kFadingOut;
      break;
    case kFadingOut:
      y -= 6;
      alpha -= 5;
      if (alpha <= 0) {
        alpha = 0;
        state = kFinished;
      }
      break;
    default:
      return false;
  }
  return true;
}

SpriteTipManager* SpriteTipManager::Instance() {
  if (!g_spriteTipManager) g_spriteTipManager = new SpriteTipManager();
  return g_spriteTipManager;
}

void SpriteTipManager::Free() {
  delete g_spriteTipManager;
  g_spriteTipManager = nullptr;
}

SpriteTip* SpriteTipManager::Show(const char* name, int x, int y, bool timed) {
  // Runs before the lookup, so an unknown name still dismisses the current tips. Setting alpha to
  // 255 gives a half-shown tip the full fade-out.
  for (SpriteTip* tip : tips_) {
    if (tip->state == SpriteTip::kFadingIn || tip->state == SpriteTip::kShown) {
      tip->alpha = 255;
      tip->state = SpriteTip::kFadingOut;
    }
  }
  const SpriteTipTable::Entry* entry = SpriteTipTable::Instance()->Find(name);
  if (!entry) return nullptr;
  auto* tip = new SpriteTip();
  tip->sprite = new ActionSprite(entry->spriteFile.c_str(), entry->actionFile.c_str(), "action", 0);
  tip->x = x;
  tip->y = y;
  tip->timed = timed;
  tips_.push_back(tip);
  return tip;
}

void SpriteTipManager::Update() {
  for (size_t i = 0; i < tips_.size();) {
    if (tips_[i]->Update()) {
      ++i;
      continue;
    }
    delete tips_[i];
    // The next tip slides into index i, so i is not advanced.
    tips_.erase(tips_.begin() + static_cast<long>(i));
  }
}

void SpriteTipManager::Draw() {
  for (SpriteTip* tip : tips_)
    if (tip->sprite) tip->sprite->Draw(tip->x, tip->y, tip->alpha, 0, 1.0f);
}

void SpriteTipManager::Clear(bool atOnce) {
  if (atOnce) {
    for (SpriteTip* tip : tips_) delete tip;
    tips_.clear();
    return;
  }
  // Unlike Show this keeps alpha: a tip at 100 is gone after 20 steps.
  for (SpriteTip* tip : tips_)
    if (tip->state == SpriteTip::kFadingIn || tip->state == SpriteTip::kShown) tip->state = SpriteTip::kFadingOut;
}
