/*
 * Shows a help tree beside a page that holds either a topic's picture or the update notes.
 * LoadTree fills nodes_, which owns every entry, while rows_ lists the entries currently on
 * display and is rebuilt whenever a category opens or closes. SelectRow and ShowNotes switch the
 * page by swapping the draw callback of "show". A picture may not be loaded when it is selected,
 * so Update keeps calling FitPicture until the scroll range can be set.
 */
#include "client/src/windows/hud/HelpMenu.h"

#include <algorithm>
#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/helpsetting.h"

namespace {
Form* HelpFindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
Component* Part(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
// A missing key, or a value that does not start with a number, reads as 0.
int Number(IniFile* ini, const char* key) { return std::atoi(IniFile::GetValue(ini, key, "0")); }
// Clip corners are inclusive, hence the minus one on both sides.
void RestoreClip() { SetClipRect(0, 0, g_screenWidth - 1, g_screenHeight - 1); }

// The small font's state, put back when a draw hook is done with it.
struct FontState {
  // Reads through the pointer at once, so the draw hooks check the font for null before making
  // one.
  explicit FontState(Font* f) : font(f), color(f->color), edge(f->edgeColor), outline(f->outline), alpha(f->alpha) {}
  ~FontState() {
    font->color = color, font->edgeColor = edge, font->outline = outline, font->alpha = alpha;
  }
  Font* font;
  uint16_t color, edge;
  uint8_t outline;
  int32_t alpha;
};
}  // namespace

HelpMenu* HelpMenu::Create() {
  auto* w = new HelpMenu();
  Form* f = w->form_ = HelpFindForm("help");
  // The range of 0 to 1 is only a start value, and the bar stays disabled until SelectRow enables
  // it.
  w->scrollBar_ = CreateScrollBar(f, "up", "down", "bar", "barlong", true, 0, 1);
  if (w->scrollBar_) w->scrollBar_->SetEnable(false);
  w->LoadTree("Help\\help.txt");
  if (Component* c = Part(f, "close")) c->SetEventCallback(OnClose, w);
  if (Component* c = Part(f, "fanwei")) {
    c->SetEventCallback(OnTree, w);
    c->SetDrawCallback(DrawTree, w);
    w->treeHeight_ = c->height;
    // Whole rows that fit: a height of 230 gives 10.
    w->rowCapacity_ = c->height / kRowHeight;
  }
  if (Component* c = Part(f, "mk")) c->SetEventCallback(OnNotes, w);
  w->ReadLog();
  HelpSetting* s = g_helpSetting;
  // With version 4 remembered and 5 in the log, the notes open and 5 is remembered; the next
  // comparison, 5 against 5, opens the tree instead. The kShowUpdatelog setting also leads to the
  // tree. ReadLog must have run before this, or logVersion_ would still be 0.
  if ((s && s->logVersion >= w->logVersion_) || HelpSetting::IsShown(s, HelpSetting::kShowUpdatelog)) {
    // Selecting row 0 opens the first category, which puts its first topic in row 1 when the file
    // lists that topic right after it. The second call then shows that topic.
    w->SelectRow(0);
    w->SelectRow(1);
  } else {
    w->ShowNotes();
    if (s) s->logVersion = w->logVersion_;
  }
  return w;
}

void HelpMenu::Destroy(HelpMenu* w) {
  if (!w) return;
  if (Form* f = w->form_) {
    // The callbacks hold w, so they are cleared before the delete. "show" carries either DrawPage
    // or DrawNotes, and one call removes whichever is set.
    for (const char* n : {"close", "fanwei", "mk"})
      if (Component* c = Part(f, n)) c->SetEventCallback(nullptr, nullptr);
    if (Component* c = Part(f, "fanwei")) c->SetDrawCallback(nullptr, nullptr);
    if (Component* c = Part(f, "show")) c->SetDrawCallback(nullptr, nullptr);
  }
  if (w->scrollBar_) w->scrollBar_->Free();
  delete w;
}

void HelpMenu::Toggle() {
  if (g_mainMenu && g_mainMenu->helpMenu) g_mainMenu->helpMenu->ToggleForm();
}

void HelpMenu::ToggleForm() {
  if (!form_) return;
  if (form_->open)
    form_->Close(true);
  else
    form_->Open(false);
}

void HelpMenu::Update(int mouseX, int mouseY) {
  if (scrollBar_) scrollBar_->Update(mouseX, mouseY);
  // Retries each frame until the selected picture is loaded.
  if (!pictureFitted_) FitPicture();
}

bool HelpMenu::LoadTree(const char* path) {
  IniFile* ini = IniFile::Open(path);
  if (!ini) return false;
  // Each section is one entry and its name is the title; the loop ends at the first index that has
  // no section.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    auto node = std::make_unique<HelpNode>();
    node->type = static_cast<uint8_t>(Number(ini, "Type"));
    node->id = Number(ini, "ID");
    node->parentId = Number(ini, "ParentID");
    node->title = ini->sectionName ? ini->sectionName : "";
    if (const char* data = IniFile::GetValue(ini, "Data", nullptr)) node->picture = data;
    // Only categories enter rows_ at first, so the tree starts fully closed. The raw pointers stay
    // valid when nodes_ grows, because the vector moves the unique_ptrs and not the nodes.
    if (node->IsCategory()) {
      node->visible = true;
      node->collapsed = true;
      rows_.push_back(node.get());
    }
    nodes_.push_back(std::move(node));
  }
  IniFile::Close(ini);
  return true;
}

