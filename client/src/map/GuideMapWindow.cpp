#include "client/src/map/GuideMapWindow.h"

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/ServiceCalls.h"

GuideMapWindow* GuideMapWindow::s_instance = nullptr;

GuideMapWindow::GuideMapWindow() : marks_(PtrArray::Create()) {}
GuideMapWindow::~GuideMapWindow() {
  RemoveTempMark("");
  PtrArray::Free(marks_);
}

GuideMapWindow* GuideMapWindow::Create() {
  if (!s_instance) s_instance = new GuideMapWindow();
  return s_instance;
}

void GuideMapWindow::Destroy() {
  delete s_instance;
  s_instance = nullptr;
}

namespace {
void FreeMark(GuideMapMark* mark) {
  MemFree(mark->name);
  delete mark;
}
}  // namespace

void GuideMapWindow::InsertTempMark(const char* name, int x, int y, int kind) {
  if (!name || !*name) return;
  auto* mark = new GuideMapMark{MemStrDup(name), x, y, static_cast<uint8_t>(kind)};
  for (int i = 0; i < marks_->count; ++i) {
    auto* old = static_cast<GuideMapMark*>(marks_->items[i]);
    if (std::strcmp(old->name, name) == 0) {
      FreeMark(old);
      marks_->items[i] = mark;
      return;
    }
  }
  PtrArray::Add(marks_, mark);
}

void GuideMapWindow::RemoveTempMark(const char* name) {
  if (!name) return;
  if (!*name) {
    for (int i = 0; i < marks_->count; ++i) FreeMark(static_cast<GuideMapMark*>(marks_->items[i]));
    PtrArray::Clear(marks_);
    return;
  }
  for (int i = 0; i < marks_->count; ++i) {
    auto* mark = static_cast<GuideMapMark*>(marks_->items[i]);
    if (std::strcmp(mark->name, name) == 0) {
      PtrArray::RemoveAt(marks_, i);
      FreeMark(mark);
      return;
    }
  }
}

int GuideMapWindow::MarkCount() const { return marks_->count; }
const GuideMapMark* GuideMapWindow::Mark(int index) const {
  return index >= 0 && index < marks_->count ? static_cast<GuideMapMark*>(marks_->items[index]) : nullptr;
}

void BigMapMenu::Toggle() { RecordServiceCall("BigMapMenu::Toggle"); }
