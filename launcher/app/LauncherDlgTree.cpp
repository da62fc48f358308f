// The area tree of the main window: roots, parents and areas of the server
// list; selecting an item chooses the area the buttons work on.
#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherDlg.h"
#include "launcher/app/ServerList.h"

namespace {

// Any code other than 1, 2 or 3 falls back to pale yellow.
plat::Color CaptionColour(int code) {
  switch (code) {
    case 1: return RGB(255, 0, 0);
    case 2: return RGB(33, 242, 244);
    case 3: return RGB(230, 18, 255);
    default: return RGB(255, 253, 131);
  }
}

}  // namespace

void CLauncherDlg::LoadTreeAndWeb(bool withWeb) {
  // The lock is recursive: LoadTreeList takes it again, and so does OnTvnSelchanged when a
  // selection made there reaches it.
  std::lock_guard<std::recursive_mutex> guard(lock());
  g_xDebugLog.Write("Load  Tree List And Load Web");
  InvalidateControl(&m_localVersion);
  LoadTreeList();
  if (withWeb) LoadWeb();
}

void CLauncherDlg::LoadTreeList() {
  std::lock_guard<std::recursive_mutex> guard(lock());
  g_xDebugLog.Write("Load Tree List");
  m_tree.DeleteAllItems();
  // The handle belonged to an item just deleted; OnTvnSelchanged would otherwise try to collapse
  // it.
  m_lastExpanded = nullptr;
  CServerList* list = CServerList::Instance();
  if (!list) return;
  std::vector<HTREEITEM> rootItems, parentItems;
  for (const std::string* root = list->FirstRoot(); root; root = list->NextRoot()) {
    rootItems.push_back(m_tree.InsertItem(*root));
  }
  for (ParentEntry* parent = list->FirstParent(); parent; parent = list->NextParent()) {
    HTREEITEM under = nullptr;
    if (!rootItems.empty()) {
      // A root index outside the list puts the parent at the top level.
      if (parent->root >= 0 && parent->root < static_cast<int>(rootItems.size())) under = rootItems[parent->root];
    }
    HTREEITEM item = m_tree.InsertItem(parent->caption, under);
    m_tree.SetItemInfo(item, parent->mark, CaptionColour(parent->color));
    // Each parent is pushed, even one placed at the top level, so that area->parent can index this
    // vector directly.
    parentItems.push_back(item);
  }
  bool matched = false;
  for (AreaEntry* area = list->FirstArea(); area; area = list->NextArea()) {
    // An area whose parent does not exist is left out of the tree.
    if (area->parent < 0 || area->parent >= static_cast<int>(parentItems.size())) continue;
    HTREEITEM parentItem = parentItems[static_cast<size_t>(area->parent)];
    HTREEITEM item = m_tree.InsertItem(area->name + area->title, parentItem);
    m_tree.SetItemData(item, area);
    // The first area under a parent also becomes the parent's own data, so selecting the parent
    // chooses that area.
    if (!m_tree.GetItemData(parentItem)) m_tree.SetItemData(parentItem, area);
    if (list->areaLm() && *list->areaLm() == area->name) {
      matched = true;
      // Enabled before selecting, because OnTvnSelchanged takes a disabled settings button for a
      // running flow and would put the old selection back.
      m_btnSetting.EnableWindow(true);
      // Selecting the parent first opens its branch and moves to its first child; the next call
      // then moves on to the remembered area.
      m_tree.SelectItem(parentItem);
      m_tree.SelectItem(item);
    }
    m_tree.SetItemInfo(item, area->status, CaptionColour(area->color));
  }
  if (!matched) {
    m_btnSetting.EnableWindow(true);
    if (!parentItems.empty()) m_tree.SelectItem(parentItems[0]);
  }
  m_tree.ShowWindow(true);
}

void CLauncherDlg::OnTvnSelchanged(HTREEITEM before, HTREEITEM item) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  if (!m_btnSetting.IsWindowEnabled() && m_selectedItem) {
    // A flow runs: the selection goes back.
    HTREEITEM previous = m_selectedItem;
    // This can re-enter the handler, but then item equals m_selectedItem and nothing more is
    // selected.
    if (item != previous) m_tree.SelectItem(previous);
    return;
  }
  m_selectedItem = item;
  CServerList* list = CServerList::Instance();
  if (item) {
    if (list) list->SetChosenArea(static_cast<AreaEntry*>(m_tree.GetItemData(item)));
    RepaintVersions();
    // Opening a new branch closes the last one. m_lastExpanded is set before the first child is
    // selected, since that selection can run this handler again and make the child's area the
    // chosen one.
    if (item != m_lastExpanded && m_tree.ItemHasChildren(item)) {
      if (m_lastExpanded) m_tree.Expand(m_lastExpanded, false);
      m_tree.Expand(item, true);
      m_lastExpanded = item;
      m_tree.SelectItem(m_tree.GetChildItem(item));
    } else if (item == m_lastExpanded && m_tree.ItemHasChildren(item)) {
      m_tree.Expand(item, false);
    }
  } else if (list) {
    // With nothing selected, no area stays chosen for the buttons to work on.
    list->SetChosenArea(nullptr);
  }
  ShowChosenArea();
  m_tree.Invalidate();
}