void HelpMenu::ReadLog() {
  IniFile* ini = IniFile::Open("updatelog.txt");
  // Without the file the version stays 0 and the text empty.
  if (!ini) return;
  if (IniFile::SelectSection(ini, 0)) {
    logVersion_ = Number(ini, "version");
    logText_ = IniFile::GetValue(ini, "text", "");
  }
  IniFile::Close(ini);
}

void HelpMenu::ShowNotes() {
  showingNotes_ = true;
  Component* show = Part(form_, "show");
  if (!show) return;
  show->SetDrawCallback(DrawNotes, this);
  if (scrollBar_ && g_smallFont)
    scrollBar_->SetMax(MeasureTextHeight(g_smallFont, show->width, "%s", logText_.c_str()) - show->height);
}

void HelpMenu::SelectRow(int offset) {
  int index = firstRow_ + offset;
  // Cleared before the range check, so a click below the last row leaves nothing selected and
  // DrawPage draws nothing.
  selected_ = -1;
  if (index < 0 || index >= static_cast<int>(rows_.size()) || !rows_[static_cast<size_t>(index)]) return;
  HelpNode* node = rows_[static_cast<size_t>(index)];
  showingNotes_ = false;
  if (Component* show = Part(form_, "show")) show->SetDrawCallback(DrawPage, this);
  // Both calls rebuild rows_, but node remains valid since nodes_ owns it.
  if (node->IsCategory()) {
    if (node->collapsed)
      Expand(node);
    else
      CollapseAll(node);
  }
  selected_ = index;
  if (scrollBar_) {
    scrollBar_->SetPos(0);
    scrollBar_->SetEnable(true);
  }
  // An entry without a picture counts as fitted, which keeps Update from waiting for a sprite that
  // will never come.
  pictureFitted_ = node->picture.empty();
  if (!pictureFitted_) {
    page_.Load(node->picture.c_str(), true);
    FitPicture();
  }
}

void HelpMenu::FitPicture() {
  SpriteResource* r = page_.Get();
  // Returning with pictureFitted_ still false is what makes Update try again.
  if (!r || !r->IsLoaded()) return;
  pictureFitted_ = true;
  Component* show = Part(form_, "show");
  if (!scrollBar_ || !show) return;
  // A picture 900 high in a part 400 high scrolls by up to 500. One 300 high would give -100,
  // which becomes 0 and disables the bar.
  int maximum = std::max(0, r->GetFrameHeight(0) - show->height);
  scrollBar_->SetMax(maximum);
  scrollBar_->SetPos(0);
  if (maximum == 0) scrollBar_->SetEnable(false);
}

// Rebuilds the rows in file order with every category and the topics of this one alone, so at most
// one category is open. With category 1 holding topic 11 and category 2 holding topic 21, opening
// 2 lists 1, 2, 21.
void HelpMenu::Expand(HelpNode* category) {
  rows_.clear();
  for (auto& n : nodes_) {
    if (n->IsCategory()) {
      n->collapsed = true;
      rows_.push_back(n.get());
    } else if (n->parentId == category->id) {
      n->visible = true;
      rows_.push_back(n.get());
    }
  }
  category->collapsed = false;
}

// Returns the list to the categories alone and hides topics of all categories, including any still
// marked visible from an earlier Expand.
void HelpMenu::CollapseAll(HelpNode* category) {
  rows_.clear();
  for (auto& n : nodes_) {
    if (n->IsCategory()) {
      if (!n->visible) continue;
      n->collapsed = true;
      rows_.push_back(n.get());
    } else if (n->visible) {
      n->visible = false;
    }
  }
  category->collapsed = true;
}

void HelpMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<HelpMenu*>(user)->ToggleForm();
}

void HelpMenu::OnTree(ComponentEvent* e, void* user) {
  // The click height divided by 23 gives the row, so a click at 50 is offset 2, the third row.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<HelpMenu*>(user)->SelectRow(e->y / kRowHeight);
}

void HelpMenu::OnNotes(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<HelpMenu*>(user)->ShowNotes();
}

void HelpMenu::DrawTree(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<HelpMenu*>(user);
  Font* font = g_smallFont;
  if (!font) return;
  FontState saved(font);
  Font::SetColor(font, 255, 201, 141);
  Font::SetEdgeColor(font, 0, 0, 0);
  font->outline = 1;
  font->alpha = alpha;
  // The row sprite is requested on the first draw; until it can be used, categories get a plain
  // blue bar instead.
  if (!w->rowSprite_.Get()) w->rowSprite_.Load("BT_HELP_BT.spr", false);
  SpriteResource* bt = w->rowSprite_.Get();
  const bool haveSprite = bt && bt->GetSprite();
  const int x = formX + c->x, top = formY + c->y;
  const int count = static_cast<int>(w->rows_.size());
  for (int i = w->firstRow_; i <= w->firstRow_ + w->rowCapacity_ && i < count; ++i) {
    const HelpNode* n = w->rows_[static_cast<size_t>(i)];
    const int y = top + (i - w->firstRow_) * kRowHeight;
    // The green highlight is for topics only; a category shows its state through frame 1 when
    // closed and frame 0 when open.
    if (i == w->selected_ && !n->IsCategory()) FillRectAlpha(x, y - 1, c->width, kRowHeight, MakeColor(0, 255, 0), alpha);
    if (n->IsCategory()) {
      if (haveSprite)
        bt->DrawFrame(n->collapsed ? 1 : 0, x, y, 256, 0);
      else
        FillRectAlpha(x, y, c->width, kRowHeight, MakeColor(0, 0, 255), 256);
    }
    int width = MeasureTextWidth(font, "%s", n->title.c_str());
    // A title narrower than the tree is centred: 80 in a width of 200 starts 60 in. A wider one
    // starts at the left edge, so its beginning stays readable.
    int tx = width < c->width ? x + (c->width - width) / 2 : x;
    int h = FontLineHeight(font);
    int ty = h < kRowHeight ? y + (kRowHeight - h) / 2 : y;
    DrawText(font, tx, ty, 0, "%s", n->title.c_str());
  }
}

void HelpMenu::DrawPage(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<HelpMenu*>(user);
  // selected_ is an index into rows_, which can have become shorter since it was set, so it is
  // checked on each draw.
  if (w->selected_ < 0 || w->selected_ >= static_cast<int>(w->rows_.size())) return;
  const HelpNode* n = w->rows_[static_cast<size_t>(w->selected_)];
  if (n->picture.empty()) return;
  w->page_.Load(n->picture.c_str(), true);
  SpriteResource* r = w->page_.Get();
  if (!r || !r->IsLoaded()) return;
  if (w->scrollBar_) w->scrollBar_->SetMax(std::max(0, r->GetFrameHeight(0) - c->height));
  const int x = formX + c->x, y = formY + c->y;
  SetClipRect(x, y, x + c->width - 1, y + c->height - 1);
  // Scrolling draws the picture higher by the bar's position, and the clip rectangle cuts off what
  // leaves the part.
  r->DrawFrame(0, x, y - (w->scrollBar_ ? w->scrollBar_->position : 0), 256, 0);
  // The clip rectangle is global; left in place, it would cut whatever is drawn next.
  RestoreClip();
}

void HelpMenu::DrawNotes(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<HelpMenu*>(user);
  Font* font = g_smallFont;
  if (!font) return;
  FontState saved(font);
  const int x = formX + c->x, y = formY + c->y;
  SetClipRect(x, y, x + c->width - 1, y + c->height - 1);
  // Wraps the text at the part's width, the same width ShowNotes measures with.
  DrawText(font, x, y, c->width, "%s", w->logText_.c_str());
  RestoreClip();
}
